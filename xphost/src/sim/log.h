// The host log: Log.txt in the world folder, appended unbuffered, and the same lines in memory.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace xphost {

// Thread safe: plug-ins log from worker threads through XPLMDebugString.
class HostLog {
public:
    // An empty path keeps the log in memory only.
    explicit HostLog(const std::filesystem::path& file);
    ~HostLog();
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;

    // Writes text as given; the memory copy is split into lines at '\n' (a trailing partial line
    // waits for the rest of its text).
    void write(std::string_view text);
    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;

private:
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::vector<std::string> lines_;
    std::string partial_;
};

} // namespace xphost
