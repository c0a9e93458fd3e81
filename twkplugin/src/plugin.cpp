// The plug-in's start and stop sequences, its reaction to host messages, and the frame driver.
#include "twkplugin/src/plugin.h"

#include "kolv/src/paths.h"
#include "kolv/src/xplog.h"

#include <exception>

namespace twk {

namespace {

constexpr const char* PRODUCT_NAME = "Tarnwick";
constexpr const char* AUTHOR_NAME = "Hollin";
constexpr const char* PRODUCT_URL = "https://hollin.dev/tarnwick";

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

} // namespace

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

    TWK_INFO(PRODUCT_NAME, " by ", AUTHOR_NAME);
    TWK_INFO("Version ", TWK_VERSION);
    TWK_INFO(PRODUCT_URL);

    auto prefs_path = kolv::get_prefs_path("tarnwick");
    if (!prefs_path)
        return fail(prefs_path.error_text());

    TWK_TRACE("Plugin init: load prefs");

    TWK_TRACE("Plugin init: plugin object");
    auto plugin = std::make_shared<TWKPlugin>();
    plugin->prefs_path = prefs_path.value();
    plugin->self_ref = plugin;

    TWK_TRACE("Plugin init: flight loop callback");
    plugin->flight_loop = std::make_unique<FlightLoop>(plugin->self_ref);

    TWK_TRACE("Plugin init: done");
    plugin->save_on_drop = true;
    TWKPluginWrapper wrapper;
    wrapper.plugin_ = std::move(plugin);
    return wrapper;
}

PluginInfo TWKPluginWrapper::info() const {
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
        flight_loop.reset();
    } catch (const std::exception& e) {
        TWK_ERROR("Unexpected error while stopping: ", e.what());
    } catch (...) {
        TWK_ERROR("Unexpected error while stopping");
    }
}

void TWKPlugin::save_state() {}

// ---- Operations --------------------------------------------------------------------------

void TWKPlugin::set_debug_mode(bool enabled) {
    if (enabled) {
        kolv::set_log_level(kolv::LogLevel::Trace);
        TWK_TRACE("Debug mode set: ", true);
    } else {
        TWK_TRACE("Debug mode set: ", false);
        kolv::set_log_level(kolv::LogLevel::Info);
    }
}

void TWKPlugin::set_update_rate(float) {}

void TWKPlugin::custom_message(XPLMPluginID, int, void*) {}

void TWKPlugin::entered_vr() {}

void TWKPlugin::exiting_vr() {}

// ---- Frame driver ------------------------------------------------------------------------

float TWKPlugin::run_frame() {
    return -1.0f;
}

} // namespace twk
