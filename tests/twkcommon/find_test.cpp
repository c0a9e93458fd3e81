// The byte and ASCII-caseless needle searches against a plain search over the same texts.
#include "kolv/src/util/unicode.h"
#include "twkcommon/src/search/searcher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every start and needle length over texts long enough to cross several sixteen-byte blocks,
// with needles at the very end, spanning a block edge, and next to a NUL.
TEST(FindNeedle, AgreesWithPlainSearchEverywhere) {
    const std::string texts[] = {
        std::string("sim/ENGN_thro\0acme/engn_n1\0tools/x", 34),
        std::string(40, 'e') + "engn",
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/_[]{}@`",
        std::string(33, 'a') + "ab" + std::string(17, 'b'),
    };
    for (const std::string& text : texts) {
        const std::string lower = kolv::to_lower(text);
        for (std::size_t start = 0; start < text.size(); ++start) {
            for (std::size_t len = 1; start + len <= text.size() && len <= 20; ++len) {
                const std::string needle = text.substr(start, len);
                const std::string needle_lower = kolv::to_lower(needle);
                for (std::size_t from : {std::size_t{0}, start / 2, start, start + 1}) {
                    EXPECT_EQ(twk::find_bytes(text, needle, from), text.find(needle, from))
                        << needle << " from " << from;
                    EXPECT_EQ(twk::find_caseless(text, needle_lower, from),
                              lower.find(needle_lower, from))
                        << needle_lower << " from " << from;
                }
            }
        }
        EXPECT_EQ(twk::find_bytes(text, "#none#", 0), std::string::npos);
        EXPECT_EQ(twk::find_bytes(text, text, 1), std::string::npos);
        EXPECT_EQ(twk::find_caseless(text, "x", text.size() + 1), std::string::npos);
    }
}

// Bytes that only look alike once bit 0x20 is dropped are no case variants of each other.
TEST(FindNeedle, CaselessFoldsLettersOnly) {
    struct Case {
        const char* text;
        const char* needle;
        std::size_t at;
    };
    const Case cases[] = {
        {"xx@yy", "`", std::string::npos},
        {"[a]", "{a}", std::string::npos},
        {"ENGN_N1", "engn_n1", 0},
        {"sim/Cockpit2/", "/cockpit2/", 3},
        {"a\xc3\x84", "\xc3\xa4", std::string::npos},
    };
    for (const Case& c : cases)
        EXPECT_EQ(twk::find_caseless(c.text, c.needle, 0), c.at) << c.text << " / " << c.needle;
}

} // namespace
