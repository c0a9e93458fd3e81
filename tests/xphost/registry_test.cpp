// The dataref registry: offered by name from 12.0.4 on, listing every dataref with its owner,
// and one coalesced added message per frame.
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/registry.h"

#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using CountFn = int (*)(void);
using ByIndexFn = void (*)(int, int, XPLMDataRef*);
using InfoFn = void (*)(XPLMDataRef, XPLMDataRefInfo_t*);

// The tests choose between a simulator with the registry and one without it by the version alone;
// the other options stay those of the bare host. On a host made this way they fetch the registry
// calls with XPLMFindSymbol, cast them to the pointer types above, and define datarefs directly
// through the host to see what is listed or announced.
xphost::HostOptions as_version(int version) {
    xphost::HostOptions options = xphost_test::bare_host();
    options.xp_version = version;
    return options;
}

struct VersionCase {
    int version;
    bool offered;
};

TEST(Registry, IsOfferedByNameAndAsAFeatureFrom1204On) {
    // 12003 and 12004 stand on either side of the limit, so a comparison that is off by one fails
    // here.
    for (const VersionCase c : {VersionCase{11550, false}, VersionCase{12003, false},
                                VersionCase{12004, true}, VersionCase{12100, true}}) {
        SCOPED_TRACE(c.version);
        xphost::Host host(as_version(c.version));
        for (const char* name :
             {"XPLMCountDataRefs", "XPLMGetDataRefsByIndex", "XPLMGetDataRefInfo"})
            EXPECT_EQ(XPLMFindSymbol(name) != nullptr, c.offered) << name;
        EXPECT_EQ(XPLMHasFeature("XPLM_WANTS_DATAREF_NOTIFICATIONS") != 0, c.offered);
        EXPECT_EQ(XPLMFindSymbol("XPLMNoSuchCall"), nullptr);
        // The host's other calls are found whatever the version.
        EXPECT_NE(XPLMFindSymbol("XPLMFindDataRef"), nullptr);
        EXPECT_EQ(XPLMFindSymbol(nullptr), nullptr);
    }
}

TEST(Registry, ListsEveryDatarefInOrderWithItsOwner) {
    xphost::Host host(as_version(12100));
    // The fake is there to give the second dataref an owner other than the simulator; the listing
    // works without the host having been started.
    const XPLMPluginID peer = host.plugins().add_fake({"Peer", "/p/peer.xpl", "test.peer", ""});
    host.datarefs().define("sim/own/value", xphost::DataType::Float, true);
    host.datarefs().define_accessor("peer/built_3_press", xplmType_Int, false, {}, peer);
    const auto count = reinterpret_cast<CountFn>(XPLMFindSymbol("XPLMCountDataRefs"));
    const auto by_index = reinterpret_cast<ByIndexFn>(XPLMFindSymbol("XPLMGetDataRefsByIndex"));
    const auto info = reinterpret_cast<InfoFn>(XPLMFindSymbol("XPLMGetDataRefInfo"));
    const int n = count();
    // The host may hold datarefs of its own before these two, so the checks count back from n. The
    // lower bound also keeps the index n - 2 valid.
    ASSERT_GE(n, 2);
    // Past the end the handles are null; the new ones come last.
    std::vector<XPLMDataRef> handles(static_cast<std::size_t>(n) + 2, nullptr);
    // This asks for two more than exist. If n were 10, slots 8 and 9 would hold the new datarefs
    // and slots 10 and 11 would stay null.
    by_index(0, n + 2, handles.data());
    EXPECT_EQ(handles[static_cast<std::size_t>(n)], nullptr);
    XPLMDataRefInfo_t own{};
    // The caller must set the size before the call, since the host fills in only a block whose
    // size it knows.
    own.structSize = sizeof(own);
    info(handles[static_cast<std::size_t>(n) - 2], &own);
    EXPECT_STREQ(own.name, "sim/own/value");
    EXPECT_EQ(own.type, xplmType_Float);
    EXPECT_EQ(own.writable, 1);
    EXPECT_EQ(own.owner, XPLM_PLUGIN_XPLANE);
    XPLMDataRefInfo_t built{};
    built.structSize = sizeof(built);
    info(handles[static_cast<std::size_t>(n) - 1], &built);
    EXPECT_STREQ(built.name, "peer/built_3_press");
    EXPECT_EQ(built.writable, 0);
    EXPECT_EQ(built.owner, peer);
    // A block of an unknown size, and a pointer that is no handle, are left alone.
    XPLMDataRefInfo_t small{};
    small.structSize = 4;
    info(handles[0], &small);
    // The block started out zeroed, so a name that is still null shows that the call did not fill
    // it in.
    EXPECT_EQ(small.name, nullptr);
    int not_a_handle = 0;
    XPLMDataRefInfo_t none{};
    none.structSize = sizeof(none);
    info(&not_a_handle, &none);
    EXPECT_EQ(none.name, nullptr);
}

TEST(Registry, TellsOfNewDatarefsOncePerFrameWithTheNewTotal) {
    xphost::Host host(as_version(12100));
    // The message carries the new total in the pointer argument itself. It is a number and not an
    // address, so it is cast back and never dereferenced.
    std::vector<std::intptr_t> totals;
    host.plugins().add_fake({"Listener", "/p/l.xpl", "test.listener", ""},
                            [&](XPLMPluginID from, int message, void* param) {
                                if (message == XPLM_MSG_DATAREFS_ADDED && from == 0)
                                    totals.push_back(reinterpret_cast<std::intptr_t>(param));
                            });
    host.start();
    host.run_frame();
    host.datarefs().define("a/one", xphost::DataType::Int, false);
    host.run_frame();
    // Without the feature enabled nothing is sent.
    EXPECT_TRUE(totals.empty());
    XPLMEnableFeature("XPLM_WANTS_DATAREF_NOTIFICATIONS", 1);
    host.datarefs().define("a/two", xphost::DataType::Int, false);
    host.datarefs().define("a/three", xphost::DataType::Int, false);
    // Two datarefs were defined since the last frame, yet this frame sends one message for both.
    // The next frame finds nothing new and must stay silent, so the list ends with one entry.
    host.run_frame();
    host.run_frame();
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0], host.datarefs().count());
    EXPECT_EQ(host.registry().messages_sent(), 1);
}

TEST(Registry, AnOldSimulatorSendsNoMessage) {
    xphost::Host host(as_version(11550));
    // The handler adds the result of a comparison, 0 or 1, so other messages, such as the
    // aircraft-loaded one at start, do not count.
    int messages = 0;
    host.plugins().add_fake(
        {"Listener", "/p/l.xpl", "test.listener", ""},
        [&](XPLMPluginID, int message, void*) { messages += message == XPLM_MSG_DATAREFS_ADDED; });
    host.start();
    // The feature is not offered at 11550, so this request must have no effect; the last check
    // confirms that it stays off.
    XPLMEnableFeature("XPLM_WANTS_DATAREF_NOTIFICATIONS", 1);
    host.run_frame();
    host.datarefs().define("a/one", xphost::DataType::Int, false);
    host.run_frame();
    EXPECT_EQ(messages, 0);
    EXPECT_FALSE(host.plugins().is_feature_enabled("XPLM_WANTS_DATAREF_NOTIFICATIONS"));
}

} // namespace
