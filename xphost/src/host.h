// The stand-in simulator: one Host owning every SDK area, driven by tests and the executable.
#pragma once

#include "xplm/xplm.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace xphost {

class Plugins;
class Datarefs;
class Commands;
class FlightLoops;
class World;
class HostLog;
class Menus;
class Windows;
class Registry;
class DrawCallbacks;
class Keyboard;
class SharedData;
class Planes;
class NeutralCalls;
class Camera;
struct PluginEntryPoints;

struct HostOptions {
    // The X-Plane-like folder (see World). Empty: no folder at all; the log stays in memory and
    // the system path is the current directory.
    std::filesystem::path world_dir;
    // Reported by XPLMGetVersions: 11xxx or 12xxx.
    int xp_version = 12100;
    // start() loads every plug-in found below <world>/Resources/plugins.
    bool load_world_plugins = true;
    // The constructor defines datarefs and commands from the world's lists and host file.
    bool load_world_lists = true;
    // Simulated seconds per frame; elapsed time advances by exactly this much in run_frame().
    float frame_step = 1.0f / 60.0f;
    // Window pixels per boxel, as the simulator's UI size setting makes it (1, 1.5 or 2): the
    // drawing, the view datarefs and screenshots follow it; input stays in boxels.
    float ui_scale = 1.0f;
    // Where the desktop's pixels start in the GL window, from its bottom left. The simulator
    // does not always draw the UI into a viewport at 0, 0 (a popped-out window, a view inside a
    // larger window): a plug-in must take the viewport dataref's origin into account.
    int viewport_x = 0;
    int viewport_y = 0;
    // A second monitor of 1280 x 1024 pixels right of the main one, 200 pixels apart and 100
    // higher: the desktop spans both and the gap between them, which no monitor shows.
    bool second_monitor = false;

    // A bare host: no world folder's plug-ins or lists, nothing but what the caller creates.
    static HostOptions bare() {
        HostOptions options;
        options.load_world_plugins = false;
        options.load_world_lists = false;
        return options;
    }
};

// The process-wide simulator. Constructing a Host makes it the current one (the one the SDK's
// extern "C" functions forward to); destroying it stops it and clears the current host. Only one
// Host exists at a time: tests create a fresh one per test.
//
// Typical test:
//   xphost::Host host({.world_dir = tmp});
//   host.plugins().add_in_process(path, {XPluginStart, XPluginStop, XPluginEnable,
//                                        XPluginDisable, XPluginReceiveMessage});
//   host.start();            // every XPluginStart, then every XPluginEnable
//   host.run_frames(10);
//   EXPECT_TRUE(host.log_contains("..."));
//   host.stop();             // every XPluginDisable, then XPluginStop, then unload
class Host {
public:
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The current host, or null when none exists (SDK calls then do nothing and return zeros).
    static Host* current();

    // Loads the world's plug-ins (unless disabled) and the ones added so far, starts them all,
    // then enables them all, then sends every one XPLM_MSG_PLANE_LOADED for the user's aircraft
    // (index 0). Plug-ins added after start() are loaded, started and enabled at once.
    void start();
    // Disables every plug-in, then stops every plug-in, then unloads them all.
    void stop();
    bool started() const { return started_; }

    // One simulator frame: advances time and the cycle number, animates the world's values, runs
    // the flight loops that are due, the continue phase of every held command, then draws.
    void run_frame();
    void run_frames(int count);

    // The plug-in whose callback is running (XPLMGetMyID); X-Plane itself (0) outside callbacks.
    XPLMPluginID current_plugin() const { return current_plugin_; }

    // Runs f as plug-in `id`: the current plug-in is `id` for the duration and restored after.
    // When the outermost call_as returns, a pending XPLMReloadPlugins is carried out, so after
    // call_as any plug-in (with its menus, windows, loops) may be gone: iterate over snapshots.
    template <class F> decltype(auto) call_as(XPLMPluginID id, F&& f) {
        CallScope scope(*this, id);
        return std::forward<F>(f)();
    }
    // Depth of nested call_as; 0 when the host itself is running.
    int callback_depth() const { return callback_depth_; }

    // The thread that made the host: the simulator's main thread.
    std::thread::id main_thread() const { return main_thread_; }

    int xp_version() const { return options_.xp_version; }
    // XPLMGetVersions: the simulator version, SDK 410 and host id 1; null outputs are skipped.
    void get_versions(int* xplane, int* xplm, XPLMHostApplicationID* host_id) const;
    float elapsed_time() const { return elapsed_time_; }
    int cycle_number() const { return cycle_number_; }
    float frame_step() const { return options_.frame_step; }
    const HostOptions& options() const { return options_; }

    // The host log: Log.txt in the world folder (appended, unbuffered) and kept in memory.
    // XPLMDebugString text goes here unchanged; log() adds a line end when missing.
    void log(std::string_view line);
    void debug_string(std::string_view text);
    std::vector<std::string> log_lines() const;
    bool log_contains(std::string_view text) const;

    // The SDK areas. Each owns its state; see the header of the same name.
    Plugins& plugins() { return *plugins_; }
    Datarefs& datarefs() { return *datarefs_; }
    Commands& commands() { return *commands_; }
    FlightLoops& flight_loops() { return *flight_loops_; }
    World& world() { return *world_; }
    Menus& menus() { return *menus_; }
    Windows& windows() { return *windows_; }
    Registry& registry() { return *registry_; }
    DrawCallbacks& drawing() { return *drawing_; }
    Keyboard& keyboard() { return *keyboard_; }
    SharedData& shared_data() { return *shared_data_; }
    Planes& planes() { return *planes_; }
    NeutralCalls& neutral() { return *neutral_; }
    Camera& camera() { return *camera_; }

    // Everything a plug-in registered is released and never called again (plug-in unload);
    // what it had left behind, as "2 windows, 1 flight loops", empty when nothing.
    std::string drop_plugin(XPLMPluginID id);

private:
    class CallScope {
    public:
        CallScope(Host& host, XPLMPluginID id);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        Host& host_;
        XPLMPluginID saved_;
    };

    HostOptions options_;
    std::thread::id main_thread_ = std::this_thread::get_id();
    bool started_ = false;
    XPLMPluginID current_plugin_ = XPLM_PLUGIN_XPLANE;
    int callback_depth_ = 0;
    float elapsed_time_ = 0.0f;
    int cycle_number_ = 0;

    std::unique_ptr<HostLog> log_;
    std::unique_ptr<Datarefs> datarefs_;
    std::unique_ptr<Commands> commands_;
    std::unique_ptr<FlightLoops> flight_loops_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Menus> menus_;
    std::unique_ptr<Windows> windows_;
    std::unique_ptr<DrawCallbacks> drawing_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<SharedData> shared_data_;
    std::unique_ptr<Planes> planes_;
    std::unique_ptr<NeutralCalls> neutral_;
    std::unique_ptr<Camera> camera_;
    std::unique_ptr<Plugins> plugins_;
    std::unique_ptr<Registry> registry_;
};

// The SDK's buffers carry no size: paths get 512 bytes, plug-in info 256, as its callers provide.
constexpr size_t PATH_BUFFER_SIZE = 512;
constexpr size_t INFO_BUFFER_SIZE = 256;
// Copies text into a caller's buffer of `size` bytes, cut to fit and NUL-terminated; a null
// buffer is skipped.
void copy_to_buffer(char* out, std::string_view text, size_t size);

// The current host; aborts when there is none (use Host::current() where that can happen).
Host& host();

// The simulator's SDK may only be called on its main thread: a call from any other thread stops
// the host with a message, in every build, so that every test checks it.
void require_main_thread(const Host& host);

// For the extern "C" functions: runs f on the current host, or returns `fallback` without one
// (a plug-in's static destructor may still call the SDK after the host is gone).
template <class R, class F> R with_host(R fallback, F&& f) {
    Host* h = Host::current();
    if (!h)
        return fallback;
    require_main_thread(*h);
    return std::forward<F>(f)(*h);
}
template <class F> void with_host(F&& f) {
    if (Host* h = Host::current()) {
        require_main_thread(*h);
        std::forward<F>(f)(*h);
    }
}

} // namespace xphost
