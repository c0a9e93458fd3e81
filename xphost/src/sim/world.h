// The world folder: paths the SDK reports, the user's aircraft, list import and animated values.
#pragma once

#include "xphost/src/sim/datarefs.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xphost {

class Host;

// Folder layout (all optional):
//   Resources/plugins/DataRefs.txt, Commands.txt   the simulator's lists
//   xphost-unlisted.txt                             names that exist but no list mentions
//   Aircraft/Demo/Demo.acf                          the user's aircraft at start
//   Output/preferences/                             the simulator's preferences folder
//   Log.txt                                         the host log
class World {
public:
    // File name of the host's list of unlisted names, at the world root.
    static constexpr const char* UNLISTED_FILE = "xphost-unlisted.txt";
    // The user's aircraft at start, relative to the world folder.
    static constexpr const char* DEFAULT_AIRCRAFT = "Aircraft/Demo/Demo.acf";

    World(Host& host, std::filesystem::path dir);

    const std::filesystem::path& dir() const { return dir_; }

    // Defines a dataref for every DataRefs.txt line and a command for every Commands.txt line,
    // and both kinds for the host file (a line "dataref NAME TYPE y|n" or "command NAME ...").
    // Returns the number of names defined.
    int load_lists();
    // The animated values; called once per frame.
    void animate();

    // XPLMGetSystemPath: the world folder with a trailing '/'.
    std::string system_path() const;
    // XPLMGetPrefsPath: the simulator's own preferences file.
    std::string prefs_path() const;
    // Tests: report this system path instead (any bytes, e.g. not valid UTF-8).
    void set_reported_system_path(std::string path) { reported_system_path_ = std::move(path); }

    // XPLMGetNthAircraftModel(0): the user's .acf file name.
    std::string aircraft_file_name() const;
    // Its full path; empty when the world has no aircraft.
    const std::string& aircraft_path() const { return aircraft_path_; }
    // XPLMGetNthAircraftModel: only the user's aircraft (0) exists; buffers may be null.
    void get_aircraft_model(int index, char* file_name, char* path) const;
    // XPLMSetUsersAircraft: a path relative to the world or absolute; its plug-ins replace the
    // last aircraft's, then every plug-in gets XPLM_MSG_PLANE_LOADED with parameter 0.
    void set_users_aircraft(std::string_view path);
    // XPLMReloadScenery: only logged.
    void reload_scenery();

private:
    // The values that change every frame so that a viewer can watch them move.
    struct AnimatedRefs {
        XPLMDataRef running_time = nullptr;
        XPLMDataRef flight_time = nullptr;
        XPLMDataRef zulu_time = nullptr;
        XPLMDataRef latitude = nullptr;
        XPLMDataRef longitude = nullptr;
        XPLMDataRef elevation = nullptr;
        XPLMDataRef heading = nullptr;
        XPLMDataRef airspeed = nullptr;
        XPLMDataRef engine_n1 = nullptr;
        XPLMDataRef engine_speed = nullptr;
        // One for each of SWINGS in world.cpp.
        std::vector<XPLMDataRef> swings;
    };
    void define_animated();

    Host& host_;
    std::filesystem::path dir_;
    std::string reported_system_path_;
    std::string aircraft_path_;
    AnimatedRefs animated_;
};

// One dataref as a list describes it.
struct ListedDataref {
    std::string name;
    DataType type = DataType::Int;
    int array_size = 0;
    bool writable = false;
};

// A DataRefs.txt type column: "int", "float", "double", "int[N]", "float[N]", "byte[N]", with
// several dimensions multiplied ("float[56][2][2]") and "byte[]" of unknown size.
std::optional<ListedDataref> parse_dataref_type(std::string_view type);
// One DataRefs.txt line (name, type, writable y/n, units, description, tab separated); nothing
// for the header, blank lines and lines without a usable type.
std::optional<ListedDataref> parse_dataref_line(std::string_view line);
// One Commands.txt line: the name, blanks, the description. Nothing for a blank line.
std::optional<std::pair<std::string, std::string>> parse_command_line(std::string_view line);

} // namespace xphost
