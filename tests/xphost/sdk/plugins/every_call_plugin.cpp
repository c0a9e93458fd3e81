// A plug-in that references every function of the SDK and the widgets library (the table is
// generated from our declarations), so that loading it with RTLD_NOW proves the host exports
// them all; it calls a few harmless ones and reports the table's size.
#include "xplm/xplm.h"

#include <cstdio>
#include <cstring>

extern void* const EVERY_CALL[];
extern const int EVERY_CALL_COUNT;

PLUGIN_API int XPluginStart(char* name, char* sig, char* desc) {
    std::strcpy(name, "Every Call");
    std::strcpy(sig, "stylecheck.every_call");
    std::strcpy(desc, "References every SDK function.");
    int resolved = 0;
    for (int i = 0; i < EVERY_CALL_COUNT; ++i)
        resolved += EVERY_CALL[i] != NULL;
    char line[96];
    std::snprintf(line, sizeof line, "Every Call: %d of %d functions resolved\n", resolved,
                  EVERY_CALL_COUNT);
    XPLMDebugString(line);
    return 1;
}

PLUGIN_API void XPluginStop(void) {}
PLUGIN_API int XPluginEnable(void) {
    return 1;
}
PLUGIN_API void XPluginDisable(void) {}
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int, void*) {}
