// Full lower-case mapping, white space, trimming and splitting.
#include "kolv/src/util/unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(ToLower, Mappings) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"sim/Foo/BAR", "sim/foo/bar"},
        {"", ""},
        {"\xC3\x84pfel", "\xC3\xA4pfel"},                         // Ä
        {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},                  // İ: i and a combining dot
        {"\xE2\x84\xAA", "k"},                                    // Kelvin sign
        {"\xE1\xBA\x9E", "\xC3\x9F"},                             // capital sharp s
        {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"}, // Cyrillic
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                 // Deseret, four bytes
        {"\xE2\x85\xA0", "\xE2\x85\xB0"},                         // Roman numeral one
        {"\xC3\x9F", "\xC3\x9F"},                                 // already lower case
    };
    for (const Case& c : cases)
        EXPECT_EQ(kolv::to_lower(c.in), c.out) << c.in;
}

TEST(ToLower, CapitalSigmaAtTheEndOfAWord) {
    // A word ending in sigma, sigma starting a word, sigma alone.
    EXPECT_EQ(kolv::to_lower("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"),
              "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
    EXPECT_EQ(kolv::to_lower("\xCE\xA3\xCE\x91"), "\xCF\x83\xCE\xB1");
    EXPECT_EQ(kolv::to_lower("\xCE\xA3"), "\xCF\x83");
    EXPECT_EQ(kolv::to_lower("A\xCE\xA3/b"), "a\xCF\x82/b");
    EXPECT_EQ(kolv::to_lower("A\xCE\xA3"
                             "b"),
              "a\xCF\x83"
              "b");
    // A case-ignorable apostrophe between the letters does not break the word.
    EXPECT_EQ(kolv::to_lower("A'\xCE\xA3'"), "a'\xCF\x82'");
}

TEST(ToLower, InvalidBytesKept) {
    EXPECT_EQ(kolv::to_lower("A\xFF"
                             "B\xC3"),
              "a\xFF"
              "b\xC3");
    EXPECT_EQ(kolv::to_lower("\x80\xCE\xA3"), "\x80\xCF\x83");
}

TEST(WhiteSpace, Property) {
    for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A,
                       0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(kolv::is_white_space(c)) << static_cast<unsigned>(c);
    for (char32_t c : {0x00, 0x1C, 0x1F, 0x41, 0x180E, 0x200B, 0xFEFF, 0x10FFFF})
        EXPECT_FALSE(kolv::is_white_space(c)) << static_cast<unsigned>(c);
}

TEST(WhiteSpace, TrimAndSplit) {
    EXPECT_EQ(kolv::trim_white_space(" \t sim/a \n"), "sim/a");
    EXPECT_EQ(kolv::trim_white_space("\xE3\x80\x80sim/a\xC2\xA0"), "sim/a");
    EXPECT_EQ(kolv::trim_white_space("   "), "");
    EXPECT_EQ(kolv::trim_white_space("a b"), "a b");
    EXPECT_EQ(kolv::trim_white_space("a\xFF"), "a\xFF");

    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(kolv::split_white_space("  sim \t -cockpit\xE2\x80\x83x "),
              (Pieces{"sim", "-cockpit", "x"}));
    EXPECT_EQ(kolv::split_white_space(""), Pieces{});
    EXPECT_EQ(kolv::split_white_space(" \n "), Pieces{});
    // U+200B (zero width space) is no white space.
    EXPECT_EQ(kolv::split_white_space("a\xE2\x80\x8B"
                                      "b"),
              Pieces{"a\xE2\x80\x8B"
                     "b"});
}

} // namespace
