// The search and dataref windows as a user meets them in daily work, each driven by an xphost
// script beside a peer plug-in that publishes arrays and a dataref that goes away and comes back:
// who has the keyboard, what a scrolled or read-only editor shows, what Escape leaves on screen,
// how long arrays are shown and copied. Screenshots are checked by their pixels.
#include "tests/e2e/e2e_world.h"
#include "tests/support/png_image.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <regex>

namespace twk_e2e {
namespace {

using twk_test::PngImage;
using twk_test::read_png;
using Rgb = std::array<int, 3>;

constexpr Rgb PRIMARY_BUTTON = {2, 129, 179};
constexpr Rgb SECONDARY_BUTTON = {108, 117, 125};

// Where the parts of the windows are, from a window's top-left corner in boxels.
constexpr int ROW_X = 40, FIRST_ROW_DY = 49;
// The search window's action bar: its buttons' rows.
constexpr int ACTION_BAR_TOP_DY = 225, ACTION_BAR_BOTTOM_DY = 300;
constexpr int COPY_VALUE_DX = 155, SEARCH_RECORD_DX = 362, SEARCH_BUTTONS_DY = 239;
// The one editor of a scalar with units, an owner and a description.
constexpr int LISTED_EDITOR_DX = 100, LISTED_EDITOR_DY = 260;
// A scalar of the peer (an owner, no units or description): its editor, value line and buttons.
constexpr int PEER_EDITOR_DY = 207, PEER_VALUE_DY = 29;
constexpr int RECORD_DX = 35, FREEZE_DX = 111, PEER_BUTTONS_DY = 243;
// The scrolled editors of a 16-element array of the peer.
constexpr int EDITORS_TOP_DY = 200, EDITORS_BOTTOM_DY = 300;
constexpr int WHEEL_STEP = 8;

struct Listed {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool focus = false;
};

// The last listed window named title, or the first one.
std::optional<Listed> listed(const RunResult& run, const std::string& title, bool first = false) {
    static const std::regex LINE(
        R"re(z \d+ "(.*)" left (-?\d+) top (-?\d+) right (-?\d+) bottom (-?\d+) visible 1 .* focus (\d))re");
    std::optional<Listed> found;
    for (const std::string& line : split_lines(run.out)) {
        std::smatch m;
        if (std::regex_match(line, m, LINE) && m[1] == title && !(first && found))
            found = Listed{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                           m[6] == "1"};
    }
    return found;
}

// A world with the peer plug-in beside Tarnwick.
class WithPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
        world_.write_prefs(DEBUG_PREFS);
        fs::copy(TWK_E2E_PEER_DIR, world_.dir() / "Resources" / "plugins" / "TwkE2EPeer",
                 fs::copy_options::recursive);
    }
    // With TWK_SCREENSHOT_DIR set, the named screenshots go there for a person to look at.
    void keep(std::initializer_list<std::string> names, const std::string& prefix) const {
        const char* dir = std::getenv("TWK_SCREENSHOT_DIR");
        if (dir == nullptr || *dir == '\0')
            return;
        std::error_code ec;
        for (const std::string& name : names)
            fs::copy_file(world_.out_dir() / name, fs::path(dir) / (prefix + name),
                          fs::copy_options::overwrite_existing, ec);
    }
    twk_test::Xvfb xvfb_;
    World world_;
};

std::string in_window(const std::string& command, const std::string& title, int dx, int dy) {
    return command + " " + script_word(title) + " " + std::to_string(dx) + " " +
           std::to_string(dy) + "\n";
}

// A search window on term, its first row selected; the window's title is returned in title.
std::string search_and_select(const std::string& term, int found = 1) {
    const std::string title = term + " (" + std::to_string(found) + ")";
    return "menu Tarnwick/Search...\nframes 3\ntype " + script_word(term) + "\nframes 3\n" +
           in_window("click-in", title, ROW_X, FIRST_ROW_DY) + "frames 2\n";
}

// The dataref window of the only record found for name.
std::string open_dataref_window(const std::string& name) {
    return search_and_select(name) + "key RETURN\nframes 3\n";
}

Rgb rgb(const PngImage& image, int x, int y_from_top) {
    const twk_test::Rgba p = image.at(x, y_from_top);
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& a, const Rgb& b, int tolerance = 8) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}) <=
           tolerance;
}

// A box of a window in picture pixels (row 0 at the top) at a UI scale.
struct PixelBox {
    int left, top, right, bottom;
};
PixelBox pixels_of(const PngImage& image, const Listed& w, int dx0, int dy0, int dx1, int dy1,
                   double scale = 1.0) {
    const auto x = [&](int boxels) { return static_cast<int>((w.left + boxels) * scale); };
    const auto y = [&](int dy) { return image.height - static_cast<int>((w.top - dy) * scale); };
    return {x(dx0), y(dy0), x(dx1), y(dy1)};
}

int count_pixels(const PngImage& image, const PixelBox& box, auto&& wanted) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += wanted(rgb(image, x, y));
    return n;
}

// Text on the dark fields and window body.
int light_pixels(const PngImage& image, const PixelBox& box) {
    return count_pixels(image, box, [](const Rgb& p) {
        return std::max({p[0], p[1], p[2]}) > 110;
    });
}

int differing_pixels(const PngImage& a, const PngImage& b, const PixelBox& box) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += rgb(a, x, y) != rgb(b, x, y);
    return n;
}

// ---- The search window --------------------------------------------------------------------

// A search window saved by the last run comes back at start without the keyboard: what the user
// types goes to the simulator, and the saved term stays. One the user opens takes it.
TEST_F(WithPeer, SearchWindowRestoredAtStartLeavesTheKeyboardToTheSimulator) {
    const std::string term = "twk_e2e/";
    const RunResult first =
        world_.run({{"", SCAN_DONE},
                    {"menu Tarnwick/Search...\nframes 3\ntype " + term + "\nframes 3\nwindows\n"}});
    ASSERT_EQ(first.exit_code, 0) << first;
    std::string title;
    for (int found = 1; found < 10 && title.empty(); ++found)
        if (listed(first, term + " (" + std::to_string(found) + ")"))
            title = term + " (" + std::to_string(found) + ")";
    ASSERT_FALSE(title.empty()) << first;

    const RunResult run = world_.run(
        {{"", SCAN_DONE},
         {"frames 3\nwindows\ntype abc\nframes 3\nwindows\nmenu Tarnwick/Search...\nframes 3\n"
          "windows\n"}});
    ASSERT_EQ(run.exit_code, 0) << run;
    EXPECT_EQ(run.out.find("abc" + term), std::string::npos)
        << "the typing went into the saved term\n"
        << run;
    const auto restored = listed(run, title, true);
    ASSERT_TRUE(restored) << run;
    EXPECT_FALSE(restored->focus) << run;
    // The new one has no term: its title is the plug-in's name and the count of every record.
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"re("Tarnwick \(\d+\)" .* focus 1)re")))
        << "the window the user opened has no keyboard\n"
        << run;
}

// Escape clears the list's selection, and the action bar of the row goes with it.
TEST_F(WithPeer, EscapeInTheListTakesTheActionBarAway) {
    const std::string title = "twk_e2e/vanishing (1)";
    const RunResult run = world_.run(
        {{"", SCAN_DONE},
         {search_and_select("twk_e2e/vanishing") +
          "screenshot selected.png\nkey ESCAPE\nframes 2\nscreenshot cleared.png\nwindows\n"}});
    ASSERT_EQ(run.exit_code, 0) << run;
    const auto w = listed(run, title);
    ASSERT_TRUE(w) << run;
    const PngImage selected = read_png(world_.out_dir() / "selected.png");
    const PngImage cleared = read_png(world_.out_dir() / "cleared.png");
    ASSERT_FALSE(selected.empty());
    ASSERT_FALSE(cleared.empty());
    const PixelBox bar =
        pixels_of(selected, *w, 2, ACTION_BAR_TOP_DY, w->right - w->left - 2, ACTION_BAR_BOTTOM_DY);
    const auto button = [](const Rgb& p) {
        return near(p, PRIMARY_BUTTON) || near(p, SECONDARY_BUTTON);
    };
    EXPECT_GT(count_pixels(selected, bar, button), 1000) << "no action bar for the selection";
    EXPECT_EQ(count_pixels(cleared, bar, button), 0) << "the action bar outlived the selection";
}

// ---- The dataref window -------------------------------------------------------------------

// Every editor of a scrolled array draws exactly as it does unscrolled, at every UI scale.
class ScrolledEditors : public WithPeer, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScrolledEditors, DrawAsTheyDoUnscrolled) {
    const double scale = std::strtod(GetParam(), nullptr);
    const std::string title = "Dataref: scrolled_array";
    // The wheel is given at a desktop point: a first run finds where the window opens, and the
    // second starts again without the search window it saved.
    const RunResult probe =
        world_.run({{"", SCAN_DONE}, {open_dataref_window("twk_e2e/scrolled_array") + "windows\n"}},
                   {"--ui-scale", GetParam()});
    ASSERT_EQ(probe.exit_code, 0) << probe;
    const auto w = listed(probe, title);
    ASSERT_TRUE(w) << probe;
    world_.write_prefs(DEBUG_PREFS);
    const std::string at = std::to_string(w->left + 150) + " " + std::to_string(w->top - 250);
    const RunResult run = world_.run(
        {{"", SCAN_DONE},
         {open_dataref_window("twk_e2e/scrolled_array") + "windows\nscreenshot scroll-0.png\n" +
          "wheel " + at + " -2\nframes 2\nscreenshot scroll-2.png\nwheel " + at +
          " -20\nframes 2\nscreenshot scroll-22.png\n"}},
        {"--ui-scale", GetParam()});
    ASSERT_EQ(run.exit_code, 0) << run;
    const auto shown = listed(run, title);
    ASSERT_TRUE(shown) << run;
    ASSERT_EQ(std::pair(shown->left, shown->top), std::pair(w->left, w->top)) << "the wheel missed";
    keep({"scroll-0.png", "scroll-2.png", "scroll-22.png"},
         std::string("scale-") + GetParam() + "-");
    const PngImage top = read_png(world_.out_dir() / "scroll-0.png");
    const PngImage two = read_png(world_.out_dir() / "scroll-2.png");
    const PngImage deep = read_png(world_.out_dir() / "scroll-22.png");
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(two.empty());
    ASSERT_FALSE(deep.empty());

    // Two clicks move the contents up by two steps; the bar's strip aside, every pixel of the
    // view shows what it showed two steps lower before.
    const int width = shown->right - shown->left;
    const PixelBox view =
        pixels_of(top, *shown, 2, EDITORS_TOP_DY, width - 14, EDITORS_BOTTOM_DY, scale);
    const int shift = static_cast<int>(2 * WHEEL_STEP * scale);
    int differing = 0, compared = 0;
    for (int y = view.top; y + shift < view.bottom; ++y)
        for (int x = view.left; x < view.right; ++x) {
            ++compared;
            differing += rgb(two, x, y) != rgb(top, x, y + shift);
        }
    ASSERT_GT(compared, 0);
    EXPECT_EQ(differing, 0) << "of " << compared << " pixels, at UI scale " << scale;

    // Far down, the editors in view still show their values, as many light pixels as at the top.
    const PixelBox fields =
        pixels_of(top, *shown, 40, EDITORS_TOP_DY, width - 20, EDITORS_BOTTOM_DY, scale);
    const int at_top = light_pixels(top, fields);
    EXPECT_GT(at_top, 40);
    EXPECT_GT(light_pixels(deep, fields), at_top / 2) << "scrolled editors are empty";
}

INSTANTIATE_TEST_SUITE_P(UiScales, ScrolledEditors, ::testing::Values("1", "1.5", "2"));

// A read-only editor takes no keyboard when clicked and keeps following the live value.
TEST_F(WithPeer, ReadOnlyEditorTakesNoKeyboardAndFollowsTheValue) {
    const std::string title = "Dataref: elevation";
    const RunResult run = world_.run(
        {{"", SCAN_DONE},
         {open_dataref_window("position/elevation") +
          in_window("click-in", title, LISTED_EDITOR_DX, LISTED_EDITOR_DY) +
          "frames 2\nwindows\nscreenshot clicked.png\nframes 30\nscreenshot later.png\n"}});
    ASSERT_EQ(run.exit_code, 0) << run;
    const auto w = listed(run, title);
    ASSERT_TRUE(w) << run;
    EXPECT_FALSE(w->focus) << "a read-only editor took the keyboard\n" << run;
    const PngImage clicked = read_png(world_.out_dir() / "clicked.png");
    const PngImage later = read_png(world_.out_dir() / "later.png");
    ASSERT_FALSE(clicked.empty());
    ASSERT_FALSE(later.empty());
    // The elevation climbs 2 m a second: half a second later its text is another one.
    const PixelBox text =
        pixels_of(clicked, *w, 8, LISTED_EDITOR_DY - 8, 250, LISTED_EDITOR_DY + 8);
    EXPECT_GT(light_pixels(clicked, text), 50);
    EXPECT_GT(differing_pixels(clicked, later, text), 20) << "the editor stopped following";
}

// An array longer than a record reads unwatched: its window gives the real length, and "Copy
// value" copies every element.
TEST_F(WithPeer, LongArrayIsShownAndCopiedWhole) {
    std::string whole = "[";
    for (int i = 0; i < 10000; ++i)
        whole += (i ? "," : "") + std::to_string(i);
    whole += "]";
    const std::string long_title = "Dataref: long_array", prefix_title = "Dataref: prefix_array";
    const RunResult run = world_.run(
        {{"", SCAN_DONE},
         {search_and_select("twk_e2e/long_array") + "key C CTRL ALT\nexpect-clipboard " + whole +
          "\nkey RETURN\nframes 3\nscreenshot-window long.png " + long_title + "\nclose-window " +
          long_title + "\n" + open_dataref_window("twk_e2e/prefix_array") +
          "screenshot-window prefix.png " + prefix_title + "\n"}});
    EXPECT_EQ(run.exit_code, 0) << "the clipboard does not hold the whole array";
    keep({"long.png", "prefix.png"}, "");
    // "Type: float[10000]" is a digit wider than "Type: float[4096]": the third text line.
    const PngImage long_shot = read_png(world_.out_dir() / "long.png");
    const PngImage prefix_shot = read_png(world_.out_dir() / "prefix.png");
    ASSERT_FALSE(long_shot.empty());
    ASSERT_FALSE(prefix_shot.empty());
    const auto type_line_width = [](const PngImage& image) {
        // Below the title bar (29 pixels), the name, value and type lines are 27 pixels apart.
        const int top = 29 + 49, bottom = 29 + 64;
        int first = -1, last = -1;
        for (int x = 0; x < image.width; ++x)
            for (int y = top; y < bottom; ++y)
                if (std::max({image.at(x, y)[0], image.at(x, y)[1], image.at(x, y)[2]}) > 170) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return first < 0 ? 0 : last - first + 1;
    };
    EXPECT_GE(type_line_width(long_shot) - type_line_width(prefix_shot), 4)
        << "the long array's window gives the length read, not its own";
}

// A dataref that goes away while its window is open: the window says so, shows no value and
// offers no editing, freezing or recording; it comes back to life when the dataref does.
TEST_F(WithPeer, VanishedDatarefWindowSaysSoAndComesBack) {
    const std::string title = "Dataref: vanishing", search = "twk_e2e/vanishing (1)";
    const RunResult run = world_.run(
        {{"", SCAN_DONE},
         {open_dataref_window("twk_e2e/vanishing") + "windows\nscreenshot alive.png\n" +
          "command-once twk_e2e/withdraw\nframes 3\nscreenshot gone.png\n" +
          in_window("click-in", title, RECORD_DX, PEER_BUTTONS_DY) + "frames 2\n" +
          in_window("click-in", title, FREEZE_DX, PEER_BUTTONS_DY) + "frames 2\n" +
          in_window("click-in", title, 100, PEER_EDITOR_DY) + "frames 2\nwindows\n" +
          "command-once twk_e2e/publish\nframes 3\nscreenshot back.png\n" +
          "expect-get twk_e2e/vanishing 42.5\n" +
          in_window("click-in", title, 100, PEER_EDITOR_DY) +
          "key A CTRL\ntype 7.25\nkey RETURN\nframes 3\nexpect-get twk_e2e/vanishing 7.25\n"
          "windows\nclose-window " +
          title + "\ncommand-once twk_e2e/withdraw\nframes 3\nclipboard-set untouched\n" +
          in_window("click-in", search, COPY_VALUE_DX, SEARCH_BUTTONS_DY) +
          "frames 2\nexpect-clipboard untouched\nwindows\nscreenshot search-gone.png\n"}});
    EXPECT_EQ(run.exit_code, 0) << run;
    keep({"alive.png", "gone.png", "back.png"}, "vanishing-");
    const auto w = listed(run, title);
    ASSERT_TRUE(w) << run;
    EXPECT_FALSE(listed(run, "Recording")) << "a vanished dataref went to the recording\n" << run;

    const PngImage alive = read_png(world_.out_dir() / "alive.png");
    const PngImage gone = read_png(world_.out_dir() / "gone.png");
    const PngImage back = read_png(world_.out_dir() / "back.png");
    ASSERT_FALSE(alive.empty());
    ASSERT_FALSE(gone.empty());
    ASSERT_FALSE(back.empty());
    const PixelBox editor_text =
        pixels_of(alive, *w, 8, PEER_EDITOR_DY - 8, 200, PEER_EDITOR_DY + 8);
    const PixelBox value_line = pixels_of(alive, *w, 2, PEER_VALUE_DY - 8, 250, PEER_VALUE_DY + 8);
    const PixelBox record = pixels_of(alive, *w, RECORD_DX - 25, PEER_BUTTONS_DY - 6,
                                      RECORD_DX + 25, PEER_BUTTONS_DY + 6);
    const PixelBox freeze = pixels_of(alive, *w, FREEZE_DX - 25, PEER_BUTTONS_DY - 6,
                                      FREEZE_DX + 25, PEER_BUTTONS_DY + 6);
    const auto secondary = [](const Rgb& p) { return near(p, SECONDARY_BUTTON); };
    // Alive: a value in the editor, both buttons in their enabled colour.
    EXPECT_GT(light_pixels(alive, editor_text), 30);
    EXPECT_GT(count_pixels(alive, record, secondary), 200);
    EXPECT_GT(count_pixels(alive, freeze, secondary), 200);
    // Gone: no value in the editor, another text on the value line, neither button enabled.
    EXPECT_EQ(light_pixels(gone, editor_text), 0) << "the editor shows a value";
    EXPECT_GT(differing_pixels(alive, gone, value_line), 50);
    // (A few pixels of the disabled faces' edges come near the enabled colour.)
    EXPECT_LT(count_pixels(gone, record, secondary), 50) << "Record still offered";
    EXPECT_LT(count_pixels(gone, freeze, secondary), 50) << "Freeze still offered";
    // Back: as it was.
    EXPECT_EQ(differing_pixels(alive, back, editor_text), 0);
    EXPECT_EQ(differing_pixels(alive, back, value_line), 0);
    EXPECT_GT(count_pixels(back, record, secondary), 200);

    // The search window's action bar offers no "Copy value" (the clipboard kept its text) and no
    // "Record" for it either.
    const auto s = listed(run, search);
    ASSERT_TRUE(s) << run;
    const PngImage search_gone = read_png(world_.out_dir() / "search-gone.png");
    ASSERT_FALSE(search_gone.empty());
    const PixelBox bar_record =
        pixels_of(search_gone, *s, SEARCH_RECORD_DX - 25, SEARCH_BUTTONS_DY - 6,
                  SEARCH_RECORD_DX + 25, SEARCH_BUTTONS_DY + 6);
    EXPECT_LT(count_pixels(search_gone, bar_record, secondary), 50) << "Record still offered";
}

} // namespace
} // namespace twk_e2e
