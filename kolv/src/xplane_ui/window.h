// Window: one host window and the widget tree inside it. Turns the host's callbacks into calls
// on the tree, keeps the window at least as large as its contents, centres it, limits resizing,
// moves it into and out of VR, and directs keyboard focus.
#pragma once

#include "kolv/src/sim/screen.h"
#include "kolv/src/xplane_ui/layout_container.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kolv {

// The monitors the host shows, in desktop boxels, as it lists them (the first is taken as the
// main one); the whole desktop when it lists none that has an area.
std::vector<Rect> host_monitor_bounds();

class Window {
public:
    using KeyboardHandler = std::function<UIHandlerResponse(char32_t, KeyFlags, std::uint8_t)>;

    // A floating window with the host's round-rectangle decoration.
    Window();
    explicit Window(sim::Decoration decoration);
    // Destroys the host window first, then releases the widget tree.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void set_title(std::string_view title);
    // Sizes the window to the root's minimum size and centres it on the main monitor (outside
    // VR).
    void set_top_level_widget(std::shared_ptr<SingleAxisLayoutContainer> root);
    std::shared_ptr<SingleAxisLayoutContainer> top_level_widget() const;
    // For keys no widget consumed.
    void set_keyboard_handler(KeyboardHandler handler);

    void set_bounds(Rect bounds);
    Rect get_window_bounds() const;
    // Keeps the top-left corner.
    void set_window_size(std::uint32_t width, std::uint32_t height);
    void set_window_centered();
    void update_resize_limits();
    void enter_vr();
    void exit_vr();
    bool is_visible() const;
    void bring_to_front();
    // In front of the other windows of its layer.
    bool is_in_front() const;

    // The frame driver calls resize_check on every window, then has_layout_changed and, when
    // true, recompute_layout. resize_check also types a key byte still held back (a Latin-1
    // byte that might have begun a UTF-8 character).
    void resize_check();
    bool has_layout_changed() const;
    void recompute_layout();

    void set_keyboard_focus_to_widget(const std::shared_ptr<Widget>& widget);
    // Takes the focus from every widget and gives the keyboard back to the simulator, if this
    // window holds it.
    void release_keyboard_focus();

    sim::WindowId window_id() const;

    struct WindowData;

private:
    // At a fixed address: it is the refcon the host calls back with.
    std::unique_ptr<WindowData> data_;
};

} // namespace kolv
