// Small text helpers the host's file and script readers share.
#include "xphost/src/sim/text.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace xphost {

// Trims, splits and parses text without copying characters. The views that trim and split return
// point into the caller's buffer, which must outlive them. parse_int leaves the syntax to
// parse_integer and only narrows the range, and both report failure as an empty optional.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // Running one step past the last character closes the final piece, so "a," gives "a" and "",
    // and empty text gives one empty piece.
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

std::optional<long long> parse_integer(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    // Digits only from here: from_chars would take a second sign.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    // Parsed unsigned because the lowest long long has magnitude 9223372036854775808, one more
    // than the highest positive value.
    unsigned long long magnitude = 0;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(text.data(), last, magnitude, base);
    if (ec != std::errc() || end != last)
        return std::nullopt;
    constexpr auto max = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (magnitude > max + (negative ? 1 : 0))
        return std::nullopt;
    if (!negative)
        return static_cast<long long>(magnitude);
    // That one magnitude has no positive counterpart to negate, so the minimum is returned
    // directly.
    return magnitude == max + 1 ? std::numeric_limits<long long>::min()
                                : -static_cast<long long>(magnitude);
}

std::optional<int> parse_int(std::string_view text) {
    const std::optional<long long> value = parse_integer(text);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace xphost
