// The plug-in object: every long-lived piece of state, its start and stop sequences, the frame
// driver.
#pragma once

#include "kolv/src/os/file_watcher.h"
#include "kolv/src/util/channel.h"
#include "kolv/src/util/result.h"
#include "twkplugin/src/twk_datarefs.h"
#include "xplm/xplm.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

struct PluginInfo {
    std::string name;
    std::string signature;
    std::string description;
};

inline constexpr const char* TWK_VERSION = TWK_VERSION_TEXT;
inline constexpr const char* TWK_AUTHOR = "Hollin";
inline constexpr const char* TWK_URL = "https://hollin.dev/tarnwick";
inline constexpr const char* DRE_SIGNATURE = "xplanesdk.examples.DataRefEditor";

class TWKPlugin;
struct TWKPrefs;
class PluginMenu;
class RefRecords;
class ThreadedScanner;
class TWKWindow;

// Copies into a host buffer: at most 255 bytes and a NUL; a text holding a NUL becomes "<invalid>".
void copy_to_host_buffer(char* out, const std::string& text);

// The registered per-frame callback; its refcon block (a weak reference to the plug-in) lives
// exactly as long as the registration.
class FlightLoop {
public:
    explicit FlightLoop(std::weak_ptr<TWKPlugin> plugin);
    ~FlightLoop();
    FlightLoop(const FlightLoop&) = delete;
    FlightLoop& operator=(const FlightLoop&) = delete;

private:
    std::unique_ptr<std::weak_ptr<TWKPlugin>> state_;
    XPLMFlightLoopID id_ = nullptr;
};

class TWKPlugin {
public:
    ~TWKPlugin();

    void set_debug_mode(bool enabled);
    void set_update_rate(float rate);

    // One frame of the driver; returns the next flight-loop interval.
    float run_frame();

    // Host messages that are not the simulator's own (registration, search, anything else).
    void custom_message(XPLMPluginID sender, int message, void* param);
    void entered_vr();
    void exiting_vr();

    // Fields in declaration order; the destructor releases them explicitly in this order.
    std::filesystem::path prefs_path;
    std::shared_ptr<TWKPrefs> prefs;
    std::shared_ptr<PluginMenu> menu;
    std::optional<TWKDatarefs> datarefs;
    std::unique_ptr<FlightLoop> flight_loop;
    std::shared_ptr<RefRecords> refs;
    std::shared_ptr<ThreadedScanner> scanner;
    std::vector<std::shared_ptr<TWKWindow>> windows;
    std::unique_ptr<kolv::FileWatcher> file_watcher;
    std::optional<kolv::Receiver<kolv::FileEvent>> file_events;
    std::weak_ptr<TWKPlugin> self_ref;
    bool rescan_requested = true;
    bool aircraft_loaded = false;
    // Set once the start has succeeded: only then does dropping the plug-in save anything.
    bool save_on_drop = false;

private:
    void save_state();
    void take_file_events();
    void rescan_if_requested();
    void scan_aircraft_if_loaded();
    void take_scan_results();
    void update_windows();
};

// The host-facing object: holds the only owning reference to the plug-in.
class TWKPluginWrapper {
public:
    static kolv::Result<TWKPluginWrapper> start();
    PluginInfo info() const;
    void receive_message(XPLMPluginID sender, int message, void* param);

private:
    std::shared_ptr<TWKPlugin> plugin_;
};

} // namespace twk
