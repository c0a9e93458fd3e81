// The simulator's screen behind one interface: windows, the desktop and monitors, the mouse and
// keyboard focus, and the graphics state drawing needs. The SDK itself in the plug-in and in the
// host (xplm_screen.cpp), an in-memory screen in unit tests.
#pragma once

#include "kolv/src/sim/sim.h"

namespace kolv::sim {

// Mouse phases the window callbacks get.
inline constexpr int MOUSE_DOWN = 1;
inline constexpr int MOUSE_DRAG = 2;
inline constexpr int MOUSE_UP = 3;

// The virtual keys the toolkit tells apart, as the key callbacks give them.
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_A = 0x41;
inline constexpr int VK_C = 0x43;
inline constexpr int VK_F = 0x46;
inline constexpr int VK_I = 0x49;
inline constexpr int VK_J = 0x4A;
inline constexpr int VK_K = 0x4B;
inline constexpr int VK_L = 0x4C;
inline constexpr int VK_N = 0x4E;
inline constexpr int VK_R = 0x52;
inline constexpr int VK_S = 0x53;
inline constexpr int VK_V = 0x56;
inline constexpr int VK_W = 0x57;
inline constexpr int VK_X = 0x58;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_ENTER = 0xBB;
inline constexpr int VK_NUMPAD_ENT = 0xBC;

enum class Decoration { None, RoundRectangle, SelfDecorated, SelfDecoratedResizable };
enum class Positioning { Free, Vr };

// The callbacks of a window, with the SDK's signatures.
struct WindowCallbacks {
    void (*draw)(WindowId window, void* refcon) = nullptr;
    int (*mouse_click)(WindowId window, int x, int y, int status, void* refcon) = nullptr;
    void (*key)(WindowId window, char key, int flags, char virtual_key, void* refcon,
                int losing_focus) = nullptr;
    int (*cursor)(WindowId window, int x, int y, void* refcon) = nullptr;
    int (*mouse_wheel)(WindowId window, int x, int y, int wheel, int clicks,
                       void* refcon) = nullptr;
    int (*right_click)(WindowId window, int x, int y, int status, void* refcon) = nullptr;
};

// A floating window as made: its first bounds, shown or not, its callbacks and their refcon.
struct WindowShape {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool visible = true;
    WindowCallbacks callbacks;
    void* refcon = nullptr;
    Decoration decoration = Decoration::RoundRectangle;
};

using MonitorBoundsCallback = void (*)(int index, int left, int top, int right, int bottom,
                                       void* refcon);

class Screen {
public:
    virtual ~Screen() = default;

    virtual WindowId create_window(const WindowShape& shape) = 0;
    virtual void destroy_window(WindowId window) = 0;
    virtual void window_geometry(WindowId window, int* left, int* top, int* right, int* bottom) = 0;
    virtual void set_window_geometry(WindowId window, int left, int top, int right, int bottom) = 0;
    virtual void set_window_geometry_vr(WindowId window, int width, int height) = 0;
    virtual void set_window_resizing_limits(WindowId window, int min_width, int min_height,
                                            int max_width, int max_height) = 0;
    // monitor: the SDK's argument, -1 for none.
    virtual void set_window_positioning(WindowId window, Positioning mode, int monitor) = 0;
    virtual void set_window_title(WindowId window, const char* title) = 0;
    virtual bool window_visible(WindowId window) = 0;
    virtual void bring_window_to_front(WindowId window) = 0;
    virtual bool window_in_front(WindowId window) = 0;
    // Null gives the focus back to the simulator.
    virtual void take_keyboard_focus(WindowId window) = 0;
    virtual bool has_keyboard_focus(WindowId window) = 0;

    virtual void mouse_location(int* x, int* y) = 0;
    virtual void screen_bounds(int* left, int* top, int* right, int* bottom) = 0;
    virtual void monitor_bounds(MonitorBoundsCallback callback, void* refcon) = 0;

    virtual void set_graphics_state(int fog, int textures, int lighting, int alpha_testing,
                                    int alpha_blending, int depth_testing, int depth_writing) = 0;
    virtual void bind_texture(int texture, int unit) = 0;
    virtual void generate_textures(int* textures, int count) = 0;
};

// The one the plug-in uses: the installed one, or, with none, a screen that has nothing.
Screen& screen();

// Makes s the one in use (null: none); it must outlive every user. Returns the one it replaces.
Screen* install_screen(Screen* s);

// The simulator's own calls.
Screen& xplm_screen();

using ScreenScope = InstalledScope<Screen, install_screen>;

} // namespace kolv::sim
