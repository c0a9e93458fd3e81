// Which host the end-to-end tests run: the Linux xphost of this build, or, with TWK_E2E_WINDOWS
// naming a Windows build folder, its xphost.exe and Windows plug-in under Wine. What differs
// between them is here: the command that starts the host, how it spells this machine's paths,
// its line ends, and the plug-in it is given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace twk_e2e {

struct HostProgram {
    // The program and the arguments before the host's own ("wine xphost.exe").
    std::vector<std::string> command;
    // The built plug-in folder to install, and its platform folder inside.
    std::filesystem::path plugin_folder;
    std::string platform;
    bool windows = false;

    // The host chosen for this test process; under Wine its prefix and quiet log are set up.
    static const HostProgram& get();

    // The command line running the host with `args`, made just before the host starts. Wine's
    // desktop, which bridges the Windows clipboard to X11, lives as long as the prefix's server
    // and stays on the X display it started on: when this test has another display (its own
    // Xvfb), the server left by the previous one is waited out first.
    std::vector<std::string> run(const std::vector<std::string>& args) const;
    // A path of this machine as the host names it (Wine shows the root as drive Z:).
    std::string path(const std::filesystem::path& file) const;
    // What the host printed or logged, its line ends made '\n'.
    std::string text(std::string printed) const;
};

} // namespace twk_e2e
