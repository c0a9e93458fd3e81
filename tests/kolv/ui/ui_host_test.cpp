// The toolkit inside the stand-in host: the About window drawn with real OpenGL, and mouse input
// routed by the host reaching the widgets.
#include "kolv/src/gl.h"
#include "kolv/src/sim/xplm_scope.h"
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/widgets/button.h"
#include "kolv/src/xplane_ui/widgets/text_field.h"
#include "kolv/src/xplane_ui/window.h"
#include "twkplugin/src/ui/about_window.h"
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/input.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/plugins.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class UiHost : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come first: the font is built with a GL context current, and pixel() uses
        // the render instance without checking it for null.
        if (xphost::Render::instance() == nullptr)
            GTEST_SKIP() << "OSMesa cannot make a context here";
        // The font is built once per process, with the host's context current.
        static const bool font_ready = host.call_as(plugin, [] {
            // GL entry points are resolved before the font is installed, so that the font build
            // can already use them.
            kolv::gl::load_gl_functions();
            return kolv::install_main_font().ok();
        });
        // The result is kept in a static, so one failed font build fails the later tests of this
        // fixture as well, without another try.
        ASSERT_TRUE(font_ready);
    }

    // Runs f with the fake plug-in as the caller and passes its result straight back, which lets a
    // test build a window inside and keep it outside.
    template <class F> decltype(auto) as_plugin(F&& f) { return host.call_as(plugin, f); }

    // One frame of what the plug-in's frame driver does for a window, then the host's frame.
    void frame(kolv::Window& window) {
        as_plugin([&] {
            // The resize check precedes the layout check, so a size change noticed here can be
            // laid out in the same pass.
            window.resize_check();
            if (window.has_layout_changed())
                window.recompute_layout();
        });
        // The host's frame comes last, and outside as_plugin, so what it draws uses the layout
        // just computed.
        host.run_frame();
    }

    std::array<std::uint8_t, 4> pixel(int x, int y) {
        // Drawing is finished before the read, so the pixel belongs to the frame just run.
        // Coordinates are those of the window bounds, with y growing upwards.
        xphost::Render::instance()->finish();
        return xphost::Render::instance()->pixel(x, y);
    }

    // Member order matters: the host is built before the scope and the plug-in registered with it,
    // and is destroyed after them. Windows are locals of the test bodies, so they are gone before
    // any of these members.
    xphost::Host host{xphost::HostOptions::bare()};
    kolv::sim::XplmScope sdk;
    XPLMPluginID plugin = host.plugins().add_fake(
        {.name = "Tarnwick", .path = "tw.xpl", .signature = "test.tw", .description = ""});
};

// The SDK's window record as the toolkit fills it: the host knows its layout (it refuses any
// other size), and the window floats with the decoration asked for.
TEST_F(UiHost, WindowsAreFloatingWithTheDecorationAskedFor) {
    const std::pair<kolv::sim::Decoration, XPLMWindowDecoration> cases[] = {
        {kolv::sim::Decoration::RoundRectangle, xplm_WindowDecorationRoundRectangle},
        {kolv::sim::Decoration::SelfDecorated, xplm_WindowDecorationSelfDecorated},
        {kolv::sim::Decoration::None, xplm_WindowDecorationNone}};
    for (const auto& [decoration, expected] : cases) {
        // A plain local can be captured by the lambda everywhere, while capturing a structured
        // binding is allowed only from C++20 and came late to some compilers.
        const kolv::sim::Decoration asked = decoration;
        auto window = as_plugin([&] { return std::make_unique<kolv::Window>(asked); });
        const auto info = host.windows().info(window->window_id());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->layer, xplm_WindowLayerFloatingWindows);
        EXPECT_EQ(info->decoration, expected);
        // No geometry is passed to the constructor, so this pins the default one.
        EXPECT_EQ(info->geometry, (xphost::Rect{0, 800, 500, 500}));
        EXPECT_TRUE(info->visible);
        // The window is destroyed as the plug-in too, before the next pass creates another.
        as_plugin([&] { window.reset(); });
    }
}

TEST_F(UiHost, AboutWindowGrowsToFitItsTextAndDrawsIt) {
    auto about = as_plugin([] { return twk::AboutWindow::create(); });
    auto window = about->get_window();
    const auto info = host.windows().info(window->window_id());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->title, "About Tarnwick");
    // This is the size the contents ask for, taken before any frame has run; the bounds are
    // compared with it once the window has grown.
    const kolv::Size needed = window->top_level_widget()->get_minimum_size();
    EXPECT_GT(needed.height, 60u);

    // One pass checks the size before it recomputes the layout, so a change made by the layout is
    // noticed only in the next pass. Several passes let the two settle.
    for (int i = 0; i < 3; ++i)
        frame(*window);
    const kolv::Rect g = window->get_window_bounds();
    EXPECT_GE(g.size().width, needed.width);
    EXPECT_GE(g.size().height, needed.height);

    // White text on the host's window background, below and right of the top-left corner.
    int white = 0;
    for (int y = g.bottom; y < g.top; ++y)
        for (int x = g.left; x < g.right; ++x) {
            // Counting near-white rather than pure white lets the brighter edge pixels of smoothed
            // letters count as text.
            const auto p = pixel(x, y);
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(white, 200);
    // Nothing of ours lands beside the window: the desktop there looks as it does far away.
    EXPECT_EQ(pixel(g.right + 40, g.top - 10), pixel(5, g.top - 10));

    EXPECT_TRUE(window->is_visible());
    // The close comes from the host's side while the toolkit's object lives on, so is_visible()
    // has to follow a change the toolkit did not make.
    host.windows().close(window->window_id());
    EXPECT_FALSE(window->is_visible());
}

TEST_F(UiHost, DisabledAndToggledOffButtonsShowTheirLabelsOnXp12sWhiteFaces) {
    std::vector<std::shared_ptr<kolv::ButtonWidget>> buttons;
    auto window = as_plugin([&] {
        auto w = std::make_shared<kolv::Window>();
        auto row = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
        for (kolv::ButtonKind kind : {kolv::ButtonKind::Push, kolv::ButtonKind::Toggle}) {
            auto b = std::make_shared<kolv::ButtonWidget>(kind);
            b->set_label("Copy name");
            // This yields the two looks under test: a push button that is disabled, and a toggle
            // that is enabled but still off.
            b->set_enabled(kind == kolv::ButtonKind::Toggle);
            row->add(b, false, false);
            buttons.push_back(b);
        }
        auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
        root->add(row, false, false);
        w->set_top_level_widget(root);
        return w;
    });
    frame(*window);
    frame(*window);
    for (const auto& b : buttons) {
        const kolv::Rect r = b->get_bounds();
        // The face is white (host version 12100); the label is what is not.
        int face = 0, dark = 0;
        // The inset of 4 keeps the button's edge and its surroundings out of both counts.
        for (int y = r.bottom + 4; y < r.top - 4; ++y)
            for (int x = r.left + 4; x < r.right - 4; ++x) {
                const auto p = pixel(x, y);
                face += p[0] == 255 && p[1] == 255 && p[2] == 255;
                // Smoothed pixels between 160 and 254 count neither as face nor as label, so a
                // label too pale to read fails the check.
                dark += p[0] < 160 && p[1] < 160 && p[2] < 160;
            }
        EXPECT_GT(face, 500);
        EXPECT_GT(dark, 40) << "no readable label on the white face";
    }
}

TEST_F(UiHost, PressAndHoldHearsItsReleaseWhereverTheMouseGoes) {
    // Declared before the button and the window because the action holds a reference to it.
    std::vector<bool> actions;
    auto button = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::PressAndHold);
    auto window = as_plugin([&] {
        auto w = std::make_shared<kolv::Window>();
        button->set_label("Hold");
        button->set_action([&](bool down) -> kolv::UIHandlerResponse {
            actions.push_back(down);
            return kolv::Handled{};
        });
        auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
        root->add(button, false, false);
        w->set_top_level_widget(root);
        return w;
    });
    frame(*window);
    const kolv::Rect b = button->get_bounds();
    // Five right of the left edge and five below the top, which is inside the button since y grows
    // upwards.
    EXPECT_TRUE(host.windows().mouse_down(b.left + 5, b.top - 5));
    host.windows().mouse_drag(b.right + 300, b.top + 200);
    // The release lands 300 right of and 200 above the button, yet must still reach it. Exactly
    // one true and one false are expected, so the drag adds no call of its own.
    host.windows().mouse_up(b.right + 300, b.top + 200);
    EXPECT_EQ(actions, (std::vector<bool>{true, false}));
    EXPECT_FALSE(button->pressed());
}

TEST_F(UiHost, WindowCannotBeResizedBelowWhatItsContentsNeed) {
    auto window = as_plugin([&] {
        auto w = std::make_shared<kolv::Window>();
        auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
        auto wide = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
        wide->set_minimum_size({300, 40});
        root->add(wide, true, true);
        w->set_top_level_widget(root);
        return w;
    });
    frame(*window);
    // A request of 100 by 10 is under the minimum on both axes; the next frame's resize check must
    // bring the window back to 300 by 40.
    host.windows().user_resize(window->window_id(), 100, 10);
    frame(*window);
    EXPECT_EQ(window->get_window_bounds().size(), (kolv::Size{300, 40}));
    // Above the minimum the user's size stands, so the check must not shrink the window to its
    // contents.
    host.windows().user_resize(window->window_id(), 500, 300);
    frame(*window);
    EXPECT_EQ(window->get_window_bounds().size(), (kolv::Size{500, 300}));
}

// A focused text field in the host: a black caret after a long, scrolled text that stays inside
// the field, then a selection in the palette's colour.
TEST_F(UiHost, TextFieldShowsCaretAndSelectionAndClipsLongText) {
    auto field = std::make_shared<kolv::TextFieldWidget>();
    auto neighbour = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
    auto window = as_plugin([&] {
        auto w = std::make_shared<kolv::Window>();
        // The field is kept narrow so that the 32 characters typed below cannot fit and it has to
        // scroll.
        field->set_minimum_size({160, 0});
        neighbour->set_minimum_size({60, 0});
        auto row = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
        row->add(field, false, true);
        row->add(neighbour, false, true);
        auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
        root->add(row, false, true);
        w->set_top_level_widget(root);
        return w;
    });
    frame(*window);
    const kolv::Rect b = field->get_bounds();
    // The click gives the field keyboard focus; without it the key presses would not reach the
    // text.
    ASSERT_TRUE(host.windows().mouse_down(b.left + 5, b.top - 5));
    host.windows().mouse_up(b.left + 5, b.top - 5);
    for (const xphost::KeyPress& key : xphost::keys_for_text("sim/flightmodel/position/local_x"))
        host.windows().press_key(key);
    // Proves that the text overflows; otherwise the caret and clipping checks below would show
    // nothing.
    ASSERT_GT(field->scroll_x(), 0.0f);
    frame(*window);

    auto dark = [](std::array<std::uint8_t, 4> p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; };
    // The caret: one dark column 16 boxels high at the end of the text, inside the field.
    const int caret = static_cast<int>(b.left + 8 + field->end_x() - field->scroll_x());
    ASSERT_LT(caret, b.right);
    int caret_rows = 0;
    // Rows 8 to 21 above the bottom make 14, all within the caret's height. The column to the left
    // is accepted as well, because the computed position was cut to a whole number.
    for (int y = b.bottom + 8; y < b.bottom + 22; ++y)
        caret_rows += dark(pixel(caret, y)) || dark(pixel(caret - 1, y)) ? 1 : 0;
    EXPECT_EQ(caret_rows, 14);
    // The text runs past the field's right edge, but nothing of it reaches the gap beside it.
    const int gap = b.right + 5;
    // The reference is taken at height 2, below the rows 7 to 23 compared with it, so spilled text
    // could not colour both.
    const auto gap_background = pixel(gap, b.bottom + 2);
    for (int y = b.bottom + 7; y < b.bottom + 24; ++y)
        EXPECT_EQ(pixel(gap, y), gap_background) << "y " << y;

    // Shift with Home extends the selection from the end of the text to its start, which also
    // scrolls the field back to zero.
    host.windows().press_key(*xphost::key_from_name("HOME", xplm_ShiftFlag));
    frame(*window);
    const kolv::Color3f s = kolv::get_chrome_colors().text_field_selection;
    int selected = 0;
    for (int y = b.bottom + 8; y < b.bottom + 22; ++y)
        for (int x = b.left + 8; x < b.right - 8; ++x) {
            const auto p = pixel(x, y);
            // The palette holds fractions of one and the pixels bytes, so a difference under 3
            // levels allows for rounding.
            selected += std::abs(p[0] - s.r * 255) < 3 && std::abs(p[1] - s.g * 255) < 3 &&
                        std::abs(p[2] - s.b * 255) < 3;
        }
    EXPECT_GT(selected, 500) << "the selection fills the field behind the text";
    EXPECT_EQ(field->scroll_x(), 0.0f);
}

} // namespace
