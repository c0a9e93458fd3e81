// ButtonWidget's click behaviour, and the button drawing shared with the multi-state button.
#include "kolv/src/xplane_ui/widgets/button.h"

#include "kolv/src/xplane_ui/draw_basic.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kolv {

namespace {
constexpr std::uint32_t LABEL_MARGINS = 18;
constexpr std::uint32_t BUTTON_HEIGHT = 30;
constexpr float RING_WIDTH = 2.0f;
constexpr Color4f SHADOW{0.0f, 0.0f, 0.0f, 0.1f};
constexpr float SHADOW_WIDTH = 3.0f;
} // namespace

void draw_button(const ButtonLook& look, const KOLVFontString& label) {
    const ChromeColors& palette = get_chrome_colors();
    const bool secondary = look.style == ButtonStyle::Secondary;
    const Color3f normal = secondary ? palette.secondary_button : palette.primary_button;
    const Color3f hover = secondary ? palette.secondary_button_hover : palette.primary_button_hover;
    const Color3f pressed =
        secondary ? palette.secondary_button_pressed : palette.primary_button_pressed;
    const Color3f disabled =
        secondary ? palette.secondary_button_disabled : palette.primary_button_disabled;

    const RectF b = look.bounds.cast<float>();
    RectF face = b;
    if (look.style == ButtonStyle::Highlighted && look.enabled) {
        draw_round_rect(b, hover);
        face = RectF{b.left + RING_WIDTH, b.top - RING_WIDTH, b.right - RING_WIDTH,
                     b.bottom + RING_WIDTH};
    }
    const bool looks_disabled = !look.enabled || (!look.pressed && !look.hover && look.toggled_off);
    const Color3f face_color = looks_disabled ? disabled
                               : look.pressed ? pressed
                               : look.hover   ? hover
                                              : normal;
    // A soft shadow towards the lower right, under the face.
    draw_box_shadow(RectF{b.left + 1, b.top - 1, b.right + 5, b.bottom - 5}, SHADOW, SHADOW_WIDTH);
    draw_round_rect(face, face_color);
    const float x = std::round((b.right - b.left - label.width()) / 2) + b.left;
    // 30 boxels high, the label starts 7 below the top.
    const float y = MAIN_FONT.line_metrics().centred_top(b.top, b.bottom, 1);
    // The XP12 disabled faces are white: their labels take a colour that reads on them.
    label.render(looks_disabled ? palette.button_text_disabled : palette.button_text, x, y);
}

Size button_minimum_size(std::uint32_t label_width, Size floor) {
    return {std::max(saturate_u32(std::uint64_t{label_width} + LABEL_MARGINS), floor.width),
            std::max(floor.height, BUTTON_HEIGHT)};
}

ButtonWidget::ButtonWidget(ButtonKind kind)
    : action_(
          std::make_shared<const Action>([](bool) -> UIHandlerResponse { return NotHandled{}; })),
      kind_(kind) {}

void ButtonWidget::set_label(std::string_view text) {
    layout_has_changed_ = true;
    label_text_ = text;
    label_ = MAIN_FONT.render_string(text);
}

void ButtonWidget::set_action(Action action) {
    action_ = std::make_shared<const Action>(std::move(action));
}

Size ButtonWidget::get_minimum_size() const {
    return button_minimum_size(u32_from_f32(std::ceil(label_.width())), minimum_size_);
}

int ButtonWidget::handle_cursor(std::int32_t, std::int32_t, bool inside) {
    hover_ = inside;
    return 2;
}

UIHandlerResponse ButtonWidget::run_action(bool value) const {
    // Deferred, so the action may use this button, its window or anything else.
    return Deferred{[action = action_, value] { return (*action)(value); }};
}

UIHandlerResponse ButtonWidget::left_click(std::int32_t x, std::int32_t y, MouseStatus status) {
    // The window keeps sending a press's events here wherever the pointer goes; letting go
    // outside cancels a push or a toggle, but always ends a hold.
    const bool inside = bounds_.contains(x, y);
    switch (status) {
    case MouseStatus::Down:
        pressed_ = true;
        if (enabled_ && kind_ == ButtonKind::PressAndHold) {
            state_ = true;
            return run_action(true);
        }
        return Handled{};
    case MouseStatus::Up: {
        if (!enabled_ || (!inside && kind_ != ButtonKind::PressAndHold)) {
            pressed_ = false;
            return Handled{};
        }
        bool value = true;
        switch (kind_) {
        case ButtonKind::PressAndHold:
            state_ = false;
            value = false;
            break;
        case ButtonKind::Toggle:
            state_ = !state_;
            value = state_;
            break;
        case ButtonKind::Push:
            state_ = false;
            break;
        }
        pressed_ = false;
        return run_action(value);
    }
    case MouseStatus::Drag:
        // A hold stays drawn pressed while its command runs.
        if (kind_ != ButtonKind::PressAndHold) {
            pressed_ = inside;
        }
        break;
    }
    return Handled{};
}

void ButtonWidget::draw(Rect) {
    draw_button(ButtonLook{bounds_, style_, enabled_, pressed_, hover_,
                           kind_ == ButtonKind::Toggle && !state_},
                label_);
}

std::string ButtonWidget::describe() const {
    std::ostringstream os;
    os << "ButtonWidget { kind: " << static_cast<int>(kind_)
       << ", style: " << static_cast<int>(style_) << ", enabled: " << enabled_
       << ", state: " << state_ << ", pressed: " << pressed_ << ", bounds: " << bounds_ << " }";
    return os.str();
}

} // namespace kolv
