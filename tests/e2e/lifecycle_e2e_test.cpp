// The plug-in started and stopped by the host: banner, prefs and last-run files, and a second run
// that reads back what the first one wrote.
#include "tests/e2e/e2e_host.h"
#include "tests/e2e/e2e_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace twk_e2e {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::string_view BANNER = "Tarnwick:INFO - Tarnwick by ";
constexpr const char* DATAREFS_FILE = "twk_last_run_datarefs.txt";
constexpr const char* COMMANDS_FILE = "twk_last_run_commandrefs.txt";

// A last-run file's names, after checking its form: one name a line, every line ended by a line
// feed, sorted byte-wise without repeats.
std::vector<std::string> read_name_file(const fs::path& file) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    const std::string text = twk_test::read_file(file);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << file;
    EXPECT_EQ(text.find('\r'), std::string::npos) << file;
    std::vector<std::string> names = split_lines(text);
    EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0) << file;
    // std::string compares as unsigned bytes, which is the order the file must have.
    const auto unordered = std::adjacent_find(
        names.begin(), names.end(), [](const auto& a, const auto& b) { return !(a < b); });
    if (unordered != names.end())
        ADD_FAILURE() << file << ": " << *unordered << " comes before " << *std::next(unordered);
    return names;
}

struct ListedNames {
    std::set<std::string> datarefs;
    std::set<std::string> deprecated;
    std::set<std::string> commands;
};

// The first word of every line of a list file that starts with one; a line is deprecated when it
// says DEPRECATED anywhere.
void add_first_words(const fs::path& file, std::set<std::string>& names,
                     std::set<std::string>* deprecated = nullptr) {
    for (std::string line : split_lines(twk_test::read_file(file))) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string name = line.substr(0, line.find_first_of(" \t"));
        if (name.empty())
            continue;
        if (deprecated && line.find("DEPRECATED") != std::string::npos)
            deprecated->insert(name);
        else
            names.insert(name);
    }
}

ListedNames listed_names(const World& world) {
    ListedNames listed;
    const fs::path plugins = world.dir() / "Resources" / "plugins";
    add_first_words(plugins / "DataRefs.txt", listed.datarefs, &listed.deprecated);
    add_first_words(plugins / "Commands.txt", listed.commands);
    return listed;
}

struct Unknown {
    std::set<std::string> datarefs;
    std::set<std::string> commands;
};

// Asks the world's host which of the names it does not define.
Unknown unknown_to_host(const World& world, const std::set<std::string>& datarefs,
                        const std::set<std::string>& commands) {
    std::string script;
    for (const std::string& name : datarefs)
        script += "get " + script_word(name) + "\n";
    for (const std::string& name : commands)
        script += "command-once " + script_word(name) + "\n";
    const RunResult run = world.run(script);
    Unknown unknown;
    constexpr std::string_view NO_DATAREF = "): no dataref ", NO_COMMAND = "): no command ";
    for (const std::string& line : split_lines(run.out)) {
        if (!line.starts_with("FAILED (line "))
            continue;
        if (const auto at = line.find(NO_DATAREF); at != std::string::npos)
            unknown.datarefs.insert(line.substr(at + NO_DATAREF.size()));
        else if (const auto at = line.find(NO_COMMAND); at != std::string::npos)
            unknown.commands.insert(line.substr(at + NO_COMMAND.size()));
        else
            ADD_FAILURE() << "unexpected failure asking the host: " << line;
    }
    return unknown;
}

std::vector<std::string> missing_from(const std::set<std::string>& wanted,
                                      const std::set<std::string>& skip,
                                      const std::vector<std::string>& have) {
    const std::set<std::string> present(have.begin(), have.end());
    std::vector<std::string> missing;
    for (const std::string& name : wanted)
        if (!skip.contains(name) && !present.contains(name))
            missing.push_back(name);
    return missing;
}

// The N of every "Found N refs in source ListFile" line, in log order.
std::vector<int> list_file_batch_sizes(const RunResult& run) {
    constexpr std::string_view PREFIX = "Tarnwick:DEBUG - Found ";
    constexpr std::string_view SUFFIX = " refs in source ListFile";
    std::vector<int> sizes;
    for (const std::string& line : run.log_lines())
        if (line.starts_with(PREFIX) && line.ends_with(SUFFIX))
            sizes.push_back(
                std::stoi(line.substr(PREFIX.size(), line.size() - PREFIX.size() - SUFFIX.size())));
    return sizes;
}

TEST(StartAndStop, FirstRunLogsTheBannerAndLeavesPrefsAndLastRunFiles) {
    World world;
    const RunResult run = world.run("frames 10\n");
    EXPECT_EQ(run.exit_code, 0) << run;
    EXPECT_THAT(run.out, testing::Not(testing::HasSubstr("FAILED"))) << run;

    const std::vector<std::string> log = run.log_lines();
    const auto banner = std::find_if(log.begin(), log.end(),
                                     [](const std::string& l) { return l.starts_with(BANNER); });
    ASSERT_GE(std::distance(banner, log.end()), 3) << run;
    EXPECT_GT(banner->size(), BANNER.size());
    EXPECT_EQ(banner[1], "Tarnwick:INFO - Version 2.0.1");
    EXPECT_TRUE(banner[2].starts_with("Tarnwick:INFO - ") && banner[2].size() > 16) << banner[2];
    EXPECT_EQ(run.log_count(BANNER), 1);
    // The log names files as the host's system spells their paths.
    const HostProgram& host = HostProgram::get();
    EXPECT_EQ(
        run.log_count("Loaded: " + host.path(world.plugin_file()) + " (com.hollin.tarnwick).\n"), 1)
        << run;

    // Trace until the (missing) preferences are read, info after.
    const fs::path prefs_file = world.prefs_dir() / "tarnwick.json";
    EXPECT_EQ(run.log_count("Tarnwick:TRACE - Plugin init: load prefs\n"), 1);
    EXPECT_EQ(
        run.log_count("Tarnwick:ERROR - Error loading prefs from " + host.path(prefs_file) + ": "),
        1);
    EXPECT_EQ(run.log_count("Tarnwick:TRACE - "), 1) << run;
    // A first run has no last-run files to read, which is normal: no error.
    for (const char* file : {DATAREFS_FILE, COMMANDS_FILE})
        EXPECT_EQ(run.log_count("Tarnwick:INFO - No " + host.path(world.prefs_dir() / file) +
                                " yet: it is written when the plug-in stops\n"),
                  1)
            << file;
    EXPECT_EQ(run.log_count("Failed to list"), 0) << run;
    EXPECT_EQ(run.log_count("Plugin failed to start"), 0);

    // The built-in defaults, saved at stop.
    const std::string prefs = twk_test::read_file(prefs_file);
    for (const char* member : {"\"auto_reload_plugins\": false", "\"impersonate_dre\": false",
                               "\"debug_mode\": false", "\"windows\": []", "\"update_rate\": 0.0"})
        EXPECT_THAT(prefs, testing::HasSubstr(member));
    // How far the scan got in ten frames varies; the files' form does not.
    read_name_file(world.prefs_dir() / DATAREFS_FILE);
    read_name_file(world.prefs_dir() / COMMANDS_FILE);
}

struct ListsCase {
    const char* name;
    // Empty: the demo world's own lists.
    fs::path lists;
};

class LastRunFiles : public testing::TestWithParam<ListsCase> {};

// The last-run files hold every listed name the host defines (and nothing it does not, beyond
// the deprecated names), and the next run reads them back and keeps the menu's settings.
TEST_P(LastRunFiles, HoldEveryResolvingNameAndComeBackInTheNextRun) {
    const fs::path& lists = GetParam().lists;
    if (!lists.empty() && !fs::is_directory(lists))
        GTEST_SKIP() << "needs the real simulator lists in " << lists;
    World world(lists);
    world.write_prefs(DEBUG_PREFS);
    const RunResult first = world.run({{"", SCAN_DONE},
                                       {"menu \"Tarnwick/Update rate/5 Hz\"\n"
                                        "menu \"Tarnwick/Reload plugins on modification\"\n"
                                        "frames 2\n"}});
    EXPECT_EQ(first.exit_code, 0) << first;
    const std::vector<std::string> datarefs = read_name_file(world.prefs_dir() / DATAREFS_FILE);
    const std::vector<std::string> commands = read_name_file(world.prefs_dir() / COMMANDS_FILE);

    const RunResult second =
        world.run({{"", SCAN_DONE},
                   {"expect-menu-check \"Tarnwick/Update rate/5 Hz\" checked\n"
                    "expect-menu-check \"Tarnwick/Update rate/Full\" unchecked\n"
                    "expect-menu-check \"Tarnwick/Reload plugins on modification\" checked\n"
                    "expect-menu-check \"Tarnwick/Enable debug mode\" checked\n"}});
    EXPECT_EQ(second.exit_code, 0) << second;
    EXPECT_THAT(list_file_batch_sizes(second),
                ElementsAre(static_cast<int>(datarefs.size()), static_cast<int>(commands.size())))
        << second;
    EXPECT_EQ(second.log_count("Failed to list"), 0) << second;
    // Nothing was lost or gained on the way round.
    EXPECT_EQ(read_name_file(world.prefs_dir() / DATAREFS_FILE), datarefs);
    EXPECT_EQ(read_name_file(world.prefs_dir() / COMMANDS_FILE), commands);

    const ListedNames listed = listed_names(world);
    std::set<std::string> ask_datarefs = listed.datarefs, ask_commands = listed.commands;
    ask_datarefs.insert(datarefs.begin(), datarefs.end());
    ask_commands.insert(commands.begin(), commands.end());
    const Unknown unknown = unknown_to_host(world, ask_datarefs, ask_commands);
    ASSERT_LT(unknown.datarefs.size(), ask_datarefs.size());

    EXPECT_THAT(missing_from(listed.datarefs, unknown.datarefs, datarefs), IsEmpty());
    EXPECT_THAT(missing_from(listed.commands, unknown.commands, commands), IsEmpty());
    // Deprecated names are kept without asking the host.
    EXPECT_THAT(missing_from(listed.deprecated, {}, datarefs), IsEmpty());
    std::vector<std::string> not_defined;
    for (const std::string& name : datarefs)
        if (unknown.datarefs.contains(name) && !listed.deprecated.contains(name))
            not_defined.push_back(name);
    for (const std::string& name : commands)
        if (unknown.commands.contains(name))
            not_defined.push_back(name);
    EXPECT_THAT(not_defined, IsEmpty());
}

void PrintTo(const ListsCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Lists, LastRunFiles,
                         testing::Values(ListsCase{"demo", {}},
                                         ListsCase{"xp12", fs::path(TWK_SHARED_DATA_DIR) / "xp12"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace twk_e2e
