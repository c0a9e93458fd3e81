// SpacerWidget: an invisible filler that pushes its neighbours apart when it expands.
#pragma once

#include "kolv/src/xplane_ui/widgets/leaf_widget.h"

#include <sstream>

namespace kolv {

class SpacerWidget : public LeafWidget {
public:
    void set_min_size(Size size) { min_size_ = size; }

    Size get_minimum_size() const override { return min_size_; }
    void draw(Rect) override {}
    std::string describe() const override {
        std::ostringstream os;
        os << "SpacerWidget { min_size: " << min_size_ << ", bounds: " << bounds_ << " }";
        return os.str();
    }

private:
    Size min_size_ = Size::zero();
};

} // namespace kolv
