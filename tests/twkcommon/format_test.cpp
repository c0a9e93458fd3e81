// Value texts: compact numbers, array texts within a width, printable bytes.
#include "twkcommon/src/search/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using twk::compact_fp_string;

// Every character is 6 pixels wide.
class SixPixelFont : public kolv::TextMeasure {
public:
    // Every byte counts 6, so an expected width is the text's length times 6 and can be worked out
    // by hand.
    float measure_string(std::string_view text) const override {
        ++calls;
        return 6.0f * static_cast<float>(text.size());
    }
    // Counts the measurements so that a test can pin how many one array text costs. It is mutable
    // because measure_string is const in the interface.
    mutable int calls = 0;
};

// Binds the element formatter so that the tests vary only the values, the width and the font. An
// empty width or a null font means that nothing is cut.
std::string float_array(const std::vector<float>& values, std::optional<float> width,
                        const kolv::TextMeasure* font) {
    return twk::make_array_string<float>([](float v) { return compact_fp_string(v); }, values,
                                         width, font);
}

TEST(CompactFpString, FloatsUseTheirOwnPrecision) {
    struct Case {
        float value;
        const char* text;
    };
    // The expected digits are the fewest that read back as the same float, written without an
    // exponent. 16777217 has no float of its own and is already 16777216 when the function gets
    // it; 123456.789f needs only two decimals to differ from its neighbours, which lie about 0.008
    // away.
    const Case cases[] = {
        {100.0f, "100"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {1.0e-7f, "0.0000001"},
        {16777217.0f, "16777216"},
        {-0.0f, "-0"},
        {1.0e20f, "100000000000000000000"},
        {-2.5f, "-2.5"},
        {123456.789f, "123456.79"},
        {std::numeric_limits<float>::denorm_min(),
         "0.000000000000000000000000000000000000000000001"},
        {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compact_fp_string(c.value), c.text) << c.text;
}

TEST(CompactFpString, DoublesAndIntegers) {
    EXPECT_EQ(compact_fp_string(0.30000000000000004), "0.30000000000000004");
    EXPECT_EQ(compact_fp_string(0.1), "0.1");
    // Widening keeps the float's rounding error, and as a double that error takes 17 digits to
    // tell apart from 0.1.
    EXPECT_EQ(compact_fp_string(static_cast<double>(0.1f)), "0.10000000149011612");
    // A one and 300 zeros: large doubles get no exponent either.
    EXPECT_EQ(compact_fp_string(1e300).size(), 301u);
    EXPECT_EQ(compact_fp_string(std::int32_t{-250}), "-250");
    EXPECT_EQ(compact_fp_string(std::int32_t{0}), "0");
}

TEST(CompactFpString, SpecialValues) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(compact_fp_string(std::numeric_limits<float>::quiet_NaN()), "NaN");
    // The sign of a NaN is dropped, while that of an infinity is kept.
    EXPECT_EQ(compact_fp_string(-std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(compact_fp_string(inf), "inf");
    EXPECT_EQ(compact_fp_string(-inf), "-inf");
    EXPECT_EQ(compact_fp_string(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(I32ToString, PlainDecimal) {
    EXPECT_EQ(twk::i32_to_string(0), "0");
    EXPECT_EQ(twk::i32_to_string(-250), "-250");
    // The smallest value has no positive counterpart in 32 bits, so it can't be formatted by
    // negating it first.
    EXPECT_EQ(twk::i32_to_string(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(twk::i32_to_string(std::numeric_limits<std::int32_t>::max()), "2147483647");
}

TEST(MakeArrayString, WidthTable) {
    struct Case {
        std::optional<float> width;
        const char* text;
    };
    // The text must be strictly narrower than the width. The whole text has 12 characters, 72
    // wide: it fits 72.01 but not 72. With two elements it is 9 characters, 54 wide, and with one
    // it is 7, 42 wide. Below that only "[..]" is left, 24 wide.
    const Case cases[] = {
        {std::nullopt, "[1.5,2,3.25]"},
        {100.0f, "[1.5,2,3.25]"},
        {72.01f, "[1.5,2,3.25]"},
        {72.0f, "[1.5,2..]"},
        {54.01f, "[1.5,2..]"},
        {54.0f, "[1.5..]"},
        {42.0f, "[..]"},
        {30.0f, "[..]"},
    };
    const SixPixelFont font;
    for (const Case& c : cases) {
        const std::string text = float_array({1.5f, 2.0f, 3.25f}, c.width, &font);
        EXPECT_EQ(text, c.text) << (c.width ? *c.width : -1.0f);
        if (c.width) {
            EXPECT_LT(font.measure_string(text), *c.width) << "never wider than the width";
        }
    }
}

// A font whose glyphs keep a pixel between them, so a text is wider than the sum of its parts:
// the text still fits the width.
TEST(MakeArrayString, AWholeTextWiderThanItsPartsStillFits) {
    class SpacedFont : public kolv::TextMeasure {
    public:
        // The text "[1..]" measures 34, but its parts "[", "1" and "..]" add up to only 32. A cut
        // decided by the sum of parts alone could therefore exceed the width.
        float measure_string(std::string_view text) const override {
            return text.empty() ? 0.0f : 7.0f * static_cast<float>(text.size()) - 1.0f;
        }
    };
    const SpacedFont font;
    // The full text would be 6401 characters, far wider than the largest width below, so every
    // case has to cut.
    const std::vector<float> values(3200, 1.0f);
    for (const float width : {30.0f, 100.0f, 333.0f, 1000.0f, 4000.0f}) {
        const std::string text = float_array(values, width, &font);
        EXPECT_LT(font.measure_string(text), width) << text;
        // One more element adds ",1", which is 14 wide here. The lower bound of four glyphs, 28,
        // catches a text that was cut much too early.
        EXPECT_GE(font.measure_string(text), width - 4 * 7.0f) << "one element more would not fit";
    }
}

TEST(MakeArrayString, EmptyArrays) {
    const SixPixelFont font;
    EXPECT_EQ(float_array({}, std::nullopt, &font), "[]");
    // The brackets alone are 12 wide, yet an empty array gives "[]" at any width and not a cut
    // mark.
    EXPECT_EQ(float_array({}, 5.0f, &font), "[]");
    EXPECT_EQ(float_array({}, 100.0f, &font), "[]");
}

TEST(MakeArrayString, WithoutFontNoLimit) {
    EXPECT_EQ(float_array({1.5f, 2.0f}, 1.0f, nullptr), "[1.5,2]");
}

TEST(MakeArrayString, IntegersAndStopsAtFirstMiss) {
    const SixPixelFont font;
    std::vector<std::int32_t> many(10000, -7);
    const std::string text =
        twk::make_array_string<std::int32_t>(twk::i32_to_string, many, 60.0f, &font);
    // This text is 54 wide; a third element would make it 72, past the limit of 60.
    EXPECT_EQ(text, "[-7,-7..]");
    // The three fixed widths, one per element looked at and one of the whole text.
    EXPECT_EQ(font.calls, 3 + 3 + 1);
}

TEST(PrintableFromByteArray, Examples) {
    const auto text = [](std::vector<std::uint8_t> bytes) {
        return twk::printable_from_byte_array(bytes);
    };
    // The lambda takes a vector so that the cases can be plain brace lists. 0xFF occurs in no
    // valid UTF-8 and becomes U+FFFD, the three bytes EF BF BD, while a NUL inside the data is
    // kept.
    EXPECT_EQ(text({0x48, 0x69}), "Hi");
    EXPECT_EQ(text({0x48, 0xFF, 0x69}), "H\xEF\xBF\xBDi");
    EXPECT_EQ(text({0x41, 0x00, 0x42}), std::string("A\0B", 3));
    EXPECT_EQ(text({}), "");
    // A truncated sequence is one maximal subpart: one replacement, the next byte kept.
    EXPECT_EQ(text({0xE2, 0x82, 0x41}), "\xEF\xBF\xBD"
                                        "A");
}

// What the clipboard and recordings get of byte data: no NUL, tab or line break ever.
TEST(ExportedFromByteArray, DropsPaddingAndEscapesControlBytes) {
    // Only the zeros at the end count as padding: in A, 0, B, 0 the last one goes and the inner
    // one becomes \x00. A backslash in the data passes through as it is, and bytes that are not
    // UTF-8 turn into U+FFFD.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string text;
    } cases[] = {
        {{'d', 'e', 'm', 'o', 0, 0, 0, 0}, "demo"},
        {{0, 0, 0}, ""},
        {{}, ""},
        {{'A', 0, 'B', 0}, "A\\x00B"},
        {{'a', '\t', 'b', '\r', '\n', 0x1F, 0x7F, ' '}, "a\\x09b\\x0D\\x0A\\x1F\\x7F "},
        {{'C', ':', '\\', 'x'}, "C:\\x"},
        {{0xC3, 0xA9, 0xFF, 0}, "\xC3\xA9\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const std::string text = twk::exported_from_byte_array(c.bytes);
        EXPECT_EQ(text, c.text);
        // The explicit length 4 keeps the leading NUL in the set; without it the set would be
        // empty and the check would pass for any text.
        EXPECT_EQ(text.find_first_of(std::string("\0\t\r\n", 4)), std::string::npos);
    }
}

} // namespace
