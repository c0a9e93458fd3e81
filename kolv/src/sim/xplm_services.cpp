// The simulator's services through the SDK; linked only where the SDK's symbols exist.
#include "kolv/src/sim/services.h"

#include "xplm/xplm.h"

#include <type_traits>

namespace kolv::sim {

// Ids and callbacks go to the SDK without a cast, so the interface's types must be exactly the
// SDK's; a mismatch stops the build here.
static_assert(std::is_same_v<MenuId, XPLMMenuID> && std::is_same_v<FlightLoopId, XPLMFlightLoopID>);
static_assert(std::is_same_v<MenuHandler, XPLMMenuHandler_f> &&
              std::is_same_v<FlightLoopCallback, XPLMFlightLoop_f>);

namespace {

constexpr const char* DATAREF_NOTIFICATIONS = "XPLM_WANTS_DATAREF_NOTIFICATIONS";

// None and a value outside the enumerators both reach the last return. With no default case, the
// compiler can warn when an enumerator is added.
XPLMMenuCheck to_sdk(MenuCheck check) {
    switch (check) {
    case MenuCheck::Unchecked:
        return xplm_Menu_Unchecked;
    case MenuCheck::Checked:
        return xplm_Menu_Checked;
    case MenuCheck::None:
        break;
    }
    return xplm_Menu_NoCheck;
}

class XplmServices final : public Services {
public:
    // Hands out the SDK function itself, so a caller can log through the pointer without coming
    // back to this object.
    LogWriter log_writer() override { return XPLMDebugString; }
    // No length is passed along, so the caller must supply a buffer large enough for the SDK's
    // paths.
    void prefs_path(char* out) override { XPLMGetPrefsPath(out); }
    void system_path(char* out) override { XPLMGetSystemPath(out); }
    void aircraft_model(int index, char* file, char* path) override {
        XPLMGetNthAircraftModel(index, file, path);
    }
    void set_users_aircraft(const char* path) override { XPLMSetUsersAircraft(path); }
    int count_plugins() override { return XPLMCountPlugins(); }
    PluginId nth_plugin(int index) override { return XPLMGetNthPlugin(index); }
    void plugin_info(PluginId id, char* name, char* path, char* signature,
                     char* description) override {
        XPLMGetPluginInfo(id, name, path, signature, description);
    }
    PluginId find_plugin_by_signature(const char* signature) override {
        return XPLMFindPluginBySignature(signature);
    }
    PluginId find_plugin_by_path(const char* path) override { return XPLMFindPluginByPath(path); }
    // The host is asked first because it may not know the feature; in that case nothing is enabled
    // and the caller is not told.
    void enable_dataref_notifications() override {
        if (XPLMHasFeature(DATAREF_NOTIFICATIONS))
            XPLMEnableFeature(DATAREF_NOTIFICATIONS, 1);
    }
    void versions(int* simulator, int* sdk, int* host) override {
        XPLMGetVersions(simulator, sdk, host);
    }
    void reload_plugins() override { XPLMReloadPlugins(); }
    void reload_scenery() override { XPLMReloadScenery(); }
    MenuId plugins_menu() override { return XPLMFindPluginsMenu(); }
    // The result is the item's index, which the check and remove calls take. The SDK ignores the
    // final 0.
    int append_menu_item(MenuId menu, const char* name, void* item_refcon) override {
        return XPLMAppendMenuItem(menu, name, item_refcon, 0);
    }
    void append_menu_separator(MenuId menu) override { XPLMAppendMenuSeparator(menu); }
    MenuId create_menu(const char* name, MenuId parent, int parent_item, MenuHandler handler,
                       void* menu_refcon) override {
        return XPLMCreateMenu(name, parent, parent_item, handler, menu_refcon);
    }
    void remove_menu_item(MenuId menu, int index) override { XPLMRemoveMenuItem(menu, index); }
    void destroy_menu(MenuId menu) override { XPLMDestroyMenu(menu); }
    void check_menu_item(MenuId menu, int index, MenuCheck check) override {
        XPLMCheckMenuItem(menu, index, to_sdk(check));
    }
    MenuCheck menu_item_check(MenuId menu, int index) override {
        // Starts as no check, so the answer is None if the SDK leaves it unwritten.
        XPLMMenuCheck state = xplm_Menu_NoCheck;
        XPLMCheckMenuItemState(menu, index, &state);
        if (state == xplm_Menu_Checked)
            return MenuCheck::Checked;
        return state == xplm_Menu_Unchecked ? MenuCheck::Unchecked : MenuCheck::None;
    }
    FlightLoopId create_flight_loop(FlightLoopCallback callback, void* refcon) override {
        XPLMCreateFlightLoop_t params{};
        // The SDK reads the size to learn which fields the struct has, so it must be set before
        // the create call.
        params.structSize = sizeof(XPLMCreateFlightLoop_t);
        params.phase = xplm_FlightLoop_Phase_AfterFlightModel;
        params.callbackFunc = callback;
        params.refcon = refcon;
        XPLMFlightLoopID id = XPLMCreateFlightLoop(&params);
        // A new loop does not run until it is scheduled. A negative interval counts loops instead
        // of seconds, so -1 means the next one; from then on the callback's return value sets the
        // interval.
        XPLMScheduleFlightLoop(id, -1.0f, 1);
        return id;
    }
    void destroy_flight_loop(FlightLoopId id) override { XPLMDestroyFlightLoop(id); }
    // Offers the value as a writable int only, with null for the accessors of other types. Getter
    // and setter receive the same refcon.
    DataRef publish_int(const char* name, IntGetter get, IntSetter set, void* refcon) override {
        return XPLMRegisterDataAccessor(name, xplmType_Int, 1, get, set, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, refcon, refcon);
    }
    void unpublish(DataRef ref) override { XPLMUnregisterDataAccessor(ref); }
};

} // namespace

// Built on the first call and shared by all callers.
Services& xplm_services() {
    static XplmServices s;
    return s;
}

} // namespace kolv::sim
