// TextWidget: a static, possibly multi-line text hanging from its top-left corner, as tall as its
// lines; in a taller row it is centred like a button's label.
#pragma once

#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/widgets/leaf_widget.h"

#include <optional>
#include <string_view>

namespace kolv {

class TextWidget : public LeafWidget {
public:
    // Boxels kept clear after the text in its minimum width.
    static constexpr float TEXT_END_ROOM = 3.0f;

    void set_text(std::string_view text);
    void set_color(Color3f color) { color_ = color; }
    // A floor for the minimum size.
    void set_minimum_size(std::optional<Size> size) { minimum_size_ = size; }
    const KOLVFontString& rendered_text() const { return rendered_text_; }

    Size get_minimum_size() const override;
    void draw(Rect visible) override;
    std::string describe() const override;

private:
    KOLVFontString rendered_text_;
    Color3f color_{1.0f, 1.0f, 1.0f};
    std::optional<Size> minimum_size_;
};

} // namespace kolv
