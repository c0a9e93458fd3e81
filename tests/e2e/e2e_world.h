// End-to-end support: a fresh world with the built plug-in, runs of bin/xphost and their output.
#pragma once

#include "tests/support/temp_dir.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace twk_e2e {

namespace fs = std::filesystem;

// Debug mode makes the scan's progress visible in the log. Impersonation stays off so that the
// script's messages find the plug-in under its own signature, and automatic reload stays off so
// that nothing but the script reloads plug-ins.
inline constexpr std::string_view DEBUG_PREFS =
    R"({"debug_mode": true, "impersonate_dre": false, "auto_reload_plugins": false})";

// The log text of the last batch of a full scan (the FlyWithLua scripts are read last).
inline constexpr const char* SCAN_DONE = "refs in source FlyWithLua";

// A piece of script; then, when `wait_for` is set, frames until this run's log holds that text
// `occurrences` times. The scan runs on its own thread, so a fixed number of frames may or may
// not be enough.
struct ScriptStep {
    std::string lines;
    std::string wait_for = {};
    int occurrences = 1;
};

struct RunResult {
    int exit_code = -1;
    // xphost's standard output and standard error.
    std::string out;
    std::string err;
    // What this run added to the world's Log.txt (the host appends to it).
    std::string log;
    // Everything the run was fed as its script.
    std::string script;

    std::vector<std::string> log_lines() const;
    int log_count(std::string_view text) const;
};

// Prints a run for failure messages.
std::ostream& operator<<(std::ostream& os, const RunResult& run);

// A world folder made by `xphost --make-world` in a temporary folder.
class World {
public:
    // With the simulator lists of `lists_dir` when given, and the built plug-in installed in
    // Resources/plugins unless `with_plugin` is false.
    explicit World(const fs::path& lists_dir = {}, bool with_plugin = true);

    const fs::path& dir() const { return dir_; }
    fs::path prefs_dir() const { return dir_ / "Output" / "preferences"; }
    // Where screenshots go (--out).
    fs::path out_dir() const { return temp_.path() / "out"; }
    fs::path plugin_file() const;

    void write_prefs(std::string_view json) const;

    // Runs xphost on this world, fed the steps as its script; `args` are further options.
    RunResult run(const std::vector<ScriptStep>& steps,
                  const std::vector<std::string>& args = {}) const;
    RunResult run(std::string_view script, const std::vector<std::string>& args = {}) const {
        return run({ScriptStep{std::string(script)}}, args);
    }

private:
    twk_test::TempDir temp_;
    fs::path dir_;
};

// A window's bounds as the script's `windows` listing gives them.
struct Bounds {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The bounds of every visible listed window whose title starts with prefix, in listing order.
std::vector<Bounds> listed_windows(const std::string& out, const std::string& prefix);
// The last of them.
std::optional<Bounds> listed_window(const std::string& out, const std::string& prefix);

// Opens a search window on the term, once the scan is done.
std::vector<ScriptStep> open_search(const std::string& term);
// A click at a point of a window, from its top-left corner, and two frames.
std::string click_in(const std::string& title, int dx, int dy);
// The title of a search window that found one record.
std::string one_found(const std::string& term);

// With TWK_SCREENSHOT_DIR set, the named screenshots of the run go there, their names after
// prefix, for a person to look at.
void keep_screenshots(const World& world, std::string_view prefix,
                      std::initializer_list<const char*> names);

// A CSV file's rows: cells split at commas outside quotes, doubled quotes inside them undone.
std::vector<std::vector<std::string>> read_csv(const fs::path& file);

std::vector<std::string> split_lines(std::string_view text);
int count_of(std::string_view text, std::string_view part);
// A word for a script line: quoted, with quotes and backslashes escaped.
std::string script_word(std::string_view word);

} // namespace twk_e2e
