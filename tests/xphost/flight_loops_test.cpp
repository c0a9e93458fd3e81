// Flight loops: scheduling in frames and seconds, the callback's result, destroying from inside.
#include "xphost/src/host.h"
#include "xphost/src/sim/flight_loops.h"

#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The refcon behind each test: it carries settings into callback() (next, destroy_inside) and the
// record of its calls out (cycles, since_last). A test fills in a Loop, passes it through
// create(), schedules the returned id, runs frames on the host and compares the vectors. The host
// is given a plain pointer to it, so it must stay in place while frames run.
struct Loop {
    std::vector<int> cycles;
    std::vector<float> since_last;
    float next = -1.0f;
    XPLMFlightLoopID id = nullptr;
    bool destroy_inside = false;
};

float callback(float since_last, float, int counter, void* refcon) {
    auto* l = static_cast<Loop*>(refcon);
    l->cycles.push_back(counter);
    l->since_last.push_back(since_last);
    if (l->destroy_inside)
        XPLMDestroyFlightLoop(l->id);
    return l->next;
}

// A new loop is idle until a test gives it an interval with XPLMScheduleFlightLoop. The id is also
// stored in l because callback() needs it when destroy_inside is set.
XPLMFlightLoopID create(Loop& l) {
    XPLMCreateFlightLoop_t params{sizeof(XPLMCreateFlightLoop_t),
                                  xplm_FlightLoop_Phase_AfterFlightModel, callback, &l};
    l.id = XPLMCreateFlightLoop(&params);
    return l.id;
}

// first goes to the schedule call, next is what the callback returns. With first -2 and next 0,
// the loop runs in cycle 2 and then stops. At 60 frames a second 0.05 s is three frames, hence
// cycles 3 and 6.
struct ScheduleCase {
    const char* what;
    float first;
    float next;
    std::vector<int> cycles;
};

TEST(FlightLoops, IntervalsInFramesAndSeconds) {
    const ScheduleCase cases[] = {
        {"-1: every frame", -1.0f, -1.0f, {1, 2, 3, 4, 5, 6}},
        {"-3: every third frame", -3.0f, -3.0f, {3, 6}},
        {"0.05 s at 60 fps: every third frame", 0.05f, 0.05f, {3, 6}},
        {"0 from the callback: called once", -2.0f, 0.0f, {2}},
        {"0: never scheduled", 0.0f, -1.0f, {}},
    };
    for (const ScheduleCase& c : cases) {
        xphost::Host host(xphost_test::bare_host());
        Loop l;
        l.next = c.next;
        ASSERT_NE(create(l), nullptr);
        XPLMScheduleFlightLoop(l.id, c.first, 1);
        host.run_frames(6);
        EXPECT_EQ(l.cycles, c.cycles) << c.what;
    }
}

TEST(FlightLoops, ElapsedTimesAreDeterministic) {
    xphost::Host host(xphost_test::bare_host());
    Loop l;
    l.next = -2.0f;
    create(l);
    XPLMScheduleFlightLoop(l.id, -1.0f, 1);
    host.run_frames(5);
    // Calls fall in cycles 1, 3 and 5, so the second one comes two frames after the first.
    ASSERT_EQ(l.since_last.size(), 3u);
    EXPECT_FLOAT_EQ(l.since_last[1], 2.0f / 60.0f);
    EXPECT_FLOAT_EQ(XPLMGetElapsedTime(), 5.0f / 60.0f);
    EXPECT_EQ(XPLMGetCycleNumber(), 5);
}

TEST(FlightLoops, DestroyedFromInsideItsCallbackIsNeverCalledAgain) {
    xphost::Host host(xphost_test::bare_host());
    Loop l;
    // next stays -1, so the callback still asks for the following frame after destroying its own
    // loop; the host must disregard that result.
    l.destroy_inside = true;
    create(l);
    XPLMScheduleFlightLoop(l.id, -1.0f, 1);
    host.run_frames(3);
    EXPECT_EQ(l.cycles, std::vector<int>{1});
    EXPECT_FALSE(host.flight_loops().exists(l.id));
    // Unknown ids are ignored.
    XPLMScheduleFlightLoop(l.id, -1.0f, 1);
    XPLMDestroyFlightLoop(l.id);
}

TEST(FlightLoops, AParameterBlockOfAnotherSizeIsRefused) {
    xphost::Host host(xphost_test::bare_host());
    Loop l;
    // The first member is the block's size, and 16 is not sizeof(XPLMCreateFlightLoop_t).
    XPLMCreateFlightLoop_t params{16, 0, callback, &l};
    EXPECT_EQ(XPLMCreateFlightLoop(&params), nullptr);
    EXPECT_EQ(XPLMCreateFlightLoop(nullptr), nullptr);
}

} // namespace
