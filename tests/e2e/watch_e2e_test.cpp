// Watching from a script: a snapshot in a search window, two datarefs set by the script, and the
// list of what changed since showing exactly those two, checked by the title and the pixels.
#include "tests/e2e/e2e_world.h"
#include "tests/support/png_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace twk_e2e {
namespace {

constexpr const char* TERM = "sim/cockpit2/autopilot";

struct Bounds {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The bounds of the last listed window whose title starts with prefix.
std::optional<Bounds> listed_window(const std::string& out, const std::string& prefix) {
    static const std::regex LINE(
        R"re(z \d+ "(.*)" left (-?\d+) top (-?\d+) right (-?\d+) bottom (-?\d+) visible 1.*)re");
    std::optional<Bounds> found;
    for (const std::string& line : split_lines(out)) {
        std::smatch m;
        if (std::regex_match(line, m, LINE) && m[1].str().rfind(prefix, 0) == 0)
            found = Bounds{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
    }
    return found;
}

// Opens a search window on the autopilot datarefs, once the scan is done.
std::vector<ScriptStep> open_search() {
    return {{"frames 2\n", SCAN_DONE},
            {"menu Tarnwick/Search...\nframes 2\ntype " + script_word(TERM) + "\nframes 3\n"}};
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
    auto steps = open_search();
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
    steps = open_search();
    steps.push_back({click + "frames 2\nwindows\nscreenshot before.png\n" +
                     "set sim/cockpit2/autopilot/autopilot_on 1\n"
                     "set sim/cockpit2/autopilot/altitude_dial_ft 12000\n"
                     "frames 20\nwindows\nscreenshot changed.png\n"});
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
    // With TWK_SCREENSHOT_DIR set, the picture goes there for a person to look at.
    if (const char* dir = std::getenv("TWK_SCREENSHOT_DIR"))
        fs::copy_file(fresh.out_dir() / "changed.png", fs::path(dir) / "e2e_changed_since.png",
                      fs::copy_options::overwrite_existing);
}

} // namespace
} // namespace twk_e2e
