// The pixel grid of the host's current view. Apart from the rest of the grid so that drawing text
// needs no host datarefs.
#include "kolv/src/xplane_ui/clip.h"
#include "kolv/src/xplane_ui/pixel_grid.h"

#include <cmath>

namespace kolv {
namespace {

// Far enough apart that float rounding in the matrices does not show in the scale.
constexpr float SPAN = 1024.0f;
constexpr float MIN_SCALE = 0.5f;
constexpr float MAX_SCALE = 4.0f;

bool usable_scale(float scale) {
    return std::isfinite(scale) && scale >= MIN_SCALE && scale <= MAX_SCALE;
}

} // namespace

std::optional<PixelGrid> read_pixel_grid() {
    const std::optional<ViewTransform> view = read_view_transform();
    if (!view)
        return std::nullopt;
    const auto origin = view->to_window_pixels(0.0f, 0.0f);
    const auto x_step = view->to_window_pixels(SPAN, 0.0f);
    const auto y_step = view->to_window_pixels(0.0f, SPAN);
    PixelGrid grid{(x_step[0] - origin[0]) / SPAN, (y_step[1] - origin[1]) / SPAN, origin[0],
                   origin[1]};
    // Only a view that maps boxels straight onto pixels has a grid to snap to.
    const float skew = std::fabs(x_step[1] - origin[1]) + std::fabs(y_step[0] - origin[0]);
    if (!usable_scale(grid.scale_x) || !usable_scale(grid.scale_y) || !std::isfinite(skew) ||
        skew > 0.01f * SPAN || !std::isfinite(grid.offset_x) || !std::isfinite(grid.offset_y))
        return std::nullopt;
    return grid;
}

} // namespace kolv
