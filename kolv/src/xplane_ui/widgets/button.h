// ButtonWidget (push, toggle, press-and-hold) and the drawing both button types share.
#pragma once

#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/widgets/leaf_widget.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kolv {

enum class ButtonStyle : std::uint8_t { Primary = 0, Secondary = 1, Highlighted = 2 };

// PressAndHold: the action runs with true on mouse-down and false on release. Toggle: each
// release flips the state and runs the action with it. Push: the action runs once, on release.
enum class ButtonKind : std::uint8_t { PressAndHold = 0, Toggle = 1, Push = 2 };

// What a button looks like at one moment; enough to draw either button type.
struct ButtonLook {
    Rect bounds;
    ButtonStyle style = ButtonStyle::Primary;
    bool enabled = true;
    bool pressed = false;
    bool hover = false;
    // A toggle button that is off is drawn in the disabled colour.
    bool toggled_off = false;
};

void draw_button(const ButtonLook& look, const KOLVFontString& label);
// A label of the given width plus its margins, at least 30 high, and at least floor.
Size button_minimum_size(std::uint32_t label_width, Size floor);

class ButtonWidget : public LeafWidget {
public:
    using Action = std::function<UIHandlerResponse(bool)>;

    explicit ButtonWidget(ButtonKind kind);

    void set_label(std::string_view text);
    const std::string& label() const { return label_text_; }
    void set_action(Action action);
    void set_button_style(ButtonStyle style) { style_ = style; }
    void set_minimum_size(Size size) { minimum_size_ = size; }
    void set_enabled(bool enabled) { enabled_ = enabled; }
    // For a label that is not a word: what the button does.
    void set_tooltip(std::string text) { tooltip_ = std::move(text); }
    std::string_view tooltip() const override { return tooltip_; }
    bool pressed() const { return pressed_; }

    Size get_minimum_size() const override;
    int handle_cursor(std::int32_t x, std::int32_t y, bool inside) override;
    UIHandlerResponse left_click(std::int32_t x, std::int32_t y, MouseStatus status) override;
    void draw(Rect visible) override;
    std::string describe() const override;

private:
    UIHandlerResponse run_action(bool value) const;

    // Shared, so a click under way keeps the action it started with.
    std::shared_ptr<const Action> action_;
    std::string label_text_;
    KOLVFontString label_;
    Size minimum_size_ = Size::zero();
    ButtonStyle style_ = ButtonStyle::Primary;
    ButtonKind kind_;
    bool enabled_ = true;
    std::string tooltip_;
    bool state_ = false;
    bool pressed_ = false;
    bool hover_ = false;
};

} // namespace kolv
