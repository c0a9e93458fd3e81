// A host with one fake plug-in whose windows record every callback they get.
#pragma once

#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/host.h"
#include "xphost/src/script/script.h"
#include "xphost/src/sim/plugins.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace xphost_ui_test {

// What one window's callbacks saw; the window's refcon points here.
struct Recorder {
    // Clicks, keys and wheel turns each append one line, while draws and cursor queries append
    // none, so a test can compare the whole vector without frames disturbing it.
    std::vector<std::string> events;
    // Returned for a left-button down; 0 declines it. Drags and ups return 1 whatever this holds.
    int accept_down = 1;
    int accept_wheel = 1;
    XPLMCursorStatus cursor = xplm_CursorArrow;
    // Set from XPLMGetMyID() by the draw, left-click and key callbacks, so a test can check which
    // plug-in was current. It starts at -2 because -1 is XPLM_NO_PLUGIN_ID, which a callback could
    // really see.
    XPLMPluginID caller = -2;
    int draws = 0;
    // A plain function pointer, so a lambda given here can't capture; tests hand results out
    // through statics or the Recorder.
    void (*on_draw)(XPLMWindowID, Recorder&) = nullptr;

    bool saw(const std::string& event) const {
        for (const auto& e : events)
            if (e == event)
                return true;
        return false;
    }
};

inline Recorder& recorder(void* refcon) {
    return *static_cast<Recorder*>(refcon);
}

// Counts the draw before running the hook, so the count holds even if the hook destroys the
// window.
inline void record_draw(XPLMWindowID id, void* refcon) {
    auto& r = recorder(refcon);
    ++r.draws;
    r.caller = XPLMGetMyID();
    if (r.on_draw)
        r.on_draw(id, r);
}

inline int record_click(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    auto& r = recorder(refcon);
    r.caller = XPLMGetMyID();
    static const char* names[] = {"?", "down", "drag", "up"};
    // The status indexes the names (1 down, 2 drag, 3 up) and anything else becomes "?". A down at
    // 150, 350 is recorded as "down 150 350".
    r.events.push_back(std::string(names[status >= 1 && status <= 3 ? status : 0]) + " " +
                       std::to_string(x) + " " + std::to_string(y));
    return status == xplm_MouseDown ? r.accept_down : 1;
}

// Keeps the raw status number, so a right press and release read "right 1 x y" and "right 3 x y".
inline int record_right_click(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    recorder(refcon).events.push_back("right " + std::to_string(status) + " " + std::to_string(x) +
                                      " " + std::to_string(y));
    return 1;
}

inline void record_key(XPLMWindowID, char key, XPLMKeyFlags flags, char virtual_key, void* refcon,
                       int losing_focus) {
    auto& r = recorder(refcon);
    r.caller = XPLMGetMyID();
    // The call that announces lost focus carries no key press, so its key arguments are left out.
    if (losing_focus) {
        r.events.push_back("losing focus");
        return;
    }
    // Plain char may be signed, so without the casts codes above 127 would print as negative
    // numbers. The flags print as their sum: Tab pressed with shift is "key 9 9 9", down 8 plus
    // shift 1.
    r.events.push_back("key " + std::to_string(static_cast<unsigned char>(key)) + " " +
                       std::to_string(flags) + " " +
                       std::to_string(static_cast<unsigned char>(virtual_key)));
}

inline XPLMCursorStatus record_cursor(XPLMWindowID, int, int, void* refcon) {
    return recorder(refcon).cursor;
}

inline int record_wheel(XPLMWindowID, int x, int y, int axis, int clicks, void* refcon) {
    auto& r = recorder(refcon);
    r.events.push_back("wheel " + std::to_string(x) + " " + std::to_string(y) + " " +
                       std::to_string(axis) + " " + std::to_string(clicks));
    return r.accept_wheel;
}

// Fills the window's boxel rectangle in one colour, as a plug-in's draw callback would (a
// translucent one blends with whatever blend function the GL state holds).
inline void fill_window(XPLMWindowID id, float r, float g, float b, float a = 1.0f) {
    int left, top, right, bottom;
    XPLMGetWindowGeometry(id, &left, &top, &right, &bottom);
    // Only blending is on: no texture, lighting or depth test can alter the colour set below.
    XPLMSetGraphicsState(0, 0, 0, 0, 1, 0, 0);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2i(left, top);
    glVertex2i(right, top);
    glVertex2i(right, bottom);
    glVertex2i(left, bottom);
    glEnd();
}

class UiTest : public ::testing::Test {
protected:
    UiTest() : UiTest(xphost::HostOptions::bare()) {}
    explicit UiTest(xphost::HostOptions options) : host(std::move(options)) {}

    xphost::Host host;
    // Must stay declared after host, since members are initialised in order and this one calls
    // into it.
    XPLMPluginID plugin = host.plugins().add_fake(
        {.name = "Fake", .path = "fake.xpl", .signature = "test.fake", .description = ""});

    template <class F> decltype(auto) as_plugin(F&& f) { return host.call_as(plugin, f); }

    XPLMWindowID make_window(Recorder& r, xphost::Rect g,
                             XPLMWindowDecoration decoration = xplm_WindowDecorationRoundRectangle,
                             XPLMWindowLayer layer = xplm_WindowLayerFloatingWindows) {
        XPLMCreateWindow_t params{};
        // The full size tells the host that the decoration, layer and right-click fields are
        // present; with a smaller size it ignores them.
        params.structSize = sizeof params;
        params.left = g.left;
        params.top = g.top;
        params.right = g.right;
        params.bottom = g.bottom;
        params.visible = 1;
        params.drawWindowFunc = record_draw;
        params.handleMouseClickFunc = record_click;
        params.handleKeyFunc = record_key;
        params.handleCursorFunc = record_cursor;
        params.handleMouseWheelFunc = record_wheel;
        params.refcon = &r;
        params.decorateAsFloatingWindow = decoration;
        params.layer = layer;
        params.handleRightClickFunc = record_right_click;
        return as_plugin([&] { return XPLMCreateWindowEx(&params); });
    }

    // Runs script lines; returns whether every command held, with the output in `out`.
    bool run(const std::string& script, std::string* out = nullptr) {
        // Done on each call, and tests call run several times in one process, so registering has
        // to tolerate repeats.
        xphost::register_ui_script_commands();
        std::istringstream in(script);
        std::ostringstream printed;
        xphost::ScriptContext ctx(printed, ::testing::TempDir());
        bool ok = xphost::run_script(host, in, ctx);
        // Copied on failure too, because tests look for the error message there.
        if (out)
            *out = printed.str();
        return ok;
    }
};

} // namespace xphost_ui_test
