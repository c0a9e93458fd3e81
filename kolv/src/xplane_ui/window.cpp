// Window: host window creation, geometry, focus and the six host callbacks.
#include "kolv/src/xplane_ui/window.h"

#include "kolv/src/gl.h"
#include "kolv/src/guard.h"
#include "kolv/src/sim/values.h"
#include "kolv/src/xplane_ui/draw_basic.h"
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/host_dataref.h"
#include "kolv/src/xplane_ui/key_bytes.h"
#include "kolv/src/xplane_ui/pixel_grid.h"
#include "kolv/src/xplog.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace kolv {

namespace {

// Binds one host window to one widget tree. The host's draw, click, key, cursor and wheel
// callbacks recover the WindowData from their refcon and run its member of the same purpose under
// a guard, while Window's public methods work on that same data. Geometry lives in the host:
// resize_check copies it to last_geometry and the root, recompute_layout enlarges the window where
// the contents need it, and geometry_dirty links the two. Clicks and keys may return deferred
// work, which is evaluated only after the local references to the tree are dropped. Y grows upward
// throughout, so top is larger than bottom.
constexpr int MAX_RESIZE_WIDTH = 1000000;
constexpr int MAX_RESIZE_HEIGHT = 100000;

// Clamps instead of wrapping: 4294967295 becomes 2147483647, never a negative size for the host.
int to_int(std::uint32_t value) {
    return static_cast<int>(std::min<std::uint32_t>(value, std::numeric_limits<int>::max()));
}

std::optional<MouseStatus> mouse_status_from_host(int status) {
    switch (status) {
    case sim::MOUSE_DOWN:
        return MouseStatus::Down;
    case sim::MOUSE_DRAG:
        return MouseStatus::Drag;
    case sim::MOUSE_UP:
        return MouseStatus::Up;
    default:
        return std::nullopt;
    }
}

} // namespace

std::vector<Rect> host_monitor_bounds() {
    std::vector<Rect> monitors;
    sim::Screen& screen = sim::screen();
    screen.monitor_bounds(
        [](int, int left, int top, int right, int bottom, void* refcon) {
            if (right > left && top > bottom)
                static_cast<std::vector<Rect>*>(refcon)->push_back({left, top, right, bottom});
        },
        &monitors);
    if (monitors.empty()) {
        Rect desktop;
        screen.screen_bounds(&desktop.left, &desktop.top, &desktop.right, &desktop.bottom);
        monitors.push_back(desktop);
    }
    return monitors;
}

struct Window::WindowData {
    sim::WindowId window_id = nullptr;
    std::shared_ptr<SingleAxisLayoutContainer> top_level_widget =
        std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
    std::optional<sim::DataRef> vr_enabled_ref;
    std::shared_ptr<const KeyboardHandler> keyboard_handler =
        std::make_shared<const KeyboardHandler>(
            [](char32_t, KeyFlags, std::uint8_t) -> UIHandlerResponse { return NotHandled{}; });
    Rect last_geometry = Rect::zero();
    bool geometry_dirty = true;
    // The widget a mouse-down went to gets the drags and the release that follow, so a
    // press-and-hold button always hears its release, each event in the widget's own space as
    // the down was. Weak: it keeps no widget alive.
    std::weak_ptr<Widget> mouse_capture;
    std::function<Point(Point)> mouse_capture_to_widget;
    // The widget whose tooltip waits or shows, since when (host elapsed seconds), and its text.
    std::weak_ptr<Widget> tooltip_widget;
    float tooltip_since = 0.0f;
    KOLVFontString tooltip_text;
    // Pressed bytes above 127 that may yet become one UTF-8 character, and the flags of the
    // first of them.
    KeyBytes key_bytes;
    KeyFlags held_byte_flags;

    bool vr_enabled() const {
        return vr_enabled_ref && sim::values().get_int(*vr_enabled_ref) != 0;
    }

    Rect geometry() const {
        Rect r;
        sim::screen().window_geometry(window_id, &r.left, &r.top, &r.right, &r.bottom);
        return r;
    }

    void set_geometry(int left, int top, int right, int bottom) const {
        sim::screen().set_window_geometry(window_id, left, top, right, bottom);
    }

    // Reads the rectangle back from the host, so the root gets what the window really has rather
    // than what was asked for. last_geometry stays as it was; a difference is picked up by the
    // next resize_check.
    void give_root_window_geometry() { top_level_widget->set_bounds(geometry()); }

    // Only windows in the VR mode reach the headset; a free window opened in VR shows nowhere.
    void place_in_vr(Size size) const {
        sim::Screen& screen = sim::screen();
        screen.set_window_positioning(window_id, sim::Positioning::Vr, -1);
        screen.set_window_geometry_vr(window_id, to_int(size.width), to_int(size.height));
    }

    void update_resize_limits() const {
        const Size min = top_level_widget->get_minimum_size();
        const bool vertical = top_level_widget->axis() == LayoutAxis::Vertical;
        bool grows_across = false; // fill
        bool grows_along = false;  // expand
        for (const auto& child : top_level_widget->widgets()) {
            grows_across = grows_across || child.fill;
            grows_along = grows_along || child.expand;
        }
        const bool horizontal_growth = vertical ? grows_across : grows_along;
        const bool vertical_growth = vertical ? grows_along : grows_across;
        sim::screen().set_window_resizing_limits(
            window_id, to_int(min.width), to_int(min.height),
            horizontal_growth ? MAX_RESIZE_WIDTH : to_int(min.width),
            vertical_growth ? MAX_RESIZE_HEIGHT : to_int(min.height));
    }

    void set_window_centered() const {
        // On the main monitor: the desktop's middle may be a seam or a gap between monitors.
        const Rect main = host_monitor_bounds().front();
        const int left = main.left, top = main.top, right = main.right, bottom = main.bottom;
        const Rect current = geometry();
        const Size min = top_level_widget->get_minimum_size();
        const std::int64_t cx = left + std::int64_t{static_cast<std::uint32_t>(right - left) / 2};
        const std::int64_t cy = bottom + std::int64_t{static_cast<std::uint32_t>(top - bottom) / 2};
        // Content larger than the screen does not push the window off it.
        const std::int64_t hw = std::min(std::max(min.width, current.width()),
                                         static_cast<std::uint32_t>(right - left)) /
                                2;
        const std::int64_t hh = std::min(std::max(min.height, current.size().height),
                                         static_cast<std::uint32_t>(top - bottom)) /
                                2;
        set_geometry(static_cast<int>(cx - hw), static_cast<int>(cy + hh),
                     static_cast<int>(cx + hw), static_cast<int>(cy - hh));
    }

    void set_keyboard_focus_to_widget(const std::shared_ptr<Widget>& widget) {
        sim::screen().take_keyboard_focus(window_id);
        if (top_level_widget->has_keyboard_focus())
            top_level_widget->remove_keyboard_focus();
        if (widget->accepts_keyboard_focus())
            widget->give_keyboard_focus();
    }

    void draw() {
        // The host leaves the GL state as the last drawer left it, and its graphics state call
        // switches blending on without choosing how: set what the drawing relies on and nothing
        // else sets (colours, line widths, textures and matrices are set where they are used).
        gl::blend_func(gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA);
        gl::disable(gl::SCISSOR_TEST);
        auto root = top_level_widget;
        // Read once per window: the UI scale and, in VR, the whole view may differ per window.
        const PixelGridScope grid(read_pixel_grid());
        root->draw(last_geometry);
        draw_tooltip(*root);
    }

    // The tooltip of the widget under the pointer, once the pointer has rested on it for
    // TOOLTIP_DELAY, below and right of the pointer and inside the window where it fits. Read from
    // the pointer's place at each draw, so it goes when the pointer leaves.
    void draw_tooltip(SingleAxisLayoutContainer& root) {
        constexpr float TOOLTIP_DELAY = 0.5f;
        constexpr float PAD = 4.0f;
        int x = 0;
        int y = 0;
        sim::screen().mouse_location(&x, &y);
        std::shared_ptr<Widget> widget;
        if (!vr_enabled() && last_geometry.contains(x, y))
            widget = root.find_click_target(x, y).widget;
        const std::string_view text = widget ? widget->tooltip() : std::string_view();
        const float now = sim::values().elapsed_time();
        if (text.empty()) {
            tooltip_widget.reset();
            return;
        }
        if (tooltip_widget.lock() != widget) {
            tooltip_widget = widget;
            tooltip_since = now;
            tooltip_text = MAIN_FONT.render_string(text);
            return;
        }
        if (now - tooltip_since < TOOLTIP_DELAY)
            return;
        const RectF window = last_geometry.cast<float>();
        const float w = tooltip_text.width() + 2 * PAD;
        const float h = std::ceil(MAIN_FONT.line_metrics().block_height(1)) + 2 * PAD;
        const float left = std::max(window.left, std::min(float(x) + 12.0f, window.right - w));
        const float top = std::min(window.top, std::max(float(y) - 16.0f, window.bottom + h));
        const ChromeColors& palette = get_chrome_colors();
        set_untextured_graphics_state();
        draw_rect({left - 1, top + 1, left + w + 1, top - h - 1}, palette.button_text);
        draw_rect({left, top, left + w, top - h}, palette.list_background);
        tooltip_text.render(palette.button_text, left + PAD, top - PAD);
    }

    int mouse_click(int x, int y, int host_status) {
        const std::optional<MouseStatus> status = mouse_status_from_host(host_status);
        if (!status)
            return 0;
        ClickTarget target;
        if (*status != MouseStatus::Down)
            target = {mouse_capture.lock(), mouse_capture_to_widget};
        if (!target.widget) {
            auto root = top_level_widget;
            target = root->find_click_target(x, y);
            if (!target.widget && root->accepts_keyboard_focus())
                target = {root, {}};
        }
        if (*status == MouseStatus::Down) {
            mouse_capture = target.widget;
            mouse_capture_to_widget = target.to_widget;
        } else if (*status == MouseStatus::Up) {
            mouse_capture.reset();
            mouse_capture_to_widget = nullptr;
        }
        if (!target.widget)
            return 0;
        if (!target.widget->has_keyboard_focus() && target.widget->accepts_keyboard_focus())
            set_keyboard_focus_to_widget(target.widget);
        const Point point = target.map({x, y});
        UIHandlerResponse response = target.widget->left_click(point.x, point.y, *status);
        // The tree is released before deferred work runs: it may use any widget or this window.
        target = {};
        return std::move(response).evaluate() ? 1 : 0;
    }

    // A key call from the host: its byte read as UTF-8 together with the bytes before it where
    // they make a character, otherwise as Latin-1 (see KeyBytes).
    void host_key(unsigned char byte, KeyFlags flags, std::uint8_t virtual_key, bool losing_focus) {
        if (!losing_focus && byte >= 0x80) {
            // Each byte comes as a press and a release; a release leaves a sequence going and
            // is not passed on, as its byte may be only part of a character.
            if (!flags.pressed())
                return;
            if (key_bytes.empty())
                held_byte_flags = flags;
            for (char32_t c : key_bytes.push(byte))
                key(c, flags, virtual_key, false);
            return;
        }
        if (!flags.up() || losing_focus)
            flush_key_bytes();
        key(byte, flags, virtual_key, losing_focus);
    }

    void flush_key_bytes() {
        for (char32_t c : key_bytes.flush())
            key(c, held_byte_flags, 0, false);
    }

    void key(char32_t key, KeyFlags flags, std::uint8_t virtual_key, bool losing_focus) {
        auto root = top_level_widget;
        // Losing the focus is no key: its zero flags would read as a repeat.
        if (losing_focus) {
            if (root->has_keyboard_focus())
                root->remove_keyboard_focus();
            return;
        }
        if (key == U'\t' && !flags.control() && !flags.option()) {
            // Tab moves the focus and is never offered to widgets, on key-down or key-up.
            if (flags.down()) {
                const auto step = [&] {
                    return flags.shift() ? root->previous_keyboard_focus()
                                         : root->next_keyboard_focus();
                };
                // Ran off the end: the second step starts again from the other end.
                if (!step())
                    step();
            }
            return;
        }
        if (root->has_keyboard_focus()) {
            UIHandlerResponse response = root->key_press(key, flags, virtual_key);
            root.reset();
            if (std::move(response).evaluate())
                return;
        }
        const auto handler = keyboard_handler;
        static_cast<void>((*handler)(key, flags, virtual_key).evaluate());
    }

    int cursor(int x, int y) {
        auto root = top_level_widget;
        return root->handle_cursor(x, y, root->get_bounds().contains(x, y));
    }

    int wheel(int x, int y, int clicks) {
        auto root = top_level_widget;
        // The axis is not looked at: horizontal wheels scroll vertically too.
        return root->scroll(x, y, clicks) ? 1 : 0;
    }
};

namespace {

using WindowData = Window::WindowData;

// One failing window never takes the frame down; a callback without its data does nothing.
template <class F> auto guarded_window(void* refcon, const char* what, F&& body) {
    using R = decltype(body(std::declval<WindowData&>()));
    // Must be the pointer the constructor registered as refcon; the cast cannot check its type.
    auto* data = static_cast<WindowData*>(refcon);
    if constexpr (std::is_void_v<R>) {
        guarded(what, [&] {
            if (data != nullptr)
                body(*data);
        });
    } else {
        // R{} serves both as the fallback given to guarded and as the answer for null data. It is
        // 0 for the click and wheel callbacks, meaning not consumed, and the host's default cursor
        // for the cursor callback.
        return guarded(what, R{}, [&] { return data != nullptr ? body(*data) : R{}; });
    }
}

void draw_callback(sim::WindowId, void* refcon) {
    guarded_window(refcon, "window draw callback", [](WindowData& d) { d.draw(); });
}

int mouse_click_callback(sim::WindowId, int x, int y, int status, void* refcon) {
    return guarded_window(refcon, "window mouse click callback",
                          [&](WindowData& d) { return d.mouse_click(x, y, status); });
}

// Right clicks are declined so the host offers them to what lies below.
int right_click_callback(sim::WindowId, int, int, int, void*) {
    return 0;
}

void key_callback(sim::WindowId, char key, int flags, char virtual_key, void* refcon,
                  int losing_focus) {
    guarded_window(refcon, "window key callback", [&](WindowData& d) {
        d.host_key(static_cast<unsigned char>(key), KeyFlags::from_host(flags),
                   static_cast<std::uint8_t>(virtual_key), losing_focus != 0);
    });
}

int cursor_callback(sim::WindowId, int x, int y, void* refcon) {
    return guarded_window(refcon, "window cursor callback",
                          [&](WindowData& d) { return d.cursor(x, y); });
}

int mouse_wheel_callback(sim::WindowId, int x, int y, int, int clicks, void* refcon) {
    return guarded_window(refcon, "window mouse wheel callback",
                          [&](WindowData& d) { return d.wheel(x, y, clicks); });
}

} // namespace

Window::Window() : Window(sim::Decoration::RoundRectangle) {}

Window::Window(sim::Decoration decoration) : data_(std::make_unique<WindowData>()) {
    auto vr = find_typed_dataref("sim/graphics/VR/enabled", sim::TYPE_INT);
    if (vr.ok())
        data_->vr_enabled_ref = vr.value();
    else
        print_line("Error opening dataref sim/graphics/VR/enabled: " + vr.error_text());

    sim::WindowShape shape;
    shape.left = 0;
    shape.top = 800;
    shape.right = 500;
    shape.bottom = 500;
    shape.visible = true;
    shape.callbacks.draw = draw_callback;
    shape.callbacks.mouse_click = mouse_click_callback;
    shape.callbacks.key = key_callback;
    shape.callbacks.cursor = cursor_callback;
    shape.callbacks.mouse_wheel = mouse_wheel_callback;
    shape.callbacks.right_click = right_click_callback;
    shape.refcon = data_.get();
    shape.decoration = decoration;
    data_->window_id = sim::screen().create_window(shape);
}

Window::~Window() {
    // The host must not call back into the data once it is being released.
    if (data_->window_id != nullptr)
        sim::screen().destroy_window(data_->window_id);
}

void Window::set_title(std::string_view title) {
    if (title.find('\0') != std::string_view::npos) {
        TWK_ERROR("Failed to construct string when setting window title");
        return;
    }
    sim::screen().set_window_title(data_->window_id, std::string(title).c_str());
}

void Window::set_top_level_widget(std::shared_ptr<SingleAxisLayoutContainer> root) {
    WindowData& d = *data_;
    d.top_level_widget = std::move(root);
    const Size min = d.top_level_widget->get_minimum_size();
    if (d.vr_enabled()) {
        d.place_in_vr(min);
    } else {
        d.set_geometry(0, to_int(min.height), to_int(min.width), 0);
        d.update_resize_limits();
        d.set_window_centered();
    }
    d.give_root_window_geometry();
}

std::shared_ptr<SingleAxisLayoutContainer> Window::top_level_widget() const {
    return data_->top_level_widget;
}

// The handler must be callable, as key() invokes it without a test. Swapping the pointer leaves a
// handler that is running intact.
void Window::set_keyboard_handler(KeyboardHandler handler) {
    data_->keyboard_handler = std::make_shared<const KeyboardHandler>(std::move(handler));
}

void Window::set_bounds(Rect bounds) {
    WindowData& d = *data_;
    d.geometry_dirty = true;
    if (d.vr_enabled()) {
        d.place_in_vr(d.top_level_widget->get_minimum_size());
    } else {
        d.set_geometry(bounds.left, bounds.top, bounds.right, bounds.bottom);
        d.update_resize_limits();
    }
    d.give_root_window_geometry();
}

Rect Window::get_window_bounds() const {
    return data_->geometry();
}

// Height is subtracted from the top: top 800 and height 300 give bottom 500. The root is not told
// here; the next resize_check passes the new rectangle on.
void Window::set_window_size(std::uint32_t width, std::uint32_t height) {
    WindowData& d = *data_;
    d.geometry_dirty = true;
    const Rect g = d.geometry();
    d.set_geometry(g.left, g.top, static_cast<int>(std::int64_t{g.left} + width),
                   static_cast<int>(std::int64_t{g.top} - height));
}

void Window::set_window_centered() {
    data_->set_window_centered();
}
void Window::update_resize_limits() {
    data_->update_resize_limits();
}

void Window::enter_vr() {
    WindowData& d = *data_;
    d.geometry_dirty = true;
    d.place_in_vr(d.last_geometry.size());
}

void Window::exit_vr() {
    WindowData& d = *data_;
    d.geometry_dirty = true;
    sim::screen().set_window_positioning(d.window_id, sim::Positioning::Free, 0);
    const Size size = d.last_geometry.size();
    d.set_geometry(0, to_int(size.height), to_int(size.width), 0);
    d.update_resize_limits();
    d.set_window_centered();
}

bool Window::is_visible() const {
    return sim::screen().window_visible(data_->window_id);
}

void Window::bring_to_front() {
    sim::screen().bring_window_to_front(data_->window_id);
}

bool Window::is_in_front() const {
    return sim::screen().window_in_front(data_->window_id);
}

void Window::resize_check() {
    WindowData& d = *data_;
    d.flush_key_bytes();
    const Rect g = d.geometry();
    if (g == d.last_geometry)
        return;
    d.last_geometry = g;
    d.top_level_widget->set_bounds(g);
    d.geometry_dirty = true;
}

bool Window::has_layout_changed() const {
    return data_->geometry_dirty || data_->top_level_widget->has_layout_changed();
}

void Window::recompute_layout() {
    WindowData& d = *data_;
    const Rect g = d.geometry();
    const Size min = d.top_level_widget->get_minimum_size();
    if (g.right - g.left < to_int(min.width) || g.top - g.bottom < to_int(min.height)) {
        // Too small: grow to the right and downward, keeping the top-left corner, but never past
        // the screen's edge for content wider or taller than the screen.
        int screen_left = 0, screen_top = 0, screen_right = 0, screen_bottom = 0;
        sim::screen().screen_bounds(&screen_left, &screen_top, &screen_right, &screen_bottom);
        const int right = std::max(std::min(g.left + to_int(min.width), screen_right), g.right);
        const int bottom = std::min(std::max(g.top - to_int(min.height), screen_bottom), g.bottom);
        d.top_level_widget->set_bounds(Rect{g.left, g.top, right, bottom});
        // Grown past the screen's right or bottom edge: moved back, as far as the left and top
        // edges allow.
        Rect screen;
        sim::screen().screen_bounds(&screen.left, &screen.top, &screen.right, &screen.bottom);
        const int dx = std::max(0, std::min(right - screen.right, g.left - screen.left));
        const int dy = std::max(0, std::min(screen.bottom - bottom, screen.top - g.top));
        const Rect now = d.geometry();
        d.set_geometry(now.left - dx, now.top + dy, now.left - dx + (right - g.left),
                       now.top + dy + (bottom - g.top));
    }
    d.top_level_widget->recompute_layout();
    d.geometry_dirty = false;
    d.update_resize_limits();
}

void Window::set_keyboard_focus_to_widget(const std::shared_ptr<Widget>& widget) {
    data_->set_keyboard_focus_to_widget(widget);
}

void Window::release_keyboard_focus() {
    const auto root = data_->top_level_widget;
    if (root->has_keyboard_focus())
        root->remove_keyboard_focus();
    sim::Screen& screen = sim::screen();
    if (screen.has_keyboard_focus(data_->window_id))
        screen.take_keyboard_focus(nullptr);
}

sim::WindowId Window::window_id() const {
    return data_->window_id;
}

} // namespace kolv
