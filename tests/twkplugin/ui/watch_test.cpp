// Watching values: comparing snapshots, the history ring, freezes that something else
// overwrites, and recordings written to CSV, against the stand-in host's datarefs.
#include "tests/twkplugin/ui/ui_host_fixture.h"

#include "tests/support/temp_dir.h"
#include "twkcommon/src/search/format.h"
#include "twkplugin/src/ui/learn_window.h"
#include "twkplugin/src/ui/watch_window.h"
#include "twkplugin/src/watch/history.h"
#include "twkplugin/src/watch/learned_changes.h"
#include "twkplugin/src/watch/recorder.h"
#include "twkplugin/src/watch/snapshot.h"
#include "twkplugin/src/watch/watch_list.h"

#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using twk::DatarefValue;
using twk::History;
using twk_test::ToolWindowTest;

// A float rather than a double, so that {NaN} in the table below builds a float value and meets
// another value of the same kind.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// The comparison is stricter than == in one way and looser in another. A NaN equals itself, so a
// dataref stuck at NaN does not look changed in each pass, while 0.0f and -0.0f differ because
// their sign bits do. 1.0f and 1.0 differ by kind alone, and arrays must agree in length as well
// as in elements.
TEST(SameValue, ComparesKindLengthAndBits) {
    struct Case {
        DatarefValue a;
        DatarefValue b;
        bool same;
    };
    const Case cases[] = {
        {{1.5f}, {1.5f}, true},
        {{1.5f}, {2.5f}, false},
        {{NaN}, {NaN}, true},
        {{0.0f}, {-0.0f}, false},
        {{1.0f}, {1.0}, false},
        {{std::int32_t{3}}, {std::int32_t{3}}, true},
        {{std::vector<float>{1, 2}}, {std::vector<float>{1, 2}}, true},
        {{std::vector<float>{1, 2}}, {std::vector<float>{1, 2, 3}}, false},
        {{std::vector<float>{}}, {std::vector<float>{}}, true},
        {{std::vector<std::uint8_t>{'a'}}, {std::vector<std::uint8_t>{'b'}}, false},
    };
    // The values are not printed on a failure, so the index is what leads back to the row in the
    // table.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(twk::same_value(cases[i].a, cases[i].b), cases[i].same) << "case " << i;
}

// Samples go in as a time in seconds and a value. An infinity is stored as NaN, so a reader has
// one test for a gap, and range() passes over the gaps: 1, NaN, INF, -5 and 3 give -5 to 3.
TEST(HistoryRing, KeepsTheLastMinuteAndMarksGapsForValuesThatAreNotFinite) {
    History h;
    // An empty ring has no range at all, rather than one from 0 to 0.
    EXPECT_EQ(h.range(), std::nullopt);
    h.add(0.0, 1.0);
    h.add(1.0, NaN);
    h.add(2.0, INF);
    h.add(3.0, -5.0);
    h.add(4.0, 3.0);
    ASSERT_EQ(h.size(), 5u);
    EXPECT_TRUE(std::isnan(h[1].value));
    EXPECT_TRUE(std::isnan(h[2].value));
    EXPECT_EQ(h.range()->minimum, -5.0);
    EXPECT_EQ(h.range()->maximum, 3.0);
    EXPECT_EQ(h.latest(), 3.0);
    // The sample at 63 s pushes out those at 0, 1 and 2 s. The one at 3 s is exactly 60 s old and
    // stays, so the limit itself still belongs to the span.
    h.add(63.0, 0.0);
    EXPECT_EQ(h[0].time, 3.0) << "older than a minute behind the newest";
    // A time before the newest sample empties the ring and starts it again with this sample alone.
    // Otherwise the times in the ring would no longer rise from the oldest to the newest.
    h.add(10.0, 1.0);
    EXPECT_EQ(h.size(), 1u) << "time went backwards";
    // 144 frames a second for 70 s: still the whole last minute, newest sample last.
    const double frame = 1.0 / 144;
    // The first time, 20 s, lies after the 10 s left in the ring, so this does not restart it.
    // 10080 samples go in, and the value of each is its own index, which lets the check below
    // recognise the last one as 10079.
    for (int i = 0; i < 70 * 144; ++i)
        h.add(20.0 + i * frame, i);
    EXPECT_LE(h.size(), History::CAPACITY);
    // The oldest kept sample may miss the full span by a few frames, as samples are thinned out
    // and do not fall exactly on the border.
    EXPECT_NEAR(h.newest().time - h[0].time, History::SPAN_SECONDS, 0.05);
    EXPECT_EQ(h.newest().value, 70 * 144 - 1);
    // Kept samples must lie at least one slot apart, a slot being the span divided by the
    // capacity; that is how a minute fits at any frame rate. The loop ends with the pair before
    // the last one, because the newest sample is kept even when it follows its neighbour more
    // closely.
    for (std::size_t i = 2; i < h.size(); ++i)
        ASSERT_GE(h[i - 1].time - h[i - 2].time, History::SPAN_SECONDS / History::CAPACITY);
}

// A cell is quoted only when its text calls for it, as with a comma or a quote, or when the second
// argument asks for it. A quote inside a quoted cell is doubled.
TEST(Csv, CellsRowsAndFileNames) {
    EXPECT_EQ(twk::csv_cell("sim/a"), "sim/a");
    EXPECT_EQ(twk::csv_cell("a,b"), "\"a,b\"");
    EXPECT_EQ(twk::csv_cell("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(twk::csv_cell("x", true), "\"x\"");
    // One value of each sort that a row must cope with: a number, an array, an absent value, bytes
    // that contain the separator, and a negative integer.
    const std::vector<std::optional<DatarefValue>> values = {
        DatarefValue{2.5f}, DatarefValue{std::vector<float>{1, 2}}, std::nullopt,
        DatarefValue{std::vector<std::uint8_t>{'o', ',', 'k'}}, DatarefValue{std::int32_t{-4}}};
    // An array takes a cell per element, up to its column's width; absent values leave their
    // cells empty.
    EXPECT_EQ(twk::csv_row(1.25, values, {1, 2, 1, 1, 1}), "1.25,2.5,1,2,,\"o,k\",-4\n");
    // The widths decide how many cells are written, not the values. The array of two in a column
    // of three leaves one cell empty and the absent value of width two leaves two more, so the
    // cells after them still stand under their own headings.
    EXPECT_EQ(twk::csv_row(1.25, values, {1, 3, 2, 1, 1}), "1.25,2.5,1,2,,,,\"o,k\",-4\n");
    // An array that has grown past its column's width is cut: of 7, 8, 9 only the first two are
    // written.
    EXPECT_EQ(twk::csv_row(0, {DatarefValue{std::vector<std::int32_t>{7, 8, 9}}}, {2}), "0,7,8\n");
    // tm_year counts from 1900 and tm_mon from zero, so 126 and 11 mean December 2026. The
    // single-digit hour, minute and second show the padding with zeros.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 20;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    EXPECT_EQ(twk::recording_file_name(t), "recording-2026-12-20_09-05-07.csv");
}

// Adds to the window fixture what the watching tests share: datarefs with their records, folders
// that are removed afterwards, and a reader for the recordings.
class WatchTest : public ToolWindowTest {
protected:
    // Defines the dataref in the host first and then looks its name up through the plug-in's own
    // record store, so a test gets the same record that the windows work with. The result is null
    // when the store makes no record for the name.
    std::shared_ptr<twk::RefRecord> record(const std::string& name, xphost::DataType type,
                                           int size = 0, bool writable = true) {
        host.datarefs().define(name, type, writable, size);
        return as_plugin([&] {
            const std::string names[] = {name};
            auto made = tool_host->refs->add(names, twk::RefSource::Xplane);
            return made.empty() ? nullptr : made.front();
        });
    }
    // The process id and the test's name keep test programs that run at the same time apart. The
    // path is the same for each call within one test and the folder is emptied first, so a second
    // call would delete what the test has written since the first.
    std::filesystem::path temp_dir() {
        auto dir = std::filesystem::temp_directory_path() /
                   ("twk_watch_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        dirs_.push_back(dir);
        return dir;
    }
    // The base fixture is torn down before the folders go. The error codes are ignored on purpose:
    // a folder that is already gone must not turn a passed test into a failed one.
    void TearDown() override {
        ToolWindowTest::TearDown();
        for (const auto& dir : dirs_) {
            std::error_code ec;
            // A folder without write permission cannot be emptied, so the owner's rights are
            // restored before the removal.
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
            std::filesystem::remove_all(dir, ec);
        }
    }
    // Undoes the quoting of the CSV writer, so tests can compare plain cells. It splits the file
    // into lines first, which means that a line break inside a quoted cell is not supported.
    static std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::vector<std::vector<std::string>> rows;
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::string cell;
            bool quoted = false;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const char c = line[i];
                // Inside quotes, two quotes in a row stand for one. The second is skipped here, or
                // the branch below would take it for the end of the quoted part.
                if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else if (c == '"') {
                    // An opening or closing quote only switches the state and is not copied, so
                    // the nine characters \"a,b\" with their quotes come back as the cell a,b.
                    quoted = !quoted;
                } else if (c == ',' && !quoted) {
                    cells.push_back(cell);
                    cell.clear();
                } else {
                    cell += c;
                }
            }
            cells.push_back(cell);
            rows.push_back(cells);
        }
        return rows;
    }

    // A dataref of another plug-in, backed by a value the test holds; unregister() makes it go.
    std::shared_ptr<twk::RefRecord> plugin_float(const std::string& name, float& value) {
        xphost::Accessors accessors;
        // Both accessors refer to the caller's variable, not to a copy. It must stay alive for as
        // long as the host may still read or write the dataref.
        accessors.read_float = [&value] { return value; };
        accessors.write_float = [&value](float v) { value = v; };
        host.datarefs().define_accessor(name, xplmType_Float, true, accessors);
        return as_plugin([&] {
            const std::string names[] = {name};
            auto made = tool_host->refs->add(names, twk::RefSource::Xplane);
            return made.empty() ? nullptr : made.front();
        });
    }

    // Folders handed out by temp_dir(), for TearDown() to remove.
    std::vector<std::filesystem::path> dirs_;
};

// The snapshot keeps the values from the moment it was taken, and changed() compares the records'
// present values with them.
TEST_F(WatchTest, SnapshotFindsTheChangedRecordsAndTheirOldTexts) {
    auto a = record("snap/a", xphost::DataType::Float);
    auto b = record("snap/b", xphost::DataType::IntArray, 3);
    auto c = record("snap/c", xphost::DataType::Double);
    auto nan = record("snap/nan", xphost::DataType::Float);
    auto& d = host.datarefs();
    // The NaN is set and read before the snapshot is taken, so both sides of the first comparison
    // hold a NaN. With an ordinary == the record would be listed as changed.
    d.put_float(d.find("snap/nan"), NaN);
    as_plugin([&] { tool_host->refs->update(); });
    // The records are in name order, and the expected result further down has the changed ones in
    // that same order.
    std::vector<std::shared_ptr<twk::RefRecord>> sorted = {a, b, c, nan};
    const auto snapshot = twk::Snapshot::take(sorted);
    std::vector<std::shared_ptr<twk::RefRecord>> changed;
    snapshot.changed(changed);
    EXPECT_TRUE(changed.empty()) << "a value that stays NaN is no change";

    const int ints[] = {0, 5, 0};
    // New values go into the host first; the update() that follows brings them into the records,
    // which are what the snapshot is compared with.
    d.put_ints(d.find("snap/b"), ints);
    d.put_double(d.find("snap/c"), 0.25);
    as_plugin([&] { tool_host->refs->update(); });
    snapshot.changed(changed);
    EXPECT_EQ(changed, (std::vector<std::shared_ptr<twk::RefRecord>>{b, c}));
    // The text comes from the snapshot, not from the record, which by now holds [0,5,0].
    EXPECT_EQ(snapshot.old_text(*b), "[0,0,0]");
    EXPECT_EQ(snapshot.old_text(*c), "0");
    // A record added after the snapshot has no old value, and the answer says so instead of giving
    // an empty text or a zero.
    auto stranger = record("snap/zzz", xphost::DataType::Float);
    EXPECT_EQ(snapshot.old_text(*stranger), std::nullopt);
}

// Learning, then acting: a value that moves by itself (even one that comes back between two
// passes) is left out; what changed after learning is listed, the newest change first.
TEST_F(WatchTest, LearnedChangesListOnlyWhatChangedAfterLearning) {
    auto animated = record("learn/animated", xphost::DataType::Float);
    auto returning = record("learn/returning", xphost::DataType::Int);
    auto first = record("learn/first", xphost::DataType::Float);
    auto second = record("learn/second", xphost::DataType::Int);
    auto& d = host.datarefs();
    const auto read = [&] { as_plugin([&] { tool_host->refs->update(); }); };
    read();
    const std::vector<std::shared_ptr<twk::RefRecord>> records = {animated, first, returning,
                                                                  second};
    // Learning starts at 10.0 s and lasts 2.0 s, so at 10.5 s there are 1.5 s left. The two times
    // have separate uses: the clock's time point is compared with when records changed, the
    // seconds measure the learning.
    twk::LearnedChanges learned(records, twk::Clock::now(), 10.0, 2.0);
    EXPECT_TRUE(learned.learning());
    EXPECT_DOUBLE_EQ(learned.seconds_left(10.5), 1.5);
    // The passes come at 10.5, 11.0, 11.5, 12.0 and 12.5 s, so the loop runs beyond the end of
    // learning at 12.0 s.
    for (int step = 1; step <= 5; ++step) {
        d.put_float(d.find("learn/animated"), static_cast<float>(step));
        if (step == 2) {
            // There and back between two passes.
            d.put_int(d.find("learn/returning"), 7);
            // This extra read lets the record notice the 7. When the pass comes the value is 0
            // again, as at the start, so comparing values alone would miss that it moved.
            read();
            d.put_int(d.find("learn/returning"), 0);
        }
        read();
        learned.pass(twk::Clock::now(), 10.0 + 0.5 * step);
        std::vector<std::shared_ptr<twk::RefRecord>> none;
        learned.changed(none);
        EXPECT_TRUE(none.empty()) << "nothing is listed before learning ends, step " << step;
    }
    ASSERT_FALSE(learned.learning());
    EXPECT_EQ(learned.seconds_left(20.0), 0.0);
    // Both the value that kept moving and the one that came back count as restless.
    EXPECT_EQ(learned.restless(), 2u);

    // The two restless values change once more along with the first real change; they must stay
    // out of the list from now on.
    d.put_float(d.find("learn/animated"), 100.0f);
    d.put_int(d.find("learn/returning"), 3);
    d.put_float(d.find("learn/first"), 1.0f);
    read();
    // Moves the clock between the two reads, so that the changes carry different times. A single
    // pass sees both afterwards, and the order newest first can only come from those times.
    clock.advance(std::chrono::milliseconds(2));
    d.put_int(d.find("learn/second"), 1);
    read();
    learned.pass(twk::Clock::now(), 20.0);
    std::vector<std::shared_ptr<twk::RefRecord>> changed;
    learned.changed(changed);
    // The second record comes before the first, although the list given to the constructor has
    // them the other way round.
    EXPECT_EQ(changed, (std::vector<std::shared_ptr<twk::RefRecord>>{second, first}));
}

// The window counts down while learning, then lists the one value set after it.
TEST_F(WatchTest, LearnWindowCountsDownThenListsWhatTheUserChanged) {
    auto animated = record("learn/w/animated", xphost::DataType::Float);
    auto set_once = record("learn/w/set_once", xphost::DataType::Float);
    auto& d = host.datarefs();
    const auto read = [&] { as_plugin([&] { tool_host->refs->update(tool_host->now(), 0.0); }); };
    read();
    // Sets the host's seconds to a known start, which the loop below moves on by hand.
    tool_host->clock = 100.0;
    const auto window = as_plugin([&] { return twk::LearnWindow::create(tool_host); });
    windows.add(window);
    EXPECT_EQ(window->title(), "Find a switch: learning");
    EXPECT_EQ(window->status(), "Learning what changes by itself: 5 s. Touch nothing.");
    // Twelve steps of half a second make 6 s, one more than the 5 s that the window announces.
    for (int i = 1; i <= 12; ++i) {
        // The host keeps two times, one for when records change and one in seconds. They must
        // advance together, or the changes and the countdown would drift apart.
        tool_host->ahead += std::chrono::milliseconds(500);
        *tool_host->clock += 0.5;
        d.put_float(d.find("learn/w/animated"), static_cast<float>(i));
        read();
        frame();
        // After three steps 1.5 s have gone and 3.5 s are left, which the window shows as the
        // whole number 4.
        if (i == 3) {
            EXPECT_EQ(window->status(), "Learning what changes by itself: 4 s. Touch nothing.");
        }
    }
    EXPECT_EQ(window->title(), "Find a switch (0)");
    EXPECT_EQ(window->status(), "Now flip the switch. Left out: 1 that change by themselves.");
    d.put_float(d.find("learn/w/set_once"), 1.0f);
    // The window need not compare on each frame, so a full PASS_FRAMES frames are drawn before its
    // list is checked. The animated value moves in all of them and would make a second row if
    // learning had not set it aside.
    for (int i = 0; i < twk::LearnWindow::PASS_FRAMES; ++i) {
        tool_host->ahead += std::chrono::milliseconds(20);
        d.put_float(d.find("learn/w/animated"), static_cast<float>(100 + i));
        read();
        frame();
    }
    EXPECT_EQ(window->title(), "Find a switch (1)");
    // This must stop the test on failure, because front() below needs a list that is not empty.
    ASSERT_EQ(window->result_list()->size(), 1u);
    EXPECT_EQ(window->result_list()->items().front(), set_once);
    save_screenshot("learn_window");
}

// A watch list keeps the user's order, refuses what it cannot save, and its file reads back as
// it was written; a hostile file is read only up to the limits.
TEST(WatchList, EditsSaveAndLoadBack) {
    twk_test::TempDir dir;
    // The aircraft's name becomes part of a file name, so its space and its slash turn into
    // underscores; the slash would otherwise name a folder. An empty name gives the global list.
    const auto file = twk::watch_list_file(dir.path(), "Cessna 172/SP");
    EXPECT_EQ(file, dir.path() / "Output/preferences/twk_watch_Cessna_172_SP.txt");
    EXPECT_EQ(twk::watch_list_file(dir.path(), ""),
              dir.path() / "Output/preferences/twk_watch_global.txt");
    auto list = twk::WatchList::load("Cessna", file);
    EXPECT_TRUE(list.names().empty()) << "no file yet";
    EXPECT_TRUE(list.add("sim/a/one"));
    EXPECT_TRUE(list.add("sim/a/two"));
    EXPECT_TRUE(list.add("sim/a/three"));
    EXPECT_FALSE(list.add("sim/a/two")) << "once";
    // The file holds one name per line, so a name with a line break would read back as two.
    EXPECT_FALSE(list.add("sim/a/line\nbreak"));
    EXPECT_FALSE(list.add(""));
    // From one, two, three, moving index 2 up gives one, three, two. The next two moves would
    // leave the list at its top and bottom and are refused. Removing index 0 then leaves three,
    // two, and removing index 7, past the end, does nothing.
    EXPECT_TRUE(list.move(2, true));
    EXPECT_FALSE(list.move(0, true));
    EXPECT_FALSE(list.move(2, false));
    list.remove(0);
    list.remove(7);
    ASSERT_TRUE(list.save()) << "the folder is made";
    const auto back = twk::WatchList::load("Cessna", file);
    EXPECT_EQ(back.names(), (std::vector<std::string>{"sim/a/three", "sim/a/two"}));

    std::string hostile;
    // Five names more than the limit, each with blanks around it, a carriage return and an empty
    // line after it. The long tail added next makes the file itself larger than the byte limit.
    for (std::size_t i = 0; i < twk::WatchList::MAX_NAMES + 5; ++i)
        hostile += "  n/" + std::to_string(i) + " \r\n\n";
    hostile += std::string(twk::WatchList::MAX_FILE_BYTES, 'x');
    const auto big = dir.write("big.txt", hostile);
    const auto capped = twk::WatchList::load("big", big);
    // Loading stops at the limit and keeps the names read so far, instead of rejecting the file.
    // The first name also shows that the blanks around it are trimmed.
    EXPECT_EQ(capped.names().size(), twk::WatchList::MAX_NAMES);
    EXPECT_EQ(capped.names().front(), "n/0");
}

// The window lists the names' records with live values, in the list's order, finds records
// that come later, and saves every edit.
TEST_F(WatchTest, WatchWindowShowsTheListAndSavesEdits) {
    twk_test::TempDir dir;
    // Names may stand in the list before their datarefs exist. The order b, a is not alphabetical,
    // so a window that sorted its rows would be noticed.
    auto list = std::make_shared<twk::WatchList>("Jet", dir.path() / "jet.txt");
    list->add("watch/b");
    list->add("watch/a");
    list->add("watch/later");
    auto a = record("watch/a", xphost::DataType::Float);
    auto b = record("watch/b", xphost::DataType::Int);
    const auto window = as_plugin([&] { return twk::WatchWindow::create(list, tool_host); });
    windows.add(window);
    frame();
    // The title counts the names in the list, three, while only two of them have a record to show
    // so far.
    EXPECT_EQ(window->title(), "Watch: Jet (3)");
    EXPECT_EQ(window->result_list()->items(), (std::vector<std::shared_ptr<twk::RefRecord>>{b, a}));
    auto later = record("watch/later", xphost::DataType::Float);
    // No call tells the window about the new record; it has to find it while drawing a frame.
    frame();
    ASSERT_EQ(window->result_list()->size(), 3u);
    EXPECT_EQ(window->result_list()->items()[2], later);

    // With no row selected yet, moving to the next one selects the first, which is watch/b.
    std::move(window->result_list()->next_selection()).evaluate();
    ASSERT_EQ(window->result_list()->selected_index(), std::optional<std::size_t>(0));
    frame();
    // Here false means down, as in WatchList::move(), so b changes places with a.
    window->move_selected(false);
    EXPECT_EQ(list->names(), (std::vector<std::string>{"watch/a", "watch/b", "watch/later"}));
    EXPECT_EQ(twk::WatchList::load("Jet", list->file()).names(), list->names()) << "saved";
    // The selection has gone along with watch/b to its new place, so this removes b and not the
    // name that now stands in the first row.
    window->remove_selected();
    EXPECT_EQ(twk::WatchList::load("Jet", list->file()).names(),
              (std::vector<std::string>{"watch/a", "watch/later"}));
    EXPECT_EQ(window->title(), "Watch: Jet (2)");
    save_screenshot("watch_window");
}

// Gives each test its own set of freezes. The tests call run_frame() themselves with the time in
// seconds, so no real time has to pass.
class FreezeTest : public WatchTest {
protected:
    twk::Freezes freezes;
};

TEST_F(FreezeTest, HoldsTheValueAndCountsOverwritesInTheLastSecond) {
    auto r = record("freeze/f", xphost::DataType::Float);
    auto& d = host.datarefs();
    const XPLMDataRef h = d.find("freeze/f");
    d.put_float(h, 4.0f);
    ASSERT_TRUE(as_plugin([&] { return freezes.freeze(r); }));
    // Seconds on the frame clock, a frame every 50 ms.
    for (int i = 0; i < 10; ++i) {
        d.put_float(h, 100.0f + static_cast<float>(i));
        as_plugin([&] { freezes.run_frame(0.05 * i); });
        EXPECT_EQ(d.get_dataf(h), 4.0f);
    }
    const auto* f = freezes.find(*r);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(twk::Freezes::overwrites_per_second(*f), 10u);
    EXPECT_EQ(twk::Freezes::status_text(*f), "Frozen; overwritten 10 times in the last second");
    // Nobody writes any more: the count falls to none within a second.
    for (int i = 0; i < 25; ++i)
        as_plugin([&] { freezes.run_frame(0.5 + 0.05 * i); });
    EXPECT_EQ(twk::Freezes::status_text(*f), "Frozen");

    // After this the frame leaves the 7 alone, and the record has no freeze to be found any more.
    freezes.unfreeze(*r);
    d.put_float(h, 7.0f);
    as_plugin([&] { freezes.run_frame(3.0); });
    EXPECT_EQ(d.get_dataf(h), 7.0f);
    EXPECT_EQ(freezes.find(*r), nullptr);
}

TEST_F(FreezeTest, RefusesWhatCannotBeWrittenAndEndsWhenTheDatarefIsGone) {
    auto read_only = record("freeze/ro", xphost::DataType::Float, 0, false);
    EXPECT_FALSE(as_plugin([&] { return freezes.freeze(read_only); }));
    EXPECT_FALSE(freezes.freeze(nullptr));

    auto arr = record("freeze/arr", xphost::DataType::FloatArray, 3);
    auto& d = host.datarefs();
    const float held[] = {1, 2, 3};
    d.put_floats(d.find("freeze/arr"), held);
    ASSERT_TRUE(as_plugin([&] { return freezes.freeze(arr); }));
    // Only one of the three elements is overwritten, yet the whole held array must be back after
    // the frame.
    const float other[] = {9};
    d.put_floats(d.find("freeze/arr"), other, 1);
    as_plugin([&] { freezes.run_frame(0.0); });
    float now[3] = {};
    d.get_datavf(d.find("freeze/arr"), now, 0, 3);
    EXPECT_EQ(std::vector<float>(now, now + 3), std::vector<float>(held, held + 3));
    // The two refused freezes have left no entry behind; the array is the only one active.
    EXPECT_EQ(freezes.active().size(), 1u);

    float value = 2.0f;
    auto other_plugins = plugin_float("freeze/plugin", value);
    ASSERT_TRUE(as_plugin([&] { return freezes.freeze(other_plugins); }));
    value = 3.0f;
    as_plugin([&] { freezes.run_frame(0.0); });
    EXPECT_EQ(value, 2.0f);
    // From here on the variable stands for memory that no longer belongs to a dataref, and a write
    // of the held 2 would show in it.
    d.unregister(d.find("freeze/plugin"));
    value = 5.0f;
    as_plugin([&] { freezes.run_frame(0.0); });
    EXPECT_EQ(value, 5.0f) << "nothing is written to a dataref that is gone";
    // The ended freeze can still be found, so that its status text can tell why it ended, but it
    // no longer counts as active or frozen.
    ASSERT_NE(freezes.find(*other_plugins), nullptr);
    EXPECT_EQ(twk::Freezes::status_text(*freezes.find(*other_plugins)),
              "The dataref is gone; its freeze ended.");
    EXPECT_FALSE(freezes.is_frozen(*other_plugins));
    EXPECT_EQ(freezes.active().size(), 1u);
}

TEST_F(WatchTest, RecordsThreeDatarefsFrameByFrameCellByCell) {
    auto f = record("rec/float", xphost::DataType::Float);
    auto a = record("rec/ints", xphost::DataType::IntArray, 2);
    auto b = record("rec/bytes", xphost::DataType::Bytes, 3);
    auto& d = host.datarefs();
    const std::uint8_t text[] = {'a', ',', 'b'};
    d.put_bytes(d.find("rec/bytes"), text);
    twk::Recorder recorder;
    // The order in which the datarefs are added is the order of the columns.
    for (const auto& r : {f, a, b})
        ASSERT_TRUE(recorder.add(r).ok());
    EXPECT_FALSE(recorder.add(f).ok()) << "already recorded";
    // Neither of the two inner folders exists yet, so start() has to make them.
    const auto dir = temp_dir() / "Output" / "tarnwick";
    ASSERT_TRUE(recorder.start(dir, "r.csv").ok());
    // The loop does not call update(), and still each row must hold the values of its own frame.
    // Quarters have exact float values, so the texts can be compared without a tolerance.
    for (int frame = 0; frame < 120; ++frame) {
        d.put_float(d.find("rec/float"), static_cast<float>(frame) / 4);
        const int ints[] = {frame, -frame};
        d.put_ints(d.find("rec/ints"), ints);
        as_plugin([&] { recorder.run_frame(frame * 0.5); });
    }
    // The file is read only after stop(), when its size must agree with the bytes in the status.
    // That count includes the header, the row count does not.
    recorder.stop();
    const auto status = recorder.status();
    EXPECT_EQ(status.rows, 120u);
    EXPECT_EQ(status.bytes, std::filesystem::file_size(dir / "r.csv"));
    EXPECT_FALSE(status.error);
    const auto rows = read_csv(dir / "r.csv");
    ASSERT_EQ(rows.size(), 121u);
    // The array takes a column per element.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "rec/float", "rec/ints[0]", "rec/ints[1]",
                                                 "rec/bytes"}));
    for (int frame = 0; frame < 120; ++frame) {
        // Row 0 is the header, so the values of frame 0 are in row 1.
        const auto& row = rows[static_cast<std::size_t>(frame) + 1];
        ASSERT_EQ(row.size(), 5u) << frame;
        EXPECT_EQ(row[0], twk::compact_fp_string(frame * 0.5)) << frame;
        EXPECT_EQ(row[1], twk::compact_fp_string(static_cast<float>(frame) / 4)) << frame;
        EXPECT_EQ(row[2], std::to_string(frame)) << frame;
        EXPECT_EQ(row[3], std::to_string(-frame)) << frame;
        // The text contains the separator, and it comes back as one cell because the writer quoted
        // it.
        EXPECT_EQ(row[4], "a,b") << frame;
    }
}

// Each file has one header for all its rows: a dataref added or removed while recording closes
// the file, and the recording goes on in the next part with the new columns.
TEST_F(WatchTest, ColumnsChangedWhileRecordingGoOnInTheNextFile) {
    auto f = record("parts/float", xphost::DataType::Float);
    auto g = record("parts/int", xphost::DataType::Int);
    twk::Recorder recorder;
    ASSERT_TRUE(recorder.add(f).ok());
    const auto dir = temp_dir() / "parts";
    // A part of an earlier recording is never written over.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "r-2.csv") << "kept\n";
    ASSERT_TRUE(recorder.start(dir, "r.csv").ok());
    // Time stands still at 0 in these frames. Without a rate set, each call writes a row all the
    // same.
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            as_plugin([&] { recorder.run_frame(0.0); });
    };
    frames(3);
    ASSERT_TRUE(recorder.add(g).ok());
    EXPECT_TRUE(recorder.recording());
    // The second part would be r-2.csv, but that file exists, so the number moves on to 3.
    EXPECT_EQ(recorder.status().path, dir / "r-3.csv");
    frames(2);
    recorder.remove(*f);
    EXPECT_EQ(recorder.status().path, dir / "r-4.csv");
    frames(4);
    // Without columns there is nothing to start another part with, so removing the last dataref
    // ends the recording.
    recorder.remove(*g);
    EXPECT_FALSE(recorder.recording()) << "nothing is left to record";
    // The rows expected here are the frames run between the changes of columns: 3, 2 and 4.
    const struct {
        const char* file;
        std::vector<std::string> header;
        std::size_t rows;
    } parts[] = {{"r.csv", {"time", "parts/float"}, 3},
                 {"r-3.csv", {"time", "parts/float", "parts/int"}, 2},
                 {"r-4.csv", {"time", "parts/int"}, 4}};
    for (const auto& part : parts) {
        const auto rows = read_csv(dir / part.file);
        ASSERT_EQ(rows.size(), part.rows + 1) << part.file;
        EXPECT_EQ(rows[0], part.header) << part.file;
        for (std::size_t r = 1; r < rows.size(); ++r)
            EXPECT_EQ(rows[r].size(), part.header.size()) << part.file << " row " << r;
    }
    EXPECT_EQ(read_csv(dir / "r-2.csv"), (std::vector<std::vector<std::string>>{{"kept"}}));
}

TEST_F(WatchTest, RecordingRateGoneDatarefsAndLimits) {
    auto f = record("rate/float", xphost::DataType::Float);
    float gone_value = 0.0f;
    auto g = plugin_float("rate/gone", gone_value);
    twk::Recorder recorder;
    // Ten rows a second, however many frames there are.
    recorder.set_rate(10);
    ASSERT_TRUE(recorder.add(f).ok());
    ASSERT_TRUE(recorder.add(g).ok());
    const auto dir = temp_dir();
    ASSERT_TRUE(recorder.start(dir, "r.csv").ok());
    // A second at 60 frames: ten rows.
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 30)
            host.datarefs().unregister(host.datarefs().find("rate/gone"));
        as_plugin([&] { recorder.run_frame(frame / 60.0); });
    }
    recorder.stop();
    const auto rows = read_csv(dir / "r.csv");
    // The header and ten rows.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[1].at(2), "0");
    EXPECT_EQ(rows.back().size(), 3u) << "the column stays";
    EXPECT_EQ(rows.back().at(2), "") << "cells of a dataref that is gone are empty";

    twk::Recorder many;
    std::size_t refused = 0;
    // All these records carry the same name and are still accepted until the columns run out, so
    // what counts as already recorded is the record, not its name.
    for (int i = 0; i < 10'000; ++i) {
        const auto r = twk::RefRecord::make_dataref("rate/float", twk::RefSource::Xplane);
        if (!many.add(r).ok())
            ++refused;
    }
    EXPECT_EQ(many.columns().size(), twk::Recorder::MAX_COLUMNS);
    EXPECT_EQ(refused, 10'000 - twk::Recorder::MAX_COLUMNS);
    EXPECT_FALSE(twk::Recorder().start(dir, "empty.csv").ok()) << "nothing to record";
}

// Recordings started within the same second get the same name: each one after the first goes to
// the name with the next free suffix, and every file keeps its own rows.
TEST_F(WatchTest, ARecordingNeverReplacesAFileOfTheSameName) {
    auto f = record("same/float", xphost::DataType::Float);
    twk::Recorder recorder;
    ASSERT_TRUE(recorder.add(f).ok());
    const auto dir = temp_dir();
    std::ofstream(dir / "r-3.csv") << "kept\n";
    const char* expected[] = {"r.csv", "r-2.csv", "r-4.csv"};
    // Run 0 writes one row, run 1 two and run 2 three, with times that start at 0, 10 and 20. Both
    // the number of rows and the first time tell the files apart, so a row in the wrong file would
    // show. The same recorder is started again each time and keeps its columns.
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(recorder.start(dir, "r.csv").ok());
        EXPECT_EQ(recorder.status().path, dir / expected[run]);
        for (int frame = 0; frame <= run; ++frame)
            as_plugin([&] { recorder.run_frame(run * 10 + frame); });
        recorder.stop();
    }
    for (int run = 0; run < 3; ++run) {
        const auto rows = read_csv(dir / expected[run]);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(run) + 2) << expected[run];
        EXPECT_EQ(rows[1].at(0), std::to_string(run * 10)) << expected[run];
    }
    EXPECT_EQ(read_csv(dir / "r-3.csv"), (std::vector<std::vector<std::string>>{{"kept"}}));
}

TEST_F(WatchTest, AFolderThatCannotBeWrittenOrADiskThatIsFullStopsTheRecording) {
    auto f = record("fail/float", xphost::DataType::Float);
    twk::Recorder recorder;
    ASSERT_TRUE(recorder.add(f).ok());
    const auto dir = temp_dir();
    // A plain file where the folder should be.
    std::ofstream(dir / "blocked").put('x');
    // The folder cannot be made below a plain file. The failure comes back from start() itself,
    // and no recording is left running.
    const auto started = recorder.start(dir / "blocked" / "sub", "r.csv");
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error_text().find("not writable"), std::string::npos);
    EXPECT_FALSE(recorder.recording());

    // The disk is full after the first bytes: files of this process cannot grow past them (a
    // recording never opens a file that exists, so a link to /dev/full would not be written).
    // With 17 bytes only the header fits and the first rows fail; with 64 some rows get in.
    for (const rlim_t limit : {rlim_t{17}, rlim_t{64}}) {
        SCOPED_TRACE(testing::Message() << "files of at most " << limit << " bytes");
        const std::string name = "full-" + std::to_string(limit) + ".csv";
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default this signal ends the process when a file would pass the limit. Ignored, it
        // lets the write fail with an error that the recorder can report.
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = before;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        full.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        const bool started_full = recorder.start(dir, name).ok();
        for (int frame = 0; started_full && frame < 200 && recorder.recording(); ++frame) {
            as_plugin([&] { recorder.run_frame(frame / 60.0); });
            // Gives a failed write time to show in recording(); the loop ends as soon as it does,
            // or after 200 frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The limit and the signal handler hold for the whole process, so both are restored before
        // the first check that could leave the test early. That is why started_full is only
        // checked below.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, old_handler);
        ASSERT_TRUE(started_full);
        EXPECT_FALSE(recorder.recording());
        ASSERT_TRUE(recorder.status().error);
        EXPECT_NE(recorder.status().error->find("disk full"), std::string::npos);
        // The file keeps whole rows only, as many as the status counts.
        std::ifstream in(dir / name, std::ios::binary);
        // Read as raw bytes, since read_csv() would not tell a last line without its line end from
        // a whole one.
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        // A write that hits the limit may get part of a row into the file. The size must match the
        // count of whole rows, so no such rest may remain.
        EXPECT_EQ(text.size(), recorder.status().bytes);
        const auto rows = read_csv(dir / name);
        EXPECT_EQ(rows.size(), recorder.status().rows + 1);
        for (const auto& row : rows)
            EXPECT_EQ(row.size(), 2u);
    }
}

} // namespace
