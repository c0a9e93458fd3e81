// Scroll arithmetic, clipping and event routing of ScrollContainer and its VerticalScrollBar.
#include "kolv/src/xplane_ui/scroll_container.h"

#include "kolv/src/xplane_ui/draw_basic.h"
#include "kolv/src/xplane_ui/layout_container.h"
#include "kolv/src/xplane_ui/pixel_grid.h"
#include "kolv/src/xplog.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kolv {

namespace {

// NaN gives 0: a fraction from a degenerate division must not reach the arithmetic.
float unit_clamp(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// The thumb is never taller than the bar; below 20 boxels it fills it.
float thumb_height(Rect bar) {
    return std::clamp(static_cast<float>(std::int64_t{bar.top} - bar.bottom), 0.0f,
                      static_cast<float>(VerticalScrollBar::THUMB_HEIGHT));
}

// How far the thumb's top moves from one end of the bar to the other.
float thumb_travel(Rect bar) {
    return static_cast<float>(std::int64_t{bar.top} - bar.bottom) - thumb_height(bar);
}

// The visible rectangle in content space under a shift of dy boxels, rounded outward: a row that
// the rounding to whole pixels moved a fraction of a boxel into the view is drawn too.
Rect in_content_space(Rect visible, float dy) {
    const double shift = dy;
    return {visible.left, saturate_i32(static_cast<std::int64_t>(std::ceil(visible.top - shift))),
            visible.right,
            saturate_i32(static_cast<std::int64_t>(std::floor(visible.bottom - shift)))};
}

} // namespace

void VerticalScrollBar::draw() const {
    const float thumb = thumb_height(bounds_);
    const float travel = thumb_travel(bounds_);
    // A distance beyond the ends (scroll_into_view does not clamp) keeps the thumb on the bar.
    const float y_top = static_cast<float>(bounds_.top) - travel * unit_clamp(scroll_fraction_);
    const RectF b = bounds_.cast<float>();
    draw_round_rect({b.left, y_top, b.right, y_top - thumb}, get_chrome_colors().scroll_bar_thumb);
}

UIHandlerResponse VerticalScrollBar::left_click(std::int32_t, std::int32_t y, MouseStatus) const {
    const float thumb = thumb_height(bounds_);
    const float travel = thumb_travel(bounds_);
    const float top = static_cast<float>(bounds_.top);
    const float pointer = static_cast<float>(y);
    float fraction = 0.0f;
    if (travel > 0.0f)
        fraction = unit_clamp((top - thumb / 2 - pointer) / travel);
    else // The thumb fills the bar: its lower half means the end.
        fraction = pointer < (top + static_cast<float>(bounds_.bottom)) / 2 ? 1.0f : 0.0f;
    return Deferred{[container = container_, fraction]() -> UIHandlerResponse {
        if (auto c = container.lock())
            c->set_scroll_fraction(fraction);
        return Handled{};
    }};
}

ScrollContainer::ScrollContainer()
    : contents_(std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical)),
      view_datarefs_(find_view_datarefs()) {}

std::shared_ptr<ScrollContainer> ScrollContainer::create() {
    std::shared_ptr<ScrollContainer> container(new ScrollContainer());
    container->scroll_bar_.container_ = container;
    if (!container->view_datarefs_)
        TWK_WARN("The view DataRefs were not found: scrolled contents are clipped as if one "
                 "boxel were one pixel");
    return container;
}

void ScrollContainer::set_contents(std::shared_ptr<Widget> contents) {
    contents_ = contents ? std::move(contents)
                         : std::make_shared<SingleAxisLayoutContainer>(LayoutAxis::Vertical);
    layout_has_changed_ = true;
}

void ScrollContainer::set_minimum_height(std::uint32_t height) {
    minimum_height_ = height;
    layout_has_changed_ = true;
}

std::int64_t ScrollContainer::overhang() const {
    return std::int64_t{contents_->get_minimum_size().height} -
           (std::int64_t{bounds_.top} - bounds_.bottom);
}

std::int32_t ScrollContainer::max_scroll_distance() const {
    return saturate_i32(std::max<std::int64_t>(overhang(), 0));
}

std::int32_t ScrollContainer::to_content_y(std::int32_t y) const {
    return saturate_i32(std::int64_t{y} - scroll_distance_);
}

bool ScrollContainer::on_bar(std::int32_t x, std::int32_t y) const {
    return scroll_bar_visible_ && scroll_bar_.bounds_.contains(x, y);
}

Rect ScrollContainer::get_client_visible_bounds() const {
    return {bounds_.left, to_content_y(bounds_.top), bounds_.right, to_content_y(bounds_.bottom)};
}

void ScrollContainer::recompute_scroll() {
    const std::int64_t diff = overhang();
    scroll_bar_visible_ = diff > 0;
    scroll_distance_ = std::min(scroll_distance_, max_scroll_distance());
    const std::int64_t view_height = std::int64_t{bounds_.top} - bounds_.bottom;
    const std::int64_t content_height = std::max(diff + view_height, view_height);
    const std::int32_t contents_bottom = saturate_i32(bounds_.top - content_height);
    if (!scroll_bar_visible_) {
        contents_->set_bounds({bounds_.left, bounds_.top, bounds_.right, contents_bottom});
    } else {
        // A view narrower than the bar gives the contents no width rather than a negative one.
        const std::int32_t bar_left = std::max(
            bounds_.left, saturate_i32(std::int64_t{bounds_.right} - VerticalScrollBar::WIDTH));
        contents_->set_bounds({bounds_.left, bounds_.top, bar_left, contents_bottom});
        scroll_bar_.bounds_ = {bar_left, bounds_.top, bounds_.right, bounds_.bottom};
    }
    on_scroll_change();
}

void ScrollContainer::on_scroll_change() {
    const std::int32_t max = max_scroll_distance();
    scroll_bar_.scroll_fraction_ =
        max > 0 ? static_cast<float>(scroll_distance_) / static_cast<float>(max) : 0.0f;
}

void ScrollContainer::scroll_into_view(Rect rect) {
    const std::int64_t d = scroll_distance_;
    if (bounds_.top >= rect.top + d && rect.bottom + d >= bounds_.bottom)
        return;
    const std::int64_t view_height = std::int64_t{bounds_.top} - bounds_.bottom;
    // Integer division rounds toward zero, as the middle of an odd difference should.
    if (std::int64_t{rect.top} - rect.bottom < view_height)
        scroll_distance_ = saturate_i32(
            (std::int64_t{bounds_.top} + bounds_.bottom - (std::int64_t{rect.top} + rect.bottom)) /
            2);
    else
        scroll_distance_ = saturate_i32(std::int64_t{bounds_.top} - rect.top);
    on_scroll_change();
}

void ScrollContainer::set_scroll_fraction(float fraction) {
    // Within the travel: a fraction outside 0..1, or one sent while the contents fit, would
    // otherwise show space beyond either end of the contents.
    const float product = static_cast<float>(max_scroll_distance()) * unit_clamp(fraction);
    scroll_distance_ = i32_from_f32(std::round(product));
    on_scroll_change();
}

void ScrollContainer::set_bounds(Rect bounds) {
    bounds_ = bounds;
    recompute_scroll();
}

bool ScrollContainer::has_layout_changed() const {
    return layout_has_changed_ || contents_->has_layout_changed();
}

void ScrollContainer::recompute_layout() {
    layout_has_changed_ = false;
    contents_->recompute_layout();
    recompute_scroll();
}

bool ScrollContainer::accepts_keyboard_focus() const {
    return contents_->accepts_keyboard_focus();
}
void ScrollContainer::give_keyboard_focus() {
    contents_->give_keyboard_focus();
}
bool ScrollContainer::has_keyboard_focus() const {
    return contents_->has_keyboard_focus();
}
void ScrollContainer::remove_keyboard_focus() {
    contents_->remove_keyboard_focus();
}
bool ScrollContainer::next_keyboard_focus() {
    return contents_->next_keyboard_focus();
}
bool ScrollContainer::previous_keyboard_focus() {
    return contents_->previous_keyboard_focus();
}
UIHandlerResponse ScrollContainer::key_press(char32_t key, KeyFlags flags,
                                             std::uint8_t virtual_key) {
    return contents_->key_press(key, flags, virtual_key);
}

void ScrollContainer::draw(Rect visible) {
    {
        ClipScope clip(bounds_.cast<float>(), view_datarefs_);
        // Half a pixel off (an odd distance at UI scale 1.5), text and edges would blur. The
        // shift drawn stays within half a pixel of the distance: at a pixel per boxel or more,
        // under half a boxel, so a click still lands in the content boxel shown under it.
        const TranslationScope shift(0.0f, static_cast<float>(scroll_distance_),
                                     TranslationScope::Rounding::WholePixels);
        contents_->draw(in_content_space(visible, shift.dy()));
    }
    if (scroll_bar_visible_)
        scroll_bar_.draw();
}

UIHandlerResponse ScrollContainer::left_click(std::int32_t x, std::int32_t y, MouseStatus status) {
    const bool here_on_bar = on_bar(x, y);
    if (status == MouseStatus::Down)
        dragging_thumb_ = here_on_bar;
    const bool thumb_drag = dragging_thumb_;
    if (status == MouseStatus::Up)
        dragging_thumb_ = false;
    if (here_on_bar || (thumb_drag && scroll_bar_visible_))
        return scroll_bar_.left_click(x, y, status);
    // The bar went away under a held thumb (the contents shrank): the press stays ours.
    if (thumb_drag)
        return Handled{};
    return contents_->left_click(x, to_content_y(y), status);
}

ClickTarget ScrollContainer::find_click_target(std::int32_t x, std::int32_t y) {
    // Contents wider than their share could reach under the bar; the bar's strip is ours.
    if (on_bar(x, y))
        return {};
    ClickTarget deeper = contents_->find_click_target(x, to_content_y(y));
    // The view may scroll while the button is held: each event is moved by the distance of its
    // own moment, as a press routed through left_click would be.
    if (deeper.widget)
        deeper.enter_through([self = weak_from_this()](Point point) {
            if (const auto container = self.lock())
                point.y = container->to_content_y(point.y);
            return point;
        });
    return deeper;
}

bool ScrollContainer::scroll(std::int32_t, std::int32_t, std::int32_t clicks) {
    if (clicks == 0)
        return true;
    const std::int64_t d = std::int64_t{scroll_distance_} - std::int64_t{WHEEL_STEP} * clicks;
    scroll_distance_ =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(d, 0, max_scroll_distance()));
    on_scroll_change();
    return true;
}

std::string ScrollContainer::describe() const {
    std::ostringstream os;
    os << "ScrollContainer { contents: " << contents_->describe()
       << ", scroll_distance: " << scroll_distance_ << " }";
    return os.str();
}

} // namespace kolv
