// The pixel grid of the window being drawn, and snapping to it.
#include "kolv/src/xplane_ui/pixel_grid.h"

#include "kolv/src/gl.h"

#include <cmath>

namespace kolv {
namespace {

std::optional<PixelGrid>& current() {
    static std::optional<PixelGrid> grid;
    return grid;
}

float snap_axis(float value, float scale, float offset) {
    // A grid no pixel lies on leaves the point where it was.
    if (!std::isfinite(value) || !std::isfinite(scale) || !(scale > 0.0f) || !std::isfinite(offset))
        return value;
    const float pixel = scale * value + offset;
    return value + (std::round(pixel) - pixel) / scale;
}

} // namespace

std::array<float, 2> PixelGrid::snap(float x, float y) const {
    return {snap_axis(x, scale_x, offset_x), snap_axis(y, scale_y, offset_y)};
}

std::optional<PixelGrid> current_pixel_grid() {
    return current();
}

PixelGridScope::PixelGridScope(std::optional<PixelGrid> grid) : previous_(current()) {
    current() = grid;
}

PixelGridScope::~PixelGridScope() {
    current() = previous_;
}

TranslationScope::TranslationScope(float dx, float dy) : dx_(dx), dy_(dy), previous_(current()) {
    gl::translatef(dx_, dy_, 0.0f);
    if (auto& grid = current()) {
        grid->offset_x += grid->scale_x * dx_;
        grid->offset_y += grid->scale_y * dy_;
    }
}

TranslationScope::~TranslationScope() {
    gl::translatef(-dx_, -dy_, 0.0f);
    current() = previous_;
}

} // namespace kolv
