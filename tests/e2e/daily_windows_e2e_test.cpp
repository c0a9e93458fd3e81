// What a user meets in the first hour, window by window, driven from a script: byte values on the
// clipboard and in a recording, long names and values in the result list, where a name was found
// in the dataref window from the second run on, typing into a frozen value, and the Recording
// window closed or given datarefs while it records. Results are checked by pixels, the clipboard
// (through xclip) and the files written.
#include "tests/e2e/e2e_world.h"
#include "tests/support/png_image.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace twk_e2e {
namespace {

using twk_test::PngImage;
using twk_test::read_png;

// Where the parts of the windows are, from a window's top-left corner in boxels.
constexpr int ROW_X = 40, FIRST_ROW_DY = 49, ROW_HEIGHT = 19;
// The action bar of a selected dataref with one line of info above it.
constexpr int COPY_VALUE_DX = 145, RECORD_DX = 354, BAR_DY = 244;
// "Start" in the recording window while one dataref is listed.
constexpr int START_DX = 133, START_DY = 66;
// The "Found in" line of a dataref window: below the name, the value and two lines of type.
constexpr int FOUND_IN_TOP_DY = 92, FOUND_IN_BOTTOM_DY = 112;
// The editor, "Freeze" and the report below it in the dataref window of a float with units, an
// owner and a description.
constexpr int EDITOR_DX = 150, EDITOR_DY = 266, FREEZE_DX = 106, FREEZE_DY = 304;
constexpr int REPORT_DY = 329, REPORT_LINE = 17;
// The list background of the XP12 palette.
constexpr std::array<int, 3> LIST_BACKGROUND = {21, 25, 26};

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The recordings in the world, by name.
std::vector<fs::path> recordings(const World& world) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(world.dir() / "Output" / "tarnwick", ec))
        files.push_back(entry.path());
    // A recording's first file before its further parts: "-2" comes before ".csv" byte-wise.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string x = a.filename().string(), y = b.filename().string();
        return std::pair(x.size(), x) < std::pair(y.size(), y);
    });
    return files;
}

bool is_text(const PngImage& image, int x, int y) {
    const auto p = image.at_desktop(x, y);
    int d = 0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(p[static_cast<std::size_t>(c)] - LIST_BACKGROUND[c]));
    return d > 40;
}

bool column_has_text(const PngImage& image, int x, int bottom, int top) {
    for (int y = bottom; y < top; ++y)
        if (is_text(image, x, y))
            return true;
    return false;
}

// The columns between left and right holding text pixels in the band.
int text_width(const PngImage& image, int left, int bottom, int right, int top) {
    int first = -1, last = -1;
    for (int x = left; x < right; ++x)
        if (column_has_text(image, x, bottom, top)) {
            first = first < 0 ? x : first;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

// ---- the search window's list ------------------------------------------------------------------

// The dataref window and the list copy a byte value without its NUL padding, an inner NUL written
// as \x00; a recording of it holds no NUL byte at all.
TEST(ByteValues, ReachTheClipboardAndARecordingWithoutNuls) {
    twk_test::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "config_name", window = one_found(term);
    // The script writes the text and a NUL from offset 0: "ab", NUL, "o config", then padding.
    const std::string inner = "ab\\x00o config";
    auto steps = open_search(term);
    steps.push_back({click_in(window, ROW_X, FIRST_ROW_DY) +
                     click_in(window, COPY_VALUE_DX, BAR_DY) + "expect-clipboard demo config\n" +
                     "set demo/aircraft/config_name ab\nframes 3\n" +
                     click_in(window, ROW_X, FIRST_ROW_DY) + "key C CTRL ALT\nframes 2\n" +
                     "expect-clipboard " + script_word(inner) + "\n" +
                     click_in(window, RECORD_DX, BAR_DY) + "close-window " + script_word(window) +
                     "\nframes 2\n" + click_in("Recording", START_DX, START_DY) + "frames 20\n" +
                     click_in("Recording", START_DX, START_DY) + "windows\n"});
    const RunResult run = world.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;

    const auto files = recordings(world);
    ASSERT_EQ(files.size(), 1u) << run;
    const std::string bytes = read_bytes(files[0]);
    EXPECT_EQ(bytes.find('\0'), std::string::npos) << "a NUL in the recording";
    const auto rows = read_csv(files[0]);
    ASSERT_GE(rows.size(), 20u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "demo/aircraft/config_name"}));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 2u) << "row " << r;
        EXPECT_EQ(rows[r][1], inner) << "row " << r;
    }
}

// A value wider than its row is cut before the name; a name wider than its part of the row is cut
// before the value. The name's pixels stay what they are with a short value, and a gap stays
// between name and value, in a wide and in a narrow window.
TEST(ResultRows, NameAndValueEachKeepToTheirPartOfTheRow) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "placard_text", window = one_found(term);
    const std::string set = "set sim/aircraft/demo/placard_text ";
    const std::string long_value(63, 'W');
    auto steps = open_search(term);
    std::string script;
    for (const char* width : {"wide", "narrow"}) {
        if (std::string(width) == "narrow")
            script += "resize-window " + script_word(window) + " 240 300\nframes 3\n";
        script += set + "x\nframes 3\nwindows\nscreenshot " + width + "-short.png\n" + set +
                  long_value + "\nframes 3\nscreenshot " + width + "-long.png\nscreenshot-window " +
                  width + "-row.png " + window + "\n";
    }
    steps.push_back({script});
    const RunResult run = world.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world, "daily-", {"wide-row.png", "narrow-row.png"});

    const std::vector<Bounds> bounds = listed_windows(run.out, window);
    ASSERT_EQ(bounds.size(), 2u) << run;
    EXPECT_LT(bounds[1].right - bounds[1].left, bounds[0].right - bounds[0].left);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string width = i == 0 ? "wide" : "narrow";
        SCOPED_TRACE(width);
        const Bounds& w = bounds[i];
        const PngImage short_shot = read_png(world.out_dir() / (width + "-short.png"));
        const PngImage long_shot = read_png(world.out_dir() / (width + "-long.png"));
        ASSERT_FALSE(short_shot.empty());
        ASSERT_FALSE(long_shot.empty());
        const int centre = w.top - FIRST_ROW_DY;
        const int bottom = centre - ROW_HEIGHT / 2 + 2, top = centre + ROW_HEIGHT / 2 - 2;
        const int row_width = w.right - w.left;
        // The start of the name, in the part of the row that is the name's however long the
        // value is.
        int differing = 0;
        for (int x = w.left + 2; x < w.left + row_width * 2 / 5; ++x)
            for (int y = bottom; y < top; ++y)
                differing += is_text(short_shot, x, y) != is_text(long_shot, x, y);
        EXPECT_EQ(differing, 0) << "the long value draws over the name";
        // Name and value apart: columns without text between them.
        int gap = 0, widest_gap = 0;
        for (int x = w.left + row_width / 4; x < w.right - row_width / 4; ++x) {
            gap = column_has_text(long_shot, x, bottom, top) ? 0 : gap + 1;
            widest_gap = std::max(widest_gap, gap);
        }
        EXPECT_GE(widest_gap, 3) << "no room between name and value";
        EXPECT_GT(text_width(long_shot, w.right - row_width / 3, bottom, w.right - 2, top),
                  row_width / 4)
            << "the value fills its part of the row";
    }
}

// ---- the dataref window ------------------------------------------------------------------------

// "Found in" names the plug-in and the script a name came from, the same in the first run and in
// the second, where the name was first read from the last run's list; that list keeps one name a
// line.
TEST(DatarefWindow, FoundInNamesTheFileInEveryRun) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::vector<std::pair<std::string, std::string>> names = {
        {"config_name", "Dataref: config_name"}, {"lua_counter", "Dataref: lua_counter"}};
    std::vector<RunResult> runs;
    for (int round = 0; round < 2; ++round) {
        std::vector<ScriptStep> steps{{"frames 2\n", SCAN_DONE}};
        std::string script;
        for (const auto& [term, window] : names)
            script += "menu Tarnwick/Search...\nframes 2\ntype " + term + "\nframes 3\n" +
                      click_in(one_found(term), ROW_X, FIRST_ROW_DY) + "key RETURN\nframes 3\n" +
                      "windows\nscreenshot " + term + "-" + std::to_string(round) + ".png\n" +
                      "screenshot-window " + term + "-window-" + std::to_string(round) + ".png " +
                      window + "\n" + "close-window " + script_word(window) + "\nclose-window " +
                      script_word(one_found(term)) + "\nframes 2\n";
        steps.push_back({script});
        runs.push_back(world.run(steps));
        ASSERT_EQ(runs.back().exit_code, 0) << runs.back();
    }
    keep_screenshots(world, "daily-", {"config_name-window-1.png", "lua_counter-window-1.png"});
    for (const auto& [term, window] : names) {
        SCOPED_TRACE(term);
        const auto first = listed_window(runs[0].out, window);
        const auto second = listed_window(runs[1].out, window);
        ASSERT_TRUE(first && second);
        ASSERT_EQ(first->right - first->left, second->right - second->left)
            << "the window's width differs between the runs";
        const PngImage a = read_png(world.out_dir() / (term + "-0.png"));
        const PngImage b = read_png(world.out_dir() / (term + "-1.png"));
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        int differing = 0;
        for (int dy = FOUND_IN_TOP_DY; dy < FOUND_IN_BOTTOM_DY; ++dy)
            for (int dx = 0; dx < first->right - first->left; ++dx)
                differing += a.at_desktop(first->left + dx, first->top - dy) !=
                             b.at_desktop(second->left + dx, second->top - dy);
        EXPECT_EQ(differing, 0) << "\"Found in\" says something else in the second run";
        // "Found in: Plug-in DemoAircraft (plugins/...)", "Found in: FlyWithLua script
        // Scripts/demo_counter.lua": far wider than the kind alone.
        EXPECT_GT(text_width(b, second->left, second->top - FOUND_IN_BOTTOM_DY, second->right,
                             second->top - FOUND_IN_TOP_DY),
                  280);
    }
    const std::string list = read_bytes(world.prefs_dir() / "twk_last_run_datarefs.txt");
    const auto lines = split_lines(list);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "demo/aircraft/config_name"), lines.end());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find_first_of(" \t("), std::string::npos) << "not a bare name: " << line;
}

// A value typed into a frozen dataref is the value it stays at, and no overwrite is reported.
TEST(DatarefWindow, AValueTypedIntoAFrozenDatarefIsTheOneHeld) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "altitude_dial_ft", window = "Dataref: altitude_dial_ft";
    const std::string get = "get sim/cockpit2/autopilot/altitude_dial_ft\n";
    auto steps = open_search(term);
    steps.push_back({click_in(one_found(term), ROW_X, FIRST_ROW_DY) + "key RETURN\nframes 3\n" +
                     click_in(window, FREEZE_DX, FREEZE_DY) +
                     click_in(window, EDITOR_DX, EDITOR_DY) +
                     "key A CTRL\ntype 12345\nkey RETURN\nframes 30\n" + get +
                     "windows\nscreenshot frozen-typed.png\nframes 30\n" + get});
    const RunResult run = world.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world, "daily-", {"frozen-typed.png"});
    std::vector<std::string> values;
    for (const std::string& line : split_lines(run.out))
        if (line.rfind("sim/cockpit2/autopilot/altitude_dial_ft = ", 0) == 0)
            values.push_back(line.substr(line.find('=') + 2));
    EXPECT_EQ(values, (std::vector<std::string>{"12345", "12345"})) << run;
    const auto w = listed_window(run.out, window);
    ASSERT_TRUE(w) << run;
    const PngImage shot = read_png(world.out_dir() / "frozen-typed.png");
    ASSERT_FALSE(shot.empty());
    // "Frozen" alone, not "Frozen; overwritten 60 times in the last second".
    const int line = w->top - REPORT_DY;
    const int report = text_width(shot, w->left + 2, line - REPORT_LINE, w->right - 2, line);
    EXPECT_GT(report, 20) << "the freeze is reported";
    EXPECT_LT(report, 100) << "an overwrite is reported";
}

// ---- the recording window ----------------------------------------------------------------------

// A dataref added while recording closes the file and goes on in the next one with both columns;
// closing the window then ends the recording, with a line in the log.
TEST(RecordingWindow, AddingGoesOnInANewFileAndClosingStops) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string first = "position/elevation", second = "total_running_time_sec";
    auto steps = open_search(first);
    steps.push_back({click_in(one_found(first), ROW_X, FIRST_ROW_DY) +
                     click_in(one_found(first), RECORD_DX, BAR_DY) + "close-window " +
                     script_word(one_found(first)) + "\nframes 2\n" +
                     click_in("Recording", START_DX, START_DY) + "frames 10\n" +
                     "menu Tarnwick/Search...\nframes 2\ntype " + second + "\nframes 3\n" +
                     click_in(one_found(second), ROW_X, FIRST_ROW_DY) +
                     click_in(one_found(second), RECORD_DX, BAR_DY) + "close-window " +
                     script_word(one_found(second)) + "\nframes 10\nclose-window Recording\n" +
                     "frames 30\nwindows\n"});
    const RunResult run = world.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_EQ(run.log_count("Recording goes on in "), 1) << run;
    EXPECT_EQ(run.log_count("Recording stopped as its window was closed"), 1) << run;

    const auto files = recordings(world);
    ASSERT_EQ(files.size(), 2u) << run;
    const std::string part_one = files[0].filename().string();
    ASSERT_TRUE(part_one.ends_with(".csv"));
    EXPECT_EQ(files[1].filename().string(), part_one.substr(0, part_one.size() - 4) + "-2.csv");
    const auto one = read_csv(files[0]);
    const auto two = read_csv(files[1]);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(one[0], (std::vector<std::string>{"time", "sim/flightmodel/position/elevation"}));
    EXPECT_EQ(two[0], (std::vector<std::string>{"time", "sim/flightmodel/position/elevation",
                                                "sim/time/total_running_time_sec"}));
    EXPECT_GE(one.size(), 11u);
    // The frames between the second "Record" and the close, and none after it.
    EXPECT_GE(two.size(), 10u);
    EXPECT_LE(two.size(), 20u) << "rows were written after the window closed";
    for (const auto* file : {&one, &two})
        for (const auto& row : *file)
            EXPECT_EQ(row.size(), (*file)[0].size());
    const std::string text = read_bytes(files[1]);
    EXPECT_TRUE(text.ends_with("\n")) << "the file ends in a whole row";
}

} // namespace
} // namespace twk_e2e
