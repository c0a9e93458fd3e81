// The screen through the SDK; linked only where the SDK's symbols exist.
#include "kolv/src/sim/screen.h"

#include "xplm/xplm.h"

#include <type_traits>

namespace kolv::sim {

// Forwards each Screen call to the matching SDK function, with as little conversion as possible.
// The assertions come first because they are what allows that: handles, mouse phases, key codes
// and callbacks pass between the two sides unchanged, so a mismatch has to stop the build. Only
// decorations, positioning modes and booleans are translated. The class keeps no state; windows
// live in the SDK, and xplm_screen() hands out one shared object for install_screen.
static_assert(std::is_same_v<WindowId, XPLMWindowID>);
// The SDK passes the phase straight to the window's mouse callback, with no code in between that
// could translate it.
static_assert(MOUSE_DOWN == xplm_MouseDown && MOUSE_DRAG == xplm_MouseDrag &&
              MOUSE_UP == xplm_MouseUp);
// Identical function types let create_window store these pointers in the SDK's struct without a
// cast or a wrapper.
static_assert(std::is_same_v<decltype(WindowCallbacks::draw), XPLMDrawWindow_f> &&
              std::is_same_v<decltype(WindowCallbacks::mouse_click), XPLMHandleMouseClick_f> &&
              std::is_same_v<decltype(WindowCallbacks::key), XPLMHandleKey_f> &&
              std::is_same_v<decltype(WindowCallbacks::cursor), XPLMHandleCursor_f> &&
              std::is_same_v<decltype(WindowCallbacks::mouse_wheel), XPLMHandleMouseWheel_f>);
// The key callback receives the code as a char. Where char is signed, codes above 0x7F arrive
// negative: VK_ENTER, 0xBB or 187, comes as -69, so convert to unsigned char before comparing with
// these constants.
static_assert(VK_BACK == XPLM_VK_BACK && VK_RETURN == XPLM_VK_RETURN &&
              VK_ESCAPE == XPLM_VK_ESCAPE && VK_PRIOR == XPLM_VK_PRIOR && VK_NEXT == XPLM_VK_NEXT &&
              VK_END == XPLM_VK_END && VK_HOME == XPLM_VK_HOME && VK_LEFT == XPLM_VK_LEFT &&
              VK_UP == XPLM_VK_UP && VK_RIGHT == XPLM_VK_RIGHT && VK_DOWN == XPLM_VK_DOWN &&
              VK_INSERT == XPLM_VK_INSERT && VK_DELETE == XPLM_VK_DELETE && VK_A == XPLM_VK_A &&
              VK_C == XPLM_VK_C && VK_V == XPLM_VK_V && VK_X == XPLM_VK_X && VK_F1 == XPLM_VK_F1 &&
              VK_F12 == XPLM_VK_F12 && VK_ENTER == XPLM_VK_ENTER &&
              VK_NUMPAD_ENT == XPLM_VK_NUMPAD_ENT && VK_SPACE == XPLM_VK_SPACE &&
              VK_F == XPLM_VK_F && VK_I == XPLM_VK_I && VK_J == XPLM_VK_J && VK_K == XPLM_VK_K &&
              VK_L == XPLM_VK_L && VK_N == XPLM_VK_N && VK_R == XPLM_VK_R && VK_S == XPLM_VK_S &&
              VK_W == XPLM_VK_W);
static_assert(std::is_same_v<MonitorBoundsCallback, XPLMReceiveMonitorBoundsGlobal_f>);

namespace {

// There is no default case, so a compiler can warn when a new Decoration is not handled.
// RoundRectangle leaves the switch for the last return, which also serves a value outside the
// enum.
XPLMWindowDecoration to_sdk(Decoration decoration) {
    switch (decoration) {
    case Decoration::None:
        return xplm_WindowDecorationNone;
    case Decoration::SelfDecorated:
        return xplm_WindowDecorationSelfDecorated;
    case Decoration::SelfDecoratedResizable:
        return xplm_WindowDecorationSelfDecoratedResizable;
    case Decoration::RoundRectangle:
        break;
    }
    return xplm_WindowDecorationRoundRectangle;
}

class XplmScreen final : public Screen {
public:
    WindowId create_window(const WindowShape& shape) override {
        // The braces zero the whole struct, so a field that is not set below reaches the SDK as 0
        // or null and not as stack garbage.
        XPLMCreateWindow_t params{};
        // The SDK reads the size to learn which fields the struct has, so it must be set before
        // the call.
        params.structSize = sizeof(params);
        params.left = shape.left;
        // The y axis points up, so top is the larger number: a window 300 wide and 200 high with
        // its lower left corner at 100, 400 has right 400 and top 600.
        params.top = shape.top;
        params.right = shape.right;
        params.bottom = shape.bottom;
        params.visible = shape.visible ? 1 : 0;
        params.drawWindowFunc = shape.callbacks.draw;
        params.handleMouseClickFunc = shape.callbacks.mouse_click;
        params.handleKeyFunc = shape.callbacks.key;
        params.handleCursorFunc = shape.callbacks.cursor;
        params.handleMouseWheelFunc = shape.callbacks.mouse_wheel;
        // Handed back to every callback as it is; what it points to must live until the window is
        // destroyed.
        params.refcon = shape.refcon;
        params.decorateAsFloatingWindow = to_sdk(shape.decoration);
        params.layer = xplm_WindowLayerFloatingWindows;
        params.handleRightClickFunc = shape.callbacks.right_click;
        return XPLMCreateWindowEx(&params);
    }
    void destroy_window(WindowId window) override { XPLMDestroyWindow(window); }
    void window_geometry(WindowId window, int* left, int* top, int* right, int* bottom) override {
        XPLMGetWindowGeometry(window, left, top, right, bottom);
    }
    void set_window_geometry(WindowId window, int left, int top, int right, int bottom) override {
        XPLMSetWindowGeometry(window, left, top, right, bottom);
    }
    void set_window_geometry_vr(WindowId window, int width, int height) override {
        XPLMSetWindowGeometryVR(window, width, height);
    }
    void set_window_resizing_limits(WindowId window, int min_width, int min_height, int max_width,
                                    int max_height) override {
        XPLMSetWindowResizingLimits(window, min_width, min_height, max_width, max_height);
    }
    // Any mode other than Vr becomes free positioning. The monitor index goes through unchanged,
    // -1 included.
    void set_window_positioning(WindowId window, Positioning mode, int monitor) override {
        XPLMSetWindowPositioningMode(
            window, mode == Positioning::Vr ? xplm_WindowVR : xplm_WindowPositionFree, monitor);
    }
    void set_window_title(WindowId window, const char* title) override {
        XPLMSetWindowTitle(window, title);
    }
    // The SDK answers with an int, so the comparison with 0 makes the bool.
    bool window_visible(WindowId window) override { return XPLMGetWindowIsVisible(window) != 0; }
    void bring_window_to_front(WindowId window) override { XPLMBringWindowToFront(window); }
    bool window_in_front(WindowId window) override { return XPLMIsWindowInFront(window) != 0; }
    void take_keyboard_focus(WindowId window) override { XPLMTakeKeyboardFocus(window); }
    bool has_keyboard_focus(WindowId window) override { return XPLMHasKeyboardFocus(window) != 0; }
    void mouse_location(int* x, int* y) override { XPLMGetMouseLocationGlobal(x, y); }
    void screen_bounds(int* left, int* top, int* right, int* bottom) override {
        XPLMGetScreenBoundsGlobal(left, top, right, bottom);
    }
    // The SDK runs the callback before this call returns, so refcon may point to a local variable.
    // Monitors where the simulator is not full screen are left out, so the callback may not run at
    // all.
    void monitor_bounds(MonitorBoundsCallback callback, void* refcon) override {
        XPLMGetAllMonitorBoundsGlobal(callback, refcon);
    }
    void set_graphics_state(int fog, int textures, int lighting, int alpha_testing,
                            int alpha_blending, int depth_testing, int depth_writing) override {
        // All seven arguments are ints, so the compiler would not notice two of them swapped; keep
        // the SDK's order.
        XPLMSetGraphicsState(fog, textures, lighting, alpha_testing, alpha_blending, depth_testing,
                             depth_writing);
    }
    void bind_texture(int texture, int unit) override { XPLMBindTexture2d(texture, unit); }
    void generate_textures(int* textures, int count) override {
        XPLMGenerateTextureNumbers(textures, count);
    }
};

} // namespace

// The object is built on the first call and lives until the program ends, so it outlasts any scope
// that installs it.
Screen& xplm_screen() {
    static XplmScreen s;
    return s;
}

} // namespace kolv::sim
