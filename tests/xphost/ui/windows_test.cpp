// Windows: creation, decoration, limits, z-order, focus and how mouse, wheel and keys are routed.
#include "tests/xphost/ui/ui_fixture.h"

#include "xphost/src/desktop/input.h"
#include "xphost/src/desktop/render.h"

namespace xphost_ui_test {
namespace {

using xphost::Rect;

using WindowsTest = UiTest;

// The host reads structSize to learn which fields the caller knows about, and refuses a block that
// is too short or null by returning null.
TEST_F(WindowsTest, CreateChecksTheParameterBlock) {
    XPLMCreateWindow_t params{};
    params.structSize = 40;
    EXPECT_EQ(XPLMCreateWindowEx(&params), nullptr);
    EXPECT_EQ(XPLMCreateWindowEx(nullptr), nullptr);

    // The layout before decorations and layers: a plain window in the flight overlay.
    Recorder r;
    params = {};
    // With 8-byte pointers this ends right after refcon: six ints take 24 bytes, five callbacks 40
    // and the refcon 8. The 40 tried above stops after the second callback and is refused.
    params.structSize = 72;
    params.left = 10, params.top = 110, params.right = 210, params.bottom = 10;
    params.refcon = &r;
    params.decorateAsFloatingWindow = xplm_WindowDecorationRoundRectangle; // beyond 72 bytes
    XPLMWindowID legacy = as_plugin([&] { return XPLMCreateWindowEx(&params); });
    ASSERT_NE(legacy, nullptr);
    auto info = host.windows().info(legacy);
    // The decoration set above lies outside the declared size, so the host must use its default
    // and not the value in memory.
    EXPECT_EQ(info->decoration, xplm_WindowDecorationNone);
    EXPECT_EQ(info->layer, xplm_WindowLayerFlightOverlay);
    EXPECT_EQ(info->geometry, (Rect{10, 110, 210, 10}));
    EXPECT_EQ(info->owner, plugin);
    EXPECT_EQ(XPLMGetWindowRefCon(legacy), &r);
}

TEST_F(WindowsTest, ClosingHidesTheWindowWithoutDestroyingIt) {
    Recorder r;
    XPLMWindowID id = make_window(r, {100, 500, 400, 300});
    XPLMSetWindowTitle(id, "Search");
    // The close box sits at the right end of the title bar above the top edge.
    host.windows().mouse_down(400 - 5, 500 + 5);
    host.windows().mouse_up(400 - 5, 500 + 5);
    EXPECT_EQ(XPLMGetWindowIsVisible(id), 0);
    EXPECT_EQ(XPLMGetWindowRefCon(id), &r);
    // The title bar belongs to the host, so the press and release on the close box reach no
    // plug-in callback.
    EXPECT_TRUE(r.events.empty());

    XPLMSetWindowIsVisible(id, 1);
    EXPECT_TRUE(
        run("expect-window Search visible\nclose-window Search\nexpect-window Search hidden\n"));
    std::string out;
    // A title that matches no window fails the script and names the title in the output.
    EXPECT_FALSE(run("close-window Nothing\n", &out));
    EXPECT_NE(out.find("no window \"Nothing\""), std::string::npos);
}

TEST_F(WindowsTest, UserResizesAreClampedToTheLimitsAndKeepTheTopLeft) {
    Recorder r;
    XPLMWindowID id = make_window(r, {100, 800, 400, 600});
    XPLMSetWindowTitle(id, "Tool window");
    XPLMSetWindowResizingLimits(id, 150, 100, 500, 300);
    struct Case {
        int width, height;
        Rect expected;
    };
    // Width is held to 150..500 and height to 100..300, with left 100 and top 800 fixed. Asking
    // for 1000 x 10 gives 500 x 100, so right is 100 + 500 = 600 and bottom is 800 - 100 = 700.
    // The third case is within the limits and is taken as asked.
    for (Case c : {Case{1000, 10, {100, 800, 600, 700}}, Case{10, 1000, {100, 800, 250, 500}},
                   Case{200, 150, {100, 800, 300, 650}}}) {
        EXPECT_TRUE(host.windows().user_resize(id, c.width, c.height));
        EXPECT_EQ(host.windows().info(id)->geometry, c.expected) << c.width << "x" << c.height;
    }
    // The title may contain spaces; the last two words are the width and height.
    EXPECT_TRUE(run("resize-window Tool window 9999 9999\n"));
    EXPECT_EQ(host.windows().info(id)->geometry, (Rect{100, 800, 600, 500}));

    // Dragging the bottom-right frame corner is the same resize.
    XPLMSetWindowGeometry(id, 100, 800, 300, 600);
    // Two boxels right of and below the corner at 300, 600, so the press lands on the frame and
    // not in the content. The drag then asks for far more than 500 x 300 and is clamped to it.
    host.windows().mouse_down(302, 598);
    host.windows().mouse_drag(1000, 0);
    host.windows().mouse_up(1000, 0);
    EXPECT_EQ(host.windows().info(id)->geometry, (Rect{100, 800, 600, 500}));
    EXPECT_TRUE(r.events.empty());

    // The plug-in itself is not held to the limits.
    XPLMSetWindowGeometry(id, 0, 50, 20, 0);
    // 20 x 50 is under the 150 x 100 minimum and still stands, since the limits bind the user's
    // resizes alone.
    EXPECT_EQ(host.windows().info(id)->geometry, (Rect{0, 50, 20, 0}));

    Recorder plain;
    XPLMWindowID fixed = make_window(plain, {0, 100, 100, 0}, xplm_WindowDecorationNone);
    // A window without decoration has no frame to drag, and user_resize refuses it.
    EXPECT_FALSE(host.windows().user_resize(fixed, 50, 50));
}

// The drag and the up fall outside the upper window but inside the lower one, so routing by
// position would send them to the wrong window. The window that accepted the down holds the mouse
// until the up.
TEST_F(WindowsTest, TheWindowThatTakesTheDownGetsTheDragsAndTheUpOutsideIt) {
    Recorder below, above;
    make_window(below, {0, 600, 800, 0});
    make_window(above, {100, 500, 300, 300});
    host.windows().mouse_down(150, 350);
    host.windows().mouse_drag(700, 50);
    host.windows().mouse_up(750, 40);
    EXPECT_EQ(above.events, (std::vector<std::string>{"down 150 350", "drag 700 50", "up 750 40"}));
    EXPECT_TRUE(below.events.empty());
    EXPECT_EQ(above.caller, plugin);
}

// Accepting the down is what captures the mouse. The upper window is offered the down, returns 0
// and hears no more of that click; the lower one accepts and gets the up.
TEST_F(WindowsTest, ADeclinedDownPassesToTheWindowBelow) {
    Recorder below, above;
    make_window(below, {0, 600, 800, 0});
    make_window(above, {100, 500, 300, 300});
    above.accept_down = 0;
    EXPECT_TRUE(host.windows().mouse_down(150, 350));
    host.windows().mouse_up(160, 360);
    EXPECT_EQ(above.events, (std::vector<std::string>{"down 150 350"}));
    EXPECT_EQ(below.events, (std::vector<std::string>{"down 150 350", "up 160 360"}));

    below.accept_down = 0;
    // With both windows declining, mouse_down returns false and nobody holds the mouse, so the up
    // that follows is dropped. Its coordinates differ from the earlier up at 160, 360, which keeps
    // the two apart in the record.
    EXPECT_FALSE(host.windows().mouse_down(150, 350));
    host.windows().mouse_up(150, 350);
    EXPECT_FALSE(below.saw("up 150 350"));
}

TEST_F(WindowsTest, HiddenWindowsTakeNoInput) {
    Recorder below, hidden;
    make_window(below, {0, 600, 800, 0});
    XPLMWindowID id = make_window(hidden, {100, 500, 300, 300});
    XPLMSetWindowIsVisible(id, 0);
    EXPECT_TRUE(run("click 150 350\nright-click 160 360\n"));
    EXPECT_TRUE(hidden.events.empty());
    // The hidden window covers both points, yet the clicks go through to the one beneath. Statuses
    // 1 and 3 are the right button's down and up.
    EXPECT_EQ(below.events, (std::vector<std::string>{"down 150 350", "up 150 350",
                                                      "right 1 160 360", "right 3 160 360"}));
}

// The script counts y downwards from the window's top, while the desktop's y grows upwards. With
// the corner at 100, 500, the offset 10 20 becomes x 100 + 10 = 110 and y 500 - 20 = 480.
TEST_F(WindowsTest, ClicksInAWindowCountFromItsTopLeftCorner) {
    Recorder below, above;
    make_window(below, {0, 600, 800, 0});
    XPLMSetWindowTitle(make_window(above, {100, 500, 300, 300}), "Two words");
    EXPECT_TRUE(run("click-in Two words 10 20\n"
                    "mouse-down-in Two words 150 150\n"
                    "mouse-up-in Two words 5 5\n"));
    EXPECT_EQ(above.events, (std::vector<std::string>{"down 110 480", "up 110 480", "down 250 350",
                                                      "up 105 495"}));
    EXPECT_TRUE(below.events.empty());
    std::string out;
    EXPECT_FALSE(run("click-in Nothing 1 1\n", &out));
    EXPECT_NE(out.find("no window \"Nothing\""), std::string::npos);
    // The two numbers are taken as the offset, which leaves no title, so the command fails.
    EXPECT_FALSE(run("click-in 1 1\n"));
}

TEST_F(WindowsTest, WheelAndCursorGoToTheWindowUnderThePointer) {
    Recorder below, above;
    make_window(below, {0, 600, 800, 0});
    make_window(above, {100, 500, 300, 300});
    above.accept_wheel = 0;
    above.cursor = xplm_CursorHidden;
    // The upper window returns 0 for the wheel, so the same turn is offered to the one below and
    // both record it. The trailing 0 -3 is the axis and the clicks.
    EXPECT_TRUE(host.windows().wheel(150, 350, -3));
    EXPECT_EQ(above.events, (std::vector<std::string>{"wheel 150 350 0 -3"}));
    EXPECT_EQ(below.events, (std::vector<std::string>{"wheel 150 350 0 -3"}));
    // The topmost window's answer stands, even when it is to hide the cursor. Where no window
    // lies, as at 1500, 900, the result is the default cursor.
    EXPECT_EQ(host.windows().cursor_at(150, 350), xplm_CursorHidden);
    EXPECT_EQ(host.windows().cursor_at(50, 50), xplm_CursorArrow);
    EXPECT_EQ(host.windows().cursor_at(1500, 900), xplm_CursorDefault);
    int x = 0, y = 0;
    // cursor_at also moves the pointer, so the last point asked about is now the mouse location.
    XPLMGetMouseLocationGlobal(&x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(1500, 900));
    std::string out;
    EXPECT_TRUE(run("cursor 150 350\n", &out));
    EXPECT_EQ(out, "cursor 150 350: 1 (hidden)\n");
}

TEST_F(WindowsTest, KeysGoToTheFocusedWindowAndTheOldHolderHearsItLostTheFocus) {
    Recorder a, b;
    XPLMWindowID first = make_window(a, {0, 600, 400, 300});
    XPLMWindowID second = make_window(b, {500, 600, 900, 300});
    // Open windows get no keys until one takes the focus, and press_key reports that nobody took
    // this one.
    EXPECT_FALSE(host.windows().press_key({'x', 'X', 0}));

    as_plugin([&] { XPLMTakeKeyboardFocus(first); });
    EXPECT_EQ(XPLMHasKeyboardFocus(first), 1);
    EXPECT_EQ(XPLMHasKeyboardFocus(nullptr), 0);
    EXPECT_TRUE(run("key TAB shift\n"));
    // The key command sends a down and an up. The middle number sums the flags: down 8 or up 16,
    // plus shift 1, giving 9 and 17.
    EXPECT_EQ(a.events, (std::vector<std::string>{"key 9 9 9", "key 9 17 9"}));

    as_plugin([&] { XPLMTakeKeyboardFocus(second); });
    EXPECT_EQ(a.events.back(), "losing focus");
    EXPECT_EQ(a.caller, plugin);
    EXPECT_TRUE(run("type Hi\n"));
    // Typing a capital implies shift, so H has flags 9 and 17 while i has 8 and 16. The last
    // number is the virtual key, which is the same for both cases of a letter: i is character 105
    // but key 73.
    EXPECT_EQ(b.events, (std::vector<std::string>{"key 72 9 72", "key 72 17 72", "key 105 8 73",
                                                  "key 105 16 73"}));
    // Giving the focus back to the simulator.
    as_plugin([&] { XPLMTakeKeyboardFocus(nullptr); });
    EXPECT_EQ(b.events.back(), "losing focus");
    // Null stands for the simulator, which holds the focus when no window does.
    EXPECT_EQ(XPLMHasKeyboardFocus(nullptr), 1);
}

TEST_F(WindowsTest, KeyDownAndKeyUpAreSeparateEventsWithTheKeysModifiers) {
    Recorder r;
    XPLMWindowID id = make_window(r, {0, 600, 400, 300});
    std::string out;
    EXPECT_TRUE(run("key-down SPACE\n", &out));
    // A key with nobody to hear it is not a script error: the command succeeds and prints a note.
    EXPECT_EQ(out, "no window has the keyboard focus\n");
    EXPECT_TRUE(r.events.empty());

    as_plugin([&] { XPLMTakeKeyboardFocus(id); });
    // Held over frames, as a held command key is; then the keypad and a modifier.
    EXPECT_TRUE(run("key-down SPACE\nframes 3\nkey-up SPACE\nkey-down NUMPAD7 ctrl shift\n"
                    "key-up KP_DECIMAL\nkey-up a alt\n"));
    // NUMPAD7 gives the character 7 (55) but its own virtual key 103, with flags down 8 + control
    // 4 + shift 1 = 13. The last one is an up with alt, 16 + 2 = 18. Three frames are too few for
    // the held space to repeat.
    EXPECT_EQ(r.events, (std::vector<std::string>{"key 32 8 32", "key 32 16 32", "key 55 13 103",
                                                  "key 46 16 110", "key 97 18 65"}));
    // A missing key, an unknown key and an unknown modifier each fail the script before any key is
    // sent, so the count below stays at 5.
    for (const char* bad : {"key-down\n", "key-up NOSUCHKEY\n", "key-down a meta\n"})
        EXPECT_FALSE(run(bad)) << bad;
    EXPECT_EQ(r.events.size(), 5u);
}

TEST_F(WindowsTest, AHeldKeyRepeatsEveryFrameAfterTheDelayWithNeitherFlag) {
    Recorder r;
    XPLMWindowID id = make_window(r, {0, 600, 400, 300});
    as_plugin([&] { XPLMTakeKeyboardFocus(id); });
    const int delay = host.windows().key_repeat_delay_frames();
    EXPECT_EQ(delay, 30); // half a second at 60 frames a second
    const auto frames = [&](int n) { EXPECT_TRUE(run("frames " + std::to_string(n) + "\n")); };
    EXPECT_TRUE(run("key-down LEFT shift\n"));
    // One frame short of the delay, so just the down has arrived. The next three frames are the
    // 30th to the 32nd and each brings one repeat.
    frames(delay - 1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"key 28 9 37"}));
    frames(3);
    // A repeat keeps the modifiers but has neither the down nor the up flag, so with shift held
    // its flags are 1.
    EXPECT_EQ(r.events, (std::vector<std::string>{"key 28 9 37", "key 28 1 37", "key 28 1 37",
                                                  "key 28 1 37"}));
    EXPECT_TRUE(run("key-up LEFT shift\n"));
    frames(delay + 2);
    // One down, three repeats and one up; the release stops the repeating, however long the frames
    // go on.
    EXPECT_EQ(r.events.size(), 5u);
    EXPECT_EQ(r.events.back(), "key 28 17 37");

    // The last key pressed is the one that repeats; letting go of another key does not stop it.
    r.events.clear();
    EXPECT_TRUE(run("key-down a\nkey-down b\nkey-up a\n"));
    frames(delay);
    // Exactly the delay has passed, so b has repeated once, with flags 0. The key a was released
    // and adds nothing after its up.
    EXPECT_EQ(r.events, (std::vector<std::string>{"key 97 8 65", "key 98 8 66", "key 97 16 65",
                                                  "key 98 0 66"}));
    EXPECT_TRUE(run("key-up b\n"));
    frames(2);
    EXPECT_EQ(r.events.size(), 5u);
}

// Layer counts before age: the overlay window is made later over the same rectangle, yet the click
// goes to the floating one. Within a layer a new window starts in front, and the front test
// compares windows of the same layer.
TEST_F(WindowsTest, LayersAndBringingToFrontDecideWhatIsOnTop) {
    Recorder floating, overlay, later;
    XPLMWindowID f = make_window(floating, {0, 600, 400, 300});
    XPLMWindowID o = make_window(overlay, {0, 600, 400, 300}, xplm_WindowDecorationNone,
                                 xplm_WindowLayerFlightOverlay);
    EXPECT_TRUE(XPLMIsWindowInFront(f));
    EXPECT_TRUE(XPLMIsWindowInFront(o)); // the front of its own layer
    host.windows().mouse_down(10, 310);
    host.windows().mouse_up(10, 310);
    EXPECT_EQ(floating.events.size(), 2u);
    EXPECT_TRUE(overlay.events.empty());

    XPLMWindowID l = make_window(later, {0, 600, 400, 300});
    EXPECT_FALSE(XPLMIsWindowInFront(f));
    XPLMBringWindowToFront(f);
    EXPECT_TRUE(XPLMIsWindowInFront(f));
    EXPECT_FALSE(XPLMIsWindowInFront(l));
    auto list = host.windows().list();
    ASSERT_EQ(list.size(), 3u);
    // The list runs front to back across the layers: the raised window, the later floating one,
    // then the overlay.
    EXPECT_EQ(list[0].id, f);
    EXPECT_EQ(list[2].id, o);
    // A click the window behind takes brings it to the front.
    floating.accept_down = 0;
    host.windows().mouse_down(10, 310);
    host.windows().mouse_up(10, 310);
    EXPECT_TRUE(XPLMIsWindowInFront(l));
}

// The window holds the focus and the mouse capture when its plug-in goes, so the host must let go
// of both. Otherwise the up or the key press would call into a plug-in that is no longer there.
TEST_F(WindowsTest, DroppingAPluginRemovesItsWindowsAndNeverCallsThemAgain) {
    Recorder r;
    XPLMWindowID id = make_window(r, {0, 600, 400, 300});
    as_plugin([&] { XPLMTakeKeyboardFocus(id); });
    host.windows().mouse_down(10, 310); // captured by the window
    host.windows().draw_frame();
    // Compared with itself later and not with 1, as drawing depends on a render context being
    // available.
    int draws = r.draws;
    host.drop_plugin(plugin);
    host.windows().mouse_up(10, 310);
    host.windows().draw_frame();
    EXPECT_FALSE(host.windows().press_key({'a', 'A', 0}));
    EXPECT_EQ(r.draws, draws);
    // Neither the up nor a notice of lost focus is delivered during or after the drop.
    EXPECT_EQ(r.events, (std::vector<std::string>{"down 10 310"}));
    EXPECT_FALSE(host.windows().info(id));
    // A stale id gets 0 or null from the API, so it is looked up and not dereferenced.
    EXPECT_EQ(XPLMGetWindowIsVisible(id), 0);
    EXPECT_EQ(XPLMGetWindowRefCon(id), nullptr);
}

TEST_F(WindowsTest, AWindowMayDestroyItselfFromItsOwnCallback) {
    static XPLMWindowID doomed;
    Recorder r;
    doomed = make_window(r, {0, 600, 400, 300});
    r.on_draw = [](XPLMWindowID id, Recorder&) { XPLMDestroyWindow(id); };
    if (!xphost::Render::instance())
        GTEST_SKIP() << "OSMesa cannot make a context here";
    // The window disappears while the host is still in the middle of drawing it, so the host may
    // not touch it once the callback returns.
    host.windows().draw_frame();
    EXPECT_FALSE(host.windows().info(doomed));
    EXPECT_EQ(r.draws, 1);
}

TEST_F(WindowsTest, PositioningModesAndVr) {
    Recorder r;
    XPLMWindowID id = make_window(r, {0, 300, 500, 0});
    int l, t, rt, b;
    XPLMGetScreenBoundsGlobal(&l, &t, &rt, &b);
    EXPECT_EQ((Rect{l, t, rt, b}), (Rect{0, 1080, 1920, 0}));
    XPLMSetWindowPositioningMode(id, xplm_WindowCenterOnMonitor, -1);
    // Centred on the 1920 x 1080 screen at its own size: left is (1920 - 500) / 2 = 710 and top is
    // (1080 + 300) / 2 = 690. Index -1 picks the main monitor here.
    EXPECT_EQ(host.windows().info(id)->geometry, (Rect{710, 690, 1210, 390}));

    // VR mode is stored, and the window is in VR only while VR is on.
    XPLMSetWindowPositioningMode(id, xplm_WindowVR, -1);
    XPLMSetWindowGeometryVR(id, 640, 480);
    EXPECT_EQ(XPLMWindowIsInVR(id), 0);
    host.windows().set_vr_enabled(true);
    EXPECT_EQ(XPLMGetDatai(XPLMFindDataRef("sim/graphics/VR/enabled")), 1);
    EXPECT_EQ(XPLMWindowIsInVR(id), 1);
    XPLMGetWindowGeometry(id, &l, &t, &rt, &b);
    // In VR the reported geometry is the VR size with its bottom left at 0, 0. The desktop
    // rectangle is kept apart and comes back unchanged once VR is off.
    EXPECT_EQ((Rect{l, t, rt, b}), (Rect{0, 480, 640, 0}));
    // Not on the desktop: not clicked there, drawn only in the headset. A free window beside
    // it is neither on the desktop nor in the headset while VR is on.
    Recorder free_window;
    XPLMWindowID free_id = make_window(free_window, {700, 700, 900, 300});
    // The point lies inside the free window and inside the VR window's old desktop rectangle, and
    // neither may take it.
    EXPECT_FALSE(host.windows().mouse_down(800, 500));
    if (xphost::Render::instance()) {
        host.windows().draw_frame();
        EXPECT_EQ(r.draws, 1);
        EXPECT_TRUE(host.windows().info(id)->drawn);
        EXPECT_EQ(free_window.draws, 0);
        EXPECT_FALSE(host.windows().info(free_id)->drawn);
    }
    EXPECT_TRUE(run("vr off\n"));
    EXPECT_EQ(XPLMWindowIsInVR(id), 0);
    EXPECT_EQ(host.windows().info(id)->geometry, (Rect{710, 690, 1210, 390}));
}

// Two monitors with a gap: the global desktop spans both and the gap, the monitors are listed
// one by one, and a window centred on a monitor lands on it.
class TwoMonitors : public UiTest {
protected:
    TwoMonitors() : UiTest(options()) {}
    // Static because it runs to build the argument for the base constructor, before the object
    // exists. The host is created there, so the monitors can't be chosen later in SetUp.
    static xphost::HostOptions options() {
        xphost::HostOptions o = xphost::HostOptions::bare();
        o.second_monitor = true;
        return o;
    }
};

TEST_F(TwoMonitors, TheDesktopSpansBothAndTheGapBetweenThem) {
    int l, t, rt, b;
    XPLMGetScreenBoundsGlobal(&l, &t, &rt, &b);
    // The bounds enclose both monitors: right and top come from the second one, which spans
    // 2120..3400 and 100..1124. The gap is x 1920 to 2120.
    EXPECT_EQ((Rect{l, t, rt, b}), (Rect{0, 1124, 3400, 0}));
    // The callback must be a plain function pointer and so can't capture a local. The list is
    // cleared first because a static outlives one run of the test.
    static std::vector<std::pair<int, Rect>> listed;
    listed.clear();
    XPLMGetAllMonitorBoundsGlobal(
        [](int index, int left, int top, int right, int bottom, void*) {
            listed.emplace_back(index, Rect{left, top, right, bottom});
        },
        nullptr);
    EXPECT_EQ(listed, (std::vector<std::pair<int, Rect>>{{0, {0, 1080, 1920, 0}},
                                                         {1, {2120, 1124, 3400, 100}}}));
    Recorder r;
    XPLMWindowID id = make_window(r, {0, 300, 500, 0});
    XPLMSetWindowPositioningMode(id, xplm_WindowCenterOnMonitor, 1);
    // The second monitor is 1280 x 1024, so left is 2120 + (1280 - 500) / 2 = 2510 and top is its
    // middle, 612, plus 150 = 762. An index with no monitor, like 7 below, falls back to the main
    // one.
    EXPECT_EQ(host.windows().info(id)->geometry, (Rect{2510, 762, 3010, 462}));
    XPLMSetWindowPositioningMode(id, xplm_WindowCenterOnMonitor, 7);
    EXPECT_EQ(host.windows().info(id)->geometry, (Rect{710, 690, 1210, 390}));
    if (xphost::Render::instance()) {
        host.run_frame();
        xphost::Render::instance()->finish();
        // Nothing shows in the gap.
        EXPECT_EQ(xphost::Render::instance()->pixel(2000, 500),
                  (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
        EXPECT_NE(xphost::Render::instance()->pixel(2200, 500),
                  (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    }
}

TEST_F(WindowsTest, TheWindowsCommandListsEachWindowFrontToBack) {
    Recorder a, b;
    XPLMWindowID first = make_window(a, {0, 600, 400, 300});
    XPLMSetWindowTitle(first, "First");
    XPLMWindowID second = make_window(b, {10, 20, 30, 0}, xplm_WindowDecorationNone);
    XPLMSetWindowIsVisible(second, 0);
    as_plugin([&] { XPLMTakeKeyboardFocus(first); });
    std::string out;
    EXPECT_TRUE(run("windows\n", &out));
    // The second window was made later, so it is z 0 although it is hidden and has no title;
    // hidden windows are listed too. The text is compared whole, so a change to the command's
    // format must be made here as well.
    EXPECT_EQ(out, "z 0 \"\" left 10 top 20 right 30 bottom 0 visible 0 layer floating "
                   "decoration none vr 0 focus 0\n"
                   "z 1 \"First\" left 0 top 600 right 400 bottom 300 visible 1 layer floating "
                   "decoration round-rectangle vr 0 focus 1\n");
}

} // namespace
} // namespace xphost_ui_test
