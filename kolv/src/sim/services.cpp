// Which simulator's services the plug-in uses, and the one that has none.
#include "kolv/src/sim/services.h"

#include "kolv/src/guard.h"

#include <utility>

namespace kolv::sim {

namespace {

// Empty paths, no plug-ins, no menus: every call does nothing.
class NoServices final : public Services {
public:
    // A lambda without captures converts to a plain function pointer, so the writer is never null
    // and needs no object to stay alive.
    LogWriter log_writer() override {
        return [](const char*) {};
    }
    void prefs_path(char* out) override { clear(out); }
    void system_path(char* out) override { clear(out); }
    void aircraft_model(int, char* file, char* path) override {
        clear(file);
        clear(path);
    }
    void set_users_aircraft(const char*) override {}
    int count_plugins() override { return 0; }
    PluginId nth_plugin(int) override { return NO_PLUGIN; }
    // Each output may be null on its own: get_plugin_path asks for the path only and passes null
    // for the other three.
    void plugin_info(PluginId, char* name, char* path, char* signature,
                     char* description) override {
        clear(name);
        clear(path);
        clear(signature);
        clear(description);
    }
    PluginId find_plugin_by_signature(const char*) override { return NO_PLUGIN; }
    // The answer is -1 and not 0, because 0 is SIMULATOR_PLUGIN, a real entry in the plug-in list.
    PluginId find_plugin_by_path(const char*) override { return NO_PLUGIN; }
    void enable_dataref_notifications() override {}
    void versions(int* simulator, int* sdk, int* host) override {
        *simulator = 0;
        *sdk = 0;
        *host = 0;
    }
    void reload_plugins() override {}
    void reload_scenery() override {}
    MenuId plugins_menu() override { return nullptr; }
    // Item indices start at 0, so -1 cannot be mistaken for an item that was added.
    int append_menu_item(MenuId, const char*, void*) override { return -1; }
    void append_menu_separator(MenuId) override {}
    MenuId create_menu(const char*, MenuId, int, MenuHandler, void*) override { return nullptr; }
    void remove_menu_item(MenuId, int) override {}
    void destroy_menu(MenuId) override {}
    void check_menu_item(MenuId, int, MenuCheck) override {}
    MenuCheck menu_item_check(MenuId, int) override { return MenuCheck::None; }
    FlightLoopId create_flight_loop(FlightLoopCallback, void*) override { return nullptr; }
    void destroy_flight_loop(FlightLoopId) override {}
    // Null is the interface's answer for a refused dataref; the getter, setter and refcon are
    // dropped and never called.
    DataRef publish_int(const char*, IntGetter, IntSetter, void*) override { return nullptr; }
    void unpublish(DataRef) override {}

private:
    // Ends the text at its first byte and leaves the rest of the buffer as it was. Null marks an
    // output the caller does not want.
    static void clear(char* out) {
        if (out != nullptr)
            *out = '\0';
    }
};

NoServices NO_SERVICES;
Services* INSTALLED = nullptr;

} // namespace

// Falls back to NO_SERVICES, so callers never test for null and can run before anything is
// installed.
Services& services() {
    assert_main_thread();
    return INSTALLED != nullptr ? *INSTALLED : NO_SERVICES;
}

// Passing null goes back to NO_SERVICES. The old pointer is returned and not deleted, which lets
// ServicesScope restore it.
Services* install_services(Services* s) {
    return std::exchange(INSTALLED, s);
}

} // namespace kolv::sim
