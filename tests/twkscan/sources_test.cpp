// Scan sources: which files of the simulator, an aircraft, plug-in trees and Lua folders are read.
#include "twkscan/src/aircraft.h"
#include "twkscan/src/fly_with_lua.h"
#include "twkscan/src/folder_walk.h"
#include "twkscan/src/plugin.h"
#include "twkscan/src/xplane.h"

#include "kolv/src/xplog.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stop_token>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// A file whose only name is the given one.
std::string binary_with(const std::string& name) {
    // The terminating zero byte is built by count because a string made from a plain literal would
    // stop before it. The bytes around the name are not printable, so they set it off as the only
    // text in the file.
    return std::string("\x01\x02", 2) + name + std::string(1, '\0');
}

// The order of the scans is kept, so tests can check positions where the order is fixed and use an
// unordered matcher where it is not.
std::vector<fs::path> paths_of(const std::vector<twk::FileScan>& scans) {
    std::vector<fs::path> paths;
    for (const auto& scan : scans)
        paths.push_back(scan.path);
    return paths;
}

class ScanSources : public testing::Test {
protected:
    // Log lines go to a capture store that outlives a single test, so it is emptied here. The
    // level is Trace because one test expects a trace line, and the name given here is the prefix
    // of the expected log texts.
    void SetUp() override {
        kolv::init_xplog("Tarnwick", twk_test::capture_log_line);
        kolv::set_log_level(kolv::LogLevel::Trace);
        twk_test::clear_captured_log();
    }
    twk_test::TempDir dir;
};

TEST_F(ScanSources, XplaneReadsBothListsThenTheExecutable) {
    dir.write("Resources/plugins/Commands.txt", "sim/operation/quit\tQuit\n");
    dir.write("Resources/plugins/DataRefs.txt", "header line\nsim/a/b\tint\ty\tDEPRECATED\n");
    // The executable's path comes from the code under test, so the test does not have to know its
    // name. It is made relative because the files are written by their path below the temporary
    // folder.
    const fs::path exe = twk::xplane_executable_path(dir.path());
    dir.write(fs::relative(exe, dir.path()), binary_with("sim/private/hidden/thing"));
    const auto scans = twk::scan_xplane(dir.path());
    ASSERT_EQ(scans.size(), 3u);
    EXPECT_EQ(scans[0].path, dir.path() / "Resources/plugins/Commands.txt");
    EXPECT_THAT(scans[0].names, ElementsAre("sim/operation/quit\t"));
    // This scan uses the plain list reading: the header line gives "header " like any other line,
    // and a line marked DEPRECATED is kept.
    EXPECT_THAT(scans[1].names, ElementsAre("header ", "sim/a/b\t"));
    EXPECT_EQ(scans[2].path, exe);
    EXPECT_THAT(scans[2].names, ElementsAre("sim/private/hidden/thing"));
}

TEST_F(ScanSources, XplaneWithoutFilesGivesNothingAndSaysNothing) {
    std::vector<twk::FileScan> scans;
    // Absent files are a normal case here, so neither standard output nor the log may mention
    // them.
    EXPECT_EQ(twk_test::captured_stdout([&] { scans = twk::scan_xplane(dir.path()); }), "");
    EXPECT_THAT(scans, IsEmpty());
    EXPECT_THAT(twk_test::captured_log_lines(), IsEmpty());
}

TEST_F(ScanSources, XplaneReportsAnUnreadableListInTheLog) {
    const auto bad = dir.write("Resources/plugins/Commands.txt", "sim/\xFF\n");
    const auto scans = twk::scan_xplane(dir.path());
    EXPECT_THAT(scans, IsEmpty());
    // A broken simulator list is reported in the log as an error, while a broken file of an
    // aircraft is reported on standard output.
    EXPECT_TRUE(twk_test::log_contains("Tarnwick:ERROR - Failed to scan " + bad.string() + ": "));
}

TEST_F(ScanSources, AircraftScansListsPluginsAndFixedFoldersInOrder) {
    const fs::path acf = dir.write("Cessna/c172.acf", binary_with("sim/acf/own/name"));
    dir.write("Cessna/dataref.txt", "sim/custom/one\n");
    dir.mkdir("Cessna/cdataref.txt"); // a folder: skipped without a message
    // With the flag false only files directly in the objects folder are read, so deep.obj is left
    // out. The extension matches in either case, and nothing.obj has no name in it and therefore
    // gives no entry.
    dir.write("Cessna/objects/panel.obj", binary_with("sim/obj/panel/lower"));
    dir.write("Cessna/objects/PANEL2.OBJ", binary_with("sim/obj/panel/upper"));
    dir.write("Cessna/objects/cockpit/deep.obj", binary_with("sim/obj/too/deep"));
    dir.write("Cessna/objects/readme.txt", binary_with("sim/not/scanned"));
    dir.write("Cessna/objects/nothing.obj", "no names here");
    dir.write("Cessna/fmod/bank.xpl", binary_with("sim/fmod/bank/name"));
    dir.write("Cessna/Custom Avionics/gps.xpl", binary_with("sim/avionics/gps/page"));
    dir.write("Cessna/plugins/myplugin/64/mac.xpl", binary_with("sim/plugin/deep/name"));
    // This file is reached twice, by the walk of the plug-in folder and again as part of the fixed
    // xlua scripts folder. The .lua file beside it is not read in this mode.
    dir.write("Cessna/plugins/xlua/scripts/a.xpl", binary_with("sim/xlua/scripts/x"));
    dir.write("Cessna/plugins/xlua/scripts/a.lua", binary_with("sim/xlua/lua/not"));

    std::vector<twk::FileScan> scans;
    const std::string out =
        twk_test::captured_stdout([&] { scans = twk::scan_aircraft(acf, false); });
    EXPECT_EQ(out, "");
    const fs::path a = dir.path() / "Cessna";
    const auto paths = paths_of(scans);
    // One list, two files from the plug-in walk, one xlua script folder file, one from fmod, two
    // objects, one from Custom Avionics and the .acf file make nine. The assertion also keeps the
    // indexes below in range.
    ASSERT_EQ(paths.size(), 9u);
    EXPECT_EQ(paths[0], a / "dataref.txt");
    // The plug-in folder's walk: both .xpl files below it.
    EXPECT_THAT(
        std::vector<fs::path>(paths.begin() + 1, paths.begin() + 3),
        UnorderedElementsAre(a / "plugins/myplugin/64/mac.xpl", a / "plugins/xlua/scripts/a.xpl"));
    // Then the fixed folders, the xlua scripts first and the aircraft folder last.
    EXPECT_EQ(paths[3], a / "plugins/xlua/scripts/a.xpl");
    // The folders come in a fixed order, but the order of files within one depends on how the
    // system lists it, so the two objects are compared unordered.
    EXPECT_EQ(paths[4], a / "fmod/bank.xpl");
    EXPECT_THAT(std::vector<fs::path>(paths.begin() + 5, paths.begin() + 7),
                UnorderedElementsAre(a / "objects/panel.obj", a / "objects/PANEL2.OBJ"));
    EXPECT_EQ(paths[7], a / "Custom Avionics/gps.xpl");
    EXPECT_EQ(paths[8], acf);
    EXPECT_EQ(scans[0].names, std::vector<std::string>{"sim/custom/one"});
}

// The same aircraft, scanned whole and as the fixed set: cockpit objects in subfolders and
// the scripts of every script plug-in are read only by the whole scan; textures and sounds never.
TEST_F(ScanSources, WholeAircraftScanReadsObjectsAtEveryDepthAndEveryPluginsScripts) {
    // Every file holds a different name, so a name that is absent, unexpected or doubled points
    // straight to its file. The files whose names end in "not" or "too/deep" must stay unread by
    // both scans.
    const fs::path acf = dir.write("Jet/jet.acf", binary_with("sim/acf/own/name"));
    dir.write("Jet/objects/panel.obj", binary_with("jet/obj/top"));
    dir.write("Jet/objects/cockpit/overhead/ovh.obj", binary_with("jet/obj/cockpit/deep"));
    dir.write("Jet/cabin/seats/row.OBJ", binary_with("jet/obj/cabin/row"));
    dir.write("Jet/objects/cockpit/panel.png", binary_with("jet/texture/not"));
    dir.write("Jet/fmod/sounds/engine.wav", binary_with("jet/sound/not"));
    dir.write("Jet/objects/cockpit/nested.acf", binary_with("jet/acf/too/deep"));
    dir.write("Jet/plugins/xlua/scripts/systems/hyd/hyd.lua", binary_with("jet/lua/hyd/press"));
    dir.write("Jet/plugins/xlua/scripts/init.lua", binary_with("jet/lua/init/done"));
    dir.write("Jet/plugins/sasl/data/modules/Custom Module/systems/elec.lua",
              binary_with("jet/sasl/elec/bus"));
    // The capital extension shows that the whole scan matches .lua in either case, unlike
    // scan_lua_folder.
    dir.write("Jet/plugins/sasl/data/modules/main.LUA", binary_with("jet/sasl/main/init"));
    dir.write("Jet/plugins/sasl/data/modules/notes.txt", binary_with("jet/sasl/text/not"));
    dir.write("Jet/plugins/xlua/64/lin.xpl", binary_with("jet/xlua/binary"));
    // The names of all scans are joined without removing duplicates, so a file read twice would
    // show up as a repeated name.
    const auto names_of = [](const std::vector<twk::FileScan>& scans) {
        std::vector<std::string> names;
        for (const auto& scan : scans)
            names.insert(names.end(), scan.names.begin(), scan.names.end());
        return names;
    };
    std::vector<twk::FileScan> deep;
    EXPECT_EQ(twk_test::captured_stdout([&] { deep = twk::scan_aircraft(acf, true); }), "");
    EXPECT_THAT(names_of(deep),
                UnorderedElementsAre("sim/acf/own/name", "jet/obj/top", "jet/obj/cockpit/deep",
                                     "jet/obj/cabin/row", "jet/lua/hyd/press", "jet/lua/init/done",
                                     "jet/sasl/elec/bus", "jet/sasl/main/init", "jet/xlua/binary"));
    // Each file once, although the plug-in walk and the whole walk both pass the xlua folder.
    const auto paths = paths_of(deep);
    EXPECT_EQ(std::set<fs::path>(paths.begin(), paths.end()).size(), paths.size());
    EXPECT_TRUE(twk_test::log_contains("Aircraft scan of "));

    // Of the same tree the fixed set reads three files: the .acf file, the object directly in
    // objects and the plug-in binary. It reads no Lua file at all.
    std::vector<twk::FileScan> fixed;
    twk_test::captured_stdout([&] { fixed = twk::scan_aircraft(acf, false); });
    EXPECT_THAT(names_of(fixed),
                UnorderedElementsAre("sim/acf/own/name", "jet/obj/top", "jet/xlua/binary"));
}

// Global script plug-ins: every depth of each plug-in's scripts folder, whatever its case; the
// skipped plug-in (read on its own) and files outside scripts folders are not read; a name-less
// file gives no pair.
TEST_F(ScanSources, ScriptPluginsAreReadBelowTheirScriptsFolders) {
    dir.write("plugins/xlua/scripts/a/b/deep.lua", binary_with("glob/xlua/deep/name"));
    dir.write("plugins/Other/Scripts/top.lua", binary_with("glob/other/top/name"));
    // An empty script gives no entry here, whereas scan_lua_folder returns one for it.
    dir.write("plugins/Other/Scripts/empty.lua", "");
    dir.write("plugins/Other/init.lua", binary_with("glob/other/outside/not"));
    dir.write("plugins/FlyWithLua/Scripts/fwl.lua", binary_with("glob/fwl/read/alone"));
    dir.write("plugins/loose.lua", binary_with("glob/loose/file/not"));
    std::vector<twk::FileScan> scans;
    const std::string out = twk_test::captured_stdout([&] {
        // The second argument names the one plug-in folder to leave out, so fwl.lua must not
        // appear although it lies in a Scripts folder like the others.
        scans = twk::scan_script_plugins(dir.path() / "plugins", dir.path() / "plugins/FlyWithLua");
    });
    EXPECT_THAT(paths_of(scans),
                UnorderedElementsAre(dir.path() / "plugins/xlua/scripts/a/b/deep.lua",
                                     dir.path() / "plugins/Other/Scripts/top.lua"));
    EXPECT_EQ(out, "");
    // A plug-in folder that does not exist gives an empty result and not an error.
    EXPECT_THAT(twk::scan_script_plugins(dir.path() / "missing", {}), IsEmpty());
}

TEST_F(ScanSources, WholeAircraftScanWalksALinkLoopOnceAndGoesOn) {
    const fs::path acf = dir.write("Loop/loop.acf", binary_with("sim/acf/own/name"));
    dir.write("Loop/objects/a/part.obj", binary_with("loop/obj/part"));
    // The link points back to objects, above its own folder. A walk that simply followed it would
    // meet part.obj again as objects/a/back/a/part.obj, and so on without end.
    fs::create_directory_symlink(dir.path() / "Loop/objects", dir.path() / "Loop/objects/a/back");
    std::vector<twk::FileScan> scans;
    twk_test::captured_stdout([&] { scans = twk::scan_aircraft(acf, true); });
    EXPECT_THAT(paths_of(scans), UnorderedElementsAre(acf, dir.path() / "Loop/objects/a/part.obj"));
    // The loop is noted in the log and does not cost any result: both real files are read, once
    // each.
    EXPECT_TRUE(twk_test::log_contains("a link leads back to a folder already scanned"));
    EXPECT_TRUE(twk_test::log_contains("(links looped back)"));
}

// An object file that cannot be read is counted and named in the scan's closing line, not left
// out of it. A kernel attribute file stands for it (it cannot be mapped, whoever runs the test).
TEST_F(ScanSources, WholeAircraftScanCountsAndNamesTheFilesItCouldNotRead) {
    const fs::path unreadable = "/sys/kernel/mm/transparent_hugepage/enabled";
    if (!fs::is_regular_file(unreadable))
        GTEST_SKIP() << "no " << unreadable << " to stand for an unreadable file";
    const fs::path acf = dir.write("Jet/jet.acf", binary_with("sim/acf/own/name"));
    dir.write("Jet/objects/good.obj", binary_with("jet/obj/good"));
    // The link makes the unreadable file look like an ordinary object of the aircraft, so the scan
    // picks it up by its extension and fails only when reading it.
    fs::create_symlink(unreadable, dir.path() / "Jet/objects/bad.obj");
    std::vector<twk::FileScan> scans;
    const std::string out =
        twk_test::captured_stdout([&] { scans = twk::scan_aircraft(acf, true); });
    EXPECT_THAT(paths_of(scans), UnorderedElementsAre(acf, dir.path() / "Jet/objects/good.obj"));
    EXPECT_THAT(out, testing::HasSubstr("Error scanning file " +
                                        (dir.path() / "Jet/objects/bad.obj").string()));
    // The three files are the .acf file, good.obj and bad.obj, of which two were read. The failure
    // appears twice, on standard output when it happens and in this closing log line.
    EXPECT_TRUE(twk_test::log_contains("Tarnwick:INFO - Aircraft scan of " +
                                       (dir.path() / "Jet").string() +
                                       ": read 2 of 3 files; 1 could not be read (" +
                                       (dir.path() / "Jet/objects/bad.obj").string() + ")\n"));
}

// A folder chain far deeper than any aircraft: what lies within the depth bound is read, the
// rest is left out with a log line naming the first folder not entered.
TEST_F(ScanSources, WholeAircraftScanStopsAtTheDepthBoundWithALogLine) {
    const fs::path acf = dir.write("Deep/deep.acf", binary_with("sim/acf/own/name"));
    fs::path relative = "Deep";
    std::vector<fs::path> objects;
    // The path grows by one folder in each round, so depth is the number of folders below Deep.
    // Objects are placed at every tenth depth and also at the bound itself, which need not be a
    // multiple of ten.
    for (std::size_t depth = 1; depth <= twk::MAX_WALK_DEPTH + 20; ++depth) {
        relative /= "d";
        if (depth % 10 == 0 || depth == twk::MAX_WALK_DEPTH)
            objects.push_back(dir.write(relative / "part.obj",
                                        binary_with("deep/obj/at/" + std::to_string(depth))));
    }
    std::vector<twk::FileScan> scans;
    twk_test::captured_stdout([&] { scans = twk::scan_aircraft(acf, true); });
    std::set<std::string> names;
    for (const auto& scan : scans)
        names.insert(scan.names.begin(), scan.names.end());
    // With the bound at 64 the objects at depths 10 to 60 must be found once, and those at 70 and
    // 80 not at all.
    for (std::size_t depth = 10; depth <= twk::MAX_WALK_DEPTH + 20; depth += 10)
        EXPECT_EQ(names.count("deep/obj/at/" + std::to_string(depth)),
                  depth <= twk::MAX_WALK_DEPTH ? 1u : 0u)
            << depth;
    // The bound is inclusive: an object in a folder exactly at the greatest depth is still read.
    EXPECT_EQ(names.count("deep/obj/at/" + std::to_string(twk::MAX_WALK_DEPTH)), 1u);
    fs::path first_left_out = dir.path() / "Deep";
    // The loop runs MAX_WALK_DEPTH + 1 times and so ends at the first folder past the bound, depth
    // 65 for a bound of 64.
    for (std::size_t depth = 0; depth <= twk::MAX_WALK_DEPTH; ++depth)
        first_left_out /= "d";
    // Only one folder is counted although the chain goes on for 19 more, because the walk never
    // sees what lies below a folder it does not enter. The 64 is written out in the text, so a
    // change of the bound has to be made here as well.
    EXPECT_TRUE(twk_test::log_contains(
        "Tarnwick:WARN - Not scanning 1 folders more than 64 folders deep in " +
        (dir.path() / "Deep").string() + ", the first " + first_left_out.string() + "\n"));
}

// A stop requested during a walk ends it at the next entry: files after it are not read.
TEST_F(ScanSources, AStopRequestedDuringAWalkEndsItAtTheNextEntry) {
    // Each file has its own folder, so the stop has to end the walk across folders and not just
    // the listing of one. All folders look alike, so the order in which they are visited does not
    // matter.
    for (int i = 0; i < 20; ++i)
        dir.write("walk/f" + std::to_string(i) + "/x.obj", "x");
    std::stop_source stop;
    std::size_t files = 0;
    twk::FolderWalk walk;
    // The callback asks for the stop from inside the third call. The count goes up with each call,
    // so any further file visited would make it exceed 3.
    walk.file = [&](const fs::path&, const fs::path&) {
        if (++files == 3)
            stop.request_stop();
    };
    // The token shares its state with the source, so a request made while the walk is running is
    // visible to it.
    walk.stop = stop.get_token();
    twk::walk_folder(dir.path() / "walk", walk);
    EXPECT_EQ(files, 3u);
}

TEST_F(ScanSources, AircraftReportsBrokenFilesOnStandardOutputAndGoesOn) {
    const fs::path acf = dir.write("Plane/plane.acf", binary_with("sim/acf/own/name"));
    const fs::path list = dir.write("Plane/dataref.txt", "sim/\xFE\n");
    // The objects folder is a link to nothing. Together with the broken list it shows that neither
    // failure keeps the scan from reaching the .acf file, which is read last.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "Plane/objects");
    std::vector<twk::FileScan> scans;
    const std::string out =
        twk_test::captured_stdout([&] { scans = twk::scan_aircraft(acf, false); });
    // Only the start of the output is compared: the list must be the first file reported, and its
    // reason is left open.
    EXPECT_THAT(out, testing::StartsWith("Error scanning file " + list.string() + ": "));
    EXPECT_THAT(paths_of(scans), ElementsAre(acf));
}

TEST_F(ScanSources, AircraftWithoutParentFolderGivesNothing) {
    // A bare file name has an empty parent path, so there is no aircraft folder to scan.
    EXPECT_THAT(twk::scan_aircraft("plane.acf", false), IsEmpty());
}

TEST_F(ScanSources, PluginFolderWalkEndsOnALinkCycle) {
    dir.write("plugins/a/lin.xpl", binary_with("sim/plugin/a/name"));
    dir.write("plugins/a/b/win.XPL", binary_with("sim/plugin/b/name"));
    dir.write("plugins/a/b/notes.txt", binary_with("sim/plugin/not/read"));
    // The link leads from the deepest folder back to the root of the walk. Each plug-in must still
    // be listed once, under its direct path, and the capital .XPL counts as a plug-in.
    fs::create_directory_symlink(dir.path() / "plugins", dir.path() / "plugins/a/b/loop");
    const auto scans = twk::scan_plugin_folder(dir.path() / "plugins");
    EXPECT_THAT(paths_of(scans), UnorderedElementsAre(dir.path() / "plugins/a/lin.xpl",
                                                      dir.path() / "plugins/a/b/win.XPL"));
}

TEST_F(ScanSources, PluginFolderThatCannotBeListedIsReported) {
    // An ordinary file is passed as the folder, which makes the listing fail whatever rights the
    // test runs with.
    const fs::path file = dir.write("not_a_folder", "x");
    const std::string out =
        twk_test::captured_stdout([&] { EXPECT_THAT(twk::scan_plugin_folder(file), IsEmpty()); });
    EXPECT_THAT(out, testing::StartsWith("Failed to scan path" + file.string() + ": "));
}

TEST_F(ScanSources, PluginGivesOnePairEvenWithoutNamesAndReportsFailures) {
    // A single plug-in gives an entry as soon as it can be read, even when it is empty or holds no
    // names. That differs from the aircraft scan, which drops an object without names.
    const fs::path plain = dir.write("plain.xpl", "nothing name-shaped");
    EXPECT_THAT(paths_of(twk::scan_plugin(plain)), ElementsAre(plain));
    const fs::path empty = dir.write("empty.xpl", "");
    EXPECT_THAT(paths_of(twk::scan_plugin(empty)), ElementsAre(empty));
    const fs::path missing = dir.path() / "missing.xpl";
    std::vector<twk::FileScan> scans;
    const std::string out = twk_test::captured_stdout([&] { scans = twk::scan_plugin(missing); });
    EXPECT_THAT(scans, IsEmpty());
    // The expected reason is built from ENOENT, so it matches the wording of the system the test
    // runs on.
    EXPECT_EQ(out, "Error scanning plugin file " + missing.string() + ": " +
                       std::error_code(ENOENT, std::system_category()).message() + "\n");
}

TEST_F(ScanSources, LuaFolderScansEveryDepthWithExactExtension) {
    const fs::path scripts = dir.mkdir("Scripts");
    dir.write("Scripts/a.lua", binary_with("sim/lua/a/name"));
    dir.write("Scripts/init.LUA", binary_with("sim/lua/upper/not"));
    dir.write("Scripts/sub/deeper/b.lua", binary_with("sim/lua/b/name"));
    dir.write("Scripts/empty.lua", "");
    dir.write("elsewhere/c.lua", binary_with("sim/lua/linked/not"));
    // The linked folder must not be entered: c.lua has the right extension and would otherwise
    // appear in the result.
    fs::create_directory_symlink(dir.path() / "elsewhere", scripts / "linked");
    const auto scans = twk::scan_lua_folder(scripts);
    ASSERT_TRUE(scans.ok()) << scans.error_text();
    // init.LUA is left out because the extension is compared exactly here, and empty.lua is kept
    // although it has no names.
    EXPECT_THAT(paths_of(scans.value()),
                UnorderedElementsAre(scripts / "a.lua", scripts / "sub/deeper/b.lua",
                                     scripts / "empty.lua"));
    // This line is written at trace level and is captured only because SetUp lowers the level that
    // far.
    EXPECT_TRUE(twk_test::log_contains("Tarnwick:TRACE - Scanning Lua file \"" +
                                       (scripts / "a.lua").string() + "\""));
}

TEST_F(ScanSources, LuaFolderMissingIsEmptyAndOneBrokenScriptFailsAll) {
    const auto missing = twk::scan_lua_folder(dir.path() / "none");
    ASSERT_TRUE(missing.ok());
    EXPECT_THAT(missing.value(), IsEmpty());

    dir.write("Scripts/good.lua", binary_with("sim/lua/good/name"));
    // The link has the right extension but no target, so reading it fails with ENOENT.
    fs::create_symlink(dir.path() / "gone.lua", dir.path() / "Scripts/broken.lua");
    const auto failed = twk::scan_lua_folder(dir.path() / "Scripts");
    // One failing script turns the whole result into an error, so the names of good.lua are not
    // available either. The error text is the bare reason, without the path of the script.
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error_text(), std::error_code(ENOENT, std::system_category()).message());
}

} // namespace
