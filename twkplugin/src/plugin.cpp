// The plug-in's start and stop sequences, its reaction to host messages, and the frame driver.
#include "twkplugin/src/plugin.h"

#include "kolv/src/gl.h"
#include "kolv/src/guard.h"
#include "kolv/src/os/file_replace.h"
#include "kolv/src/paths.h"
#include "kolv/src/sim/services.h"
#include "kolv/src/sim/values.h"
#include "kolv/src/util/path_text.h"
#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/window.h"
#include "kolv/src/xplog.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/about.h"
#include "twkplugin/src/last_run.h"
#include "twkplugin/src/menu/plugin_menu.h"
#include "twkplugin/src/prefs.h"
#include "twkplugin/src/search_api.h"
#include "twkplugin/src/threaded_scanner.h"
#include "twkplugin/src/ui/code_window.h"
#include "twkplugin/src/ui/command_window.h"
#include "twkplugin/src/ui/dataref_window.h"
#include "twkplugin/src/ui/recording_window.h"
#include "twkplugin/src/ui/search_window.h"
#include "twkplugin/src/ui/watch_window.h"
#include "twkplugin/src/web/open_browser.h"
#include "twkplugin/src/web/web_service.h"
#include "twkplugin/src/web/web_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace twk {

namespace {

constexpr const char* PRODUCT_NAME = "Tarnwick";

// refcon points to the weak reference owned by FlightLoop. The host reads a negative return value
// as a number of frames, so -1 asks for a call in the next frame; that stays the answer when the
// plug-in is gone, and it is also the value given to guarded().
float flight_loop_callback(float since_last_call, float, int, void* refcon) {
    return kolv::guarded("the flight loop", -1.0f, [&] {
        const auto* plugin_ref = static_cast<const std::weak_ptr<TWKPlugin>*>(refcon);
        if (auto plugin = plugin_ref->lock())
            return plugin->run_frame(since_last_call);
        return -1.0f;
    });
}

// The last-run files below the simulator's folder: datarefs, then commands.
kolv::Result<std::array<std::filesystem::path, 2>> last_run_paths() {
    auto system = kolv::get_xplane_system_path();
    if (!system)
        return system.error();
    return last_run_files(system.value());
}

// A save killed halfway leaves its temporaries; the files themselves are whole.
void remove_interrupted_saves(const std::filesystem::path& prefs_path) {
    std::vector<std::filesystem::path> removed = remove_stale_prefs_temporaries(prefs_path);
    if (auto paths = last_run_paths())
        for (const auto& path : paths.value())
            for (auto& stale : kolv::remove_stale_temporaries(path))
                removed.push_back(std::move(stale));
    for (const auto& path : removed)
        TWK_INFO("Removed ", path, ", left by an interrupted save");
}

} // namespace

// out must have room for 256 bytes. A text of 300 bytes is cut to 255, in out[0] to out[254], with
// the terminator in out[255]. A null out is ignored.
void copy_to_host_buffer(char* out, const std::string& text) {
    if (out == nullptr)
        return;
    // A C reader would stop at an embedded zero byte and see a shortened text, so such a text is
    // replaced as a whole.
    const std::string safe = text.find('\0') != std::string::npos ? "<invalid>" : text;
    const std::size_t n = std::min<std::size_t>(safe.size(), 255);
    std::memcpy(out, safe.data(), n);
    out[n] = '\0';
}

// The weak reference lives on the heap so that its address, which the host keeps as refcon, does
// not depend on where the FlightLoop object itself lies.
FlightLoop::FlightLoop(std::weak_ptr<TWKPlugin> plugin)
    : state_(std::make_unique<std::weak_ptr<TWKPlugin>>(std::move(plugin))) {
    id_ = kolv::sim::services().create_flight_loop(flight_loop_callback, state_.get());
}

// The loop is destroyed here, before the member state_ is freed, so the host is not left with a
// dangling refcon.
FlightLoop::~FlightLoop() {
    if (id_ != nullptr)
        kolv::sim::services().destroy_flight_loop(id_);
}

// ---- Start -------------------------------------------------------------------------------

kolv::Result<TWKPluginWrapper> TWKPluginWrapper::start() {
    // Logs the text and returns the same text as the error, so that every step that aborts the
    // start leaves a line in the log.
    auto fail = [](std::string text) {
        TWK_ERROR(text);
        return kolv::make_error(std::move(text));
    };

    kolv::init_xplog(PRODUCT_NAME, kolv::sim::services().log_writer());
    kolv::gl::load_gl_functions();

    TWK_INFO(PRODUCT_NAME, " by ", TWK_AUTHOR);
    TWK_INFO("Version ", TWK_VERSION);
    TWK_INFO(TWK_URL);

    auto prefs_path = kolv::get_prefs_path("tarnwick");
    if (!prefs_path)
        return fail(prefs_path.error_text());

    remove_interrupted_saves(prefs_path.value());

    TWK_TRACE("Plugin init: load prefs");
    std::shared_ptr<TWKPrefs> prefs;
    bool prefs_invalid = false;
    if (auto loaded = load_prefs(prefs_path.value())) {
        prefs = std::move(loaded.value());
        kolv::set_log_level(prefs->debug_mode ? kolv::LogLevel::Trace : kolv::LogLevel::Info);
    } else {
        TWK_ERROR("Error loading prefs from ", prefs_path.value(), ": ", loaded.error_text());
        std::error_code ec;
        // True just when a file is there but did not load, which is what save_prefs() has to keep
        // a copy of. The error_code overload yields false on a file system error instead of
        // throwing.
        prefs_invalid = std::filesystem::is_regular_file(prefs_path.value(), ec);
        prefs = std::make_shared<TWKPrefs>();
        kolv::set_log_level(kolv::LogLevel::Info);
    }

    TWK_TRACE("Plugin init: default font");
    if (auto font = kolv::install_main_font(); !font)
        return fail(font.error_text());

    TWK_TRACE("Plugin init: provided datarefs init");
    auto datarefs = TWKDatarefs::create();
    if (!datarefs)
        return fail(datarefs.error_text());

    TWK_TRACE("Plugin init: scanner init");
    auto scanner = std::make_shared<ThreadedScanner>();

    auto refs = std::make_shared<RefRecords>();
    // The records need the stored rate from the first frame; later changes go through
    // TWKPlugin::set_update_rate(), which sets both.
    refs->set_update_rate(prefs->update_rate);

    std::optional<DatarefRegistry> registry;
    // Without a registry the optional stays empty, and read_registry() and the first-scan check
    // skip it.
    if (auto calls = kolv::sim::values().registry_calls()) {
        DatarefRegistry::enable_notifications();
        registry.emplace(*calls);
        TWK_INFO("The simulator has a dataref registry: its datarefs are read after each scan");
    } else {
        TWK_INFO("The simulator has no dataref registry; names come from files and messages");
    }

    TWK_TRACE("Plugin init: file watcher init");
    auto [event_sender, event_receiver] = kolv::make_channel<kolv::FileEvent>();
    std::unique_ptr<kolv::FileWatcher> watcher;
    // A missing watcher does not stop the start: rescan_if_requested() tests for it and still
    // scans.
    if (auto made = kolv::make_file_watcher(std::move(event_sender)))
        watcher = std::move(made.value());
    else
        TWK_ERROR("Failed to create file watcher: ", made.error_text());

    TWK_TRACE("Plugin init: plugin object");
    auto plugin = TWKPlugin::create({.prefs_path = prefs_path.value(),
                                     .prefs = std::move(prefs),
                                     .datarefs = std::move(datarefs.value()),
                                     .refs = std::move(refs),
                                     .scanner = std::move(scanner),
                                     .file_watcher = std::move(watcher),
                                     .file_events = std::move(event_receiver),
                                     .keep_invalid_prefs_file = prefs_invalid,
                                     .registry = std::move(registry)});

    TWK_TRACE("Plugin init: flight loop callback");
    // Has to follow create(), which sets the self reference the loop carries.
    plugin->register_flight_loop();

    TWK_TRACE("Plugin init: menu");
    if (auto menu = plugin->build_menu(); !menu)
        return fail("Error creating menus: " + menu.error_text());

    TWK_TRACE("Plugin init: windows");
    const auto& saved = plugin->prefs().windows;
    const std::size_t restored = std::min(saved.size(), MAX_RESTORED_WINDOWS);
    if (restored < saved.size())
        TWK_WARN("Restoring the first ", restored, " of ", saved.size(),
                 " saved search windows; the others are left out, and are gone from the "
                 "preferences file once it is saved again");
    for (std::size_t i = 0; i < restored; ++i)
        plugin->open_search_window(saved[i]);

    plugin->apply_web();

    TWK_TRACE("Plugin init: done");
    plugin->start_done();
    TWKPluginWrapper wrapper;
    // The wrapper now holds the shared pointer, while the flight loop and the menu were given weak
    // ones; letting go of the wrapper is what lets the teardown run.
    wrapper.plugin_ = std::move(plugin);
    return wrapper;
}

PluginInfo TWKPluginWrapper::info() const {
    // The plug-in shows itself under DataRefEditor's signature so that others looking for that
    // signature find it, but not when a plug-in with it is already loaded, which would leave two
    // with one signature.
    if (kolv::sim::services().find_plugin_by_signature(DRE_SIGNATURE) == kolv::sim::NO_PLUGIN &&
        plugin_->prefs().impersonate_dre) {
        TWK_INFO("Impersonating DataRefEditor");
        return {"DataRefEditor", DRE_SIGNATURE, "A plugin that shows all data refs!."};
    }
    return {"Tarnwick", TWK_PLUGIN_SIGNATURE, "View and edit X-Plane Datarefs"};
}

void TWKPluginWrapper::receive_message(kolv::sim::PluginId sender, int message, void* param) {
    switch (message) {
    // The index is packed into the pointer itself, which is therefore compared as an integer and
    // not dereferenced. Loads of other aircraft are ignored.
    case kolv::sim::MSG_PLANE_LOADED:
        // The parameter carries the aircraft index as its value; 0 is the user's aircraft.
        if (reinterpret_cast<std::intptr_t>(param) == 0)
            plugin_->note_aircraft_loaded();
        return;
    case kolv::sim::MSG_DATAREFS_ADDED:
        plugin_->note_datarefs_added();
        return;
    case kolv::sim::MSG_ENTERED_VR:
        plugin_->entered_vr();
        return;
    case kolv::sim::MSG_EXITING_VR:
        plugin_->exiting_vr();
        return;
    default:
        // Host messages in this range without a case of their own end here. What is left after the
        // negative test is taken as a request from another plug-in.
        if (message >= kolv::sim::MSG_PLANE_CRASHED && message <= kolv::sim::MSG_LIVERY_LOADED)
            return;
        // Negative numbers are no host's messages and no peer's request.
        if (message < 0)
            return;
        plugin_->custom_message(sender, message, param);
    }
}

// ---- Stop --------------------------------------------------------------------------------

TWKPlugin::TWKPlugin(Parts parts)
    : prefs_path_(std::move(parts.prefs_path)), prefs_(std::move(parts.prefs)),
      datarefs_(std::move(parts.datarefs)), refs_(std::move(parts.refs)),
      scanner_(std::move(parts.scanner)), registry_(std::move(parts.registry)),
      file_watcher_(std::move(parts.file_watcher)), file_events_(std::move(parts.file_events)),
      keep_invalid_prefs_file_(parts.keep_invalid_prefs_file),
      schedule_clock_(kolv::sim::values().elapsed_time()),
      web_(std::make_unique<WebService>(refs_, freezes_, recorder_, recordings_folder())) {}

// The self reference can only be set once a shared pointer owns the object, so the constructor
// cannot do it. Whatever needs it, such as the flight loop, the menu and the windows, is built
// afterwards.
std::shared_ptr<TWKPlugin> TWKPlugin::create(Parts parts) {
    std::shared_ptr<TWKPlugin> plugin(new TWKPlugin(std::move(parts)));
    plugin->self_ref_ = plugin;
    return plugin;
}

void TWKPlugin::register_flight_loop() {
    flight_loop_ = std::make_unique<FlightLoop>(self_ref_);
}

kolv::Result<void> TWKPlugin::build_menu() {
    auto menu = PluginMenu::create(self_ref_.lock());
    if (!menu)
        return kolv::make_error(menu.error_text());
    menu_ = std::move(menu.value());
    return {};
}

// By now the weak references to the plug-in have expired, so menu clicks and flight loop calls
// during the teardown do nothing. The body runs inside guarded() because an exception leaving a
// destructor ends the process.
TWKPlugin::~TWKPlugin() {
    kolv::guarded("the teardown", [&] {
        // Saving needs the preferences, windows and records, so it comes before the resets.
        if (save_on_drop_)
            save_state();
        TWK_TRACE("Plugin dropping.");
        // First, so that no request reaches the pieces below while they go.
        web_.reset();
        prefs_path_.clear();
        prefs_.reset();
        menu_.reset();
        datarefs_.reset();
        flight_loop_.reset();
        freezes_.reset();
        recorder_.reset();
        refs_.reset();
        scanner_.reset();
        registry_.reset();
        // The windows were handed records, refs_ and the recorder, so they too have to go before
        // the shared text pool is cleared below.
        windows_.clear();
        file_watcher_.reset();
        file_events_.reset();
        self_ref_.reset();
        // The records and the scanner are gone: nothing points into the shared texts now, and
        // a library the loader keeps mapped must not carry them into the next run.
        listed_info_ = {};
        REF_INFO_POOL.clear();
#if defined(__GLIBC__)
        // The scanner thread built those tables in its own allocator arena, which keeps the
        // freed pages; each run's new thread may take another arena, so reloads would grow.
        malloc_trim(0);
#endif
    });
}

void TWKPlugin::save_state() {
    TWK_TRACE("Plugin saving windows");
    // Stored in the preferences first, because save_prefs() writes them out.
    prefs_->windows = windows_.saved_layouts();

    TWK_TRACE("Plugin saving preferences file");
    save_prefs();

    TWK_TRACE("Plugin saving all refs files");
    auto paths = last_run_paths();
    // A missing simulator folder is turned into a failed save, so that one message covers both
    // failures.
    if (auto saved = paths ? refs_->save_to_file(paths.value()[0], paths.value()[1])
                           : kolv::Result<void>(paths.error());
        !saved)
        TWK_ERROR("Error writing datarefs and commands to their respective files: ",
                  saved.error_text());
}

void TWKPlugin::save_prefs() {
    // The file that failed to load is kept before the defaults replace it; without a copy the
    // save would lose it, so it is skipped.
    if (keep_invalid_prefs_file_) {
        auto kept = keep_invalid_prefs(prefs_path_);
        if (!kept) {
            TWK_ERROR("Preferences not saved: could not keep the invalid file ", prefs_path_, ": ",
                      kept.error_text());
            return;
        }
        TWK_WARN("Invalid preferences file kept as ", kept.value());
    }
    if (auto saved = prefs_->save(prefs_path_); !saved)
        TWK_ERROR("Error saving preferences file to ", prefs_path_, ": ", saved.error_text());
}

// ---- Operations --------------------------------------------------------------------------

void TWKPlugin::set_debug_mode(bool enabled) {
    prefs_->debug_mode = enabled;
    if (enabled) {
        kolv::set_log_level(kolv::LogLevel::Trace);
        // Logged after raising the level, and in the other branch before lowering it, so the line
        // appears in both cases.
        TWK_TRACE("Debug mode set: ", true);
    } else {
        TWK_TRACE("Debug mode set: ", false);
        kolv::set_log_level(kolv::LogLevel::Info);
    }
}

// The preference is what gets saved and what the menu marks come from; the records hold the rate
// in effect. This does not refresh the menu, so the caller does that.
void TWKPlugin::set_update_rate(float rate) {
    prefs_->update_rate = rate;
    refs_->set_update_rate(rate);
}

std::shared_ptr<SearchWindow>
TWKPlugin::open_search_window(const std::optional<TWKWindowPref>& pref) {
    auto window = SearchWindow::create(self_ref_, pref);
    if (pref)
        windows_.add_restored(window);
    else
        windows_.add(window);
    return window;
}

void TWKPlugin::open_ref_window(const std::shared_ptr<RefRecord>& record) {
    if (!record)
        return;
    // Opened from the window the user acts in, which is the one in front until the new one
    // exists.
    const kolv::Window* opener = windows_.front();
    if (record->get_value().kind() == RefValue::Kind::Command)
        windows_.add(CommandWindow::create(record, self_ref_), opener);
    else
        windows_.add(DatarefWindow::create(record, refs_, self_ref_), opener);
}

void TWKPlugin::open_code_window(const std::shared_ptr<RefRecord>& record) {
    if (record)
        windows_.add(CodeWindow::create(record));
}

void TWKPlugin::watch(const std::shared_ptr<RefRecord>& record) {
    if (!record)
        return;
    // Uses the aircraft's list if one is loaded, otherwise the global one. The window is shown
    // even if the name turns out not to be added.
    const auto window = show_watch_window(!aircraft_watch_);
    const auto& list = window->watch_list();
    if (list->add(record->get_name()))
        if (auto saved = list->save(); !saved)
            TWK_ERROR("Failed to save the watch list ", list->file(), ": ", saved.error_text());
}

std::shared_ptr<WatchWindow> TWKPlugin::show_watch_window(bool global) {
    // Without an aircraft list both kinds of request share the global slot. The list passed to
    // create() below is chosen by the same condition, and the two must stay in step, or a slot
    // would hold a window on the wrong list.
    auto& slot = global || !aircraft_watch_ ? global_watch_window_ : aircraft_watch_window_;
    auto window = slot.lock();
    if (window && window->get_window()->is_visible())
        return window;
    // Loaded when a watch window is first created, whichever list it shows, and kept from then on.
    // If the simulator's folder is unknown, the file name is built from an empty path.
    if (!global_watch_) {
        const auto system = kolv::get_xplane_system_path();
        global_watch_ = std::make_shared<WatchList>(WatchList::load(
            "global", watch_list_file(system ? system.value() : std::filesystem::path(), {})));
    }
    window = WatchWindow::create(global || !aircraft_watch_ ? global_watch_ : aircraft_watch_,
                                 self_ref_);
    slot = window;
    windows_.add(window);
    return window;
}

void TWKPlugin::record(const std::shared_ptr<RefRecord>& record) {
    // The window opens even when adding failed, since that is where the error is shown; on success
    // the empty text replaces an older message.
    auto added = recorder_->add(record);
    const auto window = show_recording_window();
    window->set_message(added ? "" : added.error_text());
}

// Falls back to the relative path Output/tarnwick if the simulator's folder is unknown. The web
// service and the recording window both get this folder, so they agree on it.
std::filesystem::path recordings_folder() {
    const auto system = kolv::get_xplane_system_path();
    return (system ? system.value() : std::filesystem::path()) / "Output" / "tarnwick";
}

std::shared_ptr<RecordingWindow> TWKPlugin::show_recording_window() {
    auto window = recording_window_.lock();
    if (window && window->get_window()->is_visible()) {
        window->get_window()->bring_to_front();
        return window;
    }
    // Before the new window exists, which then lies in front.
    const kolv::Window* opener = windows_.front();
    window = RecordingWindow::create(recorder_, recordings_folder());
    recording_window_ = window;
    windows_.add(window, opener);
    return window;
}

void TWKPlugin::custom_message(kolv::sim::PluginId sender, int message, void* param) {
    // The twk:: is needed: unqualified, the name would find this member function, which hides the
    // free one.
    twk::custom_message(sender, message, param, *refs_);
}

void TWKPlugin::set_web_access(bool enabled) {
    prefs_->web_access = enabled;
    apply_web();
}

void TWKPlugin::set_web_mcp(bool enabled) {
    prefs_->web_mcp = enabled;
    web_->set_mcp(enabled);
}

// Starts or stops the service without touching the stored preference; starting goes through
// apply_web(), so it follows the stored preferences. A service already running is left alone.
void TWKPlugin::enable_web(bool enabled) {
    if (enabled && !web_->running())
        apply_web();
    else if (!enabled)
        web_->stop();
}

void TWKPlugin::apply_web() {
    web_->apply(*prefs_);
    // A server that could not start says why in its window as well as in the log.
    if (prefs_->web_access && !web_->running())
        show_web_window();
}

void TWKPlugin::open_web_page() {
    if (!web_->running()) {
        show_web_window();
        return;
    }
    if (auto opened = open_in_browser(web_->page_url(*prefs_)); !opened)
        TWK_ERROR("Could not open the browser: ", opened.error_text());
}

void TWKPlugin::show_web_window() {
    auto window = web_window_.lock();
    if (window && window->get_window()->is_visible())
        return;
    // The callback holds the plug-in weakly because the plug-in holds the window. It asks for the
    // description anew at each call, and gives an empty text once the plug-in is gone.
    window = WebWindow::create([weak = self_ref_] {
        const auto plugin = weak.lock();
        return plugin ? plugin->web_->describe(*plugin->prefs_) : std::string();
    });
    web_window_ = window;
    windows_.add(window);
}

void TWKPlugin::entered_vr() {
    windows_.enter_vr();
}

void TWKPlugin::exiting_vr() {
    windows_.exit_vr();
}

// ---- Frame driver ------------------------------------------------------------------------

float TWKPlugin::run_frame(float since_last_call) {
    // The order matters: requests made since the last frame are sent first, then finished scan
    // results are added, and the registry comes after them because take_scan_results() is what
    // starts it.
    take_file_events();
    rescan_if_requested();
    scan_aircraft_if_loaded();
    take_scan_results();
    read_registry();
    listed_info_.run(refs_->get_refs());
    // The host's elapsed time is a float whose steps grow coarser than a frame after a day of
    // running, which would lose reads at high rates; the schedule runs on the sum of the frame
    // intervals instead, kept in double.
    if (since_last_call > 0.0f && std::isfinite(since_last_call))
        schedule_clock_ += since_last_call;
    // Freeze counts and recorded rows are timed on the same clock, for the same reason. Frozen
    // values are written back before the reads, so that windows show the value held.
    freezes_->run_frame(schedule_clock_);
    refs_->update(Clock::now(), schedule_clock_, kolv::sim::values().cycle_number());
    recorder_->run_frame(schedule_clock_);
    web_->run_frame(schedule_clock_);
    windows_.run_frame();
    return -1.0f;
}

void TWKPlugin::take_file_events() {
    if (!file_events_)
        return;
    // Empties the queue in one frame. Empty ends the loop until the next frame; Disconnected means
    // that no sender is left, so the watcher is dropped and later rescans skip the watching.
    for (;;) {
        auto event = file_events_->try_recv();
        if (event.status() == kolv::RecvStatus::Empty)
            return;
        if (event.status() == kolv::RecvStatus::Disconnected) {
            file_watcher_.reset();
            return;
        }
        TWK_DEBUG("File changed event: ", event.value().description());
        if (prefs_->auto_reload_plugins)
            kolv::sim::services().reload_plugins();
    }
}

void TWKPlugin::rescan_if_requested() {
    if (!rescan_requested_)
        return;
    // Cleared before the work, so several requests made between two frames lead to a single scan.
    rescan_requested_ = false;
    if (file_watcher_) {
        kolv::sim::Services& sim = kolv::sim::services();
        for (int i = 0; i < sim.count_plugins(); ++i) {
            const kolv::sim::PluginId id = sim.nth_plugin(i);
            if (id == kolv::sim::SIMULATOR_PLUGIN)
                continue;
            // The lookup has logged its failure.
            const auto path = kolv::get_plugin_path(id);
            if (!path)
                continue;
            if (auto watched = file_watcher_->watch(path.value()); !watched)
                TWK_ERROR("Failed to watch file ", path.value(), ": ", watched.error_text());
        }
    }
    scanner_->scan_initial(prefs_->deep_aircraft_scan);
}

void TWKPlugin::scan_aircraft_if_loaded() {
    if (!aircraft_loaded_)
        return;
    // Cleared first, so a failed path lookup is logged once per load and not in every frame.
    aircraft_loaded_ = false;
    TWK_TRACE("New aircraft");
    auto path = kolv::get_aircraft_path(0);
    if (!path) {
        TWK_ERROR(path.error_text());
        return;
    }
    TWK_DEBUG("New aircraft path at ", path.value());
    // The aircraft's watch list comes back with it.
    if (const auto system = kolv::get_xplane_system_path(); system) {
        // The file name without its extension names the list: a path ending in Foo.acf gives Foo.
        const std::string acf = kolv::utf8_from_path(path.value().stem());
        aircraft_watch_ =
            std::make_shared<WatchList>(WatchList::load(acf, watch_list_file(system.value(), acf)));
        // A visible window switches to the new list. Otherwise a window opens just when the list
        // has names, so an aircraft with an empty list brings up nothing.
        if (const auto open = aircraft_watch_window_.lock();
            open && open->get_window()->is_visible())
            open->show_list(aircraft_watch_);
        else if (!aircraft_watch_->names().empty())
            show_watch_window(false);
    }
    if (auto sent = scanner_->scan_aircraft(path.value(), prefs_->deep_aircraft_scan); !sent)
        TWK_ERROR("Error sending aircraft scan ", sent.error_text());
}

void TWKPlugin::take_scan_results() {
    // Takes all the batches that are ready in this frame. Within a batch the names are added
    // before initial_done is looked at, so the registry starts after that batch's names are in.
    while (auto batch = scanner_->get_results()) {
        TWK_DEBUG("Found ", batch->names.size(), " refs in source ",
                  ref_source_name(batch->ref_source));
        refs_->add(batch->names, batch->ref_source, batch->shown_path);
        if (batch->listed_info)
            listed_info_.set_listed(std::move(batch->listed_info));
        if (batch->initial_done) {
            initial_scan_done_ = true;
            if (registry_)
                registry_->start();
        }
    }
    note_first_scan_done();
}

void TWKPlugin::read_registry() {
    // One slice per frame, so that a long registry can be read over several frames. The check is
    // repeated because the slice may have ended the reading.
    if (registry_)
        registry_->run_slice(*refs_);
    note_first_scan_done();
}

// Runs twice in a frame, and the first_scan_done() test lets it act once. Without a registry the
// first scan ends with the initial batch; with one it also waits until reading() turns false.
void TWKPlugin::note_first_scan_done() {
    // The registry's first pass belongs to the first scan: it lists what is there at start.
    if (initial_scan_done_ && !refs_->first_scan_done() && !(registry_ && registry_->reading()))
        refs_->set_first_scan_done();
}

} // namespace twk
