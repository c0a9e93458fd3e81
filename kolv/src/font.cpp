// Atlas building, text layout, string preparation and drawing of the font engine.
#include "kolv/src/font.h"

#include "kolv/src/gl.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"
#include "xplm/xplm.h"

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
// The array above is declared without a bound, so sizeof cannot be used on it here; create passes
// this size along with the pointer.
extern const std::size_t ROBOTO_REGULAR_TTF_SIZE;

// Starts empty, and install_main_font fills it. Once release has run, the destructor of this
// global finds no font and makes no OpenGL call during static destruction.
MainFontSlot MAIN_FONT;

namespace {

// Laid out at 28 pixels and shown at half that: a double-resolution texture for dense screens.
constexpr float PIXEL_SIZE = 28.0f;
// Turns layout pixels into boxels: a glyph box 20 pixels wide is drawn 10 boxels wide.
constexpr float BOXELS_PER_PIXEL = 0.5f;
constexpr int ATLAS_START_SIZE = 128;
constexpr int ATLAS_GROWTH = 128;
// Far beyond what one font at 28 pixels needs; stops the growth loop should a glyph never fit.
constexpr int ATLAS_MAX_SIZE = 4096;

// The 95 printable ASCII characters and four more, 99 in all. Each must appear once, because build
// keys the texture coordinates by character. A character not listed here still takes its room in
// the layout but is drawn as nothing.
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

// Decodes in two steps: malformed input is first replaced by a repaired copy, so the loop only has
// to handle well-formed sequences. The lead byte gives its low bits and each following byte adds
// six more: C2 B0 becomes 2, then 2 * 64 + 0x30 = 0xB0, the degree sign.
std::u32string decode_utf8(std::string_view text) {
    std::string repaired;
    if (utf8_error(text)) {
        repaired = utf8_lossy(text);
        // The view now points into the local string, which therefore has to live as long as the
        // loop.
        text = repaired;
    }
    std::u32string out;
    // The byte count is an upper bound on the number of characters, as each takes at least one
    // byte.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8_sequence_length(text.substr(i));
        char32_t c = length == 1   ? lead
                     : length == 2 ? lead & 0x1Fu
                     : length == 3 ? lead & 0x0Fu
                                   : lead & 0x07u;
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        out.push_back(c);
        // Steps at least one byte, so the loop ends even if a length of 0 is reported.
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

// Skyline packing regions that together make one atlas; growing adds a region for the new
// strip, so rectangles already handed out stay where they are.
class AtlasAllocator {
public:
    // Forgets all earlier placements; rectangles handed out before this no longer reserve
    // anything.
    void reset(int width, int height) {
        regions_.clear();
        width_ = width;
        height_ = height;
        add_region(0, 0, width, height);
    }

    // Covers the added L-shaped area with up to two regions that do not overlap: a strip above the
    // old area at the old width, then a strip to the right over the full new height. Going from
    // 128x128 to 256x256 adds 128x128 at (0, 128) and 128x256 at (128, 0). The old sizes must stay
    // in place until both strips are made.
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
        // Older regions are tried first, so gaps left in them are filled before a new strip is
        // used. A rectangle must fit wholly inside one region; it never spans two, even where they
        // touch.
        for (auto& region : regions_) {
            stbrp_rect rect{};
            rect.w = width;
            rect.h = height;
            if (stbrp_pack_rects(&region->context, &rect, 1) && rect.was_packed) {
                // The packer answers relative to its own region, so the region's origin is added
                // to get atlas coordinates.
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
        // One node per column lets the packer work at single-pixel widths. The vector must have
        // its final size before stbrp_init_target, which keeps pointers to its elements, and must
        // not be resized afterwards.
        region->nodes.resize(static_cast<std::size_t>(width));
        stbrp_init_target(&region->context, width, height, region->nodes.data(), width);
        regions_.push_back(std::move(region));
    }

    std::vector<std::unique_ptr<Region>> regions_;
    int width_ = 0;
    int height_ = 0;
};

// Mixes two units: advance is in unscaled font units, while the box is in whole pixels. A letter
// 20 pixels tall standing on the baseline has y0 = -20 and y1 = 0.
struct GlyphMetrics {
    int glyph = 0;
    int advance = 0;
    // The bitmap box at the layout scale, y down from the baseline.
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// One laid-out character in pixels, y up, lower-left corner at (x, y).
struct GlyphBox {
    char32_t character = 0;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// One byte of coverage per pixel, top row first and without padding between rows. An empty vector
// goes with a width or height of 0.
struct Bitmap {
    char32_t character = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;
};

} // namespace

// Held through a unique_ptr, so moving a KOLVFont leaves this object where it is and the texture
// keeps exactly one owner. The face refers to the TrueType bytes rather than copying them, which
// is why they must outlive the font.
struct KOLVFont::Impl {
    stbtt_fontinfo face{};
    float scale = 0.0f;
    float ascent = 0.0f;
    // Below the baseline, as a positive distance.
    float descent = 0.0f;
    float line_height = 0.0f;
    // Metrics for the characters below 256, filled by from_bytes after scale is known, since the
    // boxes depend on it.
    std::array<GlyphMetrics, 256> latin1{};
    AtlasAllocator atlas;
    std::vector<std::uint8_t> atlas_pixels;
    std::vector<char32_t> characters;
    // A missing key means the character is not in the atlas; a key with an empty value means it is
    // listed but has no pixels, such as the space. render_string draws neither.
    std::unordered_map<char32_t, std::optional<RectF>> glyph_uvs;
    std::uint32_t texture_id = 0;

    // The atlas texture goes with the font: a reload must not leave it in the host's context.
    ~Impl() {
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

    // Characters from 256 up, the bullet for one, are looked up in the font again at each call.
    GlyphMetrics metrics(char32_t c) const { return c < 256 ? latin1[c] : compute_metrics(c); }

    // Lines break only at line feeds; the first line's top is y = 0 and y grows upward.
    std::vector<GlyphBox> layout(const std::u32string& text) const {
        // Every character gets exactly one box, line feeds and spaces included, because
        // render_string derives one caret position per box.
        std::vector<GlyphBox> boxes;
        boxes.reserve(text.size());
        float pen = 0.0f;
        float baseline = -std::round(ascent);
        // -1 stands for no neighbour, so the first glyph of a line is not kerned against the last
        // glyph of the line above.
        int previous = -1;
        for (char32_t c : text) {
            if (c == U'\n') {
                boxes.push_back({c, pen, baseline, 0.0f, 0.0f});
                pen = 0.0f;
                baseline -= std::round(line_height);
                previous = -1;
                continue;
            }
            const GlyphMetrics m = metrics(c);
            if (previous >= 0)
                pen +=
                    scale * static_cast<float>(stbtt_GetGlyphKernAdvance(&face, previous, m.glyph));
            // Only the drawn position is rounded; the pen keeps its fraction so that errors do not
            // add up. With advances of 13.4 the pen stands at 0, 13.4 and 26.8, and the glyphs
            // start from 0, 13 and 27. Font boxes have y down, so the lower edge is the baseline
            // minus y1.
            boxes.push_back({c, std::round(pen) + static_cast<float>(m.x0),
                             baseline - static_cast<float>(m.y1), static_cast<float>(m.x1 - m.x0),
                             static_cast<float>(m.y1 - m.y0)});
            pen += scale * static_cast<float>(m.advance);
            previous = m.glyph;
        }
        return boxes;
    }

    // Returns one bitmap per entry of characters, in the same order and including the empty ones;
    // build pairs bitmaps and places by index.
    std::vector<Bitmap> rasterise() const {
        std::vector<Bitmap> bitmaps;
        for (char32_t c : characters) {
            const GlyphMetrics m = metrics(c);
            Bitmap bitmap{c, m.x1 - m.x0, m.y1 - m.y0, {}};
            // A line feed only breaks the line; the font's missing-glyph box is not its shape.
            if (c == U'\n')
                bitmap.width = bitmap.height = 0;
            if (bitmap.width > 0 && bitmap.height > 0) {
                bitmap.coverage.resize(static_cast<std::size_t>(bitmap.width) *
                                       static_cast<std::size_t>(bitmap.height));
                stbtt_MakeGlyphBitmap(&face, bitmap.coverage.data(), bitmap.width, bitmap.height,
                                      bitmap.width, scale, scale, m.glyph);
            }
            bitmaps.push_back(std::move(bitmap));
        }
        return bitmaps;
    }
};

// The move operations and the destructor are defined here because unique_ptr needs the complete
// Impl to delete it, and the header only declares that type. A moved-from font holds no Impl and
// may only be assigned to or destroyed.
KOLVFont::KOLVFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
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
    // Index 0 selects the first font when the data is a collection.
    const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (offset < 0)
        return make_error("Font data is not a TrueType font");
    auto impl = std::make_unique<Impl>();
    if (stbtt_InitFont(&impl->face, ttf.data(), offset) == 0)
        return make_error("Font data lacks the tables a TrueType font needs");
    // Maps one em to 28 pixels. In a font with 2048 units per em, an advance of 1024 units becomes
    // 14 pixels, shown as 7 boxels.
    impl->scale = stbtt_ScaleForMappingEmToPixels(&impl->face, PIXEL_SIZE);
    int ascent = 0;
    int descent = 0;
    int line_gap = 0;
    stbtt_GetFontVMetrics(&impl->face, &ascent, &descent, &line_gap);
    impl->ascent = impl->scale * static_cast<float>(ascent);
    // TrueType fonts normally give the descent as a negative number, so it is negated here and
    // subtracted in the line height: 1900, -500 and a gap of 0 make 2400 units.
    impl->descent = -impl->scale * static_cast<float>(descent);
    impl->line_height = impl->scale * static_cast<float>(ascent - descent + line_gap);
    for (char32_t c = 0; c < impl->latin1.size(); ++c)
        impl->latin1[c] = impl->compute_metrics(c);
    // Keeps atlas_size and atlas_pixels consistent with each other before build, which then starts
    // over at its own smaller size.
    impl->atlas.reset(256, 256);
    impl->atlas_pixels.assign(256u * 256u * 4u, 0);
    impl->characters = atlas_characters();
    return KOLVFont(std::move(impl));
}

// Rasterises first, because packing needs the sizes, then packs until all glyphs fit, copies the
// pixels and uploads them. The only error return comes before the texture is created, so a failed
// build leaves none behind.
Result<void> KOLVFont::build() {
    Impl& f = *impl_;
    f.atlas.reset(ATLAS_START_SIZE, ATLAS_START_SIZE);
    const std::vector<Bitmap> bitmaps = f.rasterise();

    std::vector<std::optional<Rect>> places;
    for (;;) {
        // Each pass places all glyphs anew, and a pass stops at the first glyph that does not fit.
        places.assign(bitmaps.size(), std::nullopt);
        bool all_placed = true;
        for (std::size_t i = 0; i < bitmaps.size() && all_placed; ++i) {
            if (bitmaps[i].width == 0 || bitmaps[i].height == 0)
                continue;
            places[i] = f.atlas.allocate(bitmaps[i].width, bitmaps[i].height);
            all_placed = places[i].has_value();
        }
        if (all_placed)
            break;
        // What a failed pass allocated stays occupied; the next pass packs around it.
        const Size size = f.atlas.size();
        int width = static_cast<int>(size.width);
        int height = static_cast<int>(size.height);
        // Grows the shorter side, or the height when both are equal: 128x128, 128x256, 256x256,
        // 256x384 and so on.
        if (width < height)
            width += ATLAS_GROWTH;
        else
            height += ATLAS_GROWTH;
        if (width > ATLAS_MAX_SIZE || height > ATLAS_MAX_SIZE)
            return make_error("Font atlas cannot hold the glyphs");
        TWK_TRACE("Font atlas: resizing to ", width, "x", height, "; ", bitmaps.size(),
                  " characters contained");
        f.atlas.grow(width, height);
    }

    const Size size = f.atlas.size();
    const std::size_t atlas_width = size.width;
    f.atlas_pixels.assign(atlas_width * size.height * 4, 0);
    f.glyph_uvs.clear();
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& bitmap = bitmaps[i];
        // Packing has succeeded by now, so a glyph without a place is one with no pixels.
        if (!places[i]) {
            f.glyph_uvs[bitmap.character] = std::nullopt;
            continue;
        }
        // left/bottom hold the min corner, right/top the max corner.
        const Rect& p = *places[i];
        const int rows = std::min(p.top - p.bottom, bitmap.height);
        const int columns = std::min(p.right - p.left, bitmap.width);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Four bytes per pixel, row by row. In an atlas 128 wide, a glyph placed at (10,
                // 2) has its pixel in row 1, column 3 at 4 * (13 + 3 * 128) = 1588.
                const std::size_t at = 4 * (static_cast<std::size_t>(p.left + c) +
                                            static_cast<std::size_t>(p.bottom + r) * atlas_width);
                // White everywhere with the coverage in alpha, so the colour set in render tints
                // the text and blending shapes its edges.
                f.atlas_pixels[at] = 255;
                f.atlas_pixels[at + 1] = 255;
                f.atlas_pixels[at + 2] = 255;
                f.atlas_pixels[at + 3] =
                    bitmap.coverage[static_cast<std::size_t>(r * bitmap.width + c)];
            }
        }
        const auto w = static_cast<float>(size.width);
        const auto h = static_cast<float>(size.height);
        // The edge with the smaller row goes right after left, which makes it the top that
        // render_string reads. A glyph 32 wide and 16 high at (64, 0) in a 128x128 atlas spans s
        // from 0.5 to 0.75 and t from 0 to 0.125.
        f.glyph_uvs[bitmap.character] =
            RectF{static_cast<float>(p.left) / w, static_cast<float>(p.bottom) / h,
                  static_cast<float>(p.right) / w, static_cast<float>(p.top) / h};
    }

    int texture = 0;
    // The name comes from X-Plane, which keeps plugin textures from clashing with its own, and
    // binding goes through its API so that its record of the bound texture stays right. The upload
    // and the parameters below act on whatever is bound.
    XPLMGenerateTextureNumbers(&texture, 1);
    XPLMBindTexture2d(texture, 0);
    gl::tex_image2d(gl::TEXTURE_2D, 0, static_cast<gl::GLint>(gl::RGBA),
                    static_cast<gl::GLsizei>(size.width), static_cast<gl::GLsizei>(size.height), 0,
                    gl::RGBA, gl::UNSIGNED_BYTE, f.atlas_pixels.data());
    gl::generate_mipmap(gl::TEXTURE_2D);
    gl::tex_parameteri(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER,
                       static_cast<gl::GLint>(gl::LINEAR_MIPMAP_LINEAR));
    gl::tex_parameteri(gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER, static_cast<gl::GLint>(gl::NEAREST));
    gl::tex_parameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_S,
                       static_cast<gl::GLint>(gl::CLAMP_TO_EDGE));
    gl::tex_parameteri(gl::TEXTURE_2D, gl::TEXTURE_WRAP_T,
                       static_cast<gl::GLint>(gl::CLAMP_TO_EDGE));
    // From here on the Impl destructor deletes the texture, and strings prepared from now on carry
    // this id.
    f.texture_id = static_cast<std::uint32_t>(texture);
    return {};
}

// Makes no OpenGL call: it only computes vertices and caret positions, and copies the texture id.
KOLVFontString KOLVFont::render_string(std::string_view text) const {
    const Impl& f = *impl_;
    const std::vector<GlyphBox> boxes = f.layout(decode_utf8(text));
    KOLVFontString out;
    out.texture_id_ = f.texture_id;
    // The default string already holds the caret at 0. Each later character adds one entry and the
    // end adds the last, so boxes spanning 0 to 5 and 7 to 12 boxels give 0, 6 and 12.
    out.measurements_.reserve(boxes.size() + 1);
    if (f.glyph_uvs.empty() == false)
        out.vertices_.reserve(boxes.size() * 6);

    float previous_right = 0.0f;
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

        // A character without a drawable glyph adds no vertices, but its caret position has been
        // recorded above.
        const auto uv = f.glyph_uvs.find(box.character);
        if (uv == f.glyph_uvs.end() || !uv->second)
            continue;
        const RectF& st = *uv->second;
        // The glyph's top takes the smaller t: atlas rows were filled from the bitmap's top row.
        out.vertices_.push_back({l, t, 0, st.left, st.top});
        out.vertices_.push_back({r, t, 0, st.right, st.top});
        out.vertices_.push_back({l, b, 0, st.left, st.bottom});
        out.vertices_.push_back({r, t, 0, st.right, st.top});
        out.vertices_.push_back({r, b, 0, st.right, st.bottom});
        out.vertices_.push_back({l, b, 0, st.left, st.bottom});
    }
    out.measurements_.push_back(previous_right);

    // The size covers only what is drawn; spaces and line feeds at the edges do not count, unlike
    // in measure_string.
    if (!out.vertices_.empty()) {
        auto [min_x, max_x] =
            std::minmax_element(out.vertices_.begin(), out.vertices_.end(),
                                [](const Vertex& a, const Vertex& b) { return a.x < b.x; });
        auto [min_y, max_y] =
            std::minmax_element(out.vertices_.begin(), out.vertices_.end(),
                                [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
        out.width_ = max_x->x - min_x->x;
        out.height_ = max_y->y - min_y->y;
    }
    return out;
}

float KOLVFont::measure_string(std::string_view text) const {
    const std::vector<GlyphBox> boxes = impl_->layout(decode_utf8(text));
    if (boxes.empty())
        return 0.0f;
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    // Takes the extent over all lines together. Boxes without area count with their position, so a
    // space can widen the result.
    for (const GlyphBox& box : boxes) {
        left = std::min(left, box.x);
        right = std::max(right, box.x + box.w);
    }
    return (right - left) * BOXELS_PER_PIXEL;
}

// Scales the unrounded values, while layout rounds the ascent to whole pixels to place the first
// baseline.
LineMetrics KOLVFont::line_metrics() const {
    return {impl_->ascent * BOXELS_PER_PIXEL, impl_->descent * BOXELS_PER_PIXEL};
}

std::uint32_t KOLVFont::texture_id() const {
    return impl_->texture_id;
}
Size KOLVFont::atlas_size() const {
    return impl_->atlas.size();
}
const std::vector<std::uint8_t>& KOLVFont::atlas_pixels() const {
    return impl_->atlas_pixels;
}
const std::vector<char32_t>& KOLVFont::characters() const {
    return impl_->characters;
}

// Gives the same empty answer for a character that is not in the atlas and for one that has no
// pixels.
std::optional<RectF> KOLVFont::glyph_uv(char32_t character) const {
    const auto found = impl_->glyph_uvs.find(character);
    return found == impl_->glyph_uvs.end() ? std::nullopt : found->second;
}

void KOLVFontString::render(Color3f color, float x, float y) const {
    if (vertices_.empty())
        return;
    // Switches on one texture unit and alpha blending, and turns fog, lighting, alpha testing,
    // depth testing and depth writing off. Going through X-Plane keeps its own record of the state
    // correct.
    XPLMSetGraphicsState(0, 1, 0, 0, 1, 0, 0);
    XPLMBindTexture2d(static_cast<int>(texture_id_), 0);
    gl::color3f(color.r, color.g, color.b);
    gl::translatef(x, y, 0);
    gl::begin(gl::TRIANGLES);
    for (const Vertex& v : vertices_) {
        // The texture coordinate must come first, because each vertex call takes the one current
        // at that moment.
        gl::tex_coord2f(v.s, v.t);
        gl::vertex3f(v.x, v.y, v.z);
    }
    gl::end();
    // Undoes the shift by hand, since the matrix was not saved.
    gl::translatef(-x, -y, 0);
}

// The new font goes in and the old one comes out in one swap. Destroying the old font deletes its
// texture, so replacing one needs the OpenGL context current. Strings prepared earlier hold only
// the old texture's id and must be prepared again.
void MainFontSlot::install(KOLVFont font) {
    std::optional<KOLVFont> previous(std::move(font));
    {
        std::unique_lock guard(lock_);
        font_.swap(previous);
    }
    // The old font, if any, is released outside the lock.
}

// Swaps in an empty slot, so the font is destroyed when previous goes out of scope, after the lock
// is given up. Calling it without a font does nothing.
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
    // Held for the whole call, so the font cannot be swapped out and destroyed while it is in use.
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

// The font is installed only after its atlas is built, so text drawn through MAIN_FONT never meets
// a font without glyphs. On an error MAIN_FONT keeps what it had.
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
