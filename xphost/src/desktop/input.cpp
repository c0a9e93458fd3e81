// Keys and buttons as the user presses them: names and text turned into the SDK's key events.
#include "xphost/src/desktop/input.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace xphost {

namespace {

// Turns key names and text into KeyPress values without keeping any state or sending anything.
// One-character names and the bytes of a text both end in key_for_char, which searches the two key
// tables by character. Longer names are looked up in the named table first, then tried as numbered
// function and keypad keys. Modifier names are resolved separately, and the resulting flags are
// handed to key_from_name.
char vk(int code) {
    return static_cast<char>(code);
}

std::string upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // signed char beyond ASCII would give.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

struct NamedKey {
    std::string_view name;
    char key;
    int virtual_key;
};

// Order counts when key_for_char searches by character: the first match wins, so the return
// character gives the RETURN key and not ENTER or NUMPAD_ENT. A key of 0 marks a key that types
// nothing.
constexpr std::array NAMED_KEYS{
    NamedKey{"TAB", XPLM_KEY_TAB, XPLM_VK_TAB},
    NamedKey{"RETURN", XPLM_KEY_RETURN, XPLM_VK_RETURN},
    NamedKey{"ENTER", XPLM_KEY_RETURN, XPLM_VK_ENTER},
    NamedKey{"ESCAPE", XPLM_KEY_ESCAPE, XPLM_VK_ESCAPE},
    NamedKey{"ESC", XPLM_KEY_ESCAPE, XPLM_VK_ESCAPE},
    NamedKey{"BACK", XPLM_KEY_DELETE, XPLM_VK_BACK},
    NamedKey{"BACKSPACE", XPLM_KEY_DELETE, XPLM_VK_BACK},
    NamedKey{"DELETE", 127, XPLM_VK_DELETE},
    NamedKey{"SPACE", ' ', XPLM_VK_SPACE},
    NamedKey{"LEFT", XPLM_KEY_LEFT, XPLM_VK_LEFT},
    NamedKey{"RIGHT", XPLM_KEY_RIGHT, XPLM_VK_RIGHT},
    NamedKey{"UP", XPLM_KEY_UP, XPLM_VK_UP},
    NamedKey{"DOWN", XPLM_KEY_DOWN, XPLM_VK_DOWN},
    NamedKey{"HOME", 0, XPLM_VK_HOME},
    NamedKey{"END", 0, XPLM_VK_END},
    NamedKey{"PRIOR", 0, XPLM_VK_PRIOR},
    NamedKey{"PAGEUP", 0, XPLM_VK_PRIOR},
    NamedKey{"NEXT", 0, XPLM_VK_NEXT},
    NamedKey{"PAGEDOWN", 0, XPLM_VK_NEXT},
    NamedKey{"INSERT", 0, XPLM_VK_INSERT},
    // The keypad's keys other than its digits.
    NamedKey{"DECIMAL", '.', XPLM_VK_DECIMAL},
    NamedKey{"KP_DECIMAL", '.', XPLM_VK_DECIMAL},
    NamedKey{"NUMPAD_ENT", XPLM_KEY_RETURN, XPLM_VK_NUMPAD_ENT},
    NamedKey{"KP_ENTER", XPLM_KEY_RETURN, XPLM_VK_NUMPAD_ENT},
};

// A numbered key name: `prefix` and then a number from `low` to `high` ("F12", "NUMPAD7").
std::optional<int> key_number(std::string_view name, std::string_view prefix, int low, int high) {
    // At least one and at most two characters may follow the prefix, so the number stays below 100
    // and cannot overflow. "F" and "F123" fail here.
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.size() > prefix.size() + 2)
        return std::nullopt;
    int number = 0;
    for (char c : name.substr(prefix.size())) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        // For "F12" the number goes from 0 to 1 and then to 1 * 10 + 2 = 12.
        number = number * 10 + (c - '0');
    }
    if (number < low || number > high)
        return std::nullopt;
    return number;
}

// Symbol keys of a US keyboard: the plain character, its shifted one and the key's code.
struct SymbolKey {
    char plain;
    char shifted;
    int virtual_key;
};

constexpr std::array SYMBOL_KEYS{
    SymbolKey{'1', '!', XPLM_VK_1},          SymbolKey{'2', '@', XPLM_VK_2},
    SymbolKey{'3', '#', XPLM_VK_3},          SymbolKey{'4', '$', XPLM_VK_4},
    SymbolKey{'5', '%', XPLM_VK_5},          SymbolKey{'6', '^', XPLM_VK_6},
    SymbolKey{'7', '&', XPLM_VK_7},          SymbolKey{'8', '*', XPLM_VK_8},
    SymbolKey{'9', '(', XPLM_VK_9},          SymbolKey{'0', ')', XPLM_VK_0},
    SymbolKey{'-', '_', XPLM_VK_MINUS},      SymbolKey{'=', '+', XPLM_VK_EQUAL},
    SymbolKey{'[', '{', XPLM_VK_LBRACE},     SymbolKey{']', '}', XPLM_VK_RBRACE},
    SymbolKey{'\\', '|', XPLM_VK_BACKSLASH}, SymbolKey{';', ':', XPLM_VK_SEMICOLON},
    SymbolKey{'\'', '"', XPLM_VK_QUOTE},     SymbolKey{',', '<', XPLM_VK_COMMA},
    SymbolKey{'.', '>', XPLM_VK_PERIOD},     SymbolKey{'/', '?', XPLM_VK_SLASH},
    SymbolKey{'`', '~', XPLM_VK_BACKQUOTE},  SymbolKey{' ', ' ', XPLM_VK_SPACE},
};

// The key that types `c`, with shift when the character needs it.
KeyPress key_for_char(char c) {
    auto u = static_cast<unsigned char>(c);
    // Both cases share one key: 'c' and 'C' give XPLM_VK_A + 2, and only 'C' adds shift.
    if (std::isalpha(u))
        return {c, vk(XPLM_VK_A + (std::toupper(u) - 'A')), std::isupper(u) ? xplm_ShiftFlag : 0};
    for (const SymbolKey& s : SYMBOL_KEYS) {
        // The plain character is tested first, so a space, which is the same in both columns,
        // never gets shift.
        if (c == s.plain)
            return {c, vk(s.virtual_key), 0};
        if (c == s.shifted)
            return {c, vk(s.virtual_key), xplm_ShiftFlag};
    }
    // Reached by control characters such as tab. Without the test for 0, a null character would
    // match HOME.
    for (const NamedKey& k : NAMED_KEYS)
        if (k.key != 0 && c == k.key)
            return {c, vk(k.virtual_key), 0};
    return {c, 0, 0};
}

} // namespace

std::optional<XPLMKeyFlags> modifier_from_name(std::string_view name) {
    auto n = upper(name);
    if (n == "SHIFT")
        return xplm_ShiftFlag;
    if (n == "ALT" || n == "OPTION")
        return xplm_OptionAltFlag;
    if (n == "CTRL" || n == "CONTROL")
        return xplm_ControlFlag;
    return std::nullopt;
}

std::optional<KeyPress> key_from_name(std::string_view name, XPLMKeyFlags modifiers) {
    if (name.size() == 1) {
        char c = name[0];
        auto u = static_cast<unsigned char>(c);
        bool shift = modifiers & xplm_ShiftFlag;
        // Shift alone decides a letter's case, so "A" without shift types 'a'.
        if (std::isalpha(u))
            c = static_cast<char>(shift ? std::toupper(u) : std::tolower(u));
        // With shift, "1" becomes '!'. The loop may run on after the swap, because no shifted
        // character except the space is also a plain one.
        for (const SymbolKey& s : SYMBOL_KEYS)
            if (shift && c == s.plain)
                c = s.shifted;
        KeyPress key = key_for_char(c);
        // Flags are combined: "!" with ctrl ends up with shift and ctrl.
        key.modifiers |= modifiers;
        return key;
    }
    auto n = upper(name);
    for (const NamedKey& k : NAMED_KEYS)
        if (n == k.name)
            return KeyPress{k.key, vk(k.virtual_key), modifiers};
    // "F3" gives XPLM_VK_F1 + 3 - 1, two codes after F1.
    if (auto number = key_number(n, "F", 1, 12))
        return KeyPress{0, vk(XPLM_VK_F1 + *number - 1), modifiers};
    for (std::string_view keypad : {"NUMPAD", "KP"})
        if (auto digit = key_number(n, keypad, 0, 9))
            return KeyPress{static_cast<char>('0' + *digit), vk(XPLM_VK_NUMPAD0 + *digit),
                            modifiers};
    return std::nullopt;
}

std::vector<KeyPress> keys_for_text(std::string_view text) {
    std::vector<KeyPress> keys;
    keys.reserve(text.size());
    // A carriage return finds the RETURN key, but a line feed is in neither table and gets virtual
    // key 0.
    for (char c : text)
        keys.push_back(key_for_char(c));
    return keys;
}

} // namespace xphost
