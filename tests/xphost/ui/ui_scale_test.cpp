// The UI scale: boxels stay the unit of windows and input, while the drawing, the view
// datarefs and screenshots are in the screen's pixels, the scale's number of them per boxel; the
// screen keeps its 1920 x 1080 pixels, so the desktop has fewer boxels at a larger scale.
#include "tests/support/png_image.h"
#include "tests/xphost/ui/ui_fixture.h"

#include "xphost/src/desktop/render.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include <unistd.h>

namespace xphost_ui_test {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
constexpr Pixel RED{255, 0, 0, 255};

// The host's projection makes the window's boxels pixels.
void fill_red(XPLMWindowID id, Recorder&) {
    fill_window(id, 1, 0, 0);
}

std::array<int, 4> viewport() {
    std::array<int, 4> vp{};
    XPLMGetDatavi(XPLMFindDataRef("sim/graphics/view/viewport"), vp.data(), 0, 4);
    return vp;
}

class UiScale : public UiTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        if (!xphost::Render::instance())
            GTEST_SKIP() << "OSMesa cannot make a context here";
        host.windows().set_ui_scale(GetParam());
    }
    Pixel at(int x, int y) {
        xphost::Render::instance()->finish();
        return xphost::Render::instance()->pixel(x, y);
    }
    int px(int boxels) const { return static_cast<int>(std::lround(boxels * GetParam())); }
};

// The viewport dataref is left, bottom, right, top. With the host's viewport away from 0, 0
// it says so; a popped-out window draws with a viewport of its own, where it sits.
class OffsetViewport : public UiTest {
protected:
    OffsetViewport() : UiTest(options()) {}
    static xphost::HostOptions options() {
        xphost::HostOptions o = xphost::HostOptions::bare();
        o.ui_scale = 2.0f;
        o.viewport_x = 300;
        o.viewport_y = 200;
        return o;
    }
};

TEST_F(OffsetViewport, IsLeftBottomRightTopAndAPoppedOutWindowHasItsOwn) {
    if (!xphost::Render::instance())
        GTEST_SKIP() << "OSMesa cannot make a context here";
    EXPECT_EQ(viewport(), (std::array<int, 4>{300, 200, 2220, 1280}));
    static std::array<int, 4> drawn_in{};
    Recorder r;
    r.on_draw = [](XPLMWindowID id, Recorder&) {
        drawn_in = viewport();
        fill_window(id, 1, 0, 0);
    };
    XPLMWindowID id = make_window(r, {100, 300, 300, 100}, xplm_WindowDecorationNone);
    host.run_frame();
    EXPECT_EQ(drawn_in, (std::array<int, 4>{300, 200, 2220, 1280}));
    xphost::Render::instance()->finish();
    // The host's pixels are the viewport's: its corner is pixel 0, 0.
    EXPECT_EQ(xphost::Render::instance()->pixel(200, 200), RED);
    EXPECT_EQ(xphost::Render::instance()->pixel(599, 599), RED);
    EXPECT_NE(xphost::Render::instance()->pixel(600, 600), RED);

    XPLMSetWindowPositioningMode(id, xplm_WindowPopOut, -1);
    host.run_frame();
    EXPECT_EQ(drawn_in, (std::array<int, 4>{500, 400, 900, 800}));
    EXPECT_EQ(viewport(), (std::array<int, 4>{300, 200, 2220, 1280}));
    xphost::Render::instance()->finish();
    EXPECT_EQ(xphost::Render::instance()->pixel(200, 200), RED);
    EXPECT_EQ(xphost::Render::instance()->pixel(599, 599), RED);
}

TEST_P(UiScale, WindowsCoverTheirBoxelsInPixelsOfTheScale) {
    EXPECT_EQ(host.windows().desktop(), (xphost::Rect{0, int(std::lround(1080 / GetParam())),
                                                      int(std::lround(1920 / GetParam())), 0}));
    Recorder r;
    r.on_draw = fill_red;
    make_window(r, {100, 300, 300, 100}, xplm_WindowDecorationNone);
    host.run_frame();
    EXPECT_EQ(xphost::Render::instance()->width(), 1920);
    EXPECT_EQ(xphost::Render::instance()->height(), 1080);
    EXPECT_EQ(at(px(100), px(100)), RED);
    EXPECT_EQ(at(px(300) - 1, px(300) - 1), RED);
    EXPECT_NE(at(px(300), px(200)), RED);
    EXPECT_NE(at(px(100) - 1, px(200)), RED);
    EXPECT_NE(at(px(200), px(300)), RED);
    // Input stays in boxels.
    EXPECT_TRUE(host.windows().mouse_down(299, 299));
    EXPECT_TRUE(r.saw("down 299 299"));
}

TEST_P(UiScale, ViewDatarefsMapBoxelsToThePixelsDrawn) {
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 1920, 1080}));
    float pr[16];
    XPLMGetDatavf(XPLMFindDataRef("sim/graphics/view/projection_matrix"), pr, 0, 16);
    // The projection is in the desktop's boxels, the viewport in the screen's pixels.
    const xphost::Rect& desktop = host.windows().desktop();
    EXPECT_FLOAT_EQ(pr[0], 2.0f / float(desktop.width()));
    EXPECT_FLOAT_EQ(pr[5], 2.0f / float(desktop.height()));

    // A plug-in that clips in pixels from the datarefs clips where the host draws.
    Recorder r;
    r.on_draw = [](XPLMWindowID id, Recorder& rec) {
        std::array<int, 4> vp = viewport();
        int left, top, right, bottom;
        XPLMGetScreenBoundsGlobal(&left, &top, &right, &bottom);
        const float scale = static_cast<float>(vp[2]) / static_cast<float>(right - left);
        const int x = static_cast<int>(std::lround(150 * scale));
        glScissor(x, 0, vp[2], vp[3]);
        glEnable(GL_SCISSOR_TEST);
        fill_red(id, rec);
    };
    make_window(r, {100, 300, 300, 100}, xplm_WindowDecorationNone);
    host.run_frame();
    EXPECT_NE(at(px(150) - 1, px(200)), RED);
    EXPECT_EQ(at(px(150), px(200)), RED);
}

TEST_P(UiScale, ScreenshotsAreAtThePixelSize) {
    Recorder r;
    r.on_draw = fill_red;
    make_window(r, {0, 100, 50, 0}, xplm_WindowDecorationNone);
    // One per process and scale: test processes running at the same time share the folder.
    const std::string name =
        "xphost_ui_scale_" + std::to_string(getpid()) + "_" + std::to_string(px(10));
    auto dir = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    std::string out;
    ASSERT_TRUE(run("frames 1\nscreenshot " + name + "/shot.png\n", &out)) << out;
    const twk_test::PngImage png = twk_test::read_png(dir / "shot.png");
    ASSERT_EQ(std::pair(png.width, png.height), std::pair(1920, 1080));
    EXPECT_EQ(png.at_desktop(px(50) - 1, px(100) - 1), RED);
    EXPECT_NE(png.at_desktop(px(50), px(100)), RED);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Scales, UiScale, ::testing::Values(1.0f, 1.5f, 2.0f));

TEST(UiScaleOption, TheHostStartsAtTheScaleItIsGiven) {
    xphost::HostOptions options = xphost::HostOptions::bare();
    options.ui_scale = 2.0f;
    xphost::Host host(options);
    EXPECT_EQ(host.windows().ui_scale(), 2.0f);
    int left, top, right, bottom;
    XPLMGetScreenBoundsGlobal(&left, &top, &right, &bottom);
    EXPECT_EQ((std::array<int, 4>{left, top, right, bottom}), (std::array<int, 4>{0, 540, 960, 0}));
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 1920, 1080}));
}

TEST(UiScaleOption, ScalesNoScreenRunsAreTakenAsOne) {
    xphost::Host host(xphost::HostOptions::bare());
    // 100 pixels per boxel would ask for an 80 GB buffer.
    for (float scale : {100.0f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        host.windows().set_ui_scale(scale);
        EXPECT_EQ(host.windows().ui_scale(), 1.0f) << scale;
        EXPECT_EQ(host.windows().desktop(), (xphost::Rect{0, 1080, 1920, 0}));
    }
    host.windows().set_ui_scale(1.5f);
    EXPECT_EQ(host.windows().desktop(), (xphost::Rect{0, 720, 1280, 0}));
    EXPECT_EQ(viewport(), (std::array<int, 4>{0, 0, 1920, 1080}));
}

} // namespace
} // namespace xphost_ui_test
