// Flight loops: creation, relative scheduling in seconds or frames, and the per-frame dispatch.
#pragma once

#include "xplm/xplm.h"

#include <memory>
#include <vector>

namespace xphost {

class Host;

class FlightLoops {
public:
    explicit FlightLoops(Host& host);
    ~FlightLoops();
    FlightLoops(const FlightLoops&) = delete;
    FlightLoops& operator=(const FlightLoops&) = delete;

    // As the current plug-in; null when the parameters are null, of another size, or have no
    // callback. A new loop is not scheduled.
    XPLMFlightLoopID create(const XPLMCreateFlightLoop_t* params);
    // Also allowed from inside the loop's own callback; unknown ids are ignored.
    void destroy(XPLMFlightLoopID id);
    // interval > 0: seconds, < 0: frames (-1 = the next frame), 0: not scheduled. Relative to
    // now, or else to the loop's last call.
    void schedule(XPLMFlightLoopID id, float interval, int relative_to_now);

    // The calls before XPLMCreateFlightLoop: a callback and refcon name one loop of the current
    // plug-in, run before the flight model. Registering it again reschedules it.
    void register_callback(XPLMFlightLoop_f callback, float interval, void* refcon);
    void unregister_callback(XPLMFlightLoop_f callback, void* refcon);
    void set_callback_interval(XPLMFlightLoop_f callback, float interval, int relative_to_now,
                               void* refcon);

    // Calls every loop that is due, before-flight-model phase first (Host::run_frame).
    void run_due();
    bool exists(XPLMFlightLoopID id) const;
    bool is_scheduled(XPLMFlightLoopID id) const;
    int count() const;
    // Destroys every loop plug-in `id` left behind; the number of them.
    int drop_plugin(XPLMPluginID id);

    struct Loop;

private:
    struct LegacyLoop {
        XPLMFlightLoop_f callback;
        void* refcon;
        XPLMPluginID owner;
        XPLMFlightLoopID id;
    };
    LegacyLoop* find_legacy(XPLMFlightLoop_f callback, void* refcon);
    Loop* get(XPLMFlightLoopID id) const;
    void sweep();

    Host& host_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::vector<LegacyLoop> legacy_;
    int running_ = 0;
};

} // namespace xphost
