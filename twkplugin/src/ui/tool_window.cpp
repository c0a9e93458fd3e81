// The per-frame pass over the open tool windows.
#include "twkplugin/src/ui/tool_window.h"

#include "kolv/src/guard.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace twk {

kolv::Rect restored_window_bounds(kolv::Rect saved, kolv::Rect desktop, kolv::Size default_size) {
    // 64-bit throughout: saved values span the whole 32-bit range.
    using I = std::int64_t;
    // The host's title bar sits above the window's top edge and must stay reachable.
    const I desktop_top = I{desktop.top} - TITLE_BAR_ROOM;
    const I desk_w = std::max<I>(0, I{desktop.right} - desktop.left);
    const I desk_h = std::max<I>(0, desktop_top - desktop.bottom);
    I w = I{saved.right} - saved.left;
    I h = I{saved.top} - saved.bottom;
    if (w <= 0 || h <= 0) {
        w = default_size.width;
        h = default_size.height;
    }
    w = std::min(w, desk_w);
    h = std::min(h, desk_h);
    const I left = std::clamp<I>(saved.left, desktop.left, I{desktop.right} - w);
    const I top = std::clamp<I>(saved.top, I{desktop.bottom} + h, desktop_top);
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::int32_t>(left + w), static_cast<std::int32_t>(top - h)};
}

kolv::Rect new_window_bounds(kolv::Size size, kolv::Rect screen, std::optional<kolv::Rect> opener,
                             std::optional<kolv::Rect> last) {
    using I = std::int64_t;
    const I w = size.width;
    const I h = size.height;
    const I top_limit = I{screen.top} - TITLE_BAR_ROOM;
    const auto fits_across = [&](I left) {
        return left >= screen.left && left + w <= screen.right;
    };
    const auto fits = [&](I left, I top) {
        return fits_across(left) && top <= top_limit && top - h >= screen.bottom;
    };
    I left = I{screen.left} + (I{screen.right} - screen.left - w) / 2;
    I top = I{screen.bottom} + (I{screen.top} - screen.bottom + h) / 2;
    if (opener) {
        // A gap wide enough to show the two frames apart.
        constexpr I GAP = 10;
        const I right_of = I{opener->right} + GAP;
        const I left_of = I{opener->left} - GAP - w;
        top = opener->top;
        if (fits_across(right_of))
            left = right_of;
        else if (fits_across(left_of))
            left = left_of;
        else {
            left = I{opener->left} + CASCADE_STEP;
            top -= CASCADE_STEP;
        }
        // A second window from the same opener: a step from the first, not on it.
        if (last && last->left == left && last->top == top) {
            left += CASCADE_STEP;
            top -= CASCADE_STEP;
        }
    } else if (last) {
        left = I{last->left} + CASCADE_STEP;
        top = I{last->top} - CASCADE_STEP;
        if (!fits(left, top)) {
            left = I{screen.left} + CASCADE_STEP;
            top = top_limit;
        }
    }
    const auto clamp32 = [](I v) {
        return static_cast<std::int32_t>(std::clamp<I>(v, std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max()));
    };
    return restored_window_bounds(
        {clamp32(left), clamp32(top), clamp32(left + w), clamp32(top - h)}, screen, size);
}

kolv::Rect monitor_of(kolv::Rect wanted, std::span<const kolv::Rect> monitors,
                      kolv::Size default_size) {
    using I = std::int64_t;
    // Sized as it will be (a window of no size takes the default one) before it is measured.
    constexpr std::int32_t LOW = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t HIGH = std::numeric_limits<std::int32_t>::max();
    const kolv::Rect sized = restored_window_bounds(wanted, {LOW, HIGH, HIGH, LOW}, default_size);
    const auto overlap = [&](const kolv::Rect& m) {
        const I w = std::min<I>(sized.right, m.right) - std::max<I>(sized.left, m.left);
        const I h = std::min<I>(sized.top, m.top) - std::max<I>(sized.bottom, m.bottom);
        return w > 0 && h > 0 ? w * h : I{0};
    };
    const kolv::Rect* best = &monitors.front();
    for (const kolv::Rect& m : monitors)
        if (overlap(m) > overlap(*best))
            best = &m;
    return *best;
}

kolv::Rect on_one_monitor(kolv::Rect wanted, std::span<const kolv::Rect> monitors,
                          kolv::Size default_size) {
    if (monitors.empty())
        return wanted;
    return restored_window_bounds(wanted, monitor_of(wanted, monitors, default_size), default_size);
}

ToolWindows::~ToolWindows() {
    clear();
}

void ToolWindows::add_restored(std::shared_ptr<TWKWindow> window) {
    if (window)
        windows_.push_back(std::move(window));
}

void ToolWindows::add(std::shared_ptr<TWKWindow> window, const kolv::Window* opener) {
    if (!window)
        return;
    kolv::Window& placed = *window->get_window();
    std::optional<kolv::Rect> from;
    if (opener && opener->is_visible())
        from = opener->get_window_bounds();
    // Beside an opener, the last window opened (it may lie where the new one would). Otherwise
    // the window the user last used (a click raises it), else the last one opened that is still
    // shown.
    std::optional<kolv::Rect> last;
    if (const auto used = from ? nullptr : last_used_.lock(); used && used->is_visible())
        last = used->get_window_bounds();
    for (auto it = windows_.rbegin(); it != windows_.rend() && !last; ++it)
        if ((*it)->get_window()->is_visible())
            last = (*it)->get_window()->get_window_bounds();
    // On the monitor of the window it came from, else of the one last used, else the main one:
    // never across a gap between monitors.
    const std::vector<kolv::Rect> monitors = kolv::host_monitor_bounds();
    const kolv::Size size = placed.get_window_bounds().size();
    const std::optional<kolv::Rect> near = from ? from : last;
    const kolv::Rect screen = near ? monitor_of(*near, monitors, size) : monitors.front();
    placed.set_bounds(new_window_bounds(size, screen, from, last));
    placed.bring_to_front();
    windows_.push_back(std::move(window));
}

const kolv::Window* ToolWindows::front() const {
    return front_window().get();
}

std::shared_ptr<kolv::Window> ToolWindows::front_window() const {
    for (const auto& window : windows_)
        if (window->get_window()->is_in_front())
            return window->get_window();
    return nullptr;
}

void ToolWindows::run_frame() {
    // A snapshot: an update may open another window, which then takes part from the next frame.
    const auto open = windows_;
    for (const auto& window : open)
        kolv::guarded("a tool window's update", [&] { window->update(); });
    std::erase_if(windows_, [](const auto& window) { return !window->get_window()->is_visible(); });
    if (auto in_front = front_window())
        last_used_ = in_front;
    // A snapshot again: the size check types a key byte held back, whose action may open a window.
    const auto shown = windows_;
    for (const auto& window : shown)
        kolv::guarded("a tool window's size check", [&] { window->get_window()->resize_check(); });
    for (const auto& window : windows_) {
        kolv::guarded("a tool window's layout", [&] {
            const auto& host_window = window->get_window();
            if (host_window->has_layout_changed())
                host_window->recompute_layout();
        });
    }
}

void ToolWindows::enter_vr() {
    for (const auto& window : windows_)
        window->get_window()->enter_vr();
}

void ToolWindows::exit_vr() {
    for (const auto& window : windows_)
        window->get_window()->exit_vr();
}

std::vector<TWKWindowPref> ToolWindows::saved_layouts() const {
    std::vector<TWKWindowPref> layouts;
    for (const auto& window : windows_)
        if (auto layout = window->serialize())
            layouts.push_back(std::move(*layout));
    return layouts;
}

void ToolWindows::clear() {
    // Front to back, so the windows go in the order they were opened.
    for (auto& window : windows_)
        window.reset();
    windows_.clear();
}

} // namespace twk
