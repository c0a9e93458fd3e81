// The About window through the menu: two of them, one closed, and what the screenshots show of
// the one left, in the XP12 and the XP11 look.
#include "tests/e2e/e2e_world.h"
#include "tests/support/png_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <tuple>

namespace twk_e2e {
namespace {

// Runs menu scripts in a simulated host and judges the About window by two results: the rectangles
// in the printed window listings and the pixels of the screenshots. Both use y growing upwards, so
// a listed rectangle indexes the picture directly, or after doubling at UI scale 2. The two-window
// check compares pictures taken before and after opening, then hands back the main body colour so
// that its caller can compare the two looks.
constexpr const char* ABOUT_TITLE = "About Tarnwick";
// Beyond this distance from a window's body, its frame and title bar are not drawn.
constexpr int DECORATION_MARGIN = 40;
// Stay clear of the body's edge pixels.
constexpr int INSET = 2;

using Rgb = std::array<std::uint8_t, 3>;

// Failure messages show the channels as decimal numbers this way, such as 12,34,56, instead of as
// raw bytes.
std::string colour_text(const Rgb& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

using twk_test::PngImage;
using twk_test::read_png;

Rgb rgb_at(const PngImage& image, int x, int y) {
    const twk_test::Rgba p = image.at_desktop(x, y);
    return {p[0], p[1], p[2]};
}

struct WindowLine {
    std::string title;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool visible = false;
};

// The `windows` listings of a run's output; each listing starts again at z 0.
std::vector<std::vector<WindowLine>> window_listings(const std::string& out) {
    // The title group is greedy, so a quote inside a title stays part of it. A line must match
    // from start to end; other output is skipped.
    static const std::regex LINE(
        R"re(z (\d+) "(.*)" left (-?\d+) top (-?\d+) right (-?\d+) bottom (-?\d+) visible (\d).*)re");
    std::vector<std::vector<WindowLine>> listings;
    for (const std::string& line : split_lines(out)) {
        std::smatch m;
        if (!std::regex_match(line, m, LINE))
            continue;
        // The empty check gives a first line with another z a listing to go into, since back() on
        // an empty vector is undefined. Lines with z 0, 1, 0 make two listings, of two windows and
        // of one.
        if (m[1] == "0" || listings.empty())
            listings.emplace_back();
        listings.back().push_back({m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                                   std::stoi(m[6]), m[7] == "1"});
    }
    return listings;
}

// Opens two About windows, closes one and checks the screenshot of the other; `body` gets the
// colour most of the window's body shows.
void check_about_windows(int xp_version, Rgb& body) {
    SCOPED_TRACE("xp version " + std::to_string(xp_version));
    World world;
    // The first screenshot comes before any menu call and is the baseline for the pixel
    // comparison. Both windows share one title, so the rectangle of the one that stays is taken
    // from the second listing, without assuming which was closed.
    const RunResult run = world.run("frames 2\n"
                                    "screenshot desktop.png\n"
                                    "menu Tarnwick/About TWK\n"
                                    "menu Tarnwick/About TWK\n"
                                    "frames 2\n"
                                    "windows\n"
                                    "close-window About Tarnwick\n"
                                    "frames 2\n"
                                    "windows\n"
                                    "expect-window About Tarnwick visible\n"
                                    "screenshot about.png\n",
                                    {"--xp-version", std::to_string(xp_version)});
    EXPECT_EQ(run.exit_code, 0) << run;
    const auto listings = window_listings(run.out);
    ASSERT_EQ(listings.size(), 2u) << run;
    ASSERT_EQ(listings[0].size(), 2u) << run;
    for (const WindowLine& w : listings[0]) {
        EXPECT_EQ(w.title, ABOUT_TITLE);
        EXPECT_TRUE(w.visible);
    }
    // The closed one is dropped at the next frame, not just hidden.
    ASSERT_EQ(listings[1].size(), 1u) << run;
    const WindowLine& w = listings[1][0];
    EXPECT_EQ(w.title, ABOUT_TITLE);
    // More than 8 pixels each way leaves an inner area after INSET is cut from both sides. Without
    // it the colour map below could be empty.
    ASSERT_GT(w.right - w.left, 4 * INSET);
    ASSERT_GT(w.top - w.bottom, 4 * INSET);

    const PngImage desktop = read_png(world.out_dir() / "desktop.png");
    const PngImage shot = read_png(world.out_dir() / "about.png");
    ASSERT_GT(desktop.width, 0);
    ASSERT_EQ(shot.width, desktop.width);
    ASSERT_EQ(shot.height, desktop.height);
    ASSERT_TRUE(w.left - DECORATION_MARGIN >= 0 && w.right + DECORATION_MARGIN <= shot.width &&
                w.bottom - DECORATION_MARGIN >= 0 && w.top + DECORATION_MARGIN <= shot.height)
        << "the window is not well inside the desktop";

    int inside = 0, changed_inside = 0, light = 0, changed_outside = 0;
    std::map<Rgb, int> colours;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const Rgb pixel = rgb_at(shot, x, y);
            const bool changed = pixel != rgb_at(desktop, x, y);
            // Pixels between the inner area and the margin are counted on neither side, because
            // the frame may be drawn there. With left at 100, columns from 102 can be inside,
            // columns below 60 are outside, and 60 to 101 are ignored.
            if (x >= w.left + INSET && x < w.right - INSET && y >= w.bottom + INSET &&
                y < w.top - INSET) {
                ++inside;
                changed_inside += changed;
                light += pixel[0] > 170 && pixel[1] > 170 && pixel[2] > 170;
                ++colours[pixel];
            } else if (x < w.left - DECORATION_MARGIN || x >= w.right + DECORATION_MARGIN ||
                       y < w.bottom - DECORATION_MARGIN || y >= w.top + DECORATION_MARGIN) {
                changed_outside += changed;
            }
        }
    // A desktop pixel may already have the window's colour, so a few may stay equal: of 1000 inner
    // pixels, at least 901 must differ.
    EXPECT_GT(changed_inside, inside * 9 / 10) << "the body does not cover the desktop";
    EXPECT_GE(light, 20) << "no text in the window";
    EXPECT_EQ(changed_outside, 0) << "drawn away from where the host has the window";
    // The most frequent inner colour is taken as the body's, so text pixels do not decide it. A
    // failed ASSERT above returns before this and leaves the caller's value as it was.
    body = std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
           })->first;
}

TEST(Windows, AboutWindowAtUiScaleTwoHasTwoPixelsABoxelAndAMarginAroundItsText) {
    World world;
    const RunResult run = world.run("frames 2\n"
                                    "menu Tarnwick/About TWK\n"
                                    "frames 3\n"
                                    "windows\n"
                                    "screenshot about.png\n",
                                    {"--ui-scale", "2"});
    ASSERT_EQ(run.exit_code, 0) << run;
    const auto listings = window_listings(run.out);
    ASSERT_EQ(listings.size(), 1u) << run;
    ASSERT_EQ(listings[0].size(), 1u) << run;
    const WindowLine& w = listings[0][0];
    const PngImage shot = read_png(world.out_dir() / "about.png");
    // The screen keeps its pixels; the desktop is 960 x 540 boxels.
    ASSERT_EQ(std::pair(shot.width, shot.height), std::pair(1920, 1080));
    // The body's colour fills its boxels at two pixels each; the text is light on it.
    const Rgb body = rgb_at(shot, 2 * w.left + 1, 2 * w.bottom + 1);
    // Right and top are exclusive: with right at 300 the last boxel is 299, covering pixels 598
    // and 599, and this reads 598.
    EXPECT_EQ(rgb_at(shot, 2 * w.right - 2, 2 * w.top - 2), body);
    int light = 0, light_in_margin = 0;
    constexpr int MARGIN = 8;
    for (int y = 2 * w.bottom; y < 2 * w.top; ++y)
        for (int x = 2 * w.left; x < 2 * w.right; ++x) {
            const Rgb p = rgb_at(shot, x, y);
            if (p[0] > 170 && p[1] > 170 && p[2] > 170) {
                ++light;
                // MARGIN is in boxels: with left at 100, a light pixel in columns 200 to 215 is
                // too near the edge.
                light_in_margin += x < 2 * (w.left + MARGIN) || y >= 2 * (w.top - MARGIN) ||
                                   y < 2 * (w.bottom + MARGIN);
            }
        }
    EXPECT_GE(light, 200) << "no text in the window";
    EXPECT_EQ(light_in_margin, 0) << "text at the window's edge";
}

// Ten search windows from the menu each open a step down and right of the one before, in front
// and on the screen; a dataref window opened from one opens beside it, and so does the recording
// window, which "Record" brings back to the front once a click has put the search window over it.
TEST(Windows, NewWindowsCascadeAndOpenBesideTheWindowTheyCameFrom) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "total_running_time_sec";
    const std::string found = "\"" + term + " (1)\"";
    std::string script;
    for (int i = 0; i < 10; ++i)
        script += "menu Tarnwick/Search...\nframes 2\n";
    script += "windows\ntype " + term + "\nframes 3\nclick-in " + found +
              " 40 49\nframes 2\nkey RETURN\nframes 3\nwindows\n" + "click-in " + found +
              " 354 244\nframes 2\nwindows\nclick-in " + found + " 40 15\nframes 2\nclick-in " +
              found + " 354 244\nframes 2\nwindows\n";
    const RunResult run = world.run({{"frames 2\n", SCAN_DONE}, {script}});
    ASSERT_EQ(run.exit_code, 0) << run;
    const auto listings = window_listings(run.out);
    ASSERT_EQ(listings.size(), 4u) << run;
    // Listed front first.
    const std::vector<WindowLine>& searches = listings[0];
    ASSERT_EQ(searches.size(), 10u) << run;
    for (std::size_t z = 0; z < searches.size(); ++z) {
        const WindowLine& w = searches[z];
        SCOPED_TRACE("window at z " + std::to_string(z));
        EXPECT_TRUE(w.visible);
        EXPECT_TRUE(w.left >= 0 && w.right <= 1920 && w.bottom >= 0 && w.top <= 1080 - 30)
            << "off the screen or its title bar is";
        if (z + 1 < searches.size()) {
            EXPECT_EQ(w.left, searches[z + 1].left + 30) << "not a step right of the one before";
            EXPECT_EQ(w.top, searches[z + 1].top - 30) << "not a step down from the one before";
        }
    }
    const auto find = [&](const std::vector<WindowLine>& listing, std::string_view title) {
        const auto it = std::find_if(listing.begin(), listing.end(),
                                     [&](const WindowLine& w) { return w.title == title; });
        return it == listing.end() ? -1 : static_cast<int>(it - listing.begin());
    };
    // To the right of the opener; as high as it where the opened window's height lets it stay
    // on the screen, which it does however it grew after opening.
    const auto beside = [](const WindowLine& opened, const WindowLine& opener) {
        return opened.left == opener.right + 10 &&
               opened.top == std::max(opener.top, opened.top - opened.bottom) &&
               opened.right <= 1920 && opened.bottom >= 0;
    };
    const std::string details = "Dataref: " + term;
    const std::string search = term + " (1)";
    // The details window: in front, beside the search window.
    ASSERT_EQ(find(listings[1], details), 0) << run;
    ASSERT_GE(find(listings[1], search), 1) << run;
    EXPECT_TRUE(beside(listings[1][0], listings[1][find(listings[1], search)])) << run;
    // The recording window: in front, beside the search window the click raised.
    ASSERT_EQ(find(listings[2], "Recording"), 0) << run;
    EXPECT_TRUE(beside(listings[2][0], listings[2][find(listings[2], search)])) << run;
    // A click on the search window puts it in front; "Record" brings the recording window back.
    EXPECT_EQ(find(listings[3], "Recording"), 0) << run;
}

// `--help` prints the usage, every option and every script command, and the README's script
// table names each of those commands.
TEST(Windows, TheHostsHelpListsItsOptionsAndEveryScriptCommandTheReadmeTableHolds) {
    World world({}, false);
    const RunResult run = world.run("", {"--help"});
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_EQ(run.out.rfind("usage: xphost", 0), 0u) << run;
    for (const char* option :
         {"--make-world", "--lists", "--world", "--plugin", "--script", "--frames", "--out",
          "--xp-version", "--ui-scale", "--frame-step", "--window", "--help"})
        EXPECT_NE(run.out.find("  " + std::string(option) + " "), std::string::npos) << option;
    std::ifstream in(fs::path(TWK_SOURCE_DIR) / "README.md");
    std::string table;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("| `", 0) == 0)
            table += line + "\n";
    std::vector<std::string> commands;
    bool listing = false;
    for (const std::string& line : split_lines(run.out)) {
        if (listing && line.rfind("  ", 0) == 0)
            commands.push_back(line.substr(2));
        listing = listing || line.rfind("script commands", 0) == 0;
    }
    EXPECT_GE(commands.size(), 40u) << run;
    for (const std::string& command : commands) {
        const bool listed = table.find("`" + command + " ") != std::string::npos ||
                            table.find("`" + command + "`") != std::string::npos;
        EXPECT_TRUE(listed) << command << " is missing from the README's script table";
    }
}

// The search window's list by the keyboard, each row checked by the details window Return opens
// for it: Down from the search field selects the first row, Page Down moves a page, Page Up
// comes back, End and Home go to the ends, and Up from the first row returns to the field, so
// the next letter typed extends the term.
TEST(Windows, TheListMovesByPagesAndToItsEndsAndUpAndDownCrossFromAndToTheField) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string open_row = "key RETURN\nframes 3\nwindows\n";
    const RunResult run = world.run(
        {{"frames 2\n", SCAN_DONE},
         {"search-message 3 sim/\nmenu Tarnwick/Search...\nframes 2\ntype sim/\nframes 3\n"
          "key DOWN\nframes 2\n" +
          open_row + "key PAGEDOWN\nframes 2\n" + open_row + "key PAGEUP\nframes 2\n" + open_row +
          "key END\nframes 2\n" + open_row + "key HOME\nframes 2\n" + open_row +
          "key UP\nframes 2\ntype x\nframes 3\nwindows\n"}});
    ASSERT_EQ(run.exit_code, 0) << run;
    std::vector<std::string> names;
    bool listing = false;
    for (const std::string& line : split_lines(run.out)) {
        if (line.rfind("search results: ", 0) == 0)
            listing = true;
        else if (listing && line.rfind("  ", 0) == 0)
            names.push_back(line.substr(2));
        else
            listing = false;
    }
    ASSERT_GT(names.size(), 40u) << run;
    const auto listings = window_listings(run.out);
    ASSERT_EQ(listings.size(), 6u) << run;
    // The details window each Return opened, in front: its title ends with the row's last part.
    std::vector<std::string> opened;
    for (std::size_t i = 0; i < 5; ++i)
        opened.push_back(listings[i][0].title.substr(listings[i][0].title.find(": ") + 2));
    const auto index_of = [&](const std::string& last_part) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i].substr(names[i].rfind('/') + 1) == last_part)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(index_of(opened[0]), 0) << opened[0];
    const int page = index_of(opened[1]);
    EXPECT_GE(page, 5) << opened[1] << ": a page is the rows the list shows";
    EXPECT_LE(page, 15) << opened[1];
    EXPECT_EQ(index_of(opened[2]), 0) << opened[2];
    EXPECT_EQ(index_of(opened[3]), static_cast<int>(names.size()) - 1) << opened[3];
    EXPECT_EQ(index_of(opened[4]), 0) << opened[4];
    // Back in the field, typing goes on with the term.
    const auto& last = listings[5];
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const WindowLine& w) {
        return w.title.rfind("sim/x (", 0) == 0;
    })) << run;
}

// The pointer resting on the ".*" button: nothing after a sixth of a second, its tooltip after
// two thirds, inside the window; gone once the pointer moves off the button.
TEST(Windows, AButtonWhoseLabelIsNoWordShowsATooltipAfterAShortRest) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    // The first search window opens centred (400 x 300 on 1920 x 1080); ".*" is 152 boxels
    // right of its left edge and 15 below its top.
    const RunResult run = world.run(
        {{"frames 2\n", SCAN_DONE},
         {"menu Tarnwick/Search...\nframes 3\nscreenshot before.png\ncursor 912 675\nframes 10\n"
          "screenshot early.png\nframes 30\nscreenshot rested.png\ncursor 1300 200\nframes 2\n"
          "screenshot left.png\n"}});
    ASSERT_EQ(run.exit_code, 0) << run;
    const PngImage before = read_png(world.out_dir() / "before.png");
    const auto changed = [&](const char* file, int& light) {
        const PngImage shot = read_png(world.out_dir() / file);
        int n = 0;
        light = 0;
        // Below and right of the pointer, inside the window.
        for (int y = 560; y < 675; ++y)
            for (int x = 912; x < 1160; ++x) {
                const Rgb p = rgb_at(shot, x, y);
                if (p != rgb_at(before, x, y)) {
                    ++n;
                    light += p[0] > 170 && p[1] > 170 && p[2] > 170;
                }
            }
        return n;
    };
    int light = 0;
    // The list's live values change the rows below; the tooltip adds a box of text.
    const int early = changed("early.png", light);
    const int rested = changed("rested.png", light);
    EXPECT_GT(rested, early + 1000) << "no tooltip box after the rest";
    EXPECT_GE(light, 30) << "no text in the tooltip";
    // The live values go on changing meanwhile, by a slow machine's frames more or less: the
    // box's thousand pixels and more are what must be gone.
    const int left = changed("left.png", light);
    EXPECT_LT(left, rested - 500) << "the tooltip stays after the pointer left";
}

// WCAG's contrast ratio of two sRGB colours: 1 for equal colours, 21 for black on white.
double contrast(const Rgb& a, const Rgb& b) {
    const auto luminance = [](const Rgb& c) {
        const auto linear = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// In the XP11 look the text of a search field that has given the keyboard back reads on the
// field: its strokes stand out from the field's colour at 4.5:1 or more.
TEST(Windows, AnUnfocusedFieldsTextReadsInTheXp11Look) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const RunResult run =
        world.run({{"frames 2\n", SCAN_DONE},
                   {"menu Tarnwick/Search...\nframes 2\ntype sim/time\nframes 3\nkey ESCAPE\n"
                    "frames 3\nwindows\nscreenshot field.png\n"}},
                  {"--xp-version", "11550"});
    ASSERT_EQ(run.exit_code, 0) << run;
    const auto listings = window_listings(run.out);
    ASSERT_EQ(listings.size(), 1u) << run;
    const WindowLine& w = listings[0][0];
    const PngImage shot = read_png(world.out_dir() / "field.png");
    // The field: the left of the filter bar, below the window's top.
    std::map<Rgb, int> colours;
    for (int y = w.top - 22; y < w.top - 8; ++y)
        for (int x = w.left + 8; x < w.left + 120; ++x)
            ++colours[rgb_at(shot, x, y)];
    const Rgb field = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first;
    int readable = 0;
    for (const auto& [colour, count] : colours)
        readable += contrast(colour, field) >= 4.5 ? count : 0;
    EXPECT_GE(readable, 30) << "field " << colour_text(field);
}

// At UI scale 2 no text comes within a boxel of the right edge of a window whose widest line sets
// its width: the dataref window (its plot line) and the recording window (its dataref line).
TEST(Windows, TextKeepsClearOfTheRightEdgeAtUiScaleTwo) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string found = "\"total_running_time_sec (1)\"";
    const RunResult run = world.run(
        {{"frames 2\n", SCAN_DONE},
         {"menu Tarnwick/Search...\nframes 2\ntype total_running_time_sec\nframes 3\nclick-in " +
          found + " 40 49\nframes 2\nclick-in " + found +
          " 354 244\nframes 3\nwindows\nscreenshot-window recording.png Recording\nclick-in " +
          found +
          " 40 49\nframes 2\nkey RETURN\nframes 3\nwindows\nscreenshot-window dataref.png "
          "Dataref: total_running_time_sec\n"}},
        {"--ui-scale", "2"});
    ASSERT_EQ(run.exit_code, 0) << run;
    const auto listings = window_listings(run.out);
    ASSERT_EQ(listings.size(), 2u) << run;
    // Each window as listed right before its screenshot: a live value may widen it later.
    for (const auto& [title, file, listing] :
         {std::tuple{"Recording", "recording.png", 0},
          {"Dataref: total_running_time_sec", "dataref.png", 1}}) {
        SCOPED_TRACE(title);
        const auto& windows = listings[static_cast<std::size_t>(listing)];
        const std::string wanted = title;
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [&](const WindowLine& w) { return w.title == wanted; });
        ASSERT_NE(it, windows.end()) << run;
        const WindowLine& w = *it;
        const PngImage shot = read_png(world.out_dir() / file);
        // The shot holds the window's body inside the host's frame (5 boxels), below its title
        // bar (24 boxels); the desktop's edge may cut off its right side.
        ASSERT_GT(shot.width, 0);
        const int frame = 2 * 5;
        const int body_right = std::min(frame + 2 * (w.right - w.left), shot.width);
        int rightmost = 0;
        for (int y = 2 * 24; y < shot.height - frame; ++y)
            for (int x = 0; x < body_right; ++x) {
                const auto p = shot.at(x, y);
                if (p[0] > 170 && p[1] > 170 && p[2] > 170)
                    rightmost = std::max(rightmost, x);
            }
        EXPECT_LE(rightmost, body_right - 1 - 2) << "text within a boxel of the right edge";
        for (int x = body_right - 12; x < body_right; ++x) {
            std::cerr << x << ":";
            for (int y = 2 * 24; y < shot.height - frame; ++y) {
                const auto p = shot.at(x, y);
                if (p[0] > 170 && p[1] > 170 && p[2] > 170)
                    std::cerr << y << ",";
            }
            std::cerr << " ";
        }
        std::cerr << "\n";
    }
}

TEST(Windows, OnlyTheUiScalesUsersRunAreAccepted) {
    World world;
    for (const char* scale : {"3", "0", "1.25", "x"}) {
        const RunResult run = world.run("frames 1\n", {"--ui-scale", scale});
        EXPECT_EQ(run.exit_code, 2) << run;
        EXPECT_NE(run.err.find("bad value for --ui-scale"), std::string::npos) << run;
    }
}

TEST(Windows, AboutWindowsOpenCloseAndDrawInBothLooks) {
    // Each run fills its own colour, and both start as black, so two runs that stop early also
    // fail the comparison below.
    Rgb xp12{}, xp11{};
    check_about_windows(12100, xp12);
    check_about_windows(11550, xp11);
    EXPECT_NE(colour_text(xp12), colour_text(xp11)) << "the two looks have the same body colour";
}

} // namespace
} // namespace twk_e2e
