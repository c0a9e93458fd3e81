// Whole-file replacement through synced temporaries and renames that are undone on failure.
#include "kolv/src/os/file_replace.h"

#include "kolv/src/util/path_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace kolv {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Replaces a set of files in phases: write_synced puts each new text in a temporary, links or
// copies keep the old files except the last, and renames then move the temporaries into place. The
// temporaries and backups lists follow the order of the input, and the rollback relies on their
// matching indexes. Backups are deleted only after the last rename, and the folders are synced at
// the end. remove_stale_temporaries looks for leftovers under the same two derived names.
int open_for_writing(const fs::path& path) {
    // Without _O_BINARY the C library would turn each newline into a carriage return and newline.
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
}
long write_some(int fd, const char* data, std::size_t size) {
    // _write takes an unsigned count and returns an int, so one call is capped at 1 GiB and the
    // loop in write_synced sends the rest.
    return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int sync_file(int fd) {
    return ::_commit(fd);
}
int close_file(int fd) {
    return ::_close(fd);
}
#else
int open_for_writing(const fs::path& path) {
    // A link planted where the temporary goes is not followed.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}
long write_some(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
int sync_file(int fd) {
    return ::fsync(fd);
}
int close_file(int fd) {
    return ::close(fd);
}
#endif

// The error number comes in as a value because building the text may change errno.
Error file_error(const char* what, const fs::path& path, int err) {
    return make_error(std::string(what) + " " + utf8_from_path(path) + ": " + std::strerror(err));
}

Error file_error(const char* what, const fs::path& path, const std::error_code& ec) {
    return make_error(std::string(what) + " " + utf8_from_path(path) + ": " + ec.message());
}

// The suffix is appended, not swapped for the extension: "a.cfg" gives "a.cfg.old.tmp".
fs::path backup_path(const fs::path& path) {
    fs::path backup = path;
    backup += ".old.tmp";
    return backup;
}

// Looks at the entry itself, so a link whose target is gone still counts as existing.
bool exists_no_follow(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// The text on disk before the call returns, with the permissions of the file it will replace.
Result<void> write_synced(const fs::path& path, std::string_view text, const fs::path& replaced) {
    const int fd = open_for_writing(path);
    if (fd < 0)
        return file_error("Could not create", path, errno);
    int err = 0;
    // A write may take only part of the text: if 4 of 10 bytes go out, the next call gets the
    // other 6. An interrupted call is simply repeated, and an empty text leaves an empty file.
    while (!text.empty() && err == 0) {
        const long n = write_some(fd, text.data(), text.size());
        if (n > 0)
            text.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno != EINTR)
            err = errno;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (err == 0 && sync_file(fd) != 0)
        err = errno;
    // The descriptor is closed even after a failure, but the first error is the one reported.
    if (close_file(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        remove_quietly(path);
        return file_error("Could not write", path, err);
    }
    // If the replaced file is missing or not a regular file, the temporary keeps its creation
    // mode; a failure to set permissions does not fail the save.
    std::error_code ec;
    const auto old = fs::status(replaced, ec);
    if (!ec && fs::is_regular_file(old))
        fs::permissions(path, old.permissions(), ec);
    return {};
}

// A rename is durable only once the folder holding the new name is synced too.
void sync_folder([[maybe_unused]] const fs::path& folder) {
#ifndef _WIN32
    // A bare file name has an empty parent path, which stands for the current folder.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Best effort: the files are already in place, and some file systems refuse folder syncs.
    ::fsync(fd);
    ::close(fd);
#endif
}

} // namespace

fs::path temporary_path(const fs::path& path) {
    fs::path tmp = path;
    tmp += ".tmp";
    return tmp;
}

Result<void> replace_files(std::span<const FileText> files) {
    std::vector<fs::path> temporaries;
    std::vector<fs::path> backups;
    // Also runs after some renames: temporaries already moved and empty backup entries match
    // nothing, so removing them has no effect.
    const auto give_up = [&](Error error) {
        for (const fs::path& path : temporaries)
            remove_quietly(path);
        for (const fs::path& path : backups)
            remove_quietly(path);
        return error;
    };

    for (const FileText& file : files) {
        if (auto written = write_synced(temporary_path(file.path), file.text, file.path); !written)
            return give_up(written.error());
        // Listed only once written, since write_synced removes its own temporary when a write
        // fails.
        temporaries.push_back(temporary_path(file.path));
    }
    // Every file but the last may have to be put back; a second name for the old one keeps it.
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        if (!exists_no_follow(files[i].path)) {
            // The empty entry keeps the indexes aligned and tells the rollback that there was no
            // old file, so the new one is to be removed.
            backups.emplace_back();
            continue;
        }
        backups.push_back(backup_path(files[i].path));
        // Both the link and the copy refuse an existing target, so a leftover backup has to go
        // first.
        remove_quietly(backups.back());
        std::error_code ec;
        fs::create_hard_link(files[i].path, backups.back(), ec);
        // Some file systems have no hard links; the copy then resets ec to its own outcome.
        if (ec)
            fs::copy_file(files[i].path, backups.back(), ec);
        if (ec)
            return give_up(file_error("Could not keep", files[i].path, ec));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        fs::rename(temporaries[i], files[i].path, ec);
        if (!ec)
            continue;
        // If the third of three renames fails, j covers 0 and 1, which both have backup entries.
        // The last file needs none, as no rename follows it.
        for (std::size_t j = 0; j < i; ++j) {
            std::error_code ignored;
            if (backups[j].empty())
                fs::remove(files[j].path, ignored);
            else
                fs::rename(backups[j], files[j].path, ignored);
        }
        return give_up(file_error("Could not replace", files[i].path, ec));
    }
    for (const fs::path& path : backups)
        if (!path.empty())
            remove_quietly(path);

    std::vector<fs::path> folders;
    // Files that share a folder need only one sync of it.
    for (const FileText& file : files)
        if (std::find(folders.begin(), folders.end(), file.path.parent_path()) == folders.end())
            folders.push_back(file.path.parent_path());
    for (const fs::path& folder : folders)
        sync_folder(folder);
    return {};
}

std::vector<fs::path> remove_stale_temporaries(const fs::path& path) {
    std::vector<fs::path> removed;
    for (const fs::path& candidate : {temporary_path(path), backup_path(path)}) {
        std::error_code ec;
        const auto status = fs::symlink_status(candidate, ec);
        // Folders and other special entries under these names are left alone; for a link, the link
        // itself is removed, not its target.
        if (!fs::is_regular_file(status) && !fs::is_symlink(status))
            continue;
        if (fs::remove(candidate, ec))
            removed.push_back(candidate);
    }
    return removed;
}

} // namespace kolv
