// The values socket clients follow: one read a push for all of them, and what each socket is
// sent of it, against the stand-in host.
#include "kolv/src/sim/xplm_scope.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/web/value_feed.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"

#include <gtest/gtest.h>

namespace twk {
namespace {

class ValueFeedTest : public ::testing::Test {
protected:
    ValueFeedTest() {
        for (const char* name : {"test/feed/a", "test/feed/b"})
            host_.datarefs().define(name, xphost::DataType::Float, true);
        host_.datarefs().define("test/feed/array", xphost::DataType::FloatArray, true, 4);
        records_ =
            refs_.add(std::vector<std::string>{"test/feed/a", "test/feed/b", "test/feed/array"},
                      RefSource::Xplane);
    }
    void set(const char* name, float value) { XPLMSetDataf(XPLMFindDataRef(name), value); }
    std::shared_ptr<const ValueFeed::Values> read() {
        std::vector<std::uint64_t> failed;
        auto values = feed_.read(failed);
        EXPECT_TRUE(failed.empty());
        return values;
    }
    std::shared_ptr<const ValueFeed::Plan> plan(std::vector<ValueFeed::Entry> entries) {
        for (auto& e : entries)
            e.slot = *feed_.slot_of(e.id);
        return std::make_shared<ValueFeed::Plan>(std::move(entries));
    }

    xphost::Host host_{xphost::HostOptions::bare()};
    kolv::sim::XplmScope sdk_;
    RefRecords refs_;
    std::vector<std::shared_ptr<RefRecord>> records_;
    ValueFeed feed_;
};

TEST_F(ValueFeedTest, APlaceStaysUntilItsLastFollowerLeavesAndIsReusedAfter) {
    const auto a = feed_.follow(1, records_[0]);
    EXPECT_EQ(feed_.follow(1, records_[0]), a);
    const auto b = feed_.follow(2, records_[1]);
    EXPECT_NE(a, b);
    feed_.unfollow(1);
    ASSERT_EQ(feed_.slot_of(1), a);
    set("test/feed/a", 4.5f);
    EXPECT_EQ((*read())[a].id, 1u);
    feed_.unfollow(1);
    EXPECT_FALSE(feed_.slot_of(1));
    // A free place reads nothing, and is the next one given.
    EXPECT_EQ((*read())[a].id, 0u);
    EXPECT_EQ(feed_.follow(3, records_[2]), a);
    EXPECT_EQ(feed_.followed(), 2u);
}

TEST_F(ValueFeedTest, ASocketIsSentOnlyWhatChangedAndWhatItAskedForAgain) {
    feed_.follow(1, records_[0]);
    feed_.follow(2, records_[1]);
    feed_.follow(3, records_[2]);
    SocketFeed socket;
    socket.set_plan(plan({{1, 0, {}}, {2, 0, {}}, {3, 0, {1, 3}}}), {}, false);
    set("test/feed/a", 1.5f);
    EXPECT_EQ(socket.update(*read()),
              R"({"type":"dataref_update_values","data":{"1":1.5,"2":0.0,"3":[0.0,0.0]}})");
    EXPECT_EQ(socket.update(*read()), "");
    set("test/feed/b", 2.0f);
    EXPECT_EQ(socket.update(*read()), R"({"type":"dataref_update_values","data":{"2":2.0}})");
    // A new list keeps what was sent of the datarefs still followed, except those asked again.
    socket.set_plan(plan({{3, 0, {}}, {2, 0, {}}, {1, 0, {}}}), {3}, false);
    EXPECT_EQ(socket.update(*read()),
              R"({"type":"dataref_update_values","data":{"3":[0.0,0.0,0.0,0.0]}})");
    socket.set_plan(plan({{1, 0, {}}}), {}, true);
    EXPECT_EQ(socket.update(*read()), R"({"type":"dataref_update_values","data":{"1":1.5}})");
}

TEST_F(ValueFeedTest, AValueReadForAnotherDatarefIsNeverSent) {
    const auto slot = feed_.follow(1, records_[0]);
    SocketFeed socket;
    socket.set_plan(plan({{1, 0, {}}}), {}, false);
    EXPECT_NE(socket.update(*read()), "");
    // The place went to another dataref before this socket's new list arrived.
    feed_.unfollow(1);
    ASSERT_EQ(feed_.follow(2, records_[1]), slot);
    set("test/feed/b", 7.0f);
    EXPECT_EQ(socket.update(*read()), "");
    // Once it follows the first again, its value goes out whole.
    feed_.follow(1, records_[0]);
    socket.set_plan(plan({{1, 0, {}}}), {}, false);
    EXPECT_EQ(socket.update(*read()), R"({"type":"dataref_update_values","data":{"1":0.0}})");
}

} // namespace
} // namespace twk
