// The world: list types, the made demo world, the real lists, paths and the user's aircraft.
#include "xphost/demo/make_world.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/world.h"

#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using xphost::DataType;

// Binary mode keeps every byte as stored, embedded NULs included, which the search of the
// executable relies on. A file that cannot be opened reads as an empty string.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One type column and what parsing it must give; type and size are compared only when ok is true,
// so the rejected rows hold fillers.
struct TypeCase {
    const char* column;
    bool ok;
    DataType type;
    int size;
};

TEST(World, ReadsEveryListTypeColumn) {
    // Scalars have size 0 and the dimensions of an array are multiplied: float[56][2][2] gives 56
    // * 2 * 2 = 224. An empty byte[] counts as 256 bytes, while double[2] is refused although a
    // plain double is accepted.
    const TypeCase cases[] = {
        {"int", true, DataType::Int, 0},
        {"float", true, DataType::Float, 0},
        {"double", true, DataType::Double, 0},
        {"int[8]", true, DataType::IntArray, 8},
        {"float[56][2][2]", true, DataType::FloatArray, 224},
        {"byte[40]", true, DataType::Bytes, 40},
        {"byte[]", true, DataType::Bytes, 256},
        {"double[2]", false, DataType::Int, 0},
        {"byte", false, DataType::Int, 0},
        {"float[x]", false, DataType::Int, 0},
        {"float[3", false, DataType::Int, 0},
        {"string", false, DataType::Int, 0},
    };
    for (const TypeCase& c : cases) {
        auto t = xphost::parse_dataref_type(c.column);
        // Fatal on a mismatch, so the lines below never read through an empty optional.
        ASSERT_EQ(t.has_value(), c.ok) << c.column;
        if (c.ok) {
            EXPECT_EQ(t->type, c.type) << c.column;
            EXPECT_EQ(t->array_size, c.size) << c.column;
        }
    }
    auto line = xphost::parse_dataref_line("sim/a/b\tfloat[4]\ty\tunits\tSomething\tDEPRECATED");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->name, "sim/a/b");
    EXPECT_TRUE(line->writable);
    // A line without tab-separated columns, such as a list's heading, yields no entry.
    EXPECT_FALSE(xphost::parse_dataref_line("2 1210 Fri Apr 17 17:19:01 2026"));
}

// Each test gets a new fixture object, so it has its own folder and may change the files in it
// without affecting the others.
class MadeWorld : public ::testing::Test {
protected:
    // make_world returns an error text, empty on success. A fatal failure here keeps the test body
    // from running on a half-made world.
    void SetUp() override { ASSERT_EQ(xphost::make_world({dir.path(), {}, {}}), ""); }
    xphost_test::TempDir dir;
};

TEST_F(MadeWorld, DefinesListedAndUnlistedNamesAndHidesSomeInTheExecutable) {
    xphost::Host host({.world_dir = dir.path()});
    XPLMDataRef tail = XPLMFindDataRef("sim/aircraft/view/acf_tailnum");
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(XPLMGetDataRefTypes(tail), xplmType_Data);
    // A null buffer asks for the array's length instead of copying: 40 bytes.
    EXPECT_EQ(XPLMGetDatab(tail, nullptr, 0, 0), 40);
    EXPECT_FALSE(XPLMCanWriteDataRef(XPLMFindDataRef("sim/flightmodel/position/latitude")));
    EXPECT_NE(XPLMFindCommand("sim/operation/pause_toggle"), nullptr);
    EXPECT_GT(host.datarefs().names().size(), 200u);

    const std::string unlisted = "sim/cockpit2/gauges/indicators/total_energy_fpm";
    EXPECT_NE(XPLMFindDataRef(unlisted.c_str()), nullptr);
    EXPECT_NE(XPLMFindCommand("sim/operation/dump_texture_usage"), nullptr);
    // The host defines the name although the list lacks it, so it cannot have come from
    // DataRefs.txt.
    EXPECT_EQ(read_all(dir.path() / "Resources/plugins/DataRefs.txt").find(unlisted),
              std::string::npos);
    const std::string exe = read_all(dir.path() / "X-Plane-x86_64");
    // The terminating NUL is part of the search, so a longer name that merely begins with this one
    // does not match.
    EXPECT_NE(exe.find(unlisted + '\0'), std::string::npos);
    EXPECT_EQ(exe.find("sim/weather/demo/unfindable"), std::string::npos);
}

// A FIFO opened for reading would wait for a writer forever; the host skips it and says so.
TEST_F(MadeWorld, AFifoInPlaceOfAListIsSkippedWithoutWaiting) {
    const fs::path commands = dir.path() / "Resources/plugins/Commands.txt";
    // mkfifo fails on a path that exists, so the list has to go first.
    fs::remove(commands);
    ASSERT_EQ(::mkfifo(commands.c_str(), 0600), 0);
    // The async policy forces a separate thread; a deferred task would not start until get(), and
    // the timed wait below would measure nothing.
    auto loaded = std::async(std::launch::async, [&] {
        xphost::Host host({.world_dir = dir.path()});
        // Both answers are collected while the host is alive, as it is destroyed when the lambda
        // returns. The dataref shows that the other list still loads.
        return std::pair{XPLMFindDataRef("sim/flightmodel/position/latitude") != nullptr,
                         host.log_contains("xphost: list file " + commands.string() +
                                           " is not a regular file, skipped")};
    });
    // The future's destructor waits for its thread, so returning while the open is still blocked
    // would hang the test instead of failing it.
    if (loaded.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Unblock the waiting open so the test can end.
        std::ofstream(commands) << "";
        FAIL() << "the host waited on the FIFO";
    }
    const auto [datarefs_defined, logged] = loaded.get();
    EXPECT_TRUE(datarefs_defined);
    EXPECT_TRUE(logged);
}

TEST_F(MadeWorld, AnimatedValuesChangeEveryFrame) {
    xphost::Host host({.world_dir = dir.path()});
    XPLMDataRef n1 = XPLMFindDataRef("sim/flightmodel/engine/ENGN_N1_");
    XPLMDataRef lat = XPLMFindDataRef("sim/flightmodel/position/latitude");
    float before[2], after[2];
    XPLMGetDatavf(n1, before, 0, 2);
    const double lat_before = XPLMGetDatad(lat);
    host.run_frame();
    XPLMGetDatavf(n1, after, 0, 2);
    EXPECT_NE(before[0], after[0]);
    EXPECT_NE(lat_before, XPLMGetDatad(lat));
    // The dataref and the SDK call must report the same clock, hence an exact comparison of
    // floats.
    EXPECT_EQ(XPLMGetDataf(XPLMFindDataRef("sim/time/total_running_time_sec")),
              XPLMGetElapsedTime());
}

TEST_F(MadeWorld, PathsAndTheUsersAircraft) {
    xphost::Host host({.world_dir = dir.path()});
    // The SDK's path calls take no buffer size, so the caller must provide enough room.
    char system[512], prefs[512], file[512], path[512];
    XPLMGetSystemPath(system);
    XPLMGetPrefsPath(prefs);
    EXPECT_EQ(std::string(system), fs::absolute(dir.path()).string() + "/");
    EXPECT_EQ(std::string(prefs), std::string(system) + "Output/preferences/Set X-Plane.prf");
    EXPECT_STREQ(XPLMGetDirectorySeparator(), "/");
    XPLMGetNthAircraftModel(0, file, path);
    EXPECT_STREQ(file, "Demo.acf");
    EXPECT_EQ(std::string(path), std::string(system) + "Aircraft/Demo/Demo.acf");
    // Both outputs may be null; the check is that the call returns.
    XPLMGetNthAircraftModel(0, nullptr, nullptr);

    std::vector<std::intptr_t> params;
    // Added before start() so that it sees the first aircraft message. It keeps the parameter,
    // which is the aircraft's index, 0 for the user's own.
    host.plugins().add_fake({"watcher", "/p/w.xpl", "test.watcher", ""},
                            [&](XPLMPluginID from, int msg, void* param) {
                                if (msg == XPLM_MSG_PLANE_LOADED && from == XPLM_PLUGIN_XPLANE)
                                    params.push_back(reinterpret_cast<std::intptr_t>(param));
                            });
    host.start();
    // The user's aircraft loads once the plug-ins are enabled, as the next one does.
    EXPECT_EQ(params, std::vector<std::intptr_t>{0});
    XPLMSetUsersAircraft("Aircraft/Other/Other.acf");
    // The second message arrives during the call, with no frame run in between. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(params, (std::vector<std::intptr_t>{0, 0}));
    XPLMGetNthAircraftModel(0, file, path);
    EXPECT_STREQ(file, "Other.acf");

    // These bytes are not valid UTF-8; the path must come back byte for byte.
    host.world().set_reported_system_path("/tmp/\xff\xfe/");
    XPLMGetSystemPath(system);
    EXPECT_STREQ(system, "/tmp/\xff\xfe/");
}

// Needs the real simulator lists (TWK_SHARED_DATA_DIR/xp12); skipped without them.
TEST(RealLists, ImportsTheSimulatorsLists) {
    const fs::path lists = fs::path(TWK_SHARED_DATA_DIR) / "xp12";
    if (!fs::exists(lists / "DataRefs.txt"))
        GTEST_SKIP() << "needs the real lists in " << lists;
    xphost_test::TempDir dir;
    // The second member names the folder to take lists from, left empty by the MadeWorld fixture.
    ASSERT_EQ(xphost::make_world({dir.path(), lists, {}}), "");
    xphost::Host host({.world_dir = dir.path()});
    // Lower bounds rather than exact counts, so lists of somewhat different length still pass.
    EXPECT_GT(host.datarefs().names().size(), 5000u);
    EXPECT_GT(host.commands().names().size(), 3000u);
    XPLMDataRef viewport = XPLMFindDataRef("sim/graphics/view/viewport");
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(XPLMGetDatavi(viewport, nullptr, 0, 0), 4);
    XPLMDataRef table = XPLMFindDataRef("sim/airfoils/afl_clB");
    ASSERT_NE(table, nullptr);
    // All dimensions are flattened into one length, 224, as in the type column test.
    EXPECT_EQ(XPLMGetDatavf(table, nullptr, 0, 0), 56 * 2 * 2);
    EXPECT_NE(XPLMFindCommand("sim/operation/quit"), nullptr);
}

} // namespace
