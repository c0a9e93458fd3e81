// The metadata columns of DataRefs.txt: well-formed, short, long and broken lines, and the real
// list.
#include "twkscan/src/listed_info.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The case expects parse_listed_line to return the value of named and, when it is true, to add
// exactly one line. The three numbers are counters of the whole read. A writable without a value
// stands for a flag that is absent or neither y nor n.
struct LineCase {
    const char* what;
    std::string line;
    bool named;
    std::string name, type, units, description;
    std::optional<bool> writable;
    std::size_t missing, extra, invalid;
};

TEST(ListedInfo, EachLineGivesWhatItsColumnsHold) {
    // Name, type and flag are enough for a line to count as complete. A line lacking some of these
    // adds 1 to missing, however many are absent. A sixth column joins the description uncounted
    // and a seventh counts as extra, so "d", "note" and "more" become "d note more" with one
    // extra. The empty column after a final tab changes nothing.
    const LineCase cases[] = {
        {"all columns", "sim/a/b\tfloat\ty\tfeet\tStep increment\t", true, "sim/a/b", "float",
         "feet", "Step increment", true, 0, 0, 0},
        {"no units or description", "sim/a/c\tint[8]\tn\t", true, "sim/a/c", "int[8]", "", "",
         false, 0, 0, 0},
        {"status note joins the description",
         "sim/a/d\tfloat\ty\t???\tGear param\tREPLACED - Use the replacement instead.", true,
         "sim/a/d", "float", "???", "Gear param REPLACED - Use the replacement instead.", true, 0,
         0, 0},
        {"only a name", "sim/a/e", true, "sim/a/e", "", "", "", std::nullopt, 1, 0, 0},
        {"a name and a type", "sim/a/f\tdouble", true, "sim/a/f", "double", "", "", std::nullopt, 1,
         0, 0},
        {"unknown writable flag", "sim/a/g\tint\tmaybe\tm\td", true, "sim/a/g", "int", "m", "d",
         std::nullopt, 0, 0, 0},
        {"extra columns are kept in the description", "sim/a/h\tint\ty\tm\td\tnote\tmore", true,
         "sim/a/h", "int", "m", "d note more", true, 0, 1, 0},
        {"carriage return", "sim/a/i\tint\ty\tm\td\r", true, "sim/a/i", "int", "m", "d", true, 0, 0,
         0},
        {"empty line", "", false, "", "", "", "", std::nullopt, 0, 0, 0},
        {"leading blank", " sim/a/j\tint\ty", false, "", "", "", "", std::nullopt, 0, 0, 0},
        {"not UTF-8", "sim/a/\xff\tint\ty", false, "", "", "", "", std::nullopt, 0, 0, 1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The parser adds to the object it is given, so each case needs a fresh one for its
        // counters to start at zero.
        twk::ListedInfoRead read;
        EXPECT_EQ(twk::parse_listed_line(c.line, read), c.named);
        EXPECT_EQ(read.missing_columns, c.missing);
        EXPECT_EQ(read.extra_columns, c.extra);
        EXPECT_EQ(read.invalid_lines, c.invalid);
        // The assertion guards the access to lines[0] below. When it fails it leaves the whole
        // test, so the cases after it do not run.
        ASSERT_EQ(read.lines.size(), c.named ? 1u : 0u);
        if (!c.named)
            continue;
        const twk::ListedColumns& got = read.lines[0];
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.units, c.units);
        EXPECT_EQ(got.description, c.description);
        EXPECT_EQ(got.writable, c.writable);
    }
}

TEST(ListedInfo, AFileSkipsItsHeaderAndKeepsGoingPastBrokenLines) {
    twk_test::TempDir dir;
    // Three lines yield names: sim/a, sim/b and sim/c, the last without a newline. The line with
    // the byte 0xFE is counted as invalid and skipped. The single missing count comes from sim/b,
    // since the header, which has no tabs either, is not counted.
    const auto path = dir.write("DataRefs.txt", "2 1210 header\n\nsim/a\tint\ty\tm\td\t\nsim/\xfe\n"
                                                "sim/b\n"
                                                "sim/c\tfloat\tn\tkg\tMass\t");
    auto read = twk::load_listed_info(path);
    ASSERT_TRUE(read.ok()) << read.error_text();
    ASSERT_EQ(read->lines.size(), 3u);
    EXPECT_EQ(read->lines[0].name, "sim/a");
    EXPECT_EQ(read->lines[2].units, "kg");
    EXPECT_EQ(read->invalid_lines, 1u);
    EXPECT_EQ(read->missing_columns, 1u);
    EXPECT_FALSE(twk::load_listed_info(dir.path() / "missing.txt").ok());
    // An empty file has no lines at all.
    auto empty = twk::load_listed_info(dir.write("empty.txt", ""));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->lines.empty());
}

TEST(ListedInfo, TheSimulatorsOwnListReadsWhole) {
    const std::filesystem::path real =
        std::filesystem::path(TWK_SHARED_DATA_DIR) / "xp12/DataRefs.txt";
    if (!std::filesystem::exists(real))
        GTEST_SKIP() << "no simulator list at " << real;
    auto read = twk::load_listed_info(real);
    ASSERT_TRUE(read.ok()) << read.error_text();
    // A lower bound lets the simulator's list grow without breaking the test.
    EXPECT_GT(read->lines.size(), 5000u);
    EXPECT_EQ(read->invalid_lines, 0u);
    // Without this flag the checks in the loop would pass unnoticed if the name were absent from
    // the list.
    bool found = false;
    for (const auto& line : read->lines)
        if (line.name == "sim/aircraft/autopilot/vvi_step_ft") {
            found = true;
            EXPECT_EQ(line.type, "float");
            EXPECT_EQ(line.units, "feet");
            // Comparing the optional with true also fails when it holds no value.
            EXPECT_EQ(line.writable, true);
            EXPECT_EQ(line.description, "Step increment for autopilot VVI");
        }
    EXPECT_TRUE(found);
}

} // namespace
