// Value texts: compact numbers, width-limited array texts, printable bytes, integers.
#pragma once

#include "kolv/src/text_measure.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// "[a,b,c]"; with a maximum width (measured with font) the text holds the elements before the
// first that does not fit and ends in "..]", and is narrower than the width unless even "[..]"
// is not. Without a font there is no width limit.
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
    // The widths of the parts pick the elements; an element other than the last leaves room for
    // the ".." that follows it when the next one does not fit.
    const float w_dots = font->measure_string("..");
    const float w_comma = font->measure_string(",");
    float running = font->measure_string("[]");
    // Where each element taken ends in out.
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string text = format(values[i]);
        const float w = font->measure_string(text);
        const float need =
            running + (i > 0 ? w_comma : 0.0f) + w + (i + 1 == values.size() ? 0.0f : w_dots);
        if (!(*max_width > need))
            break;
        if (i > 0)
            out += ',';
        out += text;
        running += w + (i > 0 ? w_comma : 0.0f);
        ends.push_back(out.size());
    }
    // The text of the first `taken` elements.
    const auto text_of = [&](std::size_t taken) {
        std::string text = out.substr(0, taken == 0 ? 1 : ends[taken - 1]);
        return text + (taken == values.size() ? "]" : "..]");
    };
    // The whole text may be wider than its parts (the spacing between glyphs), and a text past
    // the width would widen a window sized to it, frame after frame: the most elements whose
    // whole text fits are kept.
    std::size_t fits = ends.size();
    if (!(*max_width > font->measure_string(text_of(fits)))) {
        std::size_t low = 0;
        while (low + 1 < fits) {
            const std::size_t mid = low + (fits - low) / 2;
            if (*max_width > font->measure_string(text_of(mid)))
                low = mid;
            else
                fits = mid;
        }
        fits = low;
    }
    return text_of(fits);
}

} // namespace twk
