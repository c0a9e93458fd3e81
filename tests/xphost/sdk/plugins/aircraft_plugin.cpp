// An aircraft's own plug-in, written the way they often are: it opens its files by paths
// relative to the simulator's folder and says in the log when it comes and goes.
#include "xplm/xplm.h"

#include <cstdio>
#include <cstring>

PLUGIN_API int XPluginStart(char* name, char* sig, char* desc) {
    std::strcpy(name, "Aircraft Systems");
    std::strcpy(sig, "stylecheck.aircraft");
    std::strcpy(desc, "An aircraft's plug-in that writes beside the simulator's output.");
    std::FILE* file = std::fopen("Output/aircraft_systems.txt", "w");
    if (file == nullptr) {
        XPLMDebugString("Aircraft Systems: cannot open Output/aircraft_systems.txt\n");
        return 1;
    }
    std::fputs("started\n", file);
    std::fclose(file);
    XPLMDebugString("Aircraft Systems: wrote Output/aircraft_systems.txt\n");
    return 1;
}

PLUGIN_API void XPluginStop(void) {
    XPLMDebugString("Aircraft Systems: stopped\n");
}

PLUGIN_API int XPluginEnable(void) {
    return 1;
}

PLUGIN_API void XPluginDisable(void) {}

PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int, void*) {}
