// A stand-in host for tool-window tests: the plug-in's font, a ToolWindowHost with a clock the
// test moves, and frames that run the same window pass as the plug-in.
#pragma once

#include "kolv/src/gl.h"
#include "kolv/src/sim/xplm_scope.h"
#include "kolv/src/xplane_ui/font.h"
#include "tests/support/manual_clock.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/ui/tool_window.h"
#include "twkplugin/src/watch/freezes.h"
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugins.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk_test {

// Records the windows it was asked to open; its clock runs ahead by what the test says.
class TestWindowHost : public twk::ToolWindowHost {
public:
    std::shared_ptr<twk::RefRecords> get_refs() const override { return refs; }
    void open_ref_window(const std::shared_ptr<twk::RefRecord>& record) override {
        opened.emplace_back(record->get_name());
    }
    // The records' clock, held still by the test, moved on by what the test says.
    twk::TimePoint now() const override { return twk::Clock::now() + ahead; }
    twk::SearchBudget search_budget() const override {
        return budget.value_or(twk::ToolWindowHost::search_budget());
    }
    std::shared_ptr<twk::Freezes> freezes() const override { return frozen; }
    double frame_clock() const override {
        return clock ? *clock : twk::ToolWindowHost::frame_clock();
    }
    void record(const std::shared_ptr<twk::RefRecord>& record) override {
        recorded.emplace_back(record->get_name());
    }
    void open_code_window(const std::shared_ptr<twk::RefRecord>& record) override {
        coded.emplace_back(record->get_name());
    }

    std::shared_ptr<twk::RefRecords> refs = std::make_shared<twk::RefRecords>();
    std::vector<std::string> opened;
    std::vector<std::string> recorded;
    std::vector<std::string> coded;
    // Null unless a test runs freezes.
    std::shared_ptr<twk::Freezes> frozen;
    twk::Clock::duration ahead{};
    // What a window's search does in one frame, when a test sets it.
    std::optional<twk::SearchBudget> budget;
    // The frame clock a test sets; the real clock moved on by ahead when not set.
    std::optional<double> clock;
};

class ToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log sink and the font are made once per process, with the host's context current
        // when there is one.
        static const bool font_ready = host.call_as(plugin, [] {
            kolv::init_xplog("Tarnwick", kolv::sim::xplm_services().log_writer());
            kolv::gl::load_gl_functions();
            return kolv::install_main_font().ok();
        });
        ASSERT_TRUE(font_ready);
    }
    void TearDown() override {
        host.call_as(plugin, [&] { windows.clear(); });
    }

    template <class F> decltype(auto) as_plugin(F&& f) { return host.call_as(plugin, f); }

    // What the frame driver does for windows, then the host's own frame (drawing included); each
    // frame moves the held clock on by one frame's time.
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(std::chrono::microseconds(16'667));
            as_plugin([&] { windows.run_frame(); });
            host.run_frame();
        }
    }

    // With TWK_SCREENSHOT_DIR set, the last frame goes there as NAME.png, for a person to look at.
    static void save_screenshot(const std::string& name) {
        const char* dir = std::getenv("TWK_SCREENSHOT_DIR");
        if (dir != nullptr && xphost::Render::instance() != nullptr)
            xphost::Render::instance()->write_png(std::filesystem::path(dir) / (name + ".png"));
    }

    // The centre of a widget, where a click lands on it.
    static std::pair<int, int> centre(const kolv::Widget& widget) {
        const kolv::Rect b = widget.get_bounds();
        return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
    // The root's n-th child.
    static std::shared_ptr<kolv::Widget> child(const kolv::Window& window, std::size_t n) {
        return window.top_level_widget()->widgets().at(n).widget;
    }

    // Records note their changes and the windows count their seconds on a clock only the frames
    // move, so a slow machine between two steps changes nothing a test reads.
    ManualClock clock;
    xphost::Host host{xphost::HostOptions::bare()};
    kolv::sim::XplmScope sdk;
    XPLMPluginID plugin = host.plugins().add_fake(
        {.name = "Tarnwick", .path = "tw.xpl", .signature = "test.tw", .description = ""});
    std::shared_ptr<TestWindowHost> tool_host = std::make_shared<TestWindowHost>();
    twk::ToolWindows windows;
};

} // namespace twk_test
