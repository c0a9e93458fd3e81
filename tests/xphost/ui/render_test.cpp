// Drawing: windows land at their desktop place, the title bar is the host's, the view datarefs
// let a plug-in clip in pixels, and screenshots are the desktop the right way up.
#include "tests/support/png_image.h"
#include "tests/xphost/ui/ui_fixture.h"

#include "xphost/src/desktop/render.h"

#include <GL/gl.h>

#include <array>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace xphost_ui_test {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
constexpr Pixel RED{255, 0, 0, 255};
constexpr Pixel GREEN{0, 255, 0, 255};

// A boxel point to window pixels through the view datarefs, as a plug-in clipping its drawing
// does.
std::pair<int, int> to_pixels(float x, float y) {
    float mv[16], pr[16];
    int vp[4];
    XPLMGetDatavf(XPLMFindDataRef("sim/graphics/view/modelview_matrix"), mv, 0, 16);
    XPLMGetDatavf(XPLMFindDataRef("sim/graphics/view/projection_matrix"), pr, 0, 16);
    XPLMGetDatavi(XPLMFindDataRef("sim/graphics/view/viewport"), vp, 0, 4);
    float in[4] = {x, y, 0, 1}, eye[4], clip[4];
    for (int row = 0; row < 4; ++row) {
        eye[row] = 0;
        for (int col = 0; col < 4; ++col)
            eye[row] += mv[col * 4 + row] * in[col];
    }
    for (int row = 0; row < 4; ++row) {
        clip[row] = 0;
        for (int col = 0; col < 4; ++col)
            clip[row] += pr[col * 4 + row] * eye[col];
    }
    return {static_cast<int>((clip[0] / clip[3] * 0.5f + 0.5f) * vp[2] + vp[0]),
            static_cast<int>((clip[1] / clip[3] * 0.5f + 0.5f) * vp[3] + vp[1])};
}

class RenderTest : public UiTest {
protected:
    void SetUp() override {
        if (!xphost::Render::instance())
            GTEST_SKIP() << "OSMesa cannot make a context here";
    }
    Pixel at(int x, int y) {
        xphost::Render::instance()->finish();
        return xphost::Render::instance()->pixel(x, y);
    }
};

TEST_F(RenderTest, AWindowDrawsAtItsPlaceUnderTheHostsTitleBar) {
    Recorder r;
    r.on_draw = [](XPLMWindowID id, Recorder&) { fill_window(id, 1, 0, 0); };
    XPLMWindowID id = make_window(r, {200, 700, 600, 400});
    XPLMSetWindowTitle(id, "WWWWWWWW");
    host.run_frame();
    EXPECT_EQ(r.caller, plugin);
    EXPECT_EQ(at(200, 400), RED);
    EXPECT_EQ(at(599, 699), RED);
    EXPECT_NE(at(600, 550), RED);
    EXPECT_NE(at(400, 700), RED);

    // The title bar: one colour where there is no text, unlike the desktop beside it, and the
    // title's text in it.
    Pixel bar = at(560, 702);
    EXPECT_NE(bar, at(100, 702));
    EXPECT_EQ(at(500, 721), bar);
    int text_pixels = 0;
    for (int x = 200; x < 400; ++x)
        for (int y = 700; y < 724; ++y)
            text_pixels += at(x, y) != bar;
    EXPECT_GT(text_pixels, 50);

    // Hidden windows are not drawn at all.
    XPLMSetWindowIsVisible(id, 0);
    host.run_frame();
    EXPECT_EQ(at(400, 550), at(100, 550));
    EXPECT_EQ(at(560, 702), at(100, 702));
}

TEST_F(RenderTest, TheViewDatarefsLetAPluginClipInPixels) {
    Recorder r;
    r.on_draw = [](XPLMWindowID id, Recorder&) {
        int left, top, right, bottom;
        XPLMGetWindowGeometry(id, &left, &top, &right, &bottom);
        auto [x1, y1] = to_pixels(static_cast<float>(left), static_cast<float>(bottom));
        auto [x2, y2] = to_pixels(static_cast<float>((left + right) / 2), static_cast<float>(top));
        glScissor(x1, y1, x2 - x1, y2 - y1);
        glEnable(GL_SCISSOR_TEST);
        fill_window(id, 0, 1, 0);
        // Left on: as in the simulator, the next drawer finds it.
    };
    Recorder next;
    next.on_draw = [](XPLMWindowID id, Recorder&) { fill_window(id, 1, 0, 0); };
    Recorder careful;
    careful.on_draw = [](XPLMWindowID id, Recorder&) {
        glDisable(GL_SCISSOR_TEST);
        fill_window(id, 1, 0, 0);
    };
    make_window(r, {100, 300, 300, 100});
    make_window(next, {1000, 300, 1200, 100});
    make_window(careful, {1300, 300, 1500, 100});
    host.run_frame();
    // Float rounding and the truncation to pixels may lose the last column or row.
    EXPECT_EQ(at(100, 100), GREEN);
    EXPECT_EQ(at(198, 298), GREEN);
    EXPECT_NE(at(201, 200), GREEN);
    EXPECT_NE(at(299, 200), GREEN);
    EXPECT_NE(at(1100, 200), RED);
    EXPECT_EQ(at(1400, 200), RED);
}

// XPLMSetGraphicsState switches blending on without choosing the function: a drawer that
// blends and does not set it gets the last drawer's.
TEST_F(RenderTest, TheGraphicsStateLeavesTheBlendFunctionAsTheLastDrawerLeftIt) {
    Recorder replacing, next;
    replacing.on_draw = [](XPLMWindowID id, Recorder&) {
        fill_window(id, 0, 0, 1);
        glBlendFunc(GL_ONE, GL_ZERO);
    };
    next.on_draw = [](XPLMWindowID id, Recorder&) { fill_window(id, 1, 0, 0, 0.5f); };
    make_window(replacing, {100, 300, 300, 100}, xplm_WindowDecorationNone);
    make_window(next, {1000, 300, 1200, 100}, xplm_WindowDecorationNone);
    host.run_frame();
    // Not blended over the sky: the source as it is.
    EXPECT_EQ(at(1100, 200)[0], 255);
    EXPECT_EQ(at(1100, 200)[1], 0);
}

TEST_F(RenderTest, AScreenshotIsTheDesktopTopRowFirst) {
    Recorder r;
    r.on_draw = [](XPLMWindowID id, Recorder&) { fill_window(id, 1, 0, 0); };
    make_window(r, {0, 100, 50, 0}, xplm_WindowDecorationNone);
    // One per process: test processes running at the same time share the temporary folder.
    const std::string name = "xphost_ui_screenshot_" + std::to_string(getpid());
    auto dir = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    std::string out;
    ASSERT_TRUE(run("frames 1\nscreenshot " + name + "/shot.png\n", &out)) << out;
    const twk_test::PngImage png = twk_test::read_png(dir / "shot.png");
    ASSERT_FALSE(png.empty());
    ASSERT_EQ(std::pair(png.width, png.height), std::pair(1920, 1080));
    EXPECT_EQ(png.at(10, 1079), RED);
    EXPECT_NE(png.at(10, 0), RED);
    EXPECT_EQ(png.at(1900, 10)[3], 255);
    std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, AScreenshotOfPartOfTheDesktopHoldsOnlyThatPart) {
    Recorder r;
    r.on_draw = [](XPLMWindowID id, Recorder&) { fill_window(id, 1, 0, 0); };
    make_window(r, {0, 100, 50, 0}, xplm_WindowDecorationNone);
    // One per process: test processes running at the same time share the temporary folder.
    const std::string name = "xphost_ui_part_" + std::to_string(getpid());
    auto dir = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    std::string out;
    // Left, top, right, bottom; a part off the desktop is clamped to it.
    ASSERT_TRUE(run("frames 1\nscreenshot " + name + "/part.png 40 120 60 -10\n", &out)) << out;
    const twk_test::PngImage png = twk_test::read_png(dir / "part.png");
    ASSERT_EQ(std::pair(png.width, png.height), std::pair(20, 120));
    EXPECT_EQ(png.at(0, 119), RED);
    EXPECT_EQ(png.at(9, 20), RED);
    EXPECT_NE(png.at(10, 119), RED);
    EXPECT_NE(png.at(0, 10), RED);
    EXPECT_FALSE(run("screenshot xphost_ui_part/none.png 3000 120 3100 0\n", &out));
    EXPECT_FALSE(run("screenshot xphost_ui_part/bad.png 1 2 3\n", &out));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace xphost_ui_test
