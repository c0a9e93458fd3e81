// HorizontalBar: a one-boxel rule in the primary button colour; added with fill, full width.
#pragma once

#include "kolv/src/xplane_ui/widgets/leaf_widget.h"

namespace kolv {

class HorizontalBar : public LeafWidget {
public:
    Size get_minimum_size() const override { return {1, 1}; }
    void draw(Rect visible) override;
    std::string describe() const override;
};

} // namespace kolv
