// Path lookups through the SDK: 512-byte zero-filled buffers, text up to the first NUL, UTF-8 only.
#include "kolv/src/paths.h"

#include "kolv/src/loaded_modules.h"
#include "kolv/src/sim/services.h"
#include "kolv/src/util/path_text.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"

#include <array>
#include <cstring>

namespace kolv {

namespace {

using PathBuffer = std::array<char, 512>;
// The simulator writes a plug-in's path into a 256-byte buffer, whatever the caller gives.
constexpr size_t PLUGIN_INFO_TEXT_LIMIT = 255;

Result<std::filesystem::path> path_from_text(std::string_view text) {
    if (auto error = utf8_error(text))
        return make_error(*error);
    return path_from_utf8(text);
}

std::string_view buffer_text(const PathBuffer& buffer) {
    return std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

Result<std::filesystem::path> path_from_buffer(const PathBuffer& buffer) {
    return path_from_text(buffer_text(buffer));
}

} // namespace

Result<std::filesystem::path> get_prefs_path(std::string_view stem) {
    PathBuffer buffer{};
    sim::services().prefs_path(buffer.data());
    auto host_prefs = path_from_buffer(buffer);
    if (!host_prefs)
        return host_prefs;
    return host_prefs.value().parent_path() / (std::string(stem) + ".json");
}

Result<std::filesystem::path> get_xplane_system_path() {
    PathBuffer buffer{};
    sim::services().system_path(buffer.data());
    return path_from_buffer(buffer);
}

Result<std::filesystem::path> get_aircraft_path(int index) {
    PathBuffer file{};
    PathBuffer path{};
    sim::services().aircraft_model(index, file.data(), path.data());
    return path_from_buffer(path);
}

Result<std::filesystem::path> get_plugin_path(int plugin_id) {
    PathBuffer buffer{};
    sim::services().plugin_info(plugin_id, nullptr, buffer.data(), nullptr, nullptr);
    std::string text(buffer_text(buffer));
    // A full buffer may hold a cut path: the whole of it is the loaded module it starts that
    // the simulator knows as this plug-in.
    if (text.size() >= PLUGIN_INFO_TEXT_LIMIT) {
        for (std::string& whole : loaded_modules_with_prefix(text)) {
            if (sim::services().find_plugin_by_path(whole.c_str()) == plugin_id) {
                text = std::move(whole);
                break;
            }
        }
    }
    auto path = path_from_text(text);
    if (path)
        return path;
    std::string message =
        "Couldn't determine plugin path for plugin id=" + std::to_string(plugin_id) + ": " +
        path.error_text();
    TWK_ERROR(message);
    return make_error(std::move(message));
}

} // namespace kolv
