// Writes an X-Plane-like world folder for xphost from the project's own demo data.
#include "xphost/demo/make_world.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace xphost {

namespace fs = std::filesystem;

namespace {

// Builds the world in steps that each stop at the first reported error, leaving the files written
// so far in place. The embedded files go out first, and the text of one of them is kept aside
// because its executable section supplies the names planted in a made-up simulator binary. Lists
// from outside may take the place of the embedded ones, and a built plug-in may be added last.
// Existing files are overwritten, so a second run refreshes the same folder, but files it does not
// know are left alone.
constexpr std::string_view UNLISTED_FILE = "xphost-unlisted.txt";
// The host file's section whose names go into the executable.
constexpr std::string_view EXECUTABLE_SECTION = "# in the executable";

std::string write_file(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a disk that fills up at the last moment is
    // reported too. A folder that could not be created also shows up here, as a failed open.
    out.close();
    return out ? std::string() : "cannot write " + path.string();
}

std::string copy_into_world(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return ec ? "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message()
              : std::string();
}

// The names of the executable section of the host file.
std::vector<std::string> executable_names(std::string_view unlisted) {
    std::vector<std::string> names;
    std::istringstream in{std::string(unlisted)};
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        if (line.starts_with('#')) {
            // Each line starting with # switches the section, so any other heading ends the wanted
            // one. The match is exact, and a trailing space would break it.
            in_section = line == EXECUTABLE_SECTION;
            continue;
        }
        std::istringstream words(line);
        std::string kind, name;
        // Takes the second word of a line and ignores what follows; blank and one-word lines add
        // nothing.
        if (in_section && words >> kind >> name)
            names.push_back(name);
    }
    return names;
}

// Machine-code-like bytes with the names as NUL-terminated strings among them.
std::string executable_bytes(const std::vector<std::string>& names) {
    // The literal is split because E and F are hex digits and would otherwise be read as part of
    // the \x7f escape.
    std::string bytes("\x7f"
                      "ELF\x02\x01\x01",
                      7);
    std::uint32_t state = 0x2545F491u;
    auto noise = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // The fixed seed and unsigned wraparound make the bytes repeatable for the same names.
            // The top byte is used because the low bits of such a generator repeat quickly.
            state = state * 1664525u + 1013904223u;
            bytes.push_back(static_cast<char>(state >> 24));
        }
    };
    noise(4096);
    for (const std::string& name : names) {
        // The leading NUL cuts the name off from the noise before it, which might happen to end in
        // printable characters.
        bytes.push_back('\0');
        bytes += name;
        bytes.push_back('\0');
        noise(512);
    }
    // The explicit length keeps the embedded NULs; without it the string would end at the first
    // byte and be empty.
    bytes += std::string("\0GLIBC_2.34\0libdl.so.2\0main loop\0", 34);
    noise(1024);
    return bytes;
}

} // namespace

std::string make_world(const MakeWorldOptions& options) {
    if (options.dir.empty())
        return "no world folder given";
    const fs::path& dir = options.dir;
    const fs::path plugins = dir / "Resources" / "plugins";
    std::string unlisted;
    for (const WorldFile& f : demo_world_files()) {
        const std::string_view path = f.path;
        if (path == UNLISTED_FILE)
            unlisted = f.content;
        const bool list =
            path == "Resources/plugins/DataRefs.txt" || path == "Resources/plugins/Commands.txt";
        // Skipping the embedded lists leaves their places to the copies made after the loop.
        if (list && !options.lists_dir.empty())
            continue;
        if (std::string e = write_file(dir / path, f.content); !e.empty())
            return e;
    }
    if (!options.lists_dir.empty())
        for (const char* name : {"DataRefs.txt", "Commands.txt"})
            if (std::string e = copy_into_world(options.lists_dir / name, plugins / name);
                !e.empty())
                return e;

    const std::string exe = executable_bytes(executable_names(unlisted));
    if (std::string e = write_file(dir / "X-Plane-x86_64", exe); !e.empty())
        return e;
    std::error_code ec;
    // Adds to the existing permissions instead of replacing them, and a failure here does not fail
    // the world.
    fs::permissions(dir / "X-Plane-x86_64", fs::perms::owner_exec | fs::perms::group_exec,
                    fs::perm_options::add, ec);

    if (std::string e = write_file(dir / "Output" / "preferences" / "Set X-Plane.prf",
                                   "I\n1100 Version\nPREFERENCES\n");
        !e.empty())
        return e;

    if (!options.demo_plugin.empty()) {
        // <fat folder>/<platform folder>/<file>.xpl, kept as that layout below Resources/plugins.
        const fs::path platform = options.demo_plugin.parent_path();
        // A plug-in at DemoAircraft/lin_x64/DemoAircraft.xpl keeps those last three path parts,
        // whatever folder it was built in.
        const fs::path to = plugins / platform.parent_path().filename() / platform.filename() /
                            options.demo_plugin.filename();
        if (std::string e = copy_into_world(options.demo_plugin, to); !e.empty())
            return e;
    }
    return std::string();
}

} // namespace xphost
