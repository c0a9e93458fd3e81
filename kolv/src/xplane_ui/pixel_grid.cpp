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

std::array<float, 2>& translation() {
    static std::array<float, 2> moved{};
    return moved;
}

bool has_pixels(float scale) {
    return std::isfinite(scale) && scale > 0.0f;
}

float snap_axis(float value, float scale, float offset) {
    // A grid no pixel lies on leaves the point where it was.
    if (!std::isfinite(value) || !has_pixels(scale) || !std::isfinite(offset))
        return value;
    const float pixel = scale * value + offset;
    return value + (std::round(pixel) - pixel) / scale;
}

struct AxisShift {
    float boxels;
    float pixels;
};

AxisShift shift_axis(float distance, float scale, TranslationScope::Rounding rounding) {
    if (rounding == TranslationScope::Rounding::None || !std::isfinite(distance) ||
        !has_pixels(scale))
        return {distance, scale * distance};
    // The grid moves by the rounded count itself: pixels / scale * scale need not give it back,
    // and a point exactly between two pixels would then snap to the other one.
    const float pixels = std::round(distance * scale);
    return {pixels / scale, pixels};
}

} // namespace

std::array<float, 2> PixelGrid::snap(float x, float y) const {
    return {snap_axis(x, scale_x, offset_x), snap_axis(y, scale_y, offset_y)};
}

std::array<float, 2> current_translation() {
    return translation();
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

TranslationScope::TranslationScope(float dx, float dy, Rounding rounding)
    : dx_(dx), dy_(dy), previous_(current()) {
    auto& grid = current();
    if (grid) {
        const AxisShift x = shift_axis(dx, grid->scale_x, rounding);
        const AxisShift y = shift_axis(dy, grid->scale_y, rounding);
        dx_ = x.boxels;
        dy_ = y.boxels;
        grid->offset_x += x.pixels;
        grid->offset_y += y.pixels;
    }
    gl::translatef(dx_, dy_, 0.0f);
    translation()[0] += dx_;
    translation()[1] += dy_;
}

TranslationScope::~TranslationScope() {
    gl::translatef(-dx_, -dy_, 0.0f);
    translation()[0] -= dx_;
    translation()[1] -= dy_;
    current() = previous_;
}

} // namespace kolv
