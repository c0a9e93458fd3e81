// The in-memory simulator's services: 512-byte path buffers filled as the simulator fills them.
#include "tests/support/memory_services.h"

#include "tests/support/log_capture.h"

#include <algorithm>
#include <cstring>

namespace twk_test {

namespace {

// Answers the host service calls from the plain fields a test has set: the plug-in list, the
// system folder and the version numbers. Text results pass through one helper that copies into the
// caller's buffer and skips a null one, so callers may leave out outputs they don't need. Plug-in
// lookups scan the list in order and answer NO_PLUGIN when nothing matches.
void fill(char* buffer, const std::string& text) {
    if (buffer != nullptr)
        std::strncpy(buffer, text.c_str(), 511);
}

} // namespace

kolv::sim::LogWriter MemoryServices::log_writer() {
    return capture_log_line;
}

void MemoryServices::prefs_path(char* out) {
    // No separator is added here, since system_folder ends with one: "/sim/" gives
    // "/sim/Output/preferences/Set X-Plane.prf".
    fill(out, system_folder + "Output/preferences/Set X-Plane.prf");
}

void MemoryServices::system_path(char* out) {
    fill(out, system_folder);
}

void MemoryServices::aircraft_model(int, char* file, char* path) {
    // Every index reports an aircraft with empty names.
    fill(file, "");
    fill(path, "");
}

kolv::sim::PluginId MemoryServices::nth_plugin(int index) {
    // With two plug-ins, indices 0 and 1 give their ids, while -1 and 2 give NO_PLUGIN.
    return index >= 0 && static_cast<std::size_t>(index) < plugins.size()
               ? plugins[static_cast<std::size_t>(index)].id
               : kolv::sim::NO_PLUGIN;
}

void MemoryServices::plugin_info(kolv::sim::PluginId id, char* name, char* path, char* signature,
                                 char* description) {
    // An unknown id leaves the buffers untouched. The loop does not stop at a match, so with
    // duplicate ids the last entry's texts remain.
    for (const Plugin& plugin : plugins) {
        if (plugin.id != id)
            continue;
        fill(name, plugin.name);
        fill(path, plugin.path);
        fill(signature, plugin.signature);
        fill(description, "");
    }
}

kolv::sim::PluginId MemoryServices::find_plugin_by_signature(const char* signature) {
    // Compares the text, not the pointer. Entries that keep the default signature share it, and
    // then the first in the list wins.
    const auto found = std::find_if(plugins.begin(), plugins.end(),
                                    [&](const Plugin& p) { return p.signature == signature; });
    return found != plugins.end() ? found->id : kolv::sim::NO_PLUGIN;
}

kolv::sim::PluginId MemoryServices::find_plugin_by_path(const char* path) {
    const auto found = std::find_if(plugins.begin(), plugins.end(),
                                    [&](const Plugin& p) { return p.path == path; });
    return found != plugins.end() ? found->id : kolv::sim::NO_PLUGIN;
}

void MemoryServices::versions(int* simulator, int* sdk, int* host) {
    *simulator = simulator_version;
    *sdk = sdk_version;
    *host = 1;
}

} // namespace twk_test
