// A fresh host on a temporary world with the plug-in linked in, for plug-in-in-host tests.
#pragma once

#include "tests/support/temp_dir.h"
#include "tests/twkplugin/host/plugin_object.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/plugin.h"
#include "twkplugin/src/prefs.h"
#include "twkplugin/src/threaded_scanner.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/plugins.h"
#include "xplm/xplm.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace twk_test {

// The host's log lines that hold the text.
inline int count_lines(const xphost::Host& host, const std::string& text) {
    int n = 0;
    for (const auto& line : host.log_lines())
        n += line.find(text) != std::string::npos;
    return n;
}

inline xphost::PluginEntryPoints tarnwick_entry_points() {
    return {XPluginStart, XPluginStop, XPluginEnable, XPluginDisable, XPluginReceiveMessage};
}

class PluginHost {
public:
    // The world gets the folders the simulator has; `prefs_json`, when given, is the plug-in's
    // preferences file at start.
    explicit PluginHost(std::optional<std::string> prefs_json = std::nullopt,
                        const std::string& world_name = "world") {
        world_ = temp_.path() / world_name;
        std::filesystem::create_directories(prefs_dir());
        std::filesystem::create_directories(world_ / "Resources" / "plugins");
        if (prefs_json)
            write_file(prefs_dir() / "tarnwick.json", *prefs_json);
    }

    // Makes a new host (not started yet), so a test can add fake plug-ins or change features.
    xphost::Host& make_host(int xp_version = 12100, bool second_monitor = false) {
        host_.reset();
        host_ =
            std::make_unique<xphost::Host>(xphost::HostOptions{.world_dir = world_,
                                                               .xp_version = xp_version,
                                                               .load_world_plugins = false,
                                                               .second_monitor = second_monitor});
        return *host_;
    }

    // Adds the plug-in and starts the host; the plug-in's id.
    XPLMPluginID start() {
        if (!host_)
            make_host();
        id_ = host_->plugins().add_in_process(plugin_path().string(), tarnwick_entry_points());
        host_->start();
        return id_;
    }
    // Stops every plug-in; the host and its log stay for inspection until make_host.
    void stop() { host_->stop(); }

    xphost::Host& host() { return *host_; }
    XPLMPluginID id() const { return id_; }
    const std::filesystem::path& world() const { return world_; }
    std::filesystem::path prefs_dir() const { return world_ / "Output" / "preferences"; }
    std::filesystem::path plugin_path() const {
        return world_ / "Resources" / "plugins" / "Tarnwick" / "lin_x64" / "Tarnwick.xpl";
    }

private:
    TempDir temp_;
    std::filesystem::path world_;
    std::unique_ptr<xphost::Host> host_;
    XPLMPluginID id_ = -1;
};

} // namespace twk_test
