// The fake host's state and its XPLM functions.
#include "tests/ui/fake_host.h"

#include <map>
#include <memory>
#include <sstream>

namespace {

// Everything the fake remembers between calls. The default values here are also what reset()
// restores.
struct State {
    // Keyed by the address of the FakeWindow it owns. Entries stay after XPLMDestroyWindow and go
    // only when the state is reset.
    std::map<XPLMWindowID, std::unique_ptr<fake_host::FakeWindow>> windows;
    std::vector<std::string> calls;
    // Order is left, top, right, bottom with y growing upwards, so this is 1920 wide and 1080
    // high.
    kolv::Rect screen{0, 1080, 1920, 0};
    // Empty means the VR dataref does not exist and XPLMFindDataRef returns null for it.
    std::optional<int> vr_types = xplmType_Int;
    int vr_value = 0;
    XPLMWindowID focused = nullptr;
};

State& state() {
    static State s;
    return s;
}

// Only its address matters: it is the handle given out for the VR dataref, and the value is not
// read.
int VR_DATAREF_TAG = 0;

// Stores a call as text, so record("XPLMSetWindowGeometryVR", 800, 600) adds
// "XPLMSetWindowGeometryVR(800, 600)" and a call without arguments ends in "()".
template <class... A> void record(const char* function, A... args) {
    std::ostringstream os;
    os << function << '(';
    // Empty for the first argument and ", " after it. With no arguments the fold below expands to
    // nothing, which would leave this unused.
    [[maybe_unused]] const char* separator = "";
    ((os << separator << args, separator = ", "), ...);
    os << ')';
    state().calls.push_back(os.str());
}

} // namespace

namespace fake_host {

// Frees every FakeWindow, so window ids and references obtained before this call must not be used
// afterwards.
void reset() {
    state() = State{};
}

void set_screen_bounds(kolv::Rect bounds) {
    state().screen = bounds;
}

void set_vr_dataref(std::optional<int> types, int value) {
    state().vr_types = types;
    state().vr_value = value;
}

// Throws std::out_of_range for an id that was not created since the last reset. Destroyed windows
// are still found.
FakeWindow& window(XPLMWindowID id) {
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

// Calls the handler registered at creation with its own refcon and returns its result. The handler
// must not be null, and neither visibility nor the destroyed flag is checked.
int click(XPLMWindowID id, int x, int y, XPLMMouseStatus status) {
    const auto& p = window(id).params;
    return p.handleMouseClickFunc(id, x, y, status, p.refcon);
}

// Goes straight to the given window, whichever one holds the focus in the state.
void key(XPLMWindowID id, int key, int flags, int virtual_key, bool losing_focus) {
    const auto& p = window(id).params;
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
    // Converting to std::string compares the text; comparing the two pointers would not.
    if (s.vr_types && std::string(name) == "sim/graphics/VR/enabled")
        return &VR_DATAREF_TAG;
    return nullptr;
}

XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef ref) {
    return ref == &VR_DATAREF_TAG ? state().vr_types.value_or(0) : 0;
}

XPLM_API int XPLMGetDatai(XPLMDataRef ref) {
    return ref == &VR_DATAREF_TAG ? state().vr_value : 0;
}

// There are no view datarefs here, so nothing reads arrays.
XPLM_API int XPLMGetDatavf(XPLMDataRef, float*, int, int) {
    return 0;
}
XPLM_API int XPLMGetDatavi(XPLMDataRef, int*, int, int) {
    return 0;
}

XPLM_API XPLMWindowID XPLMCreateWindowEx(XPLMCreateWindow_t* params) {
    State& s = state();
    auto w = std::make_unique<FakeWindow>();
    // A copy, so the caller's struct may be a local that ends after this call.
    w->params = *params;
    w->geometry = {params->left, params->top, params->right, params->bottom};
    w->visible = params->visible;
    // Taken before the move below, which leaves w null.
    XPLMWindowID id = w.get();
    s.windows[id] = std::move(w);
    record("XPLMCreateWindowEx", params->structSize);
    return id;
}

XPLM_API void XPLMDestroyWindow(XPLMWindowID id) {
    // Flagged rather than erased, so that a test can still look the window up and check it.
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

// Only recorded: the stored geometry, and so what XPLMGetWindowGeometry returns, does not change.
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

XPLM_API void XPLMTakeKeyboardFocus(XPLMWindowID id) {
    // The id is not looked up, so null is accepted and leaves no window focused. No key handler is
    // told about the change; a test does that through key() with losing_focus set.
    state().focused = id;
    record("XPLMTakeKeyboardFocus");
}
