// Flight loops: creation, relative scheduling in seconds or frames, and the per-frame dispatch.
#include "xphost/src/sim/flight_loops.h"

#include "xphost/src/host.h"

#include <algorithm>
#include <cmath>

namespace xphost {

// Keeps the plug-ins' flight loops and calls the due ones from run_due. A new loop starts
// unscheduled; schedule turns an interval into a due time or a due cycle, and run_due fires what
// has come due, one phase after the other, then reschedules from the callback's return value.
// Destruction takes two steps: destroy and drop_plugin set a flag, and sweep frees the memory once
// no run_due is on the stack, because run_due holds raw Loop pointers across callbacks.
struct FlightLoops::Loop {
    XPLMFlightLoopPhaseType phase = xplm_FlightLoop_Phase_BeforeFlightModel;
    XPLMFlightLoop_f callback = nullptr;
    void* refcon = nullptr;
    XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
    bool destroyed = false;
    // Either a due time in seconds or a due cycle; neither when not scheduled.
    bool by_time = false;
    bool by_cycle = false;
    double due_time = 0.0;
    int due_cycle = 0;
    // When the loop was last called (or scheduled, before its first call).
    double last_time = 0.0;
    int last_cycle = 0;
};

namespace {
// Slack for float rounding, so that an interval of whole frames lands on the frame it names.
constexpr double TIME_SLACK = 1e-4;
} // namespace

FlightLoops::FlightLoops(Host& host) : host_(host) {}
FlightLoops::~FlightLoops() = default;

// The id is the Loop's own address. It is compared with the held pointers and not dereferenced, so
// an unknown id gives null.
FlightLoops::Loop* FlightLoops::get(XPLMFlightLoopID id) const {
    for (const auto& loop : loops_)
        if (loop.get() == id && !loop->destroyed)
            return loop.get();
    return nullptr;
}

XPLMFlightLoopID FlightLoops::create(const XPLMCreateFlightLoop_t* params) {
    if (!params || params->structSize != static_cast<int>(sizeof(XPLMCreateFlightLoop_t)) ||
        !params->callbackFunc)
        return nullptr;
    auto loop = std::make_unique<Loop>();
    loop->phase = params->phase;
    loop->callback = params->callbackFunc;
    loop->refcon = params->refcon;
    loop->owner = host_.current_plugin();
    // Creation stands in for the last call until there is one: the first callback gets the time
    // since creation, and a schedule not relative to now counts from here.
    loop->last_time = host_.elapsed_time();
    loop->last_cycle = host_.cycle_number();
    loops_.push_back(std::move(loop));
    return loops_.back().get();
}

void FlightLoops::destroy(XPLMFlightLoopID id) {
    if (Loop* loop = get(id)) {
        loop->destroyed = true;
        sweep();
    }
}

void FlightLoops::schedule(XPLMFlightLoopID id, float interval, int relative_to_now) {
    Loop* loop = get(id);
    if (!loop)
        return;
    // A new interval replaces the old one, and 0 clears both flags, which unschedules the loop.
    loop->by_time = interval > 0.0f;
    loop->by_cycle = interval < 0.0f;
    if (loop->by_time) {
        const double base = relative_to_now ? host_.elapsed_time() : loop->last_time;
        loop->due_time = base + interval;
    } else if (loop->by_cycle) {
        const int base = relative_to_now ? host_.cycle_number() : loop->last_cycle;
        // Rounded to whole frames, at least one: at cycle 100, -2.6 gives cycle 103 and -0.3 gives
        // 101.
        loop->due_cycle = base + std::max(1, static_cast<int>(std::lround(-interval)));
    }
}

void FlightLoops::run_due() {
    // While this is above 0, sweep does nothing, so the snapshot's pointers stay valid even when a
    // callback destroys loops.
    ++running_;
    const double now = host_.elapsed_time();
    const int cycle = host_.cycle_number();
    for (XPLMFlightLoopPhaseType phase :
         {xplm_FlightLoop_Phase_BeforeFlightModel, xplm_FlightLoop_Phase_AfterFlightModel}) {
        // A snapshot: loops created by a callback wait for the next frame.
        std::vector<Loop*> snapshot;
        for (const auto& loop : loops_)
            if (loop->phase == phase)
                snapshot.push_back(loop.get());
        for (Loop* loop : snapshot) {
            if (loop->destroyed)
                continue;
            // With a due time of 2.0 s, a frame at 1.99995 fires and one at 1.9998 waits.
            const bool due = (loop->by_time && now + TIME_SLACK >= loop->due_time) ||
                             (loop->by_cycle && cycle >= loop->due_cycle);
            if (!due)
                continue;
            const float since_call = static_cast<float>(now - loop->last_time);
            // Cleared before the call, so that a flag set afterwards shows the loop was scheduled
            // during its own callback. The last call is updated first too, so such a schedule
            // counts from this call.
            loop->by_time = loop->by_cycle = false;
            loop->last_time = now;
            loop->last_cycle = cycle;
            const float next = host_.call_as(loop->owner, [&] {
                return loop->callback(since_call, host_.frame_step(), cycle, loop->refcon);
            });
            // A schedule made during the callback wins over the returned interval.
            if (!loop->destroyed && !loop->by_time && !loop->by_cycle)
                schedule(loop, next, 1);
        }
    }
    --running_;
    sweep();
}

bool FlightLoops::exists(XPLMFlightLoopID id) const {
    return get(id) != nullptr;
}

bool FlightLoops::is_scheduled(XPLMFlightLoopID id) const {
    Loop* loop = get(id);
    return loop && (loop->by_time || loop->by_cycle);
}

int FlightLoops::count() const {
    return static_cast<int>(
        std::count_if(loops_.begin(), loops_.end(), [](const auto& l) { return !l->destroyed; }));
}

int FlightLoops::drop_plugin(XPLMPluginID id) {
    int left = 0;
    for (const auto& loop : loops_)
        if (loop->owner == id && !loop->destroyed) {
            // Loops already flagged were skipped above, so one destroyed earlier in a running pass
            // is not counted again.
            loop->destroyed = true;
            ++left;
        }
    std::erase_if(legacy_, [id](const LegacyLoop& l) { return l.owner == id; });
    sweep();
    return left;
}

void FlightLoops::sweep() {
    if (running_ == 0)
        std::erase_if(loops_, [](const auto& l) { return l->destroyed; });
}

} // namespace xphost
