// A scroll container drawn by the host with real OpenGL: screenshots show the scrolled contents
// inside the container, the thumb on the bar, and every other pixel as it was with no contents.
#include "kolv/src/gl.h"
#include "kolv/src/sim/xplm_scope.h"
#include "kolv/src/xplane_ui/clip.h"
#include "kolv/src/xplane_ui/draw_basic.h"
#include "kolv/src/xplane_ui/scroll_container.h"
#include "kolv/src/xplane_ui/style.h"
#include "kolv/src/xplane_ui/widgets/leaf_widget.h"
#include "kolv/src/xplane_ui/widgets/spacer.h"
#include "kolv/src/xplane_ui/window.h"
#include "tests/support/png_image.h"
#include "tests/xphost/ui/ui_fixture.h"
#include "xphost/src/desktop/render.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include <unistd.h>

namespace xphost_ui_test {
namespace {

using twk_test::PngImage;
using twk_test::Rgba;

constexpr std::array<std::array<std::uint8_t, 3>, 10> BAND_COLOURS{{{255, 0, 0},
                                                                    {0, 255, 0},
                                                                    {0, 0, 255},
                                                                    {255, 255, 0},
                                                                    {255, 0, 255},
                                                                    {0, 255, 255},
                                                                    {255, 128, 0},
                                                                    {128, 0, 255},
                                                                    {0, 128, 64},
                                                                    {128, 64, 0}}};

// Bands 100 boxels high, each of its own colour, from the top of its bounds down; always drawn
// whole, so only the clip keeps them inside the container.
class Bands : public kolv::LeafWidget {
public:
    static constexpr int HEIGHT = 100;

    kolv::Size get_minimum_size() const override {
        return {50, static_cast<std::uint32_t>(HEIGHT * BAND_COLOURS.size())};
    }
    void draw(kolv::Rect) override {
        const kolv::RectF b = bounds_.cast<float>();
        for (std::size_t i = 0; i < BAND_COLOURS.size(); ++i) {
            const auto [r, g, blue] = BAND_COLOURS[i];
            const float top = b.top - static_cast<float>(i * HEIGHT);
            kolv::draw_rect({b.left, top, b.right, top - HEIGHT},
                            kolv::color_3f_from_hex(r, g, blue));
        }
    }
    std::string describe() const override { return "Bands"; }
};

// The host's UI scale, where its viewport starts in the GL window (pixels), and whether the
// window is popped out (a window of its own, drawn with a viewport where it sits).
struct HostView {
    float ui_scale = 1.0f;
    int viewport_x = 0;
    int viewport_y = 0;
    bool popped_out = false;
};

std::ostream& operator<<(std::ostream& out, const HostView& v) {
    return out << "scale " << v.ui_scale << " viewport at " << v.viewport_x << ", " << v.viewport_y
               << (v.popped_out ? " popped out" : "");
}

xphost::HostOptions host_at(const HostView& view) {
    xphost::HostOptions options = xphost::HostOptions::bare();
    options.ui_scale = view.ui_scale;
    options.viewport_x = view.viewport_x;
    options.viewport_y = view.viewport_y;
    return options;
}

bool near(Rgba pixel, std::array<std::uint8_t, 3> rgb) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(pixel[i]) - int(rgb[i])) > 1)
            return false;
    return true;
}

std::string text(Rgba p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// middle, expanding and filling, between two empty margins of the given size along axis.
std::shared_ptr<kolv::SingleAxisLayoutContainer>
between_margins(kolv::LayoutAxis axis, kolv::Size margin, std::shared_ptr<kolv::Widget> middle) {
    auto spacer = std::make_shared<kolv::SpacerWidget>();
    spacer->set_min_size(margin);
    auto line = std::make_shared<kolv::SingleAxisLayoutContainer>(axis);
    line->add(spacer, false, false);
    line->add(std::move(middle), true, true);
    line->add(spacer, false, false);
    return line;
}

class ScrolledContainerClips : public UiTest, public ::testing::WithParamInterface<HostView> {
protected:
    ScrolledContainerClips() : UiTest(host_at(GetParam())) {}

    kolv::sim::XplmScope sdk;

    void SetUp() override {
        if (xphost::Render::instance() == nullptr)
            GTEST_SKIP() << "OSMesa cannot make a context here";
        std::filesystem::remove_all(shot_dir());
        as_plugin([&] {
            kolv::gl::load_gl_functions();
            container = kolv::ScrollContainer::create();
            // Margins all round, so there is window beside, above and below the container.
            auto row = between_margins(kolv::LayoutAxis::Horizontal, {40, 0}, container);
            auto root = between_margins(kolv::LayoutAxis::Vertical, {0, 60}, row);
            window = std::make_unique<kolv::Window>();
            window->set_top_level_widget(root);
            // Small enough for the desktop of a 1080-pixel screen at UI scale 2.
            int left = 0, top = 0, right = 0, bottom = 0;
            XPLMGetScreenBoundsGlobal(&left, &top, &right, &bottom);
            origin = {left, bottom};
            window->set_bounds({left + 100, bottom + 450, left + 400, bottom + 50});
            if (GetParam().popped_out)
                XPLMSetWindowPositioningMode(window->window_id(), xplm_WindowPopOut, -1);
        });
        frame();
        ASSERT_EQ(container->get_bounds(), (kolv::Rect{origin.first + 150, origin.second + 380,
                                                       origin.first + 350, origin.second + 120}));
        reference = screenshot("empty.png");
        ASSERT_FALSE(reference.empty());
    }

    void TearDown() override {
        if (window)
            as_plugin([&] { window.reset(); });
        if (!HasFailure())
            std::filesystem::remove_all(shot_dir());
    }

    // What the plug-in's frame driver does for the window, then the host's frame.
    void frame() {
        as_plugin([&] {
            window->resize_check();
            if (window->has_layout_changed())
                window->recompute_layout();
        });
        host.run_frame();
    }

    // One per process and scale: test processes running at the same time share the temporary
    // folder.
    std::string shot_folder() const {
        const HostView& v = GetParam();
        return "xphost_ui_scroll_" + std::to_string(getpid()) + "_" +
               std::to_string(std::lround(v.ui_scale * 100)) + "_" + std::to_string(v.viewport_x) +
               "_" + std::to_string(v.viewport_y) + (v.popped_out ? "_out" : "");
    }
    std::filesystem::path shot_dir() const {
        return std::filesystem::path(::testing::TempDir()) / shot_folder();
    }

    PngImage screenshot(const std::string& name) {
        std::string out;
        EXPECT_TRUE(run("screenshot " + shot_folder() + "/" + name + "\n", &out)) << out;
        return twk_test::read_png(shot_dir() / name);
    }

    // The screenshot's pixel box of a boxel rectangle, through the host's view datarefs: they
    // give pixels of the GL window, the shot holds the viewport's part of it.
    static kolv::PixelBox pixels_of(kolv::Rect r) {
        const kolv::PixelBox b = kolv::project_to_window_pixels(r.cast<float>());
        const int x = GetParam().viewport_x;
        const int y = GetParam().viewport_y;
        return {b.x1 - x, b.y1 - y, b.x2 - x, b.y2 - y};
    }
    // The shot's pixel at the middle of boxel (x, y).
    static Rgba at(const PngImage& png, int x, int y) {
        const kolv::PixelBox b = pixels_of({x, y + 1, x + 1, y});
        return png.at_desktop((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    }

    // Outside the container every pixel is the reference's, the bar's strip away from the thumb
    // included; inside, every sampled boxel shows the band content space puts there.
    void expect_clipped_at(const PngImage& shot, std::int32_t d) {
        ASSERT_EQ(container->scroll_distance(), d);
        ASSERT_EQ(std::pair(shot.width, shot.height), std::pair(reference.width, reference.height));
        const kolv::Rect view = container->get_bounds();
        const kolv::Rect bar = container->scroll_bar().bounds();
        const kolv::PixelBox box = pixels_of(view);
        int changed = 0;
        std::string first;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                if (x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2)
                    continue;
                if (shot.at_desktop(x, y) != reference.at_desktop(x, y) && changed++ == 0)
                    first = std::to_string(x) + " " + std::to_string(y);
            }
        EXPECT_EQ(changed, 0) << "first changed pixel outside the container at " << first;

        for (int y = view.bottom; y < view.top; y += 7)
            for (int x : {view.left, (view.left + bar.left) / 2, bar.left - 1}) {
                const int from_top = view.top - (y - d) - 1;
                const auto band = BAND_COLOURS[static_cast<std::size_t>(from_top / Bands::HEIGHT)];
                const Rgba p = at(shot, x, y);
                EXPECT_TRUE(near(p, band)) << "boxel " << x << " " << y << " shows " << text(p);
            }

        // The thumb's middle under the position the distance gives; the strip clear around it.
        const float fraction = container->scroll_bar().scroll_fraction();
        const int middle = static_cast<int>(
            std::lround(bar.top - kolv::VerticalScrollBar::THUMB_HEIGHT / 2.0 -
                        (bar.top - bar.bottom - kolv::VerticalScrollBar::THUMB_HEIGHT) * fraction));
        const kolv::Color3f thumb = kolv::get_chrome_colors().scroll_bar_thumb;
        const std::array<std::uint8_t, 3> thumb_rgb{
            static_cast<std::uint8_t>(std::lround(thumb.r * 255)),
            static_cast<std::uint8_t>(std::lround(thumb.g * 255)),
            static_cast<std::uint8_t>(std::lround(thumb.b * 255))};
        const int bar_x = (bar.left + bar.right) / 2;
        EXPECT_TRUE(near(at(shot, bar_x, middle), thumb_rgb)) << text(at(shot, bar_x, middle));
        for (int y : {middle - 25, middle + 25}) {
            if (y > bar.bottom && y < bar.top) {
                EXPECT_EQ(at(shot, bar_x, y), at(reference, bar_x, y)) << y;
            }
        }
    }

    // The desktop's lower-left corner in boxels.
    std::pair<int, int> origin;
    std::shared_ptr<kolv::ScrollContainer> container;
    std::unique_ptr<kolv::Window> window;
    PngImage reference;
};

TEST_P(ScrolledContainerClips, ByTheWheelAndByAThumbDragThatLeavesTheBar) {
    auto bands = std::make_shared<Bands>();
    as_plugin([&] { container->set_contents(bands); });
    frame();
    ASSERT_TRUE(container->scroll_bar_visible());
    expect_clipped_at(screenshot("start.png"), 0);

    const kolv::Rect view = container->get_bounds();
    EXPECT_TRUE(
        host.windows().wheel((view.left + view.right) / 2, (view.top + view.bottom) / 2, -20));
    frame();
    expect_clipped_at(screenshot("wheel.png"), 160);

    // Pressed on the thumb (160 of 740 down a travel of 240), dragged off the bar and below the
    // window, released there.
    const kolv::Rect bar = container->scroll_bar().bounds();
    EXPECT_TRUE(host.windows().mouse_down(bar.left + 5, bar.top - 62));
    EXPECT_EQ(container->scroll_distance(), 160);
    host.windows().mouse_drag(view.left + 50, origin.second + 20);
    host.windows().mouse_up(view.left + 50, origin.second + 20);
    frame();
    expect_clipped_at(screenshot("dragged.png"), 740);
    EXPECT_EQ(bar, container->scroll_bar().bounds());
}

INSTANTIATE_TEST_SUITE_P(UiScales, ScrolledContainerClips,
                         ::testing::Values(HostView{1.0f}, HostView{1.5f}, HostView{2.0f}));
INSTANTIATE_TEST_SUITE_P(OffsetViewports, ScrolledContainerClips,
                         ::testing::Values(HostView{1.0f, 300, 200}, HostView{1.5f, 301, 157},
                                           HostView{2.0f, 0, 0, true},
                                           HostView{1.0f, 40, 90, true}));

} // namespace
} // namespace xphost_ui_test
