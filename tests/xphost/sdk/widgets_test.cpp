// The widgets library: the tree, message dispatch, properties, focus, the standard classes'
// behaviour under scripted clicks and keys, the utilities and the track metrics.
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/input.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/widgets/standard_widgets.h"
#include "xphost/widgets/ui_graphics.h"
#include "xphost/widgets/widget_tree.h"
#include "xplm/standard_widgets.h"
#include "xplm/ui_graphics.h"
#include "xplm/widget_utils.h"
#include "xplm/widgets.h"

#include "tests/xphost/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Every message a recording callback saw, as "widget-name:message".
std::vector<std::string> SEEN;
// Filled by make() or by hand once a widget exists. record() looks names up with operator[], so a
// message from a widget not yet listed is noted under an empty name.
std::map<XPWidgetID, std::string> NAMES;
// The one message number that record() claims as handled. At 0 it claims none of the messages
// these tests send, so dispatch goes on as if record() were not there.
int HANDLE = 0;

// Keeps just the messages the tests compare, so creation, drawing and geometry traffic does not
// end up in SEEN. The widget named is the one whose callback runs, not the one where the message
// began: a button's press that climbs to its window is noted under the window.
int record(XPWidgetMessage message, XPWidgetID widget, intptr_t, intptr_t) {
    if (message >= xpMsg_UserStart || message == xpMsg_PushButtonPressed ||
        message == xpMsg_KeyLoseFocus || message == xpMsg_ButtonStateChanged ||
        message == xpMsg_TextFieldChanged || message == xpMessage_CloseButtonPushed)
        SEEN.push_back(NAMES[widget] + ":" + std::to_string(message));
    // Applies to messages left out of SEEN as well, so setting HANDLE to one of those would still
    // stop it from going further.
    return message == HANDLE ? 1 : 0;
}

// The widget tree is a process-wide singleton and the recording state is global, so both are
// cleared around each test. Without that, widgets and names left by one test would show up in the
// next.
class Widgets : public testing::Test {
protected:
    Widgets() : host_(xphost_test::bare_host()) {
        xpwidgets::WidgetTree::instance().reset();
        SEEN.clear();
        NAMES.clear();
        HANDLE = 0;
    }
    // The body runs before host_ is destroyed, so the widgets go while the host that holds their
    // windows still exists.
    ~Widgets() override { xpwidgets::WidgetTree::instance().reset(); }

    // Edges come in the order left, top, right, bottom, with y growing upwards. A null parent
    // makes the widget a root. With no class, record() is the widget's own callback; with one,
    // record() is added beside the class's behaviour, which still works because HANDLE is 0 in the
    // tests that use classes.
    XPWidgetID make(const char* name, int l, int t, int r, int b, XPWidgetID parent,
                    XPWidgetClass cls = xpWidgetClass_None) {
        XPWidgetID w =
            cls == xpWidgetClass_None
                ? XPCreateCustomWidget(l, t, r, b, 1, name, parent == nullptr, parent, record)
                : XPCreateWidget(l, t, r, b, 1, name, parent == nullptr, parent, cls);
        if (cls != xpWidgetClass_None)
            XPAddWidgetCallback(w, record);
        NAMES[w] = name;
        return w;
    }
    void click(int x, int y) {
        host_.windows().mouse_down(x, y);
        host_.windows().mouse_up(x, y);
    }
    void type(const std::string& text) {
        for (const xphost::KeyPress& k : xphost::keys_for_text(text))
            host_.windows().press_key(k);
    }

    xphost::Host host_;
};

// Messages go to the middle of the chain root, mid, leaf, with "other" as mid's sibling. That
// tells the modes apart: going up must miss leaf, and going down must miss both root and other.
TEST_F(Widgets, DispatchModes) {
    XPWidgetID root = make("root", 0, 400, 400, 0, nullptr);
    XPWidgetID mid = make("mid", 10, 390, 390, 10, root);
    XPWidgetID leaf = make("leaf", 20, 380, 380, 20, mid);
    make("other", 20, 100, 100, 20, root);
    // Above xpMsg_UserStart so that record() notes it; it appears in the expected lists as 10001.
    const int msg = xpMsg_UserStart + 1;
    struct Case {
        const char* what;
        XPDispatchMode mode;
        // Copied to HANDLE: 0 lets the message pass each widget, msg makes the first one reached
        // answer 1.
        int handled_by_record;
        std::vector<std::string> seen;
        int result;
    } cases[] = {
        {"direct reaches only the widget", xpMode_Direct, 0, {"mid:10001"}, 0},
        {"up the chain until handled", xpMode_UpChain, 0, {"mid:10001", "root:10001"}, 0},
        {"up the chain stops at the first taker", xpMode_UpChain, msg, {"mid:10001"}, 1},
        {"recursive goes down, whatever is handled",
         xpMode_Recursive,
         msg,
         {"mid:10001", "leaf:10001"},
         1},
    };
    for (const Case& c : cases) {
        SEEN.clear();
        HANDLE = c.handled_by_record;
        EXPECT_EQ(XPSendMessageToWidget(mid, msg, c.mode, 0, 0), c.result) << c.what;
        EXPECT_EQ(SEEN, c.seen) << c.what;
    }
    EXPECT_EQ(XPFindRootWidget(leaf), root);
    EXPECT_EQ(XPGetParentWidget(leaf), mid);
    EXPECT_EQ(XPCountChildWidgets(root), 2);
    EXPECT_EQ(XPGetNthChildWidget(root, 0), mid);
    EXPECT_EQ(XPGetNthChildWidget(root, 2), nullptr);
    // HANDLE still equals msg from the last case, so any record() call would answer 1. The 0 shows
    // that an ID belonging to no widget reaches no callback.
    EXPECT_EQ(XPSendMessageToWidget(reinterpret_cast<XPWidgetID>(12345), msg, xpMode_Direct, 0, 0),
              0);
}

TEST_F(Widgets, TheTreeStaysATree) {
    XPWidgetID root = make("root", 0, 400, 400, 0, nullptr);
    XPWidgetID child = make("child", 10, 390, 390, 10, root);
    // Putting the root inside its own child, then the child inside itself, would each close a loop
    // that walks up the parents could not leave. Both requests must change nothing.
    XPPlaceWidgetWithin(root, child);
    XPPlaceWidgetWithin(child, child);
    EXPECT_EQ(XPGetParentWidget(root), nullptr);
    EXPECT_EQ(XPGetParentWidget(child), root);
    XPPlaceWidgetWithin(child, nullptr);
    EXPECT_EQ(XPCountChildWidgets(root), 0);
    // The child was not created as a root, so once detached it has no root at all, not even
    // itself.
    EXPECT_EQ(XPFindRootWidget(child), nullptr);
}

TEST_F(Widgets, PropertiesDescriptorsAndGeometry) {
    XPWidgetID root = make("root", 100, 400, 300, 200, nullptr);
    // The child's top, 500, sticks out above the root's top, 400, which the exposed geometry below
    // depends on.
    XPWidgetID child = make("child", 150, 500, 250, 300, root);
    // Starts at a value the call does not produce, so the 0 checked below must have been written
    // by it.
    int exists = -1;
    EXPECT_EQ(XPGetWidgetProperty(child, xpProperty_UserStart, &exists), 0);
    EXPECT_EQ(exists, 0);
    XPSetWidgetProperty(child, xpProperty_UserStart, 77);
    EXPECT_EQ(XPGetWidgetProperty(child, xpProperty_UserStart, &exists), 77);
    EXPECT_EQ(exists, 1);
    char text[4];
    // The return value is the full length, 5, even though the four bytes hold just "chi" and the
    // terminator. A null buffer of size 0 therefore serves to ask for the length.
    EXPECT_EQ(XPGetWidgetDescriptor(child, text, sizeof text), 5);
    EXPECT_STREQ(text, "chi");
    EXPECT_EQ(XPGetWidgetDescriptor(child, nullptr, 0), 5);
    int l, t, r, b;
    // Clipped to the root: the top falls from 500 to 400 while the other three edges, already
    // inside, stay.
    XPGetWidgetExposedGeometry(child, &l, &t, &r, &b);
    EXPECT_THAT((std::vector<int>{l, t, r, b}), ElementsAre(150, 400, 250, 300));
    EXPECT_EQ(XPGetWidgetForLocation(root, 200, 350, 1, 1), child);
    EXPECT_EQ(XPGetWidgetForLocation(root, 120, 350, 1, 1), root);
    EXPECT_EQ(XPGetWidgetForLocation(root, 50, 50, 1, 1), nullptr);
    // The same point that found the child now finds the root behind it, because the search was
    // asked for visible widgets.
    XPHideWidget(child);
    EXPECT_EQ(XPGetWidgetForLocation(root, 200, 350, 1, 1), root);
    EXPECT_EQ(XPIsWidgetVisible(child), 0);
    // The root's window follows its geometry and visibility.
    XPLMWindowID window = XPGetWidgetUnderlyingWindow(child);
    ASSERT_NE(window, nullptr);
    XPSetWidgetGeometry(root, 10, 400, 210, 200);
    EXPECT_EQ(host_.windows().info(window)->geometry, (xphost::Rect{10, 400, 210, 200}));
    XPHideWidget(root);
    EXPECT_FALSE(XPLMGetWindowIsVisible(window));
}

TEST_F(Widgets, FixedLayoutMovesTheChildrenAndDestroyTakesThemAlong) {
    XPWidgetID root = make("root", 100, 400, 300, 200, nullptr);
    XPWidgetID child = make("child", 150, 350, 250, 300, root);
    // This callback shifts the children by the root's own movement. The root goes 10 right and 20
    // up, so the child's 150, 350, 250, 300 becomes 160, 370, 260, 320.
    XPAddWidgetCallback(root, XPUFixedLayout);
    XPSetWidgetGeometry(root, 110, 420, 310, 220);
    int l, t, r, b;
    XPGetWidgetGeometry(child, &l, &t, &r, &b);
    EXPECT_THAT((std::vector<int>{l, t, r, b}), ElementsAre(160, 370, 260, 320));
    // Fetched before the destroy, since afterwards there is no widget left to ask for it.
    XPLMWindowID window = XPGetWidgetUnderlyingWindow(root);
    XPDestroyWidget(root, 1);
    EXPECT_FALSE(xpwidgets::WidgetTree::instance().exists(child));
    EXPECT_FALSE(host_.windows().info(window));
}

TEST_F(Widgets, ADialogFromATableAnswersClicksAndKeys) {
    // The number before the class is the index of the parent within this table, so 0 puts an entry
    // inside the main window. Parents have to come before their children.
    const XPWidgetCreate_t dialog[] = {
        {100, 500, 400, 350, 1, "Settings", 1, NO_PARENT, xpWidgetClass_MainWindow},
        {190, 470, 390, 450, 1, "ab", 0, 0, xpWidgetClass_TextField},
        {290, 430, 390, 410, 1, "Apply", 0, 0, xpWidgetClass_Button},
        {110, 430, 200, 410, 1, "Check", 0, 0, xpWidgetClass_Button},
        {110, 400, 390, 385, 1, "", 0, 0, xpWidgetClass_ScrollBar},
    };
    XPWidgetID w[5] = {};
    XPUCreateWidgets(dialog, 5, nullptr, w);
    for (int i = 0; i < 5; ++i)
        NAMES[w[i]] = dialog[i].descriptor;
    // Recording sits on the window alone, so the messages expected below are those its children
    // pass up, and all carry the name "Settings".
    XPAddWidgetCallback(w[0], record);
    XPSetWidgetProperty(w[0], xpProperty_MainWindowHasCloseBoxes, 1);
    XPSetWidgetProperty(w[1], xpProperty_MaxCharacters, 5);
    XPSetWidgetProperty(w[3], xpProperty_ButtonType, xpRadioButton);
    XPSetWidgetProperty(w[3], xpProperty_ButtonBehavior, xpButtonBehaviorCheckBox);
    XPSetWidgetProperty(w[4], xpProperty_ScrollBarMax, 100);

    // A click in the field gives it the keyboard; typing stops at the maximum length.
    click(385, 460);
    EXPECT_EQ(XPGetWidgetWithFocus(), w[1]);
    EXPECT_TRUE(XPLMHasKeyboardFocus(XPGetWidgetUnderlyingWindow(w[1])));
    // The click landed far to the right of "ab", which puts the caret at its end. "cde" fills the
    // field to its five characters and "fg" is refused.
    type("cdefg");
    char text[16];
    XPGetWidgetDescriptor(w[1], text, sizeof text);
    EXPECT_STREQ(text, "abcde");
    host_.windows().press_key(*xphost::key_from_name("BACK"));
    XPGetWidgetDescriptor(w[1], text, sizeof text);
    EXPECT_STREQ(text, "abcd");

    // Drops whatever was noted during the typing, so the exact list below covers just the clicks
    // that follow.
    SEEN.clear();
    click(340, 420);
    click(120, 420);
    click(120, 420);
    // Pressed outside: no press.
    host_.windows().mouse_down(340, 420);
    // Letting go away from the button cancels the press: no second 1300 is noted, and the button's
    // highlight is cleared as well.
    host_.windows().mouse_up(10, 10);
    click(390, 490);
    EXPECT_THAT(SEEN,
                ElementsAre("Settings:1300", "Settings:1301", "Settings:1301", "Settings:1200"));
    // Two clicks on the check box switch it on and off again, each with its own 1301.
    EXPECT_EQ(XPGetWidgetProperty(w[3], xpProperty_ButtonState, nullptr), 0);
    EXPECT_EQ(XPGetWidgetProperty(w[2], xpProperty_Hilited, nullptr), 0);

    // The slider follows the pointer along the track.
    host_.windows().mouse_down(389, 392);
    host_.windows().mouse_up(389, 392);
    EXPECT_EQ(XPGetWidgetProperty(w[4], xpProperty_ScrollBarSliderPosition, nullptr), 100);

    // Dragging the title bar moves the window with everything in it.
    host_.windows().mouse_down(200, 490);
    // The pointer goes 50 right and 50 down, so Apply's 290, 430, 390, 410 becomes 340, 380, 440,
    // 360, and the window's rectangle shifts by the same amount.
    host_.windows().mouse_drag(250, 440);
    host_.windows().mouse_up(250, 440);
    int l, t, r, b;
    XPGetWidgetGeometry(w[2], &l, &t, &r, &b);
    EXPECT_THAT((std::vector<int>{l, t, r, b}), ElementsAre(340, 380, 440, 360));
    EXPECT_EQ(host_.windows().info(XPGetWidgetUnderlyingWindow(w[0]))->geometry,
              (xphost::Rect{150, 450, 450, 300}));
}

TEST_F(Widgets, AClickInATextFieldPutsTheCaretBetweenTheGlyphsItHits) {
    // The proportional font: 'i' takes 4 boxels, 'M' 6; the text starts 3 in from the edge.
    XPWidgetID field = make("iiMM", 190, 470, 390, 450, nullptr, xpWidgetClass_TextField);
    struct Case {
        int dx;
        intptr_t caret;
    } cases[] = {{1, 0}, {3, 1}, {7, 2}, {10, 2}, {13, 3}, {17, 4}, {150, 4}};
    // The glyph edges of "iiMM" lie at 0, 4, 8, 14 and 20, and the caret goes to the nearer edge.
    // A click at 10 is short of the first M's middle, 11, and gives 2; 13 is past it and gives 3.
    // At 17, exactly the middle of the second M, it goes right, and far beyond the text it stays
    // at 4.
    for (const Case& c : cases) {
        click(193 + c.dx, 460);
        // Start and end are both checked because a plain click must leave a bare caret, not a
        // selection.
        EXPECT_EQ(XPGetWidgetProperty(field, xpProperty_EditFieldSelStart, nullptr), c.caret)
            << c.dx;
        EXPECT_EQ(XPGetWidgetProperty(field, xpProperty_EditFieldSelEnd, nullptr), c.caret) << c.dx;
    }
}

TEST_F(Widgets, FocusGoesUpToTheFirstTakerAndBackToTheSimulator) {
    XPWidgetID root = make("root", 0, 400, 400, 0, nullptr);
    XPWidgetID field = make("field", 10, 390, 200, 370, root, xpWidgetClass_TextField);
    XPWidgetID caption = make("caption", 10, 300, 200, 280, root, xpWidgetClass_Caption);
    // Neither the caption nor the root above it accepts the keyboard, so the request ends with no
    // widget focused.
    EXPECT_EQ(XPSetKeyboardFocus(caption), nullptr);
    EXPECT_EQ(XPSetKeyboardFocus(field), field);
    // Disabling a field does not take the keyboard from it, but once it has let go, it refuses to
    // take it again.
    XPSetWidgetProperty(field, xpProperty_Enabled, 0);
    EXPECT_EQ(XPGetWidgetWithFocus(), field);
    XPLoseKeyboardFocus(field);
    EXPECT_EQ(XPGetWidgetWithFocus(), nullptr);
    EXPECT_EQ(XPSetKeyboardFocus(field), nullptr);
    // Another window taking the keyboard takes it from the widget too.
    XPSetWidgetProperty(field, xpProperty_Enabled, 1);
    XPSetKeyboardFocus(field);
    // No widget function is called here, so the widget side has to learn of the loss through its
    // window.
    XPLMTakeKeyboardFocus(nullptr);
    EXPECT_EQ(XPGetWidgetWithFocus(), nullptr);
    // Hiding the window around the focused widget gives the keyboard back.
    XPSetKeyboardFocus(field);
    XPHideWidget(root);
    EXPECT_EQ(XPGetWidgetWithFocus(), nullptr);
    EXPECT_FALSE(XPLMHasKeyboardFocus(XPGetWidgetUnderlyingWindow(root)));
}

TEST_F(Widgets, AnUnloadedPluginsWidgetsAreNeverCalledAgain) {
    const XPLMPluginID id = host_.plugins().add_fake({"p", "/p.xpl", "test.p", ""});
    // Created in the plug-in's name, so the window belongs to it and goes when it is dropped.
    // record() plays the part of code that is gone after the unload.
    XPWidgetID field = host_.call_as(id, [&] {
        XPWidgetID root = make("left", 0, 400, 400, 0, nullptr);
        return make("field", 10, 390, 200, 370, root, xpWidgetClass_TextField);
    });
    ASSERT_EQ(XPSetKeyboardFocus(field), field);
    // Unloaded without destroying its widgets: the host takes its windows away.
    host_.drop_plugin(id);
    // Messages sent during the unload itself are not counted; what matters is that none come
    // afterwards.
    SEEN.clear();
    XPWidgetID other = make("other", 500, 400, 900, 0, nullptr, xpWidgetClass_TextField);
    // Moving focus would normally tell the previous holder that it lost the keyboard, a message
    // record() notes. The dead field must not be told.
    EXPECT_EQ(XPSetKeyboardFocus(other), other);
    // With HANDLE at 0 a live widget would answer 0 too, so the proof that nothing was called is
    // the empty SEEN.
    EXPECT_EQ(XPSendMessageToWidget(field, xpMsg_UserStart + 1, xpMode_UpChain, 0, 0), 0);
    EXPECT_TRUE(SEEN.empty());
}

TEST(TextEdit, KeysChangeTextAndSelection) {
    using xpwidgets::KeyResult;
    struct Case {
        const char* what;
        // Text, selection start, selection end. The ends may come reversed or out of range: 3 and
        // 1 act as 1 to 3, and 9 and -4 are held to the text's bounds, which selects all of "ab".
        xpwidgets::TextEdit before;
        char key;
        int vkey;
        XPLMKeyFlags flags;
        // 0 means no limit on the length.
        int max;
        xpwidgets::TextEdit after;
        // Changed is also the answer for a backspace at the start, where the text stays as it was.
        // A character refused by a full field gives Moved, not Ignored, so the key still counts as
        // used.
        KeyResult result;
    } cases[] = {
        {"types at the caret",
         {"ac", 1, 1},
         'b',
         XPLM_VK_B,
         xplm_DownFlag,
         0,
         {"abc", 2, 2},
         KeyResult::Changed},
        {"replaces the selection",
         {"abcd", 1, 3},
         'x',
         XPLM_VK_X,
         xplm_DownFlag,
         0,
         {"axd", 2, 2},
         KeyResult::Changed},
        {"backspace at the start",
         {"ab", 0, 0},
         8,
         XPLM_VK_BACK,
         xplm_DownFlag,
         0,
         {"ab", 0, 0},
         KeyResult::Changed},
        {"backspace",
         {"ab", 2, 2},
         8,
         XPLM_VK_BACK,
         xplm_DownFlag,
         0,
         {"a", 1, 1},
         KeyResult::Changed},
        {"delete the selection",
         {"abcd", 3, 1},
         127,
         XPLM_VK_DELETE,
         xplm_DownFlag,
         0,
         {"ad", 1, 1},
         KeyResult::Changed},
        {"left at the start",
         {"ab", 0, 0},
         0,
         XPLM_VK_LEFT,
         xplm_DownFlag,
         0,
         {"ab", 0, 0},
         KeyResult::Moved},
        {"end", {"abc", 0, 0}, 0, XPLM_VK_END, xplm_DownFlag, 0, {"abc", 3, 3}, KeyResult::Moved},
        {"full", {"abc", 3, 3}, 'd', XPLM_VK_D, xplm_DownFlag, 3, {"abc", 3, 3}, KeyResult::Moved},
        {"a selection out of range",
         {"ab", 9, -4},
         'z',
         XPLM_VK_Z,
         xplm_DownFlag,
         0,
         {"z", 1, 1},
         KeyResult::Changed},
        {"key up", {"ab", 2, 2}, 'c', XPLM_VK_C, xplm_UpFlag, 0, {"ab", 2, 2}, KeyResult::Ignored},
        {"with ctrl",
         {"ab", 2, 2},
         'c',
         XPLM_VK_C,
         xplm_DownFlag | xplm_ControlFlag,
         0,
         {"ab", 2, 2},
         KeyResult::Ignored},
        {"return",
         {"ab", 2, 2},
         13,
         XPLM_VK_RETURN,
         xplm_DownFlag,
         0,
         {"ab", 2, 2},
         KeyResult::Ignored},
    };
    for (Case& c : cases) {
        xpwidgets::TextEdit e = c.before;
        // The arguments take the flags before the virtual key, the reverse of the table's order.
        EXPECT_EQ(xpwidgets::edit_text(e, c.key, c.flags, static_cast<char>(c.vkey), c.max),
                  c.result)
            << c.what;
        EXPECT_EQ(e.text, c.after.text) << c.what;
        EXPECT_EQ(e.sel_start, c.after.sel_start) << c.what;
        EXPECT_EQ(e.sel_end, c.after.sel_end) << c.what;
    }
}

TEST(TrackMetrics, ThumbPlacement) {
    struct Case {
        const char* what;
        int x2, y2, min, max, value;
        XPTrackStyle style;
        // The five lengths after the direction add up to the track's length. For the scroll bar,
        // 200 less two buttons of 20 and a thumb of 20 leaves 140 to share between the pages: all
        // above the thumb at value 0, all below it at 100. A value of 900 is held to the maximum.
        // An empty range puts the thumb at the start, and progress at 5 of 10 fills 100 of 200
        // with no thumb.
        xpwidgets::TrackMetrics m;
    } cases[] = {
        {"scroll bar at the start",
         200,
         20,
         0,
         100,
         0,
         xpTrack_ScrollBar,
         {false, 20, 0, 20, 140, 20}},
        {"scroll bar at the end",
         200,
         20,
         0,
         100,
         100,
         xpTrack_ScrollBar,
         {false, 20, 140, 20, 0, 20}},
        {"value past the end",
         200,
         20,
         0,
         100,
         900,
         xpTrack_ScrollBar,
         {false, 20, 140, 20, 0, 20}},
        {"empty range", 200, 20, 5, 5, 5, xpTrack_Slider, {false, 0, 0, 20, 180, 0}},
        {"vertical progress", 20, 200, 0, 10, 5, xpTrack_Progress, {true, 0, 100, 0, 100, 0}},
    };
    for (const Case& c : cases) {
        // The track starts at 0, 0, so x2 and y2 are its width and height; the 20 by 200 case
        // comes out vertical.
        const auto m = xpwidgets::track_metrics(0, 0, c.x2, c.y2, c.min, c.max, c.value, c.style);
        EXPECT_EQ(m.vertical, c.m.vertical) << c.what;
        EXPECT_EQ(m.down_button, c.m.down_button) << c.what;
        EXPECT_EQ(m.down_page, c.m.down_page) << c.what;
        EXPECT_EQ(m.thumb, c.m.thumb) << c.what;
        EXPECT_EQ(m.up_page, c.m.up_page) << c.what;
        EXPECT_EQ(m.up_button, c.m.up_button) << c.what;
    }
}

} // namespace
