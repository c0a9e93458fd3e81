// The host log: Log.txt in the world folder, appended unbuffered, and the same lines in memory.
#include "xphost/src/sim/log.h"

#include "xphost/src/sim/file_descriptor.h"

#include <unistd.h>

namespace xphost {

// Sends text to two places under one lock: unchanged to a file descriptor, and split into lines in
// memory, where lines and contains read it. With a negative descriptor only the memory copy is
// kept.
HostLog::HostLog(const std::filesystem::path& file) {
    if (!file.empty())
        fd_ = open_descriptor(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
}

HostLog::~HostLog() {
    if (fd_ >= 0)
        ::close(fd_);
}

void HostLog::write(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        const char* p = text.data();
        size_t left = text.size();
        while (left > 0) {
            // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
            // A failure ends the file copy, not the memory copy.
            ssize_t n = ::write(fd_, p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    for (char c : text) {
        if (c == '\n') {
            // "ab" followed by "c\nd" stores the line "abc" and leaves "d" partial.
            lines_.push_back(std::move(partial_));
            partial_.clear();
        } else {
            partial_ += c;
        }
    }
}

std::vector<std::string> HostLog::lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out = lines_;
    if (!partial_.empty())
        out.push_back(partial_);
    return out;
}

bool HostLog::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos)
            return true;
    return partial_.find(text) != std::string::npos;
}

} // namespace xphost
