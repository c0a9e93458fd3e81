// Text drawn by the stand-in host's real OpenGL at UI scales 1, 1.5 and 2: every glyph one texel
// to one pixel, nothing beside a glyph but the background, stems crisp, the atlas made anew
// when the scale changes, and scrolled text the same pixels as unscrolled text, moved.
#include "kolv/src/gl.h"
#include "kolv/src/sim/xplm_scope.h"
#include "kolv/src/xplane_ui/clip.h"
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/layout_container.h"
#include "kolv/src/xplane_ui/pixel_grid.h"
#include "kolv/src/xplane_ui/scroll_container.h"
#include "kolv/src/xplane_ui/widgets/leaf_widget.h"
#include "kolv/src/xplane_ui/widgets/spacer.h"
#include "kolv/src/xplane_ui/window.h"
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/plugins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

namespace {

// Off whole boxels, and clear of the window's edges.
constexpr float TEXT_X = 10.3f;
constexpr float TEXT_Y = -10.6f;

// Draws one prepared string near its top-left corner and notes the grid it was drawn on.
class StringWidget : public kolv::LeafWidget {
public:
    kolv::KOLVFontString text;
    std::optional<kolv::PixelGrid> grid;

    kolv::Size get_minimum_size() const override { return {300, 70}; }
    void draw(kolv::Rect) override {
        grid = kolv::current_pixel_grid();
        text.render({1, 1, 1}, static_cast<float>(bounds_.left) + TEXT_X,
                    static_cast<float>(bounds_.top) + TEXT_Y);
    }
    std::string describe() const override { return "StringWidget"; }
};

// The host's UI scale, and where its viewport starts in the GL window (pixels).
struct HostView {
    float ui_scale = 1.0f;
    int viewport_x = 0;
    int viewport_y = 0;
};

std::ostream& operator<<(std::ostream& out, const HostView& v) {
    return out << "scale " << v.ui_scale << " viewport at " << v.viewport_x << ", " << v.viewport_y;
}

const auto AT_ORIGIN = ::testing::Values(HostView{1.0f}, HostView{1.5f}, HostView{2.0f});
// A viewport away from 0, 0 (a popped-out window, a view inside a larger window).
const auto OFF_ORIGIN =
    ::testing::Values(HostView{1.0f, 300, 200}, HostView{1.5f, 301, 157}, HostView{2.0f, 33, 64});

xphost::HostOptions host_at(const HostView& view) {
    xphost::HostOptions options = xphost::HostOptions::bare();
    options.ui_scale = view.ui_scale;
    options.viewport_x = view.viewport_x;
    options.viewport_y = view.viewport_y;
    return options;
}

using Pixel = std::array<std::uint8_t, 4>;

class CrispText : public ::testing::TestWithParam<HostView> {
protected:
    template <class F> void as_plugin(F&& f) { host.call_as(plugin, f); }

    void SetUp() override {
        if (xphost::Render::instance() == nullptr)
            GTEST_SKIP() << "OSMesa cannot make a context here";
        as_plugin([&] {
            kolv::gl::load_gl_functions();
            auto created = kolv::KOLVFont::create();
            ASSERT_TRUE(created.ok());
            font.emplace(std::move(created).value());
            ASSERT_TRUE(font->build().ok());
            widget->text = font->render_string("Tarnwick 2.0.1\n0.625 |Il T0");
            window = std::make_shared<kolv::Window>();
            auto root =
                std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
            add_contents(*root);
            window->set_top_level_widget(root);
            window->set_window_size(320, 90);
            window->set_window_centered();
        });
        frame();
    }

    void frame() {
        as_plugin([&] {
            window->resize_check();
            if (window->has_layout_changed())
                window->recompute_layout();
        });
        host.run_frame();
        host.run_frame();
        xphost::Render::instance()->finish();
    }

    // What the window shows: the string alone.
    virtual void add_contents(kolv::SingleAxisLayoutContainer& root) {
        root.add(widget, false, false);
    }

    // At (x, y) of the GL window: the host's pixels are of its viewport alone.
    Pixel pixel(int x, int y) const {
        return xphost::Render::instance()->pixel(x - GetParam().viewport_x,
                                                 y - GetParam().viewport_y);
    }

    // The glyph rectangles drawn, in window pixels (x0, y0 inclusive; x1, y1 exclusive).
    struct Quad {
        int x0, y0, x1, y1;
        kolv::RectF uv;
    };
    std::vector<Quad> quads() const {
        const auto& v = widget->text.vertices();
        const kolv::PixelGrid g = *widget->grid;
        const auto origin = g.snap(static_cast<float>(widget->get_bounds().left) + TEXT_X,
                                   static_cast<float>(widget->get_bounds().top) + TEXT_Y);
        std::vector<Quad> out;
        for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
            auto px = [&](float b, float o, float s, float off) {
                return static_cast<int>(std::lround((b + o) * s + off));
            };
            out.push_back({px(v[i].x, origin[0], g.scale_x, g.offset_x),
                           px(v[i + 2].y, origin[1], g.scale_y, g.offset_y),
                           px(v[i + 1].x, origin[0], g.scale_x, g.offset_x),
                           px(v[i].y, origin[1], g.scale_y, g.offset_y),
                           {v[i].s, v[i].t, v[i + 4].s, v[i + 4].t}});
        }
        return out;
    }

    // The coverage the atlas holds for the texel drawn at pixel (x, y) of a quad.
    int coverage(const Quad& q, int x, int y) const {
        const kolv::Size size = font->atlas_size();
        const int tx = static_cast<int>(std::lround(q.uv.left * size.width)) + (x - q.x0);
        const int ty = static_cast<int>(std::lround(q.uv.top * size.height)) + (q.y1 - 1 - y);
        return font->atlas_pixels()[(std::size_t(ty) * size.width + std::size_t(tx)) * 4 + 3];
    }

    xphost::Host host{host_at(GetParam())};
    kolv::sim::XplmScope sdk;
    XPLMPluginID plugin = host.plugins().add_fake(
        {.name = "Tarnwick", .path = "tw.xpl", .signature = "test.tw", .description = ""});
    std::optional<kolv::KOLVFont> font;
    std::shared_ptr<StringWidget> widget = std::make_shared<StringWidget>();
    std::shared_ptr<kolv::Window> window;
};

TEST_P(CrispText, WindowsDrawOnTheGridOfTheHostsUiScale) {
    ASSERT_TRUE(widget->grid.has_value());
    EXPECT_FLOAT_EQ(widget->grid->scale_x, GetParam().ui_scale);
    EXPECT_FLOAT_EQ(widget->grid->scale_y, GetParam().ui_scale);
    EXPECT_NEAR(widget->grid->offset_x, static_cast<float>(GetParam().viewport_x), 1e-3f);
    EXPECT_NEAR(widget->grid->offset_y, static_cast<float>(GetParam().viewport_y), 1e-3f);
    EXPECT_FLOAT_EQ(font->pixels_per_boxel(), GetParam().ui_scale);
    // Outside a window's drawing there is no grid.
    EXPECT_FALSE(kolv::current_pixel_grid().has_value());
}

TEST_P(CrispText, EveryGlyphIsItsOwnBitmapAndNothingLiesBesideIt) {
    const std::vector<Quad> all = quads();
    ASSERT_EQ(all.size(), 23u);
    const Pixel background = pixel(all.front().x0 - 3, all.front().y1 + 2);
    int x_min = all.front().x0, x_max = 0, y_min = all.front().y0, y_max = 0;
    for (const Quad& q : all) {
        x_min = std::min(x_min, q.x0);
        x_max = std::max(x_max, q.x1);
        y_min = std::min(y_min, q.y0);
        y_max = std::max(y_max, q.y1);
    }
    int inked = 0;
    // Around the text by a few pixels: inside glyph rectangles the pixel is their own texels
    // blended over the background in drawing order (kerned neighbours overlap); everywhere else
    // it is the background.
    for (int y = y_min - 4; y < y_max + 4; ++y) {
        for (int x = x_min - 4; x < x_max + 4; ++x) {
            const Pixel p = pixel(x, y);
            bool in = false;
            double expected = background[1];
            for (const Quad& q : all) {
                if (x < q.x0 || x >= q.x1 || y < q.y0 || y >= q.y1)
                    continue;
                in = true;
                const int a = coverage(q, x, y);
                expected += (255 - expected) * a / 255.0;
                inked += a > 0;
            }
            if (!in)
                ASSERT_EQ(p, background) << "stray pixel at " << x << ", " << y;
            else
                ASSERT_NEAR(p[1], expected, 2) << "at " << x << ", " << y;
        }
    }
    EXPECT_GT(inked, 100);
}

INSTANTIATE_TEST_SUITE_P(UiScales, CrispText, AT_ORIGIN);
INSTANTIATE_TEST_SUITE_P(OffsetViewports, CrispText, OFF_ORIGIN);

using CrispTextAtOne = CrispText;

TEST_P(CrispTextAtOne, OneBoxelStemsAreOneSolidColumn) {
    // "|Il" are the 19th to 21st glyphs: each has a column drawn at nearly full white over the
    // middle of its height.
    const std::vector<Quad> all = quads();
    const Pixel background = pixel(all.front().x0 - 3, all.front().y1 + 2);
    for (std::size_t i : {18u, 19u, 20u}) {
        const Quad& q = all.at(i);
        const int y = (q.y0 + q.y1) / 2;
        // Grey: a quarter covered or more, yet not solid.
        const int quarter = background[1] + (255 - background[1]) / 4;
        int solid = 0, grey = 0;
        for (int x = q.x0 - 1; x <= q.x1; ++x) {
            const int g = pixel(x, y)[1];
            solid += g >= 240;
            grey += g >= quarter && g < 240;
        }
        EXPECT_EQ(solid, 1) << i;
        EXPECT_LE(grey, 1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(UiScaleOne, CrispTextAtOne, ::testing::Values(HostView{1.0f}));

using CrispTextScaleChange = CrispText;

TEST_P(CrispTextScaleChange, TheAtlasFollowsTheUiSizeTheUserPicks) {
    const auto h_rows = [&] {
        const auto uv = font->glyph_uv(U'H');
        return std::lround((uv->bottom - uv->top) * font->atlas_size().height);
    };
    EXPECT_FLOAT_EQ(font->pixels_per_boxel(), 1.0f);
    EXPECT_EQ(h_rows(), 10);
    const std::uint32_t texture = font->texture_id();
    for (float scale : {2.0f, 1.5f, 1.0f}) {
        SCOPED_TRACE(scale);
        host.windows().set_ui_scale(scale);
        // The desktop has fewer boxels at a larger scale: back into its middle.
        as_plugin([&] { window->set_window_centered(); });
        frame();
        EXPECT_FLOAT_EQ(font->pixels_per_boxel(), scale);
        EXPECT_EQ(h_rows(), std::lround(10 * scale));
        EXPECT_EQ(font->texture_id(), texture);
        // Drawn from the new atlas: the T's crossbar is as many pixels below the text's top
        // as the scale says.
        const Quad t = quads().front();
        EXPECT_EQ(t.y1 - t.y0, std::lround(10 * scale));
        EXPECT_EQ(pixel((t.x0 + t.x1) / 2, t.y1 - 1)[1] > 200, true);
    }
}

INSTANTIATE_TEST_SUITE_P(FromScaleOne, CrispTextScaleChange, ::testing::Values(HostView{1.0f}));

// The string below a margin in contents taller than the view, so that it can scroll either way
// and stay in view.
class ScrolledText : public CrispText {
protected:
    void add_contents(kolv::SingleAxisLayoutContainer& root) override {
        const auto spacer = [](kolv::Size size) {
            auto made = std::make_shared<kolv::SpacerWidget>();
            made->set_min_size(size);
            return made;
        };
        auto column = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
        column->add(spacer({300, 30}), false, false);
        column->add(widget, false, false);
        column->add(spacer({300, 200}), false, false);
        scroll = kolv::ScrollContainer::create();
        scroll->set_contents(column);
        root.add(scroll, true, true);
    }

    // Every pixel of the view left of the bar, the last frame's.
    std::vector<Pixel> view_pixels(const kolv::PixelBox& box) const {
        std::vector<Pixel> out;
        for (int y = box.y1; y < box.y2; ++y)
            for (int x = box.x1; x < box.x2; ++x)
                out.push_back(pixel(x, y));
        return out;
    }

    std::shared_ptr<kolv::ScrollContainer> scroll;
};

TEST_P(ScrolledText, ScrolledByAnyDistanceTheTextIsTheSamePixelsMoved) {
    ASSERT_TRUE(scroll->scroll_bar_visible());
    kolv::PixelBox box;
    as_plugin([&] {
        const kolv::Rect view = scroll->get_bounds();
        box = kolv::project_to_window_pixels(
            kolv::Rect{view.left, view.top, scroll->scroll_bar().bounds().left, view.bottom}
                .cast<float>());
    });
    const std::vector<Pixel> unscrolled = view_pixels(box);
    const int width = box.x2 - box.x1;
    const Pixel background = unscrolled.front();
    for (const std::int32_t d : {1, 3, 7, 12, 25}) {
        SCOPED_TRACE(d);
        as_plugin([&] {
            const kolv::Rect view = scroll->get_bounds();
            scroll->scroll_into_view({view.left, view.top - d, view.right, view.bottom - d});
        });
        ASSERT_EQ(scroll->scroll_distance(), d);
        frame();
        // Half a pixel is rounded away from zero; at scale 1.5 an odd distance is that far off.
        const int shift =
            static_cast<int>(std::lround(static_cast<double>(d) * GetParam().ui_scale));
        const std::vector<Pixel> scrolled = view_pixels(box);
        int inked = 0;
        for (int y = 0; y + shift < box.y2 - box.y1; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel was = unscrolled[std::size_t(y) * width + x];
                inked += was != background;
                ASSERT_EQ(scrolled[std::size_t(y + shift) * width + x], was)
                    << "pixel " << box.x1 + x << ", " << box.y1 + y << " moved by " << shift;
            }
        EXPECT_GT(inked, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(UiScales, ScrolledText, AT_ORIGIN);
INSTANTIATE_TEST_SUITE_P(OffsetViewports, ScrolledText, OFF_ORIGIN);

} // namespace
