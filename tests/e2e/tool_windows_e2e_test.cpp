// The tool windows on the real simulator lists, driven as a user would under a private X server:
// search, keys, the X11 clipboard both ways, in-place and per-element edits, a held command, and
// the search window restored by a plug-in restart; and the demo's live values. Screenshots are
// checked by their pixels.
#include "tests/e2e/e2e_world.h"
#include "tests/support/png_image.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace twk_e2e {
namespace {

using twk_test::PngImage;
using twk_test::read_png;
using Rgb = std::array<int, 3>;

// The XP12 palette as the host draws it (the host runs as 12.1 unless told otherwise).
constexpr Rgb SELECTION = {2, 129, 179};
constexpr Rgb SELECTION_UNFOCUSED = {108, 117, 125};
constexpr Rgb PRIMARY_BUTTON = {2, 129, 179};
constexpr Rgb PRIMARY_BUTTON_PRESSED = {84, 198, 244};
// Where the parts of the windows are, from a window's top-left corner in boxels.
constexpr int FIRST_ROW_DY = 49;
constexpr int ROW_HEIGHT = 19;
constexpr int ROW_X = 40;
constexpr int FILTER_BAR_DY = 15;
constexpr int ACTION_BAR_DY = 285;
constexpr int INLINE_EDITOR_DX = 265;
// Below the listed units, the owner and the one-line description of the array.
constexpr int ELEMENT_ONE_DX = 133, ELEMENT_ONE_DY = 304;
constexpr int PRESS_BUTTON_DY = 134;

constexpr const char* FLOAT_NAME = "sim/cockpit2/controls/parking_brake_ratio";
constexpr const char* ARRAY_NAME = "sim/aircraft/engine/acf_pmax_per_engine";
constexpr const char* COMMAND_NAME = "sim/lights/landing_lights_toggle";

fs::path xp12_lists() {
    return fs::path(TWK_SHARED_DATA_DIR) / "xp12";
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// How many names of the simulator's two lists contain `term`, case aside: the count a search
// window's title shows for it.
int listed_count(const std::string& term) {
    int count = 0;
    for (const char* file : {"DataRefs.txt", "Commands.txt"}) {
        std::ifstream in(xp12_lists() / file);
        for (std::string line; std::getline(in, line);) {
            const std::string name = line.substr(0, line.find_first_of(" \t"));
            count +=
                name.find('/') != std::string::npos && lower(name).find(term) != std::string::npos;
        }
    }
    return count;
}

std::string title_for(const std::string& term, int count) {
    return term + " (" + std::to_string(count) + ")";
}

struct WindowBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// The bounds of every window named `title` in the run's `windows` listings, in order.
std::vector<WindowBounds> listed_bounds(const RunResult& run, const std::string& title) {
    static const std::regex LINE(
        R"re(z \d+ "(.*)" left (-?\d+) top (-?\d+) right (-?\d+) bottom (-?\d+) visible 1.*)re");
    std::vector<WindowBounds> out;
    for (const std::string& line : split_lines(run.out)) {
        std::smatch m;
        if (std::regex_match(line, m, LINE) && m[1] == title)
            out.push_back({std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
    }
    return out;
}

Rgb rgb(const PngImage& image, int x, int y) {
    const twk_test::Rgba p = image.at_desktop(x, y);
    return {p[0], p[1], p[2]};
}

int distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

struct Band {
    int left, right, bottom, top;
};

// The band of list row `row` (0 first) of a window.
Band row_band(const WindowBounds& w, int row) {
    const int centre = w.top - FIRST_ROW_DY - row * ROW_HEIGHT;
    return {w.left + 2, w.right - 2, centre - ROW_HEIGHT / 2 + 2, centre + ROW_HEIGHT / 2 - 2};
}

int count_pixels(const PngImage& image, const Band& band, auto&& wanted) {
    int n = 0;
    for (int y = band.bottom; y < band.top; ++y)
        for (int x = band.left; x < band.right; ++x)
            n += wanted(rgb(image, x, y));
    return n;
}

int pixels_near(const PngImage& image, const Band& band, const Rgb& colour) {
    return count_pixels(image, band, [&](const Rgb& p) { return distance(p, colour) <= 8; });
}

// Pixels that read against the selection colour: text, not more of the same blue.
int light_pixels(const PngImage& image, const Band& band) {
    return count_pixels(image, band,
                        [](const Rgb& p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; });
}

std::string at(const std::string& title, int dx, int dy) {
    return title + " " + std::to_string(dx) + " " + std::to_string(dy);
}

// Replaces the contents of the field that has the focus (a single value) and submits it.
std::string enter_value(const std::string& value) {
    return "key END\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\ntype " + value +
           "\nkey RETURN\nframes 3\n";
}

// With TWK_SCREENSHOT_DIR set, the run's screenshots are copied there for a person to look at.
void keep_screenshots(const World& world) {
    const char* dir = std::getenv("TWK_SCREENSHOT_DIR");
    std::error_code ec;
    if (dir != nullptr && *dir != '\0')
        fs::copy(world.out_dir(), dir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

class ToolWindowsOnRealLists : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(xp12_lists()))
            GTEST_SKIP() << "needs the real simulator lists in " << xp12_lists();
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    }
    twk_test::Xvfb xvfb_;
};

TEST_F(ToolWindowsOnRealLists, SearchKeysClipboardEditsCommandAndRestart) {
    World world(xp12_lists());
    world.write_prefs(DEBUG_PREFS);
    const std::string term = "parking_brake";
    const std::string search = title_for(term, listed_count(term));
    const std::string array = title_for("acf_pmax_per_engine", listed_count("acf_pmax_per_engine"));
    const std::string command =
        title_for("landing_lights_toggle", listed_count("landing_lights_toggle"));
    ASSERT_EQ(search, "parking_brake (2)") << "the lists changed: pick other names";
    const std::string dataref_window = "Dataref: acf_pmax_per_engine";
    const std::string command_window = "Command: landing_lights_toggle";

    const RunResult run = world.run(
        {{"", SCAN_DONE},
         // Half the term typed, half pasted from what another program put on the clipboard.
         {"menu Tarnwick/Search...\nframes 3\ntype parking\n"
          "clipboard-set _brake\nkey V CTRL\nframes 3\n"
          // The field's text copied out for other programs.
          "key A CTRL\nkey C CTRL\nexpect-clipboard parking_brake\n"
          "windows\nscreenshot found.png\n"
          // The first row by the mouse, then the keys.
          "click-in " +
          at(search, ROW_X, FIRST_ROW_DY) +
          "\nframes 2\nkey DOWN\nframes 2\nscreenshot moved.png\nkey UP\nframes 2\n"
          "key C CTRL\nexpect-clipboard " +
          FLOAT_NAME +
          "\nkey C CTRL ALT\nexpect-clipboard 0\n"
          // In place, in the action bar.
          "click-in " +
          at(search, INLINE_EDITOR_DX, ACTION_BAR_DY) + "\nframes 1\n" + enter_value("0.75") +
          "get " + FLOAT_NAME + "\nexpect-get " + FLOAT_NAME +
          " 0.75\n"
          "screenshot edited.png\n"
          // One element of an array, in its own window.
          "menu Tarnwick/Search...\nframes 3\ntype acf_pmax_per_engine\nframes 3\n"
          "click-in " +
          at(array, ROW_X, FIRST_ROW_DY) +
          "\nframes 2\nkey RETURN\nframes 3\nwindows\n"
          "click-in " +
          at(dataref_window, ELEMENT_ONE_DX, ELEMENT_ONE_DY) + "\nframes 1\n" +
          enter_value("12345") + "get " + ARRAY_NAME + "\nexpect-get " + ARRAY_NAME +
          " 12345 1\nexpect-get " + ARRAY_NAME + " 0 0\nexpect-get " + ARRAY_NAME +
          " 0 2\n"
          // A command held while the mouse is down on "Command press".
          "menu Tarnwick/Search...\nframes 3\ntype landing_lights_toggle\nframes 3\n"
          "click-in " +
          at(command, ROW_X, FIRST_ROW_DY) +
          "\nframes 2\nkey RETURN\nframes 3\nwindows\n"
          "expect-command " +
          COMMAND_NAME + " released\nmouse-down-in " + at(command_window, 20, PRESS_BUTTON_DY) +
          "\nframes 3\nexpect-command " + COMMAND_NAME +
          " held\nscreenshot held.png\n"
          "mouse-up-in " +
          at(command_window, 20, PRESS_BUTTON_DY) + "\nframes 2\nexpect-command " + COMMAND_NAME +
          " released\n"
          // One search window left, with the case and type filters changed and new bounds.
          "close-window " +
          command_window + "\nclose-window " + command + "\nclose-window " + dataref_window +
          "\nclose-window " + array + "\nframes 2\nclick-in " + at(search, ROW_X, FIRST_ROW_DY) +
          "\nkey I CTRL ALT\nkey S CTRL ALT\nframes 3\n"
          "resize-window " +
          search + " 460 340\nframes 2\nwindows\nscreenshot before.png\nreload-plugins\n"},
         {"", SCAN_DONE, 2},
         // A restored window leaves the keyboard alone until the user clicks into it.
         {"frames 3\nclick-in " + at(search, ROW_X, FILTER_BAR_DY) +
          "\nframes 2\nwindows\nscreenshot restored.png\n"}});
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world);

    const std::vector<WindowBounds> found = listed_bounds(run, search);
    ASSERT_FALSE(found.empty()) << "no window titled " << search << "\n" << run;
    const WindowBounds w = found.front();

    // Two rows of white text at rest (found moments ago, so nothing glows), no third row.
    const PngImage found_shot = read_png(world.out_dir() / "found.png");
    ASSERT_FALSE(found_shot.empty());
    EXPECT_GE(light_pixels(found_shot, row_band(w, 0)), 40);
    EXPECT_GE(light_pixels(found_shot, row_band(w, 1)), 40);
    EXPECT_EQ(light_pixels(found_shot, row_band(w, 2)), 0);
    EXPECT_EQ(pixels_near(found_shot, row_band(w, 0), SELECTION), 0) << "nothing selected yet";

    // Down moved the selection from the first row to the second.
    const PngImage moved = read_png(world.out_dir() / "moved.png");
    ASSERT_FALSE(moved.empty());
    const WindowBounds wm = listed_bounds(run, search).back();
    EXPECT_GT(pixels_near(moved, row_band(wm, 1), SELECTION), 1000);
    EXPECT_EQ(pixels_near(moved, row_band(wm, 0), SELECTION), 0);

    // The edited row glows for its big change and is selected (the editor has the focus): its
    // text still reads.
    const PngImage edited = read_png(world.out_dir() / "edited.png");
    ASSERT_FALSE(edited.empty());
    EXPECT_GT(pixels_near(edited, row_band(wm, 0), SELECTION_UNFOCUSED), 1000);
    EXPECT_GE(light_pixels(edited, row_band(wm, 0)), 40) << "selected glowing row unreadable";

    // "Command press" is drawn pressed while held.
    const PngImage held = read_png(world.out_dir() / "held.png");
    const std::vector<WindowBounds> commands = listed_bounds(run, command_window);
    ASSERT_FALSE(held.empty());
    ASSERT_FALSE(commands.empty()) << run;
    const WindowBounds c = commands.back();
    EXPECT_LE(distance(rgb(held, c.left + 10, c.top - PRESS_BUTTON_DY), PRIMARY_BUTTON_PRESSED), 8);

    // The restart brings the window back with its term (the title), filters and bounds.
    const std::vector<WindowBounds> listed = listed_bounds(run, search);
    ASSERT_GE(listed.size(), 2u) << run;
    const WindowBounds before = listed[listed.size() - 2], after = listed.back();
    EXPECT_EQ(before, after);
    EXPECT_EQ(after.right - after.left, 460);
    EXPECT_EQ(after.top - after.bottom, 340);
    const PngImage before_shot = read_png(world.out_dir() / "before.png");
    const PngImage after_shot = read_png(world.out_dir() / "restored.png");
    ASSERT_FALSE(before_shot.empty());
    ASSERT_FALSE(after_shot.empty());
    // The filter buttons (the right part of the bar; the field's focus may differ) and the title
    // bar look as they did, and the case and type filters show switched on, in blue.
    const Band buttons{after.left + (after.right - after.left) * 3 / 5, after.right - 2,
                       after.top - FILTER_BAR_DY - 8, after.top - FILTER_BAR_DY + 8};
    const Band title_bar{after.left, after.right - 20, after.top + 4, after.top + 16};
    for (const Band& band : {buttons, title_bar}) {
        int changed = 0;
        for (int y = band.bottom; y < band.top; ++y)
            for (int x = band.left; x < band.right; ++x)
                changed += rgb(before_shot, x, y) != rgb(after_shot, x, y);
        EXPECT_EQ(changed, 0) << "the restored window looks different";
    }
    EXPECT_GT(pixels_near(after_shot, buttons, PRIMARY_BUTTON), 300);
}

// `make demo`: the search window's values move between its two screenshots, and rows that just
// changed are drawn in the change colour.
TEST(Demo, SearchWindowShowsLiveValuesChanging) {
    World world;
    std::ifstream in(fs::path(TWK_SOURCE_DIR) / "xphost" / "demo" / "demo.script");
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    ASSERT_FALSE(script.empty());
    const RunResult run = world.run(script);
    ASSERT_EQ(run.exit_code, 0) << run;
    keep_screenshots(world);
    const PngImage first = read_png(world.out_dir() / "search.png");
    const PngImage later = read_png(world.out_dir() / "search-later.png");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(std::pair(first.width, first.height), std::pair(later.width, later.height));
    // The list below the search bar: values on the right, names on the left.
    const int list_top = 60, list_bottom = first.height - 20;
    int values_moved = 0, glowing = 0;
    constexpr Rgb CHANGE = {86, 180, 233};
    for (int y = list_top; y < list_bottom; ++y)
        for (int x = 0; x < first.width; ++x) {
            const twk_test::Rgba a = first.at(x, y), b = later.at(x, y);
            values_moved += x > first.width * 3 / 5 && a != b;
            glowing += distance({b[0], b[1], b[2]}, CHANGE) <= 8;
        }
    EXPECT_GT(values_moved, 300) << "no value changed between the screenshots";
    EXPECT_GT(glowing, 200) << "no row shows a recent change";
}

} // namespace
} // namespace twk_e2e
