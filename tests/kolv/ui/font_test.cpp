// The font engine: atlas building and upload, prepared strings, measuring, drawing.
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/pixel_grid.h"
#include "tests/support/log_capture.h"
#include "tests/support_gl/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

using namespace kolv;
using twk_test::recorded_gl_calls;

namespace {

// One font built over the recording GL for the whole suite, with what its build emitted.
class Font : public ::testing::Test {
protected:
    // Both recorders are cleared before the font is created, so the copies taken at the end hold
    // just what creating and building it emitted. They have to be copies, because SetUp empties
    // the shared GL recording before every test. A failed ASSERT here returns early and leaves the
    // later pointers null.
    static void SetUpTestSuite() {
        twk_test::clear_captured_log();
        twk_test::clear_recorded_gl_calls();
        auto created = KOLVFont::create();
        ASSERT_TRUE(created.ok()) << created.error_text();
        font_ = new KOLVFont(std::move(created).value());
        ASSERT_TRUE(font_->build().ok());
        build_calls_ = new std::vector<twk_test::GlCall>(recorded_gl_calls());
        build_log_ = new std::vector<std::string>(twk_test::captured_log_lines());
    }
    static void TearDownTestSuite() {
        delete font_;
        delete build_calls_;
        delete build_log_;
    }
    // Without this, a test that counts or indexes GL calls would also see the calls of the test
    // that ran before it. The build's own calls survive in build_calls_.
    void SetUp() override { twk_test::clear_recorded_gl_calls(); }

    // Raw pointers, so that the objects are made in SetUpTestSuite and destroyed in
    // TearDownTestSuite rather than during static initialisation and exit. Tests share the font
    // and must not change its scale or atlas; those that do use FontAtScale.
    static inline KOLVFont* font_ = nullptr;
    static inline std::vector<twk_test::GlCall>* build_calls_ = nullptr;
    static inline std::vector<std::string>* build_log_ = nullptr;
};

// The whole call list is compared, so an extra, missing or reordered call fails. Order matters to
// GL: the image and the parameters apply to whichever texture is bound at the time. The
// minification filter has to be set as well, since GL's default one expects mipmaps and none are
// uploaded.
TEST_F(Font, BuildUploadsTheAtlasAsATextureWithoutMipmaps) {
    const Size size = font_->atlas_size();
    std::vector<std::string> texts;
    for (const auto& call : *build_calls_)
        texts.push_back(call.text());
    const auto id = std::to_string(font_->texture_id());
    std::ostringstream image;
    image << "glTexImage2D(3553, 0, 6408, " << size.width << ", " << size.height
          << ", 0, 6408, 5121)";
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "XPLMGenerateTextureNumbers(1)", "XPLMBindTexture2d(" + id + ", 0)", image.str(),
                  "glTexParameteri(3553, 10241, 9729)", "glTexParameteri(3553, 10240, 9728)",
                  "glTexParameteri(3553, 10242, 33071)", "glTexParameteri(3553, 10243, 33071)"}));
    EXPECT_NE(font_->texture_id(), 0u);
    // Index 2 is the glTexImage2D call in the list above. The recording keeps the bytes handed
    // over, and they must equal the font's own copy, which other tests inspect in place of the
    // texture.
    EXPECT_EQ((*build_calls_)[2].pixels, font_->atlas_pixels());
}

TEST_F(Font, AtlasGrowsByTheRuleAndLogsEachStep) {
    // Each step adds 128 to one side, width and height in turn, beginning with the width. How many
    // steps the glyphs need is left open: the log may stop after any of the eight, while a ninth
    // would make at() throw.
    const std::array<const char*, 8> sizes{"128x256", "256x256", "256x384", "384x384",
                                           "384x512", "512x512", "512x640", "640x640"};
    // An empty log would skip the loop and make size() - 1 wrap around further down, so it is
    // ruled out first.
    ASSERT_FALSE(build_log_->empty());
    for (std::size_t i = 0; i < build_log_->size(); ++i)
        EXPECT_EQ((*build_log_)[i], std::string("Tarnwick:TRACE - Font atlas: resizing to ") +
                                        sizes.at(i) + "; 99 characters contained\n");
    // The last size logged must be the one in use. With three log lines, for instance, the atlas
    // has to be 256x384.
    const Size size = font_->atlas_size();
    EXPECT_EQ(std::to_string(size.width) + "x" + std::to_string(size.height),
              sizes.at(build_log_->size() - 1));
}

TEST_F(Font, EveryGlyphHasItsOwnPlaceInTheAtlasWithAnEmptyBorder) {
    EXPECT_EQ(font_->characters().size(), 99u);
    const Size size = font_->atlas_size();
    std::vector<Rect> places;
    // Space and newline are in the character set but own no rectangle, so they must report no
    // texture position. The other characters must have one.
    for (char32_t c : font_->characters()) {
        const auto uv = font_->glyph_uv(c);
        if (c == U' ' || c == U'\n') {
            EXPECT_FALSE(uv.has_value());
            continue;
        }
        ASSERT_TRUE(uv.has_value()) << static_cast<std::uint32_t>(c);
        // Back to pixels: left/top of the texture rectangle are the atlas's min corner.
        places.push_back(Rect{static_cast<int>(std::lround(uv->left * size.width)),
                              static_cast<int>(std::lround(uv->bottom * size.height)),
                              static_cast<int>(std::lround(uv->right * size.width)),
                              static_cast<int>(std::lround(uv->top * size.height))});
    }
    const auto& pixels = font_->atlas_pixels();
    // Each glyph has a border of one empty texel of its own, so filtering at a glyph's edge
    // never picks up its neighbour.
    std::vector<bool> covered(std::size_t{size.width} * size.height, false);
    std::vector<bool> bordered(covered.size(), false);
    // The loops run one texel beyond the glyph on all four sides, so a glyph of 5 by 7 texels
    // claims 7 by 9. As no texel may be claimed twice, neighbours end up at least two empty texels
    // apart, one belonging to each.
    for (const Rect& p : places) {
        bool inked = false;
        for (int y = p.bottom - 1; y <= p.top; ++y) {
            for (int x = p.left - 1; x <= p.right; ++x) {
                // A glyph at the edge of the atlas has part of its border outside the image, where
                // there is no texel to check.
                if (x < 0 || y < 0 || x >= int(size.width) || y >= int(size.height))
                    continue;
                const std::size_t at = std::size_t(y) * size.width + std::size_t(x);
                EXPECT_FALSE(bordered[at]) << "glyphs closer than a texel at " << x << ", " << y;
                bordered[at] = true;
                if (x < p.left || x >= p.right || y < p.bottom || y >= p.top)
                    continue;
                covered[at] = true;
                // The shape lives in the fourth byte, alpha. The first byte must be 255 even where
                // the glyph is blank, so filtering between ink and blank changes the alpha without
                // darkening the colour.
                EXPECT_EQ(pixels[at * 4], 255);
                inked = inked || pixels[at * 4 + 3] > 0;
            }
        }
        EXPECT_TRUE(inked);
    }
    // Texels in the borders are not marked as covered, so this pass is also what proves that the
    // borders are empty.
    for (std::size_t at = 0; at < covered.size(); ++at) {
        if (!covered[at]) {
            ASSERT_EQ(pixels[at * 4 + 3], 0) << "ink outside every glyph at " << at;
        }
    }
}

// Other strings have one caret position more than they have characters; the empty string is the
// exception and has two, both at zero. Code that indexes measurements must allow for that. Drawing
// it sends no GL call at all, not even the state or the texture bind.
TEST_F(Font, EmptyTextHasNoVerticesAndTwoCaretPositions) {
    const KOLVFontString s = font_->render_string("");
    EXPECT_TRUE(s.vertices().empty());
    EXPECT_EQ(s.measurements(), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(s.width(), 0.0f);
    EXPECT_EQ(s.height(), 0.0f);
    EXPECT_EQ(font_->measure_string(""), 0.0f);
    s.render({1, 1, 1}, 10, 10);
    EXPECT_TRUE(recorded_gl_calls().empty());
}

// A default string differs from a rendered empty one: it has a single caret position and belongs
// to no font, hence texture 0.
TEST_F(Font, DefaultStringIsEmptyWithOneCaretPosition) {
    const KOLVFontString s;
    EXPECT_EQ(s.measurements(), (std::vector<float>{0.0f}));
    EXPECT_EQ(s.texture_id(), 0u);
}

// vertices is six for each character that has a bitmap; measurements is one for each character,
// counted after UTF-8 decoding, plus one.
struct TextCase {
    const char* text;
    std::size_t vertices;
    std::size_t measurements;
};

TEST_F(Font, CharactersWithoutBitmapsTakeSpaceButDrawNothing) {
    // The third case is four bytes but three characters: 'a' and 'b' give 12 vertices, and the
    // three characters give 4 caret positions. Its literal is split because 'b' is a hex digit and
    // would otherwise be read as part of the \xA9 escape.
    const TextCase cases[] = {
        {" a", 6, 3},
        {"a b", 12, 4},
        {"a\xC3\xA9"
         "b",
         12, 4},
        {"\xE2\x80\xA2", 6, 2},
        {"a\nb", 12, 4},
    };
    for (const auto& c : cases) {
        const KOLVFontString s = font_->render_string(c.text);
        EXPECT_EQ(s.vertices().size(), c.vertices) << c.text;
        EXPECT_EQ(s.measurements().size(), c.measurements) << c.text;
    }
    // The character outside the atlas still advances the caret.
    EXPECT_GT(font_->measure_string("a\xC3\xA9"
                                    "b"),
              font_->measure_string("ab"));
}

TEST_F(Font, GlyphIsTwoTrianglesHangingBelowTheOrigin) {
    const KOLVFontString s = font_->render_string("a");
    ASSERT_EQ(s.vertices().size(), 6u);
    const auto& v = s.vertices();
    const auto uv = font_->glyph_uv(U'a');
    ASSERT_TRUE(uv.has_value());
    // The first three vertices are the top left, top right and bottom left corners, which is
    // enough to name all four edges. The second triangle repeats two of those corners, because the
    // batch is drawn as separate triangles without indices.
    const float l = v[0].x;
    const float t = v[0].y;
    const float r = v[1].x;
    const float b = v[2].y;
    const std::array<std::array<float, 4>, 6> expected{{{l, t, uv->left, uv->top},
                                                        {r, t, uv->right, uv->top},
                                                        {l, b, uv->left, uv->bottom},
                                                        {r, t, uv->right, uv->top},
                                                        {r, b, uv->right, uv->bottom},
                                                        {l, b, uv->left, uv->bottom}}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ((std::array<float, 4>{v[i].x, v[i].y, v[i].s, v[i].t}), expected[i]) << i;
        EXPECT_EQ(v[i].z, 0.0f);
    }
    // The origin is the top of the text and y grows upward, so the whole glyph has negative y and
    // its top is the larger value.
    EXPECT_LT(t, 0.0f);
    EXPECT_GT(t, b);
    EXPECT_EQ(s.width(), r - l);
    EXPECT_EQ(s.height(), t - b);
    EXPECT_EQ(s.texture_id(), font_->texture_id());
    // Shown at 14 boxels: a lower-case letter is a handful of boxels tall.
    EXPECT_GT(t - b, 4.0f);
    EXPECT_LT(t - b, 10.0f);
}

// A caret between two characters sits halfway between the right edge of one glyph and the left
// edge of the next: edges at 9 and 11 would put it at 10. The last caret has no right neighbour
// and sits on the glyph's right edge. The position after 'H' therefore depends on whether anything
// follows it, so measurements of a prefix cannot be reused for a longer string.
TEST_F(Font, CaretSitsMidwayBetweenNeighbouringGlyphs) {
    const KOLVFontString h = font_->render_string("H");
    const KOLVFontString hi = font_->render_string("Hi");
    const auto& v = hi.vertices();
    ASSERT_EQ(v.size(), 12u);
    // Vertex 1 is the top right corner of 'H'. Vertices 6 and 7 are the top left and top right
    // corners of 'i', whose six vertices follow the first six.
    const float h_right = v[1].x;
    const float i_left = v[6].x;
    EXPECT_EQ(hi.measurements()[0], 0.0f);
    EXPECT_FLOAT_EQ(hi.measurements()[1], (h_right + i_left) / 2);
    EXPECT_FLOAT_EQ(hi.measurements()[2], v[7].x);
    EXPECT_FLOAT_EQ(h.measurements()[1], h.vertices()[1].x);
}

TEST_F(Font, SecondLineLiesLowerAndHeightCoversBoth) {
    const KOLVFontString one = font_->render_string("Last change: ?");
    const KOLVFontString two = font_->render_string("Last change: ?\nLast big change: ?");
    const auto lowest = [](const KOLVFontString& s) {
        return std::min_element(s.vertices().begin(), s.vertices().end(),
                                [](const Vertex& a, const Vertex& b) { return a.y < b.y; })
            ->y;
    };
    // The last vertex is the bottom left corner of the closing '?', which stands on the second
    // baseline. It must lie below even the descender of the 'g' in the first line.
    EXPECT_LT(two.vertices().back().y, lowest(one));
    EXPECT_GT(two.height(), one.height() + 10.0f);
    EXPECT_GT(two.width(), one.width());
}

// measure_string includes spaces at either end although they have no vertices. For text that
// begins and ends with a drawn glyph it agrees with the width of the prepared string.
TEST_F(Font, MeasureCountsSpacesAndMatchesPreparedWidthOtherwise) {
    EXPECT_FLOAT_EQ(font_->measure_string("Copy name"), font_->render_string("Copy name").width());
    EXPECT_GT(font_->measure_string("ab  "), font_->measure_string("ab"));
    EXPECT_GT(font_->measure_string("  ab"), font_->measure_string("ab"));
}

TEST_F(Font, RenderDrawsOneBatchAtTheOrigin) {
    const KOLVFontString s = font_->render_string("ab");
    s.render({0.5f, 0.25f, 1.0f}, 30, 40);
    const auto calls = recorded_gl_calls();
    // Five calls set up the batch, two glyphs give 12 vertices of two calls each, and two calls
    // finish it: 5 + 24 + 2 = 31.
    ASSERT_EQ(calls.size(), 31u);
    const auto id = std::to_string(font_->texture_id());
    // The state asks for one texture unit and alpha blending, with depth testing and depth writing
    // off. It is set before the bind, and both come before glBegin, since neither may happen
    // inside a batch.
    EXPECT_EQ(calls[0].text(), "XPLMSetGraphicsState(0, 1, 0, 0, 1, 0, 0)");
    EXPECT_EQ(calls[1].text(), "XPLMBindTexture2d(" + id + ", 0)");
    EXPECT_EQ(calls[2].text(), "glColor3f(0.5, 0.25, 1)");
    EXPECT_EQ(calls[3].text(), "glTranslatef(30, 40, 0)");
    EXPECT_EQ(calls[4].text(), "glBegin(4)");
    for (std::size_t i = 0; i < 12; ++i) {
        const Vertex& v = s.vertices()[i];
        // The texture coordinate comes before its vertex, because glVertex takes whatever
        // coordinate is current at that moment. Swapping the pair would shift the coordinates
        // along by one vertex.
        EXPECT_EQ(calls[5 + 2 * i].args, (std::vector<double>{v.s, v.t}));
        EXPECT_EQ(calls[6 + 2 * i].args, (std::vector<double>{v.x, v.y, v.z}));
    }
    EXPECT_EQ(calls[29].text(), "glEnd()");
    // The move is undone by the opposite translation instead of a matrix push and pop, so what is
    // drawn next starts from the caller's origin.
    EXPECT_EQ(calls[30].text(), "glTranslatef(-30, -40, 0)");
}

// The byte 0xFF cannot occur in valid UTF-8. It counts as one character, giving 3 + 1 caret
// positions, but draws nothing: the 12 vertices belong to 'a' and 'b'.
TEST_F(Font, InvalidUtf8IsShownWithReplacementsNotDropped) {
    const KOLVFontString s = font_->render_string("a\xFF"
                                                  "b");
    EXPECT_EQ(s.measurements().size(), 4u);
    EXPECT_EQ(s.vertices().size(), 12u);
}

// A font of its own per test, since these change its atlas.
class FontAtScale : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = KOLVFont::create();
        ASSERT_TRUE(created.ok());
        font_.emplace(std::move(created).value());
        ASSERT_TRUE(font_->build().ok());
        twk_test::clear_recorded_gl_calls();
    }

    // The texel rows of a character's glyph in the current atlas.
    int glyph_texel_height(char32_t c) const {
        // The bottom coordinate is the larger one, as texture rows count downward from the glyph's
        // top. A span of 0.078125 in an atlas 256 rows high, for example, is 20 texels. A
        // character without a bitmap gives 0.
        const auto uv = font_->glyph_uv(c);
        return uv ? static_cast<int>(
                        std::lround((uv->bottom - uv->top) * font_->atlas_size().height))
                  : 0;
    }

    std::optional<KOLVFont> font_;
};

bool whole(double pixels) {
    return std::fabs(pixels - std::round(pixels)) < 1e-3;
}

// A boxel position b lies at pixel b * scale + offset, with the same scale and offset on both
// axes. x and y are the origin passed to render, in boxels.
struct GridCase {
    float scale;
    float offset;
    float x;
    float y;
};

// Take scale 1.5, offset -3.25 and x 10.2: the origin falls on pixel 12.05. The nearest whole
// pixel, 12, is boxel 10.1667, a move of 0.05 pixels and well inside the half pixel allowed. Off
// the pixel grid, glyph edges would be blurred or uneven.
TEST_F(FontAtScale, GlyphsLandOnWholePixelsOfTheWindowBeingDrawn) {
    const GridCase cases[] = {{1.0f, 0.0f, 30.0f, 40.0f},    {1.0f, 0.0f, 30.4f, 40.6f},
                              {1.5f, 0.0f, 31.0f, 41.0f},    {1.5f, -3.25f, 10.2f, 7.7f},
                              {2.0f, 0.0f, 30.25f, 40.75f},  {2.0f, 1.5f, -12.3f, 900.1f},
                              {1.25f, 0.5f, 100.0f, 101.0f}, {3.0f, 0.0f, 5.5f, 6.5f}};
    for (const GridCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scale << " px/boxel, offset " << c.offset << ", at "
                                          << c.x << ", " << c.y);
        const KOLVFontString s = font_->render_string("Tarnwick 2.0.1\n0.625 |Il");
        const PixelGrid grid{c.scale, c.scale, c.offset, c.offset};
        // The string is prepared before the grid is in force, and the recording is cleared
        // afterwards, so what follows comes from render alone. Render therefore has to cope with a
        // string made for another scale.
        twk_test::clear_recorded_gl_calls();
        {
            // The grid counts as current just while this object lives, hence the inner block.
            // Drawing inside it is what moves the font to the grid's scale; the test makes no
            // explicit call for that.
            const PixelGridScope scope(grid);
            s.render({1, 1, 1}, c.x, c.y);
        }
        EXPECT_FLOAT_EQ(font_->pixels_per_boxel(), c.scale);
        std::vector<std::vector<double>> translates;
        std::size_t vertices = 0;
        for (const auto& call : recorded_gl_calls()) {
            if (call.function == "glTranslatef")
                translates.push_back(call.args);
            if (call.function != "glVertex3f")
                continue;
            ++vertices;
            // The vertices are relative to the translation, so exactly one must have been made
            // before the first vertex for the pixel positions below to be right.
            ASSERT_EQ(translates.size(), 1u);
            const double x = (call.args[0] + translates[0][0]) * c.scale + c.offset;
            const double y = (call.args[1] + translates[0][1]) * c.scale + c.offset;
            EXPECT_TRUE(whole(x) && whole(y)) << x << ", " << y;
        }
        EXPECT_EQ(vertices, s.vertices().size());
        EXPECT_GT(vertices, 0u);
        ASSERT_EQ(translates.size(), 2u);
        // The origin moves at most half a pixel, and back after drawing.
        EXPECT_LE(std::fabs(translates[0][0] - c.x) * c.scale, 0.5 + 1e-4);
        EXPECT_LE(std::fabs(translates[0][1] - c.y) * c.scale, 0.5 + 1e-4);
        // The third value is -0.0 because z is negated too; it compares equal to 0.0.
        EXPECT_EQ(translates[1], (std::vector<double>{-translates[0][0], -translates[0][1], -0.0}));
    }
}

// Strings keep the texture id they were prepared with, so a rebuild has to reuse the texture. With
// a new id, strings made earlier would draw from the wrong one.
TEST_F(FontAtScale, AtlasIsRemadeIntoTheSameTextureWhenTheScaleChanges) {
    const KOLVFontString before = font_->render_string("Hello 0.625");
    const std::vector<float> measurements = before.measurements();
    const float width = before.width();
    const std::uint32_t texture = font_->texture_id();
    // Cap height 10 pixels at 14 pixels to the em, doubled at 28.
    EXPECT_EQ(glyph_texel_height(U'H'), 20);
    struct Step {
        float scale;
        int h_texels;
    };
    // The font starts at 2 pixels per boxel, so each step is a real change and must rebuild once.
    // Returning to 1 at the end shows that an earlier scale gives the same glyph size again.
    for (const Step& step : {Step{1.0f, 10}, Step{1.5f, 15}, Step{2.0f, 20}, Step{1.0f, 10}}) {
        SCOPED_TRACE(step.scale);
        twk_test::clear_recorded_gl_calls();
        {
            const PixelGridScope scope(PixelGrid{step.scale, step.scale, 0.0f, 0.0f});
            before.render({1, 1, 1}, 10, 10);
        }
        EXPECT_FLOAT_EQ(font_->pixels_per_boxel(), step.scale);
        EXPECT_EQ(glyph_texel_height(U'H'), step.h_texels);
        std::vector<std::string> uploads;
        for (const auto& call : recorded_gl_calls())
            if (call.function.starts_with("XPLMGenerate") || call.function == "glTexImage2D" ||
                call.function == "XPLMBindTexture2d")
                uploads.push_back(call.function + (call.function == "glTexImage2D"
                                                       ? ""
                                                       : " " + std::to_string(int(call.args[0]))));
        const std::string bind = "XPLMBindTexture2d " + std::to_string(texture);
        // The first bind is for the upload and the second for drawing. No texture number is
        // generated between them.
        EXPECT_EQ(uploads, (std::vector<std::string>{bind, "glTexImage2D", bind}));
        // The string drawn follows the new atlas; what it measures does not change.
        const auto& v = before.vertices();
        ASSERT_FALSE(v.empty());
        // The glyph's height in boxels times the scale equals its texel rows, so one texel covers
        // one pixel. At 1.5, for example, 10 boxels are 15 pixels and 15 texels.
        EXPECT_FLOAT_EQ((v[0].y - v[2].y) * step.scale, float(step.h_texels));
        // Carets and widths are the same at every scale, so a layout computed from them stays
        // valid when the atlas is rebuilt.
        EXPECT_EQ(before.measurements(), measurements);
        EXPECT_EQ(before.width(), width);
        EXPECT_EQ(font_->render_string("Hello 0.625").measurements(), measurements);
    }
    EXPECT_EQ(font_->texture_id(), texture);
}

TEST_F(FontAtScale, GridsWithoutUsablePixelsChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first five have a scale that is too small, too large, NaN, zero or negative. The last
    // has a usable scale but NaN offsets, which leave no pixel position to snap to.
    const PixelGrid grids[] = {{0.1f, 0.1f, 0, 0}, {100.0f, 100.0f, 0, 0}, {nan, nan, 0, 0},
                               {0.0f, 0.0f, 0, 0}, {-2.0f, -2.0f, 0, 0},   {2.0f, 2.0f, nan, nan}};
    const KOLVFontString s = font_->render_string("ab");
    for (const PixelGrid& grid : grids) {
        twk_test::clear_recorded_gl_calls();
        {
            const PixelGridScope scope(grid);
            s.render({1, 1, 1}, 30.25f, 40.5f);
        }
        EXPECT_EQ(font_->pixels_per_boxel(), 2.0f);
        const auto calls = recorded_gl_calls();
        // The plain count of 31 calls for two glyphs also shows that no atlas was rebuilt. At 2
        // pixels per boxel, x 30.25 is pixel 60.5, so any snapping would show in the translation.
        ASSERT_EQ(calls.size(), 31u) << grid.scale_x;
        // Drawn where it was asked to be, not snapped to a grid no window has.
        EXPECT_EQ(calls[3].text(), "glTranslatef(30.25, 40.5, 0)");
    }
    // Asking directly reports the failure, whereas render carries on with the old scale. A refused
    // request must leave the scale as it was.
    EXPECT_FALSE(font_->set_pixels_per_boxel(nan).ok());
    EXPECT_FALSE(font_->set_pixels_per_boxel(40.0f).ok());
    EXPECT_EQ(font_->pixels_per_boxel(), 2.0f);
}

TEST_F(FontAtScale, EveryGlyphStaysInsideItsLinesAtEveryScale) {
    std::string text;
    for (char32_t c : font_->characters())
        if (c < 128 && c != U'\n')
            text += static_cast<char>(c);
    // The three characters beyond ASCII are appended as UTF-8, since the cast above works for
    // single-byte characters only.
    text += "\xE2\x80\xA2\xC2\xB0\xC2\xA9";
    const std::string three_lines = text + "\n" + text + "\n" + text;
    const LineMetrics m = font_->line_metrics();
    // The limit is negative because text hangs down from y = 0. Rounding the block height up moves
    // the limit out to the next whole boxel.
    const float bottom = -std::ceil(m.block_height(3));
    for (float scale : {1.0f, 1.5f, 2.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(font_->set_pixels_per_boxel(scale).ok());
        const KOLVFontString s = font_->render_string(three_lines);
        EXPECT_EQ(s.line_count(), 3u);
        for (const Vertex& v : s.vertices()) {
            EXPECT_LE(v.y, 0.0f);
            EXPECT_GE(v.y, bottom);
        }
    }
}

// A stem one pixel wide that straddled two columns would come out at about 128 in each and look
// grey and wide. Requiring 240 or more in a single texel demands that it sits on one column.
TEST_F(FontAtScale, OneBoxelStemsAreOneSolidColumnAtScaleOne) {
    ASSERT_TRUE(font_->set_pixels_per_boxel(1.0f).ok());
    const Size size = font_->atlas_size();
    const auto& pixels = font_->atlas_pixels();
    for (char32_t c : {U'l', U'I', U'T', U'|', U'i', U'H', U'k', U'd'}) {
        SCOPED_TRACE(static_cast<char>(c));
        const auto uv = font_->glyph_uv(c);
        ASSERT_TRUE(uv.has_value());
        const int x0 = int(std::lround(uv->left * size.width));
        const int x1 = int(std::lround(uv->right * size.width));
        const int y0 = int(std::lround(uv->top * size.height));
        const int y1 = int(std::lround(uv->bottom * size.height));
        // The middle row of the glyph crosses its stem: one texel of it is (nearly) solid.
        const int row = (y0 + y1) / 2;
        int solid = 0;
        for (int x = x0; x < x1; ++x)
            solid += pixels[(std::size_t(row) * size.width + std::size_t(x)) * 4 + 3] >= 240;
        EXPECT_GE(solid, 1);
    }
}

TEST_F(FontAtScale, LineMetricsAreTheLayoutsOwn) {
    const LineMetrics m = font_->line_metrics();
    EXPECT_EQ(m.ascent, 13.0f);
    EXPECT_EQ(m.line_height, 16.5f);
    EXPECT_NEAR(m.descent, 3.42f, 0.01f);
    EXPECT_EQ(m.block_height(0), 0.0f);
    // Two lines: the second baseline lies a line height below the first.
    const KOLVFontString two = font_->render_string("H\nH");
    // The newline adds no vertices, so the second 'H' starts at vertex 6. Vertices 2 and 8 are the
    // bottom left corners, which stand on the baselines at -13 and -29.5.
    ASSERT_EQ(two.vertices().size(), 12u);
    EXPECT_FLOAT_EQ(two.vertices()[2].y - two.vertices()[8].y, m.line_height);
    EXPECT_FLOAT_EQ(two.vertices()[2].y, -m.ascent);
    // Centring: a 30-high row starts a line 7 down; a row too low for the line starts at its top.
    EXPECT_EQ(m.centred_top(200, 170, 1), 193.0f);
    // This row is 10 high, less than one line, so the offset is held at zero instead of pushing
    // the text above the row's top.
    EXPECT_EQ(m.centred_top(200, 190, 1), 200.0f);
    EXPECT_EQ(m.centred_top(200, 100, 2), 200.0f - std::round((100 - m.block_height(2)) / 2));
}

// Bad input must come back as an error result. Four bytes end where a font's header has barely
// begun, while 64 zero bytes are long enough for a header but describe no font.
TEST(FontCreation, UnparsableBytesAreAnError) {
    const std::array<unsigned char, 4> tiny{0, 1, 0, 0};
    EXPECT_FALSE(KOLVFont::from_bytes(tiny).ok());
    const std::array<unsigned char, 64> zeros{};
    const auto result = KOLVFont::from_bytes(zeros);
    ASSERT_FALSE(result.ok());
    EXPECT_FALSE(result.error_text().empty());
}

// Creating the font is enough for caret positions, here 3 + 1. Vertices need the glyphs' places in
// the atlas, which exist after build.
TEST(FontCreation, UnbuiltFontPreparesCaretsButNoVertices) {
    auto font = KOLVFont::create();
    ASSERT_TRUE(font.ok());
    const KOLVFontString s = font->render_string("abc");
    EXPECT_TRUE(s.vertices().empty());
    EXPECT_EQ(s.measurements().size(), 4u);
    EXPECT_EQ(font->atlas_size(), (Size{256, 256}));
}

// An empty slot can be used without a check: it returns the default string with its single caret
// and measures everything as zero. An unbuilt font, by contrast, would still measure.
TEST(MainFontSlot, EmptyUntilAFontIsInstalled) {
    MainFontSlot slot;
    EXPECT_FALSE(slot.installed());
    EXPECT_TRUE(slot.render_string("abc").vertices().empty());
    EXPECT_EQ(slot.render_string("abc").measurements(), (std::vector<float>{0.0f}));
    EXPECT_EQ(slot.measure_string("abc"), 0.0f);
    auto font = KOLVFont::create();
    ASSERT_TRUE(font.ok());
    ASSERT_TRUE(font->build().ok());
    // The font is built before it is moved in, and the slot owns it from then on. The 18 vertices
    // for three glyphs show that its atlas survived the move.
    slot.install(std::move(font).value());
    EXPECT_TRUE(slot.installed());
    EXPECT_EQ(slot.render_string("abc").vertices().size(), 18u);
    // Measuring through the TextMeasure base checks that code knowing just that interface reaches
    // the installed font.
    const TextMeasure& measure = slot;
    EXPECT_GT(measure.measure_string("abc"), 0.0f);
}

} // namespace
