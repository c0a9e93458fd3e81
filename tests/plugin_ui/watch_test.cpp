// Watching values: comparing snapshots, the history ring, freezes that something else
// overwrites, and recordings written to CSV, against the stand-in host's datarefs.
#include "tests/plugin_ui/ui_host_fixture.h"

#include "twkcommon/src/search/format.h"
#include "twkplugin/src/watch/history.h"
#include "twkplugin/src/watch/recorder.h"
#include "twkplugin/src/watch/snapshot.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using twk::DatarefValue;
using twk::History;
using twk_test::ToolWindowTest;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(SameValue, ComparesKindLengthAndBits) {
    struct Case {
        DatarefValue a;
        DatarefValue b;
        bool same;
    };
    // Comparing bits differs from == in two rows: NaN equals the same NaN, and 0.0f differs from
    // -0.0f by its sign bit. 1.0f and 1.0 differ because one is a float and the other a double.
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
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(twk::same_value(cases[i].a, cases[i].b), cases[i].same) << "case " << i;
}

TEST(HistoryRing, KeepsTheLastMinuteAndMarksGapsForValuesThatAreNotFinite) {
    History h;
    EXPECT_EQ(h.range(), std::nullopt);
    h.add(0.0, 1.0);
    // NaN and infinity both go in as NaN samples: they count towards the size of 5 but are left
    // out of the range, which spans -5 to 3.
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
    // The samples at 0, 1 and 2 s are now more than 60 s old and go; the one at 3 s is exactly 60
    // s old and stays as the first.
    h.add(63.0, 0.0);
    EXPECT_EQ(h[0].time, 3.0) << "older than a minute behind the newest";
    // Going from 63 s back to 10 s empties the ring, so this sample is the only one left.
    h.add(10.0, 1.0);
    EXPECT_EQ(h.size(), 1u) << "time went backwards";
    // 144 frames a second for 70 s: still the whole last minute, newest sample last.
    const double frame = 1.0 / 144;
    // This adds 10,080 samples from 20 s to just under 90 s, each with its index as the value, so
    // the newest has to read 10,079.
    for (int i = 0; i < 70 * 144; ++i)
        h.add(20.0 + i * frame, i);
    EXPECT_LE(h.size(), History::CAPACITY);
    EXPECT_NEAR(h.newest().time - h[0].time, History::SPAN_SECONDS, 0.05);
    EXPECT_EQ(h.newest().value, 70 * 144 - 1);
    // The ring stays within its capacity by keeping samples at least SPAN_SECONDS / CAPACITY
    // apart. The loop stops short of the last pair, since the newest sample may lie closer to the
    // one before it.
    for (std::size_t i = 2; i < h.size(); ++i)
        ASSERT_GE(h[i - 1].time - h[i - 2].time, History::SPAN_SECONDS / History::CAPACITY);
}

TEST(Csv, CellsRowsAndFileNames) {
    EXPECT_EQ(twk::csv_cell("sim/a"), "sim/a");
    // A comma or a quote in the text makes the cell quoted, with inner quotes doubled; the second
    // argument of csv_cell forces the quotes even for plain text.
    EXPECT_EQ(twk::csv_cell("a,b"), "\"a,b\"");
    EXPECT_EQ(twk::csv_cell("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(twk::csv_cell("x", true), "\"x\"");
    const std::vector<std::optional<DatarefValue>> values = {
        DatarefValue{2.5f}, DatarefValue{std::vector<float>{1, 2}}, std::nullopt,
        DatarefValue{std::vector<std::uint8_t>{'o', ',', 'k'}}, DatarefValue{std::int32_t{-4}}};
    // An array takes a cell per element, up to its column's width; absent values leave their
    // cells empty.
    EXPECT_EQ(twk::csv_row(1.25, values, {1, 2, 1, 1, 1}), "1.25,2.5,1,2,,\"o,k\",-4\n");
    // Widths decide the cell count, not the values: the two-element array in three columns leaves
    // one cell empty and the absent value in two columns leaves two, which gives three empty cells
    // in a row.
    EXPECT_EQ(twk::csv_row(1.25, values, {1, 3, 2, 1, 1}), "1.25,2.5,1,2,,,,\"o,k\",-4\n");
    // Three elements in a column width of 2 lose the last one, so a row never gets wider than its
    // header.
    EXPECT_EQ(twk::csv_row(0, {DatarefValue{std::vector<std::int32_t>{7, 8, 9}}}, {2}), "0,7,8\n");
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026. Single
    // digits are padded to two in the name.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 20;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    EXPECT_EQ(twk::recording_file_name(t), "recording-2026-12-20_09-05-07.csv");
}

class WatchTest : public ToolWindowTest {
protected:
    // Defines the dataref in the host first, then looks it up through the tool's ref list as the
    // plug-in would. The result is null if the list made no record; size matters for the array and
    // byte types.
    std::shared_ptr<twk::RefRecord> record(const std::string& name, xphost::DataType type,
                                           int size = 0, bool writable = true) {
        host.datarefs().define(name, type, writable, size);
        return as_plugin([&] {
            const std::string names[] = {name};
            auto made = tool_host->refs->add(names, twk::RefSource::Xplane);
            return made.empty() ? nullptr : made.front();
        });
    }
    // The process id and test name keep tests that run at the same time apart. A second call in
    // one test returns the same path, emptied, so call it once and keep the result.
    std::filesystem::path temp_dir() {
        auto dir = std::filesystem::temp_directory_path() /
                   ("twk_watch_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        dirs_.push_back(dir);
        return dir;
    }
    // The base fixture is torn down before the folders go. Owner permissions are put back first,
    // since a folder without them could not be emptied, and errors are ignored so that cleanup
    // does not throw.
    void TearDown() override {
        ToolWindowTest::TearDown();
        for (const auto& dir : dirs_) {
            std::error_code ec;
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
            std::filesystem::remove_all(dir, ec);
        }
    }
    // Splits each line into cells with the quoting undone, so tests compare plain values. A line
    // break inside a quoted cell is not supported, because the file is read line by line.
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
                // A doubled quote inside a quoted cell stands for one quote character. It has to
                // be tested before the branch that toggles quoted, or both quotes would vanish
                // from the cell.
                if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = !quoted;
                } else if (c == ',' && !quoted) {
                    cells.push_back(cell);
                    cell.clear();
                } else {
                    cell += c;
                }
            }
            // The last cell has no comma after it and is added here, so a line ending in a comma
            // yields an empty final cell: "0,1," gives three cells.
            cells.push_back(cell);
            rows.push_back(cells);
        }
        return rows;
    }

    // A dataref of another plug-in, backed by a value the test holds; unregister() makes it go.
    std::shared_ptr<twk::RefRecord> plugin_float(const std::string& name, float& value) {
        xphost::Accessors accessors;
        // Both accessors refer to the caller's variable, so it has to live as long as the dataref
        // may be read or written.
        accessors.read_float = [&value] { return value; };
        accessors.write_float = [&value](float v) { value = v; };
        host.datarefs().define_accessor(name, xplmType_Float, true, accessors);
        return as_plugin([&] {
            const std::string names[] = {name};
            auto made = tool_host->refs->add(names, twk::RefSource::Xplane);
            return made.empty() ? nullptr : made.front();
        });
    }

    std::vector<std::filesystem::path> dirs_;
};

TEST_F(WatchTest, SnapshotFindsTheChangedRecordsAndTheirOldTexts) {
    auto a = record("snap/a", xphost::DataType::Float);
    auto b = record("snap/b", xphost::DataType::IntArray, 3);
    auto c = record("snap/c", xphost::DataType::Double);
    auto nan = record("snap/nan", xphost::DataType::Float);
    auto& d = host.datarefs();
    d.put_float(d.find("snap/nan"), NaN);
    // Brings the host's values into the records, so that the snapshot is taken with NaN already in
    // place.
    as_plugin([&] { tool_host->refs->update(); });
    std::vector<std::shared_ptr<twk::RefRecord>> sorted = {a, b, c, nan};
    const auto snapshot = twk::Snapshot::take(sorted);
    std::vector<std::shared_ptr<twk::RefRecord>> changed;
    snapshot.changed(changed);
    EXPECT_TRUE(changed.empty()) << "a value that stays NaN is no change";

    const int ints[] = {0, 5, 0};
    d.put_ints(d.find("snap/b"), ints);
    d.put_double(d.find("snap/c"), 0.25);
    as_plugin([&] { tool_host->refs->update(); });
    snapshot.changed(changed);
    EXPECT_EQ(changed, (std::vector<std::shared_ptr<twk::RefRecord>>{b, c}));
    // The old text is the value at the time of the snapshot, so both records still give their
    // zeros from before the writes.
    EXPECT_EQ(snapshot.old_text(*b), "[0,0,0]");
    EXPECT_EQ(snapshot.old_text(*c), "0");
    // This record was made after the snapshot, which therefore has no old text for it.
    auto stranger = record("snap/zzz", xphost::DataType::Float);
    EXPECT_EQ(snapshot.old_text(*stranger), std::nullopt);
}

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
        // Plays another writer that changes the dataref before each frame; the freeze has to put 4
        // back within that same frame.
        d.put_float(h, 100.0f + static_cast<float>(i));
        as_plugin([&] { freezes.run_frame(0.05 * i); });
        EXPECT_EQ(d.get_dataf(h), 4.0f);
    }
    const auto* f = freezes.find(*r);
    ASSERT_NE(f, nullptr);
    // The ten overwrites fell between 0 and 0.45 s, all within one second of the latest frame.
    EXPECT_EQ(twk::Freezes::overwrites_per_second(*f), 10u);
    EXPECT_EQ(twk::Freezes::status_text(*f), "Frozen; overwritten 10 times in the last second");
    // Nobody writes any more: the count falls to none within a second.
    for (int i = 0; i < 25; ++i)
        as_plugin([&] { freezes.run_frame(0.5 + 0.05 * i); });
    // The frames ran on to 1.7 s, which is 1.25 s after the last overwrite at 0.45 s, so the count
    // is zero and its part of the text is gone.
    EXPECT_EQ(twk::Freezes::status_text(*f), "Frozen");

    // Ending the freeze also forgets the record: the next frame leaves the 7 alone and find()
    // returns null, so f is not used past this point.
    freezes.unfreeze(*r);
    d.put_float(h, 7.0f);
    as_plugin([&] { freezes.run_frame(3.0); });
    EXPECT_EQ(d.get_dataf(h), 7.0f);
    EXPECT_EQ(freezes.find(*r), nullptr);
}

TEST_F(FreezeTest, RefusesWhatCannotBeWrittenAndEndsWhenTheDatarefIsGone) {
    auto read_only = record("freeze/ro", xphost::DataType::Float, 0, false);
    EXPECT_FALSE(as_plugin([&] { return freezes.freeze(read_only); }));
    // A null record is refused like a read-only one, with false.
    EXPECT_FALSE(freezes.freeze(nullptr));

    auto arr = record("freeze/arr", xphost::DataType::FloatArray, 3);
    auto& d = host.datarefs();
    const float held[] = {1, 2, 3};
    d.put_floats(d.find("freeze/arr"), held);
    ASSERT_TRUE(as_plugin([&] { return freezes.freeze(arr); }));
    // Only one element is overwritten, yet the freeze has to bring back the whole array.
    const float other[] = {9};
    d.put_floats(d.find("freeze/arr"), other, 1);
    as_plugin([&] { freezes.run_frame(0.0); });
    float now[3] = {};
    d.get_datavf(d.find("freeze/arr"), now, 0, 3);
    EXPECT_EQ(std::vector<float>(now, now + 3), std::vector<float>(held, held + 3));
    EXPECT_EQ(freezes.active().size(), 1u);

    float value = 2.0f;
    auto other_plugins = plugin_float("freeze/plugin", value);
    ASSERT_TRUE(as_plugin([&] { return freezes.freeze(other_plugins); }));
    // Changed directly in the backing variable; the freeze sees it through the read accessor and
    // restores 2 through the write accessor.
    value = 3.0f;
    as_plugin([&] { freezes.run_frame(0.0); });
    EXPECT_EQ(value, 2.0f);
    d.unregister(d.find("freeze/plugin"));
    value = 5.0f;
    as_plugin([&] { freezes.run_frame(0.0); });
    EXPECT_EQ(value, 5.0f) << "nothing is written to a dataref that is gone";
    // An ended freeze stays findable so that its status can be shown, but it is not frozen and not
    // among the active ones; the one still counted is the array's.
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
    for (const auto& r : {f, a, b})
        ASSERT_TRUE(recorder.add(r).ok());
    EXPECT_FALSE(recorder.add(f).ok()) << "already recorded";
    // The two inner folders do not exist yet, so start() has to create them.
    const auto dir = temp_dir() / "Output" / "tarnwick";
    ASSERT_TRUE(recorder.start(dir, "r.csv").ok());
    // The header fixes the columns, so nothing can be added while a recording runs.
    EXPECT_FALSE(recorder.add(record("rec/late", xphost::DataType::Float)).ok());
    for (int frame = 0; frame < 120; ++frame) {
        // Quarters are exact in a float, and ints gets one rising and one falling value, so a row
        // or column out of place shows up as a wrong cell.
        d.put_float(d.find("rec/float"), static_cast<float>(frame) / 4);
        const int ints[] = {frame, -frame};
        d.put_ints(d.find("rec/ints"), ints);
        as_plugin([&] { recorder.run_frame(frame * 0.5); });
    }
    // Stopping comes before the size check and the read, so that the file is complete and
    // status.bytes can match it.
    recorder.stop();
    const auto status = recorder.status();
    EXPECT_EQ(status.rows, 120u);
    EXPECT_EQ(status.bytes, std::filesystem::file_size(dir / "r.csv"));
    EXPECT_FALSE(status.error);
    const auto rows = read_csv(dir / "r.csv");
    // One header row and a row for each of the 120 frames; with no rate set here, each frame is
    // recorded.
    ASSERT_EQ(rows.size(), 121u);
    // The array takes a column per element.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "rec/float", "rec/ints[0]", "rec/ints[1]",
                                                 "rec/bytes"}));
    for (int frame = 0; frame < 120; ++frame) {
        const auto& row = rows[static_cast<std::size_t>(frame) + 1];
        ASSERT_EQ(row.size(), 5u) << frame;
        EXPECT_EQ(row[0], twk::compact_fp_string(frame * 0.5)) << frame;
        EXPECT_EQ(row[1], twk::compact_fp_string(static_cast<float>(frame) / 4)) << frame;
        EXPECT_EQ(row[2], std::to_string(frame)) << frame;
        EXPECT_EQ(row[3], std::to_string(-frame)) << frame;
        // The comma forces quotes in the file, which read_csv takes off again.
        EXPECT_EQ(row[4], "a,b") << frame;
    }
}

TEST_F(WatchTest, RecordingRateGoneDatarefsAndLimits) {
    auto f = record("rate/float", xphost::DataType::Float);
    float gone_value = 0.0f;
    auto g = plugin_float("rate/gone", gone_value);
    twk::Recorder recorder;
    recorder.set_rate(10);
    ASSERT_TRUE(recorder.add(f).ok());
    ASSERT_TRUE(recorder.add(g).ok());
    const auto dir = temp_dir();
    ASSERT_TRUE(recorder.start(dir, "r.csv").ok());
    // A second at 60 frames: ten rows.
    for (int frame = 0; frame < 60; ++frame) {
        // Halfway through, the dataref goes away while its column is being recorded.
        if (frame == 30)
            host.datarefs().unregister(host.datarefs().find("rate/gone"));
        as_plugin([&] { recorder.run_frame(frame / 60.0); });
    }
    recorder.stop();
    const auto rows = read_csv(dir / "r.csv");
    // Ten rows and the header. Cell 2 of a row belongs to rate/gone, after the time and
    // rate/float.
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[1].at(2), "0");
    EXPECT_EQ(rows.back().size(), 3u) << "the column stays";
    EXPECT_EQ(rows.back().at(2), "") << "cells of a dataref that is gone are empty";

    twk::Recorder many;
    std::size_t refused = 0;
    for (int i = 0; i < 10'000; ++i) {
        // Each call makes a separate record for the same name, and these are not refused as
        // duplicates, so only the column limit can stop them. Each float takes one column.
        const auto r = twk::RefRecord::make_dataref("rate/float", twk::RefSource::Xplane);
        if (!many.add(r).ok())
            ++refused;
    }
    EXPECT_EQ(many.columns().size(), twk::Recorder::MAX_COLUMNS);
    EXPECT_EQ(refused, 10'000 - twk::Recorder::MAX_COLUMNS);
    EXPECT_FALSE(twk::Recorder().start(dir, "empty.csv").ok()) << "nothing to record";
}

TEST_F(WatchTest, AFolderThatCannotBeWrittenOrADiskThatIsFullStopsTheRecording) {
    auto f = record("fail/float", xphost::DataType::Float);
    twk::Recorder recorder;
    ASSERT_TRUE(recorder.add(f).ok());
    const auto dir = temp_dir();
    // A plain file where the folder should be.
    std::ofstream(dir / "blocked").put('x');
    // Creating a folder below a plain file fails even for root, whom permission bits would not
    // stop.
    const auto started = recorder.start(dir / "blocked" / "sub", "r.csv");
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error_text().find("not writable"), std::string::npos);
    // A failed start leaves the recorder idle with its dataref still added, so it can be started
    // again below.
    EXPECT_FALSE(recorder.recording());

    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fill the disk with";
    // Opening /dev/full works but writing to it fails with the error of a full disk, so start()
    // succeeds and the failure comes while recording.
    std::filesystem::create_symlink("/dev/full", dir / "full.csv");
    ASSERT_TRUE(recorder.start(dir, "full.csv").ok());
    // The failure need not show in the frame that caused it, so the loop goes on until the
    // recorder stops itself, for at most 200 frames, with a short real pause after each.
    for (int frame = 0; frame < 200 && recorder.recording(); ++frame) {
        as_plugin([&] { recorder.run_frame(frame / 60.0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(recorder.recording());
    // Asserted rather than expected, because the next line dereferences the error.
    ASSERT_TRUE(recorder.status().error);
    EXPECT_NE(recorder.status().error->find("disk full"), std::string::npos);
}

} // namespace
