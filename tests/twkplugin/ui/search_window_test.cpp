// The search window in the stand-in host: its title, focus, action bar, shortcuts, saved layout,
// the selection across rebuilds and hostile search terms.
#include "tests/twkplugin/ui/ui_host_fixture.h"

#include "kolv/src/xplane_ui/widgets/button.h"
#include "tests/support/temp_dir.h"
#include "twkplugin/src/ui/search_window.h"
#include "xphost/src/desktop/input.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/sim/commands.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using twk::ChangeFilterType;
using twk::CommandDatarefFilterType;
using twk_test::ToolWindowTest;

constexpr XPLMKeyFlags DOWN = xplm_DownFlag;
constexpr XPLMKeyFlags UP = xplm_UpFlag;
constexpr XPLMKeyFlags CTRL = xplm_ControlFlag;
constexpr XPLMKeyFlags OPT = xplm_OptionAltFlag;

class SearchWindowTest : public ToolWindowTest {
protected:
    void SetUp() override {
        ToolWindowTest::SetUp();
        auto& d = host.datarefs();
        d.define("alpha/writable", xphost::DataType::Float, true);
        d.define("alpha/read_only", xphost::DataType::Float, false);
        d.define("alpha/array", xphost::DataType::FloatArray, true, 4);
        d.define("beta/value", xphost::DataType::Int, true);
        host.commands().create("alpha/command", "test command");
        publish(
            {"alpha/writable", "alpha/read_only", "alpha/array", "beta/value", "alpha/command"});
    }

    void publish(const std::vector<std::string>& names) {
        as_plugin([&] {
            tool_host->refs->add(names, twk::RefSource::Xplane);
            tool_host->refs->update();
        });
    }

    std::shared_ptr<twk::SearchWindow> open(std::optional<twk::TWKWindowPref> pref = {},
                                            int frames = 1) {
        auto window = as_plugin([&] { return twk::SearchWindow::create(tool_host, pref); });
        as_plugin([&] {
            if (pref)
                windows.add_restored(window);
            else
                windows.add(window);
        });
        frame(frames);
        return window;
    }

    std::string host_title(const twk::SearchWindow& w) {
        return host.windows().info(w.get_window()->window_id())->title;
    }
    void key(char virtual_key, XPLMKeyFlags modifiers) {
        host.windows().key_event(0, modifiers | DOWN, virtual_key);
        host.windows().key_event(0, modifiers | UP, virtual_key);
    }
    void type(const std::string& text) {
        for (char c : text)
            host.windows().press_key(*xphost::key_from_name(std::string(1, c)));
    }
    // Clicks the row showing a record.
    void select(twk::SearchWindow& w, const std::string& name) {
        const auto& list = *w.result_list();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list.items()[i]->get_name() == name) {
                w.scroll()->scroll_into_view(list.row_bounds(i));
                frame();
                const kolv::Rect row = list.row_bounds(i);
                const int y = (row.top + row.bottom) / 2 - w.scroll()->scroll_distance();
                ASSERT_TRUE(host.windows().mouse_down(row.left + 20, y)) << name;
                host.windows().mouse_up(row.left + 20, y);
                frame();
                return;
            }
        FAIL() << name << " is not listed";
    }
    // The action bar's parts, row by row: a button by its label, an inline value editor as
    // "editor", and "|" where a new row begins.
    static std::vector<std::string> bar_labels(const twk::SearchWindow& w) {
        std::vector<std::string> labels;
        if (w.layout()->widget_count() != 3)
            return labels;
        collect(*w.layout()->widgets()[2].widget, labels, nullptr);
        return labels;
    }
    // The action bar's button labelled `label`.
    static const kolv::ButtonWidget* bar_button(const twk::SearchWindow& w,
                                                const std::string& label) {
        std::vector<std::string> labels;
        const kolv::ButtonWidget* found = nullptr;
        collect(*w.layout()->widgets().at(2).widget, labels, [&](const kolv::ButtonWidget& b) {
            if (b.label() == label)
                found = &b;
        });
        return found;
    }
    void click_button(const twk::SearchWindow& w, const std::string& label) {
        const kolv::ButtonWidget* button = bar_button(w, label);
        ASSERT_NE(button, nullptr) << label;
        const auto [x, y] = centre(*button);
        ASSERT_TRUE(host.windows().mouse_down(x, y)) << label;
        host.windows().mouse_up(x, y);
        frame();
    }

private:
    static void collect(const kolv::Widget& widget, std::vector<std::string>& labels,
                        const std::function<void(const kolv::ButtonWidget&)>& each_button) {
        if (const auto* button = dynamic_cast<const kolv::ButtonWidget*>(&widget)) {
            labels.push_back(button->label());
            if (each_button)
                each_button(*button);
        } else if (dynamic_cast<const twk::DatarefEditField*>(&widget)) {
            labels.push_back("editor");
        } else if (const auto* box =
                       dynamic_cast<const kolv::SingleAxisLayoutContainer*>(&widget)) {
            const bool rows = box->axis() == kolv::LayoutAxis::Vertical;
            for (const auto& child : box->widgets()) {
                if (rows && !labels.empty())
                    labels.push_back("|");
                collect(*child.widget, labels, each_button);
            }
        }
    }
};

TEST_F(SearchWindowTest, TitleIsSearchUntilTheFirstRebuildThenTheTermAndCount) {
    auto w = open({}, 0);
    EXPECT_EQ(host_title(*w), "Search");
    frame();
    EXPECT_EQ(host_title(*w), "Tarnwick (5)");
    type("alpha");
    // Typing searches again at the next frame, once however many keys came.
    EXPECT_EQ(host_title(*w), "Tarnwick (5)");
    frame();
    EXPECT_EQ(host_title(*w), "alpha (4)");
    EXPECT_EQ(w->title(), "alpha (4)");
}

// A search that takes more than a frame's share says so in the title and on the message line,
// the list showing the set before until the new one is complete; a newer text drops it.
TEST_F(SearchWindowTest, ALongSearchGoesOnOverFramesAndANewerTextReplacesIt) {
    tool_host->budget = twk::SearchBudget{1, std::nullopt};
    auto w = open();
    EXPECT_EQ(host_title(*w), "Tarnwick (5)");
    type("alpha");
    frame();
    EXPECT_TRUE(w->searching());
    EXPECT_EQ(host_title(*w), "alpha (searching...)");
    EXPECT_EQ(w->message(), "Searching...");
    EXPECT_EQ(w->result_list()->size(), 5u);
    save_screenshot("search-searching");
    int frames = 0;
    while (w->searching() && frames < 20) {
        frame();
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(w->searching());
    EXPECT_EQ(host_title(*w), "alpha (4)");
    EXPECT_EQ(w->message(), "");
    EXPECT_EQ(w->result_list()->size(), 4u);

    // Another text before the search for "alph" is over: only the newer one's set is shown.
    key('A', CTRL);
    type("alph");
    frame();
    ASSERT_TRUE(w->searching());
    key('A', CTRL);
    type("beta");
    for (frames = 0; frames < 20 && (frames == 0 || w->searching()); ++frames) {
        frame();
        EXPECT_EQ(host_title(*w).rfind("alph", 0), std::string::npos) << host_title(*w);
    }
    EXPECT_EQ(host_title(*w), "beta (1)");
    ASSERT_EQ(w->result_list()->size(), 1u);
    EXPECT_EQ(w->result_list()->items()[0]->get_name(), "beta/value");
}

// However long the term, the title bar shows the count: the term is cut with "..." to the room
// the host's title bar has, and cut again when the window is made narrower.
TEST_F(SearchWindowTest, ALongTermIsCutSoTheTitleAlwaysShowsTheCount) {
    auto w = open();
    const XPLMWindowID id = w->get_window()->window_id();
    const auto fits = [&](const std::string& title) {
        const int width = static_cast<int>(w->get_window()->get_window_bounds().width());
        constexpr int CLOSE_BOX_AND_MARGINS = xphost::Windows::TITLE_BAR_HEIGHT + 12;
        return xphost::Render::text_width(title) <= width - CLOSE_BOX_AND_MARGINS;
    };
    const std::string term(60, 'z');
    type(term);
    frame();
    EXPECT_TRUE(host_title(*w).ends_with("... (0)")) << host_title(*w);
    EXPECT_EQ(host_title(*w).rfind("zzz", 0), 0u) << host_title(*w);
    EXPECT_TRUE(fits(host_title(*w))) << host_title(*w);
    ASSERT_TRUE(host.windows().user_resize(id, 300, 300));
    frame();
    EXPECT_TRUE(host_title(*w).ends_with("... (0)")) << host_title(*w);
    EXPECT_TRUE(fits(host_title(*w))) << host_title(*w);
    // A short term is kept whole.
    key('A', CTRL);
    type("alpha");
    frame();
    EXPECT_EQ(host_title(*w), "alpha (4)");
}

// A pattern the engine refuses says why, a term nothing matches says so, on a line below the
// filter bar that is there only while it has something to say.
TEST_F(SearchWindowTest, ARefusedPatternAndATermWithoutMatchesSaySo) {
    auto w = open();
    key(0x52, CTRL | OPT);
    type("alpha(");
    frame();
    ASSERT_TRUE(w->regex_button()->value());
    const auto message_shown = [&] { return w->layout()->widgets()[0].widget->describe(); };
    EXPECT_EQ(w->message().rfind("Not a valid pattern: alpha(: missing closing parenthesis", 0), 0u)
        << w->message();
    EXPECT_NE(message_shown().find("TextWidget"), std::string::npos);
    // A name the engine cannot decide within its match limit is listed, and the line says why.
    host.datarefs().define("alpha/" + std::string(40, 'x') + "yz", xphost::DataType::Float, true);
    publish({"alpha/" + std::string(40, 'x') + "yz"});
    key('A', CTRL);
    type("^alpha/(x+x+)+y$");
    frame();
    EXPECT_EQ(w->message(), "1 name left undecided, and listed: match limit exceeded");
    key('A', CTRL);
    type("zzzz");
    frame();
    EXPECT_EQ(w->message(), "No names match");
    key('A', CTRL);
    type("alpha");
    frame();
    EXPECT_EQ(w->message(), "");
    EXPECT_EQ(message_shown().find("TextWidget"), std::string::npos) << "the line is gone";
}

TEST_F(SearchWindowTest, ANewWindowTypesIntoItsFieldAndEscapeGivesTheKeyboardBack) {
    auto w = open();
    const XPLMWindowID id = w->get_window()->window_id();
    EXPECT_TRUE(host.windows().has_keyboard_focus(id));
    EXPECT_TRUE(w->search_field()->has_keyboard_focus());
    type("beta");
    EXPECT_EQ(w->search_field()->get_contents(), "beta");
    key(0x1B, 0);
    EXPECT_FALSE(host.windows().has_keyboard_focus(id));
    EXPECT_FALSE(w->search_field()->has_keyboard_focus());
    // Control + F takes it again.
    as_plugin([&] {
        std::move(w->keyboard_shortcut_handler(0, kolv::KeyFlags{DOWN | CTRL}, 0x46)).evaluate();
    });
    EXPECT_TRUE(host.windows().has_keyboard_focus(id));
    EXPECT_TRUE(w->search_field()->has_keyboard_focus());
}

// The host repeats a held key every frame once it has been held a moment: Backspace and the
// arrows go on acting for as long as the key is held.
TEST_F(SearchWindowTest, AHeldKeyGoesOnActingUntilItIsLetGo) {
    auto w = open();
    type("alpha/writable");
    const int delay = host.windows().key_repeat_delay_frames();
    const auto hold = [&](const char* name, int frames) {
        const xphost::KeyPress key = *xphost::key_from_name(name);
        host.windows().hold_key(key);
        frame(frames);
        host.windows().release_key(key);
    };
    // Let go before the repeats begin: one press.
    hold("BACK", delay - 1);
    EXPECT_EQ(w->search_field()->get_contents(), "alpha/writabl");
    // The press, then a repeat in every frame from the delay on: five.
    hold("BACK", delay + 4);
    EXPECT_EQ(w->search_field()->get_contents(), "alpha/w");
    hold("LEFT", delay + 2);
    EXPECT_EQ(w->search_field()->selection_start(), 3u);
    hold("BACK", 500);
    EXPECT_EQ(w->search_field()->get_contents(), "ha/w");
    type("x");
    frame(delay + 3);
    EXPECT_EQ(w->search_field()->get_contents(), "xha/w");
}

// xphost types a character beyond ASCII as its UTF-8 bytes, a key each; a host that sends the
// Latin-1 byte gives the same text.
TEST_F(SearchWindowTest, KeysBeyondAsciiTypeTheirCharacterInEitherReading) {
    auto w = open();
    for (const xphost::KeyPress& key : xphost::keys_for_text("caf\xC3\xA9 \xE2\x82\xAC"))
        host.windows().press_key(key);
    EXPECT_EQ(w->search_field()->get_contents(), "caf\xC3\xA9 \xE2\x82\xAC");
    as_plugin([&] { w->search_field()->set_contents(""); });
    host.windows().press_key({.key = static_cast<char>(0xE9)});
    host.windows().press_key(*xphost::key_from_name("t"));
    host.windows().press_key({.key = static_cast<char>(0xE9)});
    frame();
    EXPECT_EQ(w->search_field()->get_contents(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(SearchWindowTest, TheActionBarFitsTheSelectedRecord) {
    struct Case {
        const char* name;
        std::vector<std::string> labels;
    };
    // Datarefs with a value can be recorded; that button takes the first row, the editing ones
    // the second.
    const Case cases[] = {
        {"alpha/writable", {"Copy name", "Copy value", "Record", "|", "editor", "Edit..."}},
        {"alpha/read_only", {"Copy name", "Copy value", "Record", "|", "View..."}},
        {"alpha/array", {"Copy name", "Copy value", "Record", "|", "Edit..."}},
        {"alpha/command", {"Copy name", "Actuate", "Details..."}},
        {"alpha/deprecated", {"Copy name", "Load value", "View..."}},
    };
    as_plugin([&] {
        const std::string names[] = {"alpha/deprecated"};
        tool_host->refs->add(names, twk::RefSource::DeprecatedFile);
    });
    auto w = open();
    EXPECT_TRUE(bar_labels(*w).empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(*w, c.name);
        EXPECT_EQ(bar_labels(*w), c.labels);
        EXPECT_EQ(w->result_list()->selected()->item()->get_name(), c.name);
        frame();
        EXPECT_EQ(w->get_window()->get_window_bounds().width(),
                  twk::SearchWindow::DEFAULT_SIZE.width)
            << "the bar fits the default width";
    }
}

TEST_F(SearchWindowTest, CopyAndDetailsActOnTheSelectedRecord) {
    auto clipboard = std::make_shared<kolv::MemoryClipboard>();
    kolv::install_clipboard(clipboard);
    auto w = open();
    select(*w, "beta/value");
    click_button(*w, "Copy name");
    EXPECT_EQ(clipboard->text, "beta/value");
    click_button(*w, "Copy value");
    EXPECT_EQ(clipboard->text, "0");
    click_button(*w, "Edit...");
    EXPECT_EQ(tool_host->opened, std::vector<std::string>{"beta/value"});
    click_button(*w, "Record");
    EXPECT_EQ(tool_host->recorded, std::vector<std::string>{"beta/value"});
    clipboard->set_error = "no owner";
    click_button(*w, "Copy name");
    EXPECT_TRUE(host.log_contains("Failed to copy to clipboard: no owner"));
    clipboard->open_error = "no display";
    click_button(*w, "Copy value");
    EXPECT_TRUE(host.log_contains("Error accessing clipboard: no display"));
    kolv::install_clipboard(nullptr);
}

// Ctrl+K on a row asks for the code that uses its record.
TEST_F(SearchWindowTest, ControlKOnARowOpensItsCode) {
    auto w = open();
    select(*w, "alpha/array");
    key(0x4B, CTRL);
    frame();
    EXPECT_EQ(tool_host->coded, std::vector<std::string>{"alpha/array"});
    key(0x4B, CTRL | OPT);
    frame();
    EXPECT_EQ(tool_host->coded.size(), 1u) << "Ctrl+Option+K is no such key";
}

TEST_F(SearchWindowTest, ActuateHoldsTheCommandUntilReleasedOrTheBarGoes) {
    auto w = open();
    const XPLMCommandRef command = host.commands().find("alpha/command");
    const auto actuate = [&] {
        select(*w, "alpha/command");
        const auto& bar =
            static_cast<const kolv::SingleAxisLayoutContainer&>(*w->layout()->widgets()[2].widget);
        return centre(*bar.widgets()[2].widget);
    };
    auto [x, y] = actuate();
    ASSERT_TRUE(host.windows().mouse_down(x, y));
    frame();
    EXPECT_TRUE(host.commands().is_held(command));
    host.windows().mouse_up(x, y);
    frame();
    EXPECT_FALSE(host.commands().is_held(command));
    // Held, then the selection moves away: the bar and its hold go, and so does the command.
    std::tie(x, y) = actuate();
    ASSERT_TRUE(host.windows().mouse_down(x, y));
    frame();
    EXPECT_TRUE(host.commands().is_held(command));
    as_plugin([&] { w->set_selection_available(nullptr); });
    EXPECT_FALSE(host.commands().is_held(command));
    host.windows().mouse_up(x, y);
}

TEST_F(SearchWindowTest, RebuildsKeepTheSelectionAndItsBar) {
    auto w = open();
    select(*w, "beta/value");
    const auto bar = w->layout()->widgets()[2].widget;
    host.datarefs().define("aaa/new", xphost::DataType::Float, true);
    host.datarefs().define("zzz/new", xphost::DataType::Float, true);
    publish({"aaa/new", "zzz/new"});
    frame();
    EXPECT_EQ(host_title(*w), "Tarnwick (7)");
    ASSERT_TRUE(w->result_list()->selected());
    EXPECT_EQ(w->result_list()->selected()->item()->get_name(), "beta/value");
    EXPECT_EQ(w->layout()->widgets()[2].widget, bar);
    // A new search without the record drops the selection and the bar.
    key(0x4C, CTRL);
    type("alpha");
    frame();
    EXPECT_FALSE(w->result_list()->selected());
    EXPECT_EQ(w->layout()->widget_count(), 2u);
}

TEST_F(SearchWindowTest, ShortcutsStepTheFiltersAndSwallowTheirKeys) {
    auto w = open();
    const auto shortcut = [&](std::uint8_t vk, std::uint8_t flags) {
        return as_plugin([&] {
            auto response = w->keyboard_shortcut_handler(0, kolv::KeyFlags{flags}, vk);
            const auto tag = response.tag();
            std::move(response).evaluate();
            return tag;
        });
    };
    using Tag = kolv::UIHandlerResponse::Tag;
    const std::uint8_t down_ctrl_opt = DOWN | CTRL | OPT;
    EXPECT_EQ(shortcut(0x4E, DOWN | CTRL), Tag::Handled);
    EXPECT_EQ(shortcut(0x41, DOWN | CTRL), Tag::NotHandled);
    EXPECT_EQ(shortcut(0x41, DOWN), Tag::NotHandled);
    EXPECT_EQ(shortcut(0x46, DOWN | CTRL | xplm_ShiftFlag), Tag::NotHandled);
    EXPECT_EQ(shortcut(0x5A, down_ctrl_opt), Tag::NotHandled);

    for (const auto expected :
         {ChangeFilterType::AllChanges, ChangeFilterType::BigChanges, ChangeFilterType::All}) {
        EXPECT_EQ(shortcut(0x43, down_ctrl_opt), Tag::Handled);
        EXPECT_EQ(w->change_filter_button()->value(), expected);
    }
    for (const auto expected : {CommandDatarefFilterType::Dataref,
                                CommandDatarefFilterType::Command, CommandDatarefFilterType::All}) {
        EXPECT_EQ(shortcut(0x53, down_ctrl_opt), Tag::Handled);
        EXPECT_EQ(w->type_filter_button()->value(), expected);
    }
    EXPECT_EQ(shortcut(0x52, down_ctrl_opt), Tag::Handled);
    EXPECT_EQ(shortcut(0x52, UP | CTRL | OPT), Tag::Handled);
    EXPECT_TRUE(w->regex_button()->value());
    EXPECT_EQ(shortcut(0x49, down_ctrl_opt), Tag::Handled);
    EXPECT_TRUE(w->case_button()->value());
    shortcut(0x53, down_ctrl_opt);
    frame();
    EXPECT_TRUE(w->params().regex);
    EXPECT_TRUE(w->params().case_sensitive);
    EXPECT_EQ(w->params().datarefs_commands, CommandDatarefFilterType::Dataref);
    EXPECT_EQ(host_title(*w), "Tarnwick (4)");
}

TEST_F(SearchWindowTest, ASavedLayoutComesBackWithItsTermsFiltersAndBounds) {
    twk::TWKWindowPref pref;
    pref.search_term = "alpha -array";
    pref.case_sensitive = true;
    pref.datarefs_commands = CommandDatarefFilterType::Dataref;
    pref.change_filter = ChangeFilterType::All;
    pref.pos_left = 100;
    pref.pos_top = 700;
    pref.pos_right = 600;
    pref.pos_bottom = 300;
    auto w = open(pref);
    EXPECT_EQ(host_title(*w), "alpha -array (2)");
    EXPECT_EQ(w->serialize(), pref);
    // Off every screen and of no size: put back where it can be seen, at the default size.
    pref.pos_left = pref.pos_right = 90'000;
    pref.pos_top = pref.pos_bottom = -90'000;
    auto lost = open(pref);
    const kolv::Rect b = lost->get_window()->get_window_bounds();
    const auto& desktop = host.windows().desktop();
    EXPECT_GE(b.left, desktop.left);
    EXPECT_LE(b.right, desktop.right);
    EXPECT_GT(b.right - b.left, 0);
    EXPECT_GT(b.top - b.bottom, 0);
}

TEST_F(SearchWindowTest, BadPatternsAreShownAndTheFramesGoOn) {
    auto w = open();
    as_plugin([&] {
        std::move(w->keyboard_shortcut_handler(0, kolv::KeyFlags{DOWN | CTRL | OPT}, 0x52))
            .evaluate();
    });
    type("(unclosed");
    frame();
    EXPECT_TRUE(w->params().invalid_regex);
    EXPECT_TRUE(w->search_field()->is_invalid());
    // The set holds what the search made of it; the window goes on.
    EXPECT_EQ(host_title(*w), "(unclosed (" + std::to_string(w->results()->len()) + ")");
    as_plugin([&] { w->search_field()->set_contents(""); });
    type("(.*.*)*=");
    frame(2);
    EXPECT_FALSE(w->search_field()->is_invalid());
    EXPECT_EQ(host_title(*w), "(.*.*)*= (0)");
}

TEST_F(SearchWindowTest, RowsDrawOneFontLineApartWithTheSelectionAroundItsRowOnly) {
    auto* render = xphost::Render::instance();
    if (render == nullptr)
        GTEST_SKIP() << "no OSMesa context";
    host.datarefs().define("alpha/gjpqy_under", xphost::DataType::Float, true);
    host.datarefs().define("alpha/jpg_yq_", xphost::DataType::Float, true);
    publish({"alpha/gjpqy_under", "alpha/jpg_yq_"});
    auto w = open();
    type("alpha/");
    frame();
    select(*w, "alpha/jpg_yq_");
    frame();
    render->finish();
    const twk_test::TempDir temp;
    ASSERT_EQ(render->write_png(temp.path() / "search_window.png"), "");
    if (const char* keep = std::getenv("TWK_KEEP_SCREENSHOTS"))
        render->write_png(std::filesystem::path(keep) / "search_window.png");

    const auto& list = *w->result_list();
    const kolv::Rect row = list.row_bounds(*list.selected_index());
    const kolv::Color3f c = kolv::get_chrome_colors().list_selection_focused;
    const std::array<std::uint8_t, 3> selection{static_cast<std::uint8_t>(std::lround(c.r * 255)),
                                                static_cast<std::uint8_t>(std::lround(c.g * 255)),
                                                static_cast<std::uint8_t>(std::lround(c.b * 255))};
    const auto is_selection = [&](int x, int y) {
        const auto p = render->pixel(x, y);
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - int(selection[i])) > 2)
                return false;
        return true;
    };
    // The band is exactly one row tall, between the names and the values.
    const int x = (row.left + row.right) / 2;
    int band = 0;
    for (int y = row.top + 5; y >= row.bottom - 5; --y)
        band += is_selection(x, y) ? 1 : 0;
    EXPECT_EQ(band, row.top - row.bottom);
    // No glyph of this row or its neighbours reaches the band's first and last pixel rows.
    for (int px = row.left + 1; px < row.right - 12; ++px) {
        EXPECT_TRUE(is_selection(px, row.top - 1)) << px;
        EXPECT_TRUE(is_selection(px, row.bottom)) << px;
    }
}

} // namespace

// "Snapshot": the list shows only what changed since the snapshot, as old -> new.
class SinceSnapshotTest : public SearchWindowTest {
protected:
    // The collection reads the host's values, then the windows run, as in the frame driver.
    void live_frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            as_plugin([&] { tool_host->refs->update(); });
            frame();
        }
    }
    // Enough frames for the list of what changed to be worked out again.
    void pass_frames() { live_frame(twk::SearchWindow::SINCE_SNAPSHOT_FRAMES); }
    static std::vector<std::string> listed(const twk::SearchWindow& w) {
        std::vector<std::string> names;
        for (const auto& item : w.result_list()->items())
            names.emplace_back(item->get_name());
        return names;
    }
    void click(const kolv::Widget& widget) {
        const auto [x, y] = centre(widget);
        host.windows().mouse_down(x, y);
        host.windows().mouse_up(x, y);
        frame();
    }
};

TEST_F(SinceSnapshotTest, ShowsExactlyTheRecordsSetSinceWithOldAndNewValues) {
    auto& d = host.datarefs();
    d.put_float(d.find("alpha/writable"), 1.5f);
    d.put_int(d.find("beta/value"), 3);
    auto w = open();
    live_frame();
    click(*w->since_button());
    ASSERT_TRUE(w->since_button()->value());
    live_frame();
    EXPECT_TRUE(listed(*w).empty());
    EXPECT_EQ(w->title(), "Tarnwick (0)");

    d.put_float(d.find("alpha/writable"), 2.5f);
    d.put_int(d.find("beta/value"), 7);
    live_frame();
    EXPECT_TRUE(listed(*w).empty()) << "worked out again only every few frames";
    pass_frames();
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"alpha/writable", "beta/value"}));
    EXPECT_EQ(w->title(), "Tarnwick (2)");
    auto& list = *w->result_list();
    // What a row draws as its value: the old text, an arrow and the live one.
    const auto row_width = [&](std::size_t i) {
        const auto& row = list.row(i);
        row->update(list.row_bounds(i));
        return row->value() ? row->value()->width() : -1.0f;
    };
    EXPECT_EQ(w->old_text(*list.items()[0]), "1.5");
    EXPECT_EQ(w->old_text(*list.items()[1]), "3");
    EXPECT_FLOAT_EQ(row_width(0), kolv::MAIN_FONT.measure_string("1.5 -> 2.5"));
    EXPECT_FLOAT_EQ(row_width(1), kolv::MAIN_FONT.measure_string("3 -> 7"));
    save_screenshot("since_snapshot");

    // Back to the whole set; the rows lose their old values.
    click(*w->since_button());
    live_frame();
    EXPECT_EQ(listed(*w).size(), 5u);
    EXPECT_EQ(w->old_text(*list.items()[0]), std::nullopt);
}

TEST_F(SinceSnapshotTest, EachSnapshotStartsOverFromTheValuesThen) {
    auto& d = host.datarefs();
    auto w = open();
    live_frame();
    click(*w->since_button());
    d.put_float(d.find("alpha/writable"), 9.0f);
    pass_frames();
    EXPECT_EQ(listed(*w), std::vector<std::string>{"alpha/writable"});
    click(*w->since_button());
    click(*w->since_button());
    live_frame();
    EXPECT_TRUE(listed(*w).empty());
    d.put_int(d.find("beta/value"), -1);
    pass_frames();
    EXPECT_EQ(listed(*w), std::vector<std::string>{"beta/value"});
}

// "Nw": the list by last change, newest first, kept in that order as values change; "Az" goes
// back to name order. It applies to the list of what changed since a snapshot too.
TEST_F(SinceSnapshotTest, NewestFirstOrdersByLastChangeAndFollowsNewChanges) {
    auto& d = host.datarefs();
    auto w = open();
    live_frame();
    const auto set_float = [&](const char* name, float value) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        d.put_float(d.find(name), value);
        live_frame();
    };
    set_float("alpha/read_only", 1.0f);
    set_float("alpha/writable", 1.0f);
    click(*w->newest_button());
    ASSERT_TRUE(w->newest_button()->value());
    live_frame();
    auto shown = listed(*w);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2),
              (std::vector<std::string>{"alpha/writable", "alpha/read_only"}));

    set_float("alpha/read_only", 2.0f);
    EXPECT_EQ(listed(*w).front(), "alpha/writable") << "ordered again only every few frames";
    pass_frames();
    shown = listed(*w);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2),
              (std::vector<std::string>{"alpha/read_only", "alpha/writable"}));

    click(*w->since_button());
    set_float("alpha/writable", 5.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    d.put_int(d.find("beta/value"), 9);
    pass_frames();
    EXPECT_EQ(listed(*w), (std::vector<std::string>{"beta/value", "alpha/writable"}));

    click(*w->since_button());
    click(*w->newest_button());
    live_frame();
    EXPECT_EQ(listed(*w),
              (std::vector<std::string>{"alpha/array", "alpha/command", "alpha/read_only",
                                        "alpha/writable", "beta/value"}));
}
