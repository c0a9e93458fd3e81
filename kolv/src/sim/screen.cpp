// Which screen the plug-in draws on, and the one that has nothing.
#include "kolv/src/sim/screen.h"

#include "kolv/src/guard.h"

#include <utility>

namespace kolv::sim {

namespace {

// No windows and an empty desktop: every call does nothing.
class NoScreen final : public Screen {
public:
    // A null handle is what a caller gets for a window here. The other window methods ignore the
    // handle they are given, so passing this null back to them is harmless.
    WindowId create_window(const WindowShape&) override { return nullptr; }
    void destroy_window(WindowId) override {}
    // Fills all four outputs through screen_bounds, so a caller that works out a width as right
    // minus left gets 0 and not an uninitialised number.
    void window_geometry(WindowId, int* left, int* top, int* right, int* bottom) override {
        screen_bounds(left, top, right, bottom);
    }
    void set_window_geometry(WindowId, int, int, int, int) override {}
    void set_window_geometry_vr(WindowId, int, int) override {}
    void set_window_resizing_limits(WindowId, int, int, int, int) override {}
    void set_window_positioning(WindowId, Positioning, int) override {}
    void set_window_title(WindowId, const char*) override {}
    bool window_visible(WindowId) override { return false; }
    void bring_window_to_front(WindowId) override {}
    bool window_in_front(WindowId) override { return false; }
    void take_keyboard_focus(WindowId) override {}
    bool has_keyboard_focus(WindowId) override { return false; }
    void mouse_location(int* x, int* y) override {
        *x = 0;
        *y = 0;
    }
    void screen_bounds(int* left, int* top, int* right, int* bottom) override {
        *left = 0;
        *top = 0;
        *right = 0;
        *bottom = 0;
    }
    // The callback is never run: a caller that collects monitors through it ends with an empty
    // list.
    void monitor_bounds(MonitorBoundsCallback, void*) override {}
    void set_graphics_state(int, int, int, int, int, int, int) override {}
    void bind_texture(int, int) override {}
    void generate_textures(int* textures, int count) override {
        for (int i = 0; i < count; ++i)
            textures[i] = 0;
    }
};

NoScreen NO_SCREEN;
Screen* INSTALLED = nullptr;

} // namespace

// The pointer is read afresh on each call, without a lock, hence the main-thread check. A
// reference kept across install_screen still names the earlier screen.
Screen& screen() {
    assert_main_thread();
    return INSTALLED != nullptr ? *INSTALLED : NO_SCREEN;
}

// Nothing is deleted, as the caller owns both screens. ScreenScope keeps the returned pointer to
// put it back, so nested scopes must end in reverse order.
Screen* install_screen(Screen* s) {
    return std::exchange(INSTALLED, s);
}

} // namespace kolv::sim
