// The command trace: runs paired from begins and ends, newest first, held times, a run already
// held when the trace began, the bound on kept runs, and its window's filter and rows.
#include "tests/twkplugin/ui/ui_host_fixture.h"

#include "twkplugin/src/ui/command_trace_window.h"
#include "xphost/src/sim/commands.h"

#include <optional>
#include <regex>

namespace {

using namespace std::chrono_literals;
using twk_test::ToolWindowTest;

class CommandTraceTest : public ToolWindowTest {
protected:
    // Creates the command in the host first and then adds its name to the collection, so that the
    // trace has a record to name its runs by.
    XPLMCommandRef command(const std::string& name) {
        XPLMCommandRef ref = host.commands().create(name, "test command");
        as_plugin([&] {
            const std::string names[] = {name};
            tool_host->refs->add(names, twk::RefSource::Xplane);
        });
        return ref;
    }
    // The one object that the collection feeds and a trace reads; a test needs this same one to
    // see whether tracing has stopped.
    const std::shared_ptr<twk::CommandActivations>& activations() {
        return tool_host->refs->command_activations();
    }
};

TEST_F(CommandTraceTest, PairsBeginsWithEndsNewestFirst) {
    const XPLMCommandRef gear = command("trace/gear_toggle");
    const XPLMCommandRef lights = command("trace/lights_on");
    // Begun before the trace exists, so the trace will see the end of this run but not its begin.
    host.commands().begin(lights);
    const twk::TimePoint start = twk::Clock::now();
    // Held in an optional so that the test can destroy the trace halfway through and look at what
    // is left.
    std::optional<twk::CommandTrace> trace(std::in_place, activations(), start);
    // Nothing has happened since the trace began, so there is nothing to take.
    EXPECT_FALSE(trace->take());
    host.commands().end(lights);
    host.commands().begin(gear);
    clock.advance(20ms);
    host.commands().end(gear);
    host.commands().once(lights);
    host.commands().begin(gear);
    // One take pairs all that was queued. In order of time the runs are the end of lights, gear
    // for 20 ms, lights once and gear still held; the list turns that round, so index 3 is the
    // oldest.
    ASSERT_TRUE(trace->take());
    const auto& runs = trace->runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0]->record->get_name(), "trace/gear_toggle");
    EXPECT_FALSE(runs[0]->end) << "still held";
    EXPECT_EQ(runs[1]->record->get_name(), "trace/lights_on");
    EXPECT_TRUE(runs[1]->begin && runs[1]->end) << "once: a begin and an end";
    EXPECT_EQ(runs[2]->record->get_name(), "trace/gear_toggle");
    ASSERT_TRUE(runs[2]->begin && runs[2]->end);
    EXPECT_GE(*runs[2]->end - *runs[2]->begin, 20ms);
    EXPECT_FALSE(runs[3]->begin) << "held before the trace began";

    // These runs are put together by hand, because exact times give an exact text: 2.00 s less
    // 1.25 s is 0.75 s.
    const twk::TracedRun held{runs[2]->record, start + 1250ms, start + 2000ms};
    EXPECT_EQ(twk::CommandTrace::describe(held, start, start + 5s),
              "+1.25 s to +2.00 s, held 0.75 s");
    // A run without an end is measured up to the third argument, the present: 3.5 s less 1 s is
    // 2.50 s.
    const twk::TracedRun open{runs[0]->record, start + 1s, std::nullopt};
    EXPECT_EQ(twk::CommandTrace::describe(open, start, start + 3500ms),
              "+1.00 s, held 2.50 s so far");
    // A run without a begin is measured from the start of the trace, so it reads 0.50 s however
    // long it was held before.
    const twk::TracedRun before{runs[0]->record, std::nullopt, start + 500ms};
    EXPECT_EQ(twk::CommandTrace::describe(before, start, start + 1s),
              "before to +0.50 s, held 0.50 s");

    // Once the trace is gone, the handlers keep no phases.
    host.commands().end(gear);
    // Empties the queue first, so that a phase found below could only have come from after the
    // trace was gone.
    trace->take();
    trace.reset();
    EXPECT_FALSE(activations()->tracing());
    host.commands().once(gear);
    std::vector<twk::CommandPhase> phases;
    activations()->take_phases(phases);
    EXPECT_TRUE(phases.empty());
}

TEST_F(CommandTraceTest, KeepsTheNewestRunsOnly) {
    const XPLMCommandRef once = command("trace/once");
    twk::CommandTrace trace(activations(), twk::Clock::now());
    // Ten runs more than the limit arrive before a single take, so the bound has to hold within
    // one batch as well.
    for (std::size_t i = 0; i < twk::CommandTrace::MAX_RUNS + 10; ++i)
        host.commands().once(once);
    trace.take();
    EXPECT_EQ(trace.runs().size(), twk::CommandTrace::MAX_RUNS);
}

// The window lists a held command with its time, filters by text and opens a command's window
// from its row.
TEST_F(CommandTraceTest, WindowListsFiltersAndOpensRuns) {
    const XPLMCommandRef gear = command("trace/w/gear_toggle");
    const XPLMCommandRef flaps = command("trace/w/flaps_down");
    const auto window = as_plugin([&] { return twk::CommandTraceWindow::create(tool_host); });
    windows.add(window);
    frame();
    EXPECT_EQ(window->title(), "Command trace (0)");
    host.commands().begin(gear);
    // A frame between begin and end lets the window see the run while it is still held; its end
    // must then complete that run and not add another, which the count of 2 below shows.
    frame();
    clock.advance(30ms);
    host.commands().end(gear);
    host.commands().once(flaps);
    frame();
    EXPECT_EQ(window->title(), "Command trace (2)");
    auto& list = *window->list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.items()[0]->record->get_name(), "trace/w/flaps_down");
    const auto& row = list.row(1);
    // The row is brought up to date by hand before its text is read.
    row->update(list.row_bounds(1));
    // The start depends on how long the frames took, so the pattern fixes the form and leaves the
    // digits open, within the first second.
    EXPECT_TRUE(std::regex_match(
        row->times(), std::regex(R"(\+0\.[0-9]{2} s to \+0\.[0-9]{2} s, held 0\.[0-9]{2} s)")))
        << row->times();
    EXPECT_EQ(row->times().find("held 0.00 s"), std::string::npos) << "held for 30 ms at least";
    save_screenshot("command_trace");

    // The new filter text takes effect in the next frame. It matches gear_toggle and leaves out
    // flaps_down.
    window->filter_field()->set_contents("gear");
    frame();
    EXPECT_EQ(window->title(), "Command trace (1)");
    ASSERT_EQ(list.size(), 1u);

    // Taken after the filter has run, since row 0 was the flaps command before it.
    const kolv::Rect bounds = list.row_bounds(0);
    const int y =
        (bounds.top + bounds.bottom) / 2 - window->list()->get_bounds().top + list.get_bounds().top;
    ASSERT_TRUE(host.windows().mouse_down(bounds.left + 20, y));
    host.windows().mouse_up(bounds.left + 20, y);
    frame();
    EXPECT_EQ(tool_host->opened, (std::vector<std::string>{"trace/w/gear_toggle"}));
}

} // namespace
