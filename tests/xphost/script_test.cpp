// The script language, the search message block, and bin/xphost run on a made world.
#include "xphost/demo/make_world.h"
#include "xphost/src/host.h"
#include "xphost/src/script/script.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/text.h"

#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The tests climb from the parts to the whole: splitting a line and reading numbers, then scripts
// run in this process on a made world, then bin/xphost as a separate program. For splitting, the
// cases show that spaces outside quotes separate words, that a backslash keeps a quote inside a
// quoted word, and that "" counts as an empty word while an empty line has none.
TEST(Script, SplitsWordsWithQuotes) {
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
        {"frames 3", V{"frames", "3"}},
        {"  menu \"Tarnwick/Update rate/10 Hz\"  ", V{"menu", "Tarnwick/Update rate/10 Hz"}},
        {"type \"say \\\"hi\\\"\"", V{"type", "say \"hi\""}},
        {"expect-log \"\"", V{"expect-log", ""}},
        {"", V{}},
    };
    for (const auto& [line, words] : cases)
        EXPECT_EQ(xphost::split_script_line(line), words) << line;
}

// Every number a script or the command line takes is read by these two.
TEST(Script, IntegersAreDecimalOrHexAndTakeTheWholeWord) {
    // A leading zero does not mean octal, so "010" is 10. The lowest long long is accepted
    // although its digits without the sign would not fit, and one above the highest gives nullopt
    // instead of a wrapped or clamped value.
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"10", 10},
        {"010", 10},
        {"0x10", 16},
        {"0X1f", 31},
        {"-7", -7},
        {"-0x10", -16},
        {"0", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"+5", std::nullopt},
        {"--5", std::nullopt},
        {"0x-5", std::nullopt},
        {"5 ", std::nullopt},
        {"1.5", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(xphost::parse_integer(text), value) << text;
    EXPECT_EQ(xphost::parse_int("0x7fffffff"), 2147483647);
    // Spelled as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not give an int.
    EXPECT_EQ(xphost::parse_int("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(xphost::parse_int("2147483648"), std::nullopt);
}

struct ScriptRun {
    bool ok;
    std::string out;
};

// Each call makes a new ScriptContext, but the host is the caller's and keeps its datarefs,
// commands and cycle count from one script to the next.
ScriptRun run(xphost::Host& host, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    xphost::ScriptContext ctx(out, ".");
    const bool ok = xphost::run_script(host, in, ctx);
    return {ok, out.str()};
}

class ScriptInWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // make_world returns an error text, and an empty one means success. On failure the
        // assertion leaves SetUp before a host is built on a missing world.
        ASSERT_EQ(xphost::make_world({dir.path(), {}, {}}), "");
        host = std::make_unique<xphost::Host>(xphost::HostOptions{.world_dir = dir.path()});
    }
    xphost_test::TempDir dir;
    // A pointer because the host can be made only after the world has been written. Declared after
    // dir, it is destroyed first, while its files are still there.
    std::unique_ptr<xphost::Host> host;
};

TEST_F(ScriptInWorld, SetsReadsAndChecksValues) {
    // The last number of an array line is the start index: "10,20 1" puts 10 in element 1 and 20
    // in element 2, which the next line reads with "20 2". Two frames at 60 a second give 2/60 =
    // 0.0333333 s.
    const ScriptRun r = run(*host, "# a comment\n"
                                   "set sim/cockpit2/controls/flap_ratio 0.5\n"
                                   "expect-get sim/cockpit2/controls/flap_ratio 0.5\n"
                                   "set sim/cockpit2/fuel/fuel_quantity 10,20 1\n"
                                   "expect-get sim/cockpit2/fuel/fuel_quantity 20 2\n"
                                   "set sim/aircraft/view/acf_tailnum N123\n"
                                   "get sim/aircraft/view/acf_tailnum\n"
                                   "set sim/flightmodel/position/latitude 1\n"
                                   "frames 2\n"
                                   "expect-get sim/time/total_running_time_sec 0.0333333\n");
    EXPECT_TRUE(r.ok) << r.out;
    EXPECT_NE(r.out.find("sim/aircraft/view/acf_tailnum = N123"), std::string::npos) << r.out;
}

TEST_F(ScriptInWorld, LeadingZerosCountInDecimal) {
    const ScriptRun r = run(*host, "frames 010\n");
    EXPECT_TRUE(r.ok) << r.out;
    EXPECT_EQ(host->cycle_number(), 10);
}

TEST_F(ScriptInWorld, FailedExpectationsAndBadLinesFailTheRun) {
    // In the latitude case the set line alone does not fail a run, as the test above shows. It is
    // the expectation that fails, because the value has not become 5.
    const char* failing[] = {
        "expect-get sim/cockpit2/controls/flap_ratio 1\n",
        "set sim/flightmodel/position/latitude 5\nexpect-get sim/flightmodel/position/latitude 5\n",
        "expect-log no such line\n",
        "command-once sim/no/such_command\n",
        "frames many\n",
        "no-such-command\n",
        "get sim/no/such_dataref\n",
    };
    for (const char* script : failing)
        EXPECT_FALSE(run(*host, script).ok) << script;
    // The line after quit would fail the run if it were executed, so a good result shows that quit
    // ends the script at once.
    const ScriptRun quit = run(*host, "quit\nexpect-log never reached\n");
    EXPECT_TRUE(quit.ok) << quit.out;
}

TEST_F(ScriptInWorld, ExpectCommandFollowsTheHoldAndRejectsBadLines) {
    const std::string name = "sim/operation/pause_toggle";
    const ScriptRun held =
        run(*host, "expect-command " + name + " released\n" + "command-begin " + name + "\n" +
                       "expect-command " + name + " held\n" + "command-end " + name + "\n" +
                       "expect-command " + name + " released\n");
    EXPECT_TRUE(held.ok) << held.out;
    // In order: the command was released above and is not held, the state word is missing, the
    // state word is unknown, the command does not exist. The last entry is wrapped in std::string
    // because all elements of the list must have one type.
    for (const std::string& script :
         {"expect-command " + name + " held\n", "expect-command " + name + "\n",
          "expect-command " + name + " down\n", std::string("expect-command sim/no/such held\n")})
        EXPECT_FALSE(run(*host, script).ok) << script;
}

// Stands in for Tarnwick's search: checks the block and answers through its callback.
void answer_search(XPLMPluginID, int message, void* param) {
    // The fake also hears the host's own messages during start, whose param is not a Block and
    // must not be read as one.
    if (message != 0x54574B53)
        return;
    // This must match the sender's layout member for member, since param is simply cast to it.
    // With 8-byte pointers the members end at byte 36 and padding brings the size to the 40
    // checked below.
    struct Block {
        std::int32_t size;
        std::uint32_t flags;
        void* refcon;
        void (*callback)(void*, const char*);
        const char* terms;
        std::int32_t result_count;
    };
    auto* b = static_cast<Block*>(param);
    // Returning without an answer makes a wrong block visible in the test, because the expected
    // results are then missing from the output.
    if (b->size != 40 || b->flags != 0x3 || std::strcmp(b->terms, "alpha beta") != 0)
        return;
    // The count goes back in the block itself, while each name goes through the callback with the
    // sender's refcon.
    b->result_count = 2;
    b->callback(b->refcon, "first/name");
    b->callback(b->refcon, "second/name");
}

TEST_F(ScriptInWorld, SearchMessagePrintsWhatTheCallbackReceived) {
    host->plugins().add_fake({"search", "/p/s.xpl", "com.hollin.tarnwick", ""}, answer_search);
    // The start enables the fake; a plug-in that is not enabled would not receive the search
    // message.
    host->start();
    const ScriptRun r = run(*host, "search-message 0x3 alpha beta\n");
    EXPECT_TRUE(r.ok) << r.out;
    EXPECT_EQ(r.out, "search results: 2\n  first/name\n  second/name\n");
}

// Runs bin/xphost end to end: a made world with the demo plug-in, a script, the exit status.
TEST(Executable, RunsAScriptOnAMadeWorld) {
    const fs::path bin = fs::path(TWK_BINARY_DIR) / "bin" / "xphost";
    ASSERT_TRUE(fs::exists(bin)) << bin;
    xphost_test::TempDir dir;
    const fs::path world = dir.path() / "world";
    const std::string make = bin.string() + " --make-world " + world.string();
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_TRUE(fs::exists(world / "Resources/plugins/DemoAircraft/lin_x64/DemoAircraft.xpl"));

    const fs::path script = dir.path() / "run.script";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the program reads it. In it, "7 3" writes 7 to element 3 and leaves the first three
    // levels at 120, 120 and 40.
    std::ofstream(script) << "expect-log \"Loaded: \"\n"
                             "expect-get demo/aircraft/engine_count 2\n"
                             "command-once demo/aircraft/cycle_beacon\n"
                             "expect-get demo/aircraft/beacon_cycles 1\n"
                             "set demo/aircraft/tank_levels 7 3\n"
                             "expect-get demo/aircraft/tank_levels 120,120,40,7\n"
                             "frames 10\n";
    const std::string cmd = bin.string() + " --world " + world.string() + " --script " +
                            script.string() + " --out " + (dir.path() / "out").string() + " > " +
                            (dir.path() / "stdout.txt").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);

    // Overwrites the same file, so cmd can run again unchanged. The engine count is 2, as the
    // first run confirmed, so expecting 3 must show in the exit status.
    std::ofstream(script) << "expect-get demo/aircraft/engine_count 3\n";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::ifstream log(world / "Log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("DemoAircraft.xpl (com.hollin.xphost.demo_aircraft)."), std::string::npos);
}

} // namespace
