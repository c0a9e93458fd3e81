// The reference collection: adding names, the spread update schedule, result-set feeding,
// deprecated names and the last-run files.
#include "twkcommon/src/search/allrefs.h"
#include "twkcommon/src/search/searcher.h"

#include "kolv/src/sim/services.h"
#include "kolv/src/xplog.h"
#include "tests/support/temp_dir.h"
#include "tests/twkcommon/host_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using twk::RefSource;
using twk::SearchParams;
using twk::SearchResults;
using Names = std::vector<std::string>;

// Gives each test its own host and an empty collection. Tests publish datarefs and commands on the
// host, add their names to refs, and then watch what update() reads and passes on.
class RefRecordsTest : public twk_test::HostFixture {
protected:
    twk::RefRecords refs;
    // Reads of each counted dataref, by index.
    std::vector<int> reads;

    // Publishes count float datarefs "n/<i>" that count their reads.
    Names publish_counted(int count) {
        // Starts every counter at 0. The accessors keep an index and not a pointer, so they still
        // count correctly after the vector is filled again.
        reads.assign(static_cast<std::size_t>(count), 0);
        Names names;
        for (int i = 0; i < count; ++i) {
            xphost::Accessors a;
            a.read_float = [this, i] {
                ++reads[static_cast<std::size_t>(i)];
                return 0.0f;
            };
            names.push_back("n/" + std::to_string(i));
            datarefs().define_accessor(names.back(), xplmType_Float, true, a);
        }
        return names;
    }

    // Tests take the difference of two totals to see how many reads one update made.
    int total_reads() const {
        int total = 0;
        for (int r : reads)
            total += r;
        return total;
    }
};

TEST_F(RefRecordsTest, FirstSourceOfANameStays) {
    define_float("a/x");
    EXPECT_EQ(refs.add(Names{"a/x"}, RefSource::Plugin).size(), 1u);
    EXPECT_TRUE(refs.add(Names{"a/x"}, RefSource::Aircraft).empty());
    // Trimmed before it is looked up, so the name with spaces is the one already known.
    EXPECT_TRUE(refs.add(Names{" a/x "}, RefSource::Aircraft).empty());
    ASSERT_EQ(refs.get_refs().size(), 1u);
    EXPECT_EQ(refs.get_refs()[0]->get_source(), RefSource::Plugin);
}

// A name read from the last run's list takes the source and file of the scan that finds it again,
// for its dataref and its command alike; the file's path is kept once for all its names.
TEST_F(RefRecordsTest, ANameFromTheLastRunTakesTheSourceThatFindsItAgain) {
    define_float("a/both");
    define_float("a/other");
    define_float("a/kept");
    define_command("a/both");
    // Stands for the start of a run, when the names saved by the last one are read back before any
    // scan.
    refs.add(Names{"a/both", "a/other", "a/kept"}, RefSource::ListFile,
             "Output/preferences/twk_last_run_datarefs.txt");
    refs.add(Names{"a/both", "a/other"}, RefSource::Plugin, "plugins/Foo/lin_x64/Foo.xpl");
    // Later sources no longer change it, and a list never takes a name over.
    refs.add(Names{"a/both"}, RefSource::Aircraft, "objects/panel.obj");
    // An ignore file is a list as well, so a/kept keeps the source and path it was first given.
    refs.add(Names{"a/kept"}, RefSource::IgnoreFile, "Resources/plugins/twk_ignore.txt");
    std::vector<const char*> paths;
    for (const auto& record : refs.get_refs()) {
        SCOPED_TRACE(std::string(record->get_name()));
        if (record->get_name() == "a/kept") {
            EXPECT_EQ(record->get_source(), RefSource::ListFile);
            EXPECT_EQ(record->get_source_path(), "Output/preferences/twk_last_run_datarefs.txt");
            continue;
        }
        EXPECT_EQ(record->get_source(), RefSource::Plugin);
        EXPECT_EQ(record->get_source_path(), "plugins/Foo/lin_x64/Foo.xpl");
        // The address and not the text is collected: equal addresses prove that the records share
        // one copy.
        paths.push_back(record->get_source_path().data());
    }
    ASSERT_EQ(paths.size(), 3u) << "the dataref and command of a/both, and a/other";
    EXPECT_TRUE(std::all_of(paths.begin(), paths.end(), [&](const char* p) {
        return p == paths[0];
    })) << "one copy of the path";
}

TEST_F(RefRecordsTest, UnresolvedNamesAreTriedAgain) {
    // A name that does not resolve leaves nothing behind, not even its source, so the later add is
    // free to record Aircraft.
    EXPECT_TRUE(refs.add(Names{"a/later"}, RefSource::Plugin).empty());
    EXPECT_TRUE(refs.get_refs().empty());
    define_float("a/later");
    const auto created = refs.add(Names{"a/later"}, RefSource::Aircraft);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->get_source(), RefSource::Aircraft);
}

// A name a binary holds right after other name bytes is found again from where a known first
// segment starts inside the candidate; only names the simulator resolves are added, and only
// for names taken from the bytes of files.
TEST_F(RefRecordsTest, GluedNamesAreFoundFromAKnownFirstSegmentInside) {
    define_float("sim/aircraft/parts/acf_gear_deploy");
    define_float("laminar/b738/fmc/pos_ready");
    define_float("myplug/panel/lamp_test");
    define_float("myplug/known/first");
    define_float("sim/flightmodel/engine/thro");
    // Both the whole name and its tail exist, so the case below shows that the whole name wins.
    define_float("abcsim/whole/resolves");
    define_float("sim/whole/resolves");
    // Exists in the simulator, so when "xyzsim/a/b" adds nothing the reason is its length and not
    // a failed lookup.
    define_float("sim/a/b");
    define_command("sim/lights/landing_on");
    const struct {
        const char* candidate;
        RefSource source;
        Names added;
    } cases[] = {
        {"satusim/aircraft/parts/acf_gear_deploy",
         RefSource::Plugin,
         {"sim/aircraft/parts/acf_gear_deploy"}},
        {"x.2_laminar/b738/fmc/pos_ready", RefSource::Xplane, {"laminar/b738/fmc/pos_ready"}},
        // A first segment learnt from a name already known.
        {"Glue-myplug/panel/lamp_test", RefSource::Aircraft, {"myplug/panel/lamp_test"}},
        // Glued after a whole name that itself does not resolve; a command as well.
        {"sim/junk/slotsim/flightmodel/engine/thro",
         RefSource::FlyWithLua,
         {"sim/flightmodel/engine/thro"}},
        {"fwlsim/lights/landing_on", RefSource::Plugin, {"sim/lights/landing_on"}},
        // Nothing the simulator does not know.
        {"satusim/not/known/anywhere", RefSource::Plugin, {}},
        // A candidate that resolves whole is not cut.
        {"abcsim/whole/resolves", RefSource::Plugin, {"abcsim/whole/resolves"}},
        // The rest must be as long as a candidate.
        {"xyzsim/a/b", RefSource::Plugin, {}},
        // Lists and peers give whole names.
        {"zzsim/aircraft/parts/acf_gear_deploy", RefSource::ListFile, {}},
        {"zzsim/aircraft/parts/acf_gear_deploy", RefSource::UserMessage, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidate);
        // A new collection for each case, or names added by earlier cases would already be known
        // and come back as not added.
        twk::RefRecords fresh;
        // Teaches the collection the first segment "myplug", which the case of the lamp test
        // relies on.
        ASSERT_EQ(fresh.add(Names{"myplug/known/first"}, RefSource::ListFile).size(), 1u);
        Names added;
        for (const auto& record : fresh.add(Names{c.candidate}, c.source)) {
            added.emplace_back(record->get_name());
            EXPECT_EQ(record->get_source(), c.source);
        }
        EXPECT_EQ(added, c.added);
    }
}

TEST_F(RefRecordsTest, NamesAreTrimmedAndCaseSensitive) {
    define_float("a/x");
    // Of the five names one makes a record. The first loses a space and a tab in front and a
    // no-break space (U+00A0) behind; "A/X" is not defined, "a/x" is a repeat, and the last two
    // are empty once trimmed, U+2003 being a space too.
    const auto created =
        refs.add(Names{" \ta/x\xC2\xA0", "A/X", "a/x", "", "\xE2\x80\x83"}, RefSource::ListFile);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->get_name(), "a/x");
}

TEST_F(RefRecordsTest, BadNamesGiveNoRecordAndLongOnesWorkUpToTheLimit) {
    // Sends the log to the test's host, where the refusal is looked for below.
    kolv::init_xplog("Tarnwick", kolv::sim::xplm_services().log_writer());
    // Exactly MAX_NAME_BYTES long: 4 bytes of "big/" and the rest x. One more byte makes huge too
    // long.
    const std::string longest = "big/" + std::string(twk::MAX_NAME_BYTES - 4, 'x');
    const std::string huge = longest + "y";
    define_float(longest);
    // Defined although it is too long, so that the limit, and not a failed lookup, is what keeps
    // it out.
    define_float(huge);
    // The length 4 keeps the NUL byte inside the first name, and "\xC3" starts a UTF-8 character
    // that is not finished. The two names the log counts are longest + "z" and huge.
    const auto created =
        refs.add(Names{std::string("a/\0b", 4), "a/\xC3", "", longest, longest + "z", huge},
                 RefSource::Plugin);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->get_name(), longest);
    EXPECT_TRUE(host.log_contains("Tarnwick:WARN - Refused 2 names longer than 4096 bytes from "
                                  "source Plugin"));
    SearchParams p;
    // Capital letters find the name made of small ones: the search ignores case, also in a name of
    // the greatest length.
    p.set_search_terms("XXXXXXXX");
    EXPECT_EQ(SearchResults::create(p, refs.get_sorted_refs())->len(), 1u);
}

TEST_F(RefRecordsTest, NameThatIsBothGetsTwoRecords) {
    define_float("both");
    define_command("both");
    // Named twice in one batch, yet it gives one dataref record and one command record, in that
    // order, and the sorted view keeps that order for the equal names.
    const auto created = refs.add(Names{"both", "both"}, RefSource::Xplane);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0]->get_value().kind(), twk::RefValue::Kind::Dataref);
    EXPECT_EQ(created[1]->get_value().kind(), twk::RefValue::Kind::Command);
    EXPECT_EQ(refs.get_sorted_refs().records(), created);
}

TEST_F(RefRecordsTest, SortedViewFollowsEveryBatch) {
    // A fixed seed, so every run adds the same names.
    std::mt19937 rng(7);
    for (int batch = 0; batch < 5; ++batch) {
        Names names;
        // Four batches of 40 and one of 3 in the middle, so the view takes in a batch much smaller
        // than itself as well. The endings "A" and "a" mix upper and lower case in the order.
        for (int i = 0; i < (batch == 2 ? 3 : 40); ++i) {
            names.push_back("s/" + std::to_string(rng() % 100000) + (i % 2 ? "A" : "a"));
            define_float(names.back());
        }
        refs.add(names, RefSource::Xplane);
    }
    const auto& sorted = refs.get_sorted_refs().records();
    // Compared with the records and not with the 163 names made, as the random numbers may repeat
    // a name.
    ASSERT_EQ(sorted.size(), refs.get_refs().size());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), twk::RefOrder{}));
}

TEST_F(RefRecordsTest, RateZeroReadsEveryRecordEveryFrame) {
    const Names names = publish_counted(20);
    refs.add(Names(names.begin(), names.begin() + 15), RefSource::Xplane);
    refs.add(Names(names.begin() + 15, names.end()), RefSource::IgnoreFile);
    // Adding reads each record once for its first value, but not the five from the ignore file.
    EXPECT_EQ(total_reads(), 15);
    const auto now = twk::Clock::now();
    for (int frame = 1; frame <= 3; ++frame)
        refs.update(now, static_cast<float>(frame) / 60.0f);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(reads[i], i < 15 ? 4 : 0) << i;
}

TEST_F(RefRecordsTest, RateSpreadsReadsOverTheCycle) {
    const Names names = publish_counted(600);
    refs.add(names, RefSource::Xplane);
    // Drops the reads that adding made, so the counts below belong to update() alone.
    std::fill(reads.begin(), reads.end(), 0);
    refs.set_update_rate(10.0f);
    const auto now = twk::Clock::now();
    // Sixty frames are one second. At 10 reads a second, 600 records need 6000 reads, or 100 a
    // frame; the bounds of 50 and 150 leave room for an uneven spread.
    for (int frame = 1; frame <= 60; ++frame) {
        const int before = total_reads();
        refs.update(now, static_cast<float>(frame) / 60.0f);
        const int this_frame = total_reads() - before;
        // About a sixth of the records per frame.
        EXPECT_GT(this_frame, 50) << frame;
        EXPECT_LT(this_frame, 150) << frame;
    }
    for (std::size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(reads[i], 10) << names[i];
}

// Each record is read min(rate, frame rate) times a second, whatever the two are, from the
// start of the simulator's time and after days of it.
TEST_F(RefRecordsTest, ReadsPerSecondAreTheRateOrTheFrameRate) {
    struct Case {
        float rate;
        int fps;
    };
    // Rates below, equal to and above the frame rate, with pairs such as 50 at 49 or 20 at 19
    // where the two nearly match and a schedule could easily skip or double a read.
    const Case cases[] = {
        {10, 60}, {50, 60}, {50, 49}, {50, 24},  {50, 45}, {20, 19}, {10, 9},
        {1, 60},  {5, 30},  {20, 20}, {50, 120}, {2, 1},   {50, 7},
    };
    constexpr int RECORDS = 300;
    constexpr int SECONDS = 4;
    const Names names = publish_counted(RECORDS);
    refs.add(names, RefSource::Xplane);
    const auto now = twk::Clock::now();
    // Runs on through every case: a repeated frame number would count as a second update within
    // one frame, which reads everything.
    int frame = 0;
    // The second start is more than two days into the simulator's time, where small steps are
    // harder to tell apart.
    for (const double start : {0.0, 200'000.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "rate " << c.rate << " at " << c.fps << " fps from " << start << " s");
            refs.set_update_rate(c.rate);
            // Each case begins at start again, earlier than where the last one ended. This update
            // moves the schedule there, and its reads are cleared before counting.
            refs.update(now, start, ++frame);
            std::fill(reads.begin(), reads.end(), 0);
            for (int k = 1; k <= SECONDS * c.fps; ++k)
                refs.update(now, start + static_cast<double>(k) / c.fps, ++frame);
            // For 50 at 24 fps this is 24 a second, 96 in four seconds, so between 87 and 105
            // reads pass. For 2 at 1 fps the margin leaves exactly 4.
            const double expected = std::min<double>(c.rate, c.fps);
            const auto [fewest, most] = std::minmax_element(reads.begin(), reads.end());
            EXPECT_GE(*fewest, 0.9 * expected * SECONDS);
            EXPECT_LE(*most, 1.1 * expected * SECONDS);
        }
    }
}

// The host's elapsed time is a float: after days it may not move between frames. Such a frame
// reads nothing (the next one catches up); a second update within one frame reads everything.
TEST_F(RefRecordsTest, FramesAtAnUnmovedTimeReadNothingUntilTimeMoves) {
    const Names names = publish_counted(100);
    refs.add(names, RefSource::Xplane);
    refs.set_update_rate(10.0f);
    const auto now = twk::Clock::now();
    // Floats near 300,000 are 1/32 s apart, so at 60 fps, with frames 1/60 s long, neighbouring
    // frames can carry the same time.
    const double coarse = 300'000.0;
    refs.update(now, coarse, 1);
    std::fill(reads.begin(), reads.end(), 0);
    // A new frame number at the old time: nothing is due yet.
    refs.update(now, coarse, 2);
    EXPECT_EQ(total_reads(), 0);
    // The same frame number again: a second update in one frame reads all 100 records.
    refs.update(now, coarse, 2);
    EXPECT_EQ(total_reads(), 100);
    std::fill(reads.begin(), reads.end(), 0);
    // The smallest step a float can make here. It is about a third of the 0.1 s cycle, so some
    // records are due but not all.
    refs.update(now, coarse + 1.0 / 32, 3);
    EXPECT_GT(total_reads(), 0);
    EXPECT_LT(total_reads(), 100);
}

TEST_F(RefRecordsTest, NoTimePassedReadsEverything) {
    const Names names = publish_counted(50);
    refs.add(names, RefSource::Xplane);
    refs.set_update_rate(2.0f);
    const auto now = twk::Clock::now();
    refs.update(now, 0.3f);
    const int before = total_reads();
    // No frame number is given, so the equal time alone marks this as a repeat, and all 50 are
    // read even at 2 reads a second.
    refs.update(now, 0.3f);
    EXPECT_EQ(total_reads() - before, 50);
}

TEST_F(RefRecordsTest, UpdateUsesTheSimulatorsElapsedTime) {
    const Names names = publish_counted(50);
    refs.add(names, RefSource::Xplane);
    refs.set_update_rate(1.0f);
    host.run_frame();
    refs.update();
    const int before = total_reads();
    // The host has not moved on since the last update, so this counts as the same frame and reads
    // everything.
    refs.update();
    EXPECT_EQ(total_reads() - before, 50);
    host.run_frame();
    const int second = total_reads();
    // After another host frame the time has moved by less than the one-second cycle, so a part of
    // the records is read.
    refs.update();
    EXPECT_LT(total_reads() - second, 50);
}

TEST_F(RefRecordsTest, IgnoredRecordsAreNeverRead) {
    const Names names = publish_counted(10);
    refs.add(names, RefSource::IgnoreFile);
    // Both ways of reading are tried: rate 0, which reads every frame, and a spread schedule. The
    // total also covers the add itself, which must not read these records either.
    for (float rate : {0.0f, 5.0f}) {
        refs.set_update_rate(rate);
        for (int frame = 1; frame <= 30; ++frame)
            refs.update(twk::Clock::now(), static_cast<float>(frame) / 60.0f);
    }
    EXPECT_EQ(total_reads(), 0);
}

TEST_F(RefRecordsTest, ResultSetsHearOfNewAndChangedRecords) {
    const XPLMDataRef moving = define_float("f/moving", 1.0f);
    define_float("f/still", 1.0f);
    refs.add(Names{"f/moving", "f/still"}, RefSource::Xplane);
    // Uses up the news of the first two records, so the sets attached below do not receive them
    // merely for being new.
    refs.update();

    // Made from an empty view, so whatever the sets hold later was passed on by update().
    const auto everything = SearchResults::create(SearchParams{}, twk::SortedRefs{});
    SearchParams p;
    p.set_search_terms("f/");
    auto matching = SearchResults::create(p, twk::SortedRefs{});
    refs.add_search_results(everything);
    refs.add_search_results(matching);

    datarefs().put_float(moving, 2.0f);
    define_float("f/new");
    define_float("other/new");
    refs.add(Names{"f/new", "other/new"}, RefSource::Xplane);
    refs.update();
    // The changed f/moving and the two new names; f/still did not change and stays out. The second
    // set takes just the two that match "f/".
    ASSERT_EQ(everything->len(), 3u);
    EXPECT_EQ(everything->get_refs()[0]->get_name(), "f/moving");
    EXPECT_EQ(everything->get_refs()[1]->get_name(), "f/new");
    EXPECT_EQ(matching->len(), 2u);

    // A released set is forgotten; the others go on.
    const std::weak_ptr<SearchResults> gone = matching;
    matching.reset();
    EXPECT_TRUE(gone.expired());
    define_float("f/later");
    refs.add(Names{"f/later"}, RefSource::Xplane);
    refs.update();
    EXPECT_EQ(everything->len(), 4u);
}

// A command has no value to read: its handler's runs reach the result sets, only in the frame
// they happen, however often it ran.
TEST_F(RefRecordsTest, ChangeFilteredSetGainsACommandTheFrameItFires) {
    const XPLMCommandRef fired = define_command("c/fired");
    const XPLMCommandRef later = define_command("c/later");
    define_command("c/quiet");
    refs.add(Names{"c/fired", "c/later", "c/quiet"}, RefSource::Xplane);
    // The commands are no longer new after this, so what the sets get below comes from the
    // commands being run.
    refs.update();
    SearchParams changed;
    changed.change_filter = twk::ChangeFilterType::AllChanges;
    // Made from records that are all there but have not fired, so the filter leaves the set empty.
    const auto changes = SearchResults::create(changed, refs.get_sorted_refs());
    EXPECT_EQ(changes->len(), 0u);
    // Fed everything it is given, to see what each frame passes on.
    auto fed = SearchResults::create(SearchParams{}, twk::SortedRefs{});
    refs.add_search_results(changes);
    refs.add_search_results(fed);

    // Three runs in one frame arrive as a single change.
    for (int i = 0; i < 3; ++i)
        XPLMCommandOnce(fired);
    refs.update();
    ASSERT_EQ(changes->len(), 1u);
    EXPECT_EQ(changes->get_refs()[0]->get_name(), "c/fired");
    EXPECT_EQ(fed->len(), 1u);

    // An empty set in place of the old one, so its length shows what the next update alone passes
    // on: nothing, as no command ran.
    fed = SearchResults::create(SearchParams{}, twk::SortedRefs{});
    refs.add_search_results(fed);
    refs.update();
    EXPECT_EQ(fed->len(), 0u);

    // The begin alone counts as a run; the set hears of it while the command is still held. The
    // filtered set also keeps c/fired from before, which makes 2.
    XPLMCommandBegin(later);
    refs.update();
    ASSERT_EQ(fed->len(), 1u);
    EXPECT_EQ(fed->get_refs()[0]->get_name(), "c/later");
    EXPECT_EQ(changes->len(), 2u);
    XPLMCommandEnd(later);
}

// A peer may add names from inside a read, while the collection walks its read schedule: the
// names wait until the pass is over, each resolves once, and an update asked for meanwhile is
// ignored.
TEST_F(RefRecordsTest, NamesAddedFromInsideReadsWaitForThePass) {
    define_float("peer/late");
    int nested_reads = 0;
    xphost::Accessors a;
    a.read_float = [&] {
        ++nested_reads;
        // Offers a name that is new and its own, which is still being added at the time of the
        // first read.
        refs.add(Names{"peer/late", "peer/reader"}, RefSource::UserMessage);
        // Without the rule that a nested update is ignored, this would read the same dataref again
        // and recurse without end.
        refs.update();
        return static_cast<float>(nested_reads);
    };
    datarefs().define_accessor("peer/reader", xplmType_Float, false, a);
    const auto results = SearchResults::create(SearchParams{}, twk::SortedRefs{});
    refs.add_search_results(results);

    // The result lists what this call was asked for, so it has one record, although peer/late has
    // joined the collection by the time it returns.
    const auto created = refs.add(Names{"peer/reader"}, RefSource::Plugin);
    ASSERT_EQ(created.size(), 1u);
    ASSERT_EQ(refs.get_refs().size(), 2u);
    EXPECT_EQ(refs.get_refs()[1]->get_name(), "peer/late");
    EXPECT_EQ(refs.get_sorted_refs().size(), 2u);
    // The reader was read once when added; its offer of its own name did not make it resolve or
    // read a second time.
    EXPECT_EQ(nested_reads, 1);

    for (int frame = 1; frame <= 3; ++frame)
        refs.update(twk::Clock::now(), frame / 60.0, frame);
    // One read from adding and one for each of the three frames.
    EXPECT_EQ(nested_reads, 4);
    EXPECT_EQ(refs.get_refs().size(), 2u);
    EXPECT_EQ(results->len(), 2u);
}

// Every read of "chain/<n>" offers "chain/<n+1>": each call resolves a bounded number of
// rounds of them, the rest wait for the next update.
TEST_F(RefRecordsTest, AChainOfAdditionsFromReadsIsBoundedPerCall) {
    constexpr int LENGTH = 40;
    for (int n = 0; n < LENGTH; ++n) {
        xphost::Accessors a;
        // Reading one link offers the next, so a new link is found each time a new record gets its
        // first read. The last link offers "chain/40", which is not defined, so the chain ends
        // there.
        a.read_float = [this, n] {
            refs.add(Names{"chain/" + std::to_string(n + 1)}, RefSource::UserMessage);
            return 0.0f;
        };
        datarefs().define_accessor("chain/" + std::to_string(n), xplmType_Float, false, a);
    }
    refs.add(Names{"chain/0"}, RefSource::Plugin);
    const std::size_t after_add = refs.get_refs().size();
    EXPECT_GT(after_add, 1u);
    // If the add had followed the chain to its end, all 40 records would be here already.
    EXPECT_LT(after_add, static_cast<std::size_t>(LENGTH));
    refs.set_update_rate(1.0f);
    std::size_t before = after_add;
    for (int frame = 1; refs.get_refs().size() < LENGTH; ++frame) {
        // Stops the test with a failure, and not an endless loop, if updates cease to bring in the
        // waiting names.
        ASSERT_LT(frame, LENGTH);
        refs.update(twk::Clock::now(), frame / 60.0, frame);
        // An update may add no more links than the first add did, so both keep to the same bound.
        EXPECT_LE(refs.get_refs().size() - before, after_add);
        before = refs.get_refs().size();
    }
}

// However many names a peer offers from inside one read, only a bounded number wait.
TEST_F(RefRecordsTest, NamesOfferedDuringAPassAreQueuedUpToALimit) {
    kolv::init_xplog("Tarnwick", kolv::sim::xplm_services().log_writer());
    // Ten names more than may wait, which is the number the log line must give.
    Names flood(twk::MAX_PENDING_NAMES + 10);
    for (std::size_t i = 0; i < flood.size(); ++i)
        flood[i] = "flood/" + std::to_string(i);
    // Just the first and the last exist. The first fits the queue and the last is among the ten
    // dropped, so the records at the end show which part was kept.
    define_float(flood.front());
    define_float(flood.back());
    xphost::Accessors a;
    a.read_float = [&] {
        refs.add(flood, RefSource::UserMessage);
        return 0.0f;
    };
    datarefs().define_accessor("peer/flood", xplmType_Float, false, a);
    // Adding the peer reads it once, and that read offers the whole flood while the pass is
    // running.
    refs.add(Names{"peer/flood"}, RefSource::Plugin);
    EXPECT_TRUE(host.log_contains("Tarnwick:WARN - Dropped 10 names offered while values were "
                                  "read: 65536 are waiting already"));
    Names names;
    for (const auto& record : refs.get_refs())
        names.emplace_back(record->get_name());
    EXPECT_EQ(names, (Names{"peer/flood", flood.front()}));
}

// Reads in update take the same change rules as a record's own update_value, for every
// scalar type, frame after frame.
TEST_F(RefRecordsTest, ScalarChangeRulesHoldInUpdate) {
    struct Case {
        const char* name;
        xphost::DataType type;
        double before;
        double after;
        bool changed;
        bool big;
    };
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double INT_LOW = std::numeric_limits<std::int32_t>::min();
    constexpr double INT_HIGH = std::numeric_limits<std::int32_t>::max();
    // Each row gives a value before and after, whether that counts as a change, and whether as a
    // big one. For ints, 100 to 101 is small and 100 to 102 is big. Negative zero equals zero, so
    // it is no change, while NaN differs even from itself.
    const Case cases[] = {
        {"f/same", xphost::DataType::Float, 1.0, 1.0, false, false},
        {"f/small", xphost::DataType::Float, 1.0, 1.005, true, false},
        {"f/big", xphost::DataType::Float, 1.0, 2.0, true, true},
        {"f/negative_zero", xphost::DataType::Float, 0.0, -0.0, false, false},
        {"f/from_zero", xphost::DataType::Float, 0.0, 0.5, true, true},
        {"f/nan", xphost::DataType::Float, NaN, NaN, true, false},
        {"d/small", xphost::DataType::Double, 1.0, 1.001, true, false},
        {"d/big", xphost::DataType::Double, 1.0, 1.5, true, true},
        {"d/same", xphost::DataType::Double, 0.1, 0.1, false, false},
        {"i/same", xphost::DataType::Int, 100, 100, false, false},
        {"i/one_percent", xphost::DataType::Int, 100, 101, true, false},
        {"i/big", xphost::DataType::Int, 100, 102, true, true},
        // The difference wraps to -1 in 32 bits: a small change.
        {"i/wrapping", xphost::DataType::Int, INT_LOW, INT_HIGH, true, false},
    };
    // Kept in the order of cases, so one index serves the handles, the cases and the records.
    std::vector<XPLMDataRef> handles;
    const auto put = [&](std::size_t i, double value) {
        switch (cases[i].type) {
        case xphost::DataType::Float:
            datarefs().put_float(handles[i], static_cast<float>(value));
            break;
        case xphost::DataType::Double:
            datarefs().put_double(handles[i], value);
            break;
        default:
            datarefs().put_int(handles[i], static_cast<int>(value));
            break;
        }
    };
    Names names;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        handles.push_back(datarefs().define(cases[i].name, cases[i].type, true));
        put(i, cases[i].before);
        names.push_back(cases[i].name);
    }
    refs.add(names, RefSource::Xplane);
    const auto start = twk::Clock::now();
    // Takes in the values from before and uses up the records' newness, so the set attached next
    // receives changes only.
    refs.update(start, 1.0f);
    const auto results = SearchResults::create(SearchParams{}, twk::SortedRefs{});
    refs.add_search_results(results);

    for (std::size_t i = 0; i < std::size(cases); ++i)
        put(i, cases[i].after);
    for (int frame = 1; frame <= 2; ++frame) {
        // A different time for each frame, so a record whose last change equals now changed in
        // this very frame.
        const auto now = start + std::chrono::seconds(frame);
        refs.update(now, 1.0f + static_cast<float>(frame));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // The collection keeps the order of adding, so record i belongs to case i.
            const auto& record = *refs.get_refs()[i];
            const Case& c = cases[i];
            // After the first frame only a value that never equals itself changes again.
            const bool changed = frame == 1 ? c.changed : std::isnan(c.after);
            EXPECT_EQ(record.get_last_updated() == now, changed) << c.name << " " << frame;
            EXPECT_EQ(record.get_last_updated_big() == now, frame == 1 && c.big)
                << c.name << " " << frame;
        }
    }
    // Nine of the 13 cases change. The NaN changes in both frames but is in the set once.
    std::size_t changed = 0;
    for (const Case& c : cases)
        changed += c.changed ? 1 : 0;
    EXPECT_EQ(results->len(), changed);
}

TEST_F(RefRecordsTest, DeprecatedNamesResolvedAgain) {
    define_float("d/known_now", 3.0f);
    define_command("d/cmd");
    define_float("d/regular");
    // Names from the deprecated list get a record even when the host does not know them, as d/gone
    // shows.
    refs.add(Names{"d/known_now", "d/gone", "d/cmd"}, RefSource::DeprecatedFile);
    refs.add(Names{"d/regular"}, RefSource::Xplane);
    // The deprecated name "d/cmd" resolved as a command too.
    ASSERT_EQ(refs.get_refs().size(), 5u);
    const auto results = SearchResults::create(SearchParams{}, refs.get_sorted_refs());
    refs.add_search_results(results);
    refs.update();
    // Kept to show below that removing records from a set marks the set as updated.
    const auto before = results->get_last_updated();

    // Drops the deprecated records and looks their names up again: d/known_now and d/cmd come back
    // under a new source, and d/gone, which the host does not have, is left out.
    refs.load_deprecated_datarefs();
    Names sources;
    for (const auto& record : refs.get_refs())
        sources.push_back(std::string(record->get_name()) + " " +
                          twk::ref_source_name(record->get_source()) + " " +
                          std::to_string(static_cast<int>(record->get_value().kind())));
    // Sorted because the test is about which records are left and not about their order.
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(sources, (Names{"d/cmd DeprecatedOverride 2", "d/known_now DeprecatedOverride 0",
                              "d/regular Xplane 0"}));
    // The deprecated entries left the set; the new records join it at the next update.
    EXPECT_EQ(results->len(), 1u);
    EXPECT_NE(results->get_last_updated(), before);
    refs.update();
    EXPECT_EQ(results->len(), 3u);
    EXPECT_EQ(refs.get_sorted_refs().size(), 3u);

    // A name that did not resolve may come back in a later batch.
    define_float("d/gone");
    EXPECT_EQ(refs.add(Names{"d/gone"}, RefSource::Plugin).size(), 1u);

    const auto count = refs.get_refs().size();
    // No deprecated records remain from the first time, so a second call changes nothing.
    refs.load_deprecated_datarefs();
    EXPECT_EQ(refs.get_refs().size(), count);
}

// Deprecated records leave from between the others: later reads still reach the records they
// belong to, and the records new since the last update still reach the sets, without the
// deprecated ones.
TEST_F(RefRecordsTest, ReadsAndNewRecordsKeepTheirRecordsWhenDeprecatedOnesLeave) {
    const XPLMDataRef a = define_float("r/a", 1.0f);
    const XPLMDataRef b = define_float("r/b", 2.0f);
    const XPLMDataRef c = define_float("r/c", 3.0f);
    refs.add(Names{"r/a"}, RefSource::Xplane);
    // Neither exists on the host, so they go when the deprecated names are resolved again. They
    // stand between r/a and r/b on purpose.
    refs.add(Names{"r/old1", "r/old2"}, RefSource::DeprecatedFile);
    refs.add(Names{"r/b"}, RefSource::Xplane);
    refs.update();
    const auto fed = SearchResults::create(SearchParams{}, twk::SortedRefs{});
    refs.add_search_results(fed);
    // Added after the set was attached, between records too, so the list of new records also has a
    // deprecated one to lose.
    refs.add(Names{"r/old3"}, RefSource::DeprecatedFile);
    refs.add(Names{"r/c"}, RefSource::Xplane);

    // Taking out the three moves r/b from position 3 to 1 and r/c from 5 to 2; anything that
    // refers to records by position must follow.
    refs.load_deprecated_datarefs();
    refs.update();
    // r/c is the one record new since the last update; r/a and r/b had been passed on before the
    // set existed and have not changed.
    ASSERT_EQ(fed->len(), 1u);
    EXPECT_EQ(fed->get_refs()[0]->get_name(), "r/c");

    // Three different values, so a read that lands in the wrong record shows up in the text below.
    datarefs().put_float(a, 10.0f);
    datarefs().put_float(b, 20.0f);
    datarefs().put_float(c, 30.0f);
    refs.update();
    Names values;
    for (const auto& record : refs.get_refs())
        values.push_back(std::string(record->get_name()) + "=" + record->get_display_string());
    EXPECT_EQ(values, (Names{"r/a=10", "r/b=20", "r/c=30"}));
    EXPECT_EQ(fed->len(), 3u);
}

// The search layout places names by 32-bit offsets: names that would take all names past the
// collection's limit are refused with a log line, and the names already in stay searchable.
TEST_F(RefRecordsTest, NamesPastTheLimitOfAllNamesAreRefused) {
    kolv::init_xplog("Tarnwick", kolv::sim::xplm_services().log_writer());
    // A collection whose names may take 16 bytes in all, so the limit is reached with two short
    // names.
    twk::RefRecords small(16);
    for (const char* name : {"l/one", "l/two", "l/three"})
        define_float(name);
    // The names have 10 characters together and still just one fits: a name takes more room than
    // its characters.
    EXPECT_EQ(small.add(Names{"l/one", "l/two"}, RefSource::Plugin).size(), 1u);
    EXPECT_TRUE(host.log_contains("Tarnwick:WARN - Refused 1 names from source Plugin: the names "
                                  "of all records would take more than 16 bytes"));
    // The limit holds for later batches too, not just for the one that reached it.
    EXPECT_TRUE(small.add(Names{"l/three"}, RefSource::Plugin).empty());
    ASSERT_EQ(small.get_refs().size(), 1u);
    SearchParams p;
    p.set_search_terms("l/");
    EXPECT_EQ(SearchResults::create(p, small.get_sorted_refs())->len(), 1u);
}

// A record's name is its own: it stays whole after the collection and every set are gone.
TEST_F(RefRecordsTest, ARecordKeepsItsNameAfterTheCollectionIsGone) {
    // 305 characters, too long for the space a std::string has inside itself, so the bytes must
    // live in memory that somebody owns.
    const std::string name = "keep/" + std::string(300, 'n');
    define_float(name);
    std::shared_ptr<twk::RefRecord> kept;
    {
        twk::RefRecords other;
        // Holding this pointer is what must keep the name alive once the block ends and the
        // collection and its view are destroyed.
        kept = other.add(Names{name}, RefSource::Xplane).at(0);
        SearchParams p;
        p.set_search_terms("keep");
        EXPECT_EQ(SearchResults::create(p, other.get_sorted_refs())->len(), 1u);
    }
    EXPECT_EQ(kept->get_name(), name);
    // A NUL follows the name, so its data can be handed to calls that take a C string.
    EXPECT_EQ(kept->get_name().data()[name.size()], '\0');
}

// Adds a temporary folder to the collection's fixture for tests of save_to_file().
class LastRunFilesTest : public RefRecordsTest {
protected:
    twk_test::TempDir temp;
    // Refers into temp, so it must stay declared after it.
    const std::filesystem::path& dir = temp.path();

    static std::string read(const std::filesystem::path& path) { return twk_test::read_file(path); }
    static void write(const std::filesystem::path& path, const std::string& text) {
        twk_test::write_file(path, text);
    }
    // Counts every entry, folders included, so a temporary file left behind by a save shows up.
    std::ptrdiff_t files_in_dir() const {
        return std::distance(std::filesystem::directory_iterator(dir),
                             std::filesystem::directory_iterator());
    }
};

TEST_F(LastRunFilesTest, FormatAndOrder) {
    for (const char* name : {"b/x", "a/y", "B/upper", "both", "c/ign"})
        define_float(name);
    define_command("z/cmd");
    define_command("both");
    define_command("a/cmd");
    // Ignored and deprecated names are written like the others; d/dep is listed although the host
    // does not define it.
    refs.add(Names{"c/ign"}, RefSource::IgnoreFile);
    refs.add(Names{"d/dep"}, RefSource::DeprecatedFile);
    refs.add(Names{"b/x", "z/cmd", "a/y", "both", "B/upper", "a/cmd"}, RefSource::Xplane);
    const auto datarefs_file = dir / "twk_last_run_datarefs.txt";
    const auto commands_file = dir / "twk_last_run_commandrefs.txt";
    const auto result = refs.save_to_file(datarefs_file, commands_file);
    ASSERT_TRUE(result.ok()) << result.error_text();
    // Sorted by bytes, so the capital in "B/upper" comes before "a/y". The name that is both a
    // dataref and a command appears in both files.
    EXPECT_EQ(read(datarefs_file), "B/upper\na/y\nb/x\nboth\nc/ign\nd/dep\n");
    EXPECT_EQ(read(commands_file), "a/cmd\nboth\nz/cmd\n");
    EXPECT_EQ(files_in_dir(), 2);
}

TEST_F(LastRunFilesTest, NoCommandsGiveAnEmptyFile) {
    define_float("a/x");
    refs.add(Names{"a/x"}, RefSource::Xplane);
    // Left from an earlier run: it must be emptied, or its command would be taken for a current
    // one.
    write(dir / "commands.txt", "old/command\n");
    ASSERT_TRUE(refs.save_to_file(dir / "datarefs.txt", dir / "commands.txt").ok());
    EXPECT_EQ(read(dir / "datarefs.txt"), "a/x\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "commands.txt"));
    EXPECT_EQ(read(dir / "commands.txt"), "");
}

TEST_F(LastRunFilesTest, FailedSaveKeepsTheOldFiles) {
    define_float("a/x");
    define_command("a/c");
    refs.add(Names{"a/x", "a/c"}, RefSource::Xplane);
    write(dir / "datarefs.txt", "old/dataref\n");
    write(dir / "commands.txt", "old/command\n");
    // The folder "missing" does not exist, so the command file cannot be written. The dataref file
    // could be, but must keep its old text: the two are replaced together or not at all.
    const auto result = refs.save_to_file(dir / "datarefs.txt", dir / "missing" / "commands.txt");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error_text().find("commands.txt"), std::string::npos);
    EXPECT_EQ(read(dir / "datarefs.txt"), "old/dataref\n");
    EXPECT_EQ(read(dir / "commands.txt"), "old/command\n");
    EXPECT_EQ(files_in_dir(), 2);

    // A folder where the file should be cannot be replaced; no temporary file stays behind.
    std::filesystem::create_directories(dir / "blocked");
    // Here the new command file can be written but not moved into place, so the save fails at a
    // later step than above.
    EXPECT_FALSE(refs.save_to_file(dir / "datarefs.txt", dir / "blocked").ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "blocked.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "datarefs.txt.tmp"));
    // The dataref file was renamed first and is put back when the command file fails.
    EXPECT_EQ(read(dir / "datarefs.txt"), "old/dataref\n");
    // The two old files and the folder "blocked".
    EXPECT_EQ(files_in_dir(), 3);
}

TEST_F(LastRunFilesTest, NamesWithLineBreaksStaySearchableButAreNotWritten) {
    kolv::init_xplog("Tarnwick", kolv::sim::xplm_services().log_writer());
    // The files hold one name a line, so a name with a line feed or carriage return would be read
    // back as two names.
    const Names names{"peer/line\nbreak", "peer/carriage\rreturn", "peer/plain"};
    for (const auto& name : names)
        define_float(name);
    // A command with the same trouble, so both files have something to leave out.
    define_command("peer/cmd\nsplit");
    refs.add(names, RefSource::Plugin);
    refs.add(Names{"peer/cmd\nsplit"}, RefSource::Plugin);
    ASSERT_EQ(refs.get_refs().size(), 4u);
    SearchParams p;
    p.set_search_terms("line");
    EXPECT_EQ(SearchResults::create(p, refs.get_sorted_refs())->len(), 1u);

    ASSERT_TRUE(refs.save_to_file(dir / "datarefs.txt", dir / "commands.txt").ok());
    EXPECT_EQ(read(dir / "datarefs.txt"), "peer/plain\n");
    // Its only command was left out, so the file is written empty and the save still succeeds.
    EXPECT_EQ(read(dir / "commands.txt"), "");
    // Three names were left out of two files, yet the whole save logs one line and not one for
    // each name.
    int logged = 0;
    for (const auto& line : host.log_lines())
        logged += line.find("line break") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 1);
}

} // namespace
