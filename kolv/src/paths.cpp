// Path lookups through the SDK: 512-byte zero-filled buffers, text up to the first NUL, UTF-8 only.
#include "kolv/src/paths.h"

#include "kolv/src/sim/services.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"

#include <array>
#include <cstring>

namespace kolv {

namespace {

using PathBuffer = std::array<char, 512>;

Result<std::filesystem::path> path_from_buffer(const PathBuffer& buffer) {
    const std::string_view text(buffer.data(), strnlen(buffer.data(), buffer.size()));
    if (auto error = utf8_error(text))
        return make_error(*error);
    return path_from_utf8(text);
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
    auto path = path_from_buffer(buffer);
    if (path)
        return path;
    std::string text = "Couldn't determine plugin path for plugin id=" + std::to_string(plugin_id) +
                       ": " + path.error_text();
    TWK_ERROR(text);
    return make_error(std::move(text));
}

} // namespace kolv
