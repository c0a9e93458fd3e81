// The code forms of each language.
#include "twkplugin/src/ui/code_forms.h"

#include <algorithm>
#include <cstdio>

namespace twk {

namespace {

// What the value is, as the code reads it.
enum class Shape { Int, Float, Double, IntArray, FloatArray, Bytes, Command, None };

// A value that is a command is settled first, so the type switch below sees datarefs only. None
// stands for a value of neither kind and for a dataref whose primary type has no case here;
// code_for answers it with empty text.
Shape shape_of(const RefRecord& record) {
    if (record.get_value().as_command() != nullptr)
        return Shape::Command;
    const auto* dataref = record.get_value().as_dataref();
    if (dataref == nullptr)
        return Shape::None;
    switch (dataref->dr_type.primary()) {
    case DatarefTypeFlags::DOUBLE:
        return Shape::Double;
    case DatarefTypeFlags::FLOAT:
        return Shape::Float;
    case DatarefTypeFlags::INT:
        return Shape::Int;
    case DatarefTypeFlags::FLOAT_ARRAY:
        return Shape::FloatArray;
    case DatarefTypeFlags::INT_ARRAY:
        return Shape::IntArray;
    case DatarefTypeFlags::DATA:
        return Shape::Bytes;
    default:
        return Shape::None;
    }
}

// The name as a string literal. Control bytes are escaped with three digits, which every one
// of the languages ends an escape at: octal in C and Python, decimal in Lua.
std::string quoted(std::string_view name, bool decimal_escapes) {
    std::string out = "\"";
    for (const char c : name) {
        // Without the cast, a platform with signed char would see the bytes of UTF-8 text as
        // negative, hence below 0x20, and escape them. As unsigned values they are 0x80 or more
        // and pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        // Either character would end the literal or start an escape by itself, so it gets a
        // backslash: a"b comes out as "a\"b".
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            // Byte 10 gives \012 in octal and \010 in decimal. The width is fixed so that a digit
            // following in the name is not read as part of the escape. The largest byte here is
            // 0x7F, so a backslash, three digits and the terminator fit in the buffer.
            std::snprintf(escape, sizeof escape, decimal_escapes ? "\\%03u" : "\\%03o", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The comparison is of the whole word and case-sensitive, which is why both true and True are
// listed. A match only costs the identifier a suffix, so a word reserved in just one language can
// be here for all of them.
bool is_keyword(std::string_view word) {
    // Of C, Lua and Python, and the names the forms themselves use.
    static constexpr std::string_view KEYWORDS[] = {
        "and",      "as",     "assert",   "async",    "auto",     "await",    "break",  "case",
        "char",     "class",  "const",    "continue", "def",      "default",  "del",    "do",
        "double",   "elif",   "else",     "end",      "enum",     "except",   "extern", "false",
        "finally",  "float",  "for",      "from",     "function", "get",      "global", "goto",
        "if",       "import", "in",       "inline",   "int",      "is",       "lambda", "local",
        "long",     "nil",    "None",     "nonlocal", "not",      "or",       "pass",   "raise",
        "register", "repeat", "restrict", "return",   "set",      "short",    "signed", "sizeof",
        "static",   "struct", "switch",   "then",     "true",     "True",     "False",  "try",
        "typedef",  "union",  "unsigned", "until",    "void",     "volatile", "while",  "with",
        "xp",       "yield",  "sasl",     "bool",
    };
    return std::find(std::begin(KEYWORDS), std::end(KEYWORDS), word) != std::end(KEYWORDS);
}

// The words each form uses for a value's shape.
struct ShapeWords {
    // For an array this is the type of one element; c_form adds the brackets and the length.
    const char* c_type;
    // Of the SDK's XPLMGetData... and XPLMSetData..., and Python's getData... and setData....
    const char* suffix;
    // Of SASL's globalProperty....
    const char* sasl;
    // True for Bytes as well: the SDK and Python calls for these shapes take a buffer, an offset
    // and a count, where the others pass one value.
    bool array;
};

// The default serves Float. Command and None would land there too, but the forms return for a
// command before they ask, and code_for never passes None on.
ShapeWords words_of(Shape shape) {
    switch (shape) {
    case Shape::Int:
        return {"int", "i", "i", false};
    case Shape::Double:
        return {"double", "d", "d", false};
    case Shape::IntArray:
        return {"int", "vi", "ia", true};
    case Shape::FloatArray:
        return {"float", "vf", "fa", true};
    case Shape::Bytes:
        return {"char", "b", "s", true};
    default:
        return {"float", "f", "f", false};
    }
}

// A writable Float named a/b/speed gives three lines: XPLMDataRef speed =
// XPLMFindDataRef("a/b/speed"); then float speed_value = XPLMGetDataf(speed); then
// XPLMSetDataf(speed, speed_value);. The value has its own name because the identifier itself
// already names the handle.
std::string c_form(std::string_view name, const std::string& id, Shape shape, bool writable,
                   std::size_t length) {
    const std::string q = quoted(name, false);
    if (shape == Shape::Command)
        return "XPLMCommandRef " + id + " = XPLMFindCommand(" + q + ");\nXPLMCommandOnce(" + id +
               ");";
    const ShapeWords w = words_of(shape);
    const std::string suffix = w.suffix;
    std::string text = "XPLMDataRef " + id + " = XPLMFindDataRef(" + q + ");\n";
    if (!w.array) {
        text +=
            std::string(w.c_type) + " " + id + "_value = XPLMGetData" + suffix + "(" + id + ");";
        if (writable)
            text += "\nXPLMSetData" + suffix + "(" + id + ", " + id + "_value);";
        return text;
    }
    // An array of no elements is no C; the length the simulator gave, at least one.
    const std::string n = std::to_string(std::max<std::size_t>(length, 1));
    // The read and the write take the same arguments, so the code writes back just the elements it
    // read: offset 0 and the declared length. An IntArray of 8 reads with XPLMGetDatavi(id,
    // id_values, 0, 8).
    const std::string args = "(" + id + ", " + id + "_values, 0, " + n + ");";
    text += std::string(w.c_type) + " " + id + "_values[" + n + "];\nXPLMGetData" + suffix + args;
    if (writable)
        text += "\nXPLMSetData" + suffix + args;
    return text;
}

// Lua reads the digits of an escape as decimal, so the name is quoted that way here and in the
// other two Lua forms.
std::string fly_with_lua_form(std::string_view name, const std::string& id, Shape shape,
                              bool writable) {
    const std::string q = quoted(name, true);
    if (shape == Shape::Command)
        return "command_once(" + q + ")";
    // The table form has no access mode, so writable changes nothing for these three shapes.
    if (shape == Shape::IntArray || shape == Shape::FloatArray || shape == Shape::Bytes)
        return id + " = dataref_table(" + q + ")";
    // The identifier is quoted because dataref() takes the name of the Lua variable to bind as a
    // string, not the variable itself.
    return "dataref(\"" + id + "\", " + q + ", \"" + (writable ? "writable" : "readonly") + "\")";
}

std::string xlua_form(std::string_view name, const std::string& id, Shape shape) {
    const std::string q = quoted(name, true);
    if (shape == Shape::Command)
        return id + " = find_command(" + q + ")\n" + id + ":once()";
    // Bytes is left out, so it is read whole without an index. A numeric array is shown by its
    // first element, which is index 0 in this form.
    const bool array = shape == Shape::IntArray || shape == Shape::FloatArray;
    return id + " = find_dataref(" + q + ")\nlocal " + id + "_value = " + id + (array ? "[0]" : "");
}

std::string sasl_form(std::string_view name, const std::string& id, Shape shape) {
    const std::string q = quoted(name, true);
    if (shape == Shape::Command)
        return "local " + id + " = sasl.findCommand(" + q + ")\nsasl.commandOnce(" + id + ")";
    const ShapeWords w = words_of(shape);
    // Only numeric arrays get an element index, here 1 for the first. A Bytes dataref goes through
    // globalPropertys and is read whole, although its words mark it as an array.
    const bool numbers = w.array && shape != Shape::Bytes;
    return "local " + id + " = globalProperty" + w.sasl + "(" + q + ")\nlocal " + id +
           "_value = get(" + id + (numbers ? ", 1" : "") + ")";
}

std::string python_form(std::string_view name, const std::string& id, Shape shape, bool writable,
                        std::size_t length) {
    const std::string q = quoted(name, false);
    if (shape == Shape::Command)
        return id + " = xp.findCommand(" + q + ")\nxp.commandOnce(" + id + ")";
    const ShapeWords w = words_of(shape);
    const std::string suffix = w.suffix;
    std::string text = id + " = xp.findDataRef(" + q + ")\n";
    if (!w.array) {
        text += id + "_value = xp.getData" + suffix + "(" + id + ")";
        if (writable)
            text += "\nxp.setData" + suffix + "(" + id + ", " + id + "_value)";
        return text;
    }
    // The length goes in as it is, even when zero: the Python list starts empty and has no
    // declared size, so the minimum of one that C needs does not apply.
    const std::string args = "(" + id + ", " + id + "_values, 0, " + std::to_string(length) + ")";
    text += id + "_values = []\nxp.getData" + suffix + args;
    if (writable)
        text += "\nxp.setData" + suffix + args;
    return text;
}

} // namespace

const char* code_language_name(CodeLanguage language) {
    switch (language) {
    case CodeLanguage::C:
        return "C/C++ (SDK)";
    case CodeLanguage::FlyWithLua:
        return "FlyWithLua";
    case CodeLanguage::Xlua:
        return "xlua";
    case CodeLanguage::Sasl:
        return "SASL";
    case CodeLanguage::XPPython3:
        return "XPPython3";
    }
    // Reached only by a value outside the enumeration. With no default in the switch, a compiler
    // that warns about unhandled enumerators can point out a language added without a name.
    return "";
}

std::string code_identifier(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    // A name without a slash is used whole. One that ends in a slash leaves nothing, which the
    // empty case below catches.
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string id;
    for (const char c : last) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // The replacement goes byte by byte: mode[0] becomes mode_0_, and a letter of two UTF-8
        // bytes becomes two underscores. Different names can therefore end up with the same
        // identifier.
        id += letter || digit ? c : '_';
    }
    // An identifier cannot start with a digit or be empty: 737_mode becomes ref_737_mode, and an
    // empty segment becomes ref_.
    if (id.empty() || (id.front() >= '0' && id.front() <= '9'))
        id.insert(0, "ref_");
    // Tested last, on the finished identifier: a segment named end becomes end_ref.
    if (is_keyword(id))
        id += "_ref";
    return id;
}

std::string code_for(const RefRecord& record, CodeLanguage language) {
    const Shape shape = shape_of(record);
    // Left before any form is called, so the forms can count on a command or one of the six
    // dataref shapes.
    if (shape == Shape::None)
        return {};
    const std::string_view name = record.get_name();
    const std::string id = code_identifier(name);
    const bool writable = record.writable();
    const std::size_t length = record.get_array_length();
    // Each form gets only what it uses: writable goes to C, FlyWithLua and XPPython3, and the
    // array length to C and XPPython3, whose calls take a count.
    switch (language) {
    case CodeLanguage::C:
        return c_form(name, id, shape, writable, length);
    case CodeLanguage::FlyWithLua:
        return fly_with_lua_form(name, id, shape, writable);
    case CodeLanguage::Xlua:
        return xlua_form(name, id, shape);
    case CodeLanguage::Sasl:
        return sasl_form(name, id, shape);
    case CodeLanguage::XPPython3:
        return python_form(name, id, shape, writable, length);
    }
    return {};
}

} // namespace twk
