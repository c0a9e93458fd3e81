// The plug-in's start and stop sequences, its reaction to host messages, and the frame driver.
#include "twkplugin/src/plugin.h"

#include "kolv/src/font.h"
#include "kolv/src/gl.h"
#include "kolv/src/os/file_replace.h"
#include "kolv/src/paths.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplane_ui/window.h"
#include "kolv/src/xplog.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/menu/plugin_menu.h"
#include "twkplugin/src/prefs.h"
#include "twkplugin/src/search_api.h"
#include "twkplugin/src/threaded_scanner.h"
#include "twkplugin/src/ui/tool_window.h"

#include <array>
#include <cstring>
#include <exception>

namespace twk {

namespace {

constexpr const char* PRODUCT_NAME = "Tarnwick";

float flight_loop_callback(float, float, int, void* refcon) {
    try {
        const auto* plugin_ref = static_cast<const std::weak_ptr<TWKPlugin>*>(refcon);
        if (auto plugin = plugin_ref->lock())
            return plugin->run_frame();
    } catch (const std::exception& e) {
        TWK_ERROR("Unexpected error in the flight loop: ", e.what());
    } catch (...) {
        TWK_ERROR("Unexpected error in the flight loop");
    }
    return -1.0f;
}

// The last-run files below the simulator's folder: datarefs, then commands.
kolv::Result<std::array<std::filesystem::path, 2>> last_run_paths() {
    auto system = kolv::get_xplane_system_path();
    if (!system)
        return system.error();
    const std::filesystem::path folder = system.value() / "Output" / "preferences";
    return std::array{folder / "twk_last_run_datarefs.txt",
                      folder / "twk_last_run_commandrefs.txt"};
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

void copy_to_host_buffer(char* out, const std::string& text) {
    if (out == nullptr)
        return;
    const std::string safe = text.find('\0') != std::string::npos ? "<invalid>" : text;
    const std::size_t n = std::min<std::size_t>(safe.size(), 255);
    std::memcpy(out, safe.data(), n);
    out[n] = '\0';
}

FlightLoop::FlightLoop(std::weak_ptr<TWKPlugin> plugin)
    : state_(std::make_unique<std::weak_ptr<TWKPlugin>>(std::move(plugin))) {
    XPLMCreateFlightLoop_t params{};
    params.structSize = sizeof(XPLMCreateFlightLoop_t);
    params.phase = xplm_FlightLoop_Phase_AfterFlightModel;
    params.callbackFunc = flight_loop_callback;
    params.refcon = state_.get();
    id_ = XPLMCreateFlightLoop(&params);
    XPLMScheduleFlightLoop(id_, -1.0f, 1);
}

FlightLoop::~FlightLoop() {
    if (id_ != nullptr)
        XPLMDestroyFlightLoop(id_);
}

// ---- Start -------------------------------------------------------------------------------

kolv::Result<TWKPluginWrapper> TWKPluginWrapper::start() {
    auto fail = [](std::string text) {
        TWK_ERROR(text);
        return kolv::make_error(std::move(text));
    };

    kolv::init_xplog(PRODUCT_NAME);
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
    refs->set_update_rate(prefs->update_rate);

    TWK_TRACE("Plugin init: file watcher init");
    auto [event_sender, event_receiver] = kolv::make_channel<kolv::FileEvent>();
    std::unique_ptr<kolv::FileWatcher> watcher;
    if (auto made = kolv::make_file_watcher(std::move(event_sender)))
        watcher = std::move(made.value());
    else
        TWK_ERROR("Failed to create file watcher: ", made.error_text());

    TWK_TRACE("Plugin init: plugin object");
    auto plugin = std::make_shared<TWKPlugin>();
    plugin->prefs_path = prefs_path.value();
    plugin->prefs = std::move(prefs);
    plugin->keep_invalid_prefs_file = prefs_invalid;
    plugin->datarefs.emplace(std::move(datarefs.value()));
    plugin->refs = std::move(refs);
    plugin->scanner = std::move(scanner);
    plugin->file_watcher = std::move(watcher);
    plugin->file_events.emplace(std::move(event_receiver));
    plugin->self_ref = plugin;

    TWK_TRACE("Plugin init: flight loop callback");
    plugin->flight_loop = std::make_unique<FlightLoop>(plugin->self_ref);

    TWK_TRACE("Plugin init: menu");
    auto menu = PluginMenu::create(plugin);
    if (!menu)
        return fail("Error creating menus: " + menu.error_text());
    plugin->menu = std::move(menu.value());

    // Saved search-window layouts stay in the preferences untouched: this build has no search
    // window to reopen them in, and dropping them would lose the user's layout at the next stop.
    TWK_TRACE("Plugin init: windows");

    TWK_TRACE("Plugin init: done");
    plugin->save_on_drop = true;
    TWKPluginWrapper wrapper;
    wrapper.plugin_ = std::move(plugin);
    return wrapper;
}

PluginInfo TWKPluginWrapper::info() const {
    if (XPLMFindPluginBySignature(DRE_SIGNATURE) == XPLM_NO_PLUGIN_ID &&
        plugin_->prefs->impersonate_dre) {
        TWK_INFO("Impersonating DataRefEditor");
        return {"DataRefEditor", DRE_SIGNATURE, "A plugin that shows all data refs!."};
    }
    return {"Tarnwick", "com.hollin.tarnwick", "View and edit X-Plane Datarefs"};
}

void TWKPluginWrapper::receive_message(XPLMPluginID sender, int message, void* param) {
    switch (message) {
    case XPLM_MSG_PLANE_LOADED:
        // The parameter carries the aircraft index as its value; 0 is the user's aircraft.
        if (reinterpret_cast<std::intptr_t>(param) == 0)
            plugin_->aircraft_loaded = true;
        return;
    case XPLM_MSG_ENTERED_VR:
        plugin_->entered_vr();
        return;
    case XPLM_MSG_EXITING_VR:
        plugin_->exiting_vr();
        return;
    default:
        if (message >= XPLM_MSG_PLANE_CRASHED && message <= XPLM_MSG_LIVERY_LOADED)
            return;
        // Negative numbers are no host's messages and no peer's request.
        if (message < 0)
            return;
        plugin_->custom_message(sender, message, param);
    }
}

// ---- Stop --------------------------------------------------------------------------------

TWKPlugin::~TWKPlugin() {
    try {
        if (save_on_drop)
            save_state();
        TWK_TRACE("Plugin dropping.");
        prefs_path.clear();
        prefs.reset();
        menu.reset();
        datarefs.reset();
        flight_loop.reset();
        refs.reset();
        scanner.reset();
        windows.clear();
        file_watcher.reset();
        file_events.reset();
        self_ref.reset();
    } catch (const std::exception& e) {
        TWK_ERROR("Unexpected error while stopping: ", e.what());
    } catch (...) {
        TWK_ERROR("Unexpected error while stopping");
    }
}

void TWKPlugin::save_state() {
    // No search window exists in this build, so the layouts loaded at start are kept as they are.
    TWK_TRACE("Plugin saving windows");

    TWK_TRACE("Plugin saving preferences file");
    save_prefs();

    TWK_TRACE("Plugin saving all refs files");
    auto paths = last_run_paths();
    if (auto saved = paths ? refs->save_to_file(paths.value()[0], paths.value()[1])
                           : kolv::Result<void>(paths.error());
        !saved)
        TWK_ERROR("Error writing datarefs and commands to their respective files: ",
                  saved.error_text());
}

void TWKPlugin::save_prefs() {
    // The file that failed to load is kept before the defaults replace it; without a copy the
    // save would lose it, so it is skipped.
    if (keep_invalid_prefs_file) {
        auto kept = keep_invalid_prefs(prefs_path);
        if (!kept) {
            TWK_ERROR("Preferences not saved: could not keep the invalid file ", prefs_path, ": ",
                      kept.error_text());
            return;
        }
        TWK_WARN("Invalid preferences file kept as ", kept.value());
    }
    if (auto saved = prefs->save(prefs_path); !saved)
        TWK_ERROR("Error saving preferences file to ", prefs_path, ": ", saved.error_text());
}

// ---- Operations --------------------------------------------------------------------------

void TWKPlugin::set_debug_mode(bool enabled) {
    prefs->debug_mode = enabled;
    if (enabled) {
        kolv::set_log_level(kolv::LogLevel::Trace);
        TWK_TRACE("Debug mode set: ", true);
    } else {
        TWK_TRACE("Debug mode set: ", false);
        kolv::set_log_level(kolv::LogLevel::Info);
    }
}

void TWKPlugin::set_update_rate(float rate) {
    prefs->update_rate = rate;
    refs->set_update_rate(rate);
}

void TWKPlugin::custom_message(XPLMPluginID sender, int message, void* param) {
    twk::custom_message(sender, message, param, *refs);
}

void TWKPlugin::entered_vr() {
    for (const auto& window : windows)
        window->get_window()->enter_vr();
}

void TWKPlugin::exiting_vr() {
    for (const auto& window : windows)
        window->get_window()->exit_vr();
}

// ---- Frame driver ------------------------------------------------------------------------

float TWKPlugin::run_frame() {
    take_file_events();
    rescan_if_requested();
    scan_aircraft_if_loaded();
    take_scan_results();
    refs->update();
    update_windows();
    return -1.0f;
}

void TWKPlugin::take_file_events() {
    if (!file_events)
        return;
    for (;;) {
        auto event = file_events->try_recv();
        if (event.status() == kolv::RecvStatus::Empty)
            return;
        if (event.status() == kolv::RecvStatus::Disconnected) {
            file_watcher.reset();
            return;
        }
        TWK_DEBUG("File changed event: ", event.value().description());
        if (prefs->auto_reload_plugins)
            XPLMReloadPlugins();
    }
}

void TWKPlugin::rescan_if_requested() {
    if (!rescan_requested)
        return;
    rescan_requested = false;
    if (file_watcher) {
        for (int i = 0; i < XPLMCountPlugins(); ++i) {
            const XPLMPluginID id = XPLMGetNthPlugin(i);
            if (id == XPLM_PLUGIN_XPLANE)
                continue;
            std::array<char, 256> buffer{};
            XPLMGetPluginInfo(id, nullptr, buffer.data(), nullptr, nullptr);
            buffer.back() = '\0';
            const std::filesystem::path path = kolv::utf8_lossy(buffer.data());
            if (auto watched = file_watcher->watch(path); !watched)
                TWK_ERROR("Failed to watch file ", path, ": ", watched.error_text());
        }
    }
    scanner->scan_initial();
}

void TWKPlugin::scan_aircraft_if_loaded() {
    if (!aircraft_loaded)
        return;
    aircraft_loaded = false;
    TWK_TRACE("New aircraft");
    auto path = kolv::get_aircraft_path(0);
    if (!path) {
        TWK_ERROR(path.error_text());
        return;
    }
    TWK_DEBUG("New aircraft path at ", path.value());
    if (auto sent = scanner->scan_aircraft(path.value()); !sent)
        TWK_ERROR("Error sending aircraft scan ", sent.error_text());
}

void TWKPlugin::take_scan_results() {
    while (auto batch = scanner->get_results()) {
        TWK_DEBUG("Found ", batch->names.size(), " refs in source ",
                  ref_source_name(batch->ref_source));
        refs->add(batch->names, batch->ref_source);
    }
}

void TWKPlugin::update_windows() {
    for (const auto& window : windows)
        window->update();
    std::erase_if(windows, [](const auto& window) { return !window->get_window()->is_visible(); });
    for (const auto& window : windows)
        window->get_window()->resize_check();
    for (const auto& window : windows) {
        const auto& host_window = window->get_window();
        if (host_window->has_layout_changed())
            host_window->recompute_layout();
    }
}

} // namespace twk
