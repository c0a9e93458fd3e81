// The xphost executable: makes demo worlds, or runs a world's plug-ins from a script.
#include "xphost/demo/make_world.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/script/script.h"
#include "xphost/src/sim/library.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/text.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Goes to standard error when parse() finds neither or both of --make-world and --world, and to
// standard output in front of OPTIONS for --help.
constexpr const char* USAGE =
    "usage: xphost --make-world DIR [--lists DIR]\n"
    "       xphost --world DIR [--plugin FILE.xpl]... [--script FILE|-] [--frames N] [--out DIR]\n"
    "              [--xp-version N] [--ui-scale 1|1.5|2] [--frame-step SECONDS] [--window]\n"
    "              [--viewport-origin X,Y] [--second-monitor]\n";

// Ends with the heading for the script commands: host_main() prints the registered names under it,
// so that list follows the registry and needs no upkeep here.
constexpr const char* OPTIONS =
    "\n"
    "  --make-world DIR      write an X-Plane-like world folder with a demo aircraft\n"
    "  --lists DIR           with the datarefs and commands of DIR/DataRefs.txt, Commands.txt\n"
    "  --world DIR           run the plug-ins of this world\n"
    "  --plugin FILE.xpl     load this plug-in too (repeatable)\n"
    "  --script FILE|-       run this script (- reads standard input)\n"
    "  --frames N            run N frames (60 without a script)\n"
    "  --out DIR             where screenshots go (default .)\n"
    "  --xp-version N        the version reported, 11000 to 12999 (11xxx draws the 11 look)\n"
    "  --ui-scale S          window pixels per boxel: 1, 1.5 or 2\n"
    "  --frame-step SECONDS  simulated seconds per frame, above 0 and up to 60 (1/60)\n"
    "  --window              show the desktop in a window after the script\n"
    "  --help                print this\n"
    "\n"
    "script commands (one a line; see README.md):\n";

// Filled by parse() and handed by value to run(), which rewrites its paths as absolute ones. An
// empty path means that the option was not given. After a successful parse without --help, exactly
// one of make_world and world is set.
struct Options {
    fs::path make_world;
    fs::path lists;
    fs::path world;
    std::vector<fs::path> plugins;
    // A path, or "-" for standard input; run() leaves that one value as it is when it makes the
    // paths absolute.
    fs::path script;
    // Unset is not the same as 0: without the option run() picks 60 frames or none, while --frames
    // 0 asks for none.
    std::optional<int> frames;
    fs::path out = ".";
    int xp_version = 12100;
    // Window pixels per boxel.
    float ui_scale = 1.0f;
    int viewport_x = 0;
    int viewport_y = 0;
    bool second_monitor = false;
    // Simulated seconds per frame.
    float frame_step = 1.0f / 60.0f;
    // After the script: show the desktop in a window until the user closes it.
    bool window = false;
    bool help = false;
};

// False (after printing why) for arguments that cannot be used.
bool parse(int argc, char** argv, Options& o) {
    // Options without a value are dealt with first, because the rest all consume the following
    // argument as well.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--window" || arg == "--second-monitor") {
            (arg == "--window" ? o.window : o.second_monitor) = true;
            continue;
        }
        // Returns before the check at the end, so --help needs no world; a bad argument in front
        // of it still fails.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return true;
        }
        // Tested before the name is looked up, so the ++i below cannot pass the last argument.
        if (i + 1 >= argc) {
            std::cerr << "xphost: " << arg << " needs a value\n";
            return false;
        }
        const char* value = argv[++i];
        if (arg == "--make-world") {
            o.make_world = xphost::path_of_utf8(value);
        } else if (arg == "--lists") {
            o.lists = xphost::path_of_utf8(value);
        } else if (arg == "--world") {
            o.world = xphost::path_of_utf8(value);
        } else if (arg == "--plugin") {
            o.plugins.push_back(xphost::path_of_utf8(value));
        } else if (arg == "--script") {
            o.script = xphost::path_of_utf8(value);
        } else if (arg == "--out") {
            o.out = xphost::path_of_utf8(value);
        } else if (arg == "--ui-scale") {
            // The UI sizes users run; anything else is a typing error, not a scale.
            const std::string_view scale = value;
            // The text is compared, not a number, so "1.0" and "2.0" are refused too.
            if (scale != "1" && scale != "1.5" && scale != "2") {
                std::cerr << "xphost: bad value for --ui-scale: " << value << " (1, 1.5 or 2)\n";
                return false;
            }
            o.ui_scale = scale == "1.5" ? 1.5f : scale == "2" ? 2.0f : 1.0f;
        } else if (arg == "--viewport-origin") {
            const std::string_view text = value;
            // For "100,50" the comma is at 3, x comes from "100" and y from "50". Without a comma
            // the first substr() takes the whole text, and y has to be left unset by hand: npos +
            // 1 wraps to 0, which would read the same text again as y.
            const auto comma = text.find(',');
            const std::optional<int> x = xphost::parse_int(text.substr(0, comma));
            const std::optional<int> y = comma == std::string_view::npos
                                             ? std::nullopt
                                             : xphost::parse_int(text.substr(comma + 1));
            if (!x || !y || *x < 0 || *y < 0 || *x > 4096 || *y > 4096) {
                std::cerr << "xphost: bad value for --viewport-origin: " << value
                          << " (X,Y in pixels, 0 to 4096)\n";
                return false;
            }
            o.viewport_x = *x;
            o.viewport_y = *y;
        } else if (arg == "--frame-step") {
            // Longer steps run a minute of simulated time in few frames; at most a minute each.
            char* end = nullptr;
            // strtof leaves end at the start when it read no number ("abc") and at the first
            // character left over otherwise ("0.5s"), and both are refused. The range is tested as
            // a negated "is good", because a NaN fails each comparison and is then refused as
            // well.
            const float step = std::strtof(value, &end);
            if (end == value || *end != '\0' || !(step > 0.0f && step <= 60.0f)) {
                std::cerr << "xphost: bad value for --frame-step: " << value << '\n';
                return false;
            }
            o.frame_step = step;
        } else if (arg == "--frames" || arg == "--xp-version") {
            const std::optional<int> n = xphost::parse_int(value);
            // Counts only for --xp-version; 11000 and 12999 are the ends of the range. --frames
            // takes 0 and up.
            const bool version_ok = n && *n >= 11000 && *n < 13000;
            if (!n || *n < 0 || (arg == "--xp-version" && !version_ok)) {
                std::cerr << "xphost: bad value for " << arg << ": " << value << '\n';
                return false;
            }
            if (arg == "--frames")
                o.frames = *n;
            else
                o.xp_version = *n;
        } else {
            std::cerr << "xphost: unknown option " << arg << '\n';
            return false;
        }
    }
    // Equal means that neither or both were given, and the program does just one of the two jobs
    // per run.
    if (o.make_world.empty() == o.world.empty()) {
        std::cerr << USAGE;
        return false;
    }
    return true;
}

// This program's file.
fs::path executable_file() {
#ifdef _WIN32
    // Room for the longest path Windows allows. The call returns the length it wrote, or 0 on
    // failure, which makes the path empty.
    std::wstring buffer(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return fs::path(buffer.substr(0, n));
#else
    // With an error code read_symlink returns an empty path on failure instead of throwing, and
    // the caller takes that for no plug-in.
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
#endif
}

// The demo plug-in built beside this executable (<build>/bin/xphost and
// <build>/xphost_plugins/DemoAircraft/lin_x64/DemoAircraft.xpl, or win_x64 for xphost.exe), if
// it is there.
fs::path demo_plugin_beside_executable() {
    const fs::path exe = executable_file();
    if (exe.empty())
        return {};
    std::error_code ec;
    // The first parent_path() drops the file name, the second the bin folder.
    const fs::path xpl = exe.parent_path().parent_path() / "xphost_plugins" / "DemoAircraft" /
                         xphost::PLUGIN_PLATFORM_FOLDER / "DemoAircraft.xpl";
    return fs::is_regular_file(xpl, ec) ? xpl : fs::path();
}

// Needed before a script runs and before --help lists the command names.
void register_script_commands() {
    xphost::register_ui_script_commands();
    xphost::register_clipboard_script_commands();
}

// Returns the exit code: 2 when the run could not begin, 1 when a plug-in did not load, the script
// failed or the window reported an error, else 0. Failures after the Host exists are only noted in
// ok, so that the run goes on and host.stop() is still reached.
int run(Options o) {
    std::error_code ec;
    if (!fs::is_directory(o.world, ec)) {
        std::cerr << "xphost: no world folder " << o.world << '\n';
        return 2;
    }
    // The simulator runs in its own folder, and plug-ins open files by paths relative to it; the
    // paths given here are the caller's, relative to where it runs.
    for (fs::path* given : {&o.world, &o.script, &o.out})
        if (!given->empty() && *given != "-")
            *given = fs::absolute(*given, ec);
    for (fs::path& xpl : o.plugins)
        xpl = fs::absolute(xpl, ec);
    fs::current_path(o.world, ec);
    // current_path() clears ec when it succeeds, so no error of an earlier call shows up here.
    if (ec) {
        std::cerr << "xphost: cannot work in the world folder " << o.world << '\n';
        return 2;
    }
    // "-" reads the script from standard input, where Windows has no /dev/stdin.
    std::ifstream file;
    // Null without --script: no script is run then, and the frame count below takes its default.
    // The stream it may point to is declared outside the block below because it has to live until
    // run_script() returns.
    std::istream* script = o.script == "-" ? &std::cin : nullptr;
    if (!o.script.empty() && !script) {
        file.open(o.script);
        if (!file) {
            std::cerr << "xphost: cannot read script " << o.script << '\n';
            return 2;
        }
        script = &file;
    }
    fs::create_directories(o.out, ec);
    register_script_commands();
    xphost::Host host({.world_dir = o.world,
                       .xp_version = o.xp_version,
                       .frame_step = o.frame_step,
                       .ui_scale = o.ui_scale,
                       .viewport_x = o.viewport_x,
                       .viewport_y = o.viewport_y,
                       .second_monitor = o.second_monitor});
    // Once false it stays false. The script's result is combined with the call on the left of &&,
    // so the script runs even when a plug-in could not be loaded.
    bool ok = true;
    for (const fs::path& xpl : o.plugins)
        if (host.plugins().add_file(xpl) == XPLM_NO_PLUGIN_ID) {
            std::cerr << "xphost: cannot load plug-in " << xpl << '\n';
            ok = false;
        }
    host.start();
    xphost::ScriptContext ctx(std::cout, o.out);
    if (script)
        ok = xphost::run_script(host, *script, ctx) && ok;
    // Without a script or a window, one simulated second.
    host.run_frames(o.frames.value_or(script || o.window ? 0 : 60));
    if (o.window)
        if (const std::string error = xphost::run_windowed(host); !error.empty()) {
            std::cerr << "xphost: " << error << '\n';
            ok = false;
        }
    host.stop();
    std::cout.flush();
    return ok ? 0 : 1;
}

// Both entry points end here. The arguments must be UTF-8, since parse() turns them into paths
// with path_of_utf8().
int host_main(int argc, char** argv) {
#ifdef SIGPIPE
    // A reader that goes away must not kill the host before its plug-ins are stopped (and have
    // saved); writes to a closed pipe then fail instead.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    Options o;
    if (!parse(argc, argv, o))
        return 2;
    if (o.help) {
        register_script_commands();
        std::cout << USAGE << OPTIONS;
        for (const std::string& name : xphost::script_command_names())
            std::cout << "  " << name << '\n';
        return 0;
    }
    if (!o.make_world.empty()) {
        const std::string error =
            xphost::make_world({o.make_world, o.lists, demo_plugin_beside_executable()});
        if (!error.empty()) {
            std::cerr << "xphost: " << error << '\n';
            return 1;
        }
        return 0;
    }
    return run(o);
}

} // namespace

#ifdef _WIN32
// The arguments as UTF-8, as on Linux: the code page's narrow ones would garble other letters.
int wmain(int argc, wchar_t** wargv) {
    // args owns the text and argv points into it, so args is completed before the first pointer is
    // taken: a vector that grows moves its strings.
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(xphost::utf8_path(fs::path(wargv[i])));
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // Keeps the C rule that argv[argc] is null; argc itself does not count this entry.
    argv.push_back(nullptr);
    return host_main(argc, argv.data());
}
#else
int main(int argc, char** argv) {
    return host_main(argc, argv);
}
#endif
