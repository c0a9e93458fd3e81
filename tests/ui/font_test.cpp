// The font engine: atlas building and upload, prepared strings, measuring, drawing.
#include "kolv/src/font.h"
#include "tests/support/log_capture.h"
#include "tests/support_gl/recording_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

using namespace kolv;
using twk_test::recorded_gl_calls;

namespace {

// One font built over the recording GL for the whole suite, with what its build emitted.
class Font : public ::testing::Test {
protected:
    // The build runs once and its GL calls and log lines are copied, because SetUp clears the live
    // recording before each test. Clearing both recordings first keeps earlier suites' output out
    // of the copies. The font is stored before build() is asserted, so teardown can free it even
    // when the build fails.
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
        // Deleting a null pointer does nothing, so this also works when SetUpTestSuite stopped at
        // an assertion before it made all three objects.
        delete font_;
        delete build_calls_;
        delete build_log_;
    }
    // Tests index into the recording from zero, so it must hold only the calls of the test that is
    // running.
    void SetUp() override { twk_test::clear_recorded_gl_calls(); }

    static inline KOLVFont* font_ = nullptr;
    static inline std::vector<twk_test::GlCall>* build_calls_ = nullptr;
    static inline std::vector<std::string>* build_log_ = nullptr;
};

TEST_F(Font, BuildUploadsTheAtlasAsATextureWithoutMipmaps) {
    const Size size = font_->atlas_size();
    std::vector<std::string> texts;
    for (const auto& call : *build_calls_)
        texts.push_back(call.text());
    const auto id = std::to_string(font_->texture_id());
    std::ostringstream image;
    image << "glTexImage2D(3553, 0, 6408, " << size.width << ", " << size.height
          << ", 0, 6408, 5121)";
    // The whole sequence is compared, so an extra, missing or reordered call fails. The parameters
    // have to follow the bind, since they apply to the texture bound at that moment.
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "XPLMGenerateTextureNumbers(1)", "XPLMBindTexture2d(" + id + ", 0)", image.str(),
                  "glTexParameteri(3553, 10241, 9729)", "glTexParameteri(3553, 10240, 9728)",
                  "glTexParameteri(3553, 10242, 33071)", "glTexParameteri(3553, 10243, 33071)"}));
    EXPECT_NE(font_->texture_id(), 0u);
    // Index 2 is the glTexImage2D call in the sequence above; the bytes it was given must be the
    // font's own atlas pixels.
    EXPECT_EQ((*build_calls_)[2].pixels, font_->atlas_pixels());
}

TEST_F(Font, AtlasGrowsByTheRuleAndLogsEachStep) {
    // From one entry to the next, a narrow atlas widens until it is square and a square one gets
    // 128 taller: 256x256, then 256x384, then 384x384. How many steps the build takes is left
    // open, but the steps must come in this order from the first entry, and at() throws past the
    // eighth.
    const std::array<const char*, 8> sizes{"128x256", "256x256", "256x384", "384x384",
                                           "384x512", "512x512", "512x640", "640x640"};
    ASSERT_FALSE(build_log_->empty());
    for (std::size_t i = 0; i < build_log_->size(); ++i)
        EXPECT_EQ((*build_log_)[i], std::string("Tarnwick:TRACE - Font atlas: resizing to ") +
                                        sizes.at(i) + "; 99 characters contained\n");
    // The last size logged must be the size the font reports: with three log lines, sizes[2] makes
    // it 256x384.
    const Size size = font_->atlas_size();
    EXPECT_EQ(std::to_string(size.width) + "x" + std::to_string(size.height),
              sizes.at(build_log_->size() - 1));
}

TEST_F(Font, EveryGlyphHasItsOwnPlaceInTheAtlasWithAnEmptyBorder) {
    EXPECT_EQ(font_->characters().size(), 99u);
    const Size size = font_->atlas_size();
    std::vector<Rect> places;
    for (char32_t c : font_->characters()) {
        const auto uv = font_->glyph_uv(c);
        // Space and newline have no bitmap and so no rectangle, although they may be in the
        // character set. For any other character a missing rectangle ends the test, because the
        // conversion below dereferences it.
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
    // Marks the texels of a glyph together with the one-texel ring around it, while covered marks
    // the glyph alone. No texel may be marked twice here, so two rings cannot share a texel. A
    // glyph over columns 10 to 13 marks 9 to 14, and its right-hand neighbour can start at column
    // 16 at the earliest.
    std::vector<bool> bordered(covered.size(), false);
    for (const Rect& p : places) {
        bool inked = false;
        // Here p.bottom is the glyph's lowest row and p.top is one past its highest, and likewise
        // p.left and p.right. Starting one below and including the upper bound therefore visits
        // the glyph and its ring.
        for (int y = p.bottom - 1; y <= p.top; ++y) {
            for (int x = p.left - 1; x <= p.right; ++x) {
                // A glyph may touch the edge of the atlas, and its ring then lies partly outside.
                // Without this check a column of -1 would index the end of the row before.
                if (x < 0 || y < 0 || x >= int(size.width) || y >= int(size.height))
                    continue;
                const std::size_t at = std::size_t(y) * size.width + std::size_t(x);
                EXPECT_FALSE(bordered[at]) << "glyphs closer than a texel at " << x << ", " << y;
                bordered[at] = true;
                // Ring texels stay uncovered, so the last loop also checks that they are empty.
                if (x < p.left || x >= p.right || y < p.bottom || y >= p.top)
                    continue;
                covered[at] = true;
                // A texel is four bytes. Inside a glyph the first byte is 255 whether or not there
                // is ink, and the shape is carried by the fourth, which must be above zero
                // somewhere in the rectangle.
                EXPECT_EQ(pixels[at * 4], 255);
                inked = inked || pixels[at * 4 + 3] > 0;
            }
        }
        EXPECT_TRUE(inked);
    }
    for (std::size_t at = 0; at < covered.size(); ++at) {
        if (!covered[at]) {
            // An assertion rather than an expectation, so a badly filled atlas gives one message
            // instead of one for each stray texel.
            ASSERT_EQ(pixels[at * 4 + 3], 0) << "ink outside every glyph at " << at;
        }
    }
}

// Empty text is the exception to the rule of one caret position per character plus one: it gives
// two, both at 0. Rendering it must leave the GL state alone too, not merely draw no triangles.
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

TEST_F(Font, DefaultStringIsEmptyWithOneCaretPosition) {
    const KOLVFontString s;
    EXPECT_EQ(s.measurements(), (std::vector<float>{0.0f}));
    EXPECT_EQ(s.texture_id(), 0u);
}

// The counts expected for one text: six vertices for a glyph that is drawn, and one caret position
// per character, not per byte, plus one.
struct TextCase {
    const char* text;
    std::size_t vertices;
    std::size_t measurements;
};

TEST_F(Font, CharactersWithoutBitmapsTakeSpaceButDrawNothing) {
    // In "a b" two glyphs give 12 vertices and three characters give 4 caret positions. The
    // two-byte character between a and b counts the same way: one character, no vertices. The
    // three-byte one is in the atlas and gives 6 and 2. The literals are split because a hex
    // escape would otherwise swallow the b that follows.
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
    // Three vertices are enough to name the four edges: the first is top left, the second top
    // right and the third bottom left. The loop then holds all six against those edges and the
    // matching corners of the texture rectangle.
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
    // Y grows upwards from the origin, so a glyph hanging below it has a negative top and a bottom
    // that is lower still.
    EXPECT_LT(t, 0.0f);
    EXPECT_GT(t, b);
    EXPECT_EQ(s.width(), r - l);
    EXPECT_EQ(s.height(), t - b);
    EXPECT_EQ(s.texture_id(), font_->texture_id());
    // Shown at 14 boxels: a lower-case letter is a handful of boxels tall.
    EXPECT_GT(t - b, 4.0f);
    EXPECT_LT(t - b, 10.0f);
}

TEST_F(Font, CaretSitsMidwayBetweenNeighbouringGlyphs) {
    const KOLVFontString h = font_->render_string("H");
    const KOLVFontString hi = font_->render_string("Hi");
    const auto& v = hi.vertices();
    ASSERT_EQ(v.size(), 12u);
    // Glyphs take six vertices each, so index 1 is the right edge of H, 6 the left edge of i and 7
    // its right edge. If H ended at 9 and i began at 11, the caret between them would be at 10.
    // The caret after the last glyph sits on its right edge.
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
    // The lowest point is the smallest y, since later lines go down into negative values.
    const auto lowest = [](const KOLVFontString& s) {
        return std::min_element(s.vertices().begin(), s.vertices().end(),
                                [](const Vertex& a, const Vertex& b) { return a.y < b.y; })
            ->y;
    };
    EXPECT_LT(two.vertices().back().y, lowest(one));
    EXPECT_GT(two.height(), one.height() + 10.0f);
    EXPECT_GT(two.width(), one.width());
}

TEST_F(Font, MeasureCountsSpacesAndMatchesPreparedWidthOtherwise) {
    // This text has a space inside but none at its ends, so both widths agree. The next two lines
    // show that spaces at either end add to measure_string.
    EXPECT_FLOAT_EQ(font_->measure_string("Copy name"), font_->render_string("Copy name").width());
    EXPECT_GT(font_->measure_string("ab  "), font_->measure_string("ab"));
    EXPECT_GT(font_->measure_string("  ab"), font_->measure_string("ab"));
}

TEST_F(Font, RenderDrawsOneBatchAtTheOrigin) {
    const KOLVFontString s = font_->render_string("ab");
    s.render({0.5f, 0.25f, 1.0f}, 30, 40);
    const auto calls = recorded_gl_calls();
    // Five calls set up the draw, 12 vertices take two calls each and two calls finish it: 5 + 24
    // + 2 = 31.
    ASSERT_EQ(calls.size(), 31u);
    const auto id = std::to_string(font_->texture_id());
    EXPECT_EQ(calls[0].text(), "XPLMSetGraphicsState(0, 1, 0, 0, 1, 0, 0)");
    EXPECT_EQ(calls[1].text(), "XPLMBindTexture2d(" + id + ", 0)");
    EXPECT_EQ(calls[2].text(), "glColor3f(0.5, 0.25, 1)");
    EXPECT_EQ(calls[3].text(), "glTranslatef(30, 40, 0)");
    EXPECT_EQ(calls[4].text(), "glBegin(4)");
    for (std::size_t i = 0; i < 12; ++i) {
        const Vertex& v = s.vertices()[i];
        // Texture coordinates must come before the position, because the position call emits the
        // vertex with the coordinates current at that time. Vertex 11 uses calls 27 and 28, just
        // before glEnd.
        EXPECT_EQ(calls[5 + 2 * i].args, (std::vector<double>{v.s, v.t}));
        EXPECT_EQ(calls[6 + 2 * i].args, (std::vector<double>{v.x, v.y, v.z}));
    }
    EXPECT_EQ(calls[29].text(), "glEnd()");
    // The opposite translation puts the matrix back, so a following draw starts from the same
    // origin.
    EXPECT_EQ(calls[30].text(), "glTranslatef(-30, -40, 0)");
}

TEST_F(Font, InvalidUtf8IsShownWithReplacementsNotDropped) {
    const KOLVFontString s = font_->render_string("a\xFF"
                                                  "b");
    // The bad byte counts as one character, giving 3 + 1 caret positions. The 12 vertices are
    // those of a and b alone.
    EXPECT_EQ(s.measurements().size(), 4u);
    EXPECT_EQ(s.vertices().size(), 12u);
}

TEST(FontCreation, UnparsableBytesAreAnError) {
    const std::array<unsigned char, 4> tiny{0, 1, 0, 0};
    EXPECT_FALSE(KOLVFont::from_bytes(tiny).ok());
    const std::array<unsigned char, 64> zeros{};
    const auto result = KOLVFont::from_bytes(zeros);
    ASSERT_FALSE(result.ok());
    EXPECT_FALSE(result.error_text().empty());
}

// Carets come from the font itself and need no atlas, so three characters give four positions even
// before build(). Vertices need places in the atlas, which do not exist yet.
TEST(FontCreation, UnbuiltFontPreparesCaretsButNoVertices) {
    auto font = KOLVFont::create();
    ASSERT_TRUE(font.ok());
    const KOLVFontString s = font->render_string("abc");
    EXPECT_TRUE(s.vertices().empty());
    EXPECT_EQ(s.measurements().size(), 4u);
    EXPECT_EQ(font->atlas_size(), (Size{256, 256}));
}

TEST(MainFontSlot, EmptyUntilAFontIsInstalled) {
    MainFontSlot slot;
    EXPECT_FALSE(slot.installed());
    EXPECT_TRUE(slot.render_string("abc").vertices().empty());
    // An empty slot answers with a default string, which has one caret position, and not with the
    // two of a prepared empty text.
    EXPECT_EQ(slot.render_string("abc").measurements(), (std::vector<float>{0.0f}));
    EXPECT_EQ(slot.measure_string("abc"), 0.0f);
    auto font = KOLVFont::create();
    ASSERT_TRUE(font.ok());
    ASSERT_TRUE(font->build().ok());
    slot.install(std::move(font).value());
    EXPECT_TRUE(slot.installed());
    EXPECT_EQ(slot.render_string("abc").vertices().size(), 18u);
    // Measuring through the base type checks that callers who know only TextMeasure reach the
    // installed font.
    const TextMeasure& measure = slot;
    EXPECT_GT(measure.measure_string("abc"), 0.0f);
}

} // namespace
