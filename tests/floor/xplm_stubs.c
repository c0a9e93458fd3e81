// Plain stand-ins for every SDK call the plug-in imports, for the checks that load the shipped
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

// Everything else does nothing and returns zero.
XPLM_API void XPLMAppendMenuSeparator(XPLMMenuID inMenu) {
    (void)inMenu;
}

XPLM_API void XPLMBindTexture2d(int inTextureNum, int inTextureUnit) {
    (void)inTextureNum;
    (void)inTextureUnit;
}

XPLM_API int XPLMCanWriteDataRef(XPLMDataRef inDataRef) {
    (void)inDataRef;
    return 0;
}

XPLM_API void XPLMCheckMenuItem(XPLMMenuID inMenu, int index, XPLMMenuCheck inCheck) {
    (void)inMenu;
    (void)index;
    (void)inCheck;
}

XPLM_API void XPLMCheckMenuItemState(XPLMMenuID inMenu, int index, XPLMMenuCheck* outCheck) {
    (void)inMenu;
    (void)index;
    (void)outCheck;
}

XPLM_API void XPLMCommandBegin(XPLMCommandRef inCommand) {
    (void)inCommand;
}

XPLM_API void XPLMCommandEnd(XPLMCommandRef inCommand) {
    (void)inCommand;
}

XPLM_API void XPLMCommandOnce(XPLMCommandRef inCommand) {
    (void)inCommand;
}

XPLM_API void XPLMDestroyFlightLoop(XPLMFlightLoopID inFlightLoopID) {
    (void)inFlightLoopID;
}

XPLM_API void XPLMDestroyMenu(XPLMMenuID inMenuID) {
    (void)inMenuID;
}

XPLM_API void XPLMDestroyWindow(XPLMWindowID inWindowID) {
    (void)inWindowID;
}

XPLM_API void XPLMEnableMenuItem(XPLMMenuID inMenu, int index, int enabled) {
    (void)inMenu;
    (void)index;
    (void)enabled;
}

XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef inDataRef) {
    (void)inDataRef;
    return 0;
}

XPLM_API int XPLMGetDatab(XPLMDataRef inDataRef, void* outValue, int inOffset, int inMaxBytes) {
    (void)inDataRef;
    (void)outValue;
    (void)inOffset;
    (void)inMaxBytes;
    return 0;
}

XPLM_API double XPLMGetDatad(XPLMDataRef inDataRef) {
    (void)inDataRef;
    return 0;
}

XPLM_API float XPLMGetDataf(XPLMDataRef inDataRef) {
    (void)inDataRef;
    return 0;
}

XPLM_API int XPLMGetDatai(XPLMDataRef inDataRef) {
    (void)inDataRef;
    return 0;
}

XPLM_API int XPLMGetDatavf(XPLMDataRef inDataRef, float* outValues, int inOffset, int inMax) {
    (void)inDataRef;
    (void)outValues;
    (void)inOffset;
    (void)inMax;
    return 0;
}

XPLM_API int XPLMGetDatavi(XPLMDataRef inDataRef, int* outValues, int inOffset, int inMax) {
    (void)inDataRef;
    (void)outValues;
    (void)inOffset;
    (void)inMax;
    return 0;
}

XPLM_API int XPLMGetWindowIsVisible(XPLMWindowID inWindowID) {
    (void)inWindowID;
    return 0;
}

XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                         int inBefore, void* inRefcon) {
    (void)inComand;
    (void)inHandler;
    (void)inBefore;
    (void)inRefcon;
}

XPLM_API void XPLMReloadPlugins(void) {}

XPLM_API void XPLMReloadScenery(void) {}

XPLM_API void XPLMRemoveMenuItem(XPLMMenuID inMenu, int inIndex) {
    (void)inMenu;
    (void)inIndex;
}

XPLM_API void XPLMScheduleFlightLoop(XPLMFlightLoopID inFlightLoopID, float inInterval,
                                     int inRelativeToNow) {
    (void)inFlightLoopID;
    (void)inInterval;
    (void)inRelativeToNow;
}

XPLM_API void XPLMSetDatab(XPLMDataRef inDataRef, void* inValue, int inOffset, int inLength) {
    (void)inDataRef;
    (void)inValue;
    (void)inOffset;
    (void)inLength;
}

XPLM_API void XPLMSetDatad(XPLMDataRef inDataRef, double inValue) {
    (void)inDataRef;
    (void)inValue;
}

XPLM_API void XPLMSetDataf(XPLMDataRef inDataRef, float inValue) {
    (void)inDataRef;
    (void)inValue;
}

XPLM_API void XPLMSetDatai(XPLMDataRef inDataRef, int inValue) {
    (void)inDataRef;
    (void)inValue;
}

XPLM_API void XPLMSetDatavf(XPLMDataRef inDataRef, float* inValues, int inoffset, int inCount) {
    (void)inDataRef;
    (void)inValues;
    (void)inoffset;
    (void)inCount;
}

XPLM_API void XPLMSetDatavi(XPLMDataRef inDataRef, int* inValues, int inoffset, int inCount) {
    (void)inDataRef;
    (void)inValues;
    (void)inoffset;
    (void)inCount;
}

XPLM_API void XPLMSetGraphicsState(int inEnableFog, int inNumberTexUnits, int inEnableLighting,
                                   int inEnableAlphaTesting, int inEnableAlphaBlending,
                                   int inEnableDepthTesting, int inEnableDepthWriting) {
    (void)inEnableFog;
    (void)inNumberTexUnits;
    (void)inEnableLighting;
    (void)inEnableAlphaTesting;
    (void)inEnableAlphaBlending;
    (void)inEnableDepthTesting;
    (void)inEnableDepthWriting;
}

XPLM_API void XPLMSetUsersAircraft(const char* inAircraftPath) {
    (void)inAircraftPath;
}

XPLM_API void XPLMSetWindowGeometry(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight,
                                    int inBottom) {
    (void)inWindowID;
    (void)inLeft;
    (void)inTop;
    (void)inRight;
    (void)inBottom;
}

XPLM_API void XPLMSetWindowGeometryVR(XPLMWindowID inWindowID, int widthBoxels, int heightBoxels) {
    (void)inWindowID;
    (void)widthBoxels;
    (void)heightBoxels;
}

XPLM_API void XPLMSetWindowPositioningMode(XPLMWindowID inWindowID,
                                           XPLMWindowPositioningMode inPositioningMode,
                                           int inMonitorIndex) {
    (void)inWindowID;
    (void)inPositioningMode;
    (void)inMonitorIndex;
}

XPLM_API void XPLMSetWindowResizingLimits(XPLMWindowID inWindowID, int inMinWidthBoxels,
                                          int inMinHeightBoxels, int inMaxWidthBoxels,
                                          int inMaxHeightBoxels) {
    (void)inWindowID;
    (void)inMinWidthBoxels;
    (void)inMinHeightBoxels;
    (void)inMaxWidthBoxels;
    (void)inMaxHeightBoxels;
}

XPLM_API void XPLMSetWindowTitle(XPLMWindowID inWindowID, const char* inWindowTitle) {
    (void)inWindowID;
    (void)inWindowTitle;
}

XPLM_API void XPLMTakeKeyboardFocus(XPLMWindowID inWindow) {
    (void)inWindow;
}

XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                           int inBefore, void* inRefcon) {
    (void)inComand;
    (void)inHandler;
    (void)inBefore;
    (void)inRefcon;
}

XPLM_API void XPLMUnregisterDataAccessor(XPLMDataRef inDataRef) {
    (void)inDataRef;
}
