// Search terms, the filter and live result sets, over records of an in-memory simulator.
#include "twkcommon/src/search/searcher.h"

#include "kolv/src/xplog.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_values.h"
#include "tests/twkcommon/real_names.h"
#include "twkcommon/src/search/allrefs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using twk::ChangeFilterType;
using twk::CommandDatarefFilterType;
using twk::RefSource;
using twk::SearchParams;
using twk::SearchResults;

using Names = std::vector<std::string>;

class SearchTest : public twk_test::MemoryRecordsFixture {
protected:
    twk::RefRecords refs;

    void publish(const Names& dataref_names, const Names& command_names = {}) {
        for (const auto& name : dataref_names)
            define_float(name);
        for (const auto& name : command_names)
            define_command(name);
        Names all = dataref_names;
        all.insert(all.end(), command_names.begin(), command_names.end());
        refs.add(all, RefSource::Xplane);
    }

    static SearchParams params(const std::string& text, bool regex = false,
                               bool case_sensitive = false) {
        SearchParams p;
        p.regex = regex;
        p.case_sensitive = case_sensitive;
        p.set_search_terms(text);
        return p;
    }

    static Names names(const SearchResults& results) {
        Names out;
        for (const auto& record : results.get_refs())
            out.emplace_back(record->get_name());
        return out;
    }

    Names search(const SearchParams& p) {
        return names(*SearchResults::create(p, refs.get_sorted_refs()));
    }
    Names search(const std::string& text, bool regex = false, bool case_sensitive = false) {
        return search(params(text, regex, case_sensitive));
    }
};

TEST_F(SearchTest, IncludeAndExcludeTerms) {
    publish({"sim/cockpit/a", "sim/flightmodel/b", "SIM/other", "laminar/sim_x", "other/thing",
             "sim/COCKPIT2/c"});
    EXPECT_EQ(search("sim -cockpit"), (Names{"laminar/sim_x", "sim/flightmodel/b", "SIM/other"}));
    EXPECT_EQ(search("sim -cockpit", false, true),
              (Names{"laminar/sim_x", "sim/COCKPIT2/c", "sim/flightmodel/b"}));
    EXPECT_EQ(search("sim -COCKPIT", false, true),
              (Names{"laminar/sim_x", "sim/cockpit/a", "sim/flightmodel/b"}));
    // Any Unicode white space separates terms.
    EXPECT_EQ(search("  sim\xE3\x80\x80model  "), (Names{"sim/flightmodel/b"}));
    EXPECT_EQ(search("nothing_matches"), Names{});
}

// "desc:" looks in what the lists say of a name; plain terms still look in the name.
TEST_F(SearchTest, DescriptionTermsMatchTheListedDescription) {
    publish({"sim/a/vvi_step", "sim/a/alt_step", "sim/b/other", "sim/c/unlisted"});
    const auto describe = [&](const std::string& name, const std::string& description) {
        for (const auto& record : refs.get_refs())
            if (record->get_name() == name)
                record->set_info(twk::REF_INFO_POOL.make({"float", "feet", description, {}, true}));
    };
    describe("sim/a/vvi_step", "Step increment for autopilot VVI");
    describe("sim/a/alt_step", "Step increment for autopilot altitude");
    describe("sim/b/other", "Engine Temperature");
    const struct {
        const char* text;
        bool regex;
        bool case_sensitive;
        Names expected;
    } cases[] = {
        {"desc:autopilot", false, false, {"sim/a/alt_step", "sim/a/vvi_step"}},
        {"desc:AUTOPILOT", false, false, {"sim/a/alt_step", "sim/a/vvi_step"}},
        {"desc:AUTOPILOT", false, true, {}},
        {"desc:autopilot -desc:altitude", false, false, {"sim/a/vvi_step"}},
        {"vvi desc:increment", false, false, {"sim/a/vvi_step"}},
        {"desc:temp", false, false, {"sim/b/other"}},
        {"desc:^step.*vvi$", true, false, {"sim/a/vvi_step"}},
        // A record without a description has nothing for the term to match.
        {"unlisted desc:step", false, false, {}},
        {"unlisted -desc:step", false, false, {"sim/c/unlisted"}},
        // The prefix alone is no term.
        {"desc:",
         false,
         false,
         {"sim/a/alt_step", "sim/a/vvi_step", "sim/b/other", "sim/c/unlisted"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(search(c.text, c.regex, c.case_sensitive), c.expected);
    }
}

// "owner:", "src:", "type:" and "writable:" look in what is known about a record, and combine
// with name terms and with each other as "desc:" does.
TEST_F(SearchTest, FactTermsMatchWhatIsKnownAboutARecord) {
    define_float("sim/a/heading", 0.0f, false);
    define_int("sim/a/gear_count", 3, true);
    sim.define_dataref("plug/b/floats", kolv::sim::TYPE_FLOAT_ARRAY, true).floats = {1, 2};
    sim.define_dataref("plug/b/label", kolv::sim::TYPE_DATA, false).bytes = {65, 0};
    define_command("sim/a/gear_toggle");
    refs.add(Names{"sim/a/heading", "sim/a/gear_count", "sim/a/gear_toggle"}, RefSource::Xplane);
    refs.add(Names{"plug/b/floats", "plug/b/label"}, RefSource::Plugin);
    for (const auto& record : refs.get_refs()) {
        if (record->get_name() == "plug/b/floats") {
            record->set_info(twk::REF_INFO_POOL.make({{}, {}, {}, "com.example.gauges", {}}));
            record->set_source(RefSource::Plugin, "plugins/gauges/lin_x64/gauges.xpl");
        }
        if (record->get_name() == "sim/a/heading")
            record->set_info(twk::REF_INFO_POOL.make({"float", "degrees", "Heading", {}, false}));
    }
    const Names all{"plug/b/floats", "plug/b/label", "sim/a/gear_count", "sim/a/gear_toggle",
                    "sim/a/heading"};
    const struct {
        const char* text;
        bool regex;
        Names expected;
    } cases[] = {
        {"owner:gauges", false, {"plug/b/floats"}},
        {"owner:com.example", false, {"plug/b/floats"}},
        {"-owner:gauges",
         false,
         {"plug/b/label", "sim/a/gear_count", "sim/a/gear_toggle", "sim/a/heading"}},
        {"src:plugin", false, {"plug/b/floats", "plug/b/label"}},
        {"src:gauges.xpl", false, {"plug/b/floats"}},
        {"src:XPLANE gear", false, {"sim/a/gear_count", "sim/a/gear_toggle"}},
        {"-src:xplane", false, {"plug/b/floats", "plug/b/label"}},
        {"type:float", false, {"plug/b/floats", "sim/a/heading"}},
        {"type:float[", false, {"plug/b/floats"}},
        {"type:int", false, {"sim/a/gear_count"}},
        {"type:byte", false, {"plug/b/label"}},
        {"type:data[2]", false, {"plug/b/label"}},
        {"type:^float$", true, {"sim/a/heading"}},
        // A command has no type: only an exclude lets it through.
        {"gear -type:int", false, {"sim/a/gear_toggle"}},
        {"writable:yes", false, {"plug/b/floats", "sim/a/gear_count"}},
        {"writable:no", false, {"plug/b/label", "sim/a/heading"}},
        {"writable:no type:float", false, {"sim/a/heading"}},
        {"writable:yes src:plugin", false, {"plug/b/floats"}},
        {"writable:no desc:heading", false, {"sim/a/heading"}},
        // A prefix alone is no term; a prefix text inside a term is plain text.
        {"type:", false, all},
        {"sim/src:x", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(search(c.text, c.regex), c.expected);
        // Record by record the filter agrees with the search over the collection.
        const SearchParams p = params(c.text, c.regex);
        Names filtered;
        for (const auto& record : refs.get_sorted_refs().records())
            if (p.filter(*record, twk::Clock::now()))
                filtered.emplace_back(record->get_name());
        EXPECT_EQ(filtered, c.expected);
    }
}

TEST_F(SearchTest, LiteralTextVersusPatterns) {
    publish({"x/a.b", "x/axb", "x/a+b", "x/aab", "x/-x", "x/y"});
    EXPECT_EQ(search("a.b"), (Names{"x/a.b"}));
    EXPECT_EQ(search("a.b", true), (Names{"x/a+b", "x/a.b", "x/aab", "x/axb"}));
    EXPECT_EQ(search("a+b"), (Names{"x/a+b"}));
    EXPECT_EQ(search("/a+b", true), (Names{"x/aab"}));
    EXPECT_EQ(search("^x/a.b$ -aab", true), (Names{"x/a+b", "x/a.b", "x/axb"}));
    // A lone "-" is no term; "--x" excludes names containing "-x".
    EXPECT_EQ(search("- y"), (Names{"x/y"}));
    EXPECT_EQ(search("--x x/").size(), 5u);
}

TEST_F(SearchTest, InvalidPatterns) {
    publish({"a/foo", "a/bar"});
    auto p = params("foo (", true);
    EXPECT_TRUE(p.invalid_regex);
    EXPECT_TRUE(p.include_terms.empty());
    EXPECT_EQ(search(p), (Names{"a/bar", "a/foo"}));

    p = params("( foo", true);
    EXPECT_TRUE(p.invalid_regex);
    EXPECT_EQ(p.include_terms.size(), 1u);
    EXPECT_EQ(search(p), (Names{"a/foo"}));

    p = params("( -foo", true);
    EXPECT_EQ(p.exclude_terms.size(), 1u);
    EXPECT_EQ(search(p), (Names{"a/bar"}));

    p.set_search_terms("foo");
    EXPECT_FALSE(p.invalid_regex);
    // As literal text the same characters are no error.
    EXPECT_FALSE(params("(").invalid_regex);
    EXPECT_EQ(search("("), Names{});
}

TEST_F(SearchTest, SwitchesApplyOnlyWhenTermsAreRebuilt) {
    publish({"x/a.b", "x/axb"});
    auto p = params("a.b");
    p.regex = true;
    EXPECT_EQ(search(p), (Names{"x/a.b"}));
    p.set_search_terms(p.search_term);
    EXPECT_EQ(search(p), (Names{"x/a.b", "x/axb"}));
    EXPECT_EQ(p.search_term, "a.b");
}

TEST_F(SearchTest, CaselessMatchingFollowsUnicode) {
    // Kelvin sign, long s, dotted capital I, a with diaeresis, final sigma.
    publish({"u/\xE2\x84\xAA", "u/\xC5\xBF", "u/\xC4\xB0", "u/\xC3\xA4pfel", "u/\xCF\x82", "u/k",
             "u/i"});
    EXPECT_EQ(search("k"), (Names{"u/k", "u/\xE2\x84\xAA"}));
    EXPECT_EQ(search("S"), (Names{"u/\xC5\xBF"}));
    // Full lower-casing would turn the dotted capital I into "i" and a dot; matching does not.
    EXPECT_EQ(search("i"), (Names{"u/i"}));
    EXPECT_EQ(search("\xC3\x84PFEL"), (Names{"u/\xC3\xA4pfel"}));
    EXPECT_EQ(search("\xCE\xA3"), (Names{"u/\xCF\x82"}));
    EXPECT_EQ(search("k", false, true), (Names{"u/k"}));
    EXPECT_EQ(search("\\w/\\x{212A}", true, true), (Names{"u/\xE2\x84\xAA"}));
}

TEST_F(SearchTest, ChangeFilter) {
    SearchParams p;
    p.change_filter = ChangeFilterType::AllChanges;
    // Found by the first scan: no change, so the filter does not list every name at start.
    publish({"a/early"});
    const auto early = refs.get_refs()[0];
    EXPECT_FALSE(early->get_last_updated());
    EXPECT_FALSE(p.filter(*early, twk::Clock::now()));
    EXPECT_FALSE(early->appeared_later());
    // Found after it (a plug-in loaded later): its discovery is a change, and it says so.
    refs.set_first_scan_done();
    publish({"a/float"}, {"a/command"});
    const auto dataref = refs.get_refs()[1];
    const auto command = refs.get_refs()[2];
    EXPECT_TRUE(dataref->appeared_later());
    const auto changed = *dataref->get_last_updated();
    EXPECT_TRUE(p.filter(*dataref, changed + 9900ms));
    EXPECT_TRUE(p.filter(*dataref, changed + 9999ms + 999us));
    EXPECT_FALSE(p.filter(*dataref, changed + 10000ms));
    EXPECT_FALSE(p.filter(*command, changed));
    p.change_filter = ChangeFilterType::BigChanges;
    EXPECT_TRUE(p.filter(*dataref, changed + 1s));
    EXPECT_FALSE(p.filter(*command, changed));

    command->get_value().get_command_once_action()();
    p.change_filter = ChangeFilterType::AllChanges;
    EXPECT_TRUE(p.filter(*command, *command->get_last_updated() + 1s));
}

TEST_F(SearchTest, KindFilter) {
    define_float("k/ignored");
    define_float("k/deprecated");
    refs.add(Names{"k/ignored"}, RefSource::IgnoreFile);
    refs.add(Names{"k/deprecated"}, RefSource::DeprecatedFile);
    publish({"k/float"}, {"k/command"});
    SearchParams p;
    p.datarefs_commands = CommandDatarefFilterType::Dataref;
    EXPECT_EQ(search(p), (Names{"k/float", "k/ignored"}));
    p.datarefs_commands = CommandDatarefFilterType::Command;
    EXPECT_EQ(search(p), (Names{"k/command"}));
    p.datarefs_commands = CommandDatarefFilterType::All;
    EXPECT_EQ(search(p).size(), 4u);
}

TEST_F(SearchTest, NameThatIsBothIsListedOnceAsTheLastInserted) {
    define_float("both/name");
    define_command("both/name");
    define_float("both/Name");
    refs.add(Names{"both/name", "both/Name"}, RefSource::Xplane);
    ASSERT_EQ(refs.get_refs().size(), 3u);
    const auto results = SearchResults::create(SearchParams{}, refs.get_sorted_refs());
    ASSERT_EQ(results->len(), 2u);
    EXPECT_EQ(results->get_refs()[0]->get_name(), "both/Name");
    EXPECT_EQ(results->get_refs()[1]->get_value().kind(), twk::RefValue::Kind::Command);
    // Input in any order gives the same names; the last equal record wins.
    auto reversed = refs.get_refs();
    std::reverse(reversed.begin(), reversed.end());
    const auto from_reversed = SearchResults::create(SearchParams{}, reversed);
    EXPECT_EQ(names(*from_reversed), names(*results));
    EXPECT_EQ(from_reversed->get_refs()[1]->get_value().kind(), twk::RefValue::Kind::Dataref);
    // Updating with the dataref replaces the command in place.
    results->update(std::vector{refs.get_refs()[0]});
    EXPECT_EQ(results->get_refs()[1]->get_value().kind(), twk::RefValue::Kind::Dataref);
}

TEST_F(SearchTest, UpdatesGrowTheSetInOrder) {
    publish({"m/b", "m/d"});
    const auto p = params("m/");
    const auto results = SearchResults::create(p, refs.get_sorted_refs());
    const auto first = results->get_last_updated();
    ASSERT_TRUE(first);
    EXPECT_EQ(names(*results), (Names{"m/b", "m/d"}));

    // Feeding known records again changes nothing, not even the time.
    results->update(refs.get_refs());
    EXPECT_EQ(results->get_last_updated(), first);

    publish({"m/a", "m/c", "x/other"});
    results->update(refs.get_refs());
    EXPECT_EQ(names(*results), (Names{"m/a", "m/b", "m/c", "m/d"}));
    EXPECT_NE(results->get_last_updated(), first);

    // Many at once are merged; the outcome is that of inserting one by one.
    Names many;
    for (int i = 0; i < 50; ++i)
        many.push_back("m/n" + std::to_string(i));
    const auto before = static_cast<std::ptrdiff_t>(refs.get_refs().size());
    publish(many);
    std::vector fresh(refs.get_refs().begin() + before, refs.get_refs().end());
    std::reverse(fresh.begin(), fresh.end());
    fresh.push_back(fresh.front());
    results->update(fresh);
    EXPECT_EQ(names(*results), search(p));
    EXPECT_EQ(results->len(), 54u);
}

TEST_F(SearchTest, EmptySetHasNoTimeUntilItGrows) {
    publish({"a/b"});
    const auto results = SearchResults::create(params("zzz"), refs.get_sorted_refs());
    EXPECT_FALSE(results->get_last_updated());
    results->update(refs.get_refs());
    EXPECT_FALSE(results->get_last_updated());
    publish({"a/zzz"});
    results->update(std::vector{refs.get_refs().back()});
    EXPECT_TRUE(results->get_last_updated());
}

TEST_F(SearchTest, ChangedRecordsStayAfterTheirChangeIsOld) {
    twk_test::ManualClock clock;
    // Names that appear after the first scan: their discovery is their change.
    refs.set_first_scan_done();
    publish({"c/a", "c/b"});
    SearchParams p;
    p.change_filter = ChangeFilterType::AllChanges;
    const auto results = SearchResults::create(p, refs.get_sorted_refs());
    EXPECT_EQ(results->len(), 2u);
    clock.set(11s);
    EXPECT_FALSE(p.filter(*refs.get_refs()[0], twk::Clock::now()));
    results->update(refs.get_refs());
    EXPECT_EQ(results->len(), 2u);
}

// A record found after the first scan counts as changed for ten seconds: a set made at any moment
// agrees with the filter at that moment, on both sides of the end, for either change filter.
TEST_F(SearchTest, TheChangeWindowEndsAtTenSecondsForTheFilterAndTheSets) {
    twk_test::ManualClock clock;
    // Found after the first scan, so their discovery is their change.
    refs.set_first_scan_done();
    publish({"w/a", "w/b"}, {"w/cmd"});
    const std::pair<twk::Clock::duration, bool> moments[] = {
        {0s, true}, {9999ms, true}, {10s, false}, {10001ms, false}, {1h, false}};
    for (const auto filter : {ChangeFilterType::AllChanges, ChangeFilterType::BigChanges}) {
        SearchParams p;
        p.change_filter = filter;
        p.datarefs_commands = CommandDatarefFilterType::Dataref;
        for (const auto& [since, changed] : moments) {
            SCOPED_TRACE(testing::Message()
                         << change_filter_name(filter) << " at "
                         << std::chrono::duration_cast<std::chrono::milliseconds>(since).count()
                         << " ms");
            clock.set(since);
            const Names expected = changed ? Names{"w/a", "w/b"} : Names{};
            EXPECT_EQ(search(p), expected);
            EXPECT_EQ(p.filter(*refs.get_refs()[0], twk::Clock::now()), changed);
            const auto filled =
                SearchResults::create(p, std::span<const std::shared_ptr<twk::RefRecord>>());
            filled->update(refs.get_refs());
            EXPECT_EQ(names(*filled), expected);
        }
    }
}

TEST_F(SearchTest, RemoveDropsRecords) {
    publish({"r/a", "r/b", "r/c"});
    const auto results = SearchResults::create(SearchParams{}, refs.get_sorted_refs());
    const auto first = results->get_last_updated();
    results->remove(std::vector{refs.get_refs()[1]});
    EXPECT_EQ(names(*results), (Names{"r/a", "r/c"}));
    EXPECT_NE(results->get_last_updated(), first);
}

TEST_F(SearchTest, ExplodingPatternsDoNotMatch) {
    Names many;
    for (int i = 0; i < 100; ++i)
        many.push_back("p/" + std::string(40, 'a') + std::to_string(i));
    publish(many);
    EXPECT_EQ(search("(a*)*b", true), Names{});
    EXPECT_EQ(search("(.*.*)*=", true), Names{});
    EXPECT_EQ(search("p/a", true).size(), 100u);
}

// Names on which a pattern runs into the engine's match limit (each holds the "y" the pattern
// needs, so the engine has to backtrack), sorted before the names it matches: more of them than
// the term tries before it gives up. No matching name is dropped, the names it could not decide
// are kept and counted, with the engine's reason, and a log line says so. As an exclude term the
// same pattern drops only the names it surely matches.
TEST_F(SearchTest, APatternThatRunsIntoTheMatchLimitDropsNoNameThatMatches) {
    kolv::init_xplog("Tarnwick", twk_test::capture_log_line);
    Names matching, hostile;
    for (int i = 1; i <= 7; ++i)
        matching.push_back("t/" + std::string(static_cast<std::size_t>(2 * i), 'x') + "y");
    for (int i = 0; i < 20; ++i)
        hostile.push_back("t/" + std::string(40, 'x') + "yz" + std::to_string(i));
    Names all = matching;
    all.insert(all.end(), hostile.begin(), hostile.end());
    publish(all);
    publish({"u/other"});

    const SearchParams include = params("^t/(x+x+)+y$", true);
    Names found = search(include);
    std::sort(found.begin(), found.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(found, all) << "the matches and the names the term could not decide";
    EXPECT_EQ(include.unsure_names(), hostile.size());
    EXPECT_EQ(include.unsure_reason(), "match limit exceeded");
    EXPECT_TRUE(
        twk_test::log_contains("Tarnwick:WARN - Search term ^t/(x+x+)+y$ gave no answer on t/" +
                               std::string(40, 'x') + "yz"));
    EXPECT_TRUE(twk_test::log_contains("(match limit exceeded): names it cannot decide stay in "
                                       "the results"));

    const SearchParams exclude = params("t/ -^t/(x+x+)+y$", true);
    found = search(exclude);
    std::sort(found.begin(), found.end());
    std::sort(hostile.begin(), hostile.end());
    EXPECT_EQ(found, hostile);
    EXPECT_EQ(exclude.unsure_names(), hostile.size());

    const SearchParams plain = params("^t/x+y$", true);
    EXPECT_EQ(search(plain).size(), matching.size());
    EXPECT_EQ(plain.unsure_names(), 0u);
}

TEST_F(SearchTest, LiteralTermsMatchLikeEscapedPatterns) {
    if (!twk_test::have_real_lists())
        GTEST_SKIP() << "needs the simulator lists in " << twk_test::real_lists_dir();
    Names names = twk_test::real_dataref_names();
    // Non-ASCII names take the engine's path for caseless literals.
    names.insert(names.end(), {"sim/\xC3\x84nderung",
                               "sim/\xE2\x84\xAA"
                               "elvin",
                               "sim/Stra\xC3\x9F"
                               "e"});
    publish(names);
    const auto escape = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80 && !std::isalnum(b))
                out += '\\';
            out += c;
        }
        return out;
    };
    for (const std::string text :
         {"sim/cockpit", "ENGN", "[0]", "a.b", "kelvin", "\xC3\xA4nder", "STRASSE", "e/n", "_", "Z",
          "straSSe", "x-sim", "(", "\\", "x$"}) {
        for (bool case_sensitive : {false, true}) {
            EXPECT_EQ(search(text, false, case_sensitive),
                      search(escape(text), true, case_sensitive))
                << text << " case sensitive " << case_sensitive;
        }
    }
}

TEST_F(SearchTest, CollectionSearchEqualsRecordByRecordFiltering) {
    Names names = {"sim/\xC3\x84nderung",
                   "sim/\xE2\x84\xAA"
                   "elvin",
                   "sim/Kelvin",
                   "sim/\xC5\xBF"
                   "et",
                   "sim/set",
                   "both/name",
                   "both/Name",
                   "a\xCE\xA3/x"};
    if (twk_test::have_real_lists()) {
        const Names real = twk_test::real_dataref_names();
        names.insert(names.end(), real.begin(), real.begin() + 2000);
    }
    publish(names, {"both/name", "sim/set", "sim/operation/quit"});
    for (const std::string text : {"", "k", "S", "set", "sim -engine", "\xC3\xA4", "\xCF\x83",
                                   "both", "zz", "sim/cockpit2 -gauges", "-sim", "KELVIN"}) {
        for (int mode = 0; mode < 8; ++mode) {
            auto p = params(text, (mode & 1) != 0, (mode & 2) != 0);
            p.datarefs_commands =
                (mode & 4) != 0 ? CommandDatarefFilterType::Command : CommandDatarefFilterType::All;
            const auto fast = SearchResults::create(p, refs.get_sorted_refs());
            const auto slow = SearchResults::create(p, refs.get_refs());
            EXPECT_EQ(fast->get_refs(), slow->get_refs()) << text << " mode " << mode;
        }
    }
}

// Patterns whose demanded text is looked for first give what the engine gives name by name:
// caseless letters that match beyond ASCII, quantifiers that let a character go, anchors.
TEST_F(SearchTest, PatternSearchWithDemandedTextEqualsRecordByRecordFiltering) {
    Names names = {"sim/\xE2\x84\xAA"
                   "elvin_1",
                   "sim/kelvin_2",
                   "sim/\xC5\xBF"
                   "et_x",
                   "sim/set_x",
                   "laminar/\xC3\x84nderung_3",
                   "laminar/\xC3\xA4nderung_4",
                   "acme/engn_ab_1",
                   "acme/ENGN_n_2",
                   "acme/engnab_3"};
    if (twk_test::have_real_lists()) {
        const Names real = twk_test::real_dataref_names();
        names.insert(names.end(), real.begin(), real.begin() + 3000);
    }
    publish(names, {"sim/set_x", "sim/operation/quit"});
    for (const std::string text :
         {"engn_[a-z]+_[0-9]", "^sim/.*gear", "kelvin_\\d", "SET_.", "\xC3\xA4nderung_\\d",
          "engn_?ab", "^acme/ENGN", "sim/(cockpit|flightmodel)2?/", "ENGN_ -THRO.", "s[a-z]t_"}) {
        for (bool case_sensitive : {false, true}) {
            const auto p = params(text, true, case_sensitive);
            const auto fast = SearchResults::create(p, refs.get_sorted_refs());
            const auto slow = SearchResults::create(p, refs.get_refs());
            EXPECT_EQ(fast->get_refs(), slow->get_refs()) << text << " case " << case_sensitive;
        }
    }
}

// Runs a search step after step until it is over; the number of steps after the first.
int run_to_end(SearchResults& results, const twk::SearchBudget& budget) {
    int steps = 1;
    while (!results.step(budget))
        ++steps;
    return steps;
}

// A search done in steps, however small, gives the set of one done at once: seeded by plain
// text or a pattern's demanded text (caseless, with names beyond ASCII), or name by name.
TEST_F(SearchTest, SearchInStepsEqualsSearchAtOnce) {
    twk_test::ManualClock clock;
    Names names = {"sim/\xC3\x84nderung",
                   "sim/\xE2\x84\xAA"
                   "elvin",
                   "sim/Kelvin",
                   "both/name",
                   "both/Name",
                   "acme/engn_ab_1",
                   "acme/ENGN_n_2",
                   "a\xCE\xA3/x"};
    if (twk_test::have_real_lists()) {
        const Names real = twk_test::real_dataref_names();
        names.insert(names.end(), real.begin(), real.begin() + 3000);
    } else {
        for (int i = 0; i < 500; ++i)
            names.push_back("gen/engn_" + std::to_string(i) + (i % 3 == 0 ? "/\xC3\xA4" : "/x"));
    }
    publish(names, {"both/name", "sim/operation/quit"});
    const std::pair<std::string, bool> texts[] = {{"sim", false},      {"KELVIN", false},
                                                  {"\xC3\xA4", false}, {"-sim", false},
                                                  {"both", false},     {"engn_[a-z]+_[0-9]", true},
                                                  {".", true},         {"^sim/.*gear", true},
                                                  {"e n g i", false},  {"zzz", false}};
    // Budgets in records, and one in time on a clock that stands still (a look at the clock every
    // few dozen records).
    const twk::SearchBudget budgets[] = {{1, std::nullopt},
                                         {2, std::nullopt},
                                         {7, std::nullopt},
                                         {100, std::nullopt},
                                         {SIZE_MAX, 0ns}};
    for (const auto& [text, regex] : texts) {
        for (const bool case_sensitive : {false, true}) {
            const auto p = params(text, regex, case_sensitive);
            const auto whole = SearchResults::create(p, refs.get_sorted_refs());
            ASSERT_FALSE(whole->searching());
            for (const auto& budget : budgets) {
                SCOPED_TRACE(testing::Message() << "'" << text << "' case " << case_sensitive
                                                << " budget " << budget.records);
                const auto sliced = SearchResults::start(p, refs.get_sorted_refs(), budget);
                const int steps = run_to_end(*sliced, budget);
                EXPECT_FALSE(sliced->searching());
                EXPECT_EQ(sliced->get_refs(), whole->get_refs());
                EXPECT_EQ(sliced->get_last_updated().has_value(),
                          whole->get_last_updated().has_value());
                // Every name against the pattern, one per step: a step for every record.
                if (budget.records == 1 && text == "." && regex) {
                    EXPECT_EQ(steps + 1, static_cast<int>(refs.get_refs().size()));
                }
            }
        }
    }
}

// What a set is fed or loses while its search goes on is taken in once it is over: the set ends
// as one searched at once and given the same changes.
TEST_F(SearchTest, RecordsFedOrRemovedWhileSearchingAreTakenInAfter) {
    Names first;
    for (int i = 0; i < 40; ++i)
        first.push_back("s/n" + std::to_string(i));
    publish(first, {"s/n3"});
    const auto p = params("s/ -n1");
    const twk::SearchBudget one{1, std::nullopt};
    const auto sliced = SearchResults::start(p, refs.get_sorted_refs(), one);
    const auto whole = SearchResults::create(p, refs.get_sorted_refs());
    refs.add_search_results(sliced);
    refs.add_search_results(whole);
    ASSERT_TRUE(sliced->searching());
    EXPECT_FALSE(sliced->step(one));
    // New names while the search goes on: some before where it stands, some after, one equal to
    // a record it holds, and one that is dropped again.
    publish({"s/a", "s/zz", "t/other", "s/n15"}, {"s/n20"});
    refs.update();
    EXPECT_FALSE(sliced->step(one));
    const std::vector gone{refs.get_refs()[5]};
    sliced->remove(gone);
    whole->remove(gone);
    publish({"s/b"});
    refs.update();
    EXPECT_TRUE(sliced->searching());
    run_to_end(*sliced, one);
    EXPECT_EQ(names(*sliced), names(*whole));
    EXPECT_EQ(sliced->get_refs(), whole->get_refs());
    // And it is fed like any other set from then on.
    publish({"s/c"});
    refs.update();
    EXPECT_EQ(sliced->get_refs(), whole->get_refs());
}

// The layout takes each batch in where its names belong, in place or, while a set shares it,
// in a copy: at the front, between, at the end, next to a name it already has in another case or
// as the other kind, and non-ASCII names. Searches over it agree with filtering record by record
// after every batch, and the set that shares it keeps what it had.
TEST_F(SearchTest, LayoutTakesBatchesInWhereverTheyLand) {
    struct Batch {
        Names datarefs;
        Names commands;
        bool shared;
    };
    const Batch batches[] = {
        {{"m/mid", "m/MID2"}, {}, false},
        {{"a/first", "z/last"}, {"m/mid"}, false},
        {{"m/mid1", "M/Mid1b", "m/\xC3\xA4", "0/zero"}, {"m/mid1"}, true},
        {{"z/last2", "m/mid0", "a/first"}, {"a/\xCE\xA3", "z/last2"}, false},
        {{"b/x", "b/X", "y/\xC3\x84"}, {}, true},
    };
    for (const Batch& batch : batches) {
        const auto before = SearchResults::create(params(""), refs.get_sorted_refs());
        const Names held = names(*before);
        std::shared_ptr<const SearchResults> sharing = batch.shared ? before : nullptr;
        publish(batch.datarefs, batch.commands);
        for (const std::string text : {"", "m", "MID", "mid1", "a/", "last", "\xC3\xA4", "b/x"}) {
            for (const bool case_sensitive : {false, true}) {
                const auto p = params(text, false, case_sensitive);
                EXPECT_EQ(SearchResults::create(p, refs.get_sorted_refs())->get_refs(),
                          SearchResults::create(p, refs.get_refs())->get_refs())
                    << "'" << text << "' case " << case_sensitive;
            }
        }
        EXPECT_EQ(names(*before), held);
        EXPECT_EQ(refs.get_sorted_refs().size(), refs.get_refs().size());
    }
}

// A collection of thousands, grown by a large batch and then by many small ones (names landing
// all over, datarefs joined by commands of their name), read by sets that share its layout and by
// searches in steps meanwhile: every search agrees with filtering record by record, a shared
// set keeps what it had, every name is found with all its records.
TEST_F(SearchTest, LargeLayoutGrownInSmallBatchesAgreesWithRecordByRecordFiltering) {
    twk_test::ManualClock clock;
    const auto name_of = [](int i) {
        const int spread = (i * 7919) % 10007;
        return (spread % 3 == 0   ? "g/"
                : spread % 3 == 1 ? "G/"
                                  : "h/\xC3\xA4") +
               std::to_string(spread) + (i % 5 == 0 ? "/engn" : "/x");
    };
    Names first;
    for (int i = 0; i < 500; ++i)
        first.push_back(name_of(i));
    publish(first);
    int next = 500;
    const twk::SearchBudget budget{37, std::nullopt};
    // Small batches until chunks were cut, then a large one, then small ones again.
    for (int batch = 0; batch < 170; ++batch) {
        SCOPED_TRACE(testing::Message() << "batch " << batch);
        const auto shared = SearchResults::create(params(""), refs.get_sorted_refs());
        const Names held = names(*shared);
        const auto sliced = SearchResults::start(params("engn"), refs.get_sorted_refs(), budget);
        const Names engn = search("engn");
        Names datarefs;
        Names commands;
        for (int k = 0; k < (batch == 150 ? 3000 : 20); ++k) {
            datarefs.push_back(name_of(next++));
            // A command of the same name makes a second record equal to the first.
            if (k % 4 == 0)
                commands.push_back(datarefs.back());
        }
        publish(datarefs, commands);
        run_to_end(*sliced, budget);
        EXPECT_EQ(names(*sliced), engn);
        EXPECT_EQ(names(*shared), held);
        if (batch % 8 != 0 && batch != 150)
            continue;
        for (const std::string text : {"", "g/1", "engn", "\xC3\xA4", "-x"}) {
            const auto p = params(text);
            EXPECT_EQ(SearchResults::create(p, refs.get_sorted_refs())->get_refs(),
                      SearchResults::create(p, refs.get_refs())->get_refs())
                << "'" << text << "'";
        }
        const auto stepped = SearchResults::start(params("engn"), refs.get_sorted_refs(), budget);
        run_to_end(*stepped, budget);
        EXPECT_EQ(stepped->get_refs(),
                  SearchResults::create(params("engn"), refs.get_refs())->get_refs());
    }
    const auto& all = refs.get_sorted_refs().records();
    ASSERT_EQ(all.size(), refs.get_refs().size());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), twk::RefOrder{}));
    for (const auto& record : refs.get_refs()) {
        const auto found = refs.get_sorted_refs().find(record->get_name());
        EXPECT_NE(std::find(found.begin(), found.end(), record), found.end()) << record->get_name();
    }
}

// In chunks of two, records taken in one at a time land at every chunk's ends; a command that
// joins a dataref of its name stays beside it whichever chunk that is in. Lookups, searches at
// once and in steps agree with the records taken one by one.
TEST_F(SearchTest, SmallChunksKeepEqualRecordsTogether) {
    twk::SortedRefs sorted(2);
    std::vector<std::shared_ptr<twk::RefRecord>> all;
    Names order;
    for (int i = 0; i < 24; ++i)
        order.push_back("n/" + std::to_string((i * 7) % 24 + 10));
    for (const std::string& name : order) {
        define_float(name);
        all.push_back(twk::RefRecord::make_dataref(name, RefSource::Xplane));
        sorted.insert({all.back()});
    }
    for (const std::string& name : order) {
        define_command(name);
        all.push_back(twk::RefRecord::make_command(name, RefSource::Xplane));
        sorted.insert({all.back()});
    }
    for (const std::string& name : order) {
        const auto found = sorted.find(name);
        ASSERT_EQ(found.size(), 2u) << name;
        EXPECT_EQ(found[0]->get_value().kind(), twk::RefValue::Kind::Dataref) << name;
        EXPECT_EQ(found[1]->get_value().kind(), twk::RefValue::Kind::Command) << name;
    }
    const twk::SearchBudget one{1, std::nullopt};
    for (const std::string text : {"", "n/", "1", "-2"}) {
        const auto p = params(text);
        const auto expected = SearchResults::create(p, all)->get_refs();
        EXPECT_EQ(SearchResults::create(p, sorted)->get_refs(), expected) << text;
        const auto stepped = SearchResults::start(p, sorted, one);
        run_to_end(*stepped, one);
        EXPECT_EQ(stepped->get_refs(), expected) << text;
    }
}

// A record equal to one the layout holds, given in a later batch, goes after it and is the one
// a set lists.
TEST_F(SearchTest, LayoutPutsARecordEqualToAPresentOneAfterIt) {
    define_float("e/both");
    define_command("e/both");
    define_float("e/other");
    twk::SortedRefs sorted;
    const auto dataref = twk::RefRecord::make_dataref("e/both", RefSource::Xplane);
    const auto command = twk::RefRecord::make_command("e/both", RefSource::Xplane);
    sorted.insert({dataref, twk::RefRecord::make_dataref("e/other", RefSource::Xplane)});
    sorted.insert({command});
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted.records()[1], command);
    for (const std::string text : {"", "e/", "both"}) {
        const auto results = SearchResults::create(params(text), sorted);
        ASSERT_GE(results->len(), 1u) << text;
        EXPECT_EQ(results->get_refs()[0], command) << text;
    }
}

// Lookups start where the last one ended; whatever order names come in, each answer is whether
// a record has exactly that name.
TEST_F(SearchTest, LayoutKnowsExactlyItsNames) {
    Names present;
    for (int i = 0; i < 300; i += 3)
        present.push_back("k/" + std::to_string(1000 + i));
    present.push_back("K/1003");
    publish(present);
    Names asked = {"k/1000", "k/1001", "k/1297", "k/1003",  "K/1003",  "k/1299",
                   "k/0",    "k/9999", "k/1150", "k/1149",  "k/1148",  "k/1000",
                   "a",      "z",      "K/1000", "k/10030", "k/1003 ", ""};
    for (int i = 299; i >= 0; i -= 7)
        asked.push_back("k/" + std::to_string(1000 + i));
    for (const std::string& name : asked) {
        const bool expected = std::find(present.begin(), present.end(), name) != present.end();
        EXPECT_EQ(refs.get_sorted_refs().contains(name), expected) << "'" << name << "'";
    }
}

// Texts no one types are cut to the limits, with a log line, instead of stalling the frame.
TEST_F(SearchTest, TermsPastTheLimitsAreLeftOut) {
    kolv::init_xplog("Tarnwick", twk_test::capture_log_line);
    const auto repeated = [](const std::string& term, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += term + std::to_string(i) + " ";
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        bool regex;
        std::size_t terms;
        const char* logged;
    };
    const std::string long_term(twk::MAX_TERM_BYTES + 1, 'x');
    const Case cases[] = {
        {"20,000 terms", repeated("t", 20'000), false, twk::MAX_SEARCH_TERMS,
         "Left out 19744 search terms past the first 256"},
        {"2,000 regex terms", repeated("r.", 2'000), true, twk::MAX_REGEX_TERMS,
         "Left out 1968 search terms past the first 32"},
        {"a long term among short ones", "a " + long_term + " -" + long_term + " b", false, 2,
         "Left out 2 search terms longer than 4096 bytes"},
        {"a term of the longest length", std::string(twk::MAX_TERM_BYTES, 'y'), true, 1, nullptr},
        {"a term of 100 MB", "a " + std::string(100 << 20, 'z'), false, 1,
         "Search text of 104857602 bytes: only its first 1048832 bytes are searched for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SearchParams p = params(c.text, c.regex);
        EXPECT_EQ(p.include_terms.size() + p.exclude_terms.size(), c.terms);
        EXPECT_FALSE(p.invalid_regex);
        EXPECT_EQ(p.search_term.size(), c.text.size());
        if (c.logged != nullptr) {
            EXPECT_TRUE(twk_test::log_contains(std::string("Tarnwick:WARN - ") + c.logged));
        }
    }
}

TEST_F(SearchTest, TextThatFiltersNothingTakesEveryRecordOnceInResultOrder) {
    publish({"q/b", "Q/a", "q/c", "q/A"}, {"q/d"});
    // Empty, blank, and an invalid pattern (which drops every term): all match.
    const std::vector<SearchParams> everything = {params(""), params("   "),
                                                  params("(unclosed", true)};
    const auto expect_all = [&](const Names& expected) {
        for (const auto& p : everything) {
            SCOPED_TRACE(p.search_term);
            const auto fast = SearchResults::create(p, refs.get_sorted_refs());
            EXPECT_EQ(names(*fast), expected);
            EXPECT_EQ(fast->get_refs(), SearchResults::create(p, refs.get_refs())->get_refs());
            EXPECT_TRUE(fast->get_last_updated().has_value());
        }
    };
    expect_all({"Q/a", "q/A", "q/b", "q/c", "q/d"});
    // A name that is a dataref and a command: listed once, as the later record.
    publish({"q/both"}, {"q/both"});
    expect_all({"Q/a", "q/A", "q/b", "q/both", "q/c", "q/d"});
    EXPECT_EQ(SearchResults::create(params(""), refs.get_sorted_refs())
                  ->get_refs()[3]
                  ->get_value()
                  .kind(),
              twk::RefValue::Kind::Command);
    // A filter on kind still applies with no text.
    auto datarefs_only = params("");
    datarefs_only.datarefs_commands = CommandDatarefFilterType::Dataref;
    EXPECT_EQ(search(datarefs_only), (Names{"Q/a", "q/A", "q/b", "q/both", "q/c"}));
}

TEST(SearchFilterNames, RoundTrip) {
    for (auto v :
         {ChangeFilterType::All, ChangeFilterType::AllChanges, ChangeFilterType::BigChanges})
        EXPECT_EQ(twk::change_filter_from_name(twk::change_filter_name(v)), v);
    for (auto v : {CommandDatarefFilterType::All, CommandDatarefFilterType::Dataref,
                   CommandDatarefFilterType::Command})
        EXPECT_EQ(twk::command_dataref_filter_from_name(twk::command_dataref_filter_name(v)), v);
    EXPECT_STREQ(twk::change_filter_name(ChangeFilterType::BigChanges), "big_changes");
    EXPECT_FALSE(twk::change_filter_from_name("All"));
    EXPECT_FALSE(twk::command_dataref_filter_from_name("commands"));
}

} // namespace
