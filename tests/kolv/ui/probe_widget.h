// Test widgets: a leaf whose size and focus behaviour a test sets, and that notes what it was
// asked; and the main font installed once over recording GL.
#pragma once

#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/layout_object.h"

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui_test {

// Records what it is asked in public fields and answers from values the test sets. It issues no GL
// calls, so anything in the GL record comes from the widgets around it.
class ProbeWidget : public kolv::Widget {
public:
    explicit ProbeWidget(kolv::Size minimum = {}, bool focusable = false)
        : minimum_(minimum), focusable_(focusable) {}

    void set_bounds(kolv::Rect bounds) override { bounds_ = bounds; }
    kolv::Rect get_bounds() const override { return bounds_; }
    kolv::Size get_minimum_size() const override { return minimum_; }
    bool has_layout_changed() const override { return changed_; }
    // Ends the pending change raised by mark_changed and counts the pass.
    void recompute_layout() override {
        changed_ = false;
        ++layout_passes;
    }

    bool accepts_keyboard_focus() const override { return focusable_; }
    // A widget that isn't focusable stays unfocused here, although a test may still set focused
    // directly.
    void give_keyboard_focus() override { focused = focusable_; }
    bool has_keyboard_focus() const override { return focused; }
    void remove_keyboard_focus() override { focused = false; }
    // The key is noted even when key_handled makes the answer NotHandled.
    kolv::UIHandlerResponse key_press(char32_t key, kolv::KeyFlags flags, std::uint8_t) override {
        keys.push_back(key);
        last_key_flags = flags;
        return key_handled ? kolv::UIHandlerResponse(kolv::Handled{})
                           : kolv::UIHandlerResponse(kolv::NotHandled{});
    }

    int handle_cursor(std::int32_t, std::int32_t, bool inside) override {
        cursor_inside.push_back(inside);
        return cursor_result;
    }
    void draw(kolv::Rect visible) override { drawn.push_back(visible); }
    kolv::UIHandlerResponse left_click(std::int32_t x, std::int32_t y,
                                       kolv::MouseStatus status) override {
        // Noted before on_click runs, so a press is on record whatever the handler answers; with
        // no handler the press is NotHandled.
        clicks.push_back({x, y, status});
        if (on_click)
            return on_click();
        return kolv::NotHandled{};
    }
    // Claims the wheel step and notes it, so a container that forwarded the wheel would leave a
    // trace in scrolled.
    bool scroll(std::int32_t, std::int32_t, std::int32_t clicks) override {
        scrolled.push_back(clicks);
        return true;
    }
    std::string describe() const override { return "ProbeWidget"; }

    void mark_changed() { changed_ = true; }
    // Doesn't raise the changed flag: a test that relies on has_layout_changed must call
    // mark_changed as well.
    void set_minimum(kolv::Size minimum) { minimum_ = minimum; }

    struct Click {
        std::int32_t x;
        std::int32_t y;
        kolv::MouseStatus status;

        friend bool operator==(const Click&, const Click&) = default;
        // Lets a failed comparison of click lists print coordinates and status instead of raw
        // bytes.
        friend std::ostream& operator<<(std::ostream& os, const Click& c) {
            return os << '(' << c.x << ", " << c.y << ", status " << int(c.status) << ')';
        }
    };

    bool focused = false;
    bool key_handled = true;
    int cursor_result = 0;
    int layout_passes = 0;
    std::vector<char32_t> keys;
    kolv::KeyFlags last_key_flags;
    std::vector<bool> cursor_inside;
    std::vector<kolv::Rect> drawn;
    std::vector<Click> clicks;
    std::vector<std::int32_t> scrolled;
    std::function<kolv::UIHandlerResponse()> on_click;

private:
    kolv::Rect bounds_ = kolv::Rect::zero();
    kolv::Size minimum_;
    bool focusable_;
    bool changed_ = false;
};

inline std::shared_ptr<ProbeWidget> probe(kolv::Size minimum = {}, bool focusable = false) {
    return std::make_shared<ProbeWidget>(minimum, focusable);
}

// The main font built over the recording GL, once per test process.
inline void ensure_main_font() {
    // The static runs the install on the first call only and keeps its outcome: after a failure,
    // later calls throw again without a retry.
    static const bool ready = kolv::install_main_font().ok();
    if (!ready)
        throw std::runtime_error("main font could not be built");
}

} // namespace ui_test
