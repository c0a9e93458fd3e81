// The few shapes every widget is drawn from; no other toolkit code emits geometry.
#pragma once

#include "kolv/src/xplane_ui/geometry.h"
#include "kolv/src/xplane_ui/style.h"

#include <span>

namespace kolv {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

// Untextured, alpha-blended drawing; every primitive starts with it.
void set_untextured_graphics_state();

void draw_rect(RectF rect, Color3f color);
// A straight line width pixels wide (the caret, outlines).
void draw_line(float x1, float y1, float x2, float y2, Color3f color, float width = 1.0f);
// Lines joining the points in order, one pixel wide: a plot's whole line in one primitive.
void draw_polyline(std::span<const PointF> points, Color3f color);
// Corners cut by a two-segment bevel 4 boxels deep.
void draw_round_rect(RectF rect, Color3f color);
// Solid inside, fading to transparent over width boxels towards rect's outer edge.
void draw_box_shadow(RectF rect, Color4f color, float width);

} // namespace kolv
