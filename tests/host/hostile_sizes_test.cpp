// Sizes no real simulator has, from files and peers, inside the running plug-in.
#include "tests/host/plugin_host.h"
#include "twkplugin/src/search_api.h"
#include "xphost/src/datarefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using twk_test::PluginHost;

// The refcon is the caller's vector. Each name is copied into a string, so the result does not
// depend on how long the plug-in keeps the pointer valid.
void collect(void* refcon, const char* name) {
    static_cast<std::vector<std::string>*>(refcon)->emplace_back(name);
}

// The request and the vector live on this stack frame, which is enough because sending a message
// returns only after the receiver has handled it.
std::vector<std::string> search(XPLMPluginID to, const char* terms) {
    std::vector<std::string> names;
    twk::SearchRequest request{40, 0x3, &names, collect, terms, 0};
    XPLMSendMessageToPlugin(to, twk::MSG_SEARCH, &request);
    return names;
}

// A last-run list holding one huge line: the name is refused with a log line, the names around
// it still resolve. A peer array claiming 2^31 elements is read only to its prefix.
TEST(HostileSizes, AHugeListLineIsRefusedAndAHugeArrayReadToItsPrefix) {
    PluginHost world(R"({"debug_mode": true})");
    auto& host = world.make_host();
    host.datarefs().define("list/before", xphost::DataType::Int, false);
    host.datarefs().define("list/after", xphost::DataType::Int, false);
    // 2 << 20 is 2,097,152 characters, far over the limit of 4096 bytes. The dataref defined from
    // its first 5000 characters is over the limit too.
    const std::string huge(2 << 20, 'x');
    host.datarefs().define(huge.substr(0, 5000), xphost::DataType::Int, false);
    twk_test::write_file(world.prefs_dir() / "twk_last_run_datarefs.txt",
                         "list/before\n" + huge + "\nlist/after\n");
    int largest_ask = 0;
    xphost::Accessors claims;
    // A null buffer asks for the element count, and the answer is the largest int, 2,147,483,647.
    // Any other call records how many elements were asked for and returns 0, leaving the buffer
    // untouched.
    claims.read_floats = [&](float* out, int, int max) {
        if (out == nullptr)
            return std::numeric_limits<int>::max();
        largest_ask = std::max(largest_ask, max);
        return 0;
    };
    const XPLMPluginID peer = host.plugins().add_fake({"Peer", "/peer.xpl", "test.peer", ""});
    host.datarefs().define_accessor("peer/huge", xplmType_FloatArray, false, claims, peer);
    const XPLMPluginID twk = world.start();

    // The loop also ends when the time is up, so the log line is checked again after it.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!host.log_contains("Refused 1 names longer than 4096 bytes from source ListFile") &&
           std::chrono::steady_clock::now() < end) {
        host.run_frame();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(host.log_contains(
        "Tarnwick:WARN - Refused 1 names longer than 4096 bytes from source ListFile"));
    host.run_frames(2);
    host.call_as(peer, [&] {
        EXPECT_EQ(search(twk, "list/"), (std::vector<std::string>{"list/after", "list/before"}));
        const char* name = "peer/huge";
        XPLMSendMessageToPlugin(twk, twk::MSG_ADD_DATAREF, const_cast<char*>(name));
        // The name is searched right after the message with no frame between, so registration has
        // to take effect inside the message call.
        EXPECT_EQ(search(twk, "peer/huge"), std::vector<std::string>{"peer/huge"});
    });
    host.run_frames(3);
    // Equality checks two things: the array really was read, and no read asked for more than 4096
    // elements, whatever size the peer claimed.
    EXPECT_EQ(largest_ask, 4096);
    world.stop();
}

} // namespace
