// kolv's Windows services against the real system: the file watcher in a folder named with
// letters outside any code page, and clipboard round trips.
#include "kolv/src/os/clipboard.h"
#include "kolv/src/os/file_watcher.h"
#include "kolv/src/util/path_text.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace kolv {
namespace {

using namespace std::chrono_literals;
using twk_test::TempDir;

// Polls until an event arrives or 20 seconds have passed, and returns nothing on timeout so the
// caller can assert on it. The limit is far above the 200 ms given to the watchers, so a slow
// machine does not fail the test.
std::optional<FileEvent> next_event(Receiver<FileEvent>& events) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (auto got = events.try_recv())
            return std::move(got).value();
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

TEST(WindowsWatcher, WatchesAFileInAFolderNamedOutsideAnyCodePage) {
    TempDir dir;
    const auto folder = dir.mkdir(path_from_utf8("X-Plane Łukasz 世界 ✈"));
    const auto file = folder / path_from_utf8("Ünïcode 名前.xpl");
    // The file exists before it is watched, so the write of v2 is a change to a known file and not
    // a creation.
    twk_test::write_file(file, "v1");
    auto [sender, receiver] = make_channel<FileEvent>();
    auto made = make_file_watcher(std::move(sender), 200ms);
    ASSERT_TRUE(made) << made.error_text();
    ASSERT_TRUE(made.value()->watch(file));

    twk_test::write_file(file, "v2");
    auto got = next_event(receiver);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, FileEventKind::Modify);
    EXPECT_THAT(got->paths, ::testing::ElementsAre(file));
    EXPECT_EQ(utf8_from_path(got->paths.front()), utf8_from_path(file));

    // Replaced by a rename from a name of the same letters.
    const auto part = folder / path_from_utf8("Ünïcode 名前.xpl.part");
    // The very next event must carry both paths, old name first. A separate event for writing the
    // .part file, or a second one for v2, would be received here instead and fail the comparison.
    twk_test::write_file(part, "v3");
    std::filesystem::rename(part, file);
    got = next_event(receiver);
    ASSERT_TRUE(got);
    EXPECT_THAT(got->paths, ::testing::ElementsAre(part, file));
}

TEST(WindowsWatcher, AFolderRemovedWhileWatchedEndsNothingElse) {
    TempDir dir;
    const auto kept = dir.write("kept/a.xpl", "v1");
    const auto gone = dir.write("gone/b.xpl", "v1");
    auto [sender, receiver] = make_channel<FileEvent>();
    auto made = make_file_watcher(std::move(sender), 200ms);
    ASSERT_TRUE(made) << made.error_text();
    ASSERT_TRUE(made.value()->watch(kept));
    ASSERT_TRUE(made.value()->watch(gone));

    std::error_code ignored;
    // The error is collected only so that nothing is thrown. Whether the removal succeeds
    // completely does not matter, as the test is about the other folder.
    std::filesystem::remove_all(gone.parent_path(), ignored);
    twk_test::write_file(kept, "v2");
    // Removing the folder may produce events of its own, in no fixed number, so the loop passes
    // over them until one names the kept file. A timeout gives an empty result and also ends it.
    std::optional<FileEvent> got;
    do
        got = next_event(receiver);
    while (got && got->paths.front() != kept);
    ASSERT_TRUE(got) << "no event for the file in the folder that stayed";
    EXPECT_EQ(got->kind, FileEventKind::Modify);
}

// The clipboard's text as another program would leave it: CF_UNICODETEXT of these units.
void put_units(const std::wstring& units, bool terminated) {
    // An assertion in this helper returns from the helper only; the calling test is marked as
    // failed but goes on.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    // Without the terminator the block ends right after the last unit: 12 units make 24 bytes,
    // against 26 with it.
    const std::size_t count = units.size() + (terminated ? 1 : 0);
    // Clipboard data has to be in movable memory, which is why the block is locked to get a
    // pointer for writing.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, count * sizeof(wchar_t));
    ASSERT_NE(block, nullptr);
    auto* out = static_cast<wchar_t*>(::GlobalLock(block));
    std::copy(units.begin(), units.end(), out);
    if (terminated)
        out[units.size()] = L'\0';
    ::GlobalUnlock(block);
    // Once this succeeds the system owns the block, so it is not freed here.
    ASSERT_NE(::SetClipboardData(CF_UNICODETEXT, block), nullptr);
    ::CloseClipboard();
}

// The clipboard's text as another program reads it.
std::wstring read_units() {
    std::wstring text;
    // Returns a text no test expects, so a failure to open shows up in the comparison.
    if (!::OpenClipboard(nullptr))
        return L"(cannot open)";
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        // The handle belongs to the clipboard, so the units up to the first zero are copied out
        // before it is unlocked and the clipboard closed.
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

// The context lives only for this call, as it does in copy(), so the clipboard is free again for
// the raw helpers between steps. The clipboard object itself is not kept, so the context must work
// without it.
Result<std::string> paste() {
    auto context = make_system_clipboard()->open();
    if (!context)
        return context.error();
    return context.value()->get_text();
}

Result<void> copy(std::string_view text) {
    auto context = make_system_clipboard()->open();
    if (!context)
        return context.error();
    return context.value()->set_text(text);
}

// One text in both encodings. The field what becomes the end of the test's name, so it must be
// unique and made of letters and digits.
struct RoundTrip {
    const char* what;
    std::string utf8;
    std::wstring units;
};

class ClipboardRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The units are checked and supplied by direct system calls as well. Copying and pasting alone
// would pass if both directions made the same mistake.
TEST_P(ClipboardRoundTrip, CopiesAsUnicodeTextAndPastesItBack) {
    const RoundTrip& c = GetParam();
    ASSERT_TRUE(copy(c.utf8));
    EXPECT_EQ(read_units(), c.units);
    auto pasted = paste();
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(pasted.value(), c.utf8);

    // And what another program copied reads as the same UTF-8.
    put_units(c.units, true);
    pasted = paste();
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(pasted.value(), c.utf8);
}

// Empty text must come back as empty text and not as an error, unlike a clipboard that holds no
// text at all. The line break case keeps its carriage return in both directions.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClipboardRoundTrip,
    ::testing::Values(RoundTrip{"Ascii", "sim/cockpit2/gauges/indicators/airspeed_kts_pilot",
                                L"sim/cockpit2/gauges/indicators/airspeed_kts_pilot"},
                      RoundTrip{"Empty", "", L""},
                      RoundTrip{"Latin", "Łukasz Ünïcode", L"\u0141ukasz \u00DCn\u00EFcode"},
                      RoundTrip{"Cjk", "世界 名前", L"\u4E16\u754C \u540D\u524D"},
                      // Outside the basic plane: a surrogate pair in the clipboard's units.
                      RoundTrip{"Astral", "plane 🛩", L"plane \U0001F6E9"},
                      RoundTrip{"Lines", "a\r\nb\tc", L"a\r\nb\tc"}),
    [](const auto& info) { return std::string(info.param.what); });

// Each of the two bad bytes becomes a replacement character of its own, and the text around them
// stays.
TEST(WindowsClipboard, InvalidUtf8IsCopiedWithReplacementCharacters) {
    ASSERT_TRUE(copy("ok \xff\xfe end"));
    EXPECT_EQ(read_units(), L"ok \uFFFD\uFFFD end");
}

TEST(WindowsClipboard, ALoneSurrogateFromAnotherProgramPastesAsAReplacementCharacter) {
    // The surrogate is followed by b, not by its second half, so it cannot form a pair. It is
    // appended as a number because a literal cannot name it with a universal character escape.
    put_units(std::wstring(L"a") + wchar_t(0xD800) + L"b", true);
    auto pasted = paste();
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(pasted.value(), "a\xEF\xBF\xBD"
                              "b");
}

TEST(WindowsClipboard, TextWithoutTerminatorIsBoundedByItsBlock) {
    put_units(L"unterminated", false);
    auto pasted = paste();
    ASSERT_TRUE(pasted) << pasted.error_text();
    // Nothing past the block is read; the system may make its last unit the terminator.
    ASSERT_FALSE(pasted.value().empty());
    // The arguments are the other way round on purpose: the pasted text must be a prefix of the
    // original, so "unterminate" passes as well as the full word. An empty prefix would match too,
    // hence the assertion before it.
    EXPECT_THAT(std::string("unterminated"), ::testing::StartsWith(pasted.value()));
}

TEST(WindowsClipboard, ALongTextRoundTrips) {
    std::string text;
    // Builds at least 1,048,576 bytes. The running number makes the lines differ, so a lost or
    // repeated piece would be noticed, and the letter outside ASCII makes the byte count differ
    // from the unit count.
    for (int i = 0; text.size() < (std::size_t{1} << 20); ++i)
        text += "sim/flightmodel/engine/ENGN_N1_[" + std::to_string(i) + "] Łukasz\n";
    ASSERT_TRUE(copy(text));
    auto pasted = paste();
    ASSERT_TRUE(pasted) << pasted.error_text();
    EXPECT_EQ(pasted.value(), text);
}

TEST(WindowsClipboard, AClipboardWithoutTextSaysSo) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    auto pasted = paste();
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error_text(), "The clipboard holds no text");
}

TEST(WindowsClipboard, AClipboardHeldByAnotherWindowFailsWithAText) {
    // Held by another thread's window, as another program would hold it.
    std::atomic<int> opened = -1;
    std::atomic<bool> done = false;
    // The value of opened is -1 until the thread has tried, then 0 or 1, so the main thread can
    // wait for the attempt itself. The window is created and destroyed in the same thread because
    // Windows lets only the creating thread destroy it.
    std::thread holder([&] {
        const HWND window = ::CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                              nullptr, nullptr, nullptr);
        opened = ::OpenClipboard(window) != 0;
        while (!done)
            std::this_thread::sleep_for(1ms);
        ::CloseClipboard();
        ::DestroyWindow(window);
    });
    while (opened < 0)
        std::this_thread::sleep_for(1ms);
    // If the holder could not get the clipboard, the paste is skipped. The assertions wait until
    // after the join, because leaving the test with a joinable thread would terminate the program.
    auto pasted = opened ? paste() : Result<std::string>(std::string());
    done = true;
    holder.join();
    ASSERT_TRUE(opened);
    ASSERT_FALSE(pasted);
    EXPECT_THAT(pasted.error_text(), ::testing::HasSubstr("Cannot open the clipboard"));
}

} // namespace
} // namespace kolv
