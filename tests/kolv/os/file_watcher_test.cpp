// The file watcher: burst coalescing on a fake clock, the real watcher on temporary files, and the
// in-memory watcher.
#include "kolv/src/os/file_watcher.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace kolv {
namespace {

using namespace std::chrono_literals;
using Clock = FileEventDebouncer::Clock;
using twk_test::TempDir;

FileEvent event(FileEventKind kind, std::vector<std::filesystem::path> paths) {
    return FileEvent{kind, std::move(paths)};
}

TEST(FileEventDebouncer, ReportsTheLastEventOfABurstOnceTheFileIsQuiet) {
    FileEventDebouncer debouncer(2000ms);
    const Clock::time_point t0{};
    debouncer.add("/p/a.xpl", event(FileEventKind::Remove, {"/p/a.xpl"}), t0);
    debouncer.add("/p/a.xpl", event(FileEventKind::Create, {"/p/a.xpl"}), t0 + 1500ms);
    // Still within two seconds of the last change.
    EXPECT_TRUE(debouncer.take_due(t0 + 3000ms).empty());
    EXPECT_EQ(debouncer.next_due(), t0 + 3500ms);
    EXPECT_THAT(debouncer.take_due(t0 + 3500ms),
                ::testing::ElementsAre(event(FileEventKind::Create, {"/p/a.xpl"})));
    EXPECT_TRUE(debouncer.take_due(t0 + 10s).empty());
    EXPECT_EQ(debouncer.next_due(), std::nullopt);
}

TEST(FileEventDebouncer, KeepsFilesApartAndReleasesThemByDeadline) {
    FileEventDebouncer debouncer(2000ms);
    const Clock::time_point t0{};
    debouncer.add("/p/b.xpl", event(FileEventKind::Modify, {"/p/b.xpl"}), t0 + 500ms);
    debouncer.add("/p/a.xpl", event(FileEventKind::Modify, {"/p/a.xpl"}), t0);
    debouncer.add("/p/c.xpl", event(FileEventKind::Modify, {"/p/c.xpl"}), t0 + 2400ms);
    EXPECT_EQ(debouncer.next_due(), t0 + 2000ms);
    EXPECT_THAT(debouncer.take_due(t0 + 2600ms),
                ::testing::ElementsAre(event(FileEventKind::Modify, {"/p/a.xpl"}),
                                       event(FileEventKind::Modify, {"/p/b.xpl"})));
    EXPECT_EQ(debouncer.next_due(), t0 + 4400ms);
}

TEST(FileEvent, DescribesKindAndPaths) {
    const std::pair<FileEvent, std::string> cases[] = {
        {event(FileEventKind::Create, {"/a/b.xpl"}), "create /a/b.xpl"},
        {event(FileEventKind::Modify, {"/a/b.xpl"}), "modify /a/b.xpl"},
        {event(FileEventKind::Metadata, {"/a/b.xpl"}), "metadata /a/b.xpl"},
        {event(FileEventKind::Remove, {"/a/b.xpl"}), "remove /a/b.xpl"},
        {event(FileEventKind::Rename, {"/a/b.tmp", "/a/b.xpl"}), "rename /a/b.tmp -> /a/b.xpl"},
    };
    for (const auto& [e, text] : cases)
        EXPECT_EQ(e.description(), text);
}

// Waits (generously: this is no timing test) for the next event.
std::optional<FileEvent> next_event(Receiver<FileEvent>& events, std::chrono::seconds limit = 20s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (auto got = events.try_recv())
            return std::move(got).value();
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

class RealWatcher : public ::testing::Test {
protected:
    // Long enough that a burst written in a loop is one burst even on a busy machine.
    static constexpr auto DEBOUNCE = 300ms;

    void SetUp() override {
        dir_.write("plugin.xpl", "v1");
        dir_.write("other.xpl", "v1");
        auto made = make_file_watcher(std::move(channel_.first), DEBOUNCE);
        ASSERT_TRUE(made) << made.error_text();
        watcher_ = std::move(made.value());
        ASSERT_TRUE(watcher_->watch(file_));
    }

    // After the last expected event, nothing else arrives for a while.
    void expect_quiet() {
        std::this_thread::sleep_for(DEBOUNCE * 3);
        auto extra = events().try_recv();
        EXPECT_FALSE(extra) << extra.value().description();
    }

    // The first event and every one after it until the watcher is quiet. A loaded machine may
    // pause the test between two steps of one change for longer than the debounce time, and
    // then the change arrives as more than one event; how a burst coalesces is tested on a fake
    // clock above.
    std::vector<FileEvent> events_until_quiet() {
        std::vector<FileEvent> got;
        if (auto first = next_event(events()))
            got.push_back(std::move(*first));
        for (;;) {
            std::this_thread::sleep_for(DEBOUNCE * 3);
            auto more = events().try_recv();
            if (!more)
                return got;
            got.push_back(std::move(more).value());
        }
    }

    Receiver<FileEvent>& events() { return channel_.second; }

    TempDir dir_;
    std::filesystem::path file_ = dir_.path() / "plugin.xpl";
    std::pair<Sender<FileEvent>, Receiver<FileEvent>> channel_ = make_channel<FileEvent>();
    std::unique_ptr<FileWatcher> watcher_;
};

TEST_F(RealWatcher, ABurstOfWritesIsOneEventAndOtherFilesAreIgnored) {
    dir_.write("other.xpl", "v2");
    for (int i = 0; i < 50; ++i)
        dir_.write("plugin.xpl", "v" + std::to_string(i));
    auto got = next_event(events());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, FileEventKind::Modify);
    EXPECT_THAT(got->paths, ::testing::ElementsAre(file_));
    expect_quiet();
}

TEST_F(RealWatcher, SeesAFileReplacedByRenameAndRecreated) {
    dir_.write("plugin.xpl.part", "new");
    std::filesystem::rename(dir_.path() / "plugin.xpl.part", file_);
    auto got = next_event(events());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->description(),
              "rename " + (dir_.path() / "plugin.xpl.part").string() + " -> " + file_.string());

    // The replaced file is still watched, also through removal and a new file of the name.
    std::filesystem::remove(file_);
    dir_.write("plugin.xpl", "again");
    const std::vector<FileEvent> after = events_until_quiet();
    ASSERT_FALSE(after.empty());
    for (const FileEvent& e : after)
        EXPECT_THAT(e.paths, ::testing::ElementsAre(file_)) << e.description();
}

TEST_F(RealWatcher, ReportsALinkWhenItsTargetChanges) {
    dir_.write("build/out.xpl", "v1");
    const auto link = dir_.path() / "linked.xpl";
    std::error_code linked;
    std::filesystem::create_symlink(dir_.path() / "build" / "out.xpl", link, linked);
    // MinGW's C++ library cannot make links, so under Wine this case is not run.
    if (linked)
        GTEST_SKIP() << "no symbolic links here: " << linked.message();
    ASSERT_TRUE(watcher_->watch(link));
    dir_.write("build/out.xpl", "v2");
    auto got = next_event(events());
    ASSERT_TRUE(got);
    EXPECT_THAT(got->paths, ::testing::ElementsAre(link));
}

TEST_F(RealWatcher, RefusesWhatIsNotAnExistingFile) {
    auto missing = watcher_->watch(dir_.path() / "absent.xpl");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error_text(), ::testing::HasSubstr("No such file"));
    EXPECT_FALSE(watcher_->watch(dir_.path()));
    EXPECT_TRUE(watcher_->watch(file_)); // watching twice is fine
}

TEST_F(RealWatcher, DestroyingTheWatcherDisconnectsTheQueue) {
    EXPECT_EQ(events().try_recv().status(), RecvStatus::Empty);
    watcher_.reset();
    EXPECT_EQ(events().try_recv().status(), RecvStatus::Disconnected);
}

TEST(MemoryWatcher, DeliversEventsOfWatchedFilesUntilItIsGone) {
    auto [sender, receiver] = make_channel<FileEvent>();
    auto [watcher, control] = make_memory_file_watcher(std::move(sender));
    control->fail_watch("/p/bad.xpl", "Permission denied");
    EXPECT_TRUE(watcher->watch("/p/a.xpl"));
    auto failed = watcher->watch("/p/bad.xpl");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error_text(), "Permission denied");
    EXPECT_THAT(control->watched(), ::testing::ElementsAre("/p/a.xpl"));

    EXPECT_FALSE(control->emit(event(FileEventKind::Modify, {"/p/other.xpl"})));
    EXPECT_TRUE(control->emit(event(FileEventKind::Modify, {"/p/a.xpl"})));
    auto got = receiver.try_recv();
    ASSERT_TRUE(got);
    EXPECT_EQ(got.value(), event(FileEventKind::Modify, {"/p/a.xpl"}));

    watcher.reset();
    EXPECT_FALSE(control->emit(event(FileEventKind::Modify, {"/p/a.xpl"})));
    EXPECT_EQ(receiver.try_recv().status(), RecvStatus::Disconnected);
}

} // namespace
} // namespace kolv
