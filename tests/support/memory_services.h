// An in-memory simulator's services: the plug-in list, folders, menus and published datarefs a
// test sets up or reads back, the log kept by log_capture.
#pragma once

#include "kolv/src/sim/services.h"

#include <deque>
#include <string>
#include <vector>

namespace twk_test {

class MemoryServices final : public kolv::sim::Services {
public:
    struct Plugin {
        kolv::sim::PluginId id;
        std::string path;
        std::string name = "plugin";
        std::string signature = "sig";
    };
    struct Menu {
        std::string name;
        std::vector<std::string> items;
        std::vector<kolv::sim::MenuCheck> checks;
        bool destroyed = false;
    };
    struct Published {
        std::string name;
        kolv::sim::IntGetter get;
        kolv::sim::IntSetter set;
        void* refcon;
        bool withdrawn = false;
    };

    std::vector<Plugin> plugins;
    // Ends with a separator, as the simulator's does.
    std::string system_folder;
    std::string users_aircraft;
    int simulator_version = 12004;
    int sdk_version = 410;
    int reloads = 0;
    bool dataref_notifications = false;
    std::deque<Menu> menus;
    std::deque<Published> published;

    kolv::sim::LogWriter log_writer() override;
    void prefs_path(char* out) override;
    void system_path(char* out) override;
    void aircraft_model(int index, char* file, char* path) override;
    void set_users_aircraft(const char* path) override { users_aircraft = path; }
    int count_plugins() override { return static_cast<int>(plugins.size()); }
    kolv::sim::PluginId nth_plugin(int index) override;
    void plugin_info(kolv::sim::PluginId id, char* name, char* path, char* signature,
                     char* description) override;
    kolv::sim::PluginId find_plugin_by_signature(const char* signature) override;
    void enable_dataref_notifications() override { dataref_notifications = true; }
    void versions(int* simulator, int* sdk, int* host) override;
    void reload_plugins() override { ++reloads; }
    void reload_scenery() override { ++reloads; }
    kolv::sim::MenuId plugins_menu() override;
    int append_menu_item(kolv::sim::MenuId menu, const char* name, void* item_refcon) override;
    void append_menu_separator(kolv::sim::MenuId menu) override;
    kolv::sim::MenuId create_menu(const char* name, kolv::sim::MenuId parent, int parent_item,
                                  kolv::sim::MenuHandler handler, void* menu_refcon) override;
    void remove_menu_item(kolv::sim::MenuId, int) override {}
    void destroy_menu(kolv::sim::MenuId menu) override { menu_entry(menu).destroyed = true; }
    void check_menu_item(kolv::sim::MenuId menu, int index, kolv::sim::MenuCheck check) override;
    kolv::sim::MenuCheck menu_item_check(kolv::sim::MenuId menu, int index) override;
    // No frames run: a test calls the plug-in's frame itself.
    kolv::sim::FlightLoopId create_flight_loop(kolv::sim::FlightLoopCallback, void*) override {
        return nullptr;
    }
    void destroy_flight_loop(kolv::sim::FlightLoopId) override {}
    kolv::sim::DataRef publish_int(const char* name, kolv::sim::IntGetter get,
                                   kolv::sim::IntSetter set, void* refcon) override;
    void unpublish(kolv::sim::DataRef ref) override {
        static_cast<Published*>(ref)->withdrawn = true;
    }

private:
    static Menu& menu_entry(kolv::sim::MenuId menu) { return *static_cast<Menu*>(menu); }
};

} // namespace twk_test
