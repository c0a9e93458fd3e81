// Listing a folder: FindFirstFileExW on the \\?\ form on Windows, directory_iterator elsewhere.
#include "kolv/src/os/folder_list.h"

#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace kolv {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// Collects a folder's entries with their kind and whether each is a link, in one of two
// list_folder versions chosen by platform. Both return an error only when the listing cannot
// start; a failure further on keeps the entries so far and puts its text in broke_off. Reaching
// the limit simply ends the loop.
std::string system_message(DWORD code) {
    return std::system_category().message(static_cast<int>(code));
}

// The kind of what a reparse point leads to, asked of the system on the \\?\ path.
EntryKind followed_kind(const std::wstring& long_path) {
    // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the link, so a dangling one fails and
    // counts as other. Access 0 is enough to query attributes, and FILE_FLAG_BACKUP_SEMANTICS is
    // needed to open a folder at all.
    const HANDLE target =
        ::CreateFileW(long_path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE)
        return EntryKind::other;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(target, &info);
    ::CloseHandle(target);
    if (!known)
        return EntryKind::other;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::folder : EntryKind::file;
}

} // namespace

Result<FolderListing> list_folder(const fs::path& folder, std::size_t most) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(folder, ec);
    if (ec)
        return make_error(ec.message());
    // The \\?\ form lifts the 260-character limit; it takes an absolute path with backslashes.
    std::wstring base = absolute.lexically_normal().make_preferred().native();
    if (!base.starts_with(L"\\\\"))
        base.insert(0, L"\\\\?\\");
    if (!base.ends_with(L'\\'))
        base += L'\\';
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileExW((base + L'*').c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return make_error(system_message(::GetLastError()));
    FolderListing listing;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (listing.entries.size() == most)
            break;
        FolderEntry entry{folder / name, EntryKind::file, false};
        const DWORD attributes = found.dwFileAttributes;
        entry.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (entry.link)
            entry.kind = followed_kind(base + std::wstring(name));
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            entry.kind = EntryKind::folder;
        listing.entries.push_back(std::move(entry));
    } while (::FindNextFileW(find, &found));
    // Read before FindClose can change it. After a stop at the limit no call has failed and this
    // value means nothing, hence the size check beside it.
    const DWORD last = ::GetLastError();
    if (last != ERROR_NO_MORE_FILES && listing.entries.size() != most)
        listing.broke_off = system_message(last);
    ::FindClose(find);
    return listing;
}

#else

Result<FolderListing> list_folder(const fs::path& folder, std::size_t most) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return make_error(ec.message());
    FolderListing listing;
    // A failing increment sets ec and turns the iterator into the end, so the loop stops with the
    // entries kept.
    for (; it != fs::directory_iterator() && listing.entries.size() < most; it.increment(ec)) {
        // Kept apart from ec, so one entry whose status cannot be read, such as a dangling link,
        // becomes other without marking the listing as broken off.
        std::error_code status_error;
        const fs::file_status status = it->status(status_error);
        FolderEntry entry{it->path(), EntryKind::other, it->is_symlink(status_error)};
        if (fs::is_directory(status))
            entry.kind = EntryKind::folder;
        else if (fs::is_regular_file(status))
            entry.kind = EntryKind::file;
        listing.entries.push_back(std::move(entry));
    }
    if (ec)
        listing.broke_off = ec.message();
    return listing;
}

#endif

} // namespace kolv
