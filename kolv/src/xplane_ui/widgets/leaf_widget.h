// The common ground of the basic leaf widgets: stored bounds, a layout flag, never focused.
#pragma once

#include "kolv/src/xplane_ui/layout_object.h"

namespace kolv {

class LeafWidget : public Widget {
public:
    void set_bounds(Rect bounds) override { bounds_ = bounds; }
    Rect get_bounds() const override { return bounds_; }
    bool has_layout_changed() const override { return layout_has_changed_; }
    void recompute_layout() override { layout_has_changed_ = false; }

    bool accepts_keyboard_focus() const override { return false; }
    void give_keyboard_focus() override {}
    bool has_keyboard_focus() const override { return false; }
    void remove_keyboard_focus() override {}
    UIHandlerResponse key_press(char32_t, KeyFlags, std::uint8_t) override { return NotHandled{}; }

protected:
    Rect bounds_ = Rect::zero();
    bool layout_has_changed_ = true;
};

} // namespace kolv
