// MultiStateButtonWidget<V>: a button that cycles through a list of values, each with its own
// label and look, and tells its owner the new value after every click.
#pragma once

#include "kolv/src/xplane_ui/widgets/button.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace kolv {

// A button whose state is an index into a list of values. set_states installs the list and shows
// its first state; set_value and clicks then only move the index, through show, which renews label
// and style together. An enabled button advances on release and hands the new value to its action
// at once, while the two setters change the shown state without calling it. Painting is left to
// draw_button.
template <class V> struct ButtonState {
    V value{};
    std::string label;
    ButtonStyle style = ButtonStyle::Primary;
};

template <class V> class MultiStateButtonWidget : public LeafWidget {
public:
    using Action = std::function<void(V)>;

    MultiStateButtonWidget() : action_(std::make_shared<const Action>([](V) {})) {}

    // A list without states is ignored: the cycle must never be empty.
    void set_states(std::vector<ButtonState<V>> states) {
        if (states.empty())
            return;
        // The widest label of the whole list sets the width, so the button keeps its size while it
        // cycles.
        max_label_width_ = 0;
        for (const auto& state : states)
            max_label_width_ = std::max(
                max_label_width_, u32_from_f32(std::ceil(MAIN_FONT.measure_string(state.label))));
        layout_has_changed_ = true;
        states_ = std::move(states);
        // Going back to the first state also brings current_ inside the new list, which may be
        // shorter.
        set_value(states_.front().value);
    }

    // Shows the first state holding the value; an unknown value changes nothing.
    void set_value(const V& value) {
        const auto found = std::find_if(states_.begin(), states_.end(),
                                        [&](const auto& state) { return state.value == value; });
        if (found != states_.end())
            show(static_cast<std::size_t>(found - states_.begin()));
    }

    void set_action(Action action) { action_ = std::make_shared<const Action>(std::move(action)); }
    void set_minimum_size(Size size) { minimum_size_ = size; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    // For a label that is not a word: what the button does.
    void set_tooltip(std::string text) { tooltip_ = std::move(text); }
    std::string_view tooltip() const override { return tooltip_; }
    const V& value() const { return states_[current_].value; }
    ButtonStyle style() const { return style_; }

    Size get_minimum_size() const override {
        return button_minimum_size(max_label_width_, minimum_size_);
    }

    int handle_cursor(std::int32_t, std::int32_t, bool inside) override {
        hover_ = inside;
        return 2;
    }

    UIHandlerResponse left_click(std::int32_t, std::int32_t, MouseStatus status) override {
        if (status == MouseStatus::Down && enabled_)
            pressed_ = true;
        if (status == MouseStatus::Up) {
            if (enabled_) {
                // Wraps at the end: with 3 states, index 2 gives (2 + 1) % 3 = 0.
                show((current_ + 1) % states_.size());
                // Called in the handler: the owner's action only records the new value.
                const auto action = action_;
                (*action)(states_[current_].value);
            }
            // Cleared even when disabled, so a button disabled during a press does not stay drawn
            // pressed.
            pressed_ = false;
        }
        return Handled{};
    }

    void draw(Rect) override {
        draw_button(ButtonLook{bounds_, style_, enabled_, pressed_, hover_, false}, label_);
    }

    std::string describe() const override {
        std::ostringstream os;
        os << "MultiStateButtonWidget { current: " << current_ << " of " << states_.size()
           << ", label: \"" << states_[current_].label << "\", bounds: " << bounds_ << " }";
        return os.str();
    }

private:
    // index must be below states_.size(). The layout flag stays untouched, because the size
    // depends on the widest label and not on the shown one.
    void show(std::size_t index) {
        current_ = index;
        label_ = MAIN_FONT.render_string(states_[index].label);
        style_ = states_[index].style;
    }

    std::shared_ptr<const Action> action_;
    KOLVFontString label_;
    std::vector<ButtonState<V>> states_{ButtonState<V>{}};
    std::size_t current_ = 0;
    Size minimum_size_ = Size::zero();
    std::uint32_t max_label_width_ = 0;
    ButtonStyle style_ = ButtonStyle::Primary;
    bool enabled_ = true;
    std::string tooltip_;
    bool pressed_ = false;
    bool hover_ = false;
};

} // namespace kolv
