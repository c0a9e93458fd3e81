// Name extraction: the candidate rule, the file wrapper, and the vector kernel against the loop.
#include "twkscan/src/file.h"

#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks which byte runs count as dataref names, at three levels. A table of cases goes through
// both the public extractor and the plain loop. Random and border-crossing inputs then compare the
// vector kernel with that loop, which serves as the reference, and the last test reads real files.
// The kernel tests are skipped where the CPU has no vector kernel.
struct ExtractCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
};

class ExtractRule : public testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractRule, FindsExactlyTheCandidates) {
    const ExtractCase& c = GetParam();
    EXPECT_EQ(twk::extract_dataref_strings(c.bytes), c.names) << c.what;
    std::vector<twk::NameSpan> spans;
    twk::find_name_spans_scalar(c.bytes, spans);
    std::vector<std::string> scalar;
    // The loop reports offsets and lengths into the input, in file order and with repeats; sorting
    // and removing duplicates gives the form the extractor returns.
    for (const auto& span : spans)
        scalar.push_back(c.bytes.substr(span.offset, span.length));
    std::sort(scalar.begin(), scalar.end());
    scalar.erase(std::unique(scalar.begin(), scalar.end()), scalar.end());
    EXPECT_EQ(scalar, c.names) << c.what;
}

// Built by count because a "\0" literal would convert to an empty string.
const std::string NUL(1, '\0');

// The cases pin down the rule: a run of name bytes counts if it has at least nine bytes, contains
// a slash but does not begin with one, and is closed by some other byte. So "sim/a/bcd" (nine)
// passes, "sim/ab/c" (eight) does not, and a run that reaches the end of the input is dropped. A
// run with a leading slash is rejected whole, not retried from its second byte.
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
    static const std::string NAME_BYTES =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-./_";
    std::string bytes(size, '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    std::uniform_int_distribution<std::size_t> length(1, 150);
    std::uniform_int_distribution<std::size_t> pick(0, NAME_BYTES.size() - 1);
    for (std::size_t at = 0; at < size;) {
        // Cutting the run to the space left lets it end on the last byte, where nothing closes it.
        const std::size_t run = std::min(length(random), size - at);
        for (std::size_t i = 0; i < run; ++i)
            bytes[at + i] = NAME_BYTES[pick(random)];
        // The gap is 0 to 50 bytes of noise; a gap of 0 joins two runs into a longer one.
        at += run + length(random) / 3;
    }
    return bytes;
}

TEST(ExtractKernels, VectorKernelFindsWhatTheLoopFinds) {
    const twk::NameSpanFinder vector = twk::vector_name_span_finder();
    if (vector == nullptr)
        GTEST_SKIP() << "no vector kernel on this CPU";
    // A fixed seed repeats the same inputs on each run, so a reported size and round can be
    // reproduced.
    std::mt19937 random(12345);
    // Sizes sit on and to either side of 32, 64 and 128 bytes, where whole blocks end and leftover
    // bytes begin.
    for (std::size_t size :
         {0, 1, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129, 1000, 4099, 70001}) {
        for (int round = 0; round < 20; ++round) {
            const std::string bytes = random_bytes(random, size);
            std::vector<twk::NameSpan> expected;
            std::vector<twk::NameSpan> got;
            twk::find_name_spans_scalar(bytes, expected);
            vector(bytes, got);
            ASSERT_EQ(got, expected) << "size " << size << " round " << round;
        }
    }
}

TEST(ExtractKernels, LongRunsAndRunsEndingAtEveryBorderOffset) {
    const twk::NameSpanFinder vector = twk::vector_name_span_finder();
    if (vector == nullptr)
        GTEST_SKIP() << "no vector kernel on this CPU";
    // Moving the start from 0 to 129 puts the run at each offset within a 64-byte block, twice
    // over.
    for (std::size_t start = 0; start < 130; ++start) {
        for (std::size_t length : {8, 9, 10, 63, 64, 65, 200}) {
            for (bool closed : {true, false}) {
                // The filler is not a name byte, so the run begins exactly at start. "a/" and
                // length - 2 letters then make it exactly length bytes long.
                std::string bytes(start, '\x80');
                bytes += "a/";
                bytes.append(length - 2, 'b');
                if (closed)
                    bytes += '"';
                std::vector<twk::NameSpan> expected;
                std::vector<twk::NameSpan> got;
                twk::find_name_spans_scalar(bytes, expected);
                vector(bytes, got);
                ASSERT_EQ(got, expected) << start << " " << length << " " << closed;
                // Keeps the two finders from merely agreeing on a wrong answer: lengths from 9 up
                // give one span when closed, while 8 bytes or an open end give none.
                ASSERT_EQ(expected.size(), closed && length >= 9 ? 1u : 0u);
            }
        }
    }
}

TEST(ScanFile, ReadsAFileAndTreatsAnEmptyFileAsHavingNoNames) {
    twk_test::TempDir dir;
    // The s suffix keeps the embedded NULs, and the literal is split after \x7f because the E
    // would be read as another hex digit. "sim/x" is too short, and the altitude name, present
    // twice, is returned once.
    const auto names = twk::scan_file_for_dataref_strings(
        dir.write("plugin.xpl", "\x7f"
                                "ELF\0\0sim/cockpit2/gauges/altitude\0sim/x\0"
                                "sim/cockpit2/gauges/altitude\0"s));
    ASSERT_TRUE(names.ok()) << names.error_text();
    EXPECT_THAT(names.value(), ElementsAre("sim/cockpit2/gauges/altitude"));

    // An empty file is a success with an empty list, unlike the missing file below, which is an
    // error.
    const auto empty = twk::scan_file_for_dataref_strings(dir.write("empty.lua", ""));
    ASSERT_TRUE(empty.ok()) << empty.error_text();
    EXPECT_THAT(empty.value(), IsEmpty());

    const auto missing = twk::scan_file_for_dataref_strings(dir.path() / "missing.xpl");
    ASSERT_FALSE(missing.ok());
    // The error text is the system's own message for ENOENT.
    EXPECT_EQ(missing.error_text(), std::error_code(ENOENT, std::system_category()).message());
}

} // namespace
