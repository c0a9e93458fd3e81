// A plug-in written the way many older ones are: a legacy flight-loop callback ticking a shared
// dataref, a change callback counting writes, and a command that resets the ticks.
#include "xplm/xplm.h"

#include <cstdio>
#include <cstring>

// A flight loop adds one to a shared integer dataref about twice a second, a command puts it back
// to zero, and the sharing callback counts the writes the host reports. The ticks live in the
// shared dataref, so tick and reset_ticks reach them through g_ticks, while g_changes is kept here
// and published by a read-only accessor. XPluginStart has to share the data before it looks up the
// handle, and XPluginStop undoes the steps in reverse order.
static XPLMDataRef g_ticks = NULL;
static XPLMDataRef g_changes_ref = NULL;
static XPLMCommandRef g_reset = NULL;
static int g_changes = 0;

static void ticks_changed(void*) {
    ++g_changes;
}

static int read_changes(void*) {
    return g_changes;
}

static float tick(float, float, int, void*) {
    XPLMSetDatai(g_ticks, XPLMGetDatai(g_ticks) + 1);
    // A positive result is the delay in seconds to the next call; 0 would stop the loop.
    return 0.5f;
}

static int reset_ticks(XPLMCommandRef, XPLMCommandPhase phase, void*) {
    if (phase == xplm_CommandBegin) {
        XPLMSetDatai(g_ticks, 0);
        XPLMDebugString("Style Counter: ticks reset\n");
    }
    // 0 ends the command here, so handlers after this one do not see it.
    return 0;
}

PLUGIN_API int XPluginStart(char* name, char* sig, char* desc) {
    std::strcpy(name, "Style Counter");
    std::strcpy(sig, "stylecheck.counter");
    std::strcpy(desc, "Ticks a shared dataref from a legacy flight loop.");
    // Nothing else is registered yet, so a refused share can return 0 with nothing to undo.
    if (!XPLMShareData("stylecheck/counter/ticks", xplmType_Int, ticks_changed, NULL))
        return 0;
    g_ticks = XPLMFindDataRef("stylecheck/counter/ticks");
    g_changes_ref = XPLMRegisterDataAccessor("stylecheck/counter/changes", xplmType_Int, 0,
                                             read_changes, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                                             NULL, NULL, NULL, NULL, NULL, NULL);
    g_reset = XPLMCreateCommand("stylecheck/counter/reset", "Reset the tick counter");
    XPLMRegisterCommandHandler(g_reset, reset_ticks, 1, NULL);
    XPLMRegisterFlightLoopCallback(tick, 0.5f, NULL);
    return 1;
}

PLUGIN_API void XPluginStop(void) {
    XPLMUnregisterFlightLoopCallback(tick, NULL);
    XPLMUnregisterCommandHandler(g_reset, reset_ticks, 1, NULL);
    XPLMUnregisterDataAccessor(g_changes_ref);
    XPLMUnshareData("stylecheck/counter/ticks", xplmType_Int, ticks_changed, NULL);
}

PLUGIN_API int XPluginEnable(void) {
    return 1;
}
PLUGIN_API void XPluginDisable(void) {}
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int, void*) {}
