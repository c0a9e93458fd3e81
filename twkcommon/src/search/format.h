// Value texts: compact numbers, width-limited array texts, printable bytes, integers.
#pragma once

#include "kolv/src/text_measure.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace twk {

// The fewest significant digits that read back to the same value at the value's own precision,
// written without an exponent; "NaN", "inf" and "-inf" for the special values.
std::string compact_fp_string(float value);
std::string compact_fp_string(double value);
std::string compact_fp_string(std::int32_t value);

std::string i32_to_string(std::int32_t value);

// The bytes as UTF-8, every ill-formed sequence replaced by U+FFFD; NUL and control bytes stay.
std::string printable_from_byte_array(std::span<const std::uint8_t> bytes);
// The bytes as the clipboard and the files we write get them: the NUL padding at the end of a
// fixed-size buffer dropped, then as printable_from_byte_array, with every other control byte
// (0x00 to 0x1F and 0x7F) written as \xHH in upper-case hexadecimal. So no NUL, tab or line
// break ever leaves the plug-in; a backslash already in the text stays as it is.
std::string exported_from_byte_array(std::span<const std::uint8_t> bytes);

// "[a,b,c]"; with a maximum width (measured with font) the text stops at the first element
// that does not fit and ends in "..]". Without a font there is no width limit.
template <class T, class Format>
std::string make_array_string(Format&& format, std::span<const T> values,
                              std::optional<float> max_width, const kolv::TextMeasure* font) {
    std::string out = "[";
    if (!max_width || font == nullptr) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                out += ',';
            out += format(values[i]);
        }
        out += ']';
        return out;
    }
    const float w_dots = font->measure_string("..");
    const float w_comma = font->measure_string(",");
    float running = font->measure_string("[]");
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string text = format(values[i]);
        const float w = font->measure_string(text);
        const float need = w_comma + running + w + (i + 1 == values.size() ? w_dots : 0.0f);
        if (!(*max_width > need)) {
            out += "..";
            break;
        }
        if (i > 0)
            out += ',';
        out += text;
        running += w + w_comma;
    }
    out += ']';
    return out;
}

} // namespace twk
