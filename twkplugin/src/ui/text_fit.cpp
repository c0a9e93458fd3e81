// Texts cut to a width between their UTF-8 characters.
#include "twkplugin/src/ui/text_fit.h"

#include <algorithm>

namespace twk {

namespace {

// No glyph is narrower than this many boxels, so a longer prefix never fits.
constexpr float NARROWEST_GLYPH = 0.25f;

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The largest cut at or below n that does not split a UTF-8 character.
std::size_t char_boundary(std::string_view text, std::size_t n) {
    while (n > 0 && n < text.size() && is_continuation(static_cast<unsigned char>(text[n])))
        --n;
    return n;
}

} // namespace

std::string clip_to_width(std::string_view text, float max_width, const kolv::TextMeasure& font,
                          std::string_view ellipsis) {
    const auto longest = static_cast<std::size_t>(std::max(0.0f, max_width) / NARROWEST_GLYPH);
    if (text.size() <= longest && font.measure_string(text) <= max_width)
        return std::string(text);
    // Binary search for the longest prefix that fits: widths only grow with the prefix. The
    // prefix is measured with its ellipsis, as a whole text can be wider than its parts.
    std::size_t lo = 0;
    std::size_t hi = std::min(text.size(), longest);
    while (lo < hi) {
        const std::size_t mid = char_boundary(text, lo + (hi - lo + 1) / 2);
        if (mid <= lo) {
            // No character boundary strictly between lo and hi: lo is the answer.
            break;
        }
        if (font.measure_string(std::string(text.substr(0, mid)) + std::string(ellipsis)) <=
            max_width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return std::string(text.substr(0, char_boundary(text, lo))) + std::string(ellipsis);
}

} // namespace twk
