// A small stand-in for the host's window and dataref calls, so Window is tested by the exact
// calls it makes and by driving its callbacks directly.
#pragma once

#include "kolv/src/xplane_ui/geometry.h"
#include "xplm/xplm.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace fake_host {

struct FakeWindow {
    XPLMCreateWindow_t params{};
    kolv::Rect geometry;
    std::string title;
    int visible = 1;
    bool destroyed = false;
};

// Forgets every window and call; the screen becomes (0, 1080, 1920, 0), VR off, one pixel per
// boxel.
void reset();
void set_screen_bounds(kolv::Rect bounds);
// What XPLMGetAllMonitorBoundsGlobal lists, in order; none after a reset.
void set_monitors(std::vector<kolv::Rect> monitors);
// Absent: sim/graphics/VR/enabled does not exist; otherwise its type bits and value.
void set_vr_dataref(std::optional<int> types, int value = 0);

// The view datarefs draw callbacks run under: matrices column by column, the viewport as left,
// bottom, right, top, as the simulator documents it.
struct View {
    std::array<float, 16> modelview{};
    std::array<float, 16> projection{};
    std::array<int, 4> viewport{};
    // The type bits both matrices report.
    XPLMDataTypeID matrix_types = xplmType_FloatArray;
};

// glOrtho's matrix over the boxel rectangle (left, right, bottom, top), near -1, far 1.
std::array<float, 16> ortho(float left, float right, float bottom, float top);
std::array<float, 16> translation(float x, float y);
// screen's boxels drawn at ui_scale pixels each into a viewport that starts at (x, y).
View scaled_view(kolv::Rect screen, float ui_scale, int viewport_x = 0, int viewport_y = 0);
// Absent: none of the three view datarefs exists. After reset: scaled_view of the screen at 1.
void set_view(std::optional<View> view);
// What XPLMGetElapsedTime reports; 0 after a reset.
void set_elapsed_time(float seconds);

FakeWindow& window(XPLMWindowID id);
XPLMWindowID focused_window();

// The window calls made since the last reset or clear, e.g. "XPLMSetWindowGeometry(0, 300, 500,
// 0)".
std::vector<std::string> calls();
void clear_calls();

// Drive a window's callbacks as the host would.
int click(XPLMWindowID id, int x, int y, XPLMMouseStatus status);
void key(XPLMWindowID id, int key, int flags, int virtual_key, bool losing_focus = false);
XPLMCursorStatus cursor(XPLMWindowID id, int x, int y);
int wheel(XPLMWindowID id, int x, int y, int clicks);
void draw(XPLMWindowID id);

} // namespace fake_host
