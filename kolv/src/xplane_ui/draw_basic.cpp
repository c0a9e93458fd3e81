// Immediate-mode drawing of rectangles, bevelled rectangles and soft shadows.
#include "kolv/src/xplane_ui/draw_basic.h"

#include "kolv/src/gl.h"
#include "kolv/src/sim/screen.h"

#include <array>

namespace kolv {

// Draws flat-coloured shapes straight through immediate-mode GL, in the caller's coordinates at z
// = 0. The drawing functions call set_untextured_graphics_state before they emit vertices, so a
// texture bound for earlier text does not tint them. Colour and line width are GL state that stays
// set after a call, so a shape sets what it depends on itself.
void set_untextured_graphics_state() {
    sim::screen().set_graphics_state(0, 0, 0, 0, 1, 0, 0);
}

void draw_rect(RectF r, Color3f c) {
    set_untextured_graphics_state();
    gl::color3f(c.r, c.g, c.b);
    gl::begin(gl::TRIANGLE_FAN);
    gl::vertex3f(r.right, r.top, 0);
    gl::vertex3f(r.right, r.bottom, 0);
    gl::vertex3f(r.left, r.bottom, 0);
    gl::vertex3f(r.left, r.top, 0);
    gl::end();
}

void draw_line(float x1, float y1, float x2, float y2, Color3f c, float width) {
    set_untextured_graphics_state();
    gl::line_width(width);
    gl::color3f(c.r, c.g, c.b);
    gl::begin(gl::LINES);
    gl::vertex3f(x1, y1, 0);
    gl::vertex3f(x2, y2, 0);
    gl::end();
}

void draw_polyline(std::span<const PointF> points, Color3f c) {
    // One point makes no segment; returning here leaves the graphics state untouched.
    if (points.size() < 2)
        return;
    set_untextured_graphics_state();
    // Undoes a wider line left set by an earlier draw_line.
    gl::line_width(1.0f);
    gl::color3f(c.r, c.g, c.b);
    gl::begin(gl::LINE_STRIP);
    for (const PointF& p : points)
        gl::vertex3f(p.x, p.y, 0);
    gl::end();
}

// A fan around the centre. The corner points assume a rect at least 8 boxels wide and high; on a
// smaller one they would cross.
void draw_round_rect(RectF r, Color3f c) {
    constexpr float CORNER = 4.0f;
    set_untextured_graphics_state();
    gl::color3f(c.r, c.g, c.b);
    gl::begin(gl::TRIANGLE_FAN);
    gl::vertex3f((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    // Clockwise from the top edge's right end; the first point is repeated last to close the fan.
    // With right = 100 and top = 50, the first corner runs (96, 50), (99, 49), (100, 46).
    const std::array<std::array<float, 2>, 13> outline{{
        {r.right - CORNER, r.top},
        {r.right - 1, r.top - 1},
        {r.right, r.top - CORNER},
        {r.right, r.bottom + CORNER},
        {r.right - 1, r.bottom + 1},
        {r.right - CORNER, r.bottom},
        {r.left + CORNER, r.bottom},
        {r.left + 1, r.bottom + 1},
        {r.left, r.bottom + CORNER},
        {r.left, r.top - CORNER},
        {r.left + 1, r.top - 1},
        {r.left + CORNER, r.top},
        {r.right - CORNER, r.top},
    }};
    for (const auto& [x, y] : outline)
        gl::vertex3f(x, y, 0);
    gl::end();
}

// A three-by-three grid whose fade comes from GL blending the vertex colours. It needs w to be at
// most half of each side, or the inner edges swap places.
void draw_box_shadow(RectF r, Color4f c, float w) {
    constexpr Color4f CLEAR{0, 0, 0, 0};
    // For top 50, bottom 0 and w 10 the rows are 50, 40, 10, 0.
    const std::array<float, 4> rows{r.top, r.top - w, r.bottom + w, r.bottom};
    const std::array<float, 4> columns{r.left, r.left + w, r.right - w, r.right};
    auto vertex = [](float x, float y, Color4f color) {
        // GL attaches the current colour to a vertex when it is issued, so colour goes first.
        gl::color4f(color.r, color.g, color.b, color.a);
        gl::vertex3f(x, y, 0);
    };
    set_untextured_graphics_state();
    gl::begin(gl::TRIANGLES);
    for (std::size_t i = 0; i < 3; ++i) {
        const float y0 = rows[i];
        const float y1 = rows[i + 1];
        // Only the outermost row edges are clear; the middle band has c on both.
        const Color4f ct = i == 0 ? CLEAR : c;
        const Color4f cb = i == 2 ? CLEAR : c;
        const auto [l, li, ri, rr] = columns;
        // Left quad: only its inner edge carries colour.
        vertex(l, y0, CLEAR);
        vertex(li, y0, ct);
        vertex(l, y1, CLEAR);
        vertex(l, y1, CLEAR);
        vertex(li, y0, ct);
        vertex(li, y1, cb);
        // Middle quad.
        vertex(li, y0, ct);
        vertex(ri, y0, ct);
        vertex(li, y1, cb);
        vertex(li, y1, cb);
        vertex(ri, y0, ct);
        vertex(ri, y1, cb);
        // Right quad.
        vertex(ri, y0, ct);
        vertex(rr, y0, CLEAR);
        vertex(ri, y1, cb);
        vertex(ri, y1, cb);
        vertex(rr, y0, CLEAR);
        vertex(rr, y1, CLEAR);
    }
    gl::end();
}

} // namespace kolv
