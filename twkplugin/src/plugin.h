// The plug-in object: every long-lived piece of state, its start and stop sequences, the frame
// driver.
#pragma once

#include "kolv/src/os/file_watcher.h"
#include "kolv/src/util/channel.h"
#include "kolv/src/util/result.h"
#include "twkplugin/src/dataref_registry.h"
#include "twkplugin/src/twk_datarefs.h"
#include "twkplugin/src/ui/tool_window.h"
#include "twkplugin/src/watch/freezes.h"
#include "twkplugin/src/watch/recorder.h"

#include <cstddef>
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

inline constexpr const char* DRE_SIGNATURE = "xplanesdk.examples.DataRefEditor";
// More saved search windows than anyone arranges on a screen are not restored: each one costs
// every frame.
inline constexpr std::size_t MAX_RESTORED_WINDOWS = 50;

class TWKPlugin;
struct TWKPrefs;
class PluginMenu;
class RefRecords;
class ThreadedScanner;
class SearchWindow;
class RecordingWindow;
class WatchList;
class WatchWindow;
class WebService;
class WebWindow;

// Where recordings are written: Output/tarnwick below the simulator's folder.
std::filesystem::path recordings_folder();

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
    kolv::sim::FlightLoopId id_ = nullptr;
};

// The plug-in state. Tool windows see it only as a ToolWindowHost; the menus and the entry
// points use the operations below.
class TWKPlugin final : public ToolWindowHost {
public:
    // The long-lived pieces the start sequence built, in the order they are released.
    struct Parts {
        std::filesystem::path prefs_path;
        std::shared_ptr<TWKPrefs> prefs;
        std::optional<TWKDatarefs> datarefs;
        std::shared_ptr<RefRecords> refs;
        std::shared_ptr<ThreadedScanner> scanner;
        std::unique_ptr<kolv::FileWatcher> file_watcher;
        std::optional<kolv::Receiver<kolv::FileEvent>> file_events;
        // The preferences file failed to load: it is copied aside before the first save over it.
        bool keep_invalid_prefs_file = false;
        // The simulator's registry, when it has one.
        std::optional<DatarefRegistry> registry = std::nullopt;
    };
    static std::shared_ptr<TWKPlugin> create(Parts parts);
    ~TWKPlugin() override;
    TWKPlugin(const TWKPlugin&) = delete;
    TWKPlugin& operator=(const TWKPlugin&) = delete;

    // Start steps that follow the plug-in object: the flight loop, the menu, saved windows.
    void register_flight_loop();
    kolv::Result<void> build_menu();
    // From here on, dropping the plug-in runs the saving steps of the stop sequence.
    void start_done() { save_on_drop_ = true; }

    void set_debug_mode(bool enabled);
    void set_update_rate(float rate);
    void request_rescan() { rescan_requested_ = true; }
    void note_aircraft_loaded() { aircraft_loaded_ = true; }
    // the message that datarefs were added.
    void note_datarefs_added() {
        if (registry_)
            registry_->note_added();
    }
    bool has_registry() const { return registry_.has_value(); }
    TWKPrefs& prefs() { return *prefs_; }
    // Appends a window the plug-in keeps open until the user closes it.
    void add_window(std::shared_ptr<TWKWindow> window) { windows_.add(std::move(window)); }
    const ToolWindows& windows() const { return windows_; }
    bool has_file_watcher() const { return file_watcher_ != nullptr; }

    // A new search window, restored from a saved layout when one is given.
    std::shared_ptr<SearchWindow> open_search_window(const std::optional<TWKWindowPref>& pref);

    // ToolWindowHost.
    std::shared_ptr<RefRecords> get_refs() const override { return refs_; }
    void open_ref_window(const std::shared_ptr<RefRecord>& record) override;
    std::shared_ptr<Freezes> freezes() const override { return freezes_; }
    void record(const std::shared_ptr<RefRecord>& record) override;
    void open_code_window(const std::shared_ptr<RefRecord>& record) override;
    void watch(const std::shared_ptr<RefRecord>& record) override;
    // The window of the aircraft's watch list (the global one with global, or without an
    // aircraft), opened when it is not open.
    std::shared_ptr<WatchWindow> show_watch_window(bool global);
    double frame_clock() const override { return schedule_clock_; }
    const std::shared_ptr<Recorder>& recorder() const { return recorder_; }
    // The recording window, opened again when the user closed it.
    std::shared_ptr<RecordingWindow> show_recording_window();

    // One frame of the driver, since_last_call seconds after the last; returns the next
    // flight-loop interval.
    float run_frame(float since_last_call);

    // Host messages that are not the simulator's own (registration, search, anything else).
    void custom_message(kolv::sim::PluginId sender, int message, void* param);
    void entered_vr();
    void exiting_vr();

    // Starts or stops the web server as the preferences say, or stops it while disabled.
    void set_web_access(bool enabled);
    void enable_web(bool enabled);
    void set_web_mcp(bool enabled);
    void apply_web();
    // Where the server listens and with which token, or why it could not start.
    void show_web_window();
    // The server's page in the default browser; without a server, the window says why.
    void open_web_page();

private:
    explicit TWKPlugin(Parts parts);

    void save_state();
    void save_prefs();
    void take_file_events();
    void rescan_if_requested();
    void scan_aircraft_if_loaded();
    void take_scan_results();
    void read_registry();
    // Once the initial scan and the registry's first pass are over, names found are changes.
    void note_first_scan_done();

    // Fields in declaration order; the destructor releases them explicitly in this order.
    std::filesystem::path prefs_path_;
    std::shared_ptr<TWKPrefs> prefs_;
    std::shared_ptr<PluginMenu> menu_;
    std::optional<TWKDatarefs> datarefs_;
    std::unique_ptr<FlightLoop> flight_loop_;
    std::shared_ptr<Freezes> freezes_ = std::make_shared<Freezes>();
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
    std::weak_ptr<RecordingWindow> recording_window_;
    // Read at the first use and when an aircraft is loaded.
    std::shared_ptr<WatchList> global_watch_;
    std::shared_ptr<WatchList> aircraft_watch_;
    std::weak_ptr<WatchWindow> global_watch_window_;
    std::weak_ptr<WatchWindow> aircraft_watch_window_;
    std::shared_ptr<RefRecords> refs_;
    std::shared_ptr<ThreadedScanner> scanner_;
    std::optional<DatarefRegistry> registry_;
    bool initial_scan_done_ = false;
    ListedInfoAttacher listed_info_;
    ToolWindows windows_;
    std::unique_ptr<kolv::FileWatcher> file_watcher_;
    std::optional<kolv::Receiver<kolv::FileEvent>> file_events_;
    std::weak_ptr<TWKPlugin> self_ref_;
    bool rescan_requested_ = true;
    // The user's aircraft may have loaded before the plug-in was enabled, with no message for
    // it: the first frame scans it. A message before that frame joins the same scan.
    bool aircraft_loaded_ = true;
    // Set once the start has succeeded: only then does dropping the plug-in save anything.
    bool save_on_drop_ = false;
    bool keep_invalid_prefs_file_ = false;
    // Seconds on the value-read schedule's clock.
    double schedule_clock_ = 0.0;
    // The web server, after the records and freezes it serves.
    std::unique_ptr<WebService> web_;
    std::weak_ptr<WebWindow> web_window_;
};

// The host-facing object: holds the only owning reference to the plug-in.
class TWKPluginWrapper {
public:
    static kolv::Result<TWKPluginWrapper> start();
    PluginInfo info() const;
    void receive_message(kolv::sim::PluginId sender, int message, void* param);
    // A disabled plug-in runs no frames, so nothing it serves would be answered.
    void enable(bool enabled) { plugin_->enable_web(enabled); }

private:
    std::shared_ptr<TWKPlugin> plugin_;
};

} // namespace twk
