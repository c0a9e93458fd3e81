// The drawing primitives' exact call sequences, the palettes and the GL loader.
#include "kolv/src/gl.h"
#include "kolv/src/xplane_ui/draw_basic.h"
#include "tests/support/log_capture.h"
#include "tests/support/memory_services.h"
#include "tests/support_gl/recording_gl.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kolv;
using twk_test::recorded_gl_texts;

namespace {

// Runs the drawing primitives against a recording GL and compares the recorded calls, as text or
// as structured records, with exact expectations; the later tests check the palettes and the
// function loader. The recording is shared by the process, so the fixture empties it before each
// primitive test. The shadow tests read it through shadow_vertices, which pairs positions with the
// alpha in force. The loader test swaps the function table and has to load it again before it
// ends.
class DrawBasic : public ::testing::Test {
protected:
    void SetUp() override { twk_test::clear_recorded_gl_calls(); }
};

const std::string UNTEXTURED = "XPLMSetGraphicsState(0, 0, 0, 0, 1, 0, 0)";

// Rect is left, top, right, bottom, and 6 is GL_TRIANGLE_FAN, so {10, 50, 30, 20} starts at (30,
// 50) and runs clockwise to (10, 50).
TEST_F(DrawBasic, RectIsAFanFromTheTopRightCorner) {
    draw_rect({10, 50, 30, 20}, {1, 0, 0});
    EXPECT_EQ(
        recorded_gl_texts(),
        (std::vector<std::string>{UNTEXTURED, "glColor3f(1, 0, 0)", "glBegin(6)",
                                  "glVertex3f(30, 50, 0)", "glVertex3f(30, 20, 0)",
                                  "glVertex3f(10, 20, 0)", "glVertex3f(10, 50, 0)", "glEnd()"}));
}

// Each corner is cut by three points, 4 in along one edge, 1 in from both, and 4 in along the
// other: (196, 100), (199, 99), (200, 96). The first rim point comes again at the end, as a fan
// does not close itself.
TEST_F(DrawBasic, RoundRectIsAFanFromTheCentreWithBevelledCorners) {
    draw_round_rect({0, 100, 200, 0}, {0, 1, 0});
    EXPECT_EQ(recorded_gl_texts(),
              (std::vector<std::string>{
                  UNTEXTURED, "glColor3f(0, 1, 0)", "glBegin(6)", "glVertex3f(100, 50, 0)",
                  "glVertex3f(196, 100, 0)", "glVertex3f(199, 99, 0)", "glVertex3f(200, 96, 0)",
                  "glVertex3f(200, 4, 0)", "glVertex3f(199, 1, 0)", "glVertex3f(196, 0, 0)",
                  "glVertex3f(4, 0, 0)", "glVertex3f(1, 1, 0)", "glVertex3f(0, 4, 0)",
                  "glVertex3f(0, 96, 0)", "glVertex3f(1, 99, 0)", "glVertex3f(4, 100, 0)",
                  "glVertex3f(196, 100, 0)", "glEnd()"}));
}

TEST_F(DrawBasic, NarrowRoundRectStillEmitsEveryVertex) {
    draw_round_rect({0, 20, 6, 0}, {0, 0, 1});
    const auto texts = recorded_gl_texts();
    // One centre, twelve corner points and the repeated first point make 14. A width of 6 is less
    // than two corner insets of 4, so the corners overlap and the count alone is checked.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.starts_with("glVertex3f"); }),
              14);
}

struct ShadowVertex {
    double x;
    double y;
    double alpha;
    bool operator==(const ShadowVertex&) const = default;
};

// The shadow's vertices with the alpha each was coloured with.
std::vector<ShadowVertex> shadow_vertices() {
    std::vector<ShadowVertex> out;
    double alpha = -1;
    for (const auto& call : twk_test::recorded_gl_calls()) {
        if (call.function == "glColor4f")
            alpha = call.args[3];
        if (call.function == "glVertex3f")
            out.push_back({call.args[0], call.args[1], alpha});
    }
    return out;
}

TEST_F(DrawBasic, BoxShadowFadesOutwardOverItsWidth) {
    draw_box_shadow({0, 100, 100, 0}, {0, 0, 0, 0.5}, 10);
    const auto texts = recorded_gl_texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], UNTEXTURED);
    EXPECT_EQ(texts[1], "glBegin(4)");
    EXPECT_EQ(texts.back(), "glEnd()");
    const auto v = shadow_vertices();
    // Three rows of three quads, each of two triangles: 9 * 6 = 54 vertices, 18 to a row.
    ASSERT_EQ(v.size(), 54u);
    // Top row: only the lower edge of its middle quad and the lower inner corners are coloured.
    const std::vector<ShadowVertex> top_row{
        {0, 100, 0},  {10, 100, 0},  {0, 90, 0},    {0, 90, 0},    {10, 100, 0},  {10, 90, 0.5},
        {10, 100, 0}, {90, 100, 0},  {10, 90, 0.5}, {10, 90, 0.5}, {90, 100, 0},  {90, 90, 0.5},
        {90, 100, 0}, {100, 100, 0}, {90, 90, 0.5}, {90, 90, 0.5}, {100, 100, 0}, {100, 90, 0},
    };
    EXPECT_EQ(std::vector<ShadowVertex>(v.begin(), v.begin() + 18), top_row);
    // The middle of the middle row is solid.
    const std::vector<ShadowVertex> centre{{10, 90, 0.5}, {90, 90, 0.5}, {10, 10, 0.5},
                                           {10, 10, 0.5}, {90, 90, 0.5}, {90, 10, 0.5}};
    // The first 18 vertices are the top row and the next 6 the left quad of the middle row, so the
    // centre quad is 24 to 29.
    EXPECT_EQ(std::vector<ShadowVertex>(v.begin() + 24, v.begin() + 30), centre);
    // The bottom row fades to nothing at the bottom edge.
    for (std::size_t i = 36; i < 54; ++i) {
        if (v[i].y == 0) {
            EXPECT_EQ(v[i].alpha, 0) << i;
        }
    }
}

// With no width the surrounding quads collapse but are still emitted, so the centre keeps its
// indices and covers the whole rectangle.
TEST_F(DrawBasic, ZeroWidthShadowLeavesOnlyTheSolidMiddle) {
    draw_box_shadow({0, 50, 80, 0}, {0, 0, 0, 0.1f}, 0);
    const auto v = shadow_vertices();
    ASSERT_EQ(v.size(), 54u);
    for (std::size_t i = 24; i < 30; ++i) {
        // 0.1f widened to double is not 0.1, so the comparison goes back to float.
        EXPECT_FLOAT_EQ(static_cast<float>(v[i].alpha), 0.1f);
        EXPECT_TRUE(v[i].x == 0 || v[i].x == 80);
        EXPECT_TRUE(v[i].y == 0 || v[i].y == 50);
    }
}

struct VersionCase {
    int version;
    ChromeStyle style;
};

TEST(ChromeStyle, ChosenByHostVersionAndLogged) {
    // 11000 and 11999 give XP11, while 12000 and also 10500, below that range, give XP12.
    const VersionCase cases[] = {{11999, ChromeStyle::XP11},
                                 {11000, ChromeStyle::XP11},
                                 {12000, ChromeStyle::XP12},
                                 {10500, ChromeStyle::XP12}};
    twk_test::MemoryServices sim;
    const kolv::sim::ServicesScope installed{sim};
    for (const auto& c : cases) {
        twk_test::clear_captured_log();
        sim.simulator_version = c.version;
        EXPECT_EQ(guess_from_xp_version(), c.style) << c.version;
        EXPECT_EQ(twk_test::captured_log_lines(),
                  (std::vector<std::string>{"XP version: " + std::to_string(c.version) +
                                            ", XPLM version: 410, host id: 1\n"}));
    }
}

TEST(ChromeStyle, PalettesDifferWhereTheHostsDo) {
    EXPECT_EQ(chrome_colors_for(ChromeStyle::XP11).primary_button, color_3f_from_hex(0, 122, 186));
    EXPECT_EQ(chrome_colors_for(ChromeStyle::XP12).primary_button, color_3f_from_hex(2, 129, 179));
    EXPECT_EQ(chrome_colors_for(ChromeStyle::XP12).secondary_button_disabled,
              color_3f_from_hex(255, 255, 255));
    // Channels are divided by 255, so 51 becomes 0.2.
    EXPECT_EQ(color_3f_from_hex(255, 0, 51), (Color3f{1.0f, 0.0f, 0.2f}));
}

TEST(GlLoader, MissingFunctionsAreLoggedAndTheirCallsDoNothing) {
    twk_test::clear_captured_log();
    std::vector<std::string> asked;
    gl::load_gl_functions([&](const char* name) -> void* {
        asked.emplace_back(name);
        // dlsym with RTLD_DEFAULT finds symbols already loaded in the test process; glScissor is
        // refused to stand for a host that lacks it.
        return asked.back() == "glScissor" ? nullptr : dlsym(RTLD_DEFAULT, name);
    });
    // Only what the toolkit calls: a lookup nothing uses would log an error on a host without it.
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "glBegin", "glEnd", "glVertex3f", "glColor3f", "glColor4f", "glTexCoord2f",
                         "glTranslatef", "glLineWidth", "glBlendFunc", "glEnable", "glDisable",
                         "glScissor", "glIsEnabled", "glGetIntegerv", "glTexImage2D",
                         "glTexParameteri", "glDeleteTextures"}));
    EXPECT_EQ(twk_test::captured_log_lines(),
              (std::vector<std::string>{"Tarnwick:ERROR - When loading OpenGL function glScissor, "
                                        "a null pointer was returned\n"}));
    twk_test::clear_recorded_gl_calls();
    // With no function behind it the scissor call records nothing, while enable still gets through
    // with 3089, GL_SCISSOR_TEST.
    gl::scissor(1, 2, 3, 4);
    gl::enable(gl::SCISSOR_TEST);
    EXPECT_EQ(recorded_gl_texts(), (std::vector<std::string>{"glEnable(3089)"}));
    // Loads the table with the default lookup, so that code run later in the process does not keep
    // a missing glScissor.
    gl::load_gl_functions();
}

} // namespace
