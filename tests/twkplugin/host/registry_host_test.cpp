// The simulator's dataref registry seen from the plug-in: names another plug-in builds at run
// time are found on 12.x and saved; on 11.x the same plug-in runs without it; hostile registries.
#include "kolv/src/xplog.h"
#include "tests/twkplugin/host/plugin_host.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/dataref_registry.h"
#include "twkplugin/src/search_api.h"
#include "xphost/src/sim/datarefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using twk_test::PluginHost;

// Names no file holds: a prefix, a number and a suffix, put together while the peer runs.
std::vector<std::string> built_names(const char* prefix, int count) {
    // For example, the prefix "builder/late_" with a count of 3 gives builder/late_0_press,
    // builder/late_1_press and builder/late_2_press.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(prefix) + std::to_string(i) + "_press");
    return names;
}

// Frames until the log holds the text (the scan runs on its own thread).
bool run_until_logged(xphost::Host& host, const std::string& text, int max_frames = 3000) {
    // The log is checked before each frame, so text that is already there costs no frame. Older
    // lines match too, so a caller needs text that only the awaited event writes.
    for (int i = 0; i < max_frames; ++i) {
        if (host.log_contains(text))
            return true;
        host.run_frame();
        // Frames alone could run through faster than the scan thread works; the pause gives it at
        // least about three seconds over 3000 frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Catches text written during the last frame, which the loop no longer checks.
    return host.log_contains(text);
}

std::string last_run_datarefs(const PluginHost& world) {
    // Call this after the host has stopped, so that the list read is the one saved for the
    // finished run.
    return twk_test::read_file(world.prefs_dir() / "twk_last_run_datarefs.txt");
}

TEST(RegistryInHost, NamesBuiltAtRunTimeAreFoundThroughTheRegistryAndSaved) {
    PluginHost world;
    xphost::Host& host = world.make_host(12100);
    const XPLMPluginID peer = host.plugins().add_fake({"Builder", "/p/b.xpl", "test.builder", ""});
    // These 40 exist before the plug-in starts, so its first reading of the registry has to find
    // them.
    for (const std::string& name : built_names("builder/engine_", 40))
        host.datarefs().define_accessor(name, xplmType_Float, true, {}, peer);
    world.start();
    // The first reading must be over before more names are defined, or the late ones could be read
    // along with the first 40 and the count of 3 below would not hold.
    ASSERT_TRUE(run_until_logged(host, "Dataref registry: read"));
    EXPECT_TRUE(host.plugins().is_feature_enabled("XPLM_WANTS_DATAREF_NOTIFICATIONS"));

    // Names published later arrive with the added message; only they are read.
    for (const std::string& name : built_names("builder/late_", 3))
        host.datarefs().define_accessor(name, xplmType_Int, false, {}, peer);
    // The exact numbers matter: reading the whole registry again would report more than 3 entries.
    ASSERT_TRUE(run_until_logged(host, "read 3 entries, 3 new records"));
    world.stop();

    const std::string saved = last_run_datarefs(world);
    // The trailing newline makes the match end where the saved name ends.
    for (const std::string& name : built_names("builder/engine_", 40))
        EXPECT_NE(saved.find(name + "\n"), std::string::npos) << name;
    EXPECT_NE(saved.find("builder/late_2_press\n"), std::string::npos);
}

TEST(RegistryInHost, AnOlderSimulatorRunsTheSamePluginWithoutIt) {
    PluginHost world(R"({"debug_mode": true})");
    xphost::Host& host = world.make_host(11550);
    const XPLMPluginID peer = host.plugins().add_fake({"Builder", "/p/b.xpl", "test.builder", ""});
    for (const std::string& name : built_names("builder/engine_", 5))
        host.datarefs().define_accessor(name, xplmType_Float, true, {}, peer);
    world.start();
    // Waits until the scan has reported a source, so the plug-in is known to work normally without
    // a registry before the message is sent.
    ASSERT_TRUE(run_until_logged(host, "refs in source TWKInternalList"));
    EXPECT_TRUE(host.log_contains("The simulator has no dataref registry"));
    // Registration by message still finds what the registry would have.
    host.call_as(peer, [&] {
        // The SDK takes the message parameter as a plain void pointer, hence the cast of a
        // constant string.
        XPLMSendMessageToPlugin(world.id(), twk::MSG_ADD_DATAREF,
                                const_cast<char*>("builder/engine_3_press"));
    });
    host.run_frames(3);
    world.stop();
    const std::string saved = last_run_datarefs(world);
    EXPECT_NE(saved.find("builder/engine_3_press\n"), std::string::npos);
    // engine_0 exists just as engine_3 does but was not registered, so its absence shows that the
    // message alone brought engine_3 in.
    EXPECT_EQ(saved.find("builder/engine_0_press\n"), std::string::npos);
    EXPECT_FALSE(host.log_contains("Dataref registry: read"));
}

// A registry that says more than it gives: the count is 600, handles exist for the first 300,
// and among those are null names, names that are not UTF-8 and owners that are no plug-in.
struct HostileRegistry {
    // The three vectors run in parallel: index i in each describes one entry. They are static
    // because the calls below get no object to work on, so their contents carry over between tests
    // and each test must refill them before it reads.
    static inline std::vector<XPLMDataRef> handles;
    static inline std::vector<const char*> names;
    static inline std::vector<XPLMPluginID> owners;
    // Kept apart from the number of handles, so that a test can report more entries than it can
    // hand out.
    static inline int reported = 0;

    static int count() { return reported; }
    static void by_index(int offset, int count, XPLMDataRef* out) {
        // Every requested slot is written, with null past the last handle. With 300 handles,
        // offset 256 and count 256, the first 44 slots get handles and the other 212 get null.
        for (int i = 0; i < count; ++i) {
            const auto index = static_cast<std::size_t>(offset + i);
            out[i] = index < handles.size() ? handles[index] : nullptr;
        }
    }
    static void info(kolv::sim::DataRef ref, kolv::sim::DatarefInfo* out) {
        // An unknown handle leaves the output untouched. The name is handed out as a bare pointer,
        // so the strings behind it must outlive the reading.
        for (std::size_t i = 0; i < handles.size(); ++i)
            if (handles[i] == ref) {
                out->name = names[i];
                out->owner = owners[i];
                out->type = xplmType_Int;
            }
    }
    static kolv::sim::RegistryCalls calls() { return {count, by_index, info}; }
};

// The started plug-in has its own registry reader. This test runs a second one on the false calls
// with its own records, so the two do not mix.
TEST(RegistryInHost, AHostileRegistryIsReadAsFarAsItMakesSense) {
    PluginHost world;
    xphost::Host& host = world.make_host(12100);
    world.start();
    // The bytes ff and fe never occur in valid UTF-8.
    static const char* const INVALID = "bad/\xff\xfe/name";
    std::vector<std::string> kept;
    HostileRegistry::handles.clear();
    HostileRegistry::names.clear();
    HostileRegistry::owners.clear();
    // Static, and not resized after this, because names keeps pointers into these strings.
    static std::vector<std::string> storage = built_names("hostile/value_", 300);
    for (std::size_t i = 0; i < storage.size(); ++i) {
        HostileRegistry::handles.push_back(
            host.datarefs().define(storage[i], xphost::DataType::Int, false));
        // Of the indices 0 to 299, six give a remainder of 7 (7, 57 and so on up to 257) and six
        // give 9, so 12 entries are skipped and 288 kept.
        const bool null_name = i % 50 == 7;
        const bool invalid = i % 50 == 9;
        HostileRegistry::names.push_back(null_name ? nullptr
                                         : invalid ? INVALID
                                                   : storage[i].c_str());
        // Even entries belong to the simulator and odd ones to an id that no plug-in has. The
        // skipped entries are all odd, so 150 of the kept ones have a real owner and 138 do not.
        HostileRegistry::owners.push_back(i % 2 == 0 ? XPLM_PLUGIN_XPLANE : 4242);
        if (!null_name && !invalid)
            kept.push_back(storage[i]);
    }
    HostileRegistry::reported = 600;

    twk::RefRecords refs;
    twk::DatarefRegistry registry(HostileRegistry::calls());
    registry.start();
    int rounds = 0;
    host.call_as(world.id(), [&] {
        // The limit on rounds turns a reader that never finishes into a failed check instead of a
        // hang.
        while (registry.reading() && rounds < 100) {
            registry.run_slice(refs);
            ++rounds;
        }
    });
    EXPECT_FALSE(registry.reading());
    EXPECT_LT(rounds, 100);
    EXPECT_EQ(refs.get_refs().size(), kept.size());
    for (const auto& record : refs.get_refs()) {
        EXPECT_EQ(record->get_source(), twk::RefSource::Registry);
        // Owners that name no plug-in leave the record without one.
        if (const twk::RefInfo* info = record->get_info()) {
            EXPECT_EQ(info->owner, "X-Plane");
        }
    }
    // Index 512 rather than 300, because a chunk that is only partly null is still used; reading
    // ends at the first chunk with no handle in it.
    EXPECT_TRUE(host.log_contains("reported 600 datarefs but gave none from index 512 on"));
    EXPECT_TRUE(host.log_contains("6 null names, 6 names not UTF-8 (skipped)"));
    EXPECT_TRUE(host.log_contains("owners that name no plug-in (kept without owner)"));

    // A report of more datarefs later reads on from where the handles ran out.
    HostileRegistry::reported = 700;
    // Reading had ended, so this shows that giving up on empty handles is not final.
    registry.note_added();
    EXPECT_TRUE(registry.reading());
}

TEST(RegistryInHost, NamesFoundEarlierLearnTheirOwnerAndKeepOneTheyHave) {
    PluginHost world;
    xphost::Host& host = world.make_host(12100);
    world.start();
    static std::vector<std::string> storage = built_names("owned/value_", 4);
    HostileRegistry::handles.clear();
    HostileRegistry::names.clear();
    for (const std::string& name : storage) {
        HostileRegistry::handles.push_back(
            host.datarefs().define(name, xphost::DataType::Int, false));
        HostileRegistry::names.push_back(name.c_str());
    }
    // The registry names the simulator as owner of all four, so a record that ends up with another
    // owner must have kept it from before.
    HostileRegistry::owners.assign(storage.size(), XPLM_PLUGIN_XPLANE);
    HostileRegistry::reported = static_cast<int>(storage.size());

    twk::RefRecords refs;
    twk::DatarefRegistry registry(HostileRegistry::calls());
    host.call_as(world.id(), [&] {
        // Two names come from the simulator's list first, one of them with an owner already.
        const auto listed =
            refs.add(std::vector<std::string>{storage[1], storage[2]}, twk::RefSource::Xplane);
        // Guards the index below. A failed assertion here leaves only the lambda, and the size
        // check after it then stops the test.
        ASSERT_EQ(listed.size(), 2u);
        // listed[1] is the record of storage[2]. Its info starts from nothing and holds just the
        // owner.
        listed[1]->set_info(twk::REF_INFO_POOL.with_owner(nullptr, "Builder"));
        // Reading starts after the two names are in, so the registry meets two known names and two
        // new ones.
        registry.start();
        while (registry.reading())
            registry.run_slice(refs);
    });
    // Four records and not six: a name that is already known gets no second record from the
    // registry.
    ASSERT_EQ(refs.get_refs().size(), storage.size());
    for (const auto& record : refs.get_refs()) {
        SCOPED_TRACE(record->get_name());
        ASSERT_NE(record->get_info(), nullptr);
        // value_1 had no owner and learns it from the registry, value_0 and value_3 are new and
        // get it the same way, and value_2 keeps Builder.
        EXPECT_EQ(record->get_info()->owner,
                  record->get_name() == storage[2] ? "Builder" : "X-Plane");
    }
}

TEST(RegistryInHost, ASliceReadsOneChunkAtLeastAndStopsWhenItsTimeIsUp) {
    PluginHost world;
    xphost::Host& host = world.make_host(12100);
    world.start();
    HostileRegistry::handles.assign(
        1, host.datarefs().define("one/value", xphost::DataType::Int, false));
    HostileRegistry::names.assign(1, "one/value");
    HostileRegistry::owners.assign(1, XPLM_PLUGIN_XPLANE);
    // Every index answers with the one handle: a registry of 100,000 entries.
    HostileRegistry::reported = 100000;
    kolv::sim::RegistryCalls calls = HostileRegistry::calls();
    // The usual by_index would give null from index 1 on and end the reading early, so this copy
    // of the calls repeats the one handle for every index.
    calls.by_index = [](int, int count, XPLMDataRef* out) {
        for (int i = 0; i < count; ++i)
            out[i] = HostileRegistry::handles[0];
    };
    twk::RefRecords refs;
    twk::DatarefRegistry registry(calls);
    registry.start();
    // With no time at all a slice must still read one chunk, or a caller short of time would never
    // get through the registry.
    const int read =
        host.call_as(world.id(), [&] { return registry.run_slice(refs, std::chrono::seconds(0)); });
    EXPECT_EQ(read, twk::DatarefRegistry::CHUNK);
    // One chunk is less than the 100,000 reported, so the reader must remember that there is more
    // to do.
    EXPECT_TRUE(registry.reading());
}

} // namespace

namespace {

// DataRefs.txt's columns reach every dataref record of a listed name, whatever found it, and
// an owner the registry gave stays.
TEST(ListedInfoAttacher, GivesListedRecordsTheirColumnsAndKeepsOwners) {
    PluginHost world;
    xphost::Host& host = world.make_host(12100);
    world.start();
    for (const char* name : {"sim/listed/a", "sim/listed/b", "sim/unlisted/c", "sim/listed/late"})
        host.datarefs().define(name, xphost::DataType::Float, true);
    auto listed = std::make_shared<twk::ListedInfo>();
    // The pool hands out pointers, so the checks below can compare addresses and prove that a
    // record shares the table's entry.
    const twk::RefInfo* a = twk::REF_INFO_POOL.make({"float", "feet", "Altitude", {}, true});
    const twk::RefInfo* b = twk::REF_INFO_POOL.make({"float", "kg", "Mass", {}, false});
    listed->emplace("sim/listed/a", a);
    listed->emplace("sim/listed/b", b);
    listed->emplace("sim/listed/late", a);
    twk::RefRecords refs;
    twk::ListedInfoAttacher attacher;
    host.call_as(world.id(), [&] {
        const std::string first[] = {"sim/listed/a", "sim/listed/b", "sim/unlisted/c"};
        const auto made = refs.add(first, twk::RefSource::Plugin);
        // This record has an owner but no columns before the attacher sees it, so the columns have
        // to be merged in rather than put in its place.
        made[1]->set_info(twk::REF_INFO_POOL.with_owner(nullptr, "Builder"));
        // Nothing happens before a table has arrived.
        attacher.run(refs.get_refs());
        EXPECT_EQ(made[0]->get_info(), nullptr);
        attacher.set_listed(listed);
        attacher.run(refs.get_refs());
        EXPECT_EQ(made[0]->get_info(), a);
        // Units from the table and the owner from before now stand together in one info.
        EXPECT_EQ(made[1]->get_info()->units, "kg");
        EXPECT_EQ(made[1]->get_info()->owner, "Builder");
        EXPECT_EQ(made[2]->get_info(), nullptr);
        // This record is made after the table was used once. The next run must reach it without
        // set_listed being called again, although the earlier records are already done.
        const std::string later[] = {"sim/listed/late"};
        const auto late = refs.add(later, twk::RefSource::UserMessage);
        attacher.run(refs.get_refs());
        EXPECT_EQ(late[0]->get_info(), a);
    });
}

} // namespace
