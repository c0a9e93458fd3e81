// Key names and typed text turned into the SDK's key events.
#include "xphost/src/desktop/input.h"

#include <gtest/gtest.h>

namespace {

using xphost::key_from_name;
using xphost::KeyPress;

// Some SDK virtual key codes are above 127. Brace initialisation refuses to narrow such a constant
// to char, so the cast is explicit; where char is signed those codes turn negative, on both sides
// of a comparison only if the same conversion was made.
char vk(int code) {
    return static_cast<char>(code);
}

// A letter's name ignores case, so "A" without modifiers still gives 'a', and only the Shift flag
// gives 'A'. A symbol that needs Shift brings the flag itself: "?" with no modifiers is the slash
// key with xplm_ShiftFlag. Keys that type nothing, such as F1 or HOME, carry character 0 and are
// told apart by their virtual key alone.
TEST(KeyFromName, NamesCharactersAndVirtualKeys) {
    struct Case {
        const char* name;
        // Flags passed in beside the name. The expected press may hold more than these, as in the
        // "?" row.
        XPLMKeyFlags modifiers;
        KeyPress expected;
    };
    // BACK and DELETE differ in both parts: BACK carries XPLM_KEY_DELETE, the SDK's backspace
    // character, while DELETE carries 127.
    const Case cases[] = {
        {"a", 0, {'a', vk(XPLM_VK_A), 0}},
        {"A", 0, {'a', vk(XPLM_VK_A), 0}},
        {"a", xplm_ShiftFlag, {'A', vk(XPLM_VK_A), xplm_ShiftFlag}},
        {"z", xplm_ControlFlag, {'z', vk(XPLM_VK_Z), xplm_ControlFlag}},
        {"7", 0, {'7', vk(XPLM_VK_7), 0}},
        {"1", xplm_ShiftFlag, {'!', vk(XPLM_VK_1), xplm_ShiftFlag}},
        {"?", 0, {'?', vk(XPLM_VK_SLASH), xplm_ShiftFlag}},
        {"/", 0, {'/', vk(XPLM_VK_SLASH), 0}},
        {"TAB", xplm_ShiftFlag, {XPLM_KEY_TAB, vk(XPLM_VK_TAB), xplm_ShiftFlag}},
        {"return", 0, {XPLM_KEY_RETURN, vk(XPLM_VK_RETURN), 0}},
        {"ESCAPE", 0, {XPLM_KEY_ESCAPE, vk(XPLM_VK_ESCAPE), 0}},
        {"BACK", 0, {XPLM_KEY_DELETE, vk(XPLM_VK_BACK), 0}},
        {"DELETE", 0, {127, vk(XPLM_VK_DELETE), 0}},
        {"LEFT", xplm_OptionAltFlag, {XPLM_KEY_LEFT, vk(XPLM_VK_LEFT), xplm_OptionAltFlag}},
        {"F1", 0, {0, vk(XPLM_VK_F1), 0}},
        {"F12", 0, {0, vk(XPLM_VK_F12), 0}},
        {"f7", xplm_ControlFlag, {0, vk(XPLM_VK_F7), xplm_ControlFlag}},
        {"ENTER", 0, {XPLM_KEY_RETURN, vk(XPLM_VK_ENTER), 0}},
        {"esc", 0, {XPLM_KEY_ESCAPE, vk(XPLM_VK_ESCAPE), 0}},
        {"Backspace", xplm_ShiftFlag, {XPLM_KEY_DELETE, vk(XPLM_VK_BACK), xplm_ShiftFlag}},
        {"SPACE", 0, {' ', vk(XPLM_VK_SPACE), 0}},
        {"UP", 0, {XPLM_KEY_UP, vk(XPLM_VK_UP), 0}},
        {"DOWN", 0, {XPLM_KEY_DOWN, vk(XPLM_VK_DOWN), 0}},
        {"RIGHT", xplm_ShiftFlag, {XPLM_KEY_RIGHT, vk(XPLM_VK_RIGHT), xplm_ShiftFlag}},
        {"HOME", xplm_ShiftFlag, {0, vk(XPLM_VK_HOME), xplm_ShiftFlag}},
        {"END", 0, {0, vk(XPLM_VK_END), 0}},
        {"PageUp", 0, {0, vk(XPLM_VK_PRIOR), 0}},
        {"PRIOR", 0, {0, vk(XPLM_VK_PRIOR), 0}},
        {"PAGEDOWN", 0, {0, vk(XPLM_VK_NEXT), 0}},
        {"NEXT", 0, {0, vk(XPLM_VK_NEXT), 0}},
        {"INSERT", 0, {0, vk(XPLM_VK_INSERT), 0}},
        {"NUMPAD0", 0, {'0', vk(XPLM_VK_NUMPAD0), 0}},
        {"numpad9", 0, {'9', vk(XPLM_VK_NUMPAD9), 0}},
        {"KP5", xplm_ControlFlag, {'5', vk(XPLM_VK_NUMPAD5), xplm_ControlFlag}},
        {"DECIMAL", 0, {'.', vk(XPLM_VK_DECIMAL), 0}},
        {"KP_DECIMAL", 0, {'.', vk(XPLM_VK_DECIMAL), 0}},
        {"NUMPAD_ENT", 0, {XPLM_KEY_RETURN, vk(XPLM_VK_NUMPAD_ENT), 0}},
        {"KP_ENTER", 0, {XPLM_KEY_RETURN, vk(XPLM_VK_NUMPAD_ENT), 0}},
        // The main row's digits and period are not the keypad's.
        {"0", 0, {'0', vk(XPLM_VK_0), 0}},
        {".", 0, {'.', vk(XPLM_VK_PERIOD), 0}},
        {"j", 0, {'j', vk(XPLM_VK_J), 0}},
    };
    // The rows share one assertion, so the name is printed to tell which of them failed.
    for (const Case& c : cases)
        EXPECT_EQ(key_from_name(c.name, c.modifiers), c.expected) << c.name;
    // F0 and F13 sit just outside the range F1 to F12, and F123 catches a parser that stops after
    // two digits. The keypad prefixes must be followed by exactly one digit or a known word, so
    // NUMPAD10 and a bare NUMPAD give no key.
    for (const char* bad : {"", "F0", "F13", "FX", "F123", "NOSUCHKEY", "ab", "NUMPAD", "NUMPAD10",
                            "KP-1", "KPX", "NUMPAD_"})
        EXPECT_FALSE(key_from_name(bad)) << bad;
}

// Unlike a key name, text keeps its case: 'B' becomes the B key with Shift, and ')' becomes the 0
// key with Shift.
TEST(KeysForText, OnePressPerCharacterWithShiftWhereNeeded) {
    EXPECT_EQ(xphost::keys_for_text("aB 9)"),
              (std::vector<KeyPress>{{'a', vk(XPLM_VK_A), 0},
                                     {'B', vk(XPLM_VK_B), xplm_ShiftFlag},
                                     {' ', vk(XPLM_VK_SPACE), 0},
                                     {'9', vk(XPLM_VK_9), 0},
                                     {')', vk(XPLM_VK_0), xplm_ShiftFlag}}));
    // Beyond ASCII no key exists; the bytes still arrive.
    EXPECT_EQ(xphost::keys_for_text("\xC3\xA9"),
              (std::vector<KeyPress>{{'\xC3', 0, 0}, {'\xA9', 0, 0}}));
}

TEST(ModifierFromName, KnowsTheThreeModifiers) {
    EXPECT_EQ(xphost::modifier_from_name("shift"), xplm_ShiftFlag);
    EXPECT_EQ(xphost::modifier_from_name("Ctrl"), xplm_ControlFlag);
    EXPECT_EQ(xphost::modifier_from_name("alt"), xplm_OptionAltFlag);
    // An unknown name gives an empty result, not a zero flag that could be taken for "no
    // modifier".
    EXPECT_FALSE(xphost::modifier_from_name("meta"));
}

} // namespace
