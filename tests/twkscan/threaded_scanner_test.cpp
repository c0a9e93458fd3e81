// The background scanner: the initial scan's batch order, aircraft scans and teardown.
#include "twkplugin/src/threaded_scanner.h"

#include "kolv/src/xplog.h"
#include "tests/support/log_capture.h"
#include "tests/support/memory_services.h"
#include "tests/support/temp_dir.h"
#include "twkscan/src/internal_list.h"
#include "twkscan/src/xplane.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using twk::RefSource;

// Runs a ThreadedScanner over a small simulator folder and checks what comes out of its results
// queue and its log. The fixture writes the lists, a plug-in, an executable and a Lua script into
// a temporary folder, with known names planted in them. A test sends a request, polls with
// take_batches until the expected number of batches has come, then reduces them with summary to
// compare sources and order. The log is captured for the whole program, so it is cleared before
// each test, and log checks rely on the scan having reached the step in question.
std::string binary_with(const std::string& name) {
    // The NUL goes in as a one-character string because an appended "\0" literal would count as
    // empty and add nothing.
    return "\x01" + name + std::string(1, '\0');
}

// Waits until count batches have arrived; the deadline only keeps a broken scanner from hanging.
std::vector<twk::ResultsMessageType> take_batches(twk::ThreadedScanner& scanner,
                                                  std::size_t count) {
    std::vector<twk::ResultsMessageType> batches;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polling ends as soon as count is reached, so an end marker queued behind the last wanted
    // batch stays there for the caller. One met earlier is dropped.
    while (batches.size() < count && std::chrono::steady_clock::now() < give_up) {
        // The end-of-scan marker carries no names.
        if (auto batch = scanner.get_results(); batch && !batch->initial_done)
            batches.push_back(std::move(*batch));
        else if (batch)
            continue;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // On a timeout this holds fewer than count batches, so a test must check the size before it
    // indexes.
    return batches;
}

struct Batch {
    std::string source;
    RefSource ref_source;
    bool operator==(const Batch&) const = default;
    // Lets a failed comparison print readable rows; the RefSource shows as its number.
    friend std::ostream& operator<<(std::ostream& os, const Batch& b) {
        return os << b.source << " / " << static_cast<int>(b.ref_source);
    }
};

// Leaves out the names and turns the source into text, so that a whole scan compares with a plain
// table in one step.
std::vector<Batch> summary(const std::vector<twk::ResultsMessageType>& batches) {
    std::vector<Batch> out;
    for (const auto& batch : batches)
        out.push_back({twk::describe(batch.source), batch.ref_source});
    return out;
}

class Scanner : public testing::Test {
protected:
    void SetUp() override {
        kolv::init_xplog("Tarnwick", twk_test::capture_log_line);
        // The tests look for DEBUG and TRACE lines, which a higher level would hold back.
        kolv::set_log_level(kolv::LogLevel::Trace);
        twk_test::clear_captured_log();
        dir.write("Resources/plugins/twk_ignore.txt", "sim/ignored/name\n");
        // One deprecated and one live entry below a header line. The scanner reads this file
        // twice, for the deprecated names and again as a simulator list.
        dir.write("Resources/plugins/DataRefs.txt",
                  "header\nsim/old/ref\tint\ty\tDEPRECATED\nsim/live/ref\tfloat\tn\n");
        dir.write("Resources/plugins/Commands.txt", "sim/command/one\tdesc\n");
        dir.write("Output/preferences/twk_last_run_datarefs.txt", "sim/last/run\n");
        // The path comes from twk itself, so the file lies where the scanner looks for it;
        // fs::relative is needed because write takes paths below the temporary folder.
        dir.write(fs::relative(twk::xplane_executable_path(dir.path()), dir.path()),
                  binary_with("sim/private/in/exe"));
        plugin = dir.write("Resources/plugins/p/lin_x64/p.xpl", binary_with("sim/plugin/p/ref"));
        lua = dir.write("Resources/plugins/FlyWithLua/Scripts/a.lua",
                        "dataref(\"x\", \"sim/lua/a/ref\")\n");
    }

    std::string file(const fs::path& relative) const {
        return "File(" + (dir.path() / relative).string() + ")";
    }

    // The ten batches of a full scan, given that the request names the plug-in and the last-run
    // file. The two "Internal" rows, like the two DataRefs.txt rows, differ only in their
    // RefSource, which is why summary keeps it.
    std::vector<Batch> expected_initial_order() const {
        return {
            {"Internal", RefSource::IgnoreFile},
            {"IgnoreList(" + (dir.path() / "Resources/plugins/twk_ignore.txt").string() + ")",
             RefSource::IgnoreFile},
            {file("Resources/plugins/DataRefs.txt"), RefSource::DeprecatedFile},
            {file("Output/preferences/twk_last_run_datarefs.txt"), RefSource::ListFile},
            {"Internal", RefSource::TWKInternalList},
            {file("Resources/plugins/Commands.txt"), RefSource::Xplane},
            {file("Resources/plugins/DataRefs.txt"), RefSource::Xplane},
            {"File(" + twk::xplane_executable_path(dir.path()).string() + ")", RefSource::Xplane},
            {"File(" + plugin.string() + ")", RefSource::Plugin},
            {"File(" + lua.string() + ")", RefSource::FlyWithLua}};
    }

    // Scanners are locals of the test bodies, so they are destroyed, and their worker ended,
    // before this member goes.
    twk_test::TempDir dir;
    fs::path plugin;
    fs::path lua;
};

TEST_F(Scanner, InitialRequestSendsOneBatchPerSourceInOrder) {
    twk::ThreadedScanner scanner;
    twk::ScanMessageType::Initial initial;
    initial.xplane_system_path = dir.path();
    initial.plugin_paths = {plugin};
    // A folder where a list should be cannot be read.
    fs::create_directories(dir.path() / "Output/preferences/folder.txt");
    // Of these three only the first yields a batch: the second does not exist and the third is a
    // folder. The total therefore stays at ten.
    initial.additional_paths = {dir.path() / "Output/preferences/twk_last_run_datarefs.txt",
                                dir.path() / "Output/preferences/twk_last_run_commandrefs.txt",
                                dir.path() / "Output/preferences/folder.txt"};
    ASSERT_TRUE(scanner.send_request({initial}).ok());
    const auto batches = take_batches(scanner, 10);
    EXPECT_EQ(summary(batches), expected_initial_order());
    ASSERT_EQ(batches.size(), 10u);
    EXPECT_THAT(batches[0].names, ElementsAre("iphone/flightmodel/ground_status"));
    // The deprecated name keeps the tab that follows it in the file, and sim/live/ref is absent
    // because its line lacks the DEPRECATED mark.
    EXPECT_THAT(batches[2].names, ElementsAre("sim/old/ref\t"));
    EXPECT_EQ(batches[4].names, twk::scan_internal_list());
    EXPECT_THAT(batches[9].names, ElementsAre("sim/lua/a/ref"));

    // A missing last-run file is normal (a first run); one that cannot be read is an error
    // line. The scan went on.
    const std::string missing =
        (dir.path() / "Output/preferences/twk_last_run_commandrefs.txt").string();
    EXPECT_TRUE(twk_test::log_contains("Tarnwick:INFO - No " + missing +
                                       " yet: it is written when the plug-in stops"));
    EXPECT_FALSE(twk_test::log_contains("Tarnwick:ERROR - Failed to list " + missing));
    EXPECT_TRUE(twk_test::log_contains("Tarnwick:ERROR - Failed to list " +
                                       (dir.path() / "Output/preferences/folder.txt").string() +
                                       ": "));
    // Matches batch 0, whose single name came from the source described as Internal.
    EXPECT_TRUE(
        twk_test::log_contains("Tarnwick:DEBUG - Scanner returned 1 results from Internal"));
    EXPECT_TRUE(twk_test::log_contains("Tarnwick:TRACE - TWK: Scan initial"));
    // The scan ends with a marker that carries nothing, then the queue is empty.
    std::optional<twk::ResultsMessageType> marker;
    // 60000 tries with a pause of 1 ms give the marker about a minute, the same patience as
    // take_batches.
    for (int i = 0; i < 60000 && !marker; ++i) {
        marker = scanner.get_results();
        if (!marker)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(marker.has_value());
    EXPECT_TRUE(marker->initial_done);
    EXPECT_THAT(marker->names, testing::IsEmpty());
    EXPECT_EQ(scanner.get_results(), std::nullopt);
}

// With the deep scan preference, the scripts of the other script plug-ins come last, as the
// plug-in's own names; FlyWithLua's are not read twice.
TEST_F(Scanner, InitialRequestWithScriptsReadsScriptPluginsLast) {
    const fs::path script =
        dir.write("Resources/plugins/xlua/scripts/a/b.lua", "x = find_dataref(\"sim/xlua/b/ref\")");
    twk::ThreadedScanner scanner;
    twk::ScanMessageType::Initial initial;
    initial.xplane_system_path = dir.path();
    initial.plugin_paths = {plugin};
    initial.additional_paths = {dir.path() / "Output/preferences/twk_last_run_datarefs.txt"};
    initial.scripts = true;
    ASSERT_TRUE(scanner.send_request({initial}).ok());
    const auto batches = take_batches(scanner, 11);
    auto expected = expected_initial_order();
    // The script's names count as Plugin, not FlyWithLua, and its row follows the Lua row as the
    // eleventh.
    expected.push_back({"File(" + script.string() + ")", RefSource::Plugin});
    EXPECT_EQ(summary(batches), expected);
    ASSERT_EQ(batches.size(), 11u);
    EXPECT_THAT(batches[10].names, ElementsAre("sim/xlua/b/ref"));
}

TEST_F(Scanner, ScanInitialAsksTheHostAndSkipsPluginsItCannotPlace) {
    twk_test::MemoryServices sim;
    const kolv::sim::ServicesScope installed{sim};
    sim.system_folder = dir.path().string() + "/";
    // Only id 7 has a batch in the expected order. The path of id 9 holds the byte FF, which
    // cannot occur in UTF-8, so it is logged and passed over while the rest of the scan goes on.
    sim.plugins = {{0, "/the/simulator"}, {7, plugin.string()}, {9, "bad\xFF"}};
    {
        // The inner scope ends the scanner before the log is read, so no line can still be on its
        // way.
        twk::ThreadedScanner scanner;
        scanner.scan_initial();
        EXPECT_EQ(summary(take_batches(scanner, 10)), expected_initial_order());
    }
    std::size_t plugin_errors = 0;
    for (const std::string& line : twk_test::captured_log_lines())
        plugin_errors += line.starts_with("Tarnwick:ERROR - Couldn't determine plugin path for "
                                          "plugin id=9: ")
                             ? 1
                             : 0;
    // One scan_initial call reports the bad path twice; the comparison stops before the reason,
    // whose wording is left open.
    EXPECT_EQ(plugin_errors, 2u);
}

TEST_F(Scanner, BrokenScriptFailsTheFlyWithLuaStepOnly) {
    // A symbolic link may point to a file that does not exist, so the folder lists broken.lua but
    // opening it fails.
    fs::create_symlink(dir.path() / "missing.lua",
                       dir.path() / "Resources/plugins/FlyWithLua/Scripts/broken.lua");
    // Takes away both DataRefs.txt batches. With no plug-in, no last-run file and a failing Lua
    // step, the ten batches shrink by 2 + 1 + 1 + 1 to five.
    fs::remove(dir.path() / "Resources/plugins/DataRefs.txt");
    twk::ThreadedScanner scanner;
    twk::ScanMessageType::Initial initial;
    initial.xplane_system_path = dir.path();
    ASSERT_TRUE(scanner.send_request({initial}).ok());
    // Internal, ignore list, built-in list, Commands.txt, executable.
    const auto batches = take_batches(scanner, 5);
    ASSERT_EQ(batches.size(), 5u);
    // Index 2 is the built-in list here, which shows that the deprecated and last-run steps sent
    // nothing, not even an empty batch.
    EXPECT_EQ(twk::describe(batches[2].source), "Internal");
    // An Aircraft request queued behind shows that the Initial one has ended.
    ASSERT_TRUE(
        scanner.scan_aircraft(dir.path() / "Resources/plugins/p/lin_x64/x.acf", false).ok());
    // The Initial scan's end marker comes first in the queue, and take_batches skips it.
    const auto aircraft = take_batches(scanner, 1);
    ASSERT_EQ(aircraft.size(), 1u);
    EXPECT_EQ(aircraft[0].ref_source, RefSource::Aircraft);
    // x.acf was never written: the batch comes from p.xpl in the same folder, now labelled
    // Aircraft instead of Plugin.
    EXPECT_EQ(twk::describe(aircraft[0].source), "File(" + plugin.string() + ")");
    EXPECT_TRUE(twk_test::log_contains(
        "Tarnwick:ERROR - Failed to scan FWL directory: " +
        (dir.path() / "Resources/plugins/FlyWithLua/Scripts").string() + ": "));
    EXPECT_FALSE(twk_test::log_contains("Failed to scan deprecated list"));
}

TEST_F(Scanner, TeardownWaitsForTheRunningScan) {
    {
        // The scanner is destroyed right after the request is queued, with no result taken, so its
        // destructor has to let the worker finish.
        twk::ThreadedScanner scanner;
        twk::ScanMessageType::Initial initial;
        initial.xplane_system_path = dir.path();
        ASSERT_TRUE(scanner.send_request({initial}).ok());
    }
    const auto lines = twk_test::captured_log_lines();
    // Lua files are the last step of a scan without the scripts option, so this line shows that
    // the scan ran through to its end.
    const auto lua_line = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Scanning Lua file") != std::string::npos;
    });
    const auto stop_line =
        std::find(lines.begin(), lines.end(), "Tarnwick:TRACE - Worker stopping\n");
    // Both searches must have succeeded before their positions can be compared; a missing line
    // would give end().
    ASSERT_NE(lua_line, lines.end());
    ASSERT_NE(stop_line, lines.end());
    EXPECT_LT(lua_line, stop_line);
    EXPECT_TRUE(twk_test::log_contains("Tarnwick:TRACE - Worker message received Quit"));
}

} // namespace
