// TextWidget: preparation with the main font, size and drawing.
#include "kolv/src/xplane_ui/widgets/text.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kolv {

void TextWidget::set_text(std::string_view text) {
    layout_has_changed_ = true;
    rendered_text_ = MAIN_FONT.render_string(text);
}

Size TextWidget::get_minimum_size() const {
    const Size floor = minimum_size_.value_or(Size::zero());
    // The lines' full height, not the ink's: what hangs below the baseline stays inside.
    const float height =
        std::ceil(MAIN_FONT.line_metrics().block_height(rendered_text_.line_count()));
    // Room after the last glyph: its ink may reach past its advance, and at UI scale 2 a
    // window as wide as its widest line would otherwise have that text touch its right edge.
    const float width =
        rendered_text_.width() > 0.0f ? std::ceil(rendered_text_.width()) + TEXT_END_ROOM : 0.0f;
    return {std::max(u32_from_f32(width), floor.width),
            std::max(u32_from_f32(height), floor.height)};
}

void TextWidget::draw(Rect) {
    // Centred in a taller row the way a button centres its label, so the two share a baseline.
    const float top = MAIN_FONT.line_metrics().centred_top(static_cast<float>(bounds_.top),
                                                           static_cast<float>(bounds_.bottom),
                                                           rendered_text_.line_count());
    rendered_text_.render(color_, static_cast<float>(bounds_.left), top);
}

std::string TextWidget::describe() const {
    std::ostringstream os;
    os << "TextWidget { bounds: " << bounds_ << ", size: " << rendered_text_.width() << " x "
       << rendered_text_.height() << " }";
    return os.str();
}

} // namespace kolv
