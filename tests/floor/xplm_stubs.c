// Stand-ins for the SDK calls that need an answer, for the checks that load the shipped
// plug-in where xphost cannot run (an old Linux userland, Windows under Wine): paths point into
// one world folder, the log goes to standard output, lookups find nothing, the rest does nothing.
#include "tests/floor/xplm_stubs.h"

#include <stdio.h>
#include <string.h>

// Short enough that every path built from it fits the SDK's 512-byte buffers.
static char WORLD[400] = "";

void xplm_stubs_set_world(const char* world) {
    snprintf(WORLD, sizeof WORLD, "%s", world);
}
static int NEXT_HANDLE = 1;
static int HANDLES[64];

// A distinct non-null handle for every object the plug-in creates.
static void* new_handle(void) {
    int* h = &HANDLES[NEXT_HANDLE++ % 64];
    return h;
}

static void copy_out(char* out, const char* text) {
    if (out != NULL)
        snprintf(out, 256, "%s", text);
}

XPLM_API void XPLMDebugString(const char* s) {
    fputs(s, stdout);
    fflush(stdout);
}
#ifdef _WIN32
#define SEPARATOR "\\"
#else
#define SEPARATOR "/"
#endif
XPLM_API void XPLMGetSystemPath(char* out) {
    snprintf(out, 512, "%s" SEPARATOR, WORLD);
}
XPLM_API void XPLMGetPrefsPath(char* out) {
    snprintf(out, 512, "%s" SEPARATOR "Output" SEPARATOR "preferences" SEPARATOR "Set X-Plane.prf",
             WORLD);
}
XPLM_API void XPLMGetNthAircraftModel(int index, char* file, char* path) {
    (void)index;
    copy_out(file, "");
    copy_out(path, "");
}
XPLM_API void XPLMGetPluginInfo(XPLMPluginID id, char* name, char* path, char* signature,
                                char* description) {
    copy_out(name, id == 0 ? "X-Plane" : "Tarnwick");
    copy_out(path, "");
    copy_out(signature, id == 0 ? "xplane" : "");
    copy_out(description, "");
}
XPLM_API int XPLMCountPlugins(void) {
    return 2;
}
XPLM_API XPLMPluginID XPLMGetNthPlugin(int index) {
    return index;
}
XPLM_API XPLMPluginID XPLMFindPluginBySignature(const char* signature) {
    (void)signature;
    return -1;
}
XPLM_API void XPLMEnableFeature(const char* feature, int enable) {
    (void)feature;
    (void)enable;
}
XPLM_API int XPLMHasFeature(const char* feature) {
    (void)feature;
    return 1;
}
XPLM_API float XPLMGetElapsedTime(void) {
    return 1.0f;
}
XPLM_API void XPLMGetScreenBoundsGlobal(int* left, int* top, int* right, int* bottom) {
    *left = 0;
    *top = 1080;
    *right = 1920;
    *bottom = 0;
}
XPLM_API void XPLMGetWindowGeometry(XPLMWindowID id, int* left, int* top, int* right, int* bottom) {
    (void)id;
    *left = 0;
    *top = 100;
    *right = 100;
    *bottom = 0;
}
XPLM_API void XPLMGenerateTextureNumbers(int* ids, int count) {
    for (int i = 0; i < count; ++i)
        ids[i] = i + 1;
}
XPLM_API XPLMFlightLoopID XPLMCreateFlightLoop(XPLMCreateFlightLoop_t* params) {
    (void)params;
    return new_handle();
}
XPLM_API XPLMMenuID XPLMFindPluginsMenu(void) {
    return new_handle();
}
XPLM_API XPLMMenuID XPLMCreateMenu(const char* name, XPLMMenuID parent, int item,
                                   XPLMMenuHandler_f handler, void* ref) {
    (void)name, (void)parent, (void)item, (void)handler, (void)ref;
    return new_handle();
}
XPLM_API int XPLMAppendMenuItem(XPLMMenuID menu, const char* name, void* ref, int ignored) {
    (void)menu, (void)name, (void)ref, (void)ignored;
    return 0;
}
XPLM_API XPLMWindowID XPLMCreateWindowEx(XPLMCreateWindow_t* params) {
    (void)params;
    return new_handle();
}
XPLM_API XPLMDataRef XPLMRegisterDataAccessor(
    const char* name, XPLMDataTypeID type, int writable, XPLMGetDatai_f ri, XPLMSetDatai_f wi,
    XPLMGetDataf_f rf, XPLMSetDataf_f wf, XPLMGetDatad_f rd, XPLMSetDatad_f wd, XPLMGetDatavi_f rvi,
    XPLMSetDatavi_f wvi, XPLMGetDatavf_f rvf, XPLMSetDatavf_f wvf, XPLMGetDatab_f rb,
    XPLMSetDatab_f wb, void* rref, void* wref) {
    (void)name, (void)type, (void)writable, (void)ri, (void)wi, (void)rf, (void)wf, (void)rd;
    (void)wd, (void)rvi, (void)wvi, (void)rvf, (void)wvf, (void)rb, (void)wb, (void)rref,
        (void)wref;
    return new_handle();
}

// The simulator has no datarefs or commands here: every lookup finds nothing.
XPLM_API XPLMDataRef XPLMFindDataRef(const char* name) {
    (void)name;
    return NULL;
}
XPLM_API XPLMCommandRef XPLMFindCommand(const char* name) {
    (void)name;
    return NULL;
}
// A simulator without the calls the plug-in looks up by name.
XPLM_API void* XPLMFindSymbol(const char* name) {
    (void)name;
    return NULL;
}
