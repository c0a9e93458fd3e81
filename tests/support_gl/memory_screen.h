// An in-memory screen: windows kept in a table, the desktop and the view datarefs a test sets,
// graphics state calls recorded with the GL calls. Window is tested by the exact calls it makes
// and by driving its callbacks directly.
#pragma once

#include "kolv/src/sim/screen.h"
#include "kolv/src/xplane_ui/geometry.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace memory_screen {

struct MemoryWindow {
    kolv::sim::WindowShape shape;
    kolv::Rect geometry;
    std::string title;
    int visible = 1;
    bool destroyed = false;
};

// Installs the in-memory screen for the whole process.
void install();
// Installs the datarefs the toolkit reads (VR and the view) for the whole process, as values.
void install_datarefs();
// Forgets every window and call; the screen becomes (0, 1080, 1920, 0), VR off, one pixel per
// boxel.
void reset();
void set_screen_bounds(kolv::Rect bounds);
// What the monitor bounds list, in order; none after a reset.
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
    int matrix_types = kolv::sim::TYPE_FLOAT_ARRAY;
};

// glOrtho's matrix over the boxel rectangle (left, right, bottom, top), near -1, far 1.
std::array<float, 16> ortho(float left, float right, float bottom, float top);
std::array<float, 16> translation(float x, float y);
// screen's boxels drawn at ui_scale pixels each into a viewport that starts at (x, y).
View scaled_view(kolv::Rect screen, float ui_scale, int viewport_x = 0, int viewport_y = 0);
// Absent: none of the three view datarefs exists. After reset: scaled_view of the screen at 1.
void set_view(std::optional<View> view);
// What the simulator's clock reports; 0 after a reset.
void set_elapsed_time(float seconds);

MemoryWindow& window(kolv::sim::WindowId id);
kolv::sim::WindowId focused_window();

// The window calls made since the last reset or clear, e.g. "XPLMSetWindowGeometry(0, 300, 500,
// 0)".
std::vector<std::string> calls();
void clear_calls();

// Drive a window's callbacks as the host would.
int click(kolv::sim::WindowId id, int x, int y, int status);
void key(kolv::sim::WindowId id, int key, int flags, int virtual_key, bool losing_focus = false);
int cursor(kolv::sim::WindowId id, int x, int y);
int wheel(kolv::sim::WindowId id, int x, int y, int clicks);
void draw(kolv::sim::WindowId id);

} // namespace memory_screen
