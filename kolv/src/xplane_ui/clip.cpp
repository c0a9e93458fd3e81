// The clip stack over the host's view datarefs and the OpenGL scissor test.
#include "kolv/src/xplane_ui/clip.h"

#include "kolv/src/gl.h"
#include "kolv/src/sim/values.h"
#include "kolv/src/xplane_ui/host_dataref.h"
#include "kolv/src/xplane_ui/pixel_grid.h"
#include "kolv/src/xplog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace kolv {
namespace {

// Turns rectangles in boxels into window pixels and limits drawing to them through the GL scissor
// test. A push projects the rectangle through the host's matrices and viewport, orders its
// corners, cuts it to the box on top of the stack and makes the result the scissor box. The
// outermost push has no box below it, so it records the host's scissor state and cuts to that
// instead; the pop that empties the stack puts it back. The stack is one static object without a
// lock, so pushes and pops must pair up on a single thread.
struct Saved {
    bool scissor_enabled = false;
    std::array<gl::GLint, 4> scissor_box{};
};

struct Stack {
    Saved before;
    std::vector<PixelBox> boxes;
};

Stack& stack() {
    static Stack s;
    return s;
}

// Rounded, not truncated: a boxel edge on pixel 20 often comes out of the matrices as 19.99998,
// and truncation would move the clip a pixel off the container's edge.
std::int32_t nearest_pixel(float value) {
    return i32_from_f32(std::round(value));
}

// Corners in order, whatever way round the host's matrices map them.
PixelBox normalized(PixelBox b) {
    return {std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2)};
}

// A GL scissor box (x, y, width, height); its far corner saturates rather than wrapping.
PixelBox from_scissor_box(const std::array<gl::GLint, 4>& b) {
    return normalized({b[0], b[1], saturate_i32(std::int64_t{b[0]} + b[2]),
                       saturate_i32(std::int64_t{b[1]} + b[3])});
}

// Boxes that don't overlap give an empty box rather than an inverted one: x ranges 0..10 and
// 20..30 first give x1 = 20 and x2 = 10, then x2 is raised to 20. Without this the width would be
// negative, which glScissor rejects, leaving the previous box in force.
PixelBox intersect(PixelBox a, PixelBox b) {
    PixelBox r{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
               std::min(a.y2, b.y2)};
    r.x2 = std::max(r.x2, r.x1);
    r.y2 = std::max(r.y2, r.y1);
    return r;
}

// A width or height beyond the i32 range (saturated corners) is cut to the largest one.
void apply(PixelBox b) {
    // The subtraction is done in 64 bits because corners at opposite ends of the i32 range would
    // overflow a 32-bit difference.
    gl::scissor(b.x1, b.y1, saturate_i32(std::int64_t{b.x2} - b.x1),
                saturate_i32(std::int64_t{b.y2} - b.y1));
    gl::enable(gl::SCISSOR_TEST);
}

std::optional<ViewTransform> read_view(const std::optional<ViewDatarefs>& refs) {
    if (!refs)
        return std::nullopt;
    ViewTransform view;
    sim::Values& values = sim::values();
    values.get_floats(refs->modelview, view.modelview.data(), 0, 16);
    values.get_floats(refs->projection, view.projection.data(), 0, 16);
    values.get_ints(refs->viewport, view.viewport.data(), 0, 4);
    return view;
}

} // namespace

std::array<float, 2> ViewTransform::to_window_pixels(float x, float y) const {
    // Matrices are stored column by column: element [column * 4 + row].
    auto transform = [](const std::array<float, 16>& m, const std::array<float, 4>& v) {
        std::array<float, 4> out{};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                out[row] += m[column * 4 + row] * v[column];
        return out;
    };
    const auto clip = transform(projection, transform(modelview, {x, y, 0.0f, 1.0f}));
    const float width = float(viewport[2]) - float(viewport[0]);
    const float height = float(viewport[3]) - float(viewport[1]);
    return {(clip[0] / clip[3] * 0.5f + 0.5f) * width + float(viewport[0]),
            (clip[1] / clip[3] * 0.5f + 0.5f) * height + float(viewport[1])};
}

std::optional<ViewTransform> read_view_transform() {
    return read_view(find_view_datarefs());
}

std::optional<ViewDatarefs> find_view_datarefs() {
    auto modelview =
        find_typed_dataref("sim/graphics/view/modelview_matrix", sim::TYPE_FLOAT_ARRAY);
    auto projection =
        find_typed_dataref("sim/graphics/view/projection_matrix", sim::TYPE_FLOAT_ARRAY);
    auto viewport = find_typed_dataref("sim/graphics/view/viewport", sim::TYPE_INT_ARRAY);
    if (!modelview || !projection || !viewport)
        return std::nullopt;
    return ViewDatarefs{*modelview, *projection, *viewport};
}

PixelBox project_to_window_pixels(RectF rect) {
    return project_to_window_pixels(rect, find_view_datarefs());
}

PixelBox project_to_window_pixels(RectF rect, const std::optional<ViewDatarefs>& refs) {
    const std::optional<ViewTransform> view = read_view(refs);
    if (!view)
        return {nearest_pixel(rect.left), nearest_pixel(rect.bottom), nearest_pixel(rect.right),
                nearest_pixel(rect.top)};
    // Only two opposite corners are projected, which describes the whole rectangle as long as the
    // matrices keep its edges parallel to the window's. A mirroring matrix can swap the corners,
    // so push_clip orders them afterwards.
    const auto lower_left = view->to_window_pixels(rect.left, rect.bottom);
    const auto upper_right = view->to_window_pixels(rect.right, rect.top);
    return {nearest_pixel(lower_left[0]), nearest_pixel(lower_left[1]),
            nearest_pixel(upper_right[0]), nearest_pixel(upper_right[1])};
}

void push_clip(RectF rect) {
    push_clip(rect, find_view_datarefs());
}

void push_clip(RectF rect, const std::optional<ViewDatarefs>& view) {
    Stack& s = stack();
    // The host's matrices know nothing of our own translations (a scroll container's shift):
    // the rectangle is moved by them first, so that it clips where it is drawn.
    const auto [dx, dy] = current_translation();
    rect = RectF{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    PixelBox box = normalized(project_to_window_pixels(rect, view));
    if (s.boxes.empty()) {
        s.before.scissor_enabled = gl::is_enabled(gl::SCISSOR_TEST);
        s.before.scissor_box = {};
        if (s.before.scissor_enabled) {
            gl::get_integerv(gl::SCISSOR_BOX, s.before.scissor_box.data());
            box = intersect(box, from_scissor_box(s.before.scissor_box));
        }
    } else {
        box = intersect(box, s.boxes.back());
    }
    s.boxes.push_back(box);
    apply(box);
}

void pop_clip() {
    Stack& s = stack();
    // An unmatched pop is logged and leaves the GL state alone; pop_back on an empty vector would
    // be undefined behaviour.
    if (s.boxes.empty()) {
        TWK_ERROR("Clip stack popped more often than pushed");
        return;
    }
    s.boxes.pop_back();
    if (!s.boxes.empty()) {
        apply(s.boxes.back());
    } else if (s.before.scissor_enabled) {
        // The host's own four numbers go back, not the box that was cut to the clip.
        const auto& b = s.before.scissor_box;
        gl::scissor(b[0], b[1], b[2], b[3]);
    } else {
        gl::disable(gl::SCISSOR_TEST);
    }
}

} // namespace kolv
