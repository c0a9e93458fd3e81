// The preferences record and the JSON file it is kept in between runs.
#pragma once

#include "kolv/src/util/result.h"
#include "twkcommon/src/search/searcher.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace twk {

// The saved layout of one search window.
struct TWKWindowPref {
    std::string search_term;
    std::int32_t pos_left = 0;
    std::int32_t pos_top = 0;
    std::int32_t pos_right = 0;
    std::int32_t pos_bottom = 0;
    bool regex = false;
    bool case_sensitive = false;
    CommandDatarefFilterType datarefs_commands = CommandDatarefFilterType::All;
    ChangeFilterType change_filter = ChangeFilterType::All;

    bool operator==(const TWKWindowPref&) const = default;
};

// A default-constructed record holds the built-in defaults used when no file can be read.
struct TWKPrefs {
    std::vector<TWKWindowPref> windows;
    // Reads per second; 0 means every frame.
    float update_rate = 0.0f;
    bool auto_reload_plugins = false;
    bool impersonate_dre = false;
    bool debug_mode = false;
    // Aircraft scans read every depth of the aircraft folder; a missing key also means true.
    bool deep_aircraft_scan = true;
    // The web server: off unless asked for; port 0 takes the default for the simulator's
    // version. Beyond loopback only when allowed, and then every request needs the token.
    bool web_access = false;
    std::int32_t web_port = 0;
    bool web_allow_lan = false;
    std::string web_token;
    // The assistants' endpoint (/mcp) is served only when this is on as well.
    bool web_mcp = false;

    bool operator==(const TWKPrefs&) const = default;

    // The file's exact text: two-space indentation, keys in a fixed order, no final newline.
    std::string to_json() const;

    // Replaces the file whole or not at all: the text goes to a temporary file beside it first.
    // A path that leads to something other than a regular file is left alone (and logged).
    kolv::Result<void> save(const std::filesystem::path& path) const;
};

// Keys missing from the file take their own defaults (which differ from the built-in ones);
// any error fails the whole load.
kolv::Result<std::shared_ptr<TWKPrefs>> load_prefs(const std::filesystem::path& path);

// Copies a file that failed to load to "<path>.bad" (replacing an older copy), so the save
// that follows does not lose what the user had; the copy's path.
kolv::Result<std::filesystem::path> keep_invalid_prefs(const std::filesystem::path& path);

// Removes the temporaries a killed save left beside the file; those removed.
std::vector<std::filesystem::path>
remove_stale_prefs_temporaries(const std::filesystem::path& path);

} // namespace twk
