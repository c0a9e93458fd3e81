// The host's desktop: modern windows, their z-order, decoration, focus and input routing.
#pragma once

#include "xphost/src/desktop/input.h"
#include "xplm/xplm.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xphost {

class Host;
class Render;
struct View;

// A rectangle in desktop boxels, y up (top >= bottom).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return top - bottom; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= bottom && y < top; }
    bool operator==(const Rect&) const = default;
};

// What a test or the `windows` command sees of one window.
struct WindowInfo {
    XPLMWindowID id = nullptr;
    XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
    std::string title{};
    Rect geometry{};
    bool visible = false;
    XPLMWindowLayer layer = xplm_WindowLayerFloatingWindows;
    XPLMWindowDecoration decoration = xplm_WindowDecorationNone;
    XPLMWindowPositioningMode positioning_mode = xplm_WindowPositionFree;
    bool in_vr = false;
    bool focused = false;
    int min_width = 0;
    int min_height = 0;
    int max_width = INT_MAX;
    int max_height = INT_MAX;
    int vr_width = 0;
    int vr_height = 0;
    float gravity[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Its draw callback ran in the last frame drawn (on the desktop, or in VR in the headset).
    bool drawn = false;
};

class Windows {
public:
    // The decoration of a round-rectangle window: a title bar above its top edge with a close
    // box at its right end, and a frame around the other edges that resizes it.
    static constexpr int TITLE_BAR_HEIGHT = 24;
    static constexpr int FRAME_WIDTH = 5;

    explicit Windows(Host& host);
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // ---- The SDK calls. Window ids are serial numbers that are never reused; an unknown id
    // does nothing and reads zeros. ----
    // Null for a null block or a structSize that is not a known layout.
    XPLMWindowID create(const XPLMCreateWindow_t* params);
    void destroy(XPLMWindowID id);
    void get_geometry(XPLMWindowID id, int* left, int* top, int* right, int* bottom) const;
    void set_geometry(XPLMWindowID id, int left, int top, int right, int bottom);
    void get_geometry_vr(XPLMWindowID id, int* width, int* height) const;
    void set_geometry_vr(XPLMWindowID id, int width, int height);
    bool is_visible(XPLMWindowID id) const;
    void set_visible(XPLMWindowID id, bool visible);
    bool is_popped_out(XPLMWindowID id) const;
    bool is_in_vr(XPLMWindowID id) const;
    void set_gravity(XPLMWindowID id, float left, float top, float right, float bottom);
    void set_resizing_limits(XPLMWindowID id, int min_width, int min_height, int max_width,
                             int max_height);
    void set_positioning_mode(XPLMWindowID id, XPLMWindowPositioningMode mode, int monitor);
    void set_title(XPLMWindowID id, const char* title);
    void* refcon(XPLMWindowID id) const;
    void set_refcon(XPLMWindowID id, void* refcon);
    // A null id gives the focus back to the simulator. The old holder's key callback is called
    // with losing-focus = 1.
    void take_keyboard_focus(XPLMWindowID id);
    bool has_keyboard_focus(XPLMWindowID id) const;
    void bring_to_front(XPLMWindowID id);
    // The frontmost visible window of its layer.
    bool is_in_front(XPLMWindowID id) const;
    void get_screen_size(int* width, int* height) const;
    void get_screen_bounds(int* left, int* top, int* right, int* bottom) const;
    void get_mouse_location(int* x, int* y) const;

    // ---- The desktop ----
    // Every monitor's boxels, the main one first, and the global desktop that spans them all and
    // the gaps between them.
    const std::vector<Rect>& monitors() const { return monitors_; }
    const Rect& desktop() const { return desktop_; }
    // Window pixels per boxel. The screen keeps its pixels, so a larger scale makes the desktop
    // fewer boxels (1920 x 1080 pixels: 1920 x 1080 boxels at 1, 960 x 540 at 2); changing it
    // is the user changing the UI size, windows keep their boxel geometry. A scale outside 0.5
    // to 4 is taken as 1.
    float ui_scale() const { return ui_scale_; }
    void set_ui_scale(float scale);
    // Sets sim/graphics/VR/enabled and tells every plug-in (entered / exiting VR).
    void set_vr_enabled(bool enabled);
    bool vr_enabled() const;

    // ---- The user's side: input in desktop boxels, routed like the simulator does ----
    // A down goes to the frontmost window under the point; one that declines passes it to the
    // window below. The accepting window (or the host's title bar or frame) gets the following
    // drags and the up wherever they are. Returns whether some window took the down.
    bool mouse_down(int x, int y, MouseButton button = MouseButton::Left);
    void mouse_drag(int x, int y);
    void mouse_up(int x, int y);
    // Where the pointer is without a button held (hover); the windowed display calls it.
    void mouse_move(int x, int y);
    // Asks the frontmost window under the point; xplm_CursorDefault when there is none.
    XPLMCursorStatus cursor_at(int x, int y);
    // Offers the wheel to the windows under the point, front to back, until one takes it.
    bool wheel(int x, int y, int clicks, int axis = 0);
    // A down call and then an up call, each routed as key_event does. False when nothing took
    // the down.
    bool press_key(const KeyPress& key);
    // One key event (flags carry down or up): the key sniffers before the windows, then the
    // focused window, or without one the later sniffers and the hot keys. False when none took it.
    bool key_event(char key, XPLMKeyFlags flags, char virtual_key);
    // The user holds a key: its down now and, in every frame from the one that ends half a
    // second of holding, a repeat (neither the down nor the up flag) until it is let go. The
    // last key pressed is the one that repeats. False when nothing took the down.
    bool hold_key(const KeyPress& key);
    // The frames a key is held before it repeats, at the host's frame step.
    int key_repeat_delay_frames() const;
    // Its up; a held key stops repeating.
    bool release_key(const KeyPress& key);
    // The host calls it once a frame, before the flight loops.
    void repeat_held_key();
    // What the close box does: the window becomes invisible.
    bool close(XPLMWindowID id);
    // What dragging the frame does: the size is clamped to the resizing limits and the top-left
    // corner stays. False when the window is not resizable by the user.
    bool user_resize(XPLMWindowID id, int width, int height);

    // ---- Queries for tests and scripts ----
    // The frontmost window with this title (visible ones first), or null.
    XPLMWindowID find_by_title(std::string_view title) const;
    std::optional<WindowInfo> info(XPLMWindowID id) const;
    // Front to back (index 0 is the frontmost of the top layer).
    std::vector<WindowInfo> list() const;
    // One line per window, front to back.
    std::string describe() const;

    // Draws every visible window (host decoration, then the plug-in's draw callback) into the
    // host's GL context, if there is one. Called by Host::run_frame after the flight loops.
    void draw_frame();
    // The view of the whole desktop, which draw callbacks get.
    View desktop_view() const;
    // Whether draw_frame has drawn since the host was made (a screenshot needs one).
    bool has_drawn() const { return frames_drawn_ > 0; }
    // Removes every window the plug-in created, whose callbacks never run again; how many.
    int drop_plugin(XPLMPluginID id);

private:
    struct Window;
    enum class Part { None, Content, Title, CloseBox, Frame };
    struct Hit {
        const Window* window = nullptr;
        Part part = Part::None;
        int edges = 0;
    };
    struct Capture {
        std::uintptr_t window = 0;
        Part part = Part::None;
        MouseButton button = MouseButton::Left;
        int edges = 0;
        int start_x = 0;
        int start_y = 0;
        Rect start{};
    };

    Window* find(XPLMWindowID id) const;
    Window* find(std::uintptr_t id) const;
    bool on_desktop(const Window& window) const;
    bool in_headset(const Window& window) const;
    Rect geometry_of(const Window& window) const;
    Hit hit(const Window& window, int x, int y) const;
    // Windows that can take input at the point, front to back.
    std::vector<Hit> hits_at(int x, int y) const;
    int click_window(std::uintptr_t id, MouseButton button, int x, int y, XPLMMouseStatus status);
    void drag_frame(const Capture& capture, int x, int y);
    void raise(std::uintptr_t id);
    View view_of(const Window* window) const;
    void publish_view(const View& view);
    void draw_decoration(Render& render, const Window& window);
    WindowInfo info_of(const Window& window) const;

    Host& host_;
    // Back to front: ordered by layer, and within a layer by creation or bringing to front.
    std::vector<std::unique_ptr<Window>> windows_;
    std::uintptr_t next_id_ = 1;
    std::uintptr_t focus_ = 0;
    std::optional<Capture> capture_;
    std::optional<KeyPress> held_key_;
    int held_frames_ = 0;
    float ui_scale_ = 1.0f;
    std::vector<Rect> monitors_;
    Rect desktop_{};
    // Where the desktop's pixels start in the GL window.
    std::pair<int, int> viewport_origin_{};
    int mouse_x_ = 0;
    int mouse_y_ = 0;
    long frames_drawn_ = 0;
    XPLMDataRef modelview_ref_ = nullptr;
    XPLMDataRef projection_ref_ = nullptr;
    XPLMDataRef viewport_ref_ = nullptr;
    XPLMDataRef vr_enabled_ref_ = nullptr;
    XPLMDataRef window_width_ref_ = nullptr;
    XPLMDataRef window_height_ref_ = nullptr;
};

} // namespace xphost
