// The font engine: one embedded TrueType font rasterised into a texture atlas at start, text
// prepared into textured triangles when it changes, and the process-wide main font.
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

struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
};

// A prepared string: boxel coordinates relative to the top-left corner of the text block (the
// first line's top is y = 0, glyphs hang below it), six vertices per drawn glyph.
class KOLVFontString {
public:
    KOLVFontString() = default;

    // Draws with the origin at (x, y); a string without vertices touches no state at all.
    void render(Color3f color, float x, float y) const;

    float width() const { return width_; }
    float height() const { return height_; }
    std::uint32_t texture_id() const { return texture_id_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    // Caret x positions: entry i is before character i, the last one after the last character.
    const std::vector<float>& measurements() const { return measurements_; }

private:
    friend class KOLVFont;

    std::uint32_t texture_id_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<float> measurements_{0.0f};
    float width_ = 0.0f;
    float height_ = 0.0f;
};

// The vertical extent of one line of text, in boxels: ascent above the baseline, descent below.
struct LineMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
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

    // Rasterises the characters into the atlas and uploads it as a texture. Main thread, with
    // the host's OpenGL context current; once, before the font is installed.
    Result<void> build();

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
    struct Impl;
    explicit KOLVFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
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
    // Without an installed font: both zero.
    LineMetrics line_metrics() const;

private:
    mutable std::shared_mutex lock_;
    std::optional<KOLVFont> font_;
};

extern MainFontSlot MAIN_FONT;

// Start-up in one step: create the embedded font, build its atlas, install it as MAIN_FONT.
Result<void> install_main_font();

} // namespace kolv
