// The dataref window and its value editors: type lines, editor rows, the value and timing lines,
// writing through an editor, and records too big to show whole.
#include "tests/twkplugin/ui/ui_host_fixture.h"

#include "kolv/src/xplane_ui/scroll_container.h"
#include "twkplugin/src/ui/dataref_window.h"
#include "twkplugin/src/ui/ref_text.h"
#include "xphost/src/desktop/input.h"

namespace {

using twk::RefSource;
using twk_test::ToolWindowTest;

class DatarefWindowTest : public ToolWindowTest {
protected:
    // The size matters for arrays and bytes; a scalar leaves it at 0.
    XPLMDataRef define(const std::string& name, xphost::DataType type, bool writable = true,
                       int size = 0) {
        return host.datarefs().define(name, type, writable, size);
    }
    // The record for a name the host publishes, read once.
    std::shared_ptr<twk::RefRecord> record(const std::string& name) {
        return as_plugin([&] {
            const std::string names[] = {name};
            // Adding the name makes the record and the update reads its value. The record is then
            // looked up by name and not taken from the result of the add, so that a second call
            // for the same name finds the record that is already there.
            tool_host->refs->add(names, twk::RefSource::Xplane);
            tool_host->refs->update();
            for (const auto& r : tool_host->refs->get_refs())
                if (r->get_name() == name)
                    return r;
            // The null is given its full type because both returns of the lambda must have the
            // same one.
            return std::shared_ptr<twk::RefRecord>();
        });
    }
    // Goes through record(), so the value is read once before the window is built and its first
    // lines show it. The frames after that lay out and draw the window.
    std::shared_ptr<twk::DatarefWindow> open(const std::string& name) {
        auto r = record(name);
        EXPECT_NE(r, nullptr) << name;
        auto window =
            as_plugin([&] { return twk::DatarefWindow::create(r, tool_host->refs, tool_host); });
        windows.add(window);
        frame(2);
        return window;
    }
    // A frame in which the collection reads the host's values first, as the frame driver does,
    // on the test's clock, a frame's time after what came before.
    void live_frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(std::chrono::microseconds(16'667));
            as_plugin([&] { tool_host->refs->update(tool_host->now(), XPLMGetElapsedTime()); });
            frame();
        }
    }
    // The keys go to the host, not to a widget, so a field must have the keyboard focus first.
    void type(const std::string& text) {
        for (const auto& key : xphost::keys_for_text(text))
            host.windows().press_key(key);
    }
    // The key's name must be one the host knows, since the result of the lookup is used unchecked.
    void press(const char* key_name) { host.windows().press_key(*xphost::key_from_name(key_name)); }
    void click(const kolv::Widget& widget) {
        const auto [x, y] = centre(widget);
        host.windows().mouse_down(x, y);
        host.windows().mouse_up(x, y);
    }
};

TEST_F(DatarefWindowTest, TypesEditorRowsAndScrollingFollowTheRecord) {
    struct Case {
        const char* name;
        xphost::DataType type;
        int size;
        const char* type_name;
        std::size_t editors;
        bool labelled;
        bool scrolled;
    };
    using T = xphost::DataType;
    // The rows sit on both sides of each limit. An array of 9 fits as it is and one of 10 scrolls;
    // bytes get a single editor for the whole text, whatever their size; an array of length 0 gets
    // none. Labels appear only where there are several elements to tell apart.
    for (const Case& c : {
             Case{"test/int", T::Int, 0, "int", 1, false, false},
             Case{"test/float", T::Float, 0, "float", 1, false, false},
             Case{"test/double", T::Double, 0, "double", 1, false, false},
             Case{"test/floats8", T::FloatArray, 8, "float[8]", 8, true, false},
             Case{"test/ints9", T::IntArray, 9, "int[9]", 9, true, false},
             Case{"test/ints10", T::IntArray, 10, "int[10]", 10, true, true},
             Case{"test/bytes16", T::Bytes, 16, "data[16]", 1, false, false},
             Case{"test/floats0", T::FloatArray, 0, "float[0]", 0, false, false},
         }) {
        define(c.name, c.type, true, c.size);
        auto window = open(c.name);
        // The type's name is checked on a record made just for this, so it does not depend on the
        // collection or the window.
        EXPECT_EQ(
            twk::dataref_type_name(*twk::RefRecord::make_dataref(c.name, twk::RefSource::Xplane)),
            c.type_name);
        const auto& editors = window->edit_fields();
        ASSERT_EQ(editors.size(), c.editors) << c.name;
        // The editors are the sixth child, either directly as a column of rows or inside a scroll
        // container when there are many.
        auto sixth = child(*window->get_window(), 5);
        auto scroll = std::dynamic_pointer_cast<kolv::ScrollContainer>(sixth);
        EXPECT_EQ(scroll != nullptr, c.scrolled) << c.name;
        if (scroll) {
            EXPECT_GE(scroll->get_bounds().size().height, 130u) << c.name;
        }
        // Steps through the scroll container where there is one, so that the same checks on the
        // rows serve both layouts.
        auto rows = std::dynamic_pointer_cast<kolv::SingleAxisLayoutContainer>(
            scroll ? scroll->contents() : sixth);
        ASSERT_NE(rows, nullptr) << c.name;
        ASSERT_EQ(rows->widget_count(), c.editors) << c.name;
        if (c.editors > 0) {
            auto first = std::dynamic_pointer_cast<kolv::SingleAxisLayoutContainer>(
                rows->widgets()[0].widget);
            // A labelled row holds its label and its editor, a plain one the editor alone.
            EXPECT_EQ(first->widget_count(), c.labelled ? 2u : 1u) << c.name;
        }
    }
}

TEST_F(DatarefWindowTest, ValueLineHasThePrefixExceptForNumericArrays) {
    struct Case {
        const char* name;
        xphost::DataType type;
        int size;
        const char* value;
    };
    using T = xphost::DataType;
    auto ints = define("test/v/ints", T::IntArray, true, 3);
    const int three[] = {1, 2, 3};
    // The values are put before the windows open, because open() reads each record as it makes the
    // window.
    host.datarefs().put_ints(ints, three);
    auto scalar = define("test/v/int", T::Int);
    host.datarefs().put_int(scalar, 42);
    auto bytes = define("test/v/bytes", T::Bytes, true, 3);
    // Bytes are shown as text, so these three read as abc and not as numbers.
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    host.datarefs().put_bytes(bytes, abc);
    for (const Case& c : {Case{"test/v/ints", T::IntArray, 3, "[1,2,3]"},
                          Case{"test/v/int", T::Int, 0, "Value: 42"},
                          Case{"test/v/bytes", T::Bytes, 3, "Value: abc"}}) {
        auto window = open(c.name);
        EXPECT_EQ(window->value_text(), c.value) << c.name;
    }
}

TEST_F(DatarefWindowTest, ACutArrayTextShowsMoreOnceTheWindowIsWidened) {
    auto ref = define("test/wide/floats", xphost::DataType::FloatArray, true, 60);
    std::vector<float> values(60, 1.5f);
    host.datarefs().put_floats(ref, values);
    auto window = open("test/wide/floats");
    const std::string narrow = window->value_text();
    // The two dots before the bracket mark an array text that was cut. Without this check a text
    // that fitted from the start would make the rest of the test meaningless.
    ASSERT_NE(narrow.find("..]"), std::string::npos);
    const kolv::Rect b = window->get_window()->get_window_bounds();
    // Only the width changes; the height is passed on as it was.
    host.windows().user_resize(window->get_window()->window_id(), 900, b.size().height);
    frame(3);
    // The margin of 20 characters asks for several more elements, not just a slightly different
    // cut.
    EXPECT_GT(window->value_text().size(), narrow.size() + 20);
}

TEST_F(DatarefWindowTest, TitleIsTheNameAfterItsLastSlash) {
    define("sim/cockpit2/gauges/airspeed_kts", xphost::DataType::Float);
    auto window = open("sim/cockpit2/gauges/airspeed_kts");
    EXPECT_EQ(host.windows().info(window->get_window()->window_id())->title,
              "Dataref: airspeed_kts");
}

// "Found in" in words, with the file the collection kept for the name.
TEST_F(DatarefWindowTest, FoundInSaysWhereTheNameWasFoundInWords) {
    define("sim/found/x", xphost::DataType::Float);
    auto r = record("sim/found/x");
    ASSERT_NE(r, nullptr);
    // One record takes each source in turn. A plug-in is named by its file without folder and
    // extension. For the aircraft the extension decides between object, aircraft file and plug-in,
    // and the upper-case XPL shows that case does not matter. The registry's text changes with an
    // owner and without one.
    const struct {
        RefSource source;
        const char* path;
        const char* owner;
        const char* text;
    } cases[] = {
        {RefSource::Plugin, "plugins/Foo/lin_x64/Foo.xpl", "",
         "Plug-in Foo (plugins/Foo/lin_x64/Foo.xpl)"},
        {RefSource::Plugin, "/opt/elsewhere/Bar.xpl", "", "Plug-in Bar (/opt/elsewhere/Bar.xpl)"},
        {RefSource::Aircraft, "objects/panel.obj", "", "Aircraft object objects/panel.obj"},
        {RefSource::Aircraft, "Demo.acf", "", "Aircraft file Demo.acf"},
        {RefSource::Aircraft, "plugins/sys/64/lin.XPL", "",
         "Aircraft plug-in plugins/sys/64/lin.XPL"},
        {RefSource::FlyWithLua, "Scripts/a.lua", "", "FlyWithLua script Scripts/a.lua"},
        {RefSource::Xplane, "Resources/plugins/DataRefs.txt", "",
         "the simulator's list (Resources/plugins/DataRefs.txt)"},
        {RefSource::Xplane, "X-Plane-x86_64", "", "the simulator's program (X-Plane-x86_64)"},
        {RefSource::Registry, "", "Foo Systems", "the SDK's registry, owned by Foo Systems"},
        {RefSource::Registry, "", "", "the SDK's registry"},
        {RefSource::ListFile, "Output/preferences/twk_last_run_datarefs.txt", "",
         "the last run's list (Output/preferences/twk_last_run_datarefs.txt)"},
        {RefSource::TWKInternalList, "", "", "the plug-in's built-in list"},
        {RefSource::UserMessage, "", "", "a message from another plug-in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The path is handed to the pool first, and the record is given the pool's text.
        r->set_source(c.source, twk::REF_INFO_POOL.keep_text(c.path));
        // An empty owner sets the information to null, so that the owner from an earlier case does
        // not carry over into the next.
        r->set_info(*c.owner == '\0' ? nullptr : twk::REF_INFO_POOL.with_owner(nullptr, c.owner));
        EXPECT_EQ(twk::found_in_text(*r), c.text);
    }
}

// What DataRefs.txt and the registry say of the name: units, owner, and the description
// wrapped over a few lines of the details width, below the type lines.
TEST_F(DatarefWindowTest, ListedUnitsOwnerAndDescriptionAreShown) {
    define("sim/aircraft/autopilot/vvi_step_ft", xphost::DataType::Float);
    define("sim/plain", xphost::DataType::Float);
    const std::string description =
        "Step increment for autopilot VVI, applied each time the knob is turned one click in "
        "either direction; the aircraft file sets it, and plug-ins may change it while flying";
    auto r = record("sim/aircraft/autopilot/vvi_step_ft");
    // Set before the window is opened, so that it is built with the extra lines. open() finds this
    // same record again by its name.
    r->set_info(twk::REF_INFO_POOL.make({"float", "feet", description, "Builder", true}));
    const auto texts = twk::ref_info_texts(*r);
    EXPECT_EQ(texts.units, "Units: feet");
    EXPECT_EQ(texts.owner, "Owner: Builder");
    EXPECT_EQ(twk::ref_info_line(*r), "Units: feet  |  Owner: Builder  |  " + description);
    // A window for a name with nothing listed serves as the measure: the listed one must have
    // exactly three widgets more.
    auto plain = open("sim/plain");
    auto window = open("sim/aircraft/autopilot/vvi_step_ft");
    frame(2);
    save_screenshot("dataref_window_listed");
    const auto root = window->get_window()->top_level_widget();
    const auto plain_root = plain->get_window()->top_level_widget();
    // Units, owner and description come after the type lines, before the timing lines.
    ASSERT_EQ(root->widget_count(), plain_root->widget_count() + 3);
    // The description has index 5 here, the place the editors take in a window without listed
    // information.
    auto shown = std::dynamic_pointer_cast<kolv::TextWidget>(child(*window->get_window(), 5));
    ASSERT_NE(shown, nullptr);
    const std::size_t lines = shown->rendered_text().line_count();
    // At least two lines show that the text was wrapped, and the upper limit that a long
    // description cannot push the editors away.
    EXPECT_GE(lines, 2u);
    EXPECT_LE(lines, twk::DatarefWindow::MAX_DESCRIPTION_LINES);
    EXPECT_LE(shown->get_bounds().width(), static_cast<std::uint32_t>(twk::DETAILS_LINE_WIDTH));
}

TEST_F(DatarefWindowTest, TimingLinesCountWholeSecondsSinceTheLastChange) {
    // A deprecated name has no type.
    auto deprecated = as_plugin(
        [] { return twk::RefRecord::make_dataref("test/t/old", twk::RefSource::DeprecatedFile); });
    ASSERT_NE(deprecated, nullptr);
    EXPECT_EQ(twk::dataref_type_name(*deprecated), "");

    // Found by the first scan: no change yet.
    define("test/t/first", xphost::DataType::Float);
    // The first scan has not been declared done, so finding this name does not count as a change.
    auto first = open("test/t/first");
    EXPECT_EQ(first->change_text(), "Last change     : Never\nLast big change: Never");
    // Found later: its discovery is its last change, and the window says it appeared.
    as_plugin([&] { tool_host->refs->set_first_scan_done(); });
    auto ref = define("test/t/float", xphost::DataType::Float);
    auto window = open("test/t/float");
    // The plug-in's time is set to 30 s ahead of the clock. This is a fixed offset and not a step,
    // so the later 42 s replaces it.
    tool_host->ahead = std::chrono::seconds(30);
    frame();
    EXPECT_EQ(window->change_text(),
              "Last change     : 30s ago (appeared)\nLast big change: 30s ago");
    // A jump from 0 to 1000 is large enough to count as a big change too, so both lines start
    // again.
    host.datarefs().put_float(ref, 1000.0f);
    live_frame();
    EXPECT_EQ(window->change_text(), "Last change     : 0s ago\nLast big change: 0s ago");
    // The change was seen at 30 s and the time is now 42 s, which gives 12 s. The few milliseconds
    // of the frame between them vanish in whole seconds.
    tool_host->ahead = std::chrono::seconds(42);
    frame();
    EXPECT_EQ(window->change_text(), "Last change     : 12s ago\nLast big change: 12s ago");
}

TEST_F(DatarefWindowTest, AReadOnlyDatarefHasDisabledEditorsThatStillFollowTheValue) {
    auto ref = define("test/ro/int", xphost::DataType::Int, false);
    auto window = open("test/ro/int");
    const auto& field = window->edit_fields().at(0)->text_field();
    EXPECT_FALSE(field->is_enabled());
    host.datarefs().put_int(ref, 7);
    // A disabled editor still takes its text from the record, so the value has to be read in
    // before the window's frame.
    live_frame();
    EXPECT_EQ(field->get_contents(), "7");
}

TEST_F(DatarefWindowTest, EditingAnElementMarksBadTextAndWritesGoodTextWithReadBack) {
    auto ref = define("test/e/floats", xphost::DataType::FloatArray, true, 4);
    auto window = open("test/e/floats");
    // An element in the middle, so that a write to the wrong index would show in its neighbour.
    const auto& editor = window->edit_fields().at(2);
    const auto& field = editor->text_field();
    click(*editor);
    ASSERT_TRUE(field->has_keyboard_focus());
    // Puts the caret after the 0, so that the typed x makes "0x" and not "x0".
    press("END");
    type("x");
    frame();
    EXPECT_TRUE(field->is_invalid());
    // The typed text stays while the value changes underneath.
    const float moved[] = {5.0f};
    host.datarefs().put_floats(ref, moved, 2);
    live_frame();
    EXPECT_EQ(field->get_contents(), "0x");
    press("BACK");
    // Two presses, one for the x and one for the 0 that was there before.
    press("BACK");
    type("2.5");
    frame();
    EXPECT_FALSE(field->is_invalid());
    // Return writes the value and reads it back into the field; until then the host still has the
    // 5 put above.
    press("RETURN");
    // Read straight from the host, so that it shows what was written and not what the editor
    // believes.
    float written[4] = {};
    host.datarefs().get_datavf(ref, written, 0, 4);
    EXPECT_EQ(written[2], 2.5f);
    EXPECT_EQ(written[1], 0.0f);
    EXPECT_EQ(field->get_contents(), "2.5");
    // After the write the whole text, 0 to 3 for "2.5", is selected, so the next typing replaces
    // it.
    EXPECT_EQ(field->selection_start(), 0u);
    EXPECT_EQ(field->selection_end(), 3u);
    // Once the focus moves on, the field follows the live value again.
    press("TAB");
    // With the focus gone nothing protects the text any more, and the next read may replace it.
    const float later[] = {9.0f};
    host.datarefs().put_floats(ref, later, 2);
    live_frame();
    EXPECT_FALSE(field->has_keyboard_focus());
    EXPECT_EQ(field->get_contents(), "9");
}

TEST_F(DatarefWindowTest, AWriteThatCannotBeMadeSaysSoInTheEditor) {
    define("test/w/ro", xphost::DataType::Int, false);
    define("test/w/int", xphost::DataType::Int);
    // A read-only editor takes no focus, so nothing keeps its message once it follows the
    // value again; a writable one keeps it while it has the focus.
    struct Case {
        const char* name;
        const char* typed;
        const char* shown;
        const char* then;
    };
    // The two failures differ: the first value cannot be written at all, the second could be but
    // "five" is no number. The last column is what the editor shows after one more update: the
    // value again for the read-only one, the message still for the other.
    for (const Case& c : {Case{"test/w/ro", "5", twk::DatarefEditField::NOT_WRITABLE, "0"},
                          Case{"test/w/int", "five", twk::DatarefEditField::NOT_WRITTEN,
                               twk::DatarefEditField::NOT_WRITTEN}}) {
        auto window = open(c.name);
        const auto& editor = window->edit_fields().at(0);
        as_plugin([&] {
            editor->text_field()->give_keyboard_focus();
            // The text is set directly and submitted by a call, since a disabled field could not
            // be typed into.
            editor->text_field()->set_contents(c.typed);
            editor->submit();
        });
        EXPECT_EQ(editor->text_field()->get_contents(), c.shown) << c.name;
        EXPECT_TRUE(editor->text_field()->is_invalid()) << c.name;
        as_plugin([&] { editor->update(); });
        EXPECT_EQ(editor->text_field()->get_contents(), c.then) << c.name;
        // Compares the pointers and not the texts. That works because the second case names the
        // same constant in both columns, and it stays marked for as long as the message stands.
        EXPECT_EQ(editor->text_field()->is_invalid(), c.then == c.shown) << c.name;
        // Whatever the editor says, the host's value must still be the 0 it started with.
        EXPECT_EQ(host.datarefs().get_datai(host.datarefs().find(c.name)), 0) << c.name;
    }
}

// A plug-in's dataref that keeps its value whatever is written: the editor says the write was
// not taken and what the dataref reads, marked, until the focus moves on.
TEST_F(DatarefWindowTest, AWriteTheOwnerDoesNotTakeSaysWhatItReads) {
    xphost::Accessors accessors;
    // The read gives 7 whatever happens, and the write takes the value and drops it, so the host
    // reports no failure. Only reading back can show that nothing changed.
    accessors.read_int = [] { return 7; };
    accessors.write_int = [](int) {};
    host.datarefs().define_accessor("test/w/stubborn", xplmType_Int, true, accessors);
    auto window = open("test/w/stubborn");
    const auto& editor = window->edit_fields().at(0);
    // The update follows at once, to show that the message outlives it while the field has the
    // focus.
    as_plugin([&] {
        editor->text_field()->give_keyboard_focus();
        editor->text_field()->set_contents("5");
        editor->submit();
        editor->update();
    });
    EXPECT_EQ(editor->text_field()->get_contents(), "Not taken, reads 7");
    EXPECT_TRUE(editor->text_field()->is_invalid());
    // A value it does take reads back as typed: nothing to say.
    as_plugin([&] {
        // The write is dropped here too, but the value read back equals the one typed, and that
        // comparison is what decides.
        editor->text_field()->set_contents("7");
        editor->submit();
        editor->update();
    });
    EXPECT_EQ(editor->text_field()->get_contents(), "7");
    EXPECT_FALSE(editor->text_field()->is_invalid());
}

TEST_F(DatarefWindowTest, HugeValuesAndNamesAreCutAndTheFrameGoesOn) {
    auto bytes = define("test/huge/bytes", xphost::DataType::Bytes, true, 1 << 20);
    // A full megabyte of a printable letter, so that the text is cut for its length and not for
    // what it contains.
    std::vector<std::uint8_t> megabyte(1 << 20, 'z');
    host.datarefs().put_bytes(bytes, megabyte);
    // The longest name the collection takes (longer ones never become records).
    const std::string long_name = "test/" + std::string(twk::MAX_NAME_BYTES - 5, 'n');
    define(long_name, xphost::DataType::Float);
    // One case has a huge value and the other a huge name. Each has to keep the value line, the
    // window's width and the title below 1000.
    for (const std::string& name : {std::string("test/huge/bytes"), long_name}) {
        auto window = open(name);
        live_frame(2);
        EXPECT_LT(window->value_text().size(), 1000u) << name.size();
        const kolv::Rect bounds = window->get_window()->get_window_bounds();
        EXPECT_LT(bounds.size().width, 1000u) << name.size();
        EXPECT_LT(host.windows().info(window->get_window()->window_id())->title.size(), 1000u);
    }
    // The megabyte is shown cut short and cannot be written back from the cut text.
    auto window = open("test/huge/bytes");
    EXPECT_FALSE(window->edit_fields().at(0)->text_field()->is_enabled());
    EXPECT_LT(window->edit_fields().at(0)->text_field()->get_contents().size(), 1000u);
}

TEST_F(DatarefWindowTest, AHostileArrayLengthBuildsABoundedNumberOfEditors) {
    // With one editor for each element this would build 100000 widgets; the window stops at its
    // limit instead.
    define("test/hostile/floats", xphost::DataType::FloatArray, true, 100000);
    auto window = open("test/hostile/floats");
    EXPECT_EQ(window->edit_fields().size(), twk::DatarefWindow::MAX_ELEMENT_EDITORS);
}

} // namespace

namespace {

using twk::RefSource;
using twk_test::ToolWindowTest;

// What a user sees: the editors drawn in the window, and the mark on text that does not parse.
class DatarefWindowPixels : public DatarefWindowTest {
protected:
    // The check comes before the base's set-up, and the skip returns from here, so without a
    // renderer no host is built and the test's body does not run.
    void SetUp() override {
        if (xphost::Render::instance() == nullptr)
            GTEST_SKIP() << "OSMesa cannot make a context here";
        DatarefWindowTest::SetUp();
    }
    // Reddish pixels inside the rectangle: red well above green and blue.
    int reddish(const kolv::Rect& r) {
        // Drawing must be complete before the pixels are read.
        xphost::Render::instance()->finish();
        int n = 0;
        // The y axis points up, so the rows run from bottom to top, and the upper and right edges
        // are left out.
        for (int y = r.bottom; y < r.top; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const auto p = xphost::Render::instance()->pixel(x, y);
                // The condition counts as 0 or 1. With these limits a pixel of (200, 50, 50)
                // counts, while white or grey does not, since there green and blue are as high as
                // red.
                n += p[0] > 150 && p[1] < 100 && p[2] < 100;
            }
        return n;
    }
};

TEST_F(DatarefWindowPixels, AnEditorWithTextThatDoesNotParseIsMarkedUntilItParses) {
    define("test/p/floats", xphost::DataType::FloatArray, true, 3);
    auto window = open("test/p/floats");
    const auto& editor = window->edit_fields().at(1);
    const kolv::Rect field = editor->get_bounds();
    // The unmarked field must have no red at all, or the counts below would say nothing about the
    // mark.
    EXPECT_EQ(reddish(field), 0);
    click(*editor);
    // A q makes the text unreadable as a number wherever the caret is.
    type("q");
    frame(2);
    save_screenshot("dataref_window");
    // More than a few pixels are asked for, but no exact number, since that depends on how the
    // mark is drawn.
    EXPECT_GT(reddish(field), 20);
    // Removes the q again, which leaves the text that parsed before.
    press("BACK");
    frame(2);
    EXPECT_EQ(reddish(field), 0);
}

} // namespace

// The watching tools below the editors: a plot for numbers, a freeze for writable values.
class DatarefWatchTest : public DatarefWindowTest {
protected:
    void SetUp() override {
        DatarefWindowTest::SetUp();
        // Set after the base's set-up, which makes the tool host. Without it the freezes have
        // nowhere to be kept.
        tool_host->frozen = std::make_shared<twk::Freezes>();
    }
    // A frame as the plug-in runs it: the freezes, the reads, then the windows.
    void driven_frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            as_plugin([&] {
                // The order matters: the freezes write their held values first, so the update then
                // reads those and the window never shows the value that was put in between.
                tool_host->frozen->run_frame(tool_host->frame_clock());
                tool_host->refs->update(tool_host->now(), XPLMGetElapsedTime());
            });
            // Time moves on between the reads and the drawing, so that successive samples and
            // overwrites get different times.
            tool_host->ahead += std::chrono::milliseconds(16);
            frame();
        }
    }
};

TEST_F(DatarefWatchTest, PlotsNumbersButNotBytesAndFreezesOnlyWritableValues) {
    struct Case {
        const char* name;
        xphost::DataType type;
        int size;
        bool writable;
        bool plot;
        bool freeze;
    };
    using T = xphost::DataType;
    // Plot and freeze depend on different things: the read-only int has a plot but no freeze, the
    // writable bytes a freeze but no plot.
    for (const Case& c : {Case{"w/float", T::Float, 0, true, true, true},
                          Case{"w/int_ro", T::Int, 0, false, true, false},
                          Case{"w/floats", T::FloatArray, 4, true, true, true},
                          Case{"w/bytes", T::Bytes, 8, true, false, true}}) {
        define(c.name, c.type, c.writable, c.size);
        auto window = open(c.name);
        EXPECT_EQ(window->plot() != nullptr, c.plot) << c.name;
        EXPECT_EQ(window->freeze_button() != nullptr, c.freeze) << c.name;
        ASSERT_NE(window->record_button(), nullptr) << c.name;
        click(*window->record_button());
        frame();
        // Shows that the click reached the tool host with the name of this window's dataref, not
        // of one opened before.
        EXPECT_EQ(tool_host->recorded.back(), c.name);
        const auto sixth = std::dynamic_pointer_cast<kolv::SingleAxisLayoutContainer>(
            child(*window->get_window(), 5));
        ASSERT_NE(sixth, nullptr) << c.name;
        // The plot and the buttons must not be put in front of the editors, since other tests find
        // these by their place.
        EXPECT_EQ(sixth->widget_count(), window->edit_fields().size())
            << c.name << ": the editors stay the sixth child";
    }
}

TEST_F(DatarefWatchTest, ThePlotFollowsTheValueAndItsChosenElementAndPauses) {
    auto ref = define("w/plot", xphost::DataType::FloatArray, true, 3);
    auto window = open("w/plot");
    for (int i = 0; i < 30; ++i) {
        // Elements 0 and 1 run in opposite directions, 0 to 29 and 0 to -29, so a plot of the
        // wrong element cannot give the expected text.
        const float v[] = {static_cast<float>(i), static_cast<float>(-i), 0};
        host.datarefs().put_floats(ref, v);
        driven_frame();
    }
    EXPECT_EQ(window->plot_text(), "[0] Now 29  Min 0  Max 29");
    save_screenshot("history_plot");
    click(*window->pause_button());
    // These frames let the pause take effect before the samples are counted. The five after the
    // count must then add none.
    driven_frame(5);
    EXPECT_TRUE(window->plot()->paused());
    const std::size_t held = window->plot()->shown().size();
    driven_frame(5);
    EXPECT_EQ(window->plot()->shown().size(), held);
    click(*window->pause_button());
    // Each element has kept its own history all along, and keeps it over switches.
    window->set_plotted_element(1);
    driven_frame(2);
    // Element 1 was never plotted while its values changed, so a minimum of -29 and a maximum of 0
    // can only come from a history of its own.
    EXPECT_EQ(window->plot_text(), "[1] Now -29  Min -29  Max 0");
    window->set_plotted_element(0);
    driven_frame(1);
    EXPECT_EQ(window->plot_text(), "[0] Now 29  Min 0  Max 29");
    // The array has three elements, so 7 is refused and element 0 stays chosen.
    window->set_plotted_element(7);
    EXPECT_EQ(window->plotted_element(), 0u) << "past the end of the array";
}

// An element past the ones sampled from the start has a history from when it is first plotted,
// and keeps it while another is plotted.
TEST_F(DatarefWatchTest, AnElementPlottedLaterKeepsItsHistoryFromThen) {
    // Four elements more than are sampled from the start, so the last one lies safely past that
    // limit.
    constexpr int SIZE = static_cast<int>(twk::DatarefWindow::ALWAYS_PLOTTED_ELEMENTS) + 4;
    auto ref = define("w/long", xphost::DataType::IntArray, true, SIZE);
    auto window = open("w/long");
    // Sets each element to the given number and the last to its negative, then runs one frame, so
    // one call makes one sample.
    const auto put = [&](int at) {
        std::vector<int> v(SIZE, at);
        v.back() = -at;
        host.datarefs().put_ints(ref, v);
        driven_frame();
    };
    // Put before the last element is chosen, so its -1 must be absent from the history later.
    put(1);
    window->set_plotted_element(SIZE - 1);
    // The last element goes from -2 to -5 while it is plotted, which are the limits expected
    // below.
    for (int i = 2; i <= 5; ++i)
        put(i);
    EXPECT_EQ(window->plot_text(), "[" + std::to_string(SIZE - 1) + "] Now -5  Min -5  Max -2");
    window->set_plotted_element(0);
    put(6);
    // Sampled since the window opened, on the zeros of the new array.
    EXPECT_EQ(window->plot_text(), "[0] Now 6  Min 0  Max 6");
    // Going back must find the old samples. A history begun afresh here could not have a maximum
    // of -2, because the last element has been at -6 and -7 since.
    window->set_plotted_element(SIZE - 1);
    put(7);
    EXPECT_EQ(window->plot_text(), "[" + std::to_string(SIZE - 1) + "] Now -7  Min -7  Max -2");
}

TEST_F(DatarefWatchTest, AFrozenValueThatIsOverwrittenSaysHowOften) {
    auto ref = define("w/frozen", xphost::DataType::Float);
    // The value is in place before the window opens, so 12 is what the freeze takes hold of.
    host.datarefs().put_float(ref, 12.0f);
    auto window = open("w/frozen");
    ASSERT_NE(window->freeze_button(), nullptr);
    click(*window->freeze_button());
    // The click alone only asks for the freeze; this frame carries it out. Nothing has overwritten
    // the value yet, so the text has no count.
    driven_frame();
    EXPECT_TRUE(window->freeze_button()->value());
    EXPECT_EQ(window->freeze_text(), "Frozen");
    // The simulator rewrites it every frame; we write it back every frame.
    for (int i = 0; i < 20; ++i) {
        // In each turn the 99 is found by the freeze and replaced by 12 before the read. The 20
        // turns move the time on by 0.32 s, so all of them fall within the last second.
        host.datarefs().put_float(ref, 99.0f);
        driven_frame();
    }
    EXPECT_EQ(host.datarefs().get_dataf(ref), 12.0f);
    EXPECT_EQ(window->value_text(), "Value: 12") << "the held value, written back before the reads";
    // The host's own datarefs are X-Plane's, as the registry says.
    EXPECT_EQ(window->freeze_text(), "Frozen; overwritten 20 times in the last second\n"
                                     "Registered by X-Plane (not necessarily the writer)");
    save_screenshot("frozen_overwritten");
    // A second click lets the value go. The 99 put next must then survive a frame.
    click(*window->freeze_button());
    host.datarefs().put_float(ref, 99.0f);
    driven_frame();
    EXPECT_EQ(host.datarefs().get_dataf(ref), 99.0f);
    EXPECT_FALSE(window->freeze_button()->value());
    EXPECT_EQ(window->freeze_text(), "");
}

// Who owns an overwritten dataref: what the record already knows, else the registry's answer for
// its handle; nothing for an owner id no loaded plug-in has, and nothing while nobody overwrites.
TEST_F(DatarefWatchTest, AnOverwrittenFreezeNamesTheRegisteredOwnerWhenKnown) {
    // Gives the registry an owner with a known name, which the first and third cases use by its
    // id.
    const XPLMPluginID builder = host.plugins().add_fake(
        {.name = "Builder", .path = "b.xpl", .signature = "test.builder", .description = ""});
    // A plug-in has its name once started.
    host.plugins().start_all();
    struct Case {
        const char* name;
        XPLMPluginID owner;
        const char* listed_owner;
        const char* owner_line;
    };
    // The third case has both a listed owner and a registered one, and the listed one wins. The
    // fourth has an id that belongs to no plug-in and so gets no line.
    const Case cases[] = {
        {"own/by_builder", builder, nullptr, "Registered by Builder"},
        {"own/by_simulator", XPLM_PLUGIN_XPLANE, nullptr, "Registered by X-Plane"},
        {"own/listed", builder, "Lists Co", "Registered by Lists Co"},
        {"own/unknown_id", 4242, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The accessors hold the value through a shared pointer, because they stay registered
        // after this turn of the loop has ended.
        auto value = std::make_shared<float>(1.0f);
        xphost::Accessors accessors;
        accessors.read_float = [value] { return *value; };
        accessors.write_float = [value](float v) { *value = v; };
        host.datarefs().define_accessor(c.name, xplmType_Float, true, accessors, c.owner);
        // Put on the record before the window is opened; open() then finds the same record by its
        // name.
        if (c.listed_owner != nullptr)
            record(c.name)->set_info(twk::REF_INFO_POOL.with_owner(nullptr, c.listed_owner));
        auto window = open(c.name);
        click(*window->freeze_button());
        // Three frames in which the value stays as it was held, so there is no overwrite to report
        // and no reason to look for an owner.
        driven_frame(3);
        EXPECT_EQ(window->freeze_text(), "Frozen") << "held, nobody else writes: no owner named";
        // Each turn changes the value behind the freeze's back once, which makes the count 3.
        for (int i = 0; i < 3; ++i) {
            *value = 50.0f;
            driven_frame();
            EXPECT_EQ(*value, 1.0f) << "written back";
        }
        const std::string overwritten = "Frozen; overwritten 3 times in the last second";
        EXPECT_EQ(window->freeze_text(),
                  c.owner_line == nullptr
                      ? overwritten
                      : overwritten + "\n" + c.owner_line + " (not necessarily the writer)");
        // Ends this freeze before the next case, with a frame to carry it out, so that each case
        // starts with nothing held.
        click(*window->freeze_button());
        driven_frame();
    }
}
