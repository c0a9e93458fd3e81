// The clip stack over the host's view datarefs and the OpenGL scissor test.
#include "kolv/src/xplane_ui/clip.h"

#include "kolv/src/gl.h"
#include "kolv/src/xplane_ui/host_dataref.h"
#include "kolv/src/xplog.h"
#include "xplm/xplm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace kolv {
namespace {

struct ViewDatarefs {
    XPLMDataRef modelview = nullptr;
    XPLMDataRef projection = nullptr;
    XPLMDataRef viewport = nullptr;
};

// Looked up at every read (a few lookups per window drawn): a handle kept for the process
// would outlive the host that made it where hosts come and go in one process, as in xphost.
std::optional<ViewDatarefs> view_datarefs() {
    auto modelview = find_typed_dataref("sim/graphics/view/modelview_matrix", xplmType_FloatArray);
    auto projection =
        find_typed_dataref("sim/graphics/view/projection_matrix", xplmType_FloatArray);
    auto viewport = find_typed_dataref("sim/graphics/view/viewport", xplmType_IntArray);
    if (!modelview || !projection || !viewport)
        return std::nullopt;
    return ViewDatarefs{*modelview, *projection, *viewport};
}

// f32 to i32 truncating toward zero; NaN gives 0, values beyond the range saturate.
std::int32_t i32_from_f32(float value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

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

PixelBox intersect(PixelBox a, PixelBox b) {
    PixelBox r{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
               std::min(a.y2, b.y2)};
    r.x2 = std::max(r.x2, r.x1);
    r.y2 = std::max(r.y2, r.y1);
    return r;
}

void apply(PixelBox b) {
    gl::scissor(b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
    gl::enable(gl::SCISSOR_TEST);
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
    return {(clip[0] / clip[3] * 0.5f + 0.5f) * float(viewport[2]) + float(viewport[0]),
            (clip[1] / clip[3] * 0.5f + 0.5f) * float(viewport[3]) + float(viewport[1])};
}

std::optional<ViewTransform> read_view_transform() {
    const std::optional<ViewDatarefs> refs = view_datarefs();
    if (!refs)
        return std::nullopt;
    ViewTransform view;
    XPLMGetDatavf(refs->modelview, view.modelview.data(), 0, 16);
    XPLMGetDatavf(refs->projection, view.projection.data(), 0, 16);
    XPLMGetDatavi(refs->viewport, view.viewport.data(), 0, 4);
    return view;
}

PixelBox project_to_window_pixels(RectF rect) {
    const std::optional<ViewTransform> view = read_view_transform();
    if (!view)
        return {i32_from_f32(rect.left), i32_from_f32(rect.bottom), i32_from_f32(rect.right),
                i32_from_f32(rect.top)};
    const auto lower_left = view->to_window_pixels(rect.left, rect.bottom);
    const auto upper_right = view->to_window_pixels(rect.right, rect.top);
    return {i32_from_f32(lower_left[0]), i32_from_f32(lower_left[1]), i32_from_f32(upper_right[0]),
            i32_from_f32(upper_right[1])};
}

void push_clip(RectF rect) {
    Stack& s = stack();
    PixelBox box = project_to_window_pixels(rect);
    if (s.boxes.empty()) {
        s.before.scissor_enabled = gl::is_enabled(gl::SCISSOR_TEST);
        s.before.scissor_box = {};
        if (s.before.scissor_enabled) {
            gl::get_integerv(gl::SCISSOR_BOX, s.before.scissor_box.data());
            const auto& b = s.before.scissor_box;
            box = intersect(box, {b[0], b[1], b[0] + b[2], b[1] + b[3]});
        }
    } else {
        box = intersect(box, s.boxes.back());
    }
    s.boxes.push_back(box);
    apply(box);
}

void pop_clip() {
    Stack& s = stack();
    if (s.boxes.empty()) {
        TWK_ERROR("Clip stack popped more often than pushed");
        return;
    }
    s.boxes.pop_back();
    if (!s.boxes.empty()) {
        apply(s.boxes.back());
    } else if (s.before.scissor_enabled) {
        const auto& b = s.before.scissor_box;
        gl::scissor(b[0], b[1], b[2], b[3]);
    } else {
        gl::disable(gl::SCISSOR_TEST);
    }
}

} // namespace kolv
