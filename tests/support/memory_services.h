// An in-memory simulator's services: the plug-in list, folders and versions a test sets up, the
// log kept by log_capture. It has no menus, flight loop or published datarefs: no test of code
// below the host needs them yet.
#pragma once

#include "kolv/src/sim/services.h"

#include <string>
#include <vector>

namespace twk_test {

// Gives code below the host a set of services with no simulator running. A test fills the public
// fields, and the query calls read them afresh each time, so a change shows at the next call.
// Calls that would change the host, such as reloading plug-ins or setting the aircraft, do
// nothing, and those that would create something return null or -1. Log lines are the exception:
// they go to the shared capture, which outlives any one instance and has to be cleared between
// tests.
class MemoryServices final : public kolv::sim::Services {
public:
    // The id has no default and must be given; path starts empty. Give each entry its own
    // signature when a test looks plug-ins up by it, as the default is the same for all.
    struct Plugin {
        kolv::sim::PluginId id;
        std::string path;
        std::string name = "plugin";
        std::string signature = "sig";
    };
    // The position in this list is the index nth_plugin takes, so valid indices run from 0 to
    // count_plugins() - 1.
    std::vector<Plugin> plugins;
    // Ends with a separator, as the simulator's does.
    std::string system_folder;
    int simulator_version = 12004;
    int sdk_version = 410;

    kolv::sim::LogWriter log_writer() override;
    void prefs_path(char* out) override;
    void system_path(char* out) override;
    void aircraft_model(int index, char* file, char* path) override;
    void set_users_aircraft(const char*) override {}
    int count_plugins() override { return static_cast<int>(plugins.size()); }
    kolv::sim::PluginId nth_plugin(int index) override;
    void plugin_info(kolv::sim::PluginId id, char* name, char* path, char* signature,
                     char* description) override;
    kolv::sim::PluginId find_plugin_by_signature(const char* signature) override;
    kolv::sim::PluginId find_plugin_by_path(const char* path) override;
    void enable_dataref_notifications() override {}
    void versions(int* simulator, int* sdk, int* host) override;
    void reload_plugins() override {}
    void reload_scenery() override {}
    kolv::sim::MenuId plugins_menu() override { return nullptr; }
    // -1 stands for no item added, as there is no menu to hold one.
    int append_menu_item(kolv::sim::MenuId, const char*, void*) override { return -1; }
    void append_menu_separator(kolv::sim::MenuId) override {}
    kolv::sim::MenuId create_menu(const char*, kolv::sim::MenuId, int, kolv::sim::MenuHandler,
                                  void*) override {
        return nullptr;
    }
    void remove_menu_item(kolv::sim::MenuId, int) override {}
    void destroy_menu(kolv::sim::MenuId) override {}
    void check_menu_item(kolv::sim::MenuId, int, kolv::sim::MenuCheck) override {}
    // Stays None even after check_menu_item, which keeps no state.
    kolv::sim::MenuCheck menu_item_check(kolv::sim::MenuId, int) override {
        return kolv::sim::MenuCheck::None;
    }
    // The callback is dropped, so it never runs; a test has to call such code directly.
    kolv::sim::FlightLoopId create_flight_loop(kolv::sim::FlightLoopCallback, void*) override {
        return nullptr;
    }
    void destroy_flight_loop(kolv::sim::FlightLoopId) override {}
    // The getter and setter are not kept, and the null handle tells the caller that nothing was
    // published.
    kolv::sim::DataRef publish_int(const char*, kolv::sim::IntGetter, kolv::sim::IntSetter,
                                   void*) override {
        return nullptr;
    }
    void unpublish(kolv::sim::DataRef) override {}
};

} // namespace twk_test
