// HorizontalBar drawing.
#include "kolv/src/xplane_ui/widgets/horizontal_bar.h"

#include "kolv/src/xplane_ui/draw_basic.h"

#include <sstream>

namespace kolv {

// Fills the widget's whole bounds with the palette's primary button colour, so the layout alone
// decides the bar's length and thickness.
void HorizontalBar::draw(Rect) {
    draw_rect(bounds_.cast<float>(), get_chrome_colors().primary_button);
}

std::string HorizontalBar::describe() const {
    std::ostringstream os;
    os << "HorizontalBar { bounds: " << bounds_ << " }";
    return os.str();
}

} // namespace kolv
