// The fake host's state and its XPLM functions.
#include "tests/kolv/ui/fake_host.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Implements the XPLM functions a window calls on top of one process-wide State. The fake_host
// setters shape what the XPLM getters answer, the XPLM functions that change a window append a
// text line through record, and click, key, cursor, wheel and draw call back into the handlers
// stored at creation. A window's ID is the address of its FakeWindow, valid from
// XPLMCreateWindowEx until reset. Tests therefore reset first, create windows next, and stop using
// old IDs at the next reset.
struct State {
    // Keeps destroyed windows too, so their last geometry and title stay readable until reset.
    std::map<XPLMWindowID, std::unique_ptr<fake_host::FakeWindow>> windows;
    std::vector<std::string> calls;
    kolv::Rect screen{0, 1080, 1920, 0};
    std::vector<kolv::Rect> monitors;
    // Empty means the dataref cannot be found; the default is an integer dataref that reads 0.
    std::optional<int> vr_types = xplmType_Int;
    int vr_value = 0;
    XPLMWindowID focused = nullptr;
    std::optional<fake_host::View> view = fake_host::scaled_view({0, 1080, 1920, 0}, 1.0f);
    float elapsed = 0.0f;
};

State& state() {
    static State s;
    return s;
}

// Only the addresses of these four matter, as dataref handles. They live outside State, so a
// handle found before a reset still compares equal after it.
int VR_DATAREF_TAG = 0;
int MODELVIEW_TAG = 0;
int PROJECTION_TAG = 0;
int VIEWPORT_TAG = 0;

// An array read as a publisher following the SDK answers it: the length for a null buffer,
// else the number copied.
template <class T, std::size_t N>
int read_array(const std::array<T, N>& values, T* out, int offset, int max) {
    if (out == nullptr)
        return static_cast<int>(N);
    if (offset < 0 || max <= 0 || offset >= static_cast<int>(N))
        return 0;
    // Reading 16 values from offset 12 of a 16-element matrix copies 4.
    const int count = std::min(max, static_cast<int>(N) - offset);
    std::copy_n(values.begin() + offset, count, out);
    return count;
}

// The separator starts empty and becomes a comma after the first argument; with no arguments the
// text is just the name and empty parentheses.
template <class... A> void record(const char* function, A... args) {
    std::ostringstream os;
    os << function << '(';
    [[maybe_unused]] const char* separator = "";
    ((os << separator << args, separator = ", "), ...);
    os << ')';
    state().calls.push_back(os.str());
}

} // namespace

namespace fake_host {

void reset() {
    // Frees the FakeWindow objects, so earlier IDs and references from window() are dead
    // afterwards.
    state() = State{};
}

void set_screen_bounds(kolv::Rect bounds) {
    state().screen = bounds;
}

void set_monitors(std::vector<kolv::Rect> monitors) {
    state().monitors = std::move(monitors);
}

void set_vr_dataref(std::optional<int> types, int value) {
    state().vr_types = types;
    state().vr_value = value;
}

// Column by column, so the offsets sit at indices 12 and 13. For left 0 and right 1920, x is
// scaled by 2 / 1920 and moved by -1, taking 0 to -1 and 1920 to 1. Opposite edges must differ,
// since their distance is a divisor.
std::array<float, 16> ortho(float left, float right, float bottom, float top) {
    return {2 / (right - left),
            0,
            0,
            0,
            0,
            2 / (top - bottom),
            0,
            0,
            0,
            0,
            -1,
            0,
            -(right + left) / (right - left),
            -(top + bottom) / (top - bottom),
            0,
            1};
}

std::array<float, 16> translation(float x, float y) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

View scaled_view(kolv::Rect screen, float ui_scale, int viewport_x, int viewport_y) {
    View view;
    view.modelview = translation(0, 0);
    view.projection = ortho(static_cast<float>(screen.left), static_cast<float>(screen.right),
                            static_cast<float>(screen.bottom), static_cast<float>(screen.top));
    // Right and top are edges, not sizes: 1280 by 720 at scale 1.5 with its corner at (100, 50)
    // gives {100, 50, 2020, 1130}. Fractions of a pixel are cut off.
    view.viewport = {viewport_x, viewport_y,
                     viewport_x + static_cast<int>(static_cast<float>(screen.width()) * ui_scale),
                     viewport_y +
                         static_cast<int>(static_cast<float>(screen.size().height) * ui_scale)};
    return view;
}

void set_view(std::optional<View> view) {
    state().view = view;
}

void set_elapsed_time(float seconds) {
    state().elapsed = seconds;
}

FakeWindow& window(XPLMWindowID id) {
    // at throws std::out_of_range for an ID not created since the last reset; a destroyed window
    // is still found.
    return *state().windows.at(id);
}
XPLMWindowID focused_window() {
    return state().focused;
}
std::vector<std::string> calls() {
    return state().calls;
}
void clear_calls() {
    state().calls.clear();
}

int click(XPLMWindowID id, int x, int y, XPLMMouseStatus status) {
    const auto& p = window(id).params;
    // Calls the handler directly, with no test of bounds, visibility or destruction, so a test can
    // send events outside the window.
    return p.handleMouseClickFunc(id, x, y, status, p.refcon);
}

void key(XPLMWindowID id, int key, int flags, int virtual_key, bool losing_focus) {
    const auto& p = window(id).params;
    // The narrowing to char keeps the byte, so 0xE9 arrives as a negative number where char is
    // signed.
    p.handleKeyFunc(id, static_cast<char>(key), flags, static_cast<char>(virtual_key), p.refcon,
                    losing_focus ? 1 : 0);
}

XPLMCursorStatus cursor(XPLMWindowID id, int x, int y) {
    const auto& p = window(id).params;
    return p.handleCursorFunc(id, x, y, p.refcon);
}

int wheel(XPLMWindowID id, int x, int y, int clicks) {
    const auto& p = window(id).params;
    return p.handleMouseWheelFunc(id, x, y, 0, clicks, p.refcon);
}

void draw(XPLMWindowID id) {
    const auto& p = window(id).params;
    p.drawWindowFunc(id, p.refcon);
}

} // namespace fake_host

using fake_host::FakeWindow;
using fake_host::window;

XPLM_API XPLMDataRef XPLMFindDataRef(const char* name) {
    const State& s = state();
    const std::string n = name;
    if (s.vr_types && n == "sim/graphics/VR/enabled")
        return &VR_DATAREF_TAG;
    if (s.view && n == "sim/graphics/view/modelview_matrix")
        return &MODELVIEW_TAG;
    if (s.view && n == "sim/graphics/view/projection_matrix")
        return &PROJECTION_TAG;
    if (s.view && n == "sim/graphics/view/viewport")
        return &VIEWPORT_TAG;
    return nullptr;
}

XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef ref) {
    const State& s = state();
    if (ref == &VR_DATAREF_TAG)
        return s.vr_types.value_or(0);
    // matrix_types lets a test publish matrices under an unusable type. XPLMGetDatavf does not
    // consult it, so the caller's own type check is what gets exercised.
    if (s.view && (ref == &MODELVIEW_TAG || ref == &PROJECTION_TAG))
        return s.view->matrix_types;
    if (s.view && ref == &VIEWPORT_TAG)
        return xplmType_IntArray;
    return 0;
}

XPLM_API int XPLMGetDatavf(XPLMDataRef ref, float* values, int offset, int max) {
    const State& s = state();
    if (!s.view)
        return 0;
    if (ref == &MODELVIEW_TAG)
        return read_array(s.view->modelview, values, offset, max);
    if (ref == &PROJECTION_TAG)
        return read_array(s.view->projection, values, offset, max);
    return 0;
}

XPLM_API int XPLMGetDatavi(XPLMDataRef ref, int* values, int offset, int max) {
    const State& s = state();
    return s.view && ref == &VIEWPORT_TAG ? read_array(s.view->viewport, values, offset, max) : 0;
}

XPLM_API int XPLMGetDatai(XPLMDataRef ref) {
    return ref == &VR_DATAREF_TAG ? state().vr_value : 0;
}

XPLM_API XPLMWindowID XPLMCreateWindowEx(XPLMCreateWindow_t* params) {
    State& s = state();
    auto w = std::make_unique<FakeWindow>();
    w->params = *params;
    w->geometry = {params->left, params->top, params->right, params->bottom};
    w->visible = params->visible;
    // Taken before the move, which leaves w null.
    XPLMWindowID id = w.get();
    s.windows[id] = std::move(w);
    record("XPLMCreateWindowEx", params->structSize);
    return id;
}

XPLM_API void XPLMDestroyWindow(XPLMWindowID id) {
    window(id).destroyed = true;
    record("XPLMDestroyWindow");
}

XPLM_API void XPLMGetScreenBoundsGlobal(int* left, int* top, int* right, int* bottom) {
    const kolv::Rect& b = state().screen;
    *left = b.left;
    *top = b.top;
    *right = b.right;
    *bottom = b.bottom;
}

XPLM_API void XPLMGetAllMonitorBoundsGlobal(XPLMReceiveMonitorBoundsGlobal_f callback,
                                            void* refcon) {
    // A copy, so a callback that calls set_monitors cannot upset the loop.
    const std::vector<kolv::Rect> monitors = state().monitors;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const kolv::Rect& m = monitors[i];
        callback(static_cast<int>(i), m.left, m.top, m.right, m.bottom, refcon);
    }
}

XPLM_API void XPLMGetWindowGeometry(XPLMWindowID id, int* left, int* top, int* right, int* bottom) {
    const kolv::Rect& g = window(id).geometry;
    *left = g.left;
    *top = g.top;
    *right = g.right;
    *bottom = g.bottom;
}

XPLM_API void XPLMSetWindowGeometry(XPLMWindowID id, int left, int top, int right, int bottom) {
    window(id).geometry = {left, top, right, bottom};
    record("XPLMSetWindowGeometry", left, top, right, bottom);
}

// Stored geometry is left alone; the recorded text is the sole trace.
XPLM_API void XPLMSetWindowGeometryVR(XPLMWindowID, int width, int height) {
    record("XPLMSetWindowGeometryVR", width, height);
}

XPLM_API void XPLMSetWindowResizingLimits(XPLMWindowID, int min_width, int min_height,
                                          int max_width, int max_height) {
    record("XPLMSetWindowResizingLimits", min_width, min_height, max_width, max_height);
}

XPLM_API void XPLMSetWindowPositioningMode(XPLMWindowID, XPLMWindowPositioningMode mode,
                                           int monitor) {
    record("XPLMSetWindowPositioningMode", mode, monitor);
}

XPLM_API void XPLMSetWindowTitle(XPLMWindowID id, const char* title) {
    window(id).title = title;
    record("XPLMSetWindowTitle", title);
}

XPLM_API int XPLMGetWindowIsVisible(XPLMWindowID id) {
    return window(id).visible;
}

XPLM_API void XPLMGetMouseLocationGlobal(int* x, int* y) {
    if (x)
        *x = 0;
    if (y)
        *y = 0;
}

XPLM_API void XPLMBringWindowToFront(XPLMWindowID) {
    record("XPLMBringWindowToFront");
}

// Answers no even after XPLMBringWindowToFront, so code that raises a window not in front will do
// so on each check.
XPLM_API int XPLMIsWindowInFront(XPLMWindowID) {
    return 0;
}

XPLM_API void XPLMTakeKeyboardFocus(XPLMWindowID id) {
    state().focused = id;
    record("XPLMTakeKeyboardFocus");
}

XPLM_API int XPLMHasKeyboardFocus(XPLMWindowID id) {
    // Focus is kept as a plain ID: a null passed to XPLMTakeKeyboardFocus clears it, and the ID is
    // not looked up.
    return state().focused == id ? 1 : 0;
}

XPLM_API float XPLMGetElapsedTime(void) {
    return state().elapsed;
}
