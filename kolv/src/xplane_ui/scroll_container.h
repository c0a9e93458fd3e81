// ScrollContainer: one widget seen through a view onto a taller area, moved by the wheel, by a
// scroll bar along the right edge and by its owner, and clipped to the view.
#pragma once

#include "kolv/src/xplane_ui/clip.h"
#include "kolv/src/xplane_ui/layout_object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kolv {

class ScrollContainer;

// The thumb along a container's right edge: part of the container, not a widget of its own.
class VerticalScrollBar {
public:
    static constexpr std::int32_t WIDTH = 10;
    static constexpr std::int32_t THUMB_HEIGHT = 20;

    Rect bounds() const { return bounds_; }
    // 0 with the thumb at the top, 1 at the bottom.
    float scroll_fraction() const { return scroll_fraction_; }

    void draw() const;
    // Every status alike: the thumb's middle goes under the pointer, through deferred work,
    // since the container is in use while it routes the click here.
    UIHandlerResponse left_click(std::int32_t x, std::int32_t y, MouseStatus status) const;

private:
    friend class ScrollContainer;

    std::weak_ptr<ScrollContainer> container_;
    Rect bounds_ = Rect::zero();
    float scroll_fraction_ = 0.0f;
};

class ScrollContainer : public Widget, public std::enable_shared_from_this<ScrollContainer> {
public:
    static constexpr std::int32_t WHEEL_STEP = 8;
    static constexpr std::uint32_t DEFAULT_MINIMUM_HEIGHT = 100;

    // Empty vertical contents. The view datarefs are looked up here; without them the container
    // still works and clips as if one boxel were one pixel.
    static std::shared_ptr<ScrollContainer> create();

    // Null stands for empty contents. Laid out in the next layout pass.
    void set_contents(std::shared_ptr<Widget> contents);
    const std::shared_ptr<Widget>& contents() const { return contents_; }
    void set_minimum_height(std::uint32_t height);

    // The part of content space now in view, the bar's strip included.
    Rect get_client_visible_bounds() const;
    // Centres rect (content space) in the view, or aligns its top when it is taller than the
    // view; nothing when it is fully in view already. Not clamped.
    void scroll_into_view(Rect rect);
    // The scroll distance at fraction (0 to 1) of the way from the start to the end.
    void set_scroll_fraction(float fraction);

    std::int32_t scroll_distance() const { return scroll_distance_; }
    bool scroll_bar_visible() const { return scroll_bar_visible_; }
    const VerticalScrollBar& scroll_bar() const { return scroll_bar_; }

    void set_bounds(Rect bounds) override;
    Rect get_bounds() const override { return bounds_; }
    Size get_minimum_size() const override { return {0, minimum_height_}; }
    bool has_layout_changed() const override;
    void recompute_layout() override;

    bool accepts_keyboard_focus() const override;
    void give_keyboard_focus() override;
    bool has_keyboard_focus() const override;
    void remove_keyboard_focus() override;
    bool next_keyboard_focus() override;
    bool previous_keyboard_focus() override;
    UIHandlerResponse key_press(char32_t key, KeyFlags flags, std::uint8_t virtual_key) override;

    void draw(Rect visible) override;
    UIHandlerResponse left_click(std::int32_t x, std::int32_t y, MouseStatus status) override;
    ClickTarget find_click_target(std::int32_t x, std::int32_t y) override;
    bool scroll(std::int32_t x, std::int32_t y, std::int32_t clicks) override;
    std::string describe() const override;

private:
    ScrollContainer();

    void recompute_scroll();
    void on_scroll_change();
    // How far the contents overhang the view (ch - vh); zero or less when they fit.
    std::int64_t overhang() const;
    std::int32_t max_scroll_distance() const;
    bool on_bar(std::int32_t x, std::int32_t y) const;
    // A screen y inside the view as a content-space y.
    std::int32_t to_content_y(std::int32_t y) const;

    std::shared_ptr<Widget> contents_;
    VerticalScrollBar scroll_bar_;
    std::optional<ViewDatarefs> view_datarefs_;
    Rect bounds_ = Rect::zero();
    std::int32_t scroll_distance_ = 0;
    std::uint32_t minimum_height_ = DEFAULT_MINIMUM_HEIGHT;
    bool scroll_bar_visible_ = true;
    // New contents or a new minimum height: the next layout pass is due even if the contents
    // report no change of their own.
    bool layout_has_changed_ = false;
    // A press that began on the bar keeps driving the thumb until its release.
    bool dragging_thumb_ = false;
};

} // namespace kolv
