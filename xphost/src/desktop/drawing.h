// Draw callbacks: what plug-ins register per drawing phase, called while the host renders a frame.
#pragma once

#include "xplm/xplm.h"

#include <vector>

namespace xphost {

class Host;

class DrawCallbacks {
public:
    explicit DrawCallbacks(Host& host);

    // As the current plug-in. Registering the same callback, phase, side and refcon twice keeps
    // one registration; unregistering returns 0 when there was none.
    int register_callback(XPLMDrawCallback_f callback, XPLMDrawingPhase phase, int before,
                          void* refcon);
    int unregister_callback(XPLMDrawCallback_f callback, XPLMDrawingPhase phase, int before,
                            void* refcon);

    // The scene and cockpit phases up to the windows, then the window phase's before side
    // (Windows::draw_frame, between the desktop and the windows).
    void run_before_windows();
    // The window phase's after side and the last cockpit phase (after the windows).
    void run_after_windows();
    // Which phases a frame runs, in order, for this host's simulator version.
    std::vector<XPLMDrawingPhase> phases_before_windows() const;

    int count() const { return static_cast<int>(callbacks_.size()); }
    // Forgets what plug-in `id` left behind; returns how many such things there were.
    int drop_plugin(XPLMPluginID id);

private:
    struct Callback {
        XPLMDrawCallback_f callback;
        XPLMDrawingPhase phase;
        int before;
        void* refcon;
        XPLMPluginID owner;
        bool operator==(const Callback& o) const {
            return callback == o.callback && phase == o.phase && before == o.before &&
                   refcon == o.refcon;
        }
    };
    void run(XPLMDrawingPhase phase, int before);

    Host& host_;
    std::vector<Callback> callbacks_;
};

} // namespace xphost
