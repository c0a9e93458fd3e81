// The stand-in simulator: one Host owning every SDK area, driven by tests and the executable.
#include "xphost/src/host.h"

#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/drawing.h"
#include "xphost/src/desktop/keyboard.h"
#include "xphost/src/desktop/menus.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/flight_loops.h"
#include "xphost/src/sim/library.h"
#include "xphost/src/sim/log.h"
#include "xphost/src/sim/planes.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/registry.h"
#include "xphost/src/sim/shared_data.h"
#include "xphost/src/sim/utilities.h"
#include "xphost/src/sim/world.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xphost {

namespace {
// Plug-ins log from their own threads too (XPLMDebugString), so the slot is read atomically.
std::atomic<Host*> CURRENT_HOST{nullptr};
} // namespace

// Builds the simulator's SDK areas in dependency order, runs frames through them and tears them
// down again. The host becomes the current one before any area is built, so code reached from
// their constructors can already find it. start() loads and starts the plug-ins, run_frame()
// advances time and then calls each area in a fixed order, and stop() ends the plug-ins. Plug-in
// code run through call_as() is tracked by CallScope, which also carries out a pending reload once
// the outermost call returns. A second Host while one exists aborts the process.
Host::Host(HostOptions options) : options_(std::move(options)) {
    if (CURRENT_HOST) {
        std::fputs("xphost: a second Host was created while one exists\n", stderr);
        std::abort();
    }
    CURRENT_HOST = this;
    std::filesystem::path log_file;
    if (!options_.world_dir.empty())
        log_file = options_.world_dir / "Log.txt";
    log_ = std::make_unique<HostLog>(log_file);
    datarefs_ = std::make_unique<Datarefs>(*this);
    commands_ = std::make_unique<Commands>(*this);
    flight_loops_ = std::make_unique<FlightLoops>(*this);
    world_ = std::make_unique<World>(*this, options_.world_dir);
    // Before the windows, which publish their view datarefs over any listed ones.
    if (options_.load_world_lists)
        world_->load_lists();
    menus_ = std::make_unique<Menus>(*this);
    windows_ = std::make_unique<Windows>(*this);
    drawing_ = std::make_unique<DrawCallbacks>(*this);
    keyboard_ = std::make_unique<Keyboard>(*this);
    shared_data_ = std::make_unique<SharedData>(*this);
    planes_ = std::make_unique<Planes>(*this);
    neutral_ = std::make_unique<NeutralCalls>(*this);
    camera_ = std::make_unique<Camera>(*this);
    plugins_ = std::make_unique<Plugins>(*this);
    registry_ = std::make_unique<Registry>(*this);
}

Host::~Host() {
    // Plug-ins are stopped while every area still exists, since their callbacks may use any of
    // them.
    stop();
    // Plug-in libraries go first so that nothing of theirs outlives the areas they used.
    plugins_.reset();
    registry_.reset();
    camera_.reset();
    neutral_.reset();
    planes_.reset();
    shared_data_.reset();
    keyboard_.reset();
    drawing_.reset();
    windows_.reset();
    menus_.reset();
    world_.reset();
    flight_loops_.reset();
    commands_.reset();
    datarefs_.reset();
    log_.reset();
    // Cleared last, so code that runs while plug-in libraries unload still finds this host;
    // afterwards with_host() returns its fallback.
    CURRENT_HOST = nullptr;
}

Host* Host::current() {
    return CURRENT_HOST;
}

void require_main_thread(const Host& host) {
    if (std::this_thread::get_id() == host.main_thread())
        return;
    std::fputs("xphost: an SDK function was called from a thread other than the simulator's main "
               "thread\n",
               stderr);
    std::abort();
}

Host& host() {
    if (!CURRENT_HOST) {
        std::fputs("xphost: no Host exists\n", stderr);
        std::abort();
    }
    // Every use of host() passes the thread check, so a call from another thread aborts here
    // before it touches any area.
    require_main_thread(*CURRENT_HOST.load());
    return *CURRENT_HOST.load();
}

void copy_to_buffer(char* out, std::string_view text, size_t size) {
    // A size of 0 has no room even for the NUL, and size - 1 below would wrap around to a huge
    // count.
    if (!out || size == 0)
        return;
    // One byte is kept for the NUL: "hello" into 4 bytes becomes "hel". The cut counts bytes, not
    // characters.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void Host::get_versions(int* xplane, int* xplm, XPLMHostApplicationID* host_id) const {
    if (xplane)
        *xplane = options_.xp_version;
    if (xplm)
        *xplm = kXPLM_Version;
    if (host_id)
        *host_id = xplm_Host_XPlane;
}

void Host::start() {
    if (started_)
        return;
    // Set before any plug-in code runs, so a nested start() returns at once.
    started_ = true;
    if (options_.load_world_plugins)
        plugins_->load_world_plugins();
    plugins_->start_all();
    // The simulator loads the user's aircraft (and its plug-ins) once the plug-ins are enabled,
    // and says so.
    plugins_->load_aircraft_plugins(path_of_utf8(world_->aircraft_path()));
    plugins_->send_message_from(XPLM_PLUGIN_XPLANE, XPLM_NO_PLUGIN_ID, XPLM_MSG_PLANE_LOADED,
                                nullptr);
}

void Host::stop() {
    if (!started_)
        return;
    // started() stays true while the plug-ins are being stopped and turns false only afterwards.
    plugins_->stop_all();
    started_ = false;
}

void Host::run_frame() {
    ++cycle_number_;
    // Computed from the frame count instead of summed, so rounding errors do not build up: frame
    // 600 at 1/60 s gives 10 s. The count is raised first, so the first frame is number 1.
    elapsed_time_ = static_cast<float>(cycle_number_ * static_cast<double>(options_.frame_step));
    // The world's values move before any flight loop runs, so callbacks read this frame's values,
    // and drawing comes after the loops and commands that may change what is shown.
    world_->animate();
    windows_->repeat_held_key();
    flight_loops_->run_due();
    commands_->run_continue_phases();
    camera_->run_frame();
    registry_->send_added();
    windows_->draw_frame();
    // Last, because a reload can remove plug-ins with their windows and loops, and no step of this
    // frame may follow it.
    plugins_->run_pending_reload();
}

void Host::run_frames(int count) {
    for (int i = 0; i < count; ++i)
        run_frame();
}

void Host::log(std::string_view line) {
    // Text that already ends in a line end is written as it is; an empty line is written as a lone
    // line end.
    if (!line.empty() && line.back() == '\n') {
        log_->write(line);
        return;
    }
    std::string text(line);
    text += '\n';
    log_->write(text);
}

void Host::debug_string(std::string_view text) {
    log_->write(text);
}

std::vector<std::string> Host::log_lines() const {
    return log_->lines();
}

bool Host::log_contains(std::string_view text) const {
    return log_->contains(text);
}

std::string Host::drop_plugin(XPLMPluginID id) {
    // Building this table does the releasing: each area drops what the plug-in owns, in the order
    // listed, and returns how many it had. An area that holds plug-in callbacks needs a row here,
    // or they would outlive the plug-in.
    const std::pair<int, const char*> left[] = {
        {menus_->drop_plugin(id), "menus and items"},
        {windows_->drop_plugin(id), "windows"},
        {drawing_->drop_plugin(id), "draw callbacks"},
        {keyboard_->drop_plugin(id), "key sniffers and hot keys"},
        {shared_data_->drop_plugin(id), "shared data callbacks"},
        {planes_->drop_plugin(id), "claims on the planes"},
        {camera_->drop_plugin(id), "camera controls"},
        {flight_loops_->drop_plugin(id), "flight loops"},
        {commands_->drop_plugin(id), "command handlers"},
        {datarefs_->drop_plugin(id), "datarefs"},
    };
    std::string text;
    for (const auto& [count, what] : left)
        if (count > 0)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    return text;
}

// The previous id is saved before it is overwritten, so calls nest: if plug-in 3's callback leads
// to one of plug-in 5, the id goes 3, 5, 3 and the depth 1, 2, 1.
Host::CallScope::CallScope(Host& host, XPLMPluginID id)
    : host_(host), saved_(host.current_plugin_) {
    host_.current_plugin_ = id;
    ++host_.callback_depth_;
}

Host::CallScope::~CallScope() {
    host_.current_plugin_ = saved_;
    // Only the outermost scope may reload, as plug-in code is still on the stack in an inner one.
    // The id is restored first, so the reload does not run as the plug-in that just returned.
    // plugins_ is null while the host is being torn down.
    if (--host_.callback_depth_ == 0 && host_.plugins_)
        host_.plugins_->run_pending_reload();
}

} // namespace xphost
