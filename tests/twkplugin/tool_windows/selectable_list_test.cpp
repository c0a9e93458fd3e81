// The result list: row geometry, rows made only in view, keys, clicks, the selection across
// rebuilds, tints and the change glow, copying, held commands and hostile sizes.
#include "kolv/src/os/clipboard.h"
#include "tests/kolv/ui/probe_widget.h"
#include "tests/support/log_capture.h"
#include "tests/support/memory_values.h"
#include "tests/support_gl/recording_gl.h"
#include "twkplugin/src/ui/result_line.h"
#include "twkplugin/src/ui/selectable_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace std::chrono_literals;
using kolv::KeyFlags;
using kolv::MouseStatus;
using kolv::Rect;
using Tag = kolv::UIHandlerResponse::Tag;
using twk::RefRecord;
using twk::ResultLine;
using List = twk::SelectableList<ResultLine>;

namespace {

// Short names for the flag bits, so the key tables below can OR them together, as in DOWN | CTRL.
// A flags value of 0 carries neither DOWN nor UP, which is how a held key's repeat arrives.
constexpr std::uint8_t DOWN = KeyFlags::DOWN;
constexpr std::uint8_t UP = KeyFlags::UP;
constexpr std::uint8_t CTRL = KeyFlags::CONTROL;
constexpr std::uint8_t OPT = KeyFlags::OPTION;
constexpr std::uint8_t SHIFT = KeyFlags::SHIFT;

// Five digits with leading zeros keep the names equally long and in index order: row_name(7) is
// "sim/test/value_00007". Tests compare reported selection changes against these names, so the
// format and the index must stay in step.
std::string row_name(std::size_t i) {
    char name[64];
    std::snprintf(name, sizeof name, "sim/test/value_%05zu", i);
    return name;
}

// Notes the details windows asked for.
class RecordingHost : public twk::ToolWindowHost {
public:
    // No test here looks through a record collection, so the host has none to offer. Only the
    // opening of a details window is observed.
    std::shared_ptr<twk::RefRecords> get_refs() const override { return nullptr; }
    void open_ref_window(const std::shared_ptr<RefRecord>& record) override {
        opened.emplace_back(record->get_name());
    }
    std::vector<std::string> opened;
};

// Shared ground for the list tests: a simulator kept in memory, a clipboard kept in memory, a host
// that notes what it was asked to open, and a clock that stands still until a test moves now_.
// Lists built by list() report their selection changes into changes_, which gathers the reports of
// every list of one test until it is cleared.
class ResultList : public ::testing::Test {
protected:
    // The clipboard, the recorded GL calls and the captured log are reached through free
    // functions, not through the fixture, so what an earlier test left there is cleared or
    // replaced here. The font comes first because rows measure their height and text with it.
    void SetUp() override {
        ui_test::ensure_main_font();
        sim_.reset();
        clipboard_ = std::make_shared<kolv::MemoryClipboard>();
        kolv::install_clipboard(clipboard_);
        twk_test::clear_recorded_gl_calls();
        twk_test::clear_captured_log();
        host_ = std::make_shared<RecordingHost>();
        context_ = std::make_shared<twk::ResultLineContext>(twk::ResultLineContext{host_, nullptr});
    }
    // The clipboard was installed for the whole process, so it is taken out again here and does
    // not reach the next test.
    void TearDown() override { kolv::install_clipboard(nullptr); }

    void define_float(const std::string& name, float value) {
        sim_.define_dataref(name, kolv::sim::TYPE_FLOAT).float_value = value;
    }
    void define_float_array(const std::string& name, std::vector<float> values) {
        sim_.define_dataref(name, kolv::sim::TYPE_FLOAT_ARRAY).floats = std::move(values);
    }
    // Changes the value on the simulator's side only. A record that already exists learns of it at
    // its next update_value, which lets a test choose the time at which the change is seen.
    void set_float(const std::string& name, float value) {
        twk_test::MemoryValues::dataref_entry(sim_.find_dataref(name.c_str())).float_value = value;
    }

    // Defines the value in the simulator before making the record, so the record finds something
    // to read. The check is an EXPECT because an ASSERT cannot be used in a function that returns
    // a value; after a failure the caller therefore receives a null record.
    std::shared_ptr<RefRecord> dataref(const std::string& name, float value = 1.0f) {
        define_float(name, value);
        auto record = RefRecord::make_dataref(name, twk::RefSource::Xplane);
        EXPECT_TRUE(record) << name;
        return record;
    }
    std::shared_ptr<RefRecord> command(const std::string& name) {
        sim_.define_command(name);
        auto record = RefRecord::make_command(name, twk::RefSource::Xplane);
        EXPECT_TRUE(record) << name;
        return record;
    }
    std::vector<std::shared_ptr<RefRecord>> datarefs(std::size_t count) {
        std::vector<std::shared_ptr<RefRecord>> out;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(dataref(row_name(i)));
        return out;
    }

    // A list laid out at (0, top) 400 wide, with the selection changes it reported.
    std::shared_ptr<List> list(std::span<const std::shared_ptr<RefRecord>> records,
                               std::int32_t top = 1000) {
        // The list gets a function that reads now_ rather than a copy of the time, so a test that
        // advances now_ also moves the clock of lists it already made. The function holds a bare
        // pointer to the fixture, so a list must not outlive its test.
        auto l = std::make_shared<List>(context_, [this] { return now_; });
        l->set_items(records);
        // Only the top and the width matter here. The bottom of 0 is a placeholder that
        // recompute_layout replaces by the height of the rows: with two rows of height h and a top
        // of 1000 it becomes 1000 - 2 * h.
        l->set_bounds({0, top, 400, 0});
        l->recompute_layout();
        // Set last, after the items and the layout, so changes_ holds only what happens once the
        // test has its list. A missing row on either side is written as "none".
        l->set_selection_change_action([this](List::RowPtr old_row, List::RowPtr new_row) {
            changes_.emplace_back(old_row ? old_row->item()->get_name() : "none",
                                  new_row ? new_row->item()->get_name() : "none");
            return kolv::UIHandlerResponse(kolv::Handled{});
        });
        return l;
    }

    // Takes the virtual key before the flags, while key_press takes the flags first. The response
    // comes back with its deferred work still pending: pass it to run() to have that work done, or
    // drop it to see what the key press does by itself.
    static kolv::UIHandlerResponse key(List& l, std::uint8_t virtual_key, std::uint8_t flags) {
        return l.key_press(0, KeyFlags{flags}, virtual_key);
    }
    // Runs the response's deferred work; its tag as it was.
    static Tag run(kolv::UIHandlerResponse response) {
        // The tag has to be read first, since evaluate() consumes the response. The result is the
        // answer the handler gave, not the state after the deferred work.
        const Tag tag = response.tag();
        std::move(response).evaluate();
        return tag;
    }

    // The order of these two members matters: installed_ is built from sim_, so sim_ must be
    // declared first. Destruction runs the other way round, so the scope ends while the simulator
    // it refers to still exists.
    twk_test::MemoryValues sim_;
    const kolv::sim::ValuesScope installed_{sim_};
    std::shared_ptr<kolv::MemoryClipboard> clipboard_;
    std::shared_ptr<RecordingHost> host_;
    std::shared_ptr<twk::ResultLineContext> context_;
    std::vector<std::pair<std::string, std::string>> changes_;
    twk::TimePoint now_ = twk::Clock::now();
};

// Every glVertex3f between a glTranslatef(x, y) and its inverse, moved by it.
std::vector<std::pair<float, float>> drawn_text_points() {
    std::vector<std::pair<float, float>> points;
    // Translations are summed. Text moved by (2, 990) and then by (-2, -990) brings the offset
    // back to exactly zero, and vertices met at a zero offset, such as those of a background, are
    // left out of the result.
    double dx = 0, dy = 0;
    for (const auto& call : twk_test::recorded_gl_calls()) {
        if (call.function == "glTranslatef") {
            dx += call.args[0];
            dy += call.args[1];
        } else if (call.function == "glVertex3f" && (dx != 0 || dy != 0)) {
            points.emplace_back(static_cast<float>(call.args[0] + dx),
                                static_cast<float>(call.args[1] + dy));
        }
    }
    return points;
}

// The colours text was drawn in: a prepared string sets its colour, then moves to its origin.
std::vector<kolv::Color3f> text_colors() {
    std::vector<kolv::Color3f> colors;
    const auto calls = twk_test::recorded_gl_calls();
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge number when nothing
    // was recorded. A colour that is not followed directly by a translation belongs to something
    // other than text and is skipped.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i)
        if (calls[i].function == "glColor3f" && calls[i + 1].function == "glTranslatef")
            colors.push_back({static_cast<float>(calls[i].args[0]),
                              static_cast<float>(calls[i].args[1]),
                              static_cast<float>(calls[i].args[2])});
    return colors;
}

TEST_F(ResultList, RowsAreOneFontLineTallAndTextStaysInsideItsRow) {
    // The expected height is worked out from the font's own metrics. An ascent of 10.2 and a
    // descent of 3.1 would give 13.3, rounded up to 14, plus 2 for a height of 16.
    const kolv::LineMetrics line = kolv::MAIN_FONT.line_metrics();
    ASSERT_GT(line.ascent, 0.0f);
    ASSERT_GT(line.descent, 0.0f);
    const auto height = ResultLine::height();
    EXPECT_EQ(height, static_cast<std::uint32_t>(std::ceil(line.ascent + line.descent)) + 2);
    EXPECT_GT(height, 12u);

    // Descenders and underscores in the first row, tall capitals in the second.
    const std::vector records{dataref("sim/gjpqy/under_score_g"), dataref("SIM/ÀÉÎ/TALL_|")};
    auto l = list(records);
    EXPECT_EQ(l->get_minimum_size(), (kolv::Size{80, 2 * height}));
    EXPECT_EQ(l->get_bounds().bottom, 1000 - 2 * static_cast<std::int32_t>(height));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i]->get_name());
        const Rect row = l->row_bounds(i);
        EXPECT_EQ(row.top - row.bottom, static_cast<std::int32_t>(height));
        // Cleared for each row, so the points collected below belong to this row alone and can be
        // held against its bounds.
        twk_test::clear_recorded_gl_calls();
        l->row(i)->draw(row, now_);
        const auto points = drawn_text_points();
        // Without this check a row that drew no text would pass, because the loop over the points
        // would have nothing to test.
        ASSERT_FALSE(points.empty());
        for (const auto& [x, y] : points) {
            EXPECT_GE(y, static_cast<float>(row.bottom));
            EXPECT_LE(y, static_cast<float>(row.top));
        }
    }
}

TEST_F(ResultList, EmptyListHasNoSizeAndDrawsOnlyItsBackground) {
    auto l = list({});
    EXPECT_EQ(l->get_minimum_size(), kolv::Size::zero());
    EXPECT_EQ(l->get_bounds().bottom, 1000);
    // Laid out empty, the list has no height. It is given 100 units here so that draw has an area
    // to fill, and any text would still show up as a translation.
    l->set_bounds({0, 1000, 400, 900});
    twk_test::clear_recorded_gl_calls();
    l->draw({0, 1000, 400, 900});
    for (const auto& call : twk_test::recorded_gl_calls())
        EXPECT_NE(call.function, "glTranslatef") << call.text();
    // With no rows there is nothing to select, yet the move is still answered with deferred work,
    // and running it tells the owner of a change from none to none. The key below takes the same
    // path, hence two such pairs.
    EXPECT_EQ(run(l->next_selection()), Tag::Deferred);
    EXPECT_EQ(run(key(*l, 0x26, DOWN)), Tag::Deferred);
    EXPECT_EQ(changes_, (std::vector<std::pair<std::string, std::string>>{{"none", "none"},
                                                                          {"none", "none"}}));
}

TEST_F(ResultList, OnlyRowsInViewAreMadeRefreshedAndDrawn) {
    // The list's top is placed at 100,000 so that the rows in the middle of a thousand still have
    // positive coordinates.
    const auto records = datarefs(1000);
    auto l = list(records, 100'000);
    const auto h = static_cast<std::int32_t>(l->row_height());
    // Rows 10 to 19 exactly, edges on row borders (which do not overlap).
    const Rect visible{0, 100'000 - 10 * h, 400, 100'000 - 20 * h};
    l->update(visible);
    twk_test::clear_recorded_gl_calls();
    l->draw(visible);
    std::vector<std::size_t> made;
    // row_made is asked before any call of row(). The first test calls row() on a list that was
    // never updated or drawn, so row() can hand out a row that did not exist yet, and calling it
    // here would spoil the count.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (l->row_made(i))
            made.push_back(i);
    EXPECT_EQ(made, (std::vector<std::size_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    for (std::size_t i = 10; i < 20; ++i)
        EXPECT_TRUE(l->row(i)->value()) << i;
    // A name and a value per row.
    std::size_t texts = 0;
    // Mode 4 of glBegin is GL_TRIANGLES, used here to tell text from the other shapes. Ten visible
    // rows with two texts each give the expected 20.
    for (const auto& call : twk_test::recorded_gl_calls())
        texts += call.function == "glBegin" && call.args[0] == 4 ? 1 : 0;
    EXPECT_EQ(texts, 20u);
}

TEST_F(ResultList, ValueTextIsRemadeWhenTheRecordOrTheRoomChanges) {
    const std::vector records{dataref("sim/a", 1.0f), dataref("sim/b", 2.0f)};
    auto l = list(records);
    const Rect all{0, 1000, 400, 0};
    l->update(all);
    const float first_width = l->row(0)->value()->width();
    // Changed while out of view: nothing is remade until the row is in view again.
    ASSERT_TRUE(records[0]->take_value(now_, 123456.0f));
    // The top of this area is the lower border of row 0. Borders do not count as overlap, so only
    // row 1 is in view and row 0 keeps the text made for its old value.
    l->update({0, 1000 - static_cast<std::int32_t>(l->row_height()), 400, 0});
    EXPECT_EQ(l->row(0)->value()->width(), first_width);
    l->update(all);
    EXPECT_GT(l->row(0)->value()->width(), first_width);

    // Unchanged record, unchanged room: the prepared text stays as it is.
    const auto* before = l->row(1)->value()->vertices().data();
    l->update(all);
    EXPECT_EQ(l->row(1)->value()->vertices().data(), before);
    ASSERT_TRUE(records[1]->take_value(now_, 3.0f));
    l->update(all);
    EXPECT_NE(l->row(1)->value()->vertices().data(), before);
}

TEST_F(ResultList, WideningRemakesAWidthLimitedArrayText) {
    define_float_array("sim/array", std::vector<float>(200, 1.5f));
    auto record = RefRecord::make_dataref("sim/array", twk::RefSource::Xplane);
    ASSERT_TRUE(record);
    twk::UpdateStructures buffers;
    // Reads the array into the record before the list is made, so the row has 200 numbers to write
    // out, far more than fit into either width.
    record->update_value(now_, buffers);
    auto l = list(std::vector{record});
    l->set_bounds({0, 1000, 200, 0});
    // The area passed to update is 2000 wide both times, so the longer text can only come from the
    // row's own bounds growing from 200 to 900.
    l->update({0, 1000, 2000, 0});
    const float narrow = l->row(0)->value()->width();
    l->set_bounds({0, 1000, 900, 0});
    l->update({0, 1000, 2000, 0});
    EXPECT_GT(l->row(0)->value()->width(), narrow);
}

// Checks four names at five widths each: a plain name, a short name with a very long array, and a
// name far too long for its row beside an array and beside a single float. Name and value must
// keep their gap in each case, whichever of the two runs out of room.
TEST_F(ResultList, ArrayValuesNeverDrawOverTheName) {
    define_float_array("sim/flightmodel/engine/ENGN_burning_fuel", std::vector<float>(16, 0.0f));
    define_float_array("sim/a", std::vector<float>(200, 12.625f));
    // Names wider than the row keep to their part of it too, cut before the value.
    const std::string long_name = "sim/" + std::string(120, 'w') + "/far_too_long";
    define_float_array(long_name, std::vector<float>(16, 0.5f));
    define_float(long_name + "_float", 1234.5f);
    for (const std::string& name : {std::string("sim/flightmodel/engine/ENGN_burning_fuel"),
                                    std::string("sim/a"), long_name, long_name + "_float"}) {
        auto record = RefRecord::make_dataref(name, twk::RefSource::Xplane);
        ASSERT_TRUE(record);
        twk::UpdateStructures buffers;
        record->update_value(now_, buffers);
        for (const std::int32_t width : {333, 360, 400, 480, 640}) {
            SCOPED_TRACE(name.substr(0, 20) + " in " + std::to_string(width));
            auto l = list(std::vector{record});
            l->set_bounds({0, 1000, width, 0});
            l->update({0, 1000, width, 0});
            auto& row = *l->row(0);
            ASSERT_TRUE(row.value());
            // Where draw puts them: the name from the left, the value against the right.
            const float name_right = 2 + row.name().width();
            // Mirrors the placing in draw. In a row 400 wide, a value 150.3 wide is rounded up to
            // 151 and starts at 400 - 151 - 2 = 247. If the placing in draw changes, this and
            // name_right above must change with it.
            const float value_left =
                static_cast<float>(width) - std::ceil(row.value()->width()) - 2;
            // One unit of slack absorbs the rounding of the positions.
            EXPECT_GE(value_left - name_right, ResultLine::VALUE_GAP - 1);
            // The name is measured as the row prepares it, after clip_row_text. A name that fits
            // must be shown whole; a longer one must keep at least (width - 8) / 2 - 12, which is
            // 184 in a row 400 wide. The smaller of the two is what is required.
            const float full = kolv::MAIN_FONT.measure_string(twk::clip_row_text(name));
            EXPECT_GE(row.name().width(), std::min(full, (static_cast<float>(width) - 8) / 2 - 12))
                << "the name keeps at least about half of the row";
        }
    }
}

// One key event with the answer it must get and where the selection must be afterwards.
struct KeyStep {
    std::uint8_t virtual_key;
    std::uint8_t flags;
    Tag tag;
    // The selected row's position afterwards; -1 for none.
    int selected;
};

// A run of key events on a fresh list of three rows. start is the row selected beforehand, or -1
// for none, and changes is how often the owner must be told over all the steps together.
struct KeyCase {
    const char* name;
    int start;
    std::vector<KeyStep> steps;
    std::size_t changes;
};

// The tags follow one pattern: Deferred where the selection moves and the owner is told, Handled
// where the key is taken but nothing changes, NotHandled where it is left to others. So changes
// equals the number of Deferred steps in each case. A page is a single row in this setting: page
// up from row 2 stops at row 1, although row 0 is still above it.
TEST_F(ResultList, KeysMoveClearAndSwallowAsTheTableSays) {
    const KeyCase cases[] = {
        {"down from nothing selects the first", -1, {{0x28, DOWN, Tag::Deferred, 0}}, 1},
        {"up from nothing selects the last", -1, {{0x26, DOWN, Tag::Deferred, 2}}, 1},
        {"K moves down and J moves up",
         0,
         {{0x4B, DOWN, Tag::Deferred, 1}, {0x4A, DOWN, Tag::Deferred, 0}},
         2},
        {"key up of an arrow is handled and moves nothing", 1, {{0x28, UP, Tag::Handled, 1}}, 0},
        {"down on the last row keeps it", 2, {{0x28, DOWN, Tag::Handled, 2}}, 0},
        {"up on the first row keeps it and passes the key on, to leave the list",
         0,
         {{0x26, DOWN, Tag::NotHandled, 0}, {0x26, UP, Tag::NotHandled, 0}},
         0},
        {"K on the first row keeps it", 0, {{0x4A, DOWN, Tag::Handled, 0}}, 0},
        {"home and end go to the ends",
         1,
         {{0x24, DOWN, Tag::Deferred, 0}, {0x23, DOWN, Tag::Deferred, 2}},
         2},
        {"end on the last row keeps it", 2, {{0x23, DOWN, Tag::Handled, 2}}, 0},
        {"page down from nothing selects the first", -1, {{0x22, DOWN, Tag::Deferred, 0}}, 1},
        {"page up and down move a page, no further than the ends",
         1,
         {{0x22, DOWN, Tag::Deferred, 2},
          {0x22, DOWN, Tag::Handled, 2},
          {0x21, DOWN, Tag::Deferred, 1},
          {0x21, UP, Tag::Handled, 1}},
         2},
        {"escape drops the selection and tells the owner",
         1,
         {{0x1B, DOWN, Tag::Deferred, -1}, {0x1B, DOWN, Tag::Handled, -1}},
         1},
        {"digits, keypad digits and periods are swallowed",
         1,
         {{0x30, DOWN, Tag::Handled, 1},
          {0x39, UP, Tag::Handled, 1},
          {0x60, DOWN, Tag::Handled, 1},
          {0x6E, DOWN, Tag::Handled, 1},
          {0xB9, DOWN, Tag::Handled, 1}},
         0},
        {"modifiers pass every key on",
         1,
         {{0x28, DOWN | SHIFT, Tag::NotHandled, 1},
          {0x28, DOWN | CTRL, Tag::NotHandled, 1},
          {0x28, DOWN | OPT, Tag::NotHandled, 1},
          {0x30, DOWN | SHIFT, Tag::NotHandled, 1}},
         0},
        {"other keys pass on", 1, {{0x41, DOWN, Tag::NotHandled, 1}}, 0},
        // A held key repeats with neither flag: the arrows keep moving, Escape acts once.
        {"a held down arrow keeps moving",
         0,
         {{0x28, DOWN, Tag::Deferred, 1}, {0x28, 0, Tag::Deferred, 2}, {0x28, UP, Tag::Handled, 2}},
         2},
        {"a held up arrow keeps moving", 2, {{0x26, 0, Tag::Deferred, 1}}, 1},
        {"escape's repeat does nothing", 1, {{0x1B, 0, Tag::Handled, 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        changes_.clear();
        const auto records = datarefs(3);
        auto l = list(records);
        // The starting row is selected by a click two units under its top border, clear of the
        // border itself, which belongs to no row.
        if (c.start >= 0)
            run(l->left_click(10, l->row_bounds(static_cast<std::size_t>(c.start)).top - 2,
                              MouseStatus::Down));
        // Forgets the change that the starting click reported, so only the key steps are counted.
        changes_.clear();
        for (const auto& step : c.steps) {
            EXPECT_EQ(run(key(*l, step.virtual_key, step.flags)), step.tag)
                << int(step.virtual_key);
            // The selected index is an optional. None is turned into -1 to match the table.
            EXPECT_EQ(l->selected_index() ? static_cast<int>(*l->selected_index()) : -1,
                      step.selected);
        }
        EXPECT_EQ(changes_.size(), c.changes);
        sim_.reset();
    }
}

// The clicks run on one list in order, so each starts from the selection the one before left.
// Three units under a row's top is inside that row: 1000 - h - 3 falls in row 1 and 1000 - 3 in
// row 0. A click that hits no row is not handled and leaves the selection alone.
TEST_F(ResultList, ClicksSelectTheRowUnderThePointOnly) {
    const auto records = datarefs(3);
    auto l = list(records);
    const auto h = static_cast<std::int32_t>(l->row_height());
    struct Click {
        std::int32_t y;
        MouseStatus status;
        Tag tag;
        int selected;
    };
    const Click clicks[] = {
        {1000 - h - 3, MouseStatus::Down, Tag::Handled, 1},
        {1000 - h - 3, MouseStatus::Up, Tag::Handled, 1},
        // A drag onto another row selects it too.
        {1000 - 3, MouseStatus::Drag, Tag::Handled, 0},
        // The border between two rows belongs to neither.
        {1000 - h, MouseStatus::Down, Tag::NotHandled, 0},
        {1000 - 3 * h - 5, MouseStatus::Down, Tag::NotHandled, 0},
        {1001, MouseStatus::Down, Tag::NotHandled, 0},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.y);
        EXPECT_EQ(run(l->left_click(50, click.y, click.status)), click.tag);
        // The optional can be read without a check because the first click already selects a row
        // and no later one drops it.
        EXPECT_EQ(static_cast<int>(*l->selected_index()), click.selected);
    }
    // Six clicks make only two reports: the first selection and the drag. Releasing the button
    // over the row that is already selected is not a change.
    EXPECT_EQ(changes_, (std::vector<std::pair<std::string, std::string>>{
                            {"none", row_name(1)}, {row_name(1), row_name(0)}}));
}

// Describes a new result list in terms of the old one. In {-1, 0, -1, 1, 2, -1} the selected old
// record 1 stands at position 3, so the selection must be at 3 afterwards.
struct RebuildCase {
    const char* name;
    // Positions in the old items of the new ones; -1 for a new record, -2 for a new record
    // equal to the selected one.
    std::vector<int> new_items;
    int selected_after;
    // Whether the selected row must be the very same object as before. A record that is merely
    // equal keeps the selection but gets a new row.
    bool same_row;
};

TEST_F(ResultList, RebuildKeepsTheSelectedRecordWhileItIsInTheResults) {
    const RebuildCase cases[] = {
        {"grown around it", {-1, 0, -1, 1, 2, -1}, 3, true},
        {"shrunk before it", {1, 2}, 0, true},
        {"gone", {0, 2}, -1, false},
        {"emptied", {}, -1, false},
        {"replaced by an equal record", {0, -2, 2}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.reset();
        changes_.clear();
        const auto old_items = datarefs(3);
        auto l = list(old_items);
        run(l->left_click(10, l->row_bounds(1).top - 2, MouseStatus::Down));
        const auto selected_row = l->selected();
        changes_.clear();
        std::vector<std::shared_ptr<RefRecord>> fresh;
        // Positions from 0 up reuse the same record object, which is what keeps the row. The -2
        // record has the selected one's name but another source, so the selection is expected to
        // follow it in spite of the different source.
        for (const int from : c.new_items) {
            if (from >= 0)
                fresh.push_back(old_items[static_cast<std::size_t>(from)]);
            else if (from == -1)
                fresh.push_back(dataref("sim/fresh/" + std::to_string(fresh.size())));
            else
                fresh.push_back(RefRecord::make_dataref(row_name(1), twk::RefSource::Aircraft));
        }
        l->set_items(fresh);
        l->recompute_layout();
        EXPECT_EQ(l->selected_index() ? static_cast<int>(*l->selected_index()) : -1,
                  c.selected_after);
        EXPECT_EQ(l->selected() == selected_row, c.same_row);
        if (l->selected()) {
            // The index and the row must agree: the selected row has to show the record at the
            // selected position of the new items, not one left over from the old ones.
            EXPECT_EQ(l->selected()->item(), fresh[*l->selected_index()]);
            // Taken before the move: the order in which the two sides run is the compiler's.
            const Tag expected =
                *l->selected_index() + 1 < fresh.size() ? Tag::Deferred : Tag::Handled;
            EXPECT_EQ(run(l->next_selection()), expected);
        }
        // The owner is never told of a rebuild.
        EXPECT_TRUE(changes_.size() <= 1);
    }
}

TEST_F(ResultList, ClearDropsRowsAndSelectionWithoutTellingTheOwner) {
    const auto records = datarefs(2);
    auto l = list(records);
    run(l->left_click(10, 998, MouseStatus::Down));
    changes_.clear();
    // Settles the layout first, so the change flagged afterwards can only come from clear(). The
    // second round at the end does the same and shows that clearing an empty list asks for no new
    // layout.
    l->recompute_layout();
    l->clear();
    EXPECT_TRUE(l->has_layout_changed());
    EXPECT_EQ(l->size(), 0u);
    EXPECT_FALSE(l->selected());
    EXPECT_TRUE(changes_.empty());
    l->recompute_layout();
    l->clear();
    EXPECT_FALSE(l->has_layout_changed());
}

// A dataref's age since its changes and the colour expected for it. since_big is never smaller
// than since_change where both are given, because the small change is applied after the big one.
struct TintCase {
    const char* name;
    // Seconds since the last change and the last big change; negative for never.
    double since_change;
    double since_big;
    kolv::Color3f expected;
};

// Straight blend of two colours: t = 0 gives a and t = 1 gives b, so mix(DATAREF, CHANGE, 0.8f) is
// four fifths of the way to the change colour.
kolv::Color3f mix(kolv::Color3f a, kolv::Color3f b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void expect_color(kolv::Color3f actual, kolv::Color3f expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5);
    EXPECT_NEAR(actual.g, expected.g, 1e-5);
    EXPECT_NEAR(actual.b, expected.b, 1e-5);
}

TEST_F(ResultList, DatarefsGlowAfterChangesAndFadeOverTenSeconds) {
    using C = twk::ResultLineColors;
    const TintCase cases[] = {
        {"small change just now", 0, -1, C::CHANGE},
        {"small change half faded", 5, -1, mix(C::DATAREF, C::CHANGE, 0.5f)},
        {"small change at ten seconds is at rest", 10, -1, C::DATAREF},
        {"long ago", 3600, -1, C::DATAREF},
        {"big change just now", 0, 0, C::BIG_CHANGE},
        {"big change fading over a newer small one", 0, 7.5, mix(C::CHANGE, C::BIG_CHANGE, 0.25f)},
        {"whole milliseconds count", 2.0009, -1, mix(C::DATAREF, C::CHANGE, 0.8f)},
    };
    // Well after the records' creation.
    now_ += 1h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.reset();
        auto record = dataref("sim/tint", 100.0f);
        // Turns an age in seconds into a point in time before now_.
        const auto at = [&](double seconds) {
            return now_ - std::chrono::duration_cast<twk::Clock::duration>(
                              std::chrono::duration<double>(seconds));
        };
        // A big change, then a small one after it.
        if (c.since_big >= 0) {
            // From 100 to 1000 is a big change, while the steps of 0.5 below are small. The later
            // step starts from 1000 if the big one was made and from 100 if not, so it stays small
            // in both cases.
            ASSERT_TRUE(record->take_value(at(c.since_big), 1000.0f));
        }
        if (c.since_change >= 0) {
            ASSERT_TRUE(
                record->take_value(at(c.since_change), c.since_big >= 0 ? 1000.5f : 100.5f));
        }
        expect_color(twk::result_line_color(*record, now_), c.expected);
        // The row draws its name and value in that colour.
        auto l = list(std::vector{record});
        l->update({0, 1000, 400, 0});
        twk_test::clear_recorded_gl_calls();
        l->draw({0, 1000, 400, 0});
        const auto colors = text_colors();
        // One row was drawn and it is not selected, so exactly its name and its value appear, both
        // in the plain tint.
        ASSERT_EQ(colors.size(), 2u);
        for (const auto& color : colors)
            expect_color(color, c.expected);
    }
}

TEST_F(ResultList, KindsHaveTheirOwnTints) {
    using C = twk::ResultLineColors;
    // This name is never defined in the simulator, and the record must be made all the same, since
    // its tint is what is tested.
    auto deprecated = RefRecord::make_dataref("sim/old", twk::RefSource::DeprecatedFile);
    ASSERT_TRUE(deprecated);
    define_float("sim/ignored", 1.0f);
    auto ignored = RefRecord::make_dataref("sim/ignored", twk::RefSource::IgnoreFile);
    ASSERT_TRUE(ignored);
    auto cmd = command("sim/cmd");
    expect_color(twk::result_line_color(*deprecated, now_), C::DEPRECATED);
    expect_color(twk::result_line_color(*ignored, now_), C::IGNORED);
    expect_color(twk::result_line_color(*cmd, now_), C::COMMAND);
    // Commands have no value text.
    auto l = list(std::vector{cmd});
    l->update({0, 1000, 400, 0});
    EXPECT_FALSE(l->row(0)->value());
}

// Making a record already reads its value. That first read sets the time of the last change, but
// it must not light up the row as if the value had just moved.
TEST_F(ResultList, DiscoveryIsNoGlowButStillTheLastChange) {
    using C = twk::ResultLineColors;
    const twk::TimePoint created = twk::Clock::now();
    auto record = dataref("sim/new/found", 3.0f);
    // The first read gives the "Last change" texts their time; the row stays at rest.
    ASSERT_TRUE(record->time_since_big_update(created + 1s));
    expect_color(twk::result_line_color(*record, created + 1s), C::DATAREF);
    twk::UpdateStructures buffers;
    // The simulator still holds 3.0, the value read when the record was made, so the update finds
    // no change and returns false.
    EXPECT_FALSE(record->update_value(created + 2s, buffers));
    expect_color(twk::result_line_color(*record, created + 2s), C::DATAREF);
    // A real change soon after discovery glows at once, and a big one in its own colour.
    set_float("sim/new/found", 3.01f);
    // From 3.0 to 3.01 is a small change. The colour is asked for at the moment of the update, so
    // nothing has faded yet and the full CHANGE colour is expected.
    ASSERT_TRUE(record->update_value(created + 3s, buffers));
    expect_color(twk::result_line_color(*record, created + 3s), C::CHANGE);
    set_float("sim/new/found", 300.0f);
    ASSERT_TRUE(record->update_value(created + 4s, buffers));
    expect_color(twk::result_line_color(*record, created + 4s), C::BIG_CHANGE);
}

// Needs no list and no simulator, so it runs without the fixture. It tries eight tints on the
// focused and the unfocused selection colour of both chrome styles, 32 pairs in all.
TEST(ResultLineContrast, EveryRowTintReadsOnEverySelectionColour) {
    using C = twk::ResultLineColors;
    const std::pair<const char*, kolv::Color3f> tints[] = {
        {"at rest", C::DATAREF},       {"changed", C::CHANGE},
        {"big change", C::BIG_CHANGE}, {"half way to big", mix(C::CHANGE, C::BIG_CHANGE, 0.5f)},
        {"command", C::COMMAND},       {"active command", C::COMMAND_ACTIVE},
        {"deprecated", C::DEPRECATED}, {"ignored", C::IGNORED},
    };
    for (const auto style : {kolv::ChromeStyle::XP11, kolv::ChromeStyle::XP12}) {
        const kolv::ChromeColors& colors = kolv::chrome_colors_for(style);
        for (const auto background :
             {colors.list_selection_focused, colors.list_selection_unfocused}) {
            for (const auto& [name, tint] : tints) {
                SCOPED_TRACE(std::string(name) + " in style " +
                             std::to_string(static_cast<int>(style)));
                const kolv::Color3f shown = twk::readable_on(tint, background);
                // As much contrast as wanted, or as white text itself has on a selection.
                const float white = twk::contrast_ratio(C::DATAREF, background);
                // Makes sure the background is one on which light text can work at all, since
                // white's contrast is used as the fallback limit below.
                ASSERT_GE(white, twk::MIN_LIGHT_TEXT_CONTRAST);
                // On some backgrounds even white may stay under the wanted contrast, and no light
                // tint can do better than white. If 4.5 were wanted and white reached only 4.2,
                // then 4.2 would be enough. The 1e-4 allows for float rounding.
                EXPECT_GE(twk::contrast_ratio(shown, background) + 1e-4f,
                          std::min(twk::MIN_TEXT_CONTRAST, white));
                // A tint that reads already is kept as it is.
                if (twk::contrast_ratio(tint, background) >= twk::MIN_TEXT_CONTRAST)
                    expect_color(shown, tint);
            }
        }
    }
    // A light selection takes dark text.
    const kolv::Color3f light{0.9f, 0.9f, 0.9f};
    // Lightening cannot help on a light grey of 0.9, so the colour has to turn darker than the
    // background to reach the full contrast.
    const kolv::Color3f on_light = twk::readable_on(C::DATAREF, light);
    EXPECT_LT(on_light.g, light.g);
    EXPECT_GE(twk::contrast_ratio(on_light, light), twk::MIN_TEXT_CONTRAST);
    // The fault this guards: the big-change blue on the focused selection blue.
    EXPECT_LT(
        twk::contrast_ratio(
            C::BIG_CHANGE, kolv::chrome_colors_for(kolv::ChromeStyle::XP12).list_selection_focused),
        1.5f);
}

TEST_F(ResultList, SelectedGlowingRowIsDrawnReadableAndOthersKeepTheirTint) {
    using C = twk::ResultLineColors;
    now_ += 1h;
    const std::vector records{dataref("sim/glow/a", 1.0f), dataref("sim/glow/b", 1.0f)};
    // A step from 1 to 500 at the current time puts both rows in the full big-change colour, so
    // the only difference between them is the selection.
    for (const auto& record : records)
        ASSERT_TRUE(record->take_value(now_, 500.0f));
    auto l = list(records);
    run(l->left_click(10, 998, MouseStatus::Down));
    // The unfocused pass must come first: focus is given in the second pass and never taken away
    // again.
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "unfocused");
        if (focused)
            l->give_keyboard_focus();
        const kolv::ChromeColors& chrome = kolv::get_chrome_colors();
        const kolv::Color3f behind =
            focused ? chrome.list_selection_focused : chrome.list_selection_unfocused;
        l->update({0, 1000, 400, 0});
        twk_test::clear_recorded_gl_calls();
        l->draw({0, 1000, 400, 0});
        const auto colors = text_colors();
        // Name and value of the selected row, then of the other.
        ASSERT_EQ(colors.size(), 4u);
        // The rows are drawn from the top, so the first two colours belong to the selected row.
        // They must reach a fixed contrast of 4 and also be exactly what readable_on gives for the
        // background behind them. The other row keeps the tint unadjusted.
        for (int i = 0; i < 2; ++i) {
            EXPECT_GE(twk::contrast_ratio(colors[static_cast<std::size_t>(i)], behind), 4.0f);
            expect_color(colors[static_cast<std::size_t>(i)],
                         twk::readable_on(C::BIG_CHANGE, behind));
        }
        expect_color(colors[2], C::BIG_CHANGE);
        expect_color(colors[3], C::BIG_CHANGE);
    }
}

TEST_F(ResultList, SelectedRowCopiesNameOrValueAndReportsClipboardFailures) {
    const std::vector records{dataref("sim/copy/me", 2.5f)};
    twk::UpdateStructures buffers;
    // The record takes in the value here, so that copying it has "2.5" to write.
    records[0]->update_value(now_, buffers);
    auto l = list(records);
    run(l->left_click(10, 998, MouseStatus::Down));
    EXPECT_EQ(run(key(*l, 0x43, DOWN | CTRL)), Tag::Handled);
    EXPECT_EQ(clipboard_->text, "sim/copy/me");
    EXPECT_EQ(run(key(*l, 0x43, DOWN | CTRL | OPT)), Tag::Handled);
    EXPECT_EQ(clipboard_->text, "2.5");
    // Key up copies nothing.
    clipboard_->text.clear();
    // The release is still taken, so it does not travel on to another handler, but the emptied
    // clipboard text shows that it copies nothing.
    EXPECT_EQ(run(key(*l, 0x43, UP | CTRL)), Tag::Handled);
    EXPECT_EQ(clipboard_->text, "");

    // A failed copy still counts as handled, and the failure goes to the log with the clipboard's
    // own message.
    clipboard_->set_error = "no owner";
    EXPECT_EQ(run(key(*l, 0x43, DOWN | CTRL)), Tag::Handled);
    EXPECT_TRUE(twk_test::log_contains("Failed to set clipboard contents: no owner"));
    // set_error is still in place. Opening comes before setting, so the open error is the one
    // reported now.
    clipboard_->open_error = "no display";
    EXPECT_EQ(run(key(*l, 0x43, DOWN | CTRL)), Tag::Handled);
    EXPECT_TRUE(twk_test::log_contains("Error accessing clipboard: no display"));
}

TEST_F(ResultList, ReturnOpensTheDetailsWindowOnlyOnceTheHandlerReturned) {
    const std::vector records{dataref("sim/details")};
    auto l = list(records);
    run(l->left_click(10, 998, MouseStatus::Down));
    // Three key codes open the window in the same way. The host's list is emptied after each, so
    // the comparison with a single name also shows that one press opens one window.
    for (const std::uint8_t vk : {0x0D, 0xBB, 0xBC}) {
        auto response = key(*l, vk, DOWN);
        EXPECT_EQ(response.tag(), Tag::Deferred);
        // Nothing may be opened while the key handler runs. The request only reaches the host when
        // the response is evaluated.
        EXPECT_TRUE(host_->opened.empty());
        std::move(response).evaluate();
        EXPECT_EQ(host_->opened, std::vector<std::string>{"sim/details"});
        EXPECT_EQ(run(key(*l, vk, UP)), Tag::Handled);
        host_->opened.clear();
    }
    // Shift passes the key on to the list, which passes it on too.
    EXPECT_EQ(run(key(*l, 0x0D, DOWN | SHIFT)), Tag::NotHandled);
    // With the plug-in gone, the deferred opening does nothing.
    auto response = key(*l, 0x0D, DOWN);
    // Drops the fixture's host between the key press and the deferred work, the order in which a
    // shutdown could meet a pending response. Running the work must then still be harmless.
    host_.reset();
    EXPECT_EQ(run(std::move(response)), Tag::Deferred);
}

// A command that was begun must be ended exactly once, by whatever way the hold stops. Each case
// presses space, repeats it as a held key would, and then stops the hold in its own way. The exact
// list of calls also shows that the repeat does not begin the command again.
TEST_F(ResultList, SpaceHoldsACommandThatIsAlwaysReleased) {
    struct Case {
        const char* name;
        std::function<void(List&)> after_press;
    };
    const Case cases[] = {
        {"key up", [](List& l) { key(l, 0x20, UP); }},
        {"focus lost", [](List& l) { l.remove_keyboard_focus(); }},
        {"selection moved", [](List& l) { run(l.next_selection()); }},
        {"escape", [](List& l) { key(l, 0x1B, DOWN); }},
        {"list emptied", [](List& l) { l.clear(); }},
        {"rebuilt without it", [](List& l) { l.set_items({}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.reset();
        const std::vector records{command("sim/hold"), command("sim/other")};
        auto l = list(records);
        // The focus is given first so that the focus case has something to lose.
        l->give_keyboard_focus();
        run(l->left_click(10, 998, MouseStatus::Down));
        EXPECT_EQ(run(key(*l, 0x20, DOWN)), Tag::Handled);
        // The host repeats the key-down while held.
        EXPECT_EQ(run(key(*l, 0x20, DOWN)), Tag::Handled);
        c.after_press(*l);
        // Checked while the list still exists, so the end comes from the case's own action and not
        // from the list's destruction. The key up and escape responses are not evaluated, so the
        // release must happen in the key handler itself.
        EXPECT_EQ(sim_.command_calls, (std::vector<std::string>{"begin sim/hold", "end sim/hold"}));
    }
    // Dropping the whole list while held ends the command as well.
    sim_.reset();
    {
        // The inner scope destroys the list before the check. No other event stops the hold here,
        // so the end call must come from the destruction.
        const std::vector records{command("sim/dropped")};
        auto l = list(records);
        run(l->left_click(10, 998, MouseStatus::Down));
        key(*l, 0x20, DOWN);
    }
    EXPECT_EQ(sim_.command_calls,
              (std::vector<std::string>{"begin sim/dropped", "end sim/dropped"}));
    // Space on a dataref is the list's, which does not take it.
    const std::vector records{dataref("sim/not/a/command")};
    auto l = list(records);
    run(l->left_click(10, 998, MouseStatus::Down));
    EXPECT_EQ(run(key(*l, 0x20, DOWN)), Tag::NotHandled);
}

TEST_F(ResultList, HugeNamesAreCutAndHugeListsCostOnlyTheirVisibleRows) {
    const std::string long_name = "sim/" + std::string(10'000, 'x');
    std::vector records{dataref(long_name), dataref("sim/plain/after")};
    auto l = list(records);
    l->update({0, 1000, 400, 0});
    l->draw({0, 1000, 400, 0});
    // Six vertices make the two triangles of one glyph, so this bounds the glyphs by the byte
    // limit, although the name has more than 10,000 characters.
    EXPECT_LE(l->row(0)->name().vertices().size(), twk::MAX_ROW_TEXT_BYTES * 6);
    // A cut never splits a character.
    const std::string ascii(3000, 'a');
    std::string multibyte;
    for (int i = 0; i < 1000; ++i)
        multibyte += "\xC3\xA9";
    // Each character here takes two bytes, so an odd size would mean that a cut went through the
    // middle of one.
    EXPECT_EQ(twk::clip_row_text(multibyte).size() % 2, 0u);
    EXPECT_EQ(twk::clip_row_text(ascii).size(), twk::MAX_ROW_TEXT_BYTES);
    EXPECT_EQ(twk::clip_row_text("short"), "short");

    // Growing by 100,000 rows in one frame, then emptying.
    run(l->left_click(10, l->row_bounds(1).top - 2, MouseStatus::Down));
    std::vector<std::shared_ptr<RefRecord>> many;
    many.reserve(100'002);
    // The same record fills all the rows but the last. The selected one, records[1], moves from
    // position 1 to 100,000 and has to be found there.
    for (std::size_t i = 0; i < 100'000; ++i)
        many.push_back(records[0]);
    many.push_back(records[1]);
    l->set_items(many);
    l->set_bounds({0, 1000, 400, 0});
    l->recompute_layout();
    EXPECT_EQ(l->selected_index(), std::optional<std::size_t>(100'000));
    const Rect view{0, 1000, 400, 700};
    l->update(view);
    l->draw(view);
    std::size_t made = 0;
    for (std::size_t i = 0; i < l->size(); ++i)
        made += l->row_made(i) ? 1 : 0;
    // The view is 300 high and starts on the border of row 0, so at most 300 / h + 1 rows show in
    // it. The second extra leaves room for the selected row, which was made before the rebuild and
    // lies far out of view. With h = 16 that is 18 + 2 = 20 rows out of 100,001.
    EXPECT_LE(made, 300 / l->row_height() + 2);
    l->set_items({});
    l->recompute_layout();
    EXPECT_FALSE(l->selected());
    // Drawing straight after the list was emptied must not reach for any of the rows that were
    // just dropped.
    l->draw(view);
}

} // namespace
