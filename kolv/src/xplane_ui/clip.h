// Clipping drawing to rectangles of boxels: a stack of scissor boxes in window pixels, each box
// the intersection of its rectangle with the box below it, so nested clips never draw outside
// their parents. Main thread only, inside a draw callback.
#pragma once

#include "kolv/src/sim/sim.h"
#include "kolv/src/xplane_ui/geometry.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kolv {

// A box in window pixels, (x1, y1) the lower-left and (x2, y2) the upper-right corner.
struct PixelBox {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;

    friend constexpr bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The host's view datarefs: the model-view and projection matrices (16 floats, column by column)
// and the viewport (left, bottom, right, top: not a width and height, and not always at 0, 0).
struct ViewDatarefs {
    sim::DataRef modelview = nullptr;
    sim::DataRef projection = nullptr;
    sim::DataRef viewport = nullptr;
};

// Looked up anew on each call, so a handle never outlives the host that gave it; none when one
// is missing or of the wrong type.
std::optional<ViewDatarefs> find_view_datarefs();

// How the host maps boxels to window pixels at this moment: its model-view and projection
// matrices (column by column) and its viewport.
struct ViewTransform {
    std::array<float, 16> modelview{};
    std::array<float, 16> projection{};
    std::array<int, 4> viewport{};

    // A boxel point in window pixels, not rounded.
    std::array<float, 2> to_window_pixels(float x, float y) const;
};

// The host's current view, read anew from its view datarefs; none when the host lacks them.
std::optional<ViewTransform> read_view_transform();

// The window pixels that a boxel rectangle covers under the host's current model-view and
// projection matrices and viewport (read anew on every call, since they change between windows
// and with the UI scale). Without the view datarefs the rectangle is taken as pixels.
PixelBox project_to_window_pixels(RectF rect, const std::optional<ViewDatarefs>& view);
PixelBox project_to_window_pixels(RectF rect);

// Clips everything drawn until the matching pop_clip to rect, within the enclosing clip.
void push_clip(RectF rect, const std::optional<ViewDatarefs>& view);
void push_clip(RectF rect);
// Returns to the enclosing clip; the outermost pop puts back the scissor state found before the
// first push.
void pop_clip();

// push_clip for the life of a scope.
class ClipScope {
public:
    explicit ClipScope(RectF rect) { push_clip(rect); }
    ClipScope(RectF rect, const std::optional<ViewDatarefs>& view) { push_clip(rect, view); }
    ~ClipScope() { pop_clip(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
};

} // namespace kolv
