// The SDK's utility calls that work on files, symbols and the camera, with the simulator's
// semantics, and the one-time note of calls that answer neutrally.
#pragma once

#include "xplm/xplm.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace xphost {

class Host;

// XPLMExtractFileAndPath: cuts the path at its last separator (writing a NUL there) and returns
// the file name; a path without a separator is all file name. Null stays null.
char* extract_file_and_path(char* full_path);
// XPLMGetDirectoryContents: the folder's names (without . and ..) sorted, from `first` on,
// packed NUL-separated into `names` with a pointer to each in `indices`. Returns 1 when every
// name from `first` on fitted; 0 when some did not or the folder cannot be read.
int get_directory_contents(const char* folder, int first, char* names, int names_size,
                           char** indices, int index_count, int* total, int* returned);
// XPLMFindSymbol: the host's own XPLM functions by name; null for any other name.
void* find_symbol(const char* name);

// Calls for worlds the host does not have (navigation, maps, sound, weather, ...): each logs
// one line the first time it is called, then answers quietly.
class NeutralCalls {
public:
    explicit NeutralCalls(Host& host);
    ~NeutralCalls();
    NeutralCalls(const NeutralCalls&) = delete;
    NeutralCalls& operator=(const NeutralCalls&) = delete;

    // `function` answers neutrally since the host has no `what`.
    void note(std::string_view function, std::string_view what);
    bool noted(std::string_view function) const;
    // XPLMLoadObjectAsync: there are no objects, so the callback hears of the failure (a null
    // object) on the next frame, as the plug-in that asked.
    void fail_object_load(XPLMObjectLoaded_f callback, void* refcon);

    struct PendingLoad;

private:
    Host& host_;
    std::set<std::string, std::less<>> noted_;
    std::vector<std::unique_ptr<PendingLoad>> loads_;
};

// The camera: a plug-in may take it over; while it holds it, its callback positions the camera
// every frame until it returns 0, lets go, or another plug-in takes over.
class Camera {
public:
    explicit Camera(Host& host);

    void control(XPLMCameraControlDuration duration, XPLMCameraControl_f callback, void* refcon);
    void release();
    int is_controlled(XPLMCameraControlDuration* duration) const;
    void read_position(XPLMCameraPosition_t* out) const;
    // Called once a frame before drawing.
    void run_frame();
    // Forgets what plug-in `id` left behind; returns how many such things there were.
    int drop_plugin(XPLMPluginID id);

private:
    void lose_control();

    Host& host_;
    XPLMCameraControl_f callback_ = nullptr;
    void* refcon_ = nullptr;
    XPLMPluginID owner_ = XPLM_NO_PLUGIN_ID;
    XPLMCameraControlDuration duration_ = 0;
    XPLMCameraPosition_t position_{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace xphost
