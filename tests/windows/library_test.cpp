// xphost's Windows loader: plug-in libraries opened with LoadLibraryW from folders named with
// letters outside any code page, their entry points found, failures told in words.
#include "tests/support/temp_dir.h"
#include "xphost/src/sim/library.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace xphost {
namespace {

using twk_test::TempDir;

// A DLL to load: the stand-in XPLM_64.dll that sits beside this program.
std::filesystem::path some_dll() {
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(std::wstring(self, n)).parent_path() / "XPLM_64.dll";
}

TEST(WindowsLibrary, LoadsFromAFolderNamedOutsideAnyCodePageAndFindsItsSymbols) {
    TempDir dir;
    const auto folder = dir.mkdir(path_of_utf8("Resources/plugins/Łukasz 世界/win_x64"));
    const auto copy = folder / path_of_utf8("Ünïcode.xpl");
    std::filesystem::copy_file(some_dll(), copy);
    std::string error;
    auto library = open_library(copy, error);
    ASSERT_TRUE(library) << error;
    EXPECT_NE(library->symbol("XPLMDebugString"), nullptr);
    EXPECT_EQ(library->symbol("XPluginStart"), nullptr);
    // Closed when destroyed, so the file can go.
    library.reset();
    std::error_code removed;
    EXPECT_TRUE(std::filesystem::remove(copy, removed)) << removed.message();
}

TEST(WindowsLibrary, AMissingOrBrokenFileFailsWithAText) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(open_library(dir.path() / "absent.xpl", error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(open_library(dir.write("broken.xpl", "not a library"), error));
    EXPECT_FALSE(error.empty());
}

TEST(WindowsLibrary, PathsRoundTripAsUtf8) {
    const std::string text = "C:\\Users\\Łukasz\\X-Plane 12\\世界.xpl";
    EXPECT_EQ(utf8_path(path_of_utf8(text)), text);
    EXPECT_EQ(path_of_utf8(text).filename().wstring(), L"\u4E16\u754C.xpl");
}

} // namespace
} // namespace xphost
