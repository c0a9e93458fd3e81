// The font engine: one embedded TrueType font rasterised into a texture atlas at start (and again
// when the window's pixels per boxel change), text prepared into textured triangles when it
// changes, and the process-wide main font.
#pragma once

#include "kolv/src/text_measure.h"
#include "kolv/src/util/result.h"
#include "kolv/src/xplane_ui/geometry.h"
#include "kolv/src/xplane_ui/style.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <vector>

namespace kolv {

namespace detail {
struct FontState;
}

struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
};

// The vertical measures of one line of text, in boxels: the first line's top is its ascent
// above its baseline, the last line's bottom its descent below, and baselines lie line_height
// apart.
struct LineMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_height = 0.0f;

    // From the first line's top to the last line's bottom; 0 for no lines.
    float block_height(std::size_t lines) const;
    // Where a block of lines starts so that it sits in the middle of (top, bottom), in whole
    // boxels; top itself when the block does not fit. A button's label and a text beside it use
    // this, so they share a baseline.
    float centred_top(float top, float bottom, std::size_t lines) const;
};

// A prepared string: boxel coordinates relative to the top-left corner of the text block (the
// first line's top is y = 0, glyphs hang below it), six vertices per drawn glyph. Sizes and
// caret positions are the font's layout and never change; the vertices follow the font's
// atlas, so a string prepared before a change of UI scale is redrawn from the new atlas.
class KOLVFontString {
public:
    KOLVFontString() = default;

    // Draws with the origin at (x, y), moved to the nearest pixel corner of the window being
    // drawn; a string without vertices touches no state at all.
    void render(Color3f color, float x, float y) const;

    float width() const { return width_; }
    float height() const { return height_; }
    // Lines of text (line feeds + 1); 0 for an empty text.
    std::size_t line_count() const { return line_count_; }
    std::uint32_t texture_id() const { return texture_id_; }
    const std::vector<Vertex>& vertices() const;
    // Caret x positions: entry i is before character i, the last one after the last character.
    const std::vector<float>& measurements() const { return measurements_; }

private:
    friend class KOLVFont;
    friend struct detail::FontState;

    // A drawn character where the layout put it: its pen position and baseline in boxels.
    struct PlacedGlyph {
        char32_t character = 0;
        float pen = 0.0f;
        float baseline = 0.0f;
    };

    // Remakes the vertices if the font's atlas changed since they were made.
    void refresh(const detail::FontState& font) const;

    std::weak_ptr<detail::FontState> font_;
    std::vector<PlacedGlyph> glyphs_;
    std::uint32_t texture_id_ = 0;
    mutable std::vector<Vertex> vertices_;
    mutable std::uint64_t atlas_generation_ = 0;
    std::vector<float> measurements_{0.0f};
    float width_ = 0.0f;
    float height_ = 0.0f;
    std::size_t line_count_ = 0;
};

class KOLVFont final : public TextMeasure {
public:
    // The embedded font, parsed; the atlas is made by build.
    static Result<KOLVFont> create();
    // A font from bytes that outlive it. The rasteriser trusts its input: only fonts we ship.
    static Result<KOLVFont> from_bytes(std::span<const unsigned char> ttf);

    KOLVFont(KOLVFont&&) noexcept;
    KOLVFont& operator=(KOLVFont&&) noexcept;
    ~KOLVFont() override;

    // Rasterises the characters into the atlas and uploads it as a texture, for 2 pixels per
    // boxel. Main thread, with the host's OpenGL context current; once, before the font is
    // installed.
    Result<void> build();
    // Rasterises the atlas again for this many pixels per boxel (0.5 to 4) into the same
    // texture, unless it is already made for it. Drawing a string does this by itself for the
    // window being drawn. Main thread, OpenGL context current, after build.
    Result<void> set_pixels_per_boxel(float scale);
    float pixels_per_boxel() const;

    KOLVFontString render_string(std::string_view text) const;
    // Width in boxels of the laid-out text, spaces included; 0 for an empty text.
    float measure_string(std::string_view text) const override;
    LineMetrics line_metrics() const;

    std::uint32_t texture_id() const;
    Size atlas_size() const;
    // RGBA, rows in increasing y.
    const std::vector<std::uint8_t>& atlas_pixels() const;
    // Texture coordinates of a character's glyph; empty for characters without a bitmap.
    std::optional<RectF> glyph_uv(char32_t character) const;
    // The characters put into the atlas, each once.
    const std::vector<char32_t>& characters() const;

private:
    explicit KOLVFont(std::shared_ptr<detail::FontState> state);
    // Shared with the strings it prepares, which hold it weakly.
    std::shared_ptr<detail::FontState> state_;
};

// The process-wide slot for the font every widget draws with. The writer lock is taken only to
// swap a font in; preparing and measuring text take the reader lock for one call.
class MainFontSlot final : public TextMeasure {
public:
    void install(KOLVFont font);
    // Drops the font and its texture; at stop, on the main thread with the context current.
    void release();
    bool installed() const;
    // Without an installed font: the empty prepared string, and width 0.
    KOLVFontString render_string(std::string_view text) const;
    float measure_string(std::string_view text) const override;
    // All zero without an installed font.
    LineMetrics line_metrics() const;

private:
    mutable std::shared_mutex lock_;
    std::optional<KOLVFont> font_;
};

extern MainFontSlot MAIN_FONT;

// Start-up in one step: create the embedded font, build its atlas, install it as MAIN_FONT.
Result<void> install_main_font();

} // namespace kolv
