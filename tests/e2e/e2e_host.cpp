// The host the end-to-end tests run: this build's xphost, or the Windows one under Wine.
#include "tests/e2e/e2e_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace twk_e2e {

namespace fs = std::filesystem;

// Chooses, once per test process, between the native host and the one under Wine, and turns
// command lines, paths and printed text into the form that choice needs. The choice is kept in a
// function-local static, so changing TWK_E2E_WINDOWS after the first call has no effect; unset and
// empty both mean native.
const HostProgram& HostProgram::get() {
    static const HostProgram HOST = [] {
        const char* windows_build = std::getenv("TWK_E2E_WINDOWS");
        if (windows_build == nullptr || *windows_build == '\0') {
            const fs::path build(TWK_BINARY_DIR);
            return HostProgram{
                {(build / "bin" / "xphost").string()}, build / "Tarnwick", "lin_x64", false};
        }
        const fs::path build = fs::absolute(windows_build);
        // The prefix the Windows checks made; Wine's own messages would fill the output.
        ::setenv("WINEPREFIX", (build / "wineprefix").c_str(), 1);
        ::setenv("WINEDEBUG", "-all", 1);
        return HostProgram{{"/usr/bin/wine", (build / "xphost-windows" / "xphost.exe").string()},
                           build / "Tarnwick",
                           "win_x64",
                           true};
    }();
    return HOST;
}

std::vector<std::string> HostProgram::run(const std::vector<std::string>& args) const {
    // Starts empty, so the first Windows run on a non-empty DISPLAY waits for the server; later
    // runs wait only when the value has changed.
    static std::string last_display;
    const char* display = std::getenv("DISPLAY");
    if (windows && (display ? display : "") != last_display) {
        last_display = display ? display : "";
        if (std::system("wineserver -w") != 0)
            ADD_FAILURE() << "wineserver -w failed";
    }
    std::vector<std::string> line = command;
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

std::string HostProgram::path(const fs::path& file) const {
    if (!windows)
        return file.string();
    // Made absolute first, since the drive stands for the root: /tmp/a.txt becomes Z:\tmp\a.txt.
    std::string spelt = "Z:" + fs::absolute(file).string();
    std::replace(spelt.begin(), spelt.end(), '/', '\\');
    return spelt;
}

std::string HostProgram::text(std::string printed) const {
    // Drops every '\r', not just those before '\n'.
    if (windows)
        printed.erase(std::remove(printed.begin(), printed.end(), '\r'), printed.end());
    return printed;
}

} // namespace twk_e2e
