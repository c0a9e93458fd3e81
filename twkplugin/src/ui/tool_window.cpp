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

kolv::Rect on_one_monitor(kolv::Rect wanted, std::span<const kolv::Rect> monitors,
                          kolv::Size default_size) {
    using I = std::int64_t;
    if (monitors.empty())
        return wanted;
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
    return restored_window_bounds(wanted, *best, default_size);
}

ToolWindows::~ToolWindows() {
    clear();
}

void ToolWindows::add(std::shared_ptr<TWKWindow> window) {
    if (window)
        windows_.push_back(std::move(window));
}

void ToolWindows::run_frame() {
    // A snapshot: an update may open another window, which then takes part from the next frame.
    const auto open = windows_;
    for (const auto& window : open)
        kolv::guarded("a tool window's update", [&] { window->update(); });
    std::erase_if(windows_, [](const auto& window) { return !window->get_window()->is_visible(); });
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
