// What a pattern is read to demand, and that every name the engine matches holds it.
#include "twkcommon/src/search/required_literal.h"

#include "kolv/src/util/unicode.h"
#include "twkcommon/src/search/searcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RequiredLiteral, LongestRunEveryMatchHolds) {
    struct Case {
        const char* pattern;
        bool case_sensitive;
        const char* expected;
    };
    const Case cases[] = {
        {"engn_[a-z]+_[0-9]", false, "engn_"},
        {"^sim/.*gear", false, "gear"},
        {"ENGN_N1", false, "engn_n1"},
        {"ENGN_N1", true, "ENGN_N1"},
        // A character a quantifier lets go is not required; one it repeats is.
        {"abcd?e", true, "abc"},
        {"abcd*ef", true, "abc"},
        {"ab+cdef", true, "cdef"},
        {"abc{0,2}de", true, "de"},
        {"abcx{2}", true, "abc"},
        {"a{x}yz", true, "x}yz"},
        // Groups, classes and escapes end a run; escaped punctuation belongs to it.
        {"sim/(gear|flaps)_deploy", true, "_deploy"},
        {"x[]ab]yyy", true, "yyy"},
        {"x[^]ab]yyy", true, "yyy"},
        {"a\\.b\\/cc\\d+", true, "a.b/cc"},
        {"\\bgear\\b", true, "gear"},
        {"(?:ab)+cde", true, "cde"},
        {"(?=abc)ab", true, "ab"},
        // A non-ASCII character ends a caseless run and stays in an exact one.
        {"\xC3\xA4nderung.", false, "nderung"},
        {"\xC3\xA4nderung.", true, "\xC3\xA4nderung"},
        {"k\xC3\xA4?xy", true, "xy"},
        // Nothing known.
        {"gear|flaps", true, ""},
        {"(?i)gear", true, ""},
        {"(*UCP)gear", true, ""},
        {"ab(?:(*ACCEPT))cd", true, ""},
        {"\\Qa.b\\E", true, ""},
        {"(a)\\1bc", true, ""},
        {"\\x{41}bc", true, ""},
        {"\\p{Lu}abc", true, ""},
        {"(?<n>a)bc", true, ""},
        {"[a-z]+_[0-9]", false, "_"},
        {"[a-z]+[0-9]", false, ""},
        // A named class, or a '[' and ':' that only look like one: the class ends at the first
        // ']', so "|" stands outside it.
        {"[[:alpha:]]+zzz", true, ""},
        {"[[:x]:]ab|c]d", true, ""},
        // Escapes in a class that reach past their two bytes.
        {"[\\E]ab]cd", true, ""},
        {"x[\\c]ab]cd", true, ""},
        {".*", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(twk::required_literal(c.pattern, c.case_sensitive), c.expected)
            << c.pattern << " case sensitive " << c.case_sensitive;
}

// Names where caseless matching reaches beyond ASCII (Kelvin sign, long s, dotted I) and where
// quantifiers and classes matter.
TEST(RequiredLiteral, EveryNameTheEngineMatchesHoldsIt) {
    const std::vector<std::string> names = {
        "sim/flightmodel/engine/ENGN_N1_[0]",
        "sim/cockpit2/gear/deploy_ratio",
        "sim/\xE2\x84\xAA"
        "elvin_x",
        "sim/kelvin_x",
        "sim/\xC5\xBF"
        "et_speed",
        "sim/set_speed",
        "x/\xC4\xB0stanbul",
        "x/istanbul",
        "abbbcdef",
        "acdef",
        "a.b/cc12",
        "x]yyy",
        "abcabcde",
        "laminar/\xC3\x84nderung_1",
        "x:]ab",
        "bcd",
    };
    const std::vector<std::string> patterns = {
        "engn_[a-z0-9]+_",  "^sim/.*gear",  "KELVIN_.",      "SET_s",    "istanbul$",
        "ab+cdef",          "ab*cdef",      "a\\.b\\/cc\\d", "x[]y]yyy", "(?:abc)+de",
        "\xC3\xA4nderung_", "S\xC3\xA4?et", "kel[a-z]in",    "ENGN.N1",  "i.tanbul",
        "[[:x]:]ab|c]d",    "[\\E]ab]cd"};
    for (const std::string& pattern : patterns) {
        for (bool case_sensitive : {false, true}) {
            const auto term = twk::SearchTerm::compile(pattern, true, case_sensitive);
            ASSERT_TRUE(term.ok()) << pattern;
            const auto required = term.value().required();
            for (const std::string& name : names) {
                const bool ascii = kolv::is_ascii(name);
                if (!required || !term.value().matches(name, ascii))
                    continue;
                const std::string_view needle = required->needle;
                const bool holds =
                    required->case_sensitive
                        ? name.find(needle) != std::string::npos
                        : !ascii || kolv::to_lower(name).find(needle) != std::string::npos;
                EXPECT_TRUE(holds) << pattern << " on " << name << " requires " << required->needle;
            }
        }
    }
}

} // namespace
