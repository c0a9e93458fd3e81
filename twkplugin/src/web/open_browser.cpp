// Opening the default browser.
#include "twkplugin/src/web/open_browser.h"

#if defined(_WIN32)
#include <windows.h>

#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstring>
#include <vector>

#if !defined(_WIN32)
extern char** environ;
#endif

namespace twk {

kolv::Result<void> open_in_browser(const std::string& url) {
#if defined(_WIN32)
    const std::wstring wide(url.begin(), url.end());
    const auto done = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (done <= 32)
        return kolv::make_error("the system could not open " + url);
    return {};
#else
#if defined(__APPLE__)
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    // A shell starts the opener in the background and ends at once, so waiting for it costs the
    // frame nothing and leaves no child behind.
    const std::string command = std::string(opener) + " \"$1\" >/dev/null 2>&1 &";
    std::vector<char*> argv{
        const_cast<char*>("sh"), const_cast<char*>("-c"),        const_cast<char*>(command.c_str()),
        const_cast<char*>("sh"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (const int err = posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ))
        return kolv::make_error(std::string("cannot start a shell: ") + std::strerror(err));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {};
#endif
}

} // namespace twk
