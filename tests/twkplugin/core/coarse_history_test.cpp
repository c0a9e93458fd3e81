// The minute of every scalar dataref kept before anyone asks, against the stand-in host.
#include "kolv/src/sim/xplm_scope.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/web/coarse_history.h"
#include "twkplugin/src/web/ref_ids.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace twk {
namespace {

// Feeds a coarse history frame by frame from a host that defines a float, an int and a float
// array, then checks which samples it kept. Each frame writes the clock into the float, refreshes
// the records and then lets the history take its frame, so a kept value can be compared with its
// own time. The ids must be synced with the records first, because both the history's frames and
// the lookups by name go through them.
class CoarseHistoryTest : public ::testing::Test {
protected:
    CoarseHistoryTest() {
        host_.datarefs().define("test/coarse/value", DT::Float, true);
        host_.datarefs().define("test/coarse/count", DT::Int, true);
        host_.datarefs().define("test/coarse/array", DT::FloatArray, true, 4);
        refs_.add(
            std::vector<std::string>{"test/coarse/value", "test/coarse/count", "test/coarse/array"},
            RefSource::Xplane);
        ids_.sync(refs_.get_refs());
    }
    // Frames at 60 a second from the clock given, the value following the clock.
    void run(double from, double seconds) {
        for (double t = from; t < from + seconds; t += 1.0 / 60.0) {
            clock_ = t;
            XPLMSetDataf(XPLMFindDataRef("test/coarse/value"), static_cast<float>(t));
            refs_.update(Clock::now(), t, ++frame_);
            history_.run_frame(ids_, t);
        }
    }
    std::vector<History::Sample> samples(const char* name) {
        std::vector<History::Sample> out;
        // Ends a second past the clock so that a sample taken in the last frame falls inside the
        // span.
        history_.samples(ids_.find_dataref(name), clock_ - 60.0, clock_ + 1.0, out);
        return out;
    }

    using DT = xphost::DataType;
    xphost::Host host_{xphost::HostOptions::bare()};
    kolv::sim::XplmScope sdk_;
    RefRecords refs_;
    RefIds ids_;
    CoarseHistory history_;
    double clock_ = 0.0;
    int frame_ = 0;
};

TEST_F(CoarseHistoryTest, KeepsAMinuteOfEveryScalarASampleASecond) {
    run(100.0, 90.0);
    const auto kept = samples("test/coarse/value");
    // Whether 59 or 60 samples fall in the last minute depends on where the window's edge cuts
    // between two of them.
    ASSERT_GE(kept.size(), 59u);
    ASSERT_LE(kept.size(), 60u);
    EXPECT_GE(kept.front().time, clock_ - 60.0);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_NEAR(kept[i].time - kept[i - 1].time, 1.0, 0.05);
        }
        // The value sampled is the one of its time, within a frame.
        EXPECT_NEAR(kept[i].value, kept[i].time, 2.0 / 60.0);
    }
    EXPECT_EQ(samples("test/coarse/count").size(), kept.size());
    // Arrays have theirs from the first ask on.
    EXPECT_TRUE(samples("test/coarse/array").empty());
    // Asking for the array just above added no row; the two are the float and the int.
    EXPECT_EQ(history_.rows(), 2u);
}

TEST_F(CoarseHistoryTest, OnlyTheSpanAskedForAndAClockGoingBackStartsAgain) {
    run(10.0, 20.0);
    std::vector<History::Sample> part;
    history_.samples(ids_.find_dataref("test/coarse/value"), 15.0, 20.0, part);
    ASSERT_FALSE(part.empty());
    EXPECT_GE(part.front().time, 15.0);
    EXPECT_LT(part.back().time, 20.0);
    run(0.0, 3.5);
    const auto again = samples("test/coarse/value");
    ASSERT_FALSE(again.empty());
    // The second run stops just under 3.5, so a sample a second gives four at most, near 0, 1, 2
    // and 3.
    EXPECT_LE(again.size(), 4u);
    EXPECT_LT(again.back().time, 3.5);
}

} // namespace
} // namespace twk
