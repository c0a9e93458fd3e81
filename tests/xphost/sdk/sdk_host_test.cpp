// The rest of the SDK in the stand-in host, through its C functions: legacy flight loops, shared
// data, draw phases, keys, coordinates, text, files, symbols, neutral answers, planes, camera.
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/drawing.h"
#include "xphost/src/desktop/legacy_display.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/flight_loops.h"
#include "xphost/src/sim/planes.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/shared_data.h"

#include "tests/xphost/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Exercises the SDK's C functions against a host built inside the test process: a test makes a
// host, calls the functions as a plug-in would, steps frames and compares what the callbacks
// recorded. Callbacks record through their refcon, or through DRAW_LOG for the phase order. Where
// ownership matters, call_as runs a lambda as a given plug-in; calls made outside it count as the
// simulator's own. Drawing needs a GL context, so where Render::instance() is null the tests that
// depend on it skip or expect no draws.
xphost::Host make_host(int version = 12100) {
    xphost::HostOptions o = xphost_test::bare_host();
    o.xp_version = version;
    return xphost::Host(o);
}

// Counts lines, not occurrences: each comparison adds 0 or 1, so a line holding the text twice
// still counts once.
int log_count(const xphost::Host& host, const std::string& text) {
    int n = 0;
    for (const std::string& line : host.log_lines())
        n += line.find(text) != std::string::npos;
    return n;
}

// ---- Legacy flight loops ----

struct Ticks {
    // The counter passed to each call, which in these tests equals the number of the frame it ran
    // in.
    std::vector<int> cycles;
};
// Returns half a second whatever interval it was registered with, so from its second call on a
// loop runs every 30 frames.
float count_tick(float, float, int counter, void* refcon) {
    static_cast<Ticks*>(refcon)->cycles.push_back(counter);
    return 0.5f;
}

TEST(LegacyFlightLoops, RegisterRescheduleAndUnregisterByCallbackAndRefcon) {
    xphost::Host host = make_host();
    Ticks a, b;
    XPLMRegisterFlightLoopCallback(count_tick, 0.25f, &a);
    // A negative interval counts frames, not seconds: -2 runs on frame 2, and the returned 0.5 s
    // then leads to frame 32.
    XPLMRegisterFlightLoopCallback(count_tick, -2.0f, &b);
    // Registering again names the same loop and only reschedules it.
    XPLMRegisterFlightLoopCallback(count_tick, 0.25f, &a);
    // Three registrations make two loops. The callback is the same throughout, so the refcon is
    // what tells a from b.
    EXPECT_EQ(host.flight_loops().count(), 2);
    host.run_frames(60);
    // 0.25 s first, then the callback's 0.5 s: frames 15, 45; b every 30 frames after frame 2.
    EXPECT_THAT(a.cycles, ElementsAre(15, 45));
    EXPECT_THAT(b.cycles, ElementsAre(2, 32));
    // The 1 makes the interval relative to now. The next call moves from frame 75 to frame 61.
    XPLMSetFlightLoopCallbackInterval(count_tick, -1.0f, 1, &a);
    host.run_frames(1);
    EXPECT_EQ(a.cycles.back(), 61);
    XPLMUnregisterFlightLoopCallback(count_tick, &a);
    host.run_frames(60);
    // The three calls are 15, 45 and 61. Still registered, the loop would have run again at frame
    // 91, inside these 60 frames.
    EXPECT_EQ(a.cycles.size(), 3u);
    EXPECT_EQ(host.flight_loops().count(), 1);
}

TEST(LegacyFlightLoops, UnloadingThePluginDropsItsLoops) {
    xphost::Host host = make_host();
    const XPLMPluginID id = host.plugins().add_fake({"p", "/p.xpl", "test.p", ""});
    Ticks t;
    // Registering inside call_as gives the loop an owner, which is what lets drop_plugin find it.
    host.call_as(id, [&] { XPLMRegisterFlightLoopCallback(count_tick, -1.0f, &t); });
    host.run_frames(2);
    EXPECT_EQ(t.cycles.size(), 1u);
    host.drop_plugin(id);
    // It would run again at frame 31.
    host.run_frames(60);
    EXPECT_EQ(t.cycles.size(), 1u);
    // Another plug-in's loop with the same callback and refcon is its own.
    host.call_as(id, [&] { XPLMUnregisterFlightLoopCallback(count_tick, &t); });
    // The loop went with its plug-in, so the late unregister finds nothing and the count stays 0.
    EXPECT_EQ(host.flight_loops().count(), 0);
}

// ---- Shared data ----

struct Heard {
    int calls = 0;
    // When set, the callback writes to this dataref, which makes a write from inside a
    // notification.
    XPLMDataRef rewrite = nullptr;
};
void heard(void* refcon) {
    auto* h = static_cast<Heard*>(refcon);
    // Counted before the write below, so a nested round would show as a second call.
    ++h->calls;
    // A sharer writing back from its callback must not start an endless round.
    if (h->rewrite)
        XPLMSetDatai(h->rewrite, 7);
}

TEST(SharedData, EverySharerHearsEveryWrite) {
    xphost::Host host = make_host();
    Heard one, two;
    ASSERT_EQ(XPLMShareData("test/shared/value", xplmType_Int, heard, &one), 1);
    ASSERT_EQ(XPLMShareData("test/shared/value", xplmType_Int, heard, &two), 1);
    XPLMDataRef ref = XPLMFindDataRef("test/shared/value");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(XPLMCanWriteDataRef(ref), 1);
    two.rewrite = ref;
    XPLMSetDatai(ref, 3);
    // Writing 3 tells both sharers, and the second writes 7 from inside its callback. That value
    // is kept, yet both counts stay at 1, so the nested write starts no round of its own.
    EXPECT_EQ(XPLMGetDatai(ref), 7);
    EXPECT_EQ(one.calls, 1);
    EXPECT_EQ(two.calls, 1);
    EXPECT_EQ(XPLMUnshareData("test/shared/value", xplmType_Int, heard, &one), 1);
    // A sharer is named by callback and refcon together; once removed, the same pair has no match
    // and the answer is 0.
    EXPECT_EQ(XPLMUnshareData("test/shared/value", xplmType_Int, heard, &one), 0);
    two.rewrite = nullptr;
    XPLMSetDatai(ref, 4);
    EXPECT_EQ(one.calls, 1);
    // The second sharer hears the new write while the first stays at 1, so removing one leaves the
    // other in place.
    EXPECT_EQ(two.calls, 2);
    // The dataref outlives its sharers.
    EXPECT_EQ(XPLMUnshareData("test/shared/value", xplmType_Int, heard, &two), 1);
    EXPECT_EQ(XPLMGetDatai(XPLMFindDataRef("test/shared/value")), 4);
}

TEST(SharedData, WhatCannotBeShared) {
    xphost::Host host = make_host();
    // Defined through the host itself and not through XPLMShareData, so a plug-in must not be able
    // to join it as a sharer.
    host.datarefs().define("test/host/owned", xphost::DataType::Int, true);
    ASSERT_EQ(XPLMShareData("test/shared/f", xplmType_Float, nullptr, nullptr), 1);
    struct Case {
        const char* what;
        const char* name;
        XPLMDataTypeID type;
    } cases[] = {
        {"the simulator's own dataref", "test/host/owned", xplmType_Int},
        {"shared before with another type", "test/shared/f", xplmType_Int},
        {"no type", "test/shared/none", xplmType_Unknown},
        {"no name", "", xplmType_Int},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XPLMShareData(c.name, c.type, nullptr, nullptr), 0) << c.what;
    EXPECT_EQ(XPLMShareData(nullptr, xplmType_Int, nullptr, nullptr), 0);
    // A mask is accepted when it includes the type first shared: Float is among these bits, while
    // the Int asked for in the table is not.
    EXPECT_EQ(XPLMShareData("test/shared/f", xplmType_Float | xplmType_Double, nullptr, nullptr),
              1);
}

TEST(SharedData, ArraysGrowOnWriteButNeverPastTheCap) {
    xphost::Host host = make_host();
    ASSERT_EQ(XPLMShareData("test/shared/array", xplmType_FloatArray, nullptr, nullptr), 1);
    XPLMDataRef ref = XPLMFindDataRef("test/shared/array");
    float values[3] = {1, 2, 3};
    // Three values at offset 2 grow the empty array to 2 + 3 = 5 elements, and the two skipped
    // ones read as zero.
    XPLMSetDatavf(ref, values, 2, 3);
    // A null buffer asks for the size and copies nothing.
    EXPECT_EQ(XPLMGetDatavf(ref, nullptr, 0, 0), 5);
    float out[5] = {};
    EXPECT_EQ(XPLMGetDatavf(ref, out, 0, 5), 5);
    EXPECT_THAT(out, ElementsAre(0, 0, 1, 2, 3));
    // An offset of two billion must not allocate that much: the size stops at MAX_ARRAY_SIZE. The
    // negative offset on the next line must not change it either.
    XPLMSetDatavf(ref, values, 2'000'000'000, 3);
    XPLMSetDatavf(ref, values, -1, 3);
    EXPECT_EQ(XPLMGetDatavf(ref, nullptr, 0, 0),
              static_cast<int>(xphost::SharedData::MAX_ARRAY_SIZE));
}

// ---- Datarefs by index ----

TEST(DatarefList, IndicesStayAndNewOnesComeLast) {
    xphost::Host host = make_host();
    // Indices are taken relative to this count, so the test does not depend on how many datarefs
    // the host defines itself.
    const int before = XPLMCountDataRefs();
    // The names are shared in reverse alphabetical order, so a list sorted by name would fail the
    // checks below.
    ASSERT_EQ(XPLMShareData("test/list/zzz", xplmType_Int, nullptr, nullptr), 1);
    ASSERT_EQ(XPLMShareData("test/list/aaa", xplmType_Double, nullptr, nullptr), 1);
    ASSERT_EQ(XPLMCountDataRefs(), before + 2);
    // The last slot starts as a non-null value. Three are asked for and two exist, so it shows
    // that the slots past the end are set to null.
    XPLMDataRef refs[3] = {nullptr, nullptr, reinterpret_cast<XPLMDataRef>(1)};
    XPLMGetDataRefsByIndex(before, 3, refs);
    EXPECT_EQ(refs[0], XPLMFindDataRef("test/list/zzz"));
    EXPECT_EQ(refs[1], XPLMFindDataRef("test/list/aaa"));
    EXPECT_EQ(refs[2], nullptr);
    XPLMDataRefInfo_t info{};
    // The caller states the size of its block before the call; the host uses it to decide whether
    // it can fill the block.
    info.structSize = sizeof info;
    XPLMGetDataRefInfo(refs[1], &info);
    EXPECT_STREQ(info.name, "test/list/aaa");
    EXPECT_EQ(info.type, xplmType_Double);
    EXPECT_EQ(info.writable, 1);
    // A block of an unknown size is left alone.
    XPLMDataRefInfo_t small{};
    small.structSize = 4;
    XPLMGetDataRefInfo(refs[1], &small);
    // The name is still null from the initializer, so nothing was written.
    EXPECT_EQ(small.name, nullptr);
}

// ---- Draw callbacks ----

std::vector<std::string>* DRAW_LOG = nullptr;
// Logs the phase number with b for before or a for after, as in "50b". DRAW_LOG must point to a
// live vector for as long as this is registered and frames run.
int log_phase(XPLMDrawingPhase phase, int before, void*) {
    DRAW_LOG->push_back(std::to_string(phase) + (before ? "b" : "a"));
    return 1;
}
void log_window(XPLMWindowID, void*) {
    DRAW_LOG->push_back("window");
}
int unregister_self(XPLMDrawingPhase phase, int before, void* refcon) {
    ++*static_cast<int*>(refcon);
    // Phase, flag and refcon must match the registration. The removal happens while the host is in
    // the middle of calling its callbacks, which is the case being tested.
    XPLMUnregisterDrawCallback(unregister_self, phase, before, refcon);
    return 1;
}

TEST(DrawCallbacks, PhasesRunInOrderAroundTheWindows) {
    if (!xphost::Render::instance())
        GTEST_SKIP() << "no GL context";
    struct Case {
        int version;
        std::vector<std::string> order;
    } cases[] = {
        {12100, {"31b", "31a", "40b", "40a", "50b", "window", "50a", "55b", "55a"}},
        {11550,
         {"0b", "0a", "25b", "25a", "31b", "31a", "40b", "40a", "50b", "window", "50a", "55b",
          "55a"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own host, so callbacks of one version do not carry over to the next.
        xphost::Host host = make_host(c.version);
        std::vector<std::string> seen;
        DRAW_LOG = &seen;
        // Every phase accepts a registration, but not every one is called: version 12100 leaves
        // out 0 and 25, which 11550 still runs, and the local map phase appears in neither list.
        for (XPLMDrawingPhase phase :
             {xplm_Phase_FirstScene, xplm_Phase_Airplanes, xplm_Phase_Modern3D, xplm_Phase_Panel,
              xplm_Phase_Window, xplm_Phase_LastCockpit, xplm_Phase_LocalMap2D})
            for (int before : {1, 0})
                EXPECT_EQ(XPLMRegisterDrawCallback(log_phase, phase, before, nullptr), 1);
        // A visible window is needed for "window" to appear in the log, between 50b and 50a.
        XPLMCreateWindow_t params{};
        params.structSize = sizeof params;
        params.left = 10, params.top = 100, params.right = 100, params.bottom = 10;
        params.visible = 1;
        params.drawWindowFunc = log_window;
        params.layer = xplm_WindowLayerFloatingWindows;
        XPLMCreateWindowEx(&params);
        host.run_frame();
        EXPECT_EQ(seen, c.order) << c.version;
        EXPECT_EQ(XPLMUnregisterDrawCallback(log_phase, xplm_Phase_Window, 1, nullptr), 1);
        EXPECT_EQ(XPLMUnregisterDrawCallback(log_phase, xplm_Phase_Window, 1, nullptr), 0);
        // The vector goes away at the end of this pass, so the global must not keep pointing at
        // it.
        DRAW_LOG = nullptr;
    }
}

TEST(DrawCallbacks, ACallbackMayUnregisterItselfAndIsNotCalledAgain) {
    xphost::Host host = make_host();
    int calls = 0;
    XPLMRegisterDrawCallback(unregister_self, xplm_Phase_Window, 0, &calls);
    host.run_frames(3);
    // With a GL context the callback runs in the first of three frames and removes itself. Without
    // one no phase runs, so there are 0 calls and the callback is still registered.
    EXPECT_EQ(calls, xphost::Render::instance() ? 1 : 0);
    EXPECT_EQ(host.drawing().count(), xphost::Render::instance() ? 0 : 1);
}

// ---- Text, the dark box and the old window call ----

int draw_overlay(XPLMDrawingPhase, int, void*) {
    // Edges come as left, top, right, bottom with y growing upwards: x from 100 to 400, y from 200
    // to 300.
    XPLMDrawTranslucentDarkBox(100, 300, 400, 200);
    float white[3] = {1, 1, 1};
    char text[] = "HHHH";
    XPLMDrawString(white, 110, 260, text, nullptr, xplmFont_Basic);
    char words[] = "Mi Mi";
    // One pixel is narrower than either word, so the text breaks at its space into two lines of
    // "Mi".
    int wrap = 1;
    XPLMDrawString(white, 200, 240, words, &wrap, xplmFont_Proportional);
    return 1;
}

TEST(Graphics, DarkBoxAndStringsAreDrawnInTheWindowPhase) {
    xphost::Render* render = xphost::Render::instance();
    if (!render)
        GTEST_SKIP() << "no GL context";
    xphost::Host host = make_host();
    XPLMRegisterDrawCallback(draw_overlay, xplm_Phase_Window, 0, nullptr);
    host.run_frame();
    render->finish();
    // Both samples lie on the row y = 220: x = 600 is outside the box and x = 300 inside it, clear
    // of the text.
    const auto ground = render->pixel(600, 220);
    const auto box = render->pixel(300, 220);
    // Compared with the ground and not with a fixed colour: if the ground's channels add up to
    // 300, the box must stay below 200.
    EXPECT_LT(box[0] + box[1] + box[2], (ground[0] + ground[1] + ground[2]) * 2 / 3);
    // 'H' has its left column lit from the bottom row up.
    int width = 0, height = 0;
    XPLMGetFontDimensions(xplmFont_Basic, &width, &height, nullptr);
    // Halfway up a line height of 10 this is y = 265, on the left stroke of the first 'H' at x =
    // 110.
    const auto stroke = render->pixel(110, 260 + height / 2);
    EXPECT_GT(stroke[0], 200);
    EXPECT_GT(stroke[2], 200);
    EXPECT_FLOAT_EQ(XPLMMeasureString(xplmFont_Basic, "HHHH", 4), 4.0f * width);
    // Wrapped: two lines a line height apart; in each the 'i' starts where the 'M' is measured
    // to end.
    auto lit = [&](int x, int y) {
        // Three channels reach 765 at most, so a sum over 600 means close to white.
        const auto p = render->pixel(x, y);
        return p[0] + p[1] + p[2] > 600;
    };
    // An 'M' measures 6, five lit columns and a blank one. So x = 205 is the gap and x = 206
    // starts the 'i', on the rows 240 and 230.
    const int m = static_cast<int>(XPLMMeasureString(xplmFont_Proportional, "M", 1));
    for (int bottom : {240, 240 - height}) {
        EXPECT_TRUE(lit(200, bottom)) << "M's left leg at " << bottom;
        EXPECT_FALSE(lit(200 + m - 1, bottom)) << "the gap after M at " << bottom;
        EXPECT_TRUE(lit(200 + m, bottom)) << "i's foot at " << bottom;
    }
}

struct Clicks {
    std::vector<XPLMMouseStatus> statuses;
    int draws = 0;
};
void count_draw(XPLMWindowID, void* refcon) {
    ++static_cast<Clicks*>(refcon)->draws;
}
int take_click(XPLMWindowID, int, int, XPLMMouseStatus status, void* refcon) {
    static_cast<Clicks*>(refcon)->statuses.push_back(status);
    // 1 claims the click, so the release is delivered to this window as well.
    return 1;
}

TEST(Graphics, TheOldWindowCallMakesAnUndecoratedOverlayWindow) {
    xphost::Host host = make_host();
    Clicks clicks;
    XPLMWindowID id =
        XPLMCreateWindow(50, 400, 250, 300, 1, count_draw, nullptr, take_click, &clicks);
    ASSERT_NE(id, nullptr);
    // The lookup may find no window, so the result is checked before it is read.
    const auto info = host.windows().info(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->layer, xplm_WindowLayerFlightOverlay);
    EXPECT_EQ(info->decoration, xplm_WindowDecorationNone);
    EXPECT_EQ(info->geometry, (xphost::Rect{50, 400, 250, 300}));
    EXPECT_EQ(XPLMGetWindowRefCon(id), &clicks);
    // The point lies inside the window, which spans x 50 to 250 and y 300 to 400.
    EXPECT_TRUE(host.windows().mouse_down(100, 350));
    host.windows().mouse_up(100, 350);
    EXPECT_THAT(clicks.statuses, ElementsAre(xplm_MouseDown, xplm_MouseUp));
    host.run_frame();
    EXPECT_EQ(clicks.draws, xphost::Render::instance() ? 1 : 0);
}

TEST(Graphics, NumbersAndWrappedLines) {
    struct NumberCase {
        double value;
        // The digits are a minimum before the point, filled with zeros: 42.5 with 3 gives 042.5,
        // while 12345 with 2 keeps its five digits. Out-of-range values are brought within limits:
        // -5 still shows one digit, and 99 decimals come out as fewer.
        int digits, decimals;
        // Asks for a plus sign; a minus is shown regardless, as -7.25 does with false.
        bool sign;
        const char* text;
    } numbers[] = {
        {42.5, 3, 1, true, "+042.5"},
        {42.5, 3, 1, false, "042.5"},
        {-7.25, 2, 2, false, "-07.25"},
        {3.0, 1, 0, false, "3"},
        {12345.0, 2, 0, false, "12345"},
        {NAN, 3, 1, false, "nan"},
        {1.0, -5, 99, false, "1.0000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const NumberCase& c : numbers)
        EXPECT_EQ(xphost::format_number(c.value, c.digits, c.decimals, c.sign), c.text) << c.value;
    // Widths in digits of the font; narrow letters fit more of them in the proportional one.
    struct WrapCase {
        XPLMFontID font;
        const char* text;
        int chars;
        std::vector<std::string_view> lines;
    } wraps[] = {
        {xplmFont_Basic, "one two three", 7, {"one two", "three"}},
        {xplmFont_Basic, "one two three", 100, {"one two three"}},
        {xplmFont_Basic, "unbreakable words", 4, {"unbreakable", "words"}},
        {xplmFont_Basic, "", 4, {""}},
        {xplmFont_Basic, "ill ill ill", 7, {"ill ill", "ill"}},
        {xplmFont_Proportional, "ill ill ill", 7, {"ill ill ill"}},
        {xplmFont_Proportional, "MMMM MMMM", 7, {"MMMM", "MMMM"}},
    };
    for (const WrapCase& c : wraps) {
        int width = 0;
        XPLMGetFontDimensions(c.font, &width, nullptr, nullptr);
        // Seven characters of the basic font at 6 pixels make 42, exactly the width of "one two",
        // so a line may fill the limit. A word wider than the limit stays whole, and an empty text
        // gives one empty line.
        const int px = c.chars * width;
        EXPECT_EQ(xphost::wrap_lines(c.font, c.text, &px), c.lines) << c.text;
    }
    // A null width means no wrapping.
    EXPECT_EQ(xphost::wrap_lines(xplmFont_Basic, "no width", nullptr),
              std::vector<std::string_view>{"no width"});
}

// The simulator's lines are about 10 pixels apart; text laid out by the height it answers must
// fit in it with room to spare, and a proportional font is measured glyph by glyph.
TEST(Graphics, FontsAnswerTheSimulatorsLineHeightAndMeasureWhatTheyDraw) {
    for (XPLMFontID font : {xplmFont_Basic, xplmFont_Proportional, xplmFont_Led}) {
        // The -1 makes an answer of 0 for digits_only visible as a real write.
        int width = 0, height = 0, digits_only = -1;
        XPLMGetFontDimensions(font, &width, &height, &digits_only);
        EXPECT_EQ(height, 10) << font;
        EXPECT_LT(xphost::Render::GLYPH_HEIGHT, height) << "a blank row between lines";
        EXPECT_GT(width, 0) << font;
        EXPECT_EQ(digits_only, 0) << font;
        // The width a font reports is that of its digits, for the proportional font too, where
        // other letters may differ.
        EXPECT_FLOAT_EQ(XPLMMeasureString(font, "0000", 4), 4.0f * width) << "digits: " << font;
    }
    struct Case {
        XPLMFontID font;
        const char* text;
        // The count is an upper bound: "MM\0MM" with 5 stops at the terminator and measures 2 x 6
        // = 12. A negative count measures nothing.
        int count;
        float width;
    } cases[] = {
        {xplmFont_Basic, "iiii", 4, 24.0f},
        {xplmFont_Basic, "MMMM", 4, 24.0f},
        {xplmFont_Basic, "MMMM", 2, 12.0f},
        {xplmFont_Basic, "MM\0MM", 5, 12.0f},
        {xplmFont_Basic, "MMMM", -3, 0.0f},
        {xplmFont_Basic, nullptr, 4, 0.0f},
        // 'i' lights three columns, 'M' five, a space none; each takes one more.
        {xplmFont_Proportional, "iiii", 4, 16.0f},
        {xplmFont_Proportional, "MMMM", 4, 24.0f},
        {xplmFont_Proportional, "i i", 3, 11.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(XPLMMeasureString(c.font, c.text, c.count), c.width)
            << c.font << " " << (c.text ? c.text : "null") << " " << c.count;
    // Null colour and null text must simply return; there is nothing to compare, so a crash is the
    // failure.
    XPLMDrawString(nullptr, 0, 0, nullptr, nullptr, xplmFont_Basic);
}

// ---- Keys ----

struct Keys {
    // The flags of each event in order of arrival, so that down and up can be told apart.
    std::vector<int> sniffed;
    int eat = 0;
    int hot = 0;
    int window_keys = 0;
};
int sniffer(char, XPLMKeyFlags flags, char, void* refcon) {
    auto* k = static_cast<Keys*>(refcon);
    k->sniffed.push_back(flags);
    // 0 eats the key and 1 lets it go on to the windows.
    return k->eat ? 0 : 1;
}
void hot_key(void* refcon) {
    ++static_cast<Keys*>(refcon)->hot;
}
void window_key(XPLMWindowID, char, XPLMKeyFlags, char, void* refcon, int losing) {
    // Losing the focus arrives through this same callback and is not a key, so it is left out of
    // the count.
    if (!losing)
        ++static_cast<Keys*>(refcon)->window_keys;
}

TEST(Keys, SniffersBeforeTheWindowsThenTheFocusedWindowThenHotKeys) {
    xphost::Host host = make_host();
    Keys k;
    XPLMHotKeyID f8 = XPLMRegisterHotKey(XPLM_VK_F8, xplm_DownFlag, "toggle", hot_key, &k);
    ASSERT_NE(f8, nullptr);
    // The press carries neither the down nor the up flag; press_key sends both events itself, as
    // the sniffer sees further down.
    const xphost::KeyPress press{0, static_cast<char>(XPLM_VK_F8), 0};
    // No window has the focus: the hot key takes the down.
    EXPECT_TRUE(host.windows().press_key(press));
    EXPECT_EQ(k.hot, 1);
    // A plug-in's simulated press goes the same way.
    XPLMSimulateKeyPress(xplm_KeyTypeVirtual, XPLM_VK_F8);
    EXPECT_EQ(k.hot, 2);
    // With shift the combination differs.
    EXPECT_FALSE(host.windows().press_key({0, static_cast<char>(XPLM_VK_F8), xplm_ShiftFlag}));
    EXPECT_EQ(k.hot, 2);
    // A focused window gets the keys, the hot key does not.
    XPLMCreateWindow_t params{};
    params.structSize = sizeof params;
    params.visible = 1;
    params.handleKeyFunc = window_key;
    params.refcon = &k;
    XPLMWindowID w = XPLMCreateWindowEx(&params);
    XPLMTakeKeyboardFocus(w);
    host.windows().press_key(press);
    // One press reaches the focused window as two events, down and up.
    EXPECT_EQ(k.window_keys, 2);
    EXPECT_EQ(k.hot, 2);
    // A sniffer before the windows sees both events and can eat them.
    EXPECT_EQ(XPLMRegisterKeySniffer(sniffer, 1, &k), 1);
    k.eat = 1;
    host.windows().press_key(press);
    EXPECT_THAT(k.sniffed, ElementsAre(xplm_DownFlag, xplm_UpFlag));
    // Still 2: both events stopped at the sniffer before the window saw them.
    EXPECT_EQ(k.window_keys, 2);
    EXPECT_EQ(XPLMUnregisterKeySniffer(sniffer, 1, &k), 1);
    EXPECT_EQ(XPLMUnregisterKeySniffer(sniffer, 1, &k), 0);
    // The combination can change; the info reports it.
    XPLMSetHotKeyCombination(f8, XPLM_VK_F9, xplm_DownFlag | xplm_ControlFlag);
    char vkey = 0;
    XPLMKeyFlags flags = 0;
    char description[512] = "";
    // A value that is neither the simulator's nor a plug-in's id, so the check shows that the
    // owner was written.
    XPLMPluginID owner = -5;
    XPLMGetHotKeyInfo(f8, &vkey, &flags, description, &owner);
    EXPECT_EQ(vkey, static_cast<char>(XPLM_VK_F9));
    EXPECT_EQ(flags, xplm_DownFlag | xplm_ControlFlag);
    EXPECT_STREQ(description, "toggle");
    // The hot key was registered outside call_as, so it belongs to the simulator itself.
    EXPECT_EQ(owner, XPLM_PLUGIN_XPLANE);
    EXPECT_EQ(XPLMCountHotKeys(), 1);
    EXPECT_EQ(XPLMGetNthHotKey(0), f8);
    // One hot key exists, so index 1 is past the end and gives null.
    EXPECT_EQ(XPLMGetNthHotKey(1), nullptr);
    XPLMUnregisterHotKey(f8);
    EXPECT_EQ(XPLMCountHotKeys(), 0);
}

TEST(Keys, VirtualKeyNames) {
    struct Case {
        int vkey;
        const char* name;
    } cases[] = {{XPLM_VK_A, "A"},
                 {XPLM_VK_7, "7"},
                 {XPLM_VK_F12, "F12"},
                 {XPLM_VK_RETURN, "RETURN"},
                 {XPLM_VK_NUMPAD3, "NUMPAD 3"},
                 {0x01, ""},
                 {0xFF, ""}};
    // Codes without a name give an empty string and not null. Where char is signed, 0xFF arrives
    // as -1, so the lookup must not use it as a plain index.
    for (const Case& c : cases)
        EXPECT_STREQ(XPLMGetVirtualKeyDescription(static_cast<char>(c.vkey)), c.name) << c.vkey;
}

int count_command(XPLMCommandRef, XPLMCommandPhase phase, void* refcon) {
    if (phase == xplm_CommandBegin)
        ++*static_cast<int*>(refcon);
    return 1;
}

TEST(Keys, KeyStrokesRunTheSimulatorsCommands) {
    xphost::Host host = make_host();
    int gear = 0;
    // Creating the command under the simulator's own name lets the gear key find it. The pause
    // command is not created here, so its key can only leave a line in the log.
    XPLMCommandRef ref = XPLMCreateCommand("sim/flight_controls/landing_gear_toggle", "Gear");
    XPLMRegisterCommandHandler(ref, count_command, 1, &gear);
    XPLMCommandKeyStroke(xplm_key_gear);
    EXPECT_EQ(gear, 1);
    XPLMCommandKeyStroke(xplm_key_pause);
    XPLMCommandKeyStroke(9999);
    EXPECT_TRUE(host.log_contains("sim/operation/pause_toggle is not a command of this world"));
    EXPECT_TRUE(host.log_contains("XPLMCommandKeyStroke 9999 has no command"));
}

// ---- Coordinates ----

TEST(Coordinates, FlatEarthRoundTripAndDirections) {
    // In local coordinates x points east, y up and z south, so one degree north is z = -111319.49.
    // A degree of longitude shrinks with the cosine of the origin's latitude: 111319.49 x cos(47)
    // is about 75919.7.
    const xphost::GeoPoint origin{47.0, 8.0, 0.0};
    struct Case {
        xphost::GeoPoint point;
        xphost::LocalPoint local;
    } cases[] = {
        {{47.0, 8.0, 0.0}, {0, 0, 0}},
        {{48.0, 8.0, 100.0}, {0, 100, -111319.49}},
        {{47.0, 9.0, -5.0}, {75919.7, -5, 0}},
        {{46.5, 7.5, 0.0}, {-37959.9, 0, 55659.7}},
    };
    for (const Case& c : cases) {
        const xphost::LocalPoint l = xphost::world_to_local(c.point, origin);
        // The table is rounded, so a metre of difference is allowed here; the way back must
        // restore the point to 1e-9.
        EXPECT_NEAR(l.x, c.local.x, 1.0) << c.point.latitude << " " << c.point.longitude;
        EXPECT_NEAR(l.y, c.local.y, 1e-9);
        EXPECT_NEAR(l.z, c.local.z, 1.0);
        const xphost::GeoPoint back = xphost::local_to_world(l, origin);
        EXPECT_NEAR(back.latitude, c.point.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.point.longitude, 1e-9);
        EXPECT_NEAR(back.altitude, c.point.altitude, 1e-9);
    }
}

TEST(Coordinates, TheSdkCallsUseTheTileUnderTheUserAndAcceptNullOutputs) {
    xphost::HostOptions options;
    options.load_world_plugins = false;
    xphost::Host host(options);
    // They start at 1, so an answer of 0 shows that the call wrote them.
    double x = 1, y = 1, z = 1;
    XPLMWorldToLocal(47.0, 8.0, 0.0, &x, &y, &z);
    EXPECT_NEAR(x, 0.0, 1e-6);
    EXPECT_NEAR(z, 0.0, 1e-6);
    double lat = 0, lon = 0, alt = 0;
    // East is +x and north is -z, so both latitude and longitude must grow, and y passes straight
    // through as the altitude.
    XPLMLocalToWorld(1000.0, 20.0, -1000.0, &lat, &lon, &alt);
    EXPECT_GT(lat, 47.0);
    EXPECT_GT(lon, 8.0);
    EXPECT_DOUBLE_EQ(alt, 20.0);
    XPLMWorldToLocal(47.0, 8.0, 0.0, nullptr, nullptr, nullptr);
    XPLMLocalToWorld(0, 0, 0, nullptr, nullptr, nullptr);
}

// ---- Files and symbols ----

TEST(Utilities, ExtractFileAndPath) {
    struct Case {
        const char* full;
        const char* path;
        const char* file;
    } cases[] = {{"/a/b/c.txt", "/a/b", "c.txt"}, {"c.txt", "c.txt", "c.txt"}, {"/a/", "/a", ""}};
    for (const Case& c : cases) {
        // The call cuts the string in place, so it needs a writable copy and not the literal.
        std::string buffer = c.full;
        char* file = XPLMExtractFileAndPath(buffer.data());
        EXPECT_STREQ(file, c.file) << c.full;
        // The last separator becomes a terminator, and c_str() reads up to it. "/a/b/c.txt" leaves
        // "/a/b" here, with the file name further on in the same buffer; "c.txt" has no separator
        // and stays whole.
        EXPECT_STREQ(buffer.c_str(), c.path) << c.full;
    }
    EXPECT_EQ(XPLMExtractFileAndPath(nullptr), nullptr);
}

TEST(Utilities, DirectoryContentsInPiecesThatFit) {
    xphost_test::TempDir dir;
    // Created out of order, so the checks below show that the listing is sorted.
    for (const char* name : {"b.txt", "a.txt", "ccc.txt"})
        std::ofstream(dir.path() / name) << "x";
    const std::string folder = dir.path().string();
    char names[64];
    // Pointers into the names buffer, so they hold good until the next call writes over it.
    char* indices[8];
    int total = -1, returned = -1;
    EXPECT_EQ(XPLMGetDirectoryContents(folder.c_str(), 0, names, sizeof names, indices, 8, &total,
                                       &returned),
              1);
    EXPECT_EQ(total, 3);
    ASSERT_EQ(returned, 3);
    EXPECT_STREQ(indices[0], "a.txt");
    EXPECT_STREQ(indices[2], "ccc.txt");
    // Room for one name only: the rest waits for the next call.
    EXPECT_EQ(XPLMGetDirectoryContents(folder.c_str(), 1, names, 8, indices, 8, &total, &returned),
              0);
    EXPECT_EQ(returned, 1);
    EXPECT_STREQ(indices[0], "b.txt");
    EXPECT_EQ(XPLMGetDirectoryContents((folder + "/missing").c_str(), 0, names, sizeof names,
                                       indices, 8, &total, &returned),
              0);
    // Both counts are reset and do not keep the values of the earlier calls.
    EXPECT_EQ(total, 0);
    EXPECT_EQ(returned, 0);
}

TEST(Utilities, FindSymbolGivesTheHostsOwnFunctions) {
    xphost::Host host = make_host();
    EXPECT_EQ(XPLMFindSymbol("XPLMFindDataRef"), reinterpret_cast<void*>(&XPLMFindDataRef));
    EXPECT_EQ(XPLMFindSymbol("XPLMNoSuchCall"), nullptr);
    // The process has a malloc, but it is not an SDK function, so the lookup must not reach past
    // the host's own calls.
    EXPECT_EQ(XPLMFindSymbol("malloc"), nullptr);
    EXPECT_EQ(XPLMFindSymbol(nullptr), nullptr);
}

// ---- Neutral answers ----

void loaded(XPLMObjectRef object, void* refcon) {
    auto* seen = static_cast<std::vector<std::pair<XPLMObjectRef, XPLMPluginID>>*>(refcon);
    // Also notes which plug-in is current during the callback, which the test compares with the
    // one that asked.
    seen->emplace_back(object, XPLMGetMyID());
}

TEST(Neutral, OneLogLinePerFunctionAndEmptyAnswers) {
    xphost::Host host = make_host();
    EXPECT_EQ(XPLMFindNavAid(nullptr, "KSEA", nullptr, nullptr, nullptr, xplm_Nav_Airport),
              XPLM_NAV_NOT_FOUND);
    EXPECT_EQ(XPLMFindNavAid("x", nullptr, nullptr, nullptr, nullptr, xplm_Nav_VOR),
              XPLM_NAV_NOT_FOUND);
    // Two calls leave one line: the notice is written once per function, not once per call.
    EXPECT_EQ(log_count(host, "XPLMFindNavAid answers neutrally"), 1);
    // The outputs start with leftovers, so each one that the call clears can be seen.
    XPLMNavType type = 99;
    float lat = 5, lon = 5;
    char id[32] = "garbage", name[256] = "garbage";
    XPLMGetNavAidInfo(3, &type, &lat, &lon, nullptr, nullptr, nullptr, id, name, nullptr);
    EXPECT_EQ(type, xplm_Nav_Unknown);
    EXPECT_EQ(lat, 0.0f);
    EXPECT_STREQ(id, "");
    EXPECT_STREQ(name, "");
    XPLMProbeRef probe = XPLMCreateProbe(xplm_ProbeY);
    XPLMProbeInfo_t info{};
    info.structSize = sizeof info;
    info.locationY = 5;
    EXPECT_EQ(XPLMProbeTerrainXYZ(probe, 0, 0, 0, &info), xplm_ProbeMissed);
    // The miss clears the block, wiping the 5 put there above.
    EXPECT_EQ(info.locationY, 0.0f);
    XPLMDestroyProbe(probe);
    EXPECT_EQ(XPLMPlayPCMOnBus(nullptr, 0, 0, 0, 0, 0, xplm_AudioUI, nullptr, nullptr), nullptr);
    // Nonzero is an error result: there is no channel to set.
    EXPECT_NE(XPLMSetAudioVolume(nullptr, 1.0f), 0);
    XPLMWeatherInfo_t weather{};
    weather.structSize = sizeof weather;
    weather.visibility = 9;
    EXPECT_EQ(XPLMGetWeatherAtLocation(47, 8, 0, &weather), 0);
    EXPECT_EQ(weather.visibility, 0.0f);
    // The block is cleared except for its size, which the caller may rely on for the next call.
    EXPECT_EQ(weather.structSize, static_cast<int>(sizeof weather));
    EXPECT_EQ(XPLMCreateInstance(nullptr, nullptr), nullptr);
    XPLMInstanceSetPosition(nullptr, nullptr, nullptr);
    XPLMDestroyInstance(nullptr);
    EXPECT_EQ(XPLMMapExists(XPLM_MAP_USER_INTERFACE), 0);
    char plan[4] = "abc";
    EXPECT_EQ(XPLMSaveFMSFlightPlan(0, plan, sizeof plan), 0u);
    // Nothing was saved, yet the buffer is left as a valid empty string.
    EXPECT_STREQ(plan, "");
    EXPECT_FLOAT_EQ(XPLMDegTrueToDegMagnetic(123.0f), 123.0f);
    // Fourteen different functions were called above, the repeated XPLMFindNavAid counting once.
    EXPECT_EQ(log_count(host, "answers neutrally"), 14);
}

TEST(Neutral, AnAsyncObjectLoadFailsOnTheNextFrameAsThePlugin) {
    xphost::Host host = make_host();
    const XPLMPluginID id = host.plugins().add_fake({"p", "/p.xpl", "test.p", ""});
    std::vector<std::pair<XPLMObjectRef, XPLMPluginID>> seen;
    host.call_as(id, [&] { XPLMLoadObjectAsync("lib/thing.obj", loaded, &seen); });
    // The callback must not run inside the call itself, since a caller may not be ready for it
    // yet.
    EXPECT_TRUE(seen.empty());
    host.run_frames(3);
    // Three frames and still one call, so the failure is reported once.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, nullptr);
    EXPECT_EQ(seen[0].second, id);
    // Nothing is left scheduled after the report.
    EXPECT_EQ(host.flight_loops().count(), 0);
}

// ---- Planes and the camera ----

void planes_available(void* refcon) {
    static_cast<std::vector<XPLMPluginID>*>(refcon)->push_back(XPLMGetMyID());
}

TEST(Planes, OnePluginHoldsThePlanesAndTheNextHearsWhenTheyAreFree) {
    xphost::Host host = make_host();
    const XPLMPluginID a = host.plugins().add_fake({"a", "/a.xpl", "test.a", ""});
    const XPLMPluginID b = host.plugins().add_fake({"b", "/b.xpl", "test.b", ""});
    std::vector<XPLMPluginID> told;
    // The request succeeds at once, so the callback is not used for it; the list stays empty until
    // the planes are released.
    EXPECT_EQ(host.call_as(a, [&] { return XPLMAcquirePlanes(nullptr, planes_available, &told); }),
              1);
    // Refused while the first plug-in holds the planes, but the callback is remembered for the
    // release.
    EXPECT_EQ(host.call_as(b, [&] { return XPLMAcquirePlanes(nullptr, planes_available, &told); }),
              0);
    int total = 0, active = 0;
    XPLMPluginID controller = -2;
    XPLMCountAircraft(&total, &active, &controller);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(controller, a);
    // Only the holder can let go.
    host.call_as(b, [] { XPLMReleasePlanes(); });
    EXPECT_TRUE(told.empty());
    host.call_as(a, [] { XPLMReleasePlanes(); });
    // The callback ran with the waiting plug-in as the current one, which is why its id is
    // recorded.
    EXPECT_THAT(told, ElementsAre(b));
    // Being told the planes are free does not hand them over; the plug-in has to ask again.
    EXPECT_EQ(host.call_as(b, [&] { return XPLMAcquirePlanes(nullptr, nullptr, nullptr); }), 1);
    // Unloading the holder frees the planes without a release call.
    host.drop_plugin(b);
    XPLMCountAircraft(nullptr, nullptr, &controller);
    EXPECT_EQ(controller, XPLM_NO_PLUGIN_ID);
    XPLMDisableAIForPlane(0);
    EXPECT_TRUE(host.planes().ai_disabled());
}

struct CameraUse {
    int frames = 0;
    int lost = 0;
    // The callback lets go on this call: with 2, the first returns 1 and the second returns 0.
    int keep_for = 2;
};
int fly_camera(XPLMCameraPosition_t* position, int losing, void* refcon) {
    auto* c = static_cast<CameraUse*>(refcon);
    // This call is news of the loss and not a frame to place, so it returns before touching the
    // position.
    if (losing) {
        ++c->lost;
        return 0;
    }
    position->x = static_cast<float>(++c->frames);
    return c->frames < c->keep_for ? 1 : 0;
}

TEST(Camera, TheControllerPlacesTheCameraUntilItLetsGo) {
    xphost::Host host = make_host();
    CameraUse first, second;
    XPLMControlCamera(xplm_ControlCameraForever, fly_camera, &first);
    XPLMCameraControlDuration duration = 0;
    EXPECT_EQ(XPLMIsCameraBeingControlled(&duration), 1);
    EXPECT_EQ(duration, xplm_ControlCameraForever);
    host.run_frames(5);
    // Five frames ran, but the second call returned 0 and ended the control.
    EXPECT_EQ(first.frames, 2);
    EXPECT_EQ(XPLMIsCameraBeingControlled(nullptr), 0);
    XPLMCameraPosition_t position{};
    XPLMReadCameraPosition(&position);
    // The position set by the call that let go still counts, and the camera stays there.
    EXPECT_EQ(position.x, 2.0f);
    // A new controller takes over from the old one, which is told.
    first.keep_for = 100;
    XPLMControlCamera(xplm_ControlCameraUntilViewChanges, fly_camera, &first);
    XPLMControlCamera(xplm_ControlCameraForever, fly_camera, &second);
    // The count covers the whole test, so letting go by returning 0 earlier brought no such call.
    EXPECT_EQ(first.lost, 1);
    XPLMDontControlCamera();
    EXPECT_EQ(XPLMIsCameraBeingControlled(nullptr), 0);
}

// ---- Every declared function ----

TEST(EveryCall, APluginReferencingEverySdkFunctionLoadsWithRtldNow) {
    xphost::Host host = make_host();
    const XPLMPluginID id = host.plugins().add_file(std::string(TWK_SDK_PLUGIN_DIR) +
                                                    "/EveryCall/lin_x64/EveryCall.xpl");
    // The host's log is added to the failure message, since the id alone does not say why a load
    // failed.
    ASSERT_NE(id, XPLM_NO_PLUGIN_ID) << testing::PrintToString(host.log_lines());
    host.start();
    const std::string count = std::to_string(TWK_EVERY_CALL_COUNT);
    // Both numbers must equal the table size known to the build, so a null entry or a table of
    // another length fails.
    EXPECT_TRUE(host.log_contains("Every Call: " + count + " of " + count + " functions resolved"));
    // A lower bound, because an empty table would pass the check above as 0 of 0.
    EXPECT_GE(TWK_EVERY_CALL_COUNT, 240);
    host.stop();
}

} // namespace
