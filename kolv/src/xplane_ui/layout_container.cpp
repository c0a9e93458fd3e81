// Layout arithmetic and event routing of SingleAxisLayoutContainer.
#include "kolv/src/xplane_ui/layout_container.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace kolv {

// Places child widgets one after another along one axis and passes input to the child concerned.
// Adding, removing or new bounds raise a flag that has_layout_changed reports together with the
// children's own. recompute_layout turns minimum sizes and the current bounds into child
// rectangles, so set_bounds has to come before it. Drawing and mouse routing read those rectangles
// back through get_bounds, while keyboard routing follows insertion order and whichever child
// reports the focus.
SingleAxisLayoutContainer::SingleAxisLayoutContainer(LayoutAxis axis) : axis_(axis) {}

void SingleAxisLayoutContainer::add(std::shared_ptr<Widget> widget, bool expand, bool fill) {
    widgets_.push_back(WidgetAndProperties{std::move(widget), fill, expand});
    layout_has_changed_ = true;
}

void SingleAxisLayoutContainer::pop() {
    if (!widgets_.empty())
        widgets_.pop_back();
    layout_has_changed_ = true;
}

void SingleAxisLayoutContainer::set_bounds(Rect bounds) {
    // An assignment, not an or: the same rectangle clears a pending flag.
    layout_has_changed_ = bounds != bounds_;
    bounds_ = bounds;
}

Size SingleAxisLayoutContainer::get_minimum_size() const {
    // Without this return, size() - 1 would wrap around for an empty container and give an
    // enormous padding.
    if (widgets_.empty())
        return Size::zero();
    // Padding counts only between children, and the 64-bit sum is clamped once at the end. A
    // vertical pair of 80 x 20 and 60 x 30 with padding 5 gives 80 x 55.
    std::uint64_t along = std::uint64_t{interelement_padding_} * (widgets_.size() - 1);
    std::uint32_t across = 0;
    for (const auto& child : widgets_) {
        const Size size = child.widget->get_minimum_size();
        const bool vertical = axis_ == LayoutAxis::Vertical;
        along += vertical ? size.height : size.width;
        across = std::max(across, vertical ? size.width : size.height);
    }
    const std::uint32_t total = saturate_u32(along);
    return axis_ == LayoutAxis::Vertical ? Size{across, total} : Size{total, across};
}

bool SingleAxisLayoutContainer::has_layout_changed() const {
    if (layout_has_changed_)
        return true;
    return std::any_of(widgets_.begin(), widgets_.end(),
                       [](const auto& child) { return child.widget->has_layout_changed(); });
}

void SingleAxisLayoutContainer::recompute_layout() {
    layout_has_changed_ = false;
    std::vector<Size> sizes;
    sizes.reserve(widgets_.size());
    std::uint64_t expanding = 0;
    for (const auto& child : widgets_) {
        sizes.push_back(child.widget->get_minimum_size());
        expanding += child.expand ? 1 : 0;
    }
    const bool vertical = axis_ == LayoutAxis::Vertical;
    const std::int64_t width = std::int64_t{bounds_.right} - bounds_.left;
    const std::int64_t height = std::int64_t{bounds_.top} - bounds_.bottom;
    const std::uint64_t padding = interelement_padding_;

    std::uint64_t needed = widgets_.empty() ? 0 : padding * (widgets_.size() - 1);
    for (const Size& size : sizes)
        needed += vertical ? size.height : size.width;
    const std::int64_t available = vertical ? height : width;
    // Testing for a positive extent first keeps a negative one from turning into a huge unsigned
    // number. When the minimum sizes do not fit, spare is 0 and the children keep their minimums,
    // running past the far edge.
    const std::uint64_t spare = available > 0 && static_cast<std::uint64_t>(available) > needed
                                    ? static_cast<std::uint64_t>(available) - needed
                                    : 0;
    // Integer division: a spare of 41 over two expanding children gives 20 each, and the last
    // boxel stays empty at the end.
    const std::int64_t share = expanding > 0 ? static_cast<std::int64_t>(spare / expanding) : 0;

    // Positions in 64 bits; the results are boxel coordinates that fit 32 bits for any sane tree.
    std::int64_t cursor = vertical ? bounds_.top : bounds_.left;
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const auto& child = widgets_[i];
        const Size size = sizes[i];
        Rect rect;
        if (vertical) {
            // y grows upward, so a vertical stack starts at the top and the cursor falls. With top
            // 100, bottom 0, padding 10 and minimum heights 20 and 30, needed is 60 and spare 40;
            // if only the second expands, the first spans 100 to 80 and the second 70 to 0.
            const std::int64_t h = std::int64_t{size.height} + (child.expand ? share : 0);
            const std::int64_t w = child.fill ? width : std::int64_t{size.width};
            rect = Rect{bounds_.left, static_cast<std::int32_t>(cursor),
                        static_cast<std::int32_t>(bounds_.left + w),
                        static_cast<std::int32_t>(cursor - h)};
            cursor -= h + static_cast<std::int64_t>(padding);
        } else {
            const std::int64_t w = std::int64_t{size.width} + (child.expand ? share : 0);
            const std::int64_t h = child.fill ? height : std::int64_t{size.height};
            rect = Rect{static_cast<std::int32_t>(cursor),
                        static_cast<std::int32_t>(bounds_.bottom + h),
                        static_cast<std::int32_t>(cursor + w), bounds_.bottom};
            cursor += w + static_cast<std::int64_t>(padding);
        }
        child.widget->set_bounds(rect);
    }
    // Has to follow set_bounds, because a nested container derives its children's rectangles from
    // its own bounds; its recompute_layout also clears the flag that set_bounds may just have
    // raised.
    for (const auto& child : widgets_)
        child.widget->recompute_layout();
}

bool SingleAxisLayoutContainer::accepts_keyboard_focus() const {
    return std::any_of(widgets_.begin(), widgets_.end(),
                       [](const auto& child) { return child.widget->accepts_keyboard_focus(); });
}

bool SingleAxisLayoutContainer::has_keyboard_focus() const {
    return std::any_of(widgets_.begin(), widgets_.end(),
                       [](const auto& child) { return child.widget->has_keyboard_focus(); });
}

void SingleAxisLayoutContainer::remove_keyboard_focus() {
    for (const auto& child : widgets_) {
        if (child.widget->has_keyboard_focus()) {
            child.widget->remove_keyboard_focus();
            return;
        }
    }
}

namespace {
// Starts at the focused child, or at the first one in this direction when none has the focus.
// The focused child is asked first: a leaf gives its focus up, a container moves inside itself.
template <class It> bool step_focus(It begin, It end, bool (KeyboardHandlingObject::*step)()) {
    auto start = std::find_if(begin, end,
                              [](const auto& child) { return child.widget->has_keyboard_focus(); });
    if (start == end)
        start = begin;
    // When the focused child gives up, the siblings after it are asked in turn. False means the
    // end was reached without a taker, which lets an enclosing container go on to its own next
    // child; the walk does not wrap round.
    for (auto it = start; it != end; ++it)
        if (((*it->widget).*step)())
            return true;
    return false;
}
} // namespace

bool SingleAxisLayoutContainer::next_keyboard_focus() {
    return step_focus(widgets_.begin(), widgets_.end(),
                      &KeyboardHandlingObject::next_keyboard_focus);
}

bool SingleAxisLayoutContainer::previous_keyboard_focus() {
    return step_focus(widgets_.rbegin(), widgets_.rend(),
                      &KeyboardHandlingObject::previous_keyboard_focus);
}

UIHandlerResponse SingleAxisLayoutContainer::key_press(char32_t key, KeyFlags flags,
                                                       std::uint8_t virtual_key) {
    for (const auto& child : widgets_)
        if (child.widget->has_keyboard_focus())
            return child.widget->key_press(key, flags, virtual_key);
    return NotHandled{};
}

int SingleAxisLayoutContainer::handle_cursor(std::int32_t x, std::int32_t y, bool inside) {
    // Every child hears about it, so hover state clears on the ones the pointer left.
    int result = 0;
    for (const auto& child : widgets_) {
        const bool here = child.widget->get_bounds().contains(x, y);
        // The pointer counts as inside a child only when the caller reports it inside this
        // container too. The returned status comes from the child under the point either way, and
        // is 0 over a gap.
        const int status = child.widget->handle_cursor(x, y, here && inside);
        if (here)
            result = status;
    }
    return result;
}

void SingleAxisLayoutContainer::draw(Rect visible) {
    for (const auto& child : widgets_) {
        const Rect b = child.widget->get_bounds();
        // Strict comparisons skip a child that merely touches the visible area. The others get the
        // overlap: a child from 0 to 50 across in a view from 20 to 100 is handed 20 to 50.
        if (b.left < visible.right && b.right > visible.left && b.top > visible.bottom &&
            b.bottom < visible.top) {
            child.widget->draw(Rect{std::max(b.left, visible.left), std::min(b.top, visible.top),
                                    std::min(b.right, visible.right),
                                    std::max(b.bottom, visible.bottom)});
        }
    }
}

const WidgetAndProperties* SingleAxisLayoutContainer::child_at(std::int32_t x,
                                                               std::int32_t y) const {
    // Borders are outside, so a point in the padding or on a shared edge finds no child. The
    // returned pointer refers into widgets_ and holds only until the next add or pop.
    for (const auto& child : widgets_)
        if (child.widget->get_bounds().contains(x, y))
            return &child;
    return nullptr;
}

ClickTarget SingleAxisLayoutContainer::find_click_target(std::int32_t x, std::int32_t y) {
    const WidgetAndProperties* child = child_at(x, y);
    if (child == nullptr)
        return {};
    ClickTarget deeper = child->widget->find_click_target(x, y);
    // The deepest hit wins. A child that names no target becomes the target itself, so a click in
    // the gap of a nested container lands on that container.
    return deeper.widget ? std::move(deeper) : ClickTarget{child->widget, {}};
}

bool SingleAxisLayoutContainer::scroll(std::int32_t x, std::int32_t y, std::int32_t clicks) {
    const WidgetAndProperties* child = child_at(x, y);
    return child != nullptr && child->widget->scroll(x, y, clicks);
}

std::string SingleAxisLayoutContainer::describe() const {
    std::ostringstream os;
    os << "SingleAxisLayoutContainer { axis: "
       << (axis_ == LayoutAxis::Vertical ? "Vertical" : "Horizontal") << ", bounds: " << bounds_
       << ", widgets: [";
    // Nested containers print their own children through the same call, so the text covers the
    // whole subtree.
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        const auto& child = widgets_[i];
        os << (i > 0 ? ", " : "") << child.widget->describe() << (child.fill ? " fill" : "")
           << (child.expand ? " expand" : "");
    }
    os << "] }";
    return os.str();
}

} // namespace kolv
