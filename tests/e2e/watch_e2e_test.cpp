// Watching from a script, driven through the windows as a user would: the history plot of a value
// the host animates, a recording of three datarefs checked cell by cell, a frozen value the host
// overwrites every frame, and a snapshot with the list of what changed since. Screenshots are
// checked by their pixels.
#include "tests/e2e/e2e_world.h"
#include "tests/support/png_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>

namespace twk_e2e {
namespace {

using twk_test::PngImage;
using twk_test::read_png;
using Rgb = std::array<int, 3>;

constexpr const char* TERM = "sim/cockpit2/autopilot";

// Where the parts of the windows are, from a window's top-left corner in boxels.
constexpr int ROW_X = 40, FIRST_ROW_DY = 49;
constexpr int SEARCH_FIELD_X = 40, SEARCH_FIELD_DY = 15;
// "Record", at the right end of the action bar's first row.
constexpr int RECORD_DX = 354, RECORD_DY = 244;
// "Start" / "Stop" in the recording window once three datarefs are listed, each with its
// "Remove" button.
constexpr int START_DX = 133, START_DY = 144;
// "Freeze" in the dataref window of a float with units, an owner and a description, and the two
// lines of its report below it.
constexpr int FREEZE_DX = 106, FREEZE_DY = 304;
constexpr int REPORT_DY = 329, REPORT_LINE = 17;

// The host's animation (xphost/src/sim/world.cpp) at elapsed time t.
double elevation_at(double t) {
    return 420.0 + 2.0 * t;
}
float engine_n1_at(double t, int engine) {
    return engine < 2 ? static_cast<float>(80.0 + 10.0 * std::sin(t * 0.5 + engine)) : 0.0f;
}
// The host's elapsed time at a frame: frames times a step of 1/60 s, as a float.
float elapsed_at(long frame) {
    return static_cast<float>(static_cast<double>(frame) * static_cast<double>(1.0f / 60.0f));
}

// The first row of a search window, then its details window by the keyboard.
std::string open_first_row(const std::string& title) {
    return click_in(title, ROW_X, FIRST_ROW_DY) + "key RETURN\nframes 3\n";
}

// The search window's field, emptied and given another term.
std::string search_again(const std::string& title, const std::string& term) {
    return click_in(title, SEARCH_FIELD_X, SEARCH_FIELD_DY) + "key A CTRL\ntype " +
           script_word(term) + "\nframes 3\n";
}

Rgb rgb(const PngImage& image, int x, int y) {
    const twk_test::Rgba p = image.at_desktop(x, y);
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) <=
           tolerance;
}

// Pixels light enough to be text on the dark window background.
int light_pixels(const PngImage& image, int left, int bottom, int right, int top) {
    int n = 0;
    for (int y = bottom; y < top; ++y)
        for (int x = left; x < right; ++x) {
            const Rgb p = rgb(image, x, y);
            n += p[0] > 170 && p[1] > 170 && p[2] > 170;
        }
    return n;
}

// The columns between left and right holding light pixels in the band.
int text_width(const PngImage& image, int left, int bottom, int right, int top) {
    int first = -1, last = -1;
    for (int x = left; x < right; ++x)
        if (light_pixels(image, x, bottom, x + 1, top) > 0) {
            first = first < 0 ? x : first;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

// The bounding box of the pixels of a colour inside the bounds.
std::optional<Bounds> colour_box(const PngImage& image, const Bounds& in, const Rgb& colour) {
    std::optional<Bounds> box;
    for (int y = in.bottom; y < in.top; ++y)
        for (int x = in.left; x < in.right; ++x) {
            if (!near(rgb(image, x, y), colour, 2))
                continue;
            if (!box)
                box = Bounds{x, y + 1, x + 1, y};
            box->left = std::min(box->left, x);
            box->right = std::max(box->right, x + 1);
            box->bottom = std::min(box->bottom, y);
            box->top = std::max(box->top, y + 1);
        }
    return box;
}

// Pixels of the text colour of changed rows in the list's top rows.
int glowing_row_pixels(const twk_test::PngImage& shot, const Bounds& w, int rows) {
    int count = 0;
    for (int y = w.top - 30 - rows * 14; y < w.top - 30; ++y)
        for (int x = w.left + 2; x < w.right - 2; ++x) {
            const auto p = shot.at_desktop(x, y);
            // The change tints are blue: blue well above red.
            count += p[2] > 150 && p[2] > p[0] + 60;
        }
    return count;
}

TEST(Watch, ASnapshotThenTwoSetsListExactlyThoseTwo) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    // Where the window goes: the same in every run of the same world.
    auto steps = open_search(TERM);
    steps.push_back({"windows\n"});
    const RunResult first = world.run(steps);
    ASSERT_EQ(first.exit_code, 0) << first;
    const auto w = listed_window(first.out, TERM);
    ASSERT_TRUE(w) << first;

    World fresh;
    fresh.write_prefs(DEBUG_PREFS);
    // The snapshot button ends the search bar, at the window's top right.
    const std::string click =
        "click " + std::to_string(w->right - 20) + " " + std::to_string(w->top - 12) + "\n";
    steps = open_search(TERM);
    steps.push_back({click + "frames 2\nwindows\nscreenshot before.png\n" +
                     "set sim/cockpit2/autopilot/autopilot_on 1\n"
                     "set sim/cockpit2/autopilot/altitude_dial_ft 12000\n"
                     "frames 20\nwindows\nscreenshot changed.png\n"
                     "screenshot-window since.png " +
                     std::string(TERM) + " (2)\n"});
    const RunResult run = fresh.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;
    const auto before = listed_window(run.out, std::string(TERM) + " (0)");
    ASSERT_TRUE(before) << "nothing changed right after the snapshot\n" << run;
    ASSERT_TRUE(listed_window(run.out, std::string(TERM) + " (2)")) << "exactly the two set\n"
                                                                    << run;
    const auto shot = twk_test::read_png(fresh.out_dir() / "changed.png");
    const auto empty = twk_test::read_png(fresh.out_dir() / "before.png");
    EXPECT_GT(glowing_row_pixels(shot, *w, 2), 20) << "the two rows glow as changed";
    EXPECT_EQ(glowing_row_pixels(empty, *w, 2), 0) << "an empty list before";
    keep_screenshots(fresh, "watch-", {"changed.png", "since.png"});
}

// Finding a switch: while the window learns, the host moves its clocks and position every frame;
// after learning, the script sets one dataref once. Only that one is listed, though the host's
// animated values go on changing.
TEST(Watch, LearningThenActingListsOnlyWhatTheScriptSet) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    // Half a second a frame: the five seconds of learning take ten frames.
    const RunResult run =
        world.run({{"frames 2\n", SCAN_DONE},
                   {"menu Tarnwick/Find a switch...\nframes 4\nwindows\nframes 20\nwindows\n"
                    "set sim/cockpit2/autopilot/altitude_dial_ft 12000\nframes 20\nwindows\n"
                    "screenshot-window learned.png Find a switch (1)\n"}},
                  {"--frame-step", "0.5"});
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_TRUE(listed_window(run.out, "Find a switch: learning")) << run;
    EXPECT_TRUE(listed_window(run.out, "Find a switch (0)")) << "nothing before the set\n" << run;
    EXPECT_TRUE(listed_window(run.out, "Find a switch (1)")) << "only the dataref set\n" << run;
    const PngImage shot = read_png(world.out_dir() / "learned.png");
    EXPECT_FALSE(shot.empty());
    keep_screenshots(world, "watch-", {"learned.png"});
}

// The command trace: a command the script holds for a while, then one it fires once. Each gets
// a row; the held one's row gives its duration (the host-level tests read the text).
TEST(Watch, ACommandTraceListsAHeldCommandAndAOnce) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const RunResult run =
        world.run({{"frames 2\n", SCAN_DONE},
                   {"menu Tarnwick/Command trace\nframes 2\nwindows\n"
                    "command-begin sim/flight_controls/landing_gear_toggle\nframes 30\n"
                    "expect-command sim/flight_controls/landing_gear_toggle held\nwindows\n"
                    "command-end sim/flight_controls/landing_gear_toggle\nframes 2\n"
                    "command-once sim/flight_controls/flaps_down\nframes 2\nwindows\n"
                    "screenshot-window trace.png Command trace (2)\n"}});
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_TRUE(listed_window(run.out, "Command trace (0)")) << run;
    EXPECT_TRUE(listed_window(run.out, "Command trace (1)")) << "the held one, while held\n" << run;
    EXPECT_TRUE(listed_window(run.out, "Command trace (2)")) << run;
    const PngImage shot = read_png(world.out_dir() / "trace.png");
    ASSERT_FALSE(shot.empty());
    // Two rows of command-coloured text.
    constexpr Rgb COMMAND = {240, 228, 66};
    int rows_with_text = 0;
    for (int y = 0; y < shot.height; ++y) {
        bool any = false;
        for (int x = 0; x < shot.width && !any; ++x) {
            const twk_test::Rgba p = shot.at(x, y);
            any = near({p[0], p[1], p[2]}, COMMAND, 8);
        }
        rows_with_text += any ? 1 : 0;
    }
    EXPECT_GT(rows_with_text, 10) << "the rows' text in the command colour";
    keep_screenshots(world, "watch-", {"trace.png"});
}

// A watch list: Ctrl+W on a search row adds the dataref to the list of the aircraft flown,
// which is saved under Output/preferences; the next run opens it again with the aircraft, its
// value live.
TEST(Watch, AWatchListIsSavedAndComesBackWithItsAircraft) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "total_running_time_sec";
    auto steps = std::vector<ScriptStep>{
        {"load-aircraft Aircraft/Demo/Demo.acf\nframes 2\n", SCAN_DONE},
        {"menu Tarnwick/Search...\nframes 2\ntype " + term + "\nframes 3\n"},
        {click_in(one_found(term), ROW_X, FIRST_ROW_DY) + "key W CTRL\nframes 3\nwindows\n"}};
    const RunResult first = world.run(steps);
    ASSERT_EQ(first.exit_code, 0) << first;
    EXPECT_TRUE(listed_window(first.out, "Watch: Demo (1)")) << first;
    std::ifstream saved(world.prefs_dir() / "twk_watch_Demo.txt");
    std::string line;
    ASSERT_TRUE(std::getline(saved, line)) << "the list is saved with the aircraft's name";
    EXPECT_EQ(line, "sim/time/total_running_time_sec");
    EXPECT_FALSE(fs::exists(world.prefs_dir() / "twk_watch_global.txt"));

    const RunResult again =
        world.run({{"load-aircraft Aircraft/Demo/Demo.acf\nframes 2\n", SCAN_DONE},
                   {"frames 5\nwindows\nscreenshot-window watch.png Watch: Demo (1)\n"}});
    ASSERT_EQ(again.exit_code, 0) << again;
    EXPECT_TRUE(listed_window(again.out, "Watch: Demo (1)")) << "opened again with the aircraft\n"
                                                             << again;
    const PngImage shot = read_png(world.out_dir() / "watch.png");
    EXPECT_FALSE(shot.empty());
    keep_screenshots(world, "watch-", {"watch.png"});
}

// The plot of sim/time/total_running_time_sec, which the host moves on with every frame: at half a
// second a frame, 130 frames fill the minute the plot spans with a line rising left to right.
TEST(Watch, APlotOfARisingValueRisesFromLeftToRight) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "total_running_time_sec";
    const std::string window = "Dataref: total_running_time_sec";
    auto steps = open_search(term);
    steps.push_back({open_first_row(one_found(term)) +
                     "frames 130\nwindows\nscreenshot plot-desktop.png\n"
                     "screenshot-window plot.png " +
                     window + "\n"});
    const RunResult run = world.run(steps, {"--frame-step", "0.5"});
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world, "watch-", {"plot.png"});
    const auto w = listed_window(run.out, window);
    ASSERT_TRUE(w) << run;
    const PngImage shot = read_png(world.out_dir() / "plot-desktop.png");
    ASSERT_FALSE(shot.empty());
    // The window alone: its bounds, the title bar above them and the frame around the rest.
    const PngImage alone = read_png(world.out_dir() / "plot.png");
    ASSERT_EQ(alone.width, w->right - w->left + 2 * 5);
    ASSERT_EQ(alone.height, w->top - w->bottom + 24 + 5);
    for (const auto& [x, y] : {std::pair{w->left, w->top - 1}, std::pair{w->right - 1, w->bottom}})
        EXPECT_EQ(alone.at(x - w->left + 5, w->top + 24 - 1 - y), shot.at_desktop(x, y));

    // The plot's box, by its background, and the line in it, by its colour.
    constexpr Rgb PLOT_BACKGROUND = {20, 23, 28}, LINE = {87, 181, 232};
    const auto box = colour_box(shot, *w, PLOT_BACKGROUND);
    ASSERT_TRUE(box) << "no plot in the window";
    EXPECT_GE(box->right - box->left, 240);
    std::vector<double> heights;
    int columns = 0;
    for (int x = box->left + 4; x < box->right - 4; ++x) {
        ++columns;
        double sum = 0;
        int n = 0;
        for (int y = box->bottom; y < box->top; ++y)
            if (near(rgb(shot, x, y), LINE, 10)) {
                sum += y;
                ++n;
            }
        if (n > 0)
            heights.push_back(sum / n);
    }
    EXPECT_GE(heights.size(), static_cast<std::size_t>(columns) * 9 / 10)
        << "the line runs across the plot";
    ASSERT_GE(heights.size(), 2u);
    for (std::size_t i = 1; i < heights.size(); ++i)
        ASSERT_GE(heights[i], heights[i - 1] - 1.0) << "the line falls at column " << i;
    EXPECT_GE(heights.back() - heights.front(), (box->top - box->bottom) * 0.6)
        << "the line rises from the bottom of the plot to its top";
    // Now, Min and Max to the right of the pause button, below the plot.
    EXPECT_GT(light_pixels(shot, box->left + 70, box->bottom - 40, w->right, box->bottom - 8), 150);
}

// The dataref window of the simulator's 3,200 joystick buttons, opened from a search and left
// open for a second: it stays inside the screen, and the screenshot of it is that wide.
TEST(Watch, TheDatarefWindowOfALongArrayStaysInsideTheScreen) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "joystick_button_values";
    const std::string window = "Dataref: joystick_button_values";
    auto steps = open_search(term);
    steps.push_back({open_first_row(one_found(term)) +
                     "frames 60\nwindows\nscreenshot long-array-desktop.png\n"
                     "screenshot-window long-array.png " +
                     window + "\n"});
    const RunResult run = world.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world, "watch-", {"long-array.png", "long-array-desktop.png"});
    const auto w = listed_window(run.out, window);
    ASSERT_TRUE(w) << run;
    const PngImage desktop = read_png(world.out_dir() / "long-array-desktop.png");
    ASSERT_FALSE(desktop.empty());
    EXPECT_GE(w->left, 0);
    EXPECT_LE(w->right, desktop.width);
    EXPECT_LT(w->right - w->left, desktop.width / 2) << "as wide as the details it shows";
    const PngImage alone = read_png(world.out_dir() / "long-array.png");
    EXPECT_EQ(alone.width, w->right - w->left + 2 * 5);
}

// Only a step the host can run with: a positive number of seconds, at most a minute.
TEST(Watch, TheHostRunsOnlyUsableFrameSteps) {
    World world({}, false);
    for (const char* step : {"0", "-0.5", "61", "fast", "0.5s"}) {
        const RunResult run = world.run("frames 1\n", {"--frame-step", step});
        EXPECT_NE(run.exit_code, 0) << step;
        EXPECT_NE(run.err.find("bad value for --frame-step"), std::string::npos) << run;
    }
    EXPECT_EQ(world.run("frames 1\n", {"--frame-step", "0.25"}).exit_code, 0);
}

// Three datarefs joined to a recording from the search window's action bar, recorded every frame
// for 120 frames between clicks on Start and Stop: the CSV holds the header and one row a frame,
// each cell the value the host's animation gave that frame.
const std::vector<std::string> RECORDED = {"sim/time/total_running_time_sec",
                                           "sim/flightmodel/position/elevation",
                                           "sim/flightmodel/engine/ENGN_N1_"};
const std::vector<std::string> RECORDED_TERMS = {"total_running_time_sec", "position/elevation",
                                                 "engine/ENGN_N1_"};

// The steps that join the three datarefs to a recording from the search window's action bar,
// which stays open.
std::vector<ScriptStep> join_three_to_recording() {
    const auto& terms = RECORDED_TERMS;
    auto steps = open_search(terms[0]);
    std::string script;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i > 0)
            script += search_again(one_found(terms[i - 1]), terms[i]);
        script += click_in(one_found(terms[i]), ROW_X, FIRST_ROW_DY) +
                  click_in(one_found(terms[i]), RECORD_DX, RECORD_DY);
    }
    steps.push_back({script});
    return steps;
}

TEST(Watch, ARecordingOfThreeDatarefsHoldsEveryFrameCellByCell) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const auto& names = RECORDED;
    const auto& terms = RECORDED_TERMS;
    auto steps = join_three_to_recording();
    std::string script;
    // The search window lies over the recording window's buttons.
    script += "screenshot-window record-bar.png " + one_found(terms.back()) + "\nclose-window " +
              one_found(terms.back()) + "\nframes 2\n" + click_in("Recording", START_DX, START_DY) +
              "frames 118\n" + click_in("Recording", START_DX, START_DY) + "windows\n" +
              "screenshot-window recording.png Recording\n";
    steps.push_back({script});
    const RunResult run = world.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world, "watch-", {"recording.png", "record-bar.png"});

    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(world.dir() / "Output" / "tarnwick", ec))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u) << run;
    EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                 std::regex(R"(recording-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.csv)")))
        << files[0];
    const auto rows = read_csv(files[0]);
    ASSERT_EQ(rows.size(), 121u) << "a header and a row for each of the 120 frames";
    // The array of 16 engines takes a column each, "name[0]" to "name[15]".
    std::vector<std::string> header = {"time", names[0], names[1]};
    for (int engine = 0; engine < 16; ++engine)
        header.push_back(names[2] + "[" + std::to_string(engine) + "]");
    EXPECT_EQ(rows[0], header);
    std::optional<long> last_frame;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const auto& row = rows[r];
        ASSERT_EQ(row.size(), 3u + 16u);
        // Which frame the row is of, by the running time the host gave it.
        const float t = std::strtof(row[1].c_str(), nullptr);
        const long frame = std::lround(static_cast<double>(t) * 60.0);
        EXPECT_EQ(t, elapsed_at(frame)) << row[1];
        if (last_frame) {
            EXPECT_EQ(frame, *last_frame + 1) << "one row a frame";
        }
        last_frame = frame;
        EXPECT_NEAR(std::strtod(row[0].c_str(), nullptr), t, 1e-3) << "time " << row[0];
        EXPECT_EQ(std::strtod(row[2].c_str(), nullptr), elevation_at(t)) << row[2];
        for (int engine = 0; engine < 16; ++engine) {
            const std::string& cell = row[3 + static_cast<std::size_t>(engine)];
            EXPECT_EQ(std::strtof(cell.c_str(), nullptr), engine_n1_at(t, engine))
                << "engine " << engine << ": " << cell;
        }
    }
    // Plain numbers in the file itself: nothing is quoted.
    std::ifstream in(files[0]);
    std::string first_line, second_line;
    std::getline(in, first_line);
    std::getline(in, second_line);
    EXPECT_EQ(second_line.find('"'), std::string::npos) << second_line;
}

// Two recordings started and stopped from the window a few frames apart, so within the same
// second as a rule: the second goes to a file of its own and the first keeps its rows.
TEST(Watch, TwoRecordingsInTheSameSecondKeepTwoFiles) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    auto steps = join_three_to_recording();
    const std::string start_stop = click_in("Recording", START_DX, START_DY);
    steps.push_back({"close-window " + one_found(RECORDED_TERMS.back()) + "\nframes 2\n" +
                     start_stop + "frames 3\n" + start_stop + start_stop + "frames 5\n" +
                     start_stop});
    const RunResult run = world.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;

    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(world.dir() / "Output" / "tarnwick", ec))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u) << run;
    std::vector<std::string> header = {"time", RECORDED[0], RECORDED[1]};
    for (int engine = 0; engine < 16; ++engine)
        header.push_back(std::string(RECORDED[2]) + "[" + std::to_string(engine) + "]");
    std::vector<std::size_t> rows;
    for (const auto& file : files) {
        const auto csv = read_csv(file);
        ASSERT_GE(csv.size(), 2u) << file;
        EXPECT_EQ(csv[0], header);
        rows.push_back(csv.size() - 1);
    }
    // The first click pair spans 3 frames and the click's own 2, the second 5 and 2.
    EXPECT_NE(rows[0], rows[1]) << "each file has its own recording";
}

// sim/flightmodel/position/theta, which the host sets every frame, frozen from its dataref window:
// the value the script reads stays the one held, the window reports the overwrites below the
// button with the owner the registry names, and unfreezing lets the host move it again.
TEST(Watch, AFrozenValueTheHostOverwritesIsWrittenBackAndReported) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "position/theta";
    const std::string window = "Dataref: theta";
    const std::string get = "get sim/flightmodel/position/theta\n";
    std::string held;
    for (int i = 0; i < 10; ++i)
        held += "frames 1\n" + get;
    auto steps = open_search(term);
    steps.push_back({open_first_row(one_found(term)) + "windows\nscreenshot not-frozen.png\n" +
                     click_in(window, FREEZE_DX, FREEZE_DY) + get + held + "frames 50\n" + get +
                     "windows\nscreenshot frozen-desktop.png\nscreenshot-window frozen.png " +
                     window + "\n" + click_in(window, FREEZE_DX, FREEZE_DY) + get + "frames 5\n" +
                     get});
    const RunResult run = world.run(steps);
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world, "watch-", {"frozen.png"});

    std::vector<std::string> values;
    for (const std::string& line : split_lines(run.out))
        if (line.rfind("sim/flightmodel/position/theta = ", 0) == 0)
            values.push_back(line.substr(line.find('=') + 2));
    ASSERT_EQ(values.size(), 14u) << run;
    for (std::size_t i = 1; i < 12; ++i)
        EXPECT_EQ(values[i], values[0]) << "frame " << i << " of the freeze";
    EXPECT_NE(values[13], values[12]) << "unfrozen, the host moves it again";

    const auto w = listed_window(run.out, window);
    ASSERT_TRUE(w) << run;
    const PngImage before = read_png(world.out_dir() / "not-frozen.png");
    const PngImage after = read_png(world.out_dir() / "frozen-desktop.png");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    // Two lines of report, "Frozen; overwritten 60 times in the last second" and "Registered by
    // X-Plane (not necessarily the writer)": both wider than a bare "Frozen" would be.
    const int line1 = w->top - REPORT_DY, line2 = line1 - REPORT_LINE;
    for (const int top : {line1, line2}) {
        EXPECT_EQ(light_pixels(before, w->left + 2, top - REPORT_LINE, w->right - 2, top), 0)
            << "no report before the freeze";
        EXPECT_GT(text_width(after, w->left + 2, top - REPORT_LINE, w->right - 2, top), 200)
            << "a report line below the button";
    }
}

} // namespace
} // namespace twk_e2e
