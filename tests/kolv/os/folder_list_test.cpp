// Listing a folder: kinds, links, the cap, errors, and a folder deeper than 260 characters.
#include "kolv/src/os/folder_list.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <map>
#include <string>

namespace kolv {
namespace {

namespace fs = std::filesystem;
using twk_test::TempDir;

// Builds small trees in a temporary folder, lists them with list_folder and checks the name, kind,
// path and link flag of what comes back. A listing is reduced to a map from file name to kind, so
// the order in which the system hands out entries plays no part in that comparison. Folders past
// the usual Windows path length come from a helper of their own and are then listed by their
// ordinary path.
std::map<std::string, EntryKind> kinds(const FolderListing& listing) {
    std::map<std::string, EntryKind> by_name;
    for (const FolderEntry& entry : listing.entries)
        by_name[entry.path.filename().string()] = entry.kind;
    return by_name;
}

// Made on the system's long-path form: the C runtime cannot make them that deep on Windows.
void make_deep(const fs::path& folder, const std::string& file) {
#ifdef _WIN32
    std::wstring path = L"\\\\?\\" + fs::absolute(folder).make_preferred().native();
    // CreateDirectoryW makes one level at a time, so the path is cut at each backslash in turn. In
    // \\?\C:\a\b the backslashes up to index 6 belong to the prefix and the drive root and are
    // skipped; the first folder made is \\?\C:\a. A level that exists already fails, which is
    // ignored.
    for (std::size_t at = 0; (at = path.find(L'\\', at + 1)) != std::wstring::npos;)
        if (at > 7)
            ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryW(path.c_str(), nullptr);
    // Widened byte by byte, which suits ASCII names alone.
    const std::wstring wide_file = path + L"\\" + std::wstring(file.begin(), file.end());
    const HANDLE made_file = ::CreateFileW(wide_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A folder that could not be made shows up here. The assertion leaves this helper, not the
    // calling test.
    ASSERT_NE(made_file, INVALID_HANDLE_VALUE);
    ::CloseHandle(made_file);
#else
    fs::create_directories(folder);
    twk_test::write_file(folder / file, "x");
#endif
}

TEST(FolderList, ListsFilesAndFoldersWithTheirKinds) {
    TempDir dir;
    dir.mkdir("sub");
    twk_test::write_file(dir.path() / "a.txt", "a");
    // One level further down: it must not appear, as the listing does not descend.
    twk_test::write_file(dir.path() / "sub" / "below.txt", "b");
    auto listing = list_folder(dir.path());
    ASSERT_TRUE(listing) << listing.error_text();
    EXPECT_TRUE(listing->broke_off.empty());
    const std::map<std::string, EntryKind> expected{{"a.txt", EntryKind::file},
                                                    {"sub", EntryKind::folder}};
    EXPECT_EQ(kinds(*listing), expected);
    for (const FolderEntry& entry : listing->entries) {
        EXPECT_EQ(entry.path.parent_path(), dir.path());
        EXPECT_FALSE(entry.link);
    }
}

TEST(FolderList, TakesAtMostTheCap) {
    TempDir dir;
    for (const char* name : {"1", "2", "3", "4"})
        twk_test::write_file(dir.path() / name, "x");
    for (const auto& [most, count] : {std::pair<std::size_t, std::size_t>{0, 0}, {3, 3}, {9, 4}}) {
        auto listing = list_folder(dir.path(), most);
        ASSERT_TRUE(listing) << listing.error_text();
        EXPECT_EQ(listing->entries.size(), count) << most;
        // Stopping at the cap does not count as breaking off.
        EXPECT_TRUE(listing->broke_off.empty()) << most;
    }
}

TEST(FolderList, AFolderThatIsMissingOrAFileIsAnError) {
    TempDir dir;
    twk_test::write_file(dir.path() / "file", "x");
    for (const fs::path& path : {dir.path() / "missing", dir.path() / "file"}) {
        auto listing = list_folder(path);
        ASSERT_FALSE(listing) << path;
        EXPECT_FALSE(listing.error_text().empty());
    }
}

TEST(FolderList, ListsAFolderDeeperThan260Characters) {
    TempDir dir;
    const std::string segment(100, 'q');
    const fs::path deep = dir.path() / segment / segment / segment / "Aircraft";
    // Three segments of 100, four separators and "Aircraft" make 312 characters even before the
    // temporary folder's own path.
    ASSERT_GT(deep.native().size(), 300u);
    make_deep(deep / "Demo", "Demo.acf");
    auto top = list_folder(deep);
    ASSERT_TRUE(top) << top.error_text();
    ASSERT_EQ(top->entries.size(), 1u);
    // The path comes back as the caller spelled it, with no long-path prefix on it.
    EXPECT_EQ(top->entries[0].path, deep / "Demo");
    EXPECT_EQ(top->entries[0].kind, EntryKind::folder);
    auto below = list_folder(deep / "Demo");
    ASSERT_TRUE(below) << below.error_text();
    ASSERT_EQ(below->entries.size(), 1u);
    EXPECT_EQ(below->entries[0].path, deep / "Demo" / "Demo.acf");
    EXPECT_EQ(below->entries[0].kind, EntryKind::file);
}

#ifndef _WIN32
TEST(FolderList, LinksAreMarkedWithTheKindTheyLeadTo) {
    TempDir dir;
    dir.mkdir("folder");
    twk_test::write_file(dir.path() / "file", "x");
    fs::create_directory_symlink(dir.path() / "folder", dir.path() / "to_folder");
    fs::create_symlink(dir.path() / "file", dir.path() / "to_file");
    // The target is never made, so the link leads to no kind and is listed as other.
    fs::create_symlink(dir.path() / "nothing", dir.path() / "dangling");
    auto listing = list_folder(dir.path());
    ASSERT_TRUE(listing) << listing.error_text();
    const std::map<std::string, EntryKind> expected{{"folder", EntryKind::folder},
                                                    {"file", EntryKind::file},
                                                    {"to_folder", EntryKind::folder},
                                                    {"to_file", EntryKind::file},
                                                    {"dangling", EntryKind::other}};
    EXPECT_EQ(kinds(*listing), expected);
    for (const FolderEntry& entry : listing->entries)
        EXPECT_EQ(entry.link, entry.path.filename() != "folder" && entry.path.filename() != "file")
            << entry.path;
}
#endif

} // namespace
} // namespace kolv
