// List files: the line matcher, list and deprecated readers, ignore lists and the built-in list.
#include "twkscan/src/ignore_list.h"
#include "twkscan/src/internal_list.h"
#include "twkscan/src/list.h"

#include "kolv/src/util/utf8.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A case with no name expects the matcher to return no value at all, which differs from matching
// an empty name.
struct LineCase {
    std::string line;
    std::optional<std::string> name;
};

class ListFileLineMatch : public testing::TestWithParam<LineCase> {};

// The line, its control and non-ASCII bytes escaped, stands for the case in test output.
void PrintTo(const LineCase& c, std::ostream* os) {
    // The bytes are taken as unsigned char so that the shifts below give table indexes from 0 to
    // 15. Byte 0xC2 gives indexes 12 and 2 and prints as \xc2; as a negative signed char it would
    // index before the table.
    for (unsigned char ch : c.line) {
        if (ch >= 0x20 && ch < 0x7f)
            *os << ch;
        else
            *os << "\\x"
                << "0123456789abcdef"[ch >> 4] << "0123456789abcdef"[ch & 15];
    }
}

TEST_P(ListFileLineMatch, FindsTheLeadingNameWithItsEndingBlank) {
    const auto& [line, name] = GetParam();
    const auto found = twk::LIST_FILE_LINE.match(line);
    // The assertion ends the test when only one side has a value, so the dereference below happens
    // only when both have one.
    ASSERT_EQ(found.has_value(), name.has_value()) << line;
    if (name) {
        EXPECT_EQ(*found, *name);
    }
}

// A match takes in the one blank that ends the name and nothing after it: "sim/a b c" gives "sim/a
// ". A line that starts with a blank has no name, whatever follows. To the matcher a carriage
// return is such a blank, so "sim/cr\r" keeps it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListFileLineMatch,
    testing::Values(LineCase{"sim/aircraft/view/acf_tailnum\tbyte[40]\ty\tstring",
                             "sim/aircraft/view/acf_tailnum\t"},
                    LineCase{"sim/only/a/name", "sim/only/a/name"}, LineCase{"sim/a b c", "sim/a "},
                    LineCase{"", std::nullopt}, LineCase{" sim/indented", std::nullopt},
                    LineCase{"\tsim/tab", std::nullopt}, LineCase{"sim/cr\r", "sim/cr\r"},
                    // Unicode white space ends a name: no-break space, ideographic space.
                    LineCase{"sim/nbsp\xC2\xA0rest", "sim/nbsp\xC2\xA0"},
                    LineCase{"sim/ideo\xE3\x80\x80rest", "sim/ideo\xE3\x80\x80"},
                    LineCase{"\xE2\x80\x83sim/em_space_first", std::nullopt},
                    // Other non-ASCII characters are part of a name.
                    LineCase{"sim/caf\xC3\xA9 x", "sim/caf\xC3\xA9 "}));

class ListFiles : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no test works with the folder
    // object of another.
    twk_test::TempDir dir;
};

TEST_F(ListFiles, ReadsOneNamePerLineInFileOrder) {
    // The two sim/b lines both come back, in file order, and differ only in the tab that ended the
    // first. The empty and the indented line give no name. The CRLF line comes back without its
    // carriage return, although the matcher on its own would keep one.
    const auto path = dir.write("list.txt", "sim/b\tint\ty\n"
                                            "\n"
                                            "  sim/indented\n"
                                            "sim/crlf\r\n"
                                            "sim/b\n"
                                            "sim/last_without_newline");
    const auto names = twk::load_list_file(path);
    ASSERT_TRUE(names.ok()) << names.error_text();
    EXPECT_THAT(names.value(),
                ElementsAre("sim/b\t", "sim/crlf", "sim/b", "sim/last_without_newline"));
}

TEST_F(ListFiles, InvalidUtf8AnywhereGivesAnErrorAndNoNames) {
    const auto path = dir.write("bad.txt", "sim/good\nsim/bad\xFF\nsim/also_good\n");
    const auto names = twk::load_list_file(path);
    ASSERT_FALSE(names.ok());
    // The expected error is the one utf8_error gives for the text up to the end of the broken
    // line. The good line after it plays no part, and the good line before it is not returned
    // either.
    EXPECT_EQ(names.error_text(), kolv::utf8_error("sim/good\nsim/bad\xFF\n").value());
}

TEST_F(ListFiles, MissingFileAndEmptyFile) {
    // A missing file is an error, while an empty file is a success with no names; callers can tell
    // the two apart.
    EXPECT_FALSE(twk::load_list_file(dir.path() / "missing.txt").ok());
    const auto empty = twk::load_list_file(dir.write("empty.txt", ""));
    ASSERT_TRUE(empty.ok());
    EXPECT_THAT(empty.value(), IsEmpty());
}

TEST_F(ListFiles, OneHugeLineYieldsItsFirstToken) {
    std::string line = "sim/huge/first_token ";
    // 100u << 20 is 104,857,600 bytes with no newline among them. The reader must cope with the
    // length and still return only the 20 characters before the blank, plus the blank.
    line.append(100u << 20, 'x');
    const auto names = twk::load_list_file(dir.write("huge.txt", line));
    ASSERT_TRUE(names.ok());
    EXPECT_THAT(names.value(), ElementsAre("sim/huge/first_token "));
}

TEST_F(ListFiles, DeprecatedLinesAreThoseWithTheCapitalWord) {
    // The word counts wherever it stands in the line, even in the header or inside the name, but
    // only in capitals. The result is the line's leading name with its ending blank, so the header
    // gives "2 ".
    const auto path = dir.write("DataRefs.txt", "2 1208 Sun Jan 01 DEPRECATED header\n"
                                                "sim/old\tint\ty\tDEPRECATED use sim/new\n"
                                                "sim/new\tint\ty\tdeprecated in small letters\n"
                                                "sim/DEPRECATED_in_name\tint\n"
                                                "sim/plain\tfloat\tn\tmeters\n");
    const auto names = twk::load_deprecated_datarefs_txt(path);
    ASSERT_TRUE(names.ok()) << names.error_text();
    EXPECT_THAT(names.value(), ElementsAre("2 ", "sim/old\t", "sim/DEPRECATED_in_name\t"));
}

TEST_F(ListFiles, RealDataRefsTxtDeprecatedCountMatchesItsLines) {
    // Needs the simulator's real list in the shared data folder.
    const std::filesystem::path real =
        std::filesystem::path(TWK_SHARED_DATA_DIR) / "xp12/DataRefs.txt";
    if (!std::filesystem::exists(real))
        GTEST_SKIP() << "no " << real;
    std::ifstream in(real);
    std::size_t expected = 0;
    std::size_t lines_with_name = 0;
    for (std::string line; std::getline(in, line);) {
        // This count ignores how the line starts; the one below leaves out lines that cannot begin
        // with a name. getline keeps the carriage return of a CRLF file, so an empty line there
        // arrives as "\r" and has to be excluded too.
        if (line.find("DEPRECATED") != std::string::npos)
            ++expected;
        if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '\r')
            ++lines_with_name;
    }
    const auto deprecated = twk::load_deprecated_datarefs_txt(real);
    ASSERT_TRUE(deprecated.ok()) << deprecated.error_text();
    EXPECT_EQ(deprecated->size(), expected);
    const auto all = twk::load_list_file(real);
    ASSERT_TRUE(all.ok()) << all.error_text();
    EXPECT_EQ(all->size(), lines_with_name);
}

TEST_F(ListFiles, IgnoreListsAreReadWhenPresentAndSkippedSilentlyWhenNot) {
    std::vector<twk::FileScan> lists;
    EXPECT_EQ(twk_test::captured_stdout([&] { lists = twk::scan_ignore_list(dir.path()); }), "");
    EXPECT_THAT(lists, IsEmpty());

    dir.write("Resources/plugins/twk_ignore.txt", "sim/ignored/one\n");
    dir.write("Resources/plugins/twk_blacklist.txt", "");
    // The blacklist file comes first although it was written second, so the order is that of the
    // scan and not of creation. An empty list file still gets an entry, with no names.
    lists = twk::scan_ignore_list(dir.path());
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].path, dir.path() / "Resources/plugins/twk_blacklist.txt");
    EXPECT_THAT(lists[0].names, IsEmpty());
    EXPECT_EQ(lists[1].path, dir.path() / "Resources/plugins/twk_ignore.txt");
    EXPECT_THAT(lists[1].names, ElementsAre("sim/ignored/one"));
}

TEST_F(ListFiles, UnreadableIgnoreListIsReportedOnStandardOutput) {
    dir.write("Resources/plugins/twk_blacklist.txt", "sim/\xC0\n");
    dir.write("Resources/plugins/twk_ignore.txt", "sim/ok/name\n");
    std::vector<twk::FileScan> lists;
    const std::string out =
        twk_test::captured_stdout([&] { lists = twk::scan_ignore_list(dir.path()); });
    // The broken list costs only its own entry: its error goes to standard output and the other
    // list is still read.
    EXPECT_EQ(out, "Failed to scan ignore list " + kolv::utf8_error("sim/\xC0\n").value() + "\n");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_THAT(lists[0].names, ElementsAre("sim/ok/name"));
}

TEST(InternalList, HasTheStoredShape) {
    const std::string_view text = twk::internal_list_text();
    EXPECT_FALSE(kolv::utf8_error(text).has_value());
    // back() on an empty view is undefined, so the test has to stop here if there is no text.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');

    const auto names = twk::scan_internal_list();
    // The text ends in a newline, so the last name is empty, and it is left out of the stored
    // names. Four names leave at least three stored ones, enough for the indexes used below.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names.back(), "");
    const std::vector<std::string> stored(names.begin(), names.end() - 1);
    EXPECT_EQ(stored[0], "sim/private/controls/acf/debug/reload_config");
    EXPECT_EQ(stored[1], "sim/private/controls/ag/agb_hilite_bad_fit");
    EXPECT_EQ(stored[stored.size() - 2], "iphone/flightmodel/ground_status");
    EXPECT_EQ(stored.back(), "iphone/indicators/descent_angle_deg");
    // A set drops duplicates, so equal sizes mean that no name is stored twice.
    EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()).size(), stored.size());

    std::size_t with_blank = 0;
    for (const std::string& name : stored) {
        EXPECT_TRUE(name.starts_with("sim/private/") || name.starts_with("iphone/")) << name;
        EXPECT_GE(name.size(), 27u) << name;
        EXPECT_LE(name.size(), 62u) << name;
        // This counts names and not blanks: a name with two blanks still adds 1. The total, the
        // length limits and the names checked by position have to be updated when the stored list
        // changes in these respects.
        with_blank += name.find(' ') != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(with_blank, 28u);
    // Names with blanks come back whole, unlike from a list file.
    EXPECT_NE(std::find(stored.begin(), stored.end(), "sim/private/controls/disc/alpha 01"),
              stored.end());
    EXPECT_NE(
        std::find(stored.begin(), stored.end(), "sim/private/controls/disc/-manual disc: auto-set"),
        stored.end());
}

} // namespace
