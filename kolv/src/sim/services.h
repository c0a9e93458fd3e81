// The simulator's services to a plug-in behind one interface: the log, folders and paths, the
// plug-in list and features, menus, the flight loop, reloading, and the datarefs the plug-in
// publishes. The SDK itself in the plug-in and in the host (xplm_services.cpp), an in-memory
// simulator in unit tests.
#pragma once

#include "kolv/src/sim/sim.h"

namespace kolv::sim {

// Menu check marks.
enum class MenuCheck { None, Unchecked, Checked };

using MenuHandler = void (*)(void* menu_refcon, void* item_refcon);
// Called once a frame with the time since the last call; returns when to be called next.
using FlightLoopCallback = float (*)(float since_last_call, float since_last_loop, int counter,
                                     void* refcon);

// Writes one line to the simulator's log; callable from any thread.
using LogWriter = void (*)(const char* line);

using IntGetter = int (*)(void* refcon);
using IntSetter = void (*)(void* refcon, int value);

class Services {
public:
    virtual ~Services() = default;

    // How to write to the simulator's log.
    virtual LogWriter log_writer() = 0;

    // Paths fill 512-byte buffers with NUL-terminated text.
    virtual void prefs_path(char* out) = 0;
    virtual void system_path(char* out) = 0;
    virtual void aircraft_model(int index, char* file, char* path) = 0;
    virtual void set_users_aircraft(const char* path) = 0;

    virtual int count_plugins() = 0;
    virtual PluginId nth_plugin(int index) = 0;
    virtual void plugin_info(PluginId id, char* name, char* path, char* signature,
                             char* description) = 0;
    virtual PluginId find_plugin_by_signature(const char* signature) = 0;
    virtual PluginId find_plugin_by_path(const char* path) = 0;
    // Asks for the message that new datarefs exist, where the simulator has it.
    virtual void enable_dataref_notifications() = 0;
    virtual void versions(int* simulator, int* sdk, int* host) = 0;
    virtual void reload_plugins() = 0;
    virtual void reload_scenery() = 0;

    // The plug-ins menu, to attach ours to.
    virtual MenuId plugins_menu() = 0;
    virtual int append_menu_item(MenuId menu, const char* name, void* item_refcon) = 0;
    virtual void append_menu_separator(MenuId menu) = 0;
    virtual MenuId create_menu(const char* name, MenuId parent, int parent_item,
                               MenuHandler handler, void* menu_refcon) = 0;
    virtual void remove_menu_item(MenuId menu, int index) = 0;
    virtual void destroy_menu(MenuId menu) = 0;
    virtual void check_menu_item(MenuId menu, int index, MenuCheck check) = 0;
    virtual MenuCheck menu_item_check(MenuId menu, int index) = 0;

    // A flight loop after the flight model, called from the next frame on.
    virtual FlightLoopId create_flight_loop(FlightLoopCallback callback, void* refcon) = 0;
    virtual void destroy_flight_loop(FlightLoopId id) = 0;

    // Publishes a writable int dataref read and written through refcon; null if refused.
    virtual DataRef publish_int(const char* name, IntGetter get, IntSetter set, void* refcon) = 0;
    virtual void unpublish(DataRef ref) = 0;
};

// The one the plug-in uses: the installed one, or, with none, a simulator that has nothing.
Services& services();

// Makes s the one in use (null: none); it must outlive every user. Returns the one it replaces.
Services* install_services(Services* s);

// The simulator's own calls.
Services& xplm_services();

using ServicesScope = InstalledScope<Services, install_services>;

} // namespace kolv::sim
