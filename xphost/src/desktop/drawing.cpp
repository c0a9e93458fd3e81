// Draw callbacks: what plug-ins register per drawing phase, called while the host renders a frame.
#include "xphost/src/desktop/drawing.h"

#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/plugin_callback.h"

#include <algorithm>

namespace xphost {

// Keeps one list of draw callbacks for all plug-ins and calls the matching ones as a frame is
// drawn. Registration fills the list under the current plug-in's id. The two frame methods then
// step through the phases, and run picks the entries for one phase and side and calls each as its
// owner. Two entries are equal when callback, phase, side and refcon agree; the owner is not
// compared.
DrawCallbacks::DrawCallbacks(Host& host) : host_(host) {}

int DrawCallbacks::register_callback(XPLMDrawCallback_f callback, XPLMDrawingPhase phase,
                                     int before, void* refcon) {
    if (!callback)
        return 0;
    Callback c{callback, phase, before != 0, refcon, host_.current_plugin()};
    // A repeat of the same four values adds nothing but still answers 1, and the entry keeps its
    // first owner.
    if (std::find(callbacks_.begin(), callbacks_.end(), c) == callbacks_.end())
        callbacks_.push_back(c);
    return 1;
}

int DrawCallbacks::unregister_callback(XPLMDrawCallback_f callback, XPLMDrawingPhase phase,
                                       int before, void* refcon) {
    // The side is reduced to 0 or 1 as at registration, so 5 matches an entry made with 1. The
    // owner 0 is a filler that the comparison ignores.
    return std::erase(callbacks_, Callback{callback, phase, before != 0, refcon, 0}) > 0 ? 1 : 0;
}

std::vector<XPLMDrawingPhase> DrawCallbacks::phases_before_windows() const {
    std::vector<XPLMDrawingPhase> phases;
    // Version 12 no longer runs the old per-layer scene phases.
    if (host_.xp_version() < 12000)
        phases = {xplm_Phase_FirstScene, xplm_Phase_Terrain, xplm_Phase_Airports,
                  xplm_Phase_Vectors,    xplm_Phase_Objects, xplm_Phase_Airplanes,
                  xplm_Phase_LastScene};
    // These four follow in every version: 11 phases below 12000, four from 12000 on.
    for (XPLMDrawingPhase p :
         {xplm_Phase_Modern3D, xplm_Phase_FirstCockpit, xplm_Phase_Panel, xplm_Phase_Gauges})
        phases.push_back(p);
    return phases;
}

void DrawCallbacks::run_before_windows() {
    for (XPLMDrawingPhase phase : phases_before_windows()) {
        run(phase, 1);
        run(phase, 0);
    }
    run(xplm_Phase_Window, 1);
}

void DrawCallbacks::run_after_windows() {
    run(xplm_Phase_Window, 0);
    run(xplm_Phase_LastCockpit, 1);
    run(xplm_Phase_LastCockpit, 0);
}

void DrawCallbacks::run(XPLMDrawingPhase phase, int before) {
    // A snapshot: callbacks may register or unregister others (or themselves) while drawing.
    std::vector<Callback> due;
    for (const Callback& c : callbacks_)
        if (c.phase == phase && c.before == before)
            due.push_back(c);
    Render* render = Render::instance();
    for (const Callback& c : due) {
        // An entry removed by an earlier callback is skipped; one added meanwhile waits for the
        // next run of this phase and side.
        if (std::find(callbacks_.begin(), callbacks_.end(), c) == callbacks_.end())
            continue;
        if (render)
            render->set_view(host_.windows().desktop_view());
        call_plugin(host_, c.owner, "draw callback", [&] { c.callback(phase, before, c.refcon); });
    }
}

int DrawCallbacks::drop_plugin(XPLMPluginID id) {
    return static_cast<int>(
        std::erase_if(callbacks_, [id](const Callback& c) { return c.owner == id; }));
}

} // namespace xphost
