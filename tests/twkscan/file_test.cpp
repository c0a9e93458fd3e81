// Name extraction: the candidate rule, the file wrapper, and the vector kernel against the loop.
#include "twkscan/src/file.h"

#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Input bytes and the names expected from them, sorted and without repeats, as
// extract_dataref_strings() returns them.
struct ExtractCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
};

class ExtractRule : public testing::TestWithParam<ExtractCase> {};

// The case's description stands for it in test output.
void PrintTo(const ExtractCase& c, std::ostream* os) {
    *os << c.what;
}

// Holds the public function and the plain loop to the same expected names, so that the loop can
// serve as the reference for the vector kernels further down.
TEST_P(ExtractRule, FindsExactlyTheCandidates) {
    const ExtractCase& c = GetParam();
    EXPECT_EQ(twk::extract_dataref_strings(c.bytes), c.names) << c.what;
    std::vector<twk::NameSpan> spans;
    twk::find_name_spans_scalar(c.bytes, spans);
    std::vector<std::string> scalar;
    for (const auto& span : spans)
        scalar.push_back(c.bytes.substr(span.offset, span.length));
    // The loop reports spans in the order of the bytes, repeats included, so they are sorted and
    // thinned before the comparison.
    std::sort(scalar.begin(), scalar.end());
    scalar.erase(std::unique(scalar.begin(), scalar.end()), scalar.end());
    EXPECT_EQ(scalar, c.names) << c.what;
}

// Built from a count and a character, because the literal \"\\0\" taken as a C string would be
// empty.
const std::string NUL(1, '\0');

// Together the cases fix the rule: a run of ASCII letters, digits and + - . / _ with at least nine
// bytes, a slash somewhere but not in front, and some other byte after it. For instance, the é in
// sim/café/menu_items leaves sim/caf, which is too short, and /menu_items, which starts with a
// slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractRule,
    testing::Values(ExtractCase{"ends at a NUL",
                                "sim/flightmodel/position/elevation" + NUL,
                                {"sim/flightmodel/position/elevation"}},
                    ExtractCase{"open at the end", "sim/flightmodel/position/elevation", {}},
                    ExtractCase{"quoted",
                                "dataref(\"sim/cockpit/switches/gear_handle_status\")\n",
                                {"sim/cockpit/switches/gear_handle_status"}},
                    ExtractCase{"nine bytes", "sim/a/bcd ", {"sim/a/bcd"}},
                    ExtractCase{"eight bytes", "sim/ab/c ", {}},
                    ExtractCase{"leading slash", "/usr/lib/libc.dylib" + NUL, {}},
                    ExtractCase{
                        "no leading slash", "usr/lib/libc.dylib" + NUL, {"usr/lib/libc.dylib"}},
                    ExtractCase{"no slash", "Hello.World.Again ", {}},
                    ExtractCase{"trailing slash too short", "sim/foo/ ", {}},
                    ExtractCase{"trailing slash", "sim/foo/bar/ ", {"sim/foo/bar/"}},
                    ExtractCase{"odd shapes", "1.5/-x//+_y ", {"1.5/-x//+_y"}},
                    ExtractCase{"repeats once, sorted",
                                "sim/z/zzzzz sim/a/aaaaa sim/z/zzzzz\n",
                                {"sim/a/aaaaa", "sim/z/zzzzz"}},
                    ExtractCase{"non-ASCII letter cuts", "sim/caf\xC3\xA9/menu_items ", {}},
                    ExtractCase{"non-ASCII letter cuts, both halves",
                                "sim/na\xC3\xAFve_x/ab/cd/efgh ",
                                {"ve_x/ab/cd/efgh"}}));

// Binary noise with name-shaped runs of many lengths, often crossing 32- and 64-byte borders and
// sitting at the very end.
std::string random_bytes(std::mt19937& random, std::size_t size) {
    // The bytes that may occur in a name. The noise contains them by chance too, so a run can turn
    // out longer than the one written here.
    static const std::string NAME_BYTES =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-./_";
    std::string bytes(size, '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    std::uniform_int_distribution<std::size_t> length(1, 150);
    std::uniform_int_distribution<std::size_t> pick(0, NAME_BYTES.size() - 1);
    // Runs of 1 to 150 name bytes, with gaps of 0 to 50 bytes of noise between them. A gap of 0
    // joins two runs into a longer one. The last run is cut to fit, which often leaves it open at
    // the end.
    for (std::size_t at = 0; at < size;) {
        const std::size_t run = std::min(length(random), size - at);
        for (std::size_t i = 0; i < run; ++i)
            bytes[at + i] = NAME_BYTES[pick(random)];
        at += run + length(random) / 3;
    }
    return bytes;
}

// Every kernel this CPU can run is checked, not only the one extraction picks.
TEST(ExtractKernels, VectorKernelsFindWhatTheLoopFinds) {
    const auto kernels = twk::vector_name_span_kernels();
    if (kernels.empty())
        GTEST_SKIP() << "no vector kernel on this CPU";
    for (const auto& kernel : kernels) {
        // The seed is fixed and set anew for each kernel, so all of them see the same bytes and a
        // failure can be repeated.
        std::mt19937 random(12345);
        // Sizes on and beside the shortest name of nine bytes, the borders at 32, 64 and 128, and
        // 16384, together with the empty input.
        for (std::size_t size : {0, 1, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129, 1000, 4099,
                                 16383, 16384, 16385, 70001}) {
            for (int round = 0; round < 20; ++round) {
                const std::string bytes = random_bytes(random, size);
                std::vector<twk::NameSpan> expected;
                std::vector<twk::NameSpan> got;
                twk::find_name_spans_scalar(bytes, expected);
                kernel.find(bytes, got);
                // The spans are compared as they come, so a kernel must also report them in the
                // loop's order.
                ASSERT_EQ(got, expected) << kernel.name << " size " << size << " round " << round;
            }
        }
    }
}

TEST(ExtractKernels, LongRunsAndRunsEndingAtEveryBorderOffset) {
    const auto kernels = twk::vector_name_span_kernels();
    if (kernels.empty())
        GTEST_SKIP() << "no vector kernel on this CPU";
    for (const auto& kernel : kernels) {
        // The name slides through 130 start positions, more than two blocks of 64 bytes, so its
        // start and its end each meet all offsets within a block.
        for (std::size_t start = 0; start < 130; ++start) {
            for (std::size_t length : {8, 9, 10, 63, 64, 65, 200, 40000}) {
                for (bool closed : {true, false}) {
                    // The filler 0x80 cannot be part of a name. The run after it counts the a and
                    // the slash in its length, hence the length - 2 below.
                    std::string bytes(start, '\x80');
                    bytes += "a/";
                    bytes.append(length - 2, 'b');
                    if (closed)
                        bytes += '"';
                    std::vector<twk::NameSpan> expected;
                    std::vector<twk::NameSpan> got;
                    twk::find_name_spans_scalar(bytes, expected);
                    kernel.find(bytes, got);
                    ASSERT_EQ(got, expected)
                        << kernel.name << " " << start << " " << length << " " << closed;
                    // Checks the reference as well, since two equal but wrong results would pass
                    // the line above. Only a run that is closed and has nine bytes or more is a
                    // name; 8 is too short.
                    ASSERT_EQ(expected.size(), closed && length >= 9 ? 1u : 0u);
                }
            }
        }
    }
}

// Names that share long prefixes, end at and around eight-byte borders, are prefixes of one
// another and repeat, between separators: the cases a sort working on eight bytes at a time
// can get wrong.
std::string names_in_noise(std::mt19937& random, std::size_t count) {
    static const char* const PARTS[] = {
        "sim/", "flightmodel/", "flightmodel2/", "a",      "ab", "abcdefg", "abcdefgh", "abcdefghi",
        "_",    "x/",           "position/",     "value.", "0",  "-9"};
    // Each of these ends a name, among them a byte from outside ASCII. One follows each name, so
    // the last name is closed too.
    static const char SEPARATORS[] = {'\0', ' ', '"', '\n', '\xC3'};
    std::uniform_int_distribution<int> part(0, std::size(PARTS) - 1);
    std::uniform_int_distribution<int> parts(1, 12);
    std::uniform_int_distribution<int> separator(0, std::size(SEPARATORS) - 1);
    std::vector<std::string> made;
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        // About one name in four repeats an earlier one.
        if (!made.empty() && random() % 4 == 0) {
            name = made[random() % made.size()];
        } else {
            name = "sim/";
            // One to twelve parts are added. A result such as sim/a stays below nine bytes, so
            // some of the names made here are no candidates.
            for (int n = parts(random); n > 0; --n)
                name += PARTS[part(random)];
            made.push_back(name);
        }
        bytes += name;
        bytes += SEPARATORS[separator(random)];
    }
    return bytes;
}

// The expected list is made from the loop's spans with the standard sort, so it does not depend on
// the sort under test. The counts run from no names at all to 40000.
TEST(ExtractDatarefStrings, SortsAndDropsRepeatsLikeAPlainSort) {
    std::mt19937 random(777);
    for (std::size_t count : {0, 1, 2, 17, 100, 5000, 40000}) {
        const std::string bytes = names_in_noise(random, count);
        std::vector<twk::NameSpan> spans;
        twk::find_name_spans_scalar(bytes, spans);
        std::vector<std::string> expected;
        for (const auto& span : spans)
            expected.push_back(bytes.substr(span.offset, span.length));
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        ASSERT_EQ(twk::extract_dataref_strings(bytes), expected) << count << " names";
    }
}

// Names written in order, each ended by a NUL.
struct WrittenNames {
    const char* what;
    std::vector<std::string> names;
};

// Leaves out the end value, like a half-open range. The numbers have no leading zeros, so their
// order as text is not the order in which they are made: 10 sorts before 9.
std::vector<std::string> numbered(int from, int to, int step = 1) {
    std::vector<std::string> names;
    for (int i = from; i < to; i += step)
        names.push_back("sim/probe/" + std::to_string(i));
    return names;
}

// Strings the lists together as they are, keeping their order and their repeats.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Repeats are dropped while they are found only as long as they are common; the cases put them
// before, after and among thousands of distinct names, so that some are dropped as found and
// some are left to the sort.
TEST(ExtractDatarefStrings, DropsRepeatsWhereverTheyFall) {
    std::vector<std::string> mixed;
    // Half of the 20000 entries are one and the same name; the other half, with the odd numbers,
    // are distinct.
    for (int i = 0; i < 20000; ++i)
        mixed.push_back(i % 2 == 0 ? "sim/probe/same" : "sim/probe/" + std::to_string(i));
    std::vector<std::string> reversed = numbered(0, 6000);
    // Turned round, so that the second appearance of the names does not follow the order of the
    // first.
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::string> few_first;
    // Ten names, a hundred times each, so that almost all of the first thousand entries are
    // repeats.
    for (int i = 0; i < 1000; ++i)
        few_first.push_back("sim/probe/" + std::to_string(i % 10));
    const WrittenNames cases[] = {
        {"distinct names, then each again", joined({numbered(0, 6000), reversed})},
        {"repeats first, then distinct names and late repeats",
         joined({few_first, numbered(10, 20000), numbered(0, 10), numbered(10, 20000, 7)})},
        {"one name among distinct ones throughout", mixed},
    };
    for (const WrittenNames& c : cases) {
        std::string bytes;
        for (const std::string& name : c.names)
            bytes += name + '\0';
        // A set sorts and drops repeats by itself, so the expected list comes straight from the
        // written names and not from any scan.
        const std::set<std::string> distinct(c.names.begin(), c.names.end());
        EXPECT_EQ(twk::extract_dataref_strings(bytes),
                  std::vector<std::string>(distinct.begin(), distinct.end()))
            << c.what;
    }
}

TEST(ScanFile, ReadsAFileAndTreatsAnEmptyFileAsHavingNoNames) {
    twk_test::TempDir dir;
    // The s at the end of the literal keeps the NULs inside it, which a plain C string would stop
    // at. The literal is split after \\x7f because the E that follows is a hex digit and would be
    // read as part of the escape. Of the three names, sim/x is too short and the other two are the
    // same.
    const auto names = twk::scan_file_for_dataref_strings(
        dir.write("plugin.xpl", "\x7f"
                                "ELF\0\0sim/cockpit2/gauges/altitude\0sim/x\0"
                                "sim/cockpit2/gauges/altitude\0"s));
    ASSERT_TRUE(names.ok()) << names.error_text();
    EXPECT_THAT(names.value(), ElementsAre("sim/cockpit2/gauges/altitude"));

    // An empty file is a success without names, not an error.
    const auto empty = twk::scan_file_for_dataref_strings(dir.write("empty.lua", ""));
    ASSERT_TRUE(empty.ok()) << empty.error_text();
    EXPECT_THAT(empty.value(), IsEmpty());

    // A file that cannot be opened is reported with the system's own message for the error,
    // without the path.
    const auto missing = twk::scan_file_for_dataref_strings(dir.path() / "missing.xpl");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error_text(), std::error_code(ENOENT, std::system_category()).message());
}

// Small files are read into a buffer each thread keeps, large ones mapped: files of both kinds
// in turn, each shorter than the one before, find their own names and nothing left over.
TEST(ScanFile, FilesReadOrMappedInTurnFindOnlyTheirOwnNames) {
    twk_test::TempDir dir;
    std::mt19937 random(99);
    const std::string large = names_in_noise(random, 200000);
    // Makes sure that the first file really is a large one, over 2 MiB.
    ASSERT_GT(large.size(), std::size_t{2} << 20);
    // Long and short files alternate, and the same file name is written again each time. Names
    // left over from a longer file before would show up as extra results, most clearly in the last
    // file with its 40 bytes.
    for (const std::size_t size : {large.size(), std::size_t{900000}, std::size_t{5000},
                                   std::size_t{1500000}, std::size_t{40}}) {
        // The cut may fall inside a name and leave it open at the end. The expected names come
        // from the same cut bytes, so this needs no special case.
        const std::string bytes = large.substr(0, size);
        const auto names = twk::scan_file_for_dataref_strings(dir.write("f.bin", bytes));
        ASSERT_TRUE(names.ok()) << names.error_text();
        EXPECT_EQ(names.value(), twk::extract_dataref_strings(bytes)) << size << " bytes";
    }
}

} // namespace
