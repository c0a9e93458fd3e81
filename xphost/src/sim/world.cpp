// The world folder: paths the SDK reports, the user's aircraft, list import and animated values.
#include "xphost/src/sim/world.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/file_descriptor.h"
#include "xphost/src/sim/library.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

namespace xphost {

namespace fs = std::filesystem;

namespace {

// Attitude and speeds that swing gently, so that a search window shows many values changing.
struct Swing {
    // A value at time t seconds is centre + amplitude * sin(rate * t). Phi, with centre 0,
    // amplitude 15 and rate 0.2, swings between -15 and 15 and repeats about every 31 seconds.
    const char* name;
    bool writable;
    double centre, amplitude, rate;
};
// The order of the rows ties them to their handles: define_animated() stores one handle per row,
// and animate() pairs handle i with row i.
constexpr Swing SWINGS[] = {
    {"sim/flightmodel/position/theta", true, 2.0, 3.0, 0.4},
    {"sim/flightmodel/position/phi", true, 0.0, 15.0, 0.2},
    {"sim/flightmodel/position/alpha", false, 3.0, 1.0, 0.7},
    {"sim/flightmodel/position/true_airspeed", false, 65.0, 3.0, 0.3},
    {"sim/flightmodel/position/groundspeed", false, 62.0, 4.0, 0.25},
    {"sim/flightmodel/position/vh_ind", false, 2.0, 1.5, 0.5},
};

// Arrays whose list entry gives no size ("byte[]") get this many elements.
constexpr int UNSIZED_ARRAY = 256;

// Runs of blanks and tabs count as one separator, since empty pieces are dropped. The views point
// into the caller's text, so they must not outlive it.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::string_view w : split(s, ' '))
        for (std::string_view v : split(w, '\t'))
            if (!trim(v).empty())
                out.push_back(trim(v));
    return out;
}

// Calls f for every line of a file; a missing or unreadable file has none. Opened without
// waiting and read only when it is a regular file: a FIFO in its place must not hang the host.
template <class F> void for_each_line(Host& host, const fs::path& file, F&& f) {
    const int fd = open_descriptor_without_waiting(file);
    if (fd < 0)
        return;
    struct stat info {};
    std::string text;
    // The check uses the open descriptor rather than the path, so the file that is checked is the
    // file that is read.
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[1 << 16];
    // A read of 0 bytes ends the file. An interrupted read is tried again; another error stops the
    // loop, and the text read up to then is still used.
    for (ssize_t n = 0; regular && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(fd);
    if (!regular) {
        host.log("xphost: list file " + file.string() + " is not a regular file, skipped");
        return;
    }
    // A final line without a newline is still passed on, while a newline at the very end adds no
    // empty line. The views point into the local text, so f must copy what it wants to keep. A
    // carriage return stays on the line for the parsers to trim.
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        f(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

} // namespace

std::optional<ListedDataref> parse_dataref_type(std::string_view type) {
    ListedDataref d;
    // Without a bracket the position is npos, and substr then takes the whole type as the base
    // name.
    const size_t bracket = type.find('[');
    const std::string_view base = type.substr(0, bracket);
    const bool array = bracket != std::string_view::npos;
    // Double exists only as a single value and byte only as an array, so "double[3]" and a plain
    // "byte" both give nothing.
    if (base == "int")
        d.type = array ? DataType::IntArray : DataType::Int;
    else if (base == "float")
        d.type = array ? DataType::FloatArray : DataType::Float;
    else if (base == "double" && !array)
        d.type = DataType::Double;
    else if (base == "byte" && array)
        d.type = DataType::Bytes;
    else
        return std::nullopt;
    if (!array)
        return d;
    // The dimensions multiply: "float[56][2][2]" goes 56, 112, 224. The limit of 1048576 elements
    // is tested after each step, so the 64-bit product of that limit and one int cannot overflow.
    long long size = 1;
    std::string_view dims = type.substr(bracket);
    while (!dims.empty()) {
        const size_t close = dims.find(']');
        if (dims.front() != '[' || close == std::string_view::npos)
            return std::nullopt;
        const std::string_view number = dims.substr(1, close - 1);
        int n = UNSIZED_ARRAY;
        // Empty brackets keep the default size. Otherwise the whole text between the brackets must
        // be a positive number, so "[4x]", "[0]" and "[-2]" reject the type.
        if (!number.empty()) {
            auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
            if (ec != std::errc() || end != number.data() + number.size() || n <= 0)
                return std::nullopt;
        }
        size *= n;
        if (size > (1 << 20))
            return std::nullopt;
        dims.remove_prefix(close + 1);
    }
    d.array_size = static_cast<int>(size);
    return d;
}

std::optional<ListedDataref> parse_dataref_line(std::string_view line) {
    // Tabs are tried first because they keep a column with blanks in it whole. A line without
    // tabs, such as "sim/a int y", is split again at its blanks.
    std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() < 2)
        fields = words(line);
    if (fields.size() < 2 || trim(fields[0]).empty())
        return std::nullopt;
    auto d = parse_dataref_type(trim(fields[1]));
    if (!d)
        return std::nullopt;
    // The type parser fills in only type and size; name and access come from the other columns.
    // Without a third column that is exactly "y" the dataref is read-only.
    d->name = std::string(trim(fields[0]));
    d->writable = fields.size() > 2 && trim(fields[2]) == "y";
    return d;
}

std::optional<std::pair<std::string, std::string>> parse_command_line(std::string_view line) {
    line = trim(line);
    if (line.empty())
        return std::nullopt;
    // The line is already trimmed, so a blank found here is never at position 0 and the name is
    // never empty.
    const size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos)
        return std::pair{std::string(line), std::string()};
    return std::pair{std::string(line.substr(0, blank)), std::string(trim(line.substr(blank)))};
}

World::World(Host& host, fs::path dir) : host_(host) {
    // The error code keeps file system failures from throwing. An empty dir_ means that there is
    // no world folder, and the other methods test for that.
    std::error_code ec;
    if (!dir.empty())
        dir_ = fs::absolute(dir, ec).lexically_normal();
    if (!dir_.empty() && fs::is_regular_file(dir_ / DEFAULT_AIRCRAFT, ec))
        aircraft_path_ = utf8_path(dir_ / DEFAULT_AIRCRAFT);
}

int World::load_lists() {
    int defined = 0;
    Datarefs& refs = host_.datarefs();
    // Counts a dataref only when the registry returns a handle for it.
    auto define = [&](const ListedDataref& d) {
        if (refs.define(d.name, d.type, d.writable, d.array_size))
            ++defined;
    };
    if (!dir_.empty()) {
        const fs::path plugins = dir_ / "Resources" / "plugins";
        for_each_line(host_, plugins / "DataRefs.txt", [&](std::string_view line) {
            if (auto d = parse_dataref_line(line))
                define(*d);
        });
        for_each_line(host_, plugins / "Commands.txt", [&](std::string_view line) {
            if (auto c = parse_command_line(line)) {
                host_.commands().create(c->first, c->second);
                ++defined;
            }
        });
        // Names that exist but that no list mentions.
        for_each_line(host_, dir_ / UNLISTED_FILE, [&](std::string_view line) {
            // These lines are split at blanks as well as tabs. Words after a command's name are
            // ignored, and a dataref with an unusable type is skipped.
            const std::vector<std::string_view> w = words(line);
            if (w.size() >= 2 && w[0] == "command") {
                host_.commands().create(std::string(w[1]), "");
                ++defined;
            } else if (w.size() >= 3 && w[0] == "dataref") {
                if (auto d = parse_dataref_type(w[2])) {
                    d->name = std::string(w[1]);
                    d->writable = w.size() > 3 && w[3] == "y";
                    define(*d);
                }
            }
        });
    }
    // Runs without a world folder too, so animate() has its handles in either case. These names
    // are not part of the returned count.
    define_animated();
    return defined;
}

void World::define_animated() {
    Datarefs& refs = host_.datarefs();
    animated_.running_time = refs.define("sim/time/total_running_time_sec", DataType::Float, true);
    animated_.flight_time = refs.define("sim/time/total_flight_time_sec", DataType::Float, true);
    animated_.zulu_time = refs.define("sim/time/zulu_time_sec", DataType::Float, true);
    animated_.latitude = refs.define("sim/flightmodel/position/latitude", DataType::Double, false);
    animated_.longitude =
        refs.define("sim/flightmodel/position/longitude", DataType::Double, false);
    animated_.elevation =
        refs.define("sim/flightmodel/position/elevation", DataType::Double, false);
    animated_.heading = refs.define("sim/flightmodel/position/psi", DataType::Float, true);
    animated_.airspeed =
        refs.define("sim/flightmodel/position/indicated_airspeed", DataType::Float, true);
    animated_.engine_n1 =
        refs.define("sim/flightmodel/engine/ENGN_N1_", DataType::FloatArray, true, 16);
    animated_.engine_speed =
        refs.define("sim/flightmodel/engine/ENGN_tacrad", DataType::FloatArray, true, 16);
    // Emptied first so that a second call does not add handles beyond the rows of SWINGS, which
    // animate() indexes by the same number.
    animated_.swings.clear();
    for (const Swing& swing : SWINGS)
        animated_.swings.push_back(refs.define(swing.name, DataType::Float, swing.writable));
    // Gives the new datarefs their values at once instead of at the next frame.
    animate();
}

void World::animate() {
    Datarefs& refs = host_.datarefs();
    // Everything below is computed from this time alone, with nothing added up from frame to
    // frame, so the frame rate does not affect the values.
    const double t = host_.elapsed_time();
    refs.put_float(animated_.running_time, static_cast<float>(t));
    refs.put_float(animated_.flight_time, static_cast<float>(t));
    // Starts at noon (43200 seconds) and wraps at midnight: after 12 hours the sum is 86400, which
    // gives 0.
    refs.put_float(animated_.zulu_time, static_cast<float>(std::fmod(43200.0 + t, 86400.0)));
    // A slow climbing turn.
    refs.put_double(animated_.latitude, 47.4582 + 0.0001 * std::sin(t * 0.05));
    // Sine for latitude and cosine for longitude make a closed loop, once round in about 126
    // seconds.
    refs.put_double(animated_.longitude, 8.5481 + 0.0001 * std::cos(t * 0.05));
    refs.put_double(animated_.elevation, 420.0 + 2.0 * t);
    // Turns 3 degrees a second and stays below 360: at 100 seconds, 390 becomes 30.
    refs.put_float(animated_.heading, static_cast<float>(std::fmod(90.0 + 3.0 * t, 360.0)));
    refs.put_float(animated_.airspeed, static_cast<float>(120.0 + 5.0 * std::sin(t * 0.3)));
    // Two running engines; the other slots stay at 0.
    float n1[2], speed[2];
    for (int i = 0; i < 2; ++i) {
        // Adding i shifts the second engine by one radian, so the two differ while both stay
        // between 70 and 90.
        n1[i] = static_cast<float>(80.0 + 10.0 * std::sin(t * 0.5 + i));
        speed[i] = n1[i] * static_cast<float>(2.0 * std::numbers::pi);
    }
    for (std::size_t i = 0; i < animated_.swings.size(); ++i) {
        const Swing& swing = SWINGS[i];
        refs.put_float(
            animated_.swings[i],
            static_cast<float>(swing.centre + swing.amplitude * std::sin(t * swing.rate)));
    }
    refs.put_floats(animated_.engine_n1, n1);
    refs.put_floats(animated_.engine_speed, speed);
}

std::string World::system_path() const {
    // The path set for tests is returned byte for byte, without adding a separator.
    if (!reported_system_path_.empty())
        return reported_system_path_;
    std::error_code ec;
    std::string path = utf8_path(dir_.empty() ? fs::current_path(ec) : dir_);
    // The test for an empty path comes first because back() must not be called on an empty string.
    if (path.empty() || path.back() != NATIVE_SEPARATOR)
        path += NATIVE_SEPARATOR;
    return path;
}

std::string World::prefs_path() const {
    return system_path() + "Output" + NATIVE_SEPARATOR + "preferences" + NATIVE_SEPARATOR +
           "Set X-Plane.prf";
}

std::string World::aircraft_file_name() const {
    const size_t slash = aircraft_path_.rfind('/');
    return slash == std::string::npos ? aircraft_path_ : aircraft_path_.substr(slash + 1);
}

void World::get_aircraft_model(int index, char* file_name, char* path) const {
    const bool user = index == 0;
    // Another index writes empty strings, so the caller does not read old buffer contents as an
    // aircraft.
    copy_to_buffer(file_name, user ? aircraft_file_name() : std::string(), PATH_BUFFER_SIZE);
    copy_to_buffer(path, user ? aircraft_path_ : std::string(), PATH_BUFFER_SIZE);
}

void World::set_users_aircraft(std::string_view path) {
    if (path.empty())
        return;
    const fs::path p = path_of_utf8(path);
    // A relative path is joined to the world folder: "Aircraft/B/b.acf" in "/w" becomes
    // "/w/Aircraft/B/b.acf". With no world folder it stays as given.
    aircraft_path_ = utf8_path(p.is_absolute() || dir_.empty() ? p : dir_ / p);
    host_.log("xphost: user aircraft " + aircraft_path_);
    // The new path is already stored, so a plug-in that asks for the aircraft while it loads gets
    // this one. The message goes out last, after the loading call has returned.
    host_.plugins().load_aircraft_plugins(path_of_utf8(aircraft_path_));
    host_.plugins().send_message_from(XPLM_PLUGIN_XPLANE, XPLM_NO_PLUGIN_ID, XPLM_MSG_PLANE_LOADED,
                                      nullptr);
}

void World::reload_scenery() {
    host_.log("xphost: scenery reloaded");
}

} // namespace xphost
