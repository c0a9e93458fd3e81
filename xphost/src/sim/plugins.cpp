// Plug-ins: loading (from files or in-process), ids, info, enable state, messages, reload,
// features.
#include "xphost/src/sim/plugins.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/library.h"
#include "xphost/src/sim/world.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

namespace xphost {

namespace fs = std::filesystem;

// Loads plug-ins from files or from entry points in the process and takes them through start,
// enable, disable, stop and unload. sources_ remembers what to load again, while plugins_ holds
// what is loaded now. Plug-in code can change that list in the middle of a call, so the code keeps
// ids across such calls and looks the Plugin up again with get. Busy marks sections during which a
// requested reload must wait; the reload then stops everything, loads the sources anew and starts
// them.
struct Plugins::Source {
    std::string path;
    PluginEntryPoints entry;
    // Empty for plug-ins linked into the process.
    bool from_file = false;
    // Found in the world's plug-in folder; found again on reload rather than kept.
    bool from_world = false;
};

// A loaded plug-in. enable_one acts only on a started one. The entry points of a file plug-in lead
// into library, which closes with this object; library is null for in-process plug-ins.
struct Plugins::Plugin {
    XPLMPluginID id = XPLM_NO_PLUGIN_ID;
    PluginInfo info;
    PluginEntryPoints entry;
    std::unique_ptr<Library> library;
    bool started = false;
    bool enabled = false;
};

namespace {

void copy_out(char* out, const std::string& text) {
    copy_to_buffer(out, text, INFO_BUFFER_SIZE);
}

// The length is bounded because a plug-in may fill the whole buffer without a terminator.
std::string from_buffer(const std::array<char, INFO_BUFFER_SIZE>& buffer) {
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

// The five entry points of a loaded library, or nothing when one is missing.
bool resolve(const Library& library, PluginEntryPoints& entry) {
    auto start = reinterpret_cast<int (*)(char*, char*, char*)>(library.symbol("XPluginStart"));
    auto stop = reinterpret_cast<void (*)()>(library.symbol("XPluginStop"));
    auto enable = reinterpret_cast<int (*)()>(library.symbol("XPluginEnable"));
    auto disable = reinterpret_cast<void (*)()>(library.symbol("XPluginDisable"));
    auto receive = reinterpret_cast<void (*)(XPLMPluginID, int, void*)>(
        library.symbol("XPluginReceiveMessage"));
    if (!start || !stop || !enable || !disable || !receive)
        return false;
    entry = {start, stop, enable, disable, receive};
    return true;
}

} // namespace

Plugins::Plugins(Host& host) : host_(host) {
    // enable_feature changes only names already in this map, so a feature has to be entered here
    // before a plug-in can switch it.
    features_["XPLM_USE_NATIVE_PATHS"] = false;
}

Plugins::~Plugins() = default;

std::vector<fs::path> Plugins::find_in_folder(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const fs::path& entry : folder_entries(folder)) {
        // The error code overload makes an unreadable entry count as no file, where the other
        // would throw.
        if (fs::is_regular_file(entry, ec) && entry.extension() == ".xpl") {
            found.push_back(entry);
            continue;
        }
        if (!fs::is_directory(entry, ec))
            continue;
        // A fat plug-in folder: this platform's build in lin_x64/ (win_x64/, mac_x64/), or the
        // older 64/lin.xpl (win.xpl, mac.xpl).
        std::vector<fs::path> fat;
        for (const fs::path& file : folder_entries(entry / PLUGIN_PLATFORM_FOLDER))
            if (file.extension() == ".xpl" && fs::is_regular_file(file, ec))
                fat.push_back(file);
        // The older layout counts only when the platform folder gave nothing, so a plug-in that
        // ships both is not loaded twice.
        if (fat.empty() && fs::is_regular_file(entry / "64" / OLD_PLUGIN_FILE, ec))
            fat.push_back(entry / "64" / OLD_PLUGIN_FILE);
        found.insert(found.end(), fat.begin(), fat.end());
    }
    return found;
}

Plugins::Busy::~Busy() {
    // Sections nest, as when reload_now calls stop_all; only the end of the outermost one lets a
    // pending reload run.
    if (--plugins_.busy_ == 0)
        plugins_.run_pending_reload();
}

void Plugins::add_source(Source source, XPLMPluginID& id) {
    Busy busy(*this);
    // Kept even when loading fails, so a reload tries it again.
    sources_.push_back(std::move(source));
    id = load(sources_.back());
    // Before the host has started, the plug-in is only loaded; start_all does the rest.
    if (id == XPLM_NO_PLUGIN_ID || !host_.started())
        return;
    if (Plugin* p = get(id))
        start_one(*p);
    // Looked up again because start_one unloads a plug-in whose start returns 0.
    if (Plugin* p = get(id))
        enable_one(*p);
}

XPLMPluginID Plugins::add_file(const fs::path& xpl) {
    XPLMPluginID id = XPLM_NO_PLUGIN_ID;
    add_source({utf8_path(xpl), {}, true, false}, id);
    return id;
}

XPLMPluginID Plugins::add_in_process(std::string path, PluginEntryPoints entry) {
    XPLMPluginID id = XPLM_NO_PLUGIN_ID;
    add_source({std::move(path), std::move(entry), false, false}, id);
    return id;
}

// Builds an in-process plug-in whose start hands out the given info. The info is captured by copy,
// so it can start again after a reload. The entry points left empty count as success, so it
// becomes enabled like others.
XPLMPluginID Plugins::add_fake(PluginInfo info,
                               std::function<void(XPLMPluginID, int, void*)> receive) {
    PluginEntryPoints entry;
    entry.start = [info](char* name, char* signature, char* description) {
        copy_out(name, info.name);
        copy_out(signature, info.signature);
        copy_out(description, info.description);
        return 1;
    };
    entry.receive_message = std::move(receive);
    return add_in_process(info.path, std::move(entry));
}

void Plugins::load_world_plugins() {
    const fs::path& world = host_.world().dir();
    // With an empty folder the paths below would be relative and search the working directory.
    if (world.empty())
        return;
    std::vector<fs::path> folders{world / "Resources" / "plugins"};
    // Then the plug-ins of scenery packages, package by package in name order.
    std::vector<fs::path> packages;
    for (const fs::path& package : folder_entries(world / "Custom Scenery"))
        packages.push_back(package / "plugins");
    folders.insert(folders.end(), packages.begin(), packages.end());
    for (const fs::path& folder : folders)
        for (const fs::path& xpl : find_in_folder(folder)) {
            // Recorded and loaded but not started, unlike add_source; reload_now calls start_all
            // afterwards.
            sources_.push_back({utf8_path(xpl), {}, true, true});
            load(sources_.back());
        }
}

void Plugins::load_aircraft_plugins(const fs::path& acf) {
    Busy busy(*this);
    // The previous aircraft's plug-ins go first. The three calls ignore an id that is already
    // gone, such as one whose start was refused.
    for (XPLMPluginID id : aircraft_plugins_) {
        disable(id);
        stop_one(id);
        unload(id);
    }
    aircraft_plugins_.clear();
    // Remembered because reload_now loads this aircraft's plug-ins again from it; for that reason
    // they are not entered in sources_.
    aircraft_ = acf;
    if (acf.empty() || !host_.options().load_world_plugins)
        return;
    for (const fs::path& xpl : find_in_folder(acf.parent_path() / "plugins"))
        if (const XPLMPluginID id = load({utf8_path(xpl), {}, true, false});
            id != XPLM_NO_PLUGIN_ID)
            aircraft_plugins_.push_back(id);
    // Passes a copy of the list, since a plug-in's start may lead to another aircraft being
    // loaded, which changes aircraft_plugins_ during the walk.
    if (host_.started())
        start_and_enable(std::vector<XPLMPluginID>(aircraft_plugins_));
}

XPLMPluginID Plugins::load(const Source& source) {
    auto p = std::make_unique<Plugin>();
    p->info.path = source.path;
    p->entry = source.entry;
    if (source.from_file) {
        std::string why;
        p->library = open_library(path_of_utf8(source.path), why);
        if (!p->library) {
            host_.log("Failed to load plugin " + source.path + ": " + why);
            return XPLM_NO_PLUGIN_ID;
        }
        // Returning here destroys p, which closes the library again. An id is taken only after
        // both checks.
        if (!resolve(*p->library, p->entry)) {
            host_.log("Plugin " + source.path + " lacks an XPlugin entry point; not loaded.");
            return XPLM_NO_PLUGIN_ID;
        }
    }
    p->id = next_id_++;
    plugins_.push_back(std::move(p));
    return plugins_.back()->id;
}

void Plugins::start_one(Plugin& p) {
    if (p.started)
        return;
    // Zeroed, so a text the plug-in does not fill in reads as empty.
    std::array<char, INFO_BUFFER_SIZE> name{}, signature{}, description{};
    const XPLMPluginID id = p.id;
    const int ok =
        p.entry.start
            ? host_.call_as(
                  id,
                  [&] { return p.entry.start(name.data(), signature.data(), description.data()); })
            : 1;
    // The start call may have led to this plug-in being unloaded. p would then dangle, so the
    // check goes by the saved id.
    if (!get(id))
        return;
    if (!ok) {
        host_.log("Plugin " + p.info.path + " did not start; unloaded.");
        unload(id);
        return;
    }
    // Set only after a successful start, so during that call find_by_signature and stop_one pass
    // the plug-in over.
    p.started = true;
    p.info.name = from_buffer(name);
    p.info.signature = from_buffer(signature);
    p.info.description = from_buffer(description);
    host_.log("Loaded: " + p.info.path + " (" + p.info.signature + ").");
}

void Plugins::enable_one(Plugin& p) {
    if (!p.started || p.enabled)
        return;
    const XPLMPluginID id = p.id;
    const int ok = p.entry.enable ? host_.call_as(id, [&] { return p.entry.enable(); }) : 1;
    // Found anew, as the call may have unloaded it. A result of 0 leaves it loaded but disabled,
    // and a later enable asks it again.
    if (Plugin* still = get(id))
        still->enabled = ok != 0;
}

std::vector<XPLMPluginID> Plugins::ids() const {
    std::vector<XPLMPluginID> out;
    for (const auto& p : plugins_)
        out.push_back(p->id);
    return out;
}

void Plugins::start_all() {
    Busy busy(*this);
    start_and_enable(ids());
}

// Two passes, so that all listed plug-ins have had their start call before the first is enabled
// and can look the others up by signature. Those that refused to start are gone by the second pass
// and are skipped.
void Plugins::start_and_enable(const std::vector<XPLMPluginID>& ids) {
    for (XPLMPluginID id : ids)
        if (Plugin* p = get(id))
            start_one(*p);
    for (XPLMPluginID id : ids)
        if (Plugin* p = get(id))
            enable_one(*p);
}

void Plugins::stop_all() {
    Busy busy(*this);
    const std::vector<XPLMPluginID> ids = this->ids();
    // Each step finishes for the whole list before the next begins, so no library closes while
    // another plug-in still has its disable or stop call to come.
    for (XPLMPluginID id : ids)
        disable(id);
    for (XPLMPluginID id : ids)
        stop_one(id);
    for (XPLMPluginID id : ids)
        unload(id);
    aircraft_plugins_.clear();
    // Only what was found in the world is found again; explicitly added plug-ins stay.
    std::erase_if(sources_, [](const Source& s) { return s.from_world; });
}

void Plugins::stop_one(XPLMPluginID id) {
    if (Plugin* p = get(id); p && p->started) {
        // Cleared before the call, so a nested stop does not call the plug-in twice.
        p->started = false;
        if (p->entry.stop)
            host_.call_as(id, [&] { p->entry.stop(); });
    }
}

// Calls neither disable nor stop; callers that need them do so first.
void Plugins::unload(XPLMPluginID id) {
    auto it =
        std::find_if(plugins_.begin(), plugins_.end(), [&](const auto& p) { return p->id == id; });
    if (it == plugins_.end())
        return;
    // Off the list at once, so get no longer finds the id, while this local owner keeps the
    // library open until the host has dropped what the plug-in registered.
    std::unique_ptr<Plugin> p = std::move(*it);
    plugins_.erase(it);
    // The real simulator would go on calling these into an unloaded library.
    if (const std::string left = host_.drop_plugin(id); !left.empty())
        host_.log("Plugin " + p->info.path + " left behind at unload: " + left + ".");
}

void Plugins::request_reload() {
    if (!host_.started())
        return;
    reload_pending_ = true;
    // A request made inside a callback stays pending, because a reload would close the library
    // whose code is running.
    if (host_.callback_depth() == 0)
        run_pending_reload();
}

void Plugins::run_pending_reload() {
    // When a section is busy or a callback is running, the flag stays set for a later call.
    if (reload_pending_ && busy_ == 0 && host_.callback_depth() == 0)
        reload_now();
}

void Plugins::reload_now() {
    reload_pending_ = false;
    if (!host_.started())
        return;
    // Keeps the sections inside this one from starting a second reload. When it ends, the flag has
    // been cleared below, so its destructor starts none either.
    Busy busy(*this);
    host_.log("Reloading plugins.");
    stop_all();
    // After stop_all only explicitly added sources remain. They are copied before the world's are
    // appended, so the loop below does not load those twice, and it calls load directly since
    // sources_ already lists them.
    const std::vector<Source> kept = sources_;
    if (host_.options().load_world_plugins)
        load_world_plugins();
    for (const Source& s : kept)
        load(s);
    start_all();
    // stop_all cleared the aircraft's plug-ins but not aircraft_, so they are found again here and
    // started after the rest.
    load_aircraft_plugins(aircraft_);
    ++reload_count_;
    // Asked for while being reloaded: served by this reload (and a plug-in that asks in every
    // start cannot make the host reload forever).
    reload_pending_ = false;
}

// Each Plugin is held through its own pointer, so the result survives additions to plugins_ but
// not the unloading of that id.
Plugins::Plugin* Plugins::get(XPLMPluginID id) const {
    for (const auto& p : plugins_)
        if (p->id == id)
            return p.get();
    return nullptr;
}

int Plugins::count() const {
    // The extra one is the simulator itself, which nth gives at index 0.
    return static_cast<int>(plugins_.size()) + 1;
}

XPLMPluginID Plugins::nth(int index) const {
    if (index == 0)
        return XPLM_PLUGIN_XPLANE;
    // With two plug-ins loaded, index 2 is the last valid one and gives plugins_[1]; 3 gives no
    // plug-in.
    if (index < 0 || index > static_cast<int>(plugins_.size()))
        return XPLM_NO_PLUGIN_ID;
    return plugins_[static_cast<size_t>(index - 1)]->id;
}

XPLMPluginID Plugins::find_by_path(std::string_view path) const {
    // Compared as text, so another spelling of the same file's path does not match.
    for (const auto& p : plugins_)
        if (p->info.path == path)
            return p->id;
    return XPLM_NO_PLUGIN_ID;
}

XPLMPluginID Plugins::find_by_signature(std::string_view signature) const {
    if (signature == XPLANE_SIGNATURE)
        return XPLM_PLUGIN_XPLANE;
    // start_one fills the signature in, so plug-ins that have not started are passed over.
    for (const auto& p : plugins_)
        if (p->started && p->info.signature == signature)
            return p->id;
    return XPLM_NO_PLUGIN_ID;
}

bool Plugins::info(XPLMPluginID id, PluginInfo& out) const {
    if (id == XPLM_PLUGIN_XPLANE) {
        out = {XPLANE_NAME, utf8_path(host_.world().dir() / "X-Plane-x86_64"), XPLANE_SIGNATURE,
               "The simulator"};
        return true;
    }
    Plugin* p = get(id);
    if (!p)
        return false;
    out = p->info;
    return true;
}

void Plugins::get_info(XPLMPluginID id, char* name, char* path, char* signature,
                       char* description) const {
    PluginInfo i;
    // An unknown id leaves all four buffers untouched.
    if (!info(id, i))
        return;
    copy_out(name, i.name);
    copy_out(path, i.path);
    copy_out(signature, i.signature);
    copy_out(description, i.description);
}

bool Plugins::is_enabled(XPLMPluginID id) const {
    if (id == XPLM_PLUGIN_XPLANE)
        return true;
    Plugin* p = get(id);
    return p && p->enabled;
}

bool Plugins::enable(XPLMPluginID id) {
    Plugin* p = get(id);
    if (!p)
        return false;
    enable_one(*p);
    // Asked by id, as p may be gone after the call. A plug-in that was already enabled gives true
    // without being called again.
    return is_enabled(id);
}

void Plugins::disable(XPLMPluginID id) {
    Plugin* p = get(id);
    if (!p || !p->enabled)
        return;
    // Cleared before the call, so messages sent during it do not reach this plug-in and a nested
    // disable returns early.
    p->enabled = false;
    if (p->entry.disable)
        host_.call_as(id, [&] { p->entry.disable(); });
}

void Plugins::send_message(XPLMPluginID to, int message, void* param) {
    send_message_from(host_.current_plugin(), to, message, param);
}

void Plugins::send_message_from(XPLMPluginID from, XPLMPluginID to, int message, void* param) {
    // Walks a copy of the ids and looks each one up just before its call, since a receiver may
    // disable or unload others; plug-ins loaded meanwhile do not get the message.
    // XPLM_NO_PLUGIN_ID addresses every enabled plug-in, the sender included.
    for (XPLMPluginID id : ids()) {
        if (to != XPLM_NO_PLUGIN_ID && id != to)
            continue;
        Plugin* p = get(id);
        if (p && p->enabled && p->entry.receive_message)
            host_.call_as(id, [&] { p->entry.receive_message(from, message, param); });
    }
}

bool Plugins::has_feature(std::string_view name) const {
    return features_.contains(name);
}

bool Plugins::is_feature_enabled(std::string_view name) const {
    auto it = features_.find(name);
    // An unknown name reads as disabled; has_feature tells the two apart.
    return it != features_.end() && it->second;
}

void Plugins::enable_feature(std::string_view name, bool enable) {
    if (auto it = features_.find(name); it != features_.end())
        it->second = enable;
}

std::vector<std::string> Plugins::features() const {
    std::vector<std::string> names;
    for (const auto& [name, enabled] : features_)
        names.push_back(name);
    return names;
}

void Plugins::remove_feature(std::string_view name) {
    // Once removed, the name is unknown, and enable_feature does not bring it back.
    if (auto it = features_.find(name); it != features_.end())
        features_.erase(it);
}

} // namespace xphost
