// The simulator leaves the OpenGL state as the last drawer left it. A neighbour plug-in drawing
// just before the plug-in's windows and leaving odd state behind changes none of their pixels.
#include "tests/twkplugin/ui/ui_host_fixture.h"

#include "twkplugin/src/ui/search_window.h"
#include "xphost/src/desktop/input.h"
#include "xphost/src/sim/commands.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using twk_test::ToolWindowTest;

// What a careless neighbour leaves: an additive blend, a half-transparent magenta, a bound
// texture with texturing on, a wide line, a scissor box in a corner, and a matrix pushed, moved
// and popped again.
void draw_and_leave_a_mess(XPLMWindowID id, void* refcon) {
    if (*static_cast<bool*>(refcon) == false)
        return;
    int left, top, right, bottom;
    XPLMGetWindowGeometry(id, &left, &top, &right, &bottom);
    static int texture = 0;
    if (texture == 0) {
        XPLMGenerateTextureNumbers(&texture, 1);
        XPLMBindTexture2d(texture, 0);
        const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    XPLMSetGraphicsState(0, 1, 0, 0, 1, 0, 0);
    XPLMBindTexture2d(texture, 0);
    glBlendFunc(GL_ONE, GL_ONE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(5.0f, 5.0f, 0.0f);
    glColor4f(1.0f, 0.0f, 1.0f, 0.5f);
    glBegin(GL_QUADS);
    glVertex2i(left, top - 5);
    glVertex2i(right - 5, top - 5);
    glVertex2i(right - 5, bottom);
    glVertex2i(left, bottom);
    glEnd();
    glPopMatrix();
    glLineWidth(7.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, 40, 40);
}

class NeighbourState : public ToolWindowTest {
protected:
    void SetUp() override {
        ToolWindowTest::SetUp();
        if (xphost::Render::instance() == nullptr)
            GTEST_SKIP() << "OSMesa cannot make a context here";
        auto& d = host.datarefs();
        for (const char* name : {"alpha/writable", "alpha/read_only", "beta/value"})
            d.define(name, xphost::DataType::Float, true);
        host.commands().create("alpha/command", "test command");
        const std::vector<std::string> names{"alpha/writable", "alpha/read_only", "beta/value",
                                             "alpha/command"};
        as_plugin([&] {
            tool_host->refs->add(names, twk::RefSource::Xplane);
            tool_host->refs->update();
        });
        // The neighbour's window is older, so it is drawn first, in a corner of its own.
        XPLMCreateWindow_t params{};
        params.structSize = sizeof(params);
        params.left = 10;
        params.top = 110;
        params.right = 110;
        params.bottom = 10;
        params.visible = 1;
        params.drawWindowFunc = draw_and_leave_a_mess;
        params.refcon = &messy;
        params.decorateAsFloatingWindow = xplm_WindowDecorationNone;
        params.layer = xplm_WindowLayerFloatingWindows;
        host.call_as(neighbour, [&] { XPLMCreateWindowEx(&params); });

        window = as_plugin([&] { return twk::SearchWindow::create(tool_host, std::nullopt); });
        windows.add(window);
        frame(2);
        // Text in the field and rows in the list under their clip.
        for (const xphost::KeyPress& key : xphost::keys_for_text("alpha"))
            host.windows().press_key(key);
        frame(2);
    }

    // Every pixel of the search window's contents.
    std::vector<std::array<std::uint8_t, 4>> window_pixels() {
        const xphost::Rect g = host.windows().info(window->get_window()->window_id())->geometry;
        xphost::Render& render = *xphost::Render::instance();
        render.finish();
        std::vector<std::array<std::uint8_t, 4>> out;
        for (int y = g.bottom; y < g.top; ++y)
            for (int x = g.left; x < g.right; ++x)
                out.push_back(render.pixel(x, y));
        return out;
    }

    XPLMPluginID neighbour = host.plugins().add_fake(
        {.name = "Neighbour", .path = "n.xpl", .signature = "test.neighbour", .description = ""});
    bool messy = false;
    std::shared_ptr<twk::SearchWindow> window;
};

TEST_F(NeighbourState, ItsWindowsLookTheSameAfterANeighbourLeavesOddGlState) {
    const auto alone = window_pixels();
    messy = true;
    frame(2);
    save_screenshot("neighbour_state");
    const auto after_mess = window_pixels();
    ASSERT_EQ(alone.size(), after_mess.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < alone.size(); ++i)
        changed += alone[i] != after_mess[i];
    EXPECT_EQ(changed, 0u) << "of " << alone.size() << " pixels";
    // The neighbour did draw: magenta added to its corner.
    EXPECT_EQ(xphost::Render::instance()->pixel(20, 20)[0], 255);
}

} // namespace
