// The flight-loop calls from before XPLMCreateFlightLoop, on top of the host's flight loops.
#include "xphost/src/sim/flight_loops.h"

#include "xphost/src/host.h"

#include <algorithm>

namespace xphost {

// Maps calls that name a loop by callback and refcon onto the loops that have ids: the pair is
// looked up in legacy_ for the current plug-in, and the id found goes to schedule or destroy. An
// entry whose loop was destroyed through its id no longer matches, so registering the pair again
// makes a new loop. The returned pointer leads into legacy_ and holds until that vector changes.
FlightLoops::LegacyLoop* FlightLoops::find_legacy(XPLMFlightLoop_f callback, void* refcon) {
    const XPLMPluginID me = host_.current_plugin();
    for (LegacyLoop& l : legacy_)
        if (l.callback == callback && l.refcon == refcon && l.owner == me && exists(l.id))
            return &l;
    return nullptr;
}

void FlightLoops::register_callback(XPLMFlightLoop_f callback, float interval, void* refcon) {
    if (!callback)
        return;
    LegacyLoop* loop = find_legacy(callback, refcon);
    if (!loop) {
        XPLMCreateFlightLoop_t params{sizeof(XPLMCreateFlightLoop_t),
                                      xplm_FlightLoop_Phase_BeforeFlightModel, callback, refcon};
        // Entries whose loops were destroyed by id would otherwise pile up here.
        std::erase_if(legacy_, [this](const LegacyLoop& l) { return !exists(l.id); });
        legacy_.push_back({callback, refcon, host_.current_plugin(), create(&params)});
        loop = &legacy_.back();
    }
    schedule(loop->id, interval, 1);
}

void FlightLoops::unregister_callback(XPLMFlightLoop_f callback, void* refcon) {
    if (LegacyLoop* loop = find_legacy(callback, refcon)) {
        // Copied first, since erasing the entry leaves loop dangling.
        const XPLMFlightLoopID id = loop->id;
        std::erase_if(legacy_, [id](const LegacyLoop& l) { return l.id == id; });
        destroy(id);
    }
}

void FlightLoops::set_callback_interval(XPLMFlightLoop_f callback, float interval,
                                        int relative_to_now, void* refcon) {
    if (LegacyLoop* loop = find_legacy(callback, refcon))
        schedule(loop->id, interval, relative_to_now);
}

} // namespace xphost
