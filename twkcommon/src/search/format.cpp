// Shortest round-trip number texts expanded to plain decimals, and byte and integer texts.
#include "twkcommon/src/search/format.h"

#include "kolv/src/util/utf8.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace twk {

namespace {

// Rewrites the shortest scientific form "-d.ddde±x" as a plain decimal.
std::string expand_scientific(std::string_view sci) {
    // Takes the output of to_chars alone: the place of the 'e' is used without a test, so a text
    // lacking one must not get here. The digits are joined without their point, and the exponent
    // then tells where the point goes.
    std::string out;
    if (!sci.empty() && sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    const std::string_view mantissa = sci.substr(0, e);
    int exponent = 0;
    // from_chars takes a minus sign but no plus sign, so a plus is stepped over; otherwise "1e+20"
    // would leave the exponent at 0.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    // The decimal point sits after this many digits.
    const int point = exponent + 1;
    if (point <= 0) {
        // "1.5e-07" gives the digits 15 and point -6, so six zeros follow "0." and the text is
        // 0.00000015.
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        // "1.5e+03" gives the digits 15 and point 4, so two zeros are added: 1500.
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        // "1.2345e+02" has its point after three digits: 123.45.
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

template <class F> std::string compact_float(F value) {
    // NaN and the infinities leave first because their texts hold no exponent for
    // expand_scientific to find.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return expand_scientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

} // namespace

std::string compact_fp_string(float value) {
    return compact_float(value);
}
std::string compact_fp_string(double value) {
    return compact_float(value);
}
std::string compact_fp_string(std::int32_t value) {
    return i32_to_string(value);
}

std::string i32_to_string(std::int32_t value) {
    return std::to_string(value);
}

std::string printable_from_byte_array(std::span<const std::uint8_t> bytes) {
    return kolv::utf8_lossy(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string exported_from_byte_array(std::span<const std::uint8_t> bytes) {
    std::size_t size = bytes.size();
    // Zeros at the end go, but one between other bytes stays and is written out below: 41 00 42 00
    // 00 becomes A\x00B.
    while (size > 0 && bytes[size - 1] == 0)
        --size;
    const std::string text = printable_from_byte_array(bytes.first(size));
    std::string out;
    out.reserve(text.size());
    // A control byte is never part of a longer UTF-8 sequence, so bytes can be looked at alone.
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        out += "\\x";
        out += HEX[byte >> 4];
        out += HEX[byte & 0xF];
    }
    return out;
}

} // namespace twk
