// SingleAxisLayoutContainer: lines children up along one axis, shares spare space among the
// expanding ones, and routes drawing, focus, keys, cursor, wheel and click targets to them.
#pragma once

#include "kolv/src/xplane_ui/layout_object.h"

#include <memory>
#include <vector>

namespace kolv {

enum class LayoutAxis : std::uint8_t { Vertical = 0, Horizontal = 1 };

struct WidgetAndProperties {
    std::shared_ptr<Widget> widget;
    // Across the axis: the container's full size instead of the minimum.
    bool fill = false;
    // Along the axis: an equal share of the spare space on top of the minimum.
    bool expand = false;
};

class SingleAxisLayoutContainer : public Widget {
public:
    explicit SingleAxisLayoutContainer(LayoutAxis axis);

    // Note the order: expand, then fill.
    void add(std::shared_ptr<Widget> widget, bool expand, bool fill);
    void pop();
    std::size_t widget_count() const { return widgets_.size(); }
    const std::vector<WidgetAndProperties>& widgets() const { return widgets_; }
    LayoutAxis axis() const { return axis_; }

    void set_bounds(Rect bounds) override;
    Rect get_bounds() const override { return bounds_; }
    Size get_minimum_size() const override;
    bool has_layout_changed() const override;
    void recompute_layout() override;

    bool accepts_keyboard_focus() const override;
    void give_keyboard_focus() override {}
    bool has_keyboard_focus() const override;
    void remove_keyboard_focus() override;
    bool next_keyboard_focus() override;
    bool previous_keyboard_focus() override;
    UIHandlerResponse key_press(char32_t key, KeyFlags flags, std::uint8_t virtual_key) override;

    int handle_cursor(std::int32_t x, std::int32_t y, bool inside) override;
    void draw(Rect visible) override;
    ClickTarget find_click_target(std::int32_t x, std::int32_t y) override;
    bool scroll(std::int32_t x, std::int32_t y, std::int32_t clicks) override;
    std::string describe() const override;

    static constexpr std::uint32_t INTERELEMENT_PADDING = 10;

private:
    const WidgetAndProperties* child_at(std::int32_t x, std::int32_t y) const;

    std::vector<WidgetAndProperties> widgets_;
    Rect bounds_ = Rect::zero();
    LayoutAxis axis_;
    std::uint32_t interelement_padding_ = INTERELEMENT_PADDING;
    bool layout_has_changed_ = true;
};

} // namespace kolv
