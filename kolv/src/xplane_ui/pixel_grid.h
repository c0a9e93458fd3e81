// Where the window's pixels lie in boxel space while a window draws, so that text can be put on
// whole pixels at any UI scale.
#pragma once

#include <array>
#include <optional>

namespace kolv {

// Window pixel = scale * boxel + offset, on each axis.
struct PixelGrid {
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    float offset_x = 0.0f;
    float offset_y = 0.0f;

    // The boxel point nearest to (x, y) that falls on a pixel corner.
    std::array<float, 2> snap(float x, float y) const;
};

// The grid of the host's current view (see read_view_transform); none without the view
// datarefs or when they describe no sensible grid (a scale outside 0.5 to 4 pixels per boxel,
// NaN, a mirrored or rotated view).
std::optional<PixelGrid> read_pixel_grid();

// The grid of the window being drawn; none outside a window's draw callback. Main thread only.
std::optional<PixelGrid> current_pixel_grid();

// Makes grid the current one for the life of the scope; the previous one comes back after.
class PixelGridScope {
public:
    explicit PixelGridScope(std::optional<PixelGrid> grid);
    ~PixelGridScope();
    PixelGridScope(const PixelGridScope&) = delete;
    PixelGridScope& operator=(const PixelGridScope&) = delete;

private:
    std::optional<PixelGrid> previous_;
};

// The sum of the TranslationScopes now open, in boxels: how far what is drawn now lies from where
// the host's view matrices put it. Main thread only.
std::array<float, 2> current_translation();

// glTranslatef by (dx, dy) for the life of the scope, undone at its end; the current grid moves
// with it, so what is drawn inside still snaps to the window's pixels.
class TranslationScope {
public:
    // WholePixels moves by the whole number of the current grid's pixels nearest to (dx, dy)
    // boxels (exactly (dx, dy) without a grid): what lay on the window's pixels before lies on
    // them inside too, at any UI scale.
    enum class Rounding : bool { None, WholePixels };

    TranslationScope(float dx, float dy, Rounding rounding = Rounding::None);
    ~TranslationScope();
    TranslationScope(const TranslationScope&) = delete;
    TranslationScope& operator=(const TranslationScope&) = delete;

    // The boxels moved, after rounding.
    float dx() const { return dx_; }
    float dy() const { return dy_; }

private:
    float dx_;
    float dy_;
    std::optional<PixelGrid> previous_;
};

} // namespace kolv
