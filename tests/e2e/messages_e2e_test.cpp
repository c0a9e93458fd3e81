// Messages from another plug-in (the script's): searches, name registrations, the published
// dataref, and all of it again after the host reloads every plug-in.
#include "tests/e2e/e2e_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace twk_e2e {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// What one `search-message` printed: the count, then one indented name a line.
struct SearchOutput {
    int count = 0;
    std::vector<std::string> names;
};

std::vector<SearchOutput> search_outputs(std::string_view out) {
    constexpr std::string_view COUNT = "search results: ";
    std::vector<SearchOutput> searches;
    for (const std::string& line : split_lines(out)) {
        if (line.starts_with(COUNT))
            searches.push_back({std::stoi(line.substr(COUNT.size())), {}});
        else if (line.starts_with("  ") && !searches.empty())
            searches.back().names.push_back(line.substr(2));
    }
    return searches;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A name the host defines but that no list, binary or script in the world mentions.
std::string name_found_nowhere(const World& world) {
    bool in_section = false;
    for (const std::string& line :
         split_lines(twk_test::read_file(world.dir() / "xphost-unlisted.txt"))) {
        if (line.starts_with("#"))
            in_section = line == "# found nowhere";
        else if (in_section && line.starts_with("dataref "))
            return line.substr(8, line.find(' ', 8) - 8);
    }
    return {};
}

TEST(Messages, SearchesRegistrationsAndTheDatarefSurviveAReload) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string unlisted = name_found_nowhere(world);
    ASSERT_FALSE(unlisted.empty());
    const std::string unknown = "sim/weather/demo/defined_by_nobody";
    const std::string send = "send-message com.hollin.tarnwick ";
    const std::string search = "search-message 3 ";

    const std::string before_reload =
        search + "sim/time/\n" +
        // Literal text: no name holds a dot there; as a pattern the dot matches '/'.
        search + "sim.time/\n" + "search-message 0x803 sim.time/\n" +
        // Changed and big-changed together is no valid request.
        "search-message 0x601 sim/time/\n" +
        // Registering names: one the host knows, one it does not.
        search + unlisted + "\n" + send + "16777216 " + unlisted + "\n" + send + "16777216 " +
        unknown + "\n" + search + unlisted + "\n" + search + unknown + "\n" +
        // Any other message is only logged.
        send + "12345 hello\n" +
        "set hollin/tarnwick/debug 7\n"
        "expect-get hollin/tarnwick/debug 7\n"
        "reload-plugins\n";
    const std::string after_reload =
        search + "sim/time/\n" + search + unlisted + "\n" + "expect-get hollin/tarnwick/debug 0\n";
    // A simulator without the dataref registry: there a name listed nowhere is found only
    // once another plug-in registers it.
    const RunResult run =
        world.run({{"", SCAN_DONE}, {before_reload, SCAN_DONE, 2}, {after_reload}},
                  {"--xp-version", "11550"});
    EXPECT_EQ(run.exit_code, 0) << run;
    const std::vector<SearchOutput> searches = search_outputs(run.out);
    ASSERT_EQ(searches.size(), 9u) << run;

    const SearchOutput& time = searches[0];
    EXPECT_EQ(time.count, static_cast<int>(time.names.size()));
    EXPECT_THAT(time.names, Contains("sim/time/total_running_time_sec"));
    EXPECT_THAT(time.names, Contains("sim/time/zulu_time_sec"));
    for (const std::string& name : time.names)
        EXPECT_NE(lower(name).find("sim/time/"), std::string::npos) << name;
    EXPECT_TRUE(std::is_sorted(time.names.begin(), time.names.end(),
                               [](const auto& a, const auto& b) { return lower(a) < lower(b); }));

    EXPECT_EQ(searches[1].count, 0);
    EXPECT_THAT(searches[1].names, IsEmpty());
    EXPECT_EQ(searches[2].names, time.names);
    EXPECT_EQ(searches[3].count, -2);
    EXPECT_THAT(searches[3].names, IsEmpty());

    // Registration finds what the host knows and nothing else.
    EXPECT_EQ(searches[4].count, 0);
    EXPECT_EQ(searches[5].count, 1);
    EXPECT_THAT(searches[5].names, ElementsAre(unlisted));
    EXPECT_EQ(searches[6].count, 0);
    EXPECT_EQ(run.log_count("Tarnwick:DEBUG - Got message about DR: " + unlisted + "\n"), 1);
    EXPECT_EQ(run.log_count("Tarnwick:DEBUG - Received unexpected message. From: "), 1) << run;
    EXPECT_EQ(run.log_count(" message 12345 param 0x"), 1) << run;

    // After the reload: a second start, the same answers, and the registered name is back
    // through the last-run file the first instance wrote.
    EXPECT_EQ(run.log_count("Tarnwick:INFO - Version 2.0.1\n"), 2) << run;
    EXPECT_EQ(run.log_count("Plugin failed to start"), 0) << run;
    EXPECT_EQ(run.log_count(" yet: it is written when the plug-in stops"), 2) << run;
    EXPECT_EQ(run.log_count("Failed to list "), 0) << run;
    EXPECT_EQ(searches[7].names, time.names);
    EXPECT_THAT(searches[8].names, ElementsAre(unlisted));
}

// The counts in the titles of the `windows` listings of a search window named "term (count)".
std::vector<int> title_counts(std::string_view out, const std::string& term) {
    std::vector<int> counts;
    const std::string start = "z 0 \"" + term + " (";
    for (const std::string& line : split_lines(out))
        if (line.starts_with(start))
            counts.push_back(std::stoi(line.substr(start.size())));
    return counts;
}

// Right after start the change filter lists only what changed, not every name the scan found;
// a name another plug-in registers later is a change, in the window and to a search message.
TEST(Messages, NamesOfTheFirstScanAreNoChangesAndLaterOnesAre) {
    World world;
    world.write_prefs(DEBUG_PREFS);
    const std::string unlisted = name_found_nowhere(world);
    ASSERT_FALSE(unlisted.empty());
    // The new search window has the keyboard: Ctrl+Alt+C steps its change filter on.
    const std::string script = "menu Tarnwick/Search...\nframes 2\nkey C CTRL ALT\nframes 3\n"
                               "windows\nsearch-message 0x201 \nsearch-message 0x201 " +
                               unlisted + "\nsend-message com.hollin.tarnwick 16777216 " +
                               unlisted + "\nframes 3\nwindows\nsearch-message 0x201 " + unlisted +
                               "\n";
    const RunResult run = world.run({{"", SCAN_DONE}, {script}}, {"--xp-version", "11550"});
    ASSERT_EQ(run.exit_code, 0) << run;
    const std::vector<SearchOutput> searches = search_outputs(run.out);
    ASSERT_EQ(searches.size(), 3u) << run;
    // Only the few values the host animates changed.
    EXPECT_GT(searches[0].count, 0) << run;
    EXPECT_LT(searches[0].count, 40) << run;
    EXPECT_EQ(searches[1].count, 0) << run;
    EXPECT_EQ(searches[2].count, 1) << run;
    const std::vector<int> counts = title_counts(run.out, "Tarnwick");
    ASSERT_EQ(counts.size(), 2u) << run;
    EXPECT_LT(counts[0], 40) << run;
    EXPECT_GE(counts[1], counts[0] + 1) << run;
}

} // namespace
} // namespace twk_e2e
