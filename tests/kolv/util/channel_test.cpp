// The two-ended queue: order across threads and what each end sees once the other is gone.
#include "kolv/src/util/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Channel, DeliversEveryValueInOrderAcrossThreads) {
    auto [sender, receiver] = kolv::make_channel<int>();
    constexpr int COUNT = 20000;
    // The sender moves into the thread's closure, and mutable lets the thread call send on it. The
    // closure is destroyed as the thread finishes and takes the sender with it, which is what lets
    // the receive loop below end.
    std::thread producer([s = std::move(sender)]() mutable {
        for (int i = 0; i < COUNT; ++i)
            ASSERT_TRUE(s.send(i).ok());
    });
    std::vector<int> got;
    // Blocks while the queue is empty and ends on nullopt, which comes only once the sender is
    // gone and the queue is drained. Joining before this loop would tie the test to an unbounded
    // queue.
    while (auto value = receiver.recv())
        got.push_back(*value);
    producer.join();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i)
        ASSERT_EQ(got[static_cast<std::size_t>(i)], i);
}

TEST(Channel, TryRecvTellsEmptyFromDisconnectedAndDrainsFirst) {
    auto [sender, receiver] = kolv::make_channel<std::string>();
    EXPECT_EQ(receiver.try_recv().status(), kolv::RecvStatus::Empty);
    ASSERT_TRUE(sender.send("a").ok());
    ASSERT_TRUE(sender.send("b").ok());
    { auto gone = std::move(sender); }
    // True although "a" and "b" are still queued: it tells of the other end, not of what is left
    // to read.
    EXPECT_TRUE(receiver.is_disconnected());
    auto first = receiver.try_recv();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first.value(), "a");
    EXPECT_EQ(receiver.recv(), "b");
    EXPECT_EQ(receiver.try_recv().status(), kolv::RecvStatus::Disconnected);
    EXPECT_EQ(receiver.recv(), std::nullopt);
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
    auto [sender, receiver] = kolv::make_channel<int>();
    ASSERT_TRUE(sender.send(1).ok());
    { auto gone = std::move(receiver); }
    EXPECT_TRUE(sender.is_disconnected());
    const auto sent = sender.send(2);
    ASSERT_FALSE(sent.ok());
    EXPECT_FALSE(sent.error_text().empty());
}

TEST(Channel, BlockedRecvWakesWhenTheSenderGoes) {
    auto [sender, receiver] = kolv::make_channel<int>();
    // Starts at 7 so that the nullopt checked below must have been written by the thread.
    std::optional<int> got = 7;
    // The sender may go before or after recv starts to wait; both orders must give nullopt. The
    // main thread reads got only after the join.
    std::thread waiter([&, r = std::move(receiver)]() mutable { got = r.recv(); });
    { auto gone = std::move(sender); }
    waiter.join();
    EXPECT_EQ(got, std::nullopt);
}

TEST(Channel, DefaultEndsAreDisconnected) {
    kolv::Sender<int> sender;
    kolv::Receiver<int> receiver;
    EXPECT_FALSE(sender.send(1).ok());
    EXPECT_EQ(receiver.try_recv().status(), kolv::RecvStatus::Disconnected);
    EXPECT_EQ(receiver.recv(), std::nullopt);
}

} // namespace
