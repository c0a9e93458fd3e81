// Atlas building, text layout, string preparation and drawing of the font engine.
#include "kolv/src/xplane_ui/font.h"

#include "kolv/src/gl.h"
#include "kolv/src/sim/screen.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplane_ui/pixel_grid.h"
#include "kolv/src/xplog.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace kolv {

// The bytes of Roboto Regular, generated into the build folder from the system's font package.
extern const unsigned char ROBOTO_REGULAR_TTF[];
extern const std::size_t ROBOTO_REGULAR_TTF_SIZE;

MainFontSlot MAIN_FONT;

namespace {

// The text is 14 boxels high. It is laid out at 28 pixels, so sizes and caret positions are in
// half boxels whatever the UI scale; glyphs are rasterised at the window's own pixels per boxel
// and drawn one texel to one pixel, which is also why the atlas needs no mipmaps.
constexpr float FONT_BOXELS = 14.0f;
constexpr float LAYOUT_PIXELS_PER_BOXEL = 2.0f;
constexpr float PIXEL_SIZE = FONT_BOXELS * LAYOUT_PIXELS_PER_BOXEL;
constexpr float BOXELS_PER_PIXEL = 1.0f / LAYOUT_PIXELS_PER_BOXEL;
constexpr float MIN_PIXELS_PER_BOXEL = 0.5f;
constexpr float MAX_PIXELS_PER_BOXEL = 4.0f;
// Below this size a stem is one or two pixels wide, and where the outline happens to fall
// decides whether it shows as one solid column or two grey ones; each glyph is then shifted by
// the eighth of a pixel that gives the sharpest bitmap.
constexpr float ALIGN_BELOW_PIXELS = 28.0f;
constexpr int ALIGN_STEPS = 8;
// Empty texels around every glyph, so filtering never reaches a neighbour.
constexpr int GUTTER = 1;
constexpr int ATLAS_START_SIZE = 128;
constexpr int ATLAS_GROWTH = 128;
// Far beyond what one font at 28 pixels needs; stops the growth loop should a glyph never fit.
constexpr int ATLAS_MAX_SIZE = 4096;

std::vector<char32_t> atlas_characters() {
    std::vector<char32_t> list;
    for (char32_t c = U' '; c <= U'~'; ++c)
        list.push_back(c);
    list.push_back(U'\n');
    list.push_back(U'\u2022'); // bullet
    list.push_back(U'\u00B0'); // degree
    list.push_back(U'\u00A9'); // copyright
    return list;
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8CodePoint next = utf8_decode_next(text);
        out.push_back(next.code_point);
        text.remove_prefix(next.length);
    }
    return out;
}

// Skyline packing regions that together make one atlas; growing adds a region for the new
// strip, so rectangles already handed out stay where they are.
class AtlasAllocator {
public:
    void reset(int width, int height) {
        regions_.clear();
        width_ = width;
        height_ = height;
        add_region(0, 0, width, height);
    }

    void grow(int width, int height) {
        if (height > height_)
            add_region(0, height_, width_, height - height_);
        if (width > width_)
            add_region(width_, 0, width - width_, height);
        width_ = std::max(width, width_);
        height_ = std::max(height, height_);
    }

    // Min corner (x0, y0) as left/bottom, max corner (x1, y1) as right/top.
    std::optional<Rect> allocate(int width, int height) {
        for (auto& region : regions_) {
            stbrp_rect rect{};
            rect.w = width;
            rect.h = height;
            if (stbrp_pack_rects(&region->context, &rect, 1) && rect.was_packed) {
                const int x = region->x + rect.x;
                const int y = region->y + rect.y;
                return Rect{x, y + height, x + width, y};
            }
        }
        return std::nullopt;
    }

    Size size() const {
        return {static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_)};
    }

private:
    // The packer keeps pointers into itself and its nodes, so a region never moves.
    struct Region {
        int x = 0;
        int y = 0;
        stbrp_context context{};
        std::vector<stbrp_node> nodes;
    };

    void add_region(int x, int y, int width, int height) {
        auto region = std::make_unique<Region>();
        region->x = x;
        region->y = y;
        region->nodes.resize(static_cast<std::size_t>(width));
        stbrp_init_target(&region->context, width, height, region->nodes.data(), width);
        regions_.push_back(std::move(region));
    }

    std::vector<std::unique_ptr<Region>> regions_;
    int width_ = 0;
    int height_ = 0;
};

struct GlyphMetrics {
    int glyph = 0;
    int advance = 0;
    // The bitmap box at the layout scale, y down from the baseline.
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// One laid-out character in layout pixels, y up: its box's lower-left corner at (x, y), and
// the pen position and baseline it was placed from.
struct GlyphBox {
    char32_t character = 0;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float pen = 0.0f;
    float baseline = 0.0f;
};

// A rasterised character; its box is relative to the pen position and baseline, y down.
struct Bitmap {
    char32_t character = 0;
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;
};

// Squared coverage over total coverage: highest when the ink sits in solid pixels.
double sharpness(const std::vector<unsigned char>& coverage) {
    double ink = 0.0;
    double squares = 0.0;
    for (unsigned char c : coverage) {
        ink += c;
        squares += double(c) * c;
    }
    return ink > 0.0 ? squares / ink : 0.0;
}

// A glyph's place in an atlas: its texture rectangle (none without a bitmap) and its bitmap box
// in atlas pixels, relative to the pen position and baseline, y down.
struct AtlasGlyph {
    std::optional<RectF> uv;
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
};

struct Atlas {
    AtlasAllocator allocator;
    std::vector<std::uint8_t> pixels;
    std::unordered_map<char32_t, AtlasGlyph> glyphs;
    float pixels_per_boxel = LAYOUT_PIXELS_PER_BOXEL;
};

bool usable_pixels_per_boxel(float scale) {
    return std::isfinite(scale) && scale >= MIN_PIXELS_PER_BOXEL && scale <= MAX_PIXELS_PER_BOXEL;
}

// The same scale up to the float noise of a host's view matrices.
bool same_scale(float a, float b) {
    return std::fabs(a - b) <= 1.0e-4f * b;
}

} // namespace

namespace detail {

struct FontState {
    stbtt_fontinfo face{};
    float scale = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_height = 0.0f;
    std::array<GlyphMetrics, 256> latin1{};
    std::vector<char32_t> characters;

    // The atlas changes when the UI scale does; text preparation reads it under this lock.
    mutable std::shared_mutex atlas_lock;
    Atlas atlas;
    std::uint32_t texture_id = 0;
    // Counts the atlases made, so prepared strings know when theirs was replaced.
    std::uint64_t generation = 0;
    // A scale whose atlas could not be made is not tried again at every draw.
    float failed_scale = 0.0f;

    // The atlas texture goes with the font: a reload must not leave it in the host's context.
    ~FontState() {
        if (texture_id != 0) {
            const gl::GLuint id = texture_id;
            gl::delete_textures(1, &id);
        }
    }

    GlyphMetrics compute_metrics(char32_t c) const {
        GlyphMetrics m;
        // Characters the font lacks get glyph 0, its missing-glyph shape.
        m.glyph = stbtt_FindGlyphIndex(&face, static_cast<int>(c));
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&face, m.glyph, &m.advance, &lsb);
        stbtt_GetGlyphBitmapBox(&face, m.glyph, scale, scale, &m.x0, &m.y0, &m.x1, &m.y1);
        return m;
    }

    GlyphMetrics metrics(char32_t c) const { return c < 256 ? latin1[c] : compute_metrics(c); }

    // Lines break only at line feeds; the first line's top is y = 0 and y grows upward.
    std::vector<GlyphBox> layout(const std::u32string& text) const {
        std::vector<GlyphBox> boxes;
        boxes.reserve(text.size());
        float pen = 0.0f;
        float baseline = -std::round(ascent);
        int previous = -1;
        for (char32_t c : text) {
            if (c == U'\n') {
                boxes.push_back({c, pen, baseline, 0.0f, 0.0f, pen, baseline});
                pen = 0.0f;
                baseline -= std::round(line_height);
                previous = -1;
                continue;
            }
            const GlyphMetrics m = metrics(c);
            if (previous >= 0)
                pen +=
                    scale * static_cast<float>(stbtt_GetGlyphKernAdvance(&face, previous, m.glyph));
            boxes.push_back({c, std::round(pen) + static_cast<float>(m.x0),
                             baseline - static_cast<float>(m.y1), static_cast<float>(m.x1 - m.x0),
                             static_cast<float>(m.y1 - m.y0), pen, baseline});
            pen += scale * static_cast<float>(m.advance);
            previous = m.glyph;
        }
        return boxes;
    }

    Bitmap rasterise(char32_t c, float pixel_scale, float shift) const {
        const int glyph = metrics(c).glyph;
        Bitmap bitmap{c, 0, 0, 0, 0, {}};
        // A line feed only breaks the line; the font's missing-glyph box is not its shape.
        if (c == U'\n')
            return bitmap;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&face, glyph, pixel_scale, pixel_scale, shift, 0.0f,
                                        &bitmap.x0, &bitmap.y0, &x1, &y1);
        bitmap.width = x1 - bitmap.x0;
        bitmap.height = y1 - bitmap.y0;
        if (bitmap.width <= 0 || bitmap.height <= 0) {
            bitmap.width = bitmap.height = 0;
            return bitmap;
        }
        bitmap.coverage.resize(static_cast<std::size_t>(bitmap.width) *
                               static_cast<std::size_t>(bitmap.height));
        stbtt_MakeGlyphBitmapSubpixel(&face, bitmap.coverage.data(), bitmap.width, bitmap.height,
                                      bitmap.width, pixel_scale, pixel_scale, shift, 0.0f, glyph);
        return bitmap;
    }

    // At small sizes, the sharpest of the shifts within half a pixel either way; ties go to the
    // smaller shift.
    Bitmap rasterise_aligned(char32_t c, float pixel_size) const {
        const float pixel_scale = stbtt_ScaleForMappingEmToPixels(&face, pixel_size);
        Bitmap best = rasterise(c, pixel_scale, 0.0f);
        if (pixel_size >= ALIGN_BELOW_PIXELS || best.coverage.empty())
            return best;
        double best_score = sharpness(best.coverage);
        for (int step = 1; step <= ALIGN_STEPS / 2; ++step) {
            for (int sign : {1, -1}) {
                if (sign < 0 && step == ALIGN_STEPS / 2)
                    continue; // +1/2 and -1/2 are the same alignment
                Bitmap candidate = rasterise(c, pixel_scale, float(sign * step) / ALIGN_STEPS);
                const double score = sharpness(candidate.coverage);
                if (score > best_score) {
                    best_score = score;
                    best = std::move(candidate);
                }
            }
        }
        return best;
    }

    Result<Atlas> make_atlas(float pixels_per_boxel) const {
        Atlas made;
        made.pixels_per_boxel = pixels_per_boxel;
        made.allocator.reset(ATLAS_START_SIZE, ATLAS_START_SIZE);
        std::vector<Bitmap> bitmaps;
        for (char32_t c : characters)
            bitmaps.push_back(rasterise_aligned(c, FONT_BOXELS * pixels_per_boxel));

        std::vector<std::optional<Rect>> places;
        for (;;) {
            places.assign(bitmaps.size(), std::nullopt);
            bool all_placed = true;
            for (std::size_t i = 0; i < bitmaps.size() && all_placed; ++i) {
                if (bitmaps[i].width == 0 || bitmaps[i].height == 0)
                    continue;
                places[i] = made.allocator.allocate(bitmaps[i].width + 2 * GUTTER,
                                                    bitmaps[i].height + 2 * GUTTER);
                all_placed = places[i].has_value();
            }
            if (all_placed)
                break;
            // What a failed pass allocated stays occupied; the next pass packs around it.
            const Size size = made.allocator.size();
            int width = static_cast<int>(size.width);
            int height = static_cast<int>(size.height);
            if (width < height)
                width += ATLAS_GROWTH;
            else
                height += ATLAS_GROWTH;
            if (width > ATLAS_MAX_SIZE || height > ATLAS_MAX_SIZE)
                return make_error("Font atlas cannot hold the glyphs");
            TWK_TRACE("Font atlas: resizing to ", width, "x", height, "; ", bitmaps.size(),
                      " characters contained");
            made.allocator.grow(width, height);
        }

        const Size size = made.allocator.size();
        const std::size_t atlas_width = size.width;
        made.pixels.assign(atlas_width * size.height * 4, 0);
        for (std::size_t i = 0; i < bitmaps.size(); ++i) {
            const Bitmap& bitmap = bitmaps[i];
            AtlasGlyph& glyph = made.glyphs[bitmap.character];
            glyph = {std::nullopt, bitmap.x0, bitmap.y0, bitmap.width, bitmap.height};
            if (!places[i])
                continue;
            // left/bottom hold the min corner; the bitmap sits inside its gutter.
            const int x0 = places[i]->left + GUTTER;
            const int y0 = places[i]->bottom + GUTTER;
            for (int r = 0; r < bitmap.height; ++r) {
                for (int c = 0; c < bitmap.width; ++c) {
                    const std::size_t at = 4 * (static_cast<std::size_t>(x0 + c) +
                                                static_cast<std::size_t>(y0 + r) * atlas_width);
                    made.pixels[at] = 255;
                    made.pixels[at + 1] = 255;
                    made.pixels[at + 2] = 255;
                    made.pixels[at + 3] =
                        bitmap.coverage[static_cast<std::size_t>(r) *
                                            static_cast<std::size_t>(bitmap.width) +
                                        static_cast<std::size_t>(c)];
                }
            }
            const auto w = static_cast<float>(size.width);
            const auto h = static_cast<float>(size.height);
            glyph.uv = RectF{static_cast<float>(x0) / w, static_cast<float>(y0) / h,
                             static_cast<float>(x0 + bitmap.width) / w,
                             static_cast<float>(y0 + bitmap.height) / h};
        }
        return made;
    }

    // Uploads the atlas into the font's texture, made on first use.
    void upload() {
        if (texture_id == 0) {
            int texture = 0;
            sim::screen().generate_textures(&texture, 1);
            texture_id = static_cast<std::uint32_t>(texture);
        }
        sim::screen().bind_texture(static_cast<int>(texture_id), 0);
        const Size size = atlas.allocator.size();
        gl::tex_image2d(gl::TEXTURE_2D, 0, static_cast<gl::GLint>(gl::RGBA),
                        static_cast<gl::GLsizei>(size.width), static_cast<gl::GLsizei>(size.height),
                        0, gl::RGBA, gl::UNSIGNED_BYTE, atlas.pixels.data());
        // One texel to one pixel: no mip level would ever be sampled.
        gl::tex_parameteri(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER,
                           static_cast<gl::GLint>(gl::LINEAR));
        gl::tex_parameteri(gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER,
                           static_cast<gl::GLint>(gl::NEAREST));
        gl::tex_parameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_S,
                           static_cast<gl::GLint>(gl::CLAMP_TO_EDGE));
        gl::tex_parameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_T,
                           static_cast<gl::GLint>(gl::CLAMP_TO_EDGE));
    }

    Result<void> rebuild(float pixels_per_boxel) {
        auto made = make_atlas(pixels_per_boxel);
        if (!made)
            return made.error();
        std::unique_lock guard(atlas_lock);
        atlas = std::move(made).value();
        ++generation;
        upload();
        return {};
    }

    // For a string drawn in a window of this scale: the atlas made for it, unless that failed.
    void follow_scale(float pixels_per_boxel) {
        if (texture_id == 0 || same_scale(pixels_per_boxel, atlas.pixels_per_boxel) ||
            same_scale(pixels_per_boxel, failed_scale))
            return;
        if (auto built = rebuild(pixels_per_boxel); !built) {
            failed_scale = pixels_per_boxel;
            TWK_ERROR("Font atlas for ", pixels_per_boxel,
                      " pixels per boxel: ", built.error_text());
        }
    }

    // Six vertices per glyph with a bitmap in the current atlas, every edge on a whole pixel of
    // the atlas's scale. The caller holds atlas_lock.
    std::vector<Vertex> vertices_for(const std::vector<KOLVFontString::PlacedGlyph>& glyphs) const {
        std::vector<Vertex> out;
        out.reserve(glyphs.size() * 6);
        const float s = atlas.pixels_per_boxel;
        for (const auto& placed : glyphs) {
            const auto found = atlas.glyphs.find(placed.character);
            if (found == atlas.glyphs.end() || !found->second.uv)
                continue;
            const AtlasGlyph& g = found->second;
            const RectF& st = *g.uv;
            const float pen = std::round(placed.pen * s);
            const float baseline = std::round(placed.baseline * s);
            const float l = (pen + float(g.x0)) / s;
            const float r = (pen + float(g.x0 + g.width)) / s;
            const float t = (baseline - float(g.y0)) / s;
            const float b = (baseline - float(g.y0 + g.height)) / s;
            // The glyph's top takes the smaller t: atlas rows were filled from the bitmap's top.
            out.push_back({l, t, 0, st.left, st.top});
            out.push_back({r, t, 0, st.right, st.top});
            out.push_back({l, b, 0, st.left, st.bottom});
            out.push_back({r, t, 0, st.right, st.top});
            out.push_back({r, b, 0, st.right, st.bottom});
            out.push_back({l, b, 0, st.left, st.bottom});
        }
        return out;
    }
};

} // namespace detail

float LineMetrics::block_height(std::size_t lines) const {
    if (lines == 0)
        return 0.0f;
    return ascent + descent + line_height * static_cast<float>(lines - 1);
}

float LineMetrics::centred_top(float top, float bottom, std::size_t lines) const {
    const float spare = (top - bottom) - block_height(lines);
    return spare > 0.0f ? top - std::round(spare / 2) : top;
}

KOLVFont::KOLVFont(std::shared_ptr<detail::FontState> state) : state_(std::move(state)) {}
KOLVFont::KOLVFont(KOLVFont&&) noexcept = default;
KOLVFont& KOLVFont::operator=(KOLVFont&&) noexcept = default;
KOLVFont::~KOLVFont() = default;

Result<KOLVFont> KOLVFont::create() {
    return from_bytes({ROBOTO_REGULAR_TTF, ROBOTO_REGULAR_TTF_SIZE});
}

Result<KOLVFont> KOLVFont::from_bytes(std::span<const unsigned char> ttf) {
    // The smallest sfnt header; anything shorter cannot even name its tables.
    if (ttf.size() < 12)
        return make_error("Font data is too short to be a TrueType font");
    const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (offset < 0)
        return make_error("Font data is not a TrueType font");
    auto state = std::make_shared<detail::FontState>();
    if (stbtt_InitFont(&state->face, ttf.data(), offset) == 0)
        return make_error("Font data lacks the tables a TrueType font needs");
    state->scale = stbtt_ScaleForMappingEmToPixels(&state->face, PIXEL_SIZE);
    int ascent = 0;
    int descent = 0;
    int line_gap = 0;
    stbtt_GetFontVMetrics(&state->face, &ascent, &descent, &line_gap);
    state->ascent = state->scale * static_cast<float>(ascent);
    state->descent = -state->scale * static_cast<float>(descent);
    state->line_height = state->scale * static_cast<float>(ascent - descent + line_gap);
    for (char32_t c = 0; c < state->latin1.size(); ++c)
        state->latin1[c] = state->compute_metrics(c);
    state->atlas.allocator.reset(256, 256);
    state->atlas.pixels.assign(std::size_t{256} * 256 * 4, 0);
    state->characters = atlas_characters();
    return KOLVFont(std::move(state));
}

Result<void> KOLVFont::build() {
    return state_->rebuild(LAYOUT_PIXELS_PER_BOXEL);
}

Result<void> KOLVFont::set_pixels_per_boxel(float scale) {
    if (!usable_pixels_per_boxel(scale))
        return make_error("Font atlas: no atlas for " + std::to_string(scale) +
                          " pixels per boxel");
    if (same_scale(scale, state_->atlas.pixels_per_boxel))
        return {};
    return state_->rebuild(scale);
}

float KOLVFont::pixels_per_boxel() const {
    return state_->atlas.pixels_per_boxel;
}

KOLVFontString KOLVFont::render_string(std::string_view text) const {
    const detail::FontState& f = *state_;
    const std::u32string characters = decode_utf8(text);
    const std::vector<GlyphBox> boxes = f.layout(characters);
    KOLVFontString out;
    out.font_ = state_;
    out.line_count_ =
        characters.empty()
            ? 0
            : 1 + static_cast<std::size_t>(std::count(characters.begin(), characters.end(), U'\n'));
    out.measurements_.reserve(boxes.size() + 1);

    std::shared_lock guard(f.atlas_lock);
    out.texture_id_ = f.texture_id;
    out.atlas_generation_ = f.generation;
    float previous_right = 0.0f;
    float min_x = std::numeric_limits<float>::max();
    float max_x = std::numeric_limits<float>::lowest();
    float min_y = std::numeric_limits<float>::max();
    float max_y = std::numeric_limits<float>::lowest();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const GlyphBox& box = boxes[i];
        const float l = box.x * BOXELS_PER_PIXEL;
        const float b = box.y * BOXELS_PER_PIXEL;
        const float r = l + box.w * BOXELS_PER_PIXEL;
        const float t = b + box.h * BOXELS_PER_PIXEL;
        // The caret between two characters sits midway between their facing edges.
        if (i > 0)
            out.measurements_.push_back((previous_right + l) / 2);
        previous_right = r;

        const auto found = f.atlas.glyphs.find(box.character);
        if (found == f.atlas.glyphs.end() || !found->second.uv)
            continue;
        out.glyphs_.push_back(
            {box.character, box.pen * BOXELS_PER_PIXEL, box.baseline * BOXELS_PER_PIXEL});
        // Sizes are the layout's, the same at every UI scale.
        min_x = std::min(min_x, l);
        max_x = std::max(max_x, r);
        min_y = std::min(min_y, b);
        max_y = std::max(max_y, t);
    }
    out.measurements_.push_back(previous_right);
    out.vertices_ = f.vertices_for(out.glyphs_);
    if (!out.glyphs_.empty()) {
        out.width_ = max_x - min_x;
        out.height_ = max_y - min_y;
    }
    return out;
}

float KOLVFont::measure_string(std::string_view text) const {
    const std::vector<GlyphBox> boxes = state_->layout(decode_utf8(text));
    if (boxes.empty())
        return 0.0f;
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    for (const GlyphBox& box : boxes) {
        left = std::min(left, box.x);
        right = std::max(right, box.x + box.w);
    }
    return (right - left) * BOXELS_PER_PIXEL;
}

LineMetrics KOLVFont::line_metrics() const {
    const detail::FontState& f = *state_;
    // The layout's own rounding, so that the block matches where the lines are put.
    return {std::round(f.ascent) * BOXELS_PER_PIXEL, f.descent * BOXELS_PER_PIXEL,
            std::round(f.line_height) * BOXELS_PER_PIXEL};
}

std::uint32_t KOLVFont::texture_id() const {
    return state_->texture_id;
}
Size KOLVFont::atlas_size() const {
    return state_->atlas.allocator.size();
}
const std::vector<std::uint8_t>& KOLVFont::atlas_pixels() const {
    return state_->atlas.pixels;
}
const std::vector<char32_t>& KOLVFont::characters() const {
    return state_->characters;
}

std::optional<RectF> KOLVFont::glyph_uv(char32_t character) const {
    const auto found = state_->atlas.glyphs.find(character);
    return found == state_->atlas.glyphs.end() ? std::nullopt : found->second.uv;
}

void KOLVFontString::refresh(const detail::FontState& font) const {
    std::shared_lock guard(font.atlas_lock);
    if (atlas_generation_ == font.generation)
        return;
    vertices_ = font.vertices_for(glyphs_);
    atlas_generation_ = font.generation;
}

const std::vector<Vertex>& KOLVFontString::vertices() const {
    if (const auto font = font_.lock())
        refresh(*font);
    return vertices_;
}

void KOLVFontString::render(Color3f color, float x, float y) const {
    const auto font = font_.lock();
    if (glyphs_.empty() || !font)
        return;
    // A grid no atlas can be made for is no window's: the text is drawn where it was asked.
    std::optional<PixelGrid> grid = current_pixel_grid();
    if (grid && !(usable_pixels_per_boxel(grid->scale_x) && usable_pixels_per_boxel(grid->scale_y)))
        grid.reset();
    if (grid)
        font->follow_scale(grid->scale_x);
    refresh(*font);
    if (vertices_.empty())
        return;
    const auto origin = grid ? grid->snap(x, y) : std::array<float, 2>{x, y};
    sim::Screen& screen = sim::screen();
    screen.set_graphics_state(0, 1, 0, 0, 1, 0, 0);
    screen.bind_texture(static_cast<int>(texture_id_), 0);
    gl::color3f(color.r, color.g, color.b);
    const TranslationScope at(origin[0], origin[1]);
    gl::begin(gl::TRIANGLES);
    for (const Vertex& v : vertices_) {
        gl::tex_coord2f(v.s, v.t);
        gl::vertex3f(v.x, v.y, v.z);
    }
    gl::end();
}

void MainFontSlot::install(KOLVFont font) {
    std::optional<KOLVFont> previous(std::move(font));
    {
        std::unique_lock guard(lock_);
        font_.swap(previous);
    }
    // The old font, if any, is released outside the lock.
}

void MainFontSlot::release() {
    std::optional<KOLVFont> previous;
    {
        std::unique_lock guard(lock_);
        font_.swap(previous);
    }
}

bool MainFontSlot::installed() const {
    std::shared_lock guard(lock_);
    return font_.has_value();
}

KOLVFontString MainFontSlot::render_string(std::string_view text) const {
    std::shared_lock guard(lock_);
    return font_ ? font_->render_string(text) : KOLVFontString{};
}

float MainFontSlot::measure_string(std::string_view text) const {
    std::shared_lock guard(lock_);
    return font_ ? font_->measure_string(text) : 0.0f;
}

LineMetrics MainFontSlot::line_metrics() const {
    std::shared_lock guard(lock_);
    return font_ ? font_->line_metrics() : LineMetrics{};
}

Result<void> install_main_font() {
    auto font = KOLVFont::create();
    if (!font)
        return font.error();
    auto built = font->build();
    if (!built)
        return built.error();
    MAIN_FONT.install(std::move(font).value());
    return {};
}

} // namespace kolv
