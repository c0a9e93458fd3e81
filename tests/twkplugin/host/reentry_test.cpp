// A peer plug-in that calls back into us from every call we make into it: its dataref reads and
// writes, its command handler and the search callback we call it with.
#include "kolv/src/sim/xplm_scope.h"
#include "tests/twkplugin/host/plugin_host.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkcommon/src/search/searcher.h"
#include "twkplugin/src/search_api.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using twk_test::PluginHost;
using Names = std::vector<std::string>;

constexpr const char* TWK_SIGNATURE = "com.hollin.tarnwick";

struct Collected {
    std::vector<std::string> names;
    // Run for every name the search hands back, inside the search.
    std::function<void(const std::string&)> on_name;
};

void collect(void* refcon, const char* name) {
    auto* c = static_cast<Collected*>(refcon);
    c->names.emplace_back(name);
    if (c->on_name)
        c->on_name(c->names.back());
}

// Sends a search as the current plug-in; the names that came back, or nothing when rejected.
std::vector<std::string> search(XPLMPluginID to, std::uint32_t flags, const char* terms,
                                std::function<void(const std::string&)> on_name = {}) {
    Collected collected{{}, std::move(on_name)};
    twk::SearchRequest request{40, flags, &collected, collect, terms, 0};
    XPLMSendMessageToPlugin(to, twk::MSG_SEARCH, &request);
    std::sort(collected.names.begin(), collected.names.end());
    return collected.names;
}

void register_name(XPLMPluginID to, const std::string& name) {
    XPLMSendMessageToPlugin(to, twk::MSG_ADD_DATAREF, const_cast<char*>(name.c_str()));
}

// What the peer does whenever we call into it: registers a new name of its own (a dataref and
// a command take turns), fires the command we watch, and searches, registering another name from
// inside the search's callback and searching again from there.
class Peer {
public:
    Peer(xphost::Host& host, XPLMPluginID id) : host_(host), id_(id) {
        command_ = host_.commands().create("peer/cmd", "peer command");
        host_.datarefs().define("peer/from_search", xphost::DataType::Int, false);
    }

    void call_back(XPLMPluginID to) {
        if (depth_ > 0 || next_ >= LIMIT)
            return;
        ++depth_;
        ++call_backs;
        const std::string name = "peer/new/" + std::to_string(next_++);
        if (next_ % 2 == 0)
            host_.datarefs().define(name, xphost::DataType::Float, true);
        else
            host_.commands().create(name, "peer command");
        register_name(to, name);
        register_name(to, "peer/cmd");
        XPLMCommandOnce(command_);
        search(to, 0x3, "peer", [&](const std::string&) {
            if (inner_searches_++ % 16 == 0) {
                register_name(to, "peer/from_search");
                search(to, 0x1, "peer/new");
            }
        });
        --depth_;
    }

    XPLMPluginID id() const { return id_; }
    int call_backs = 0;
    static constexpr int LIMIT = 400;

private:
    xphost::Host& host_;
    XPLMPluginID id_;
    XPLMCommandRef command_ = nullptr;
    int next_ = 0;
    int depth_ = 0;
    int inner_searches_ = 0;
};

// Every name the peer registered resolved to one record, and the command it fired is seen as
// changed.
void expect_everything_resolved_once(XPLMPluginID to, const Peer& peer) {
    const auto names = search(to, 0x3, "peer/");
    EXPECT_TRUE(std::adjacent_find(names.begin(), names.end()) == names.end());
    EXPECT_GE(names.size(), static_cast<std::size_t>(peer.call_backs) + 2);
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "peer/from_search"));
    EXPECT_EQ(search(to, 0x2 | 0x200, "peer/cmd"), Names{"peer/cmd"});
}

// The read callbacks of the peer's datarefs call back while the plug-in reads values, both when
// a name is first resolved and in the frames after, with values read every frame.
TEST(Reentry, PeerCallingBackFromItsReadsInTheRunningPlugIn) {
    PluginHost world(R"({"update_rate": 0})");
    auto& host = world.make_host();
    const XPLMPluginID peer_id = host.plugins().add_fake({"Peer", "/peer.xpl", "test.peer", ""});
    Peer peer(host, peer_id);
    for (int i = 0; i < 8; ++i) {
        xphost::Accessors a;
        a.read_float = [&peer] {
            peer.call_back(XPLMFindPluginBySignature(TWK_SIGNATURE));
            return 1.0f;
        };
        host.datarefs().define_accessor("peer/reader/" + std::to_string(i), xplmType_Float, false,
                                        a, peer_id);
    }
    const XPLMPluginID twk = world.start();
    host.call_as(peer_id, [&] {
        for (int i = 0; i < 8; ++i)
            register_name(twk, "peer/reader/" + std::to_string(i));
    });
    EXPECT_GT(peer.call_backs, 0);
    const int after_start = peer.call_backs;
    host.run_frames(20);
    EXPECT_GT(peer.call_backs, after_start);
    host.call_as(peer_id, [&] { expect_everything_resolved_once(twk, peer); });
    world.stop();
}

// The plug-in's collection behind a stand-in plug-in of its own, so that a test can make it
// write values and fire commands the way its windows do, inside the host's callbacks.
class ReentryHarness : public ::testing::Test {
protected:
    PluginHost world;
    xphost::Host& host = world.make_host();
    kolv::sim::XplmScope sdk;
    std::shared_ptr<twk::RefRecords> refs = std::make_shared<twk::RefRecords>();
    XPLMPluginID twk_id =
        host.plugins().add_fake({"Tarnwick", "/twk.xpl", TWK_SIGNATURE, ""},
                                [this](XPLMPluginID from, int message, void* param) {
                                    twk::custom_message(from, message, param, *refs);
                                });
    XPLMPluginID peer_id = host.plugins().add_fake({"Peer", "/peer.xpl", "test.peer", ""});
    Peer peer{host, peer_id};

    void SetUp() override { host.start(); }

    std::shared_ptr<twk::RefRecord> record(const std::string& name) {
        for (const auto& r : refs->get_refs())
            if (r->get_name() == name)
                return r;
        return nullptr;
    }
};

TEST_F(ReentryHarness, PeerCallingBackFromItsWriteCallbacks) {
    xphost::Accessors a;
    a.read_floats = [](float* out, int, int max) {
        if (out == nullptr)
            return 4;
        std::fill(out, out + std::min(max, 4), 0.0f);
        return std::min(max, 4);
    };
    a.write_float = [this](float) { peer.call_back(twk_id); };
    a.write_floats = [this](const float*, int, int) { peer.call_back(twk_id); };
    host.datarefs().define_accessor("peer/target", xplmType_Float, true, a, peer_id);
    xphost::Accessors array = a;
    host.datarefs().define_accessor("peer/array", xplmType_FloatArray, true, array, peer_id);
    host.call_as(twk_id, [&] {
        refs->add(Names{"peer/target", "peer/array"}, twk::RefSource::Plugin);
        for (int i = 0; i < 20; ++i) {
            // What the value editor does: write, then read again at once.
            ASSERT_TRUE(record("peer/target")->set_value("2", std::nullopt));
            ASSERT_TRUE(record("peer/array")->set_value("3", 1));
            refs->update();
        }
    });
    host.call_as(peer_id, [&] { expect_everything_resolved_once(twk_id, peer); });
}

int peer_handler(XPLMCommandRef, XPLMCommandPhase, void* refcon) {
    (*static_cast<std::function<void()>*>(refcon))();
    return 1;
}

TEST_F(ReentryHarness, PeerCallingBackFromItsCommandHandler) {
    const XPLMCommandRef button = host.commands().create("peer/button", "a button");
    std::function<void()> handler = [this] { peer.call_back(twk_id); };
    host.call_as(peer_id, [&] { XPLMRegisterCommandHandler(button, peer_handler, 0, &handler); });
    host.call_as(twk_id, [&] {
        refs->add(Names{"peer/button"}, twk::RefSource::Plugin);
        for (int i = 0; i < 10; ++i) {
            // What the command window's buttons do.
            record("peer/button")->get_value().get_command_once_action()();
            record("peer/button")->get_value().get_command_begin_action()();
            record("peer/button")->get_value().get_command_end_action()();
        }
    });
    host.run_frame();
    host.call_as(twk_id, [&] { refs->update(); });
    host.call_as(peer_id, [&] { expect_everything_resolved_once(twk_id, peer); });
    host.call_as(peer_id, [&] { XPLMUnregisterCommandHandler(button, peer_handler, 0, &handler); });
}

// The search callback registers and searches again while the search walks its results; a
// registration message arrives while the collection reads for another one.
TEST_F(ReentryHarness, PeerCallingBackFromSearchResultsAndMessages) {
    for (int i = 0; i < 30; ++i)
        host.datarefs().define("peer/value/" + std::to_string(i), xphost::DataType::Int, false);
    host.call_as(peer_id, [&] {
        for (int i = 0; i < 30; ++i)
            register_name(twk_id, "peer/value/" + std::to_string(i));
        int n = 0;
        search(twk_id, 0x3, "peer/value", [&](const std::string&) {
            peer.call_back(twk_id);
            register_name(twk_id, "peer/value/" + std::to_string(n++));
        });
        expect_everything_resolved_once(twk_id, peer);
    });
}

} // namespace
