// The per-frame pass every tool window shares: update order, closed windows dropped, a failing
// window contained, layouts of the reopenable ones collected.
#include "tests/plugin_ui/ui_host_fixture.h"

#include "kolv/src/xplane_ui/widgets/text.h"

#include <stdexcept>

namespace {

using twk_test::ToolWindowTest;

// A window that notes each update in a shared journal, and can fail or be saved.
class JournalWindow final : public twk::TWKWindow {
public:
    // The journal is held by reference, so it has to outlive the window's updates.
    JournalWindow(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal), window_(std::make_shared<kolv::Window>()) {
        auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
        text_ = std::make_shared<kolv::TextWidget>();
        text_->set_text(name_);
        root->add(text_, false, false);
        window_->set_top_level_widget(root);
    }
    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override {
        // Noted before the throw below, so an update that fails still leaves its name in the
        // journal.
        journal_.push_back(name_);
        if (fail)
            throw std::runtime_error("broken " + name_);
        // The added line is both longer and one more, so the text needs more width and more
        // height.
        if (grow)
            text_->set_text(name_ + "\nand a second, much longer line of text");
    }
    // An empty layout, the default, marks a window that is not saved for reopening.
    std::optional<twk::TWKWindowPref> serialize() const override { return layout; }

    bool fail = false;
    bool grow = false;
    std::optional<twk::TWKWindowPref> layout;

private:
    std::string name_;
    std::vector<std::string>& journal_;
    std::shared_ptr<kolv::Window> window_;
    std::shared_ptr<kolv::TextWidget> text_;
};

class ToolWindowsPass : public ToolWindowTest {
protected:
    // Construction runs inside as_plugin because it creates a kolv window; adding it to the list
    // afterwards sets its place in the opening order.
    std::shared_ptr<JournalWindow> open(const std::string& name) {
        auto window = as_plugin([&] { return std::make_shared<JournalWindow>(name, journal); });
        windows.add(window);
        return window;
    }
    std::vector<std::string> journal;
};

TEST_F(ToolWindowsPass, UpdatesInOpeningOrderAndDropsClosedWindowsBeforeTheirNextUpdate) {
    auto a = open("a");
    auto b = open("b");
    auto c = open("c");
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));
    // The window is closed on the host's side, not through the list, so the list has to notice it
    // during the next frame.
    host.windows().close(b->get_window()->window_id());
    frame();
    EXPECT_EQ(windows.list().size(), 2u);
    // Cleared so that the last check sees the names of one frame only.
    journal.clear();
    frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c"}));
}

TEST_F(ToolWindowsPass, AWindowThatThrowsIsLoggedAndTheOthersStillRun) {
    auto a = open("a");
    auto b = open("b");
    b->fail = true;
    auto c = open("c");
    // Two frames show two things: the throw by b does not keep c from running in the same frame,
    // and b is still updated in the next.
    frame(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    EXPECT_TRUE(host.log_contains("Unexpected error in a tool window's update: broken b"));
}

TEST_F(ToolWindowsPass, AWindowWhoseContentsGrewIsLaidOutAgainToFitThem) {
    auto a = open("a");
    frame(2);
    const auto before = a->get_window()->get_window_bounds().size();
    a->grow = true;
    // grow stays set, so the same longer text is set again in each of these frames.
    frame(3);
    const auto after = a->get_window()->get_window_bounds().size();
    EXPECT_GT(after.width, before.width);
    EXPECT_GT(after.height, before.height);
}

TEST_F(ToolWindowsPass, SavedLayoutsComeFromOpenReopenableWindowsInOpeningOrder) {
    auto a = open("a");
    auto b = open("b");
    auto c = open("c");
    auto d = open("d");
    // Four windows cover the cases: b is open but has no layout, c has one but is closed, so just
    // a and d remain, in that order.
    a->layout = twk::TWKWindowPref{.search_term = "first"};
    c->layout = twk::TWKWindowPref{.search_term = "closed"};
    d->layout = twk::TWKWindowPref{.search_term = "last"};
    host.windows().close(c->get_window()->window_id());
    frame();
    const auto saved = windows.saved_layouts();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].search_term, "first");
    EXPECT_EQ(saved[1].search_term, "last");
}

} // namespace
