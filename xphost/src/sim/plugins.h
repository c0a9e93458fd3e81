// Plug-ins: loading (dlopen or in-process), ids, info, enable state, messages, reload, features.
#pragma once

#include "xplm/xplm.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xphost {

class Host;

// The five entry points of a plug-in. A missing one behaves as an entry point that does nothing
// (start and enable then succeed).
struct PluginEntryPoints {
    std::function<int(char* name, char* signature, char* description)> start;
    std::function<void()> stop;
    std::function<int()> enable;
    std::function<void()> disable;
    std::function<void(XPLMPluginID from, int message, void* param)> receive_message;
};

struct PluginInfo {
    std::string name;
    std::string path;
    std::string signature;
    std::string description;
};

class Plugins {
public:
    // Signature and name of X-Plane itself (id 0).
    static constexpr const char* XPLANE_SIGNATURE = "xplane";
    static constexpr const char* XPLANE_NAME = "X-Plane";

    explicit Plugins(Host& host);
    ~Plugins();
    Plugins(const Plugins&) = delete;
    Plugins& operator=(const Plugins&) = delete;

    // ---- Adding plug-ins. Each is loaded at once (it gets its id); a started host also starts
    // and enables it at once. They are loaded again after every reload. ----
    // A .xpl file, loaded with dlopen. Returns -1 when it cannot be loaded.
    XPLMPluginID add_file(const std::filesystem::path& xpl);
    // A plug-in linked into this process (e.g. the twkplugin library), reported with `path`.
    XPLMPluginID add_in_process(std::string path, PluginEntryPoints entry);
    // A small fake plug-in whose start reports the given info and whose messages go to `receive`.
    XPLMPluginID add_fake(PluginInfo info,
                          std::function<void(XPLMPluginID, int, void*)> receive = {});
    // Every plug-in below <world>/Resources/plugins: */lin_x64/*.xpl, */64/lin.xpl, loose *.xpl.
    static std::vector<std::filesystem::path> find_in_folder(const std::filesystem::path& folder);

    // ---- Lifecycle (Host::start and Host::stop use these) ----
    // Those of <world>/Resources/plugins, then those of every scenery package
    // (<world>/Custom Scenery/NAME/plugins), found as find_in_folder finds them.
    void load_world_plugins();
    // The user's aircraft's own plug-ins (<aircraft folder>/plugins/*/lin_x64/*.xpl), as the
    // simulator loads them with the aircraft: the previous aircraft's are disabled, stopped and
    // unloaded, these loaded and, in a started host, started and enabled. None in a host that
    // loads no world plug-ins.
    void load_aircraft_plugins(const std::filesystem::path& acf);
    // Every XPluginStart not yet run (a start returning 0 unloads that plug-in), then every
    // XPluginEnable.
    void start_all();
    // Every XPluginDisable, then every XPluginStop, then unload; the sources are kept.
    void stop_all();
    // XPLMReloadPlugins: inside a callback it waits until the outermost callback returns.
    void request_reload();
    // Called by the host when the outermost callback returns.
    void run_pending_reload();
    void reload_now();
    int reload_count() const { return reload_count_; }

    // ---- The SDK calls ----
    int count() const;
    XPLMPluginID nth(int index) const;
    XPLMPluginID find_by_path(std::string_view path) const;
    XPLMPluginID find_by_signature(std::string_view signature) const;
    // Any buffer may be null; each gets at most 255 bytes plus NUL.
    void get_info(XPLMPluginID id, char* name, char* path, char* signature,
                  char* description) const;
    bool info(XPLMPluginID id, PluginInfo& out) const;
    bool is_enabled(XPLMPluginID id) const;
    bool enable(XPLMPluginID id);
    void disable(XPLMPluginID id);
    // From the current plug-in; `to` = -1 broadcasts to every enabled plug-in.
    void send_message(XPLMPluginID to, int message, void* param);
    // From a given sender (the host uses 0 for its own messages).
    void send_message_from(XPLMPluginID from, XPLMPluginID to, int message, void* param);

    // Features ("XPLM_USE_NATIVE_PATHS" exists, disabled, until a plug-in enables it).
    bool has_feature(std::string_view name) const;
    bool is_feature_enabled(std::string_view name) const;
    void enable_feature(std::string_view name, bool enable);
    // A feature this host offers, disabled until a plug-in enables it.
    void add_feature(std::string_view name) { features_.try_emplace(std::string(name), false); }
    // XPLMEnumerateFeatures: every feature name, sorted.
    std::vector<std::string> features() const;
    // Tests: a host without the feature.
    void remove_feature(std::string_view name);

    struct Plugin;
    struct Source;

private:
    class Busy {
    public:
        explicit Busy(Plugins& plugins) : plugins_(plugins) { ++plugins_.busy_; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Plugins& plugins_;
    };

    XPLMPluginID load(const Source& source);
    void start_one(Plugin& plugin);
    void enable_one(Plugin& plugin);
    void stop_one(XPLMPluginID id);
    // Every start first, then every enable; the ids are a copy, as callbacks may change the list.
    void start_and_enable(const std::vector<XPLMPluginID>& ids);
    void unload(XPLMPluginID id);
    Plugin* get(XPLMPluginID id) const;
    // A snapshot: callbacks may load or unload plug-ins while the host walks the list.
    std::vector<XPLMPluginID> ids() const;
    void add_source(Source source, XPLMPluginID& id);

    Host& host_;
    std::vector<Source> sources_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<XPLMPluginID> aircraft_plugins_;
    std::filesystem::path aircraft_;
    std::map<std::string, bool, std::less<>> features_;
    XPLMPluginID next_id_ = 1;
    bool reload_pending_ = false;
    // Inside a start, stop or reload of plug-ins: a requested reload waits until it is over.
    int busy_ = 0;
    int reload_count_ = 0;
};

} // namespace xphost
