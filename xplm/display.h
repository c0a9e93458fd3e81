// Our declarations of the SDK's display: windows, drawing callbacks, avionics, key sniffers, hot
// keys.
#pragma once

#include "xplm/defs.h"

// ---- Display: modern windows ---------------------------------------------------------------

enum {
    // One click runs down, then any number of drags, then up. The values start at 1, so 0 is not a
    // mouse status.
    xplm_MouseDown = 1,
    xplm_MouseDrag = 2,
    xplm_MouseUp = 3,
};
typedef int XPLMMouseStatus;

enum {
    // The default leaves the choice of cursor to the simulator. With the custom value the plug-in
    // has to set the cursor itself through the operating system.
    xplm_CursorDefault = 0,
    xplm_CursorHidden = 1,
    xplm_CursorArrow = 2,
    xplm_CursorCustom = 3,
};
typedef int XPLMCursorStatus;

enum {
    // A higher value is drawn above a lower one, and ordering calls such as XPLMBringWindowToFront
    // work only inside a window's own layer.
    xplm_WindowLayerFlightOverlay = 0,
    xplm_WindowLayerFloatingWindows = 1,
    xplm_WindowLayerModal = 2,
    xplm_WindowLayerGrowlNotifications = 3,
};
typedef int XPLMWindowLayer;

enum {
    xplm_WindowDecorationNone = 0,
    xplm_WindowDecorationRoundRectangle = 1,
    xplm_WindowDecorationSelfDecorated = 2,
    xplm_WindowDecorationSelfDecoratedResizable = 3,
};
typedef int XPLMWindowDecoration;

enum {
    // Only the free mode, 0, leaves placement to the window's own geometry. The centred and
    // full-screen modes take it from a monitor, so they also depend on the monitor index given
    // with them.
    xplm_WindowPositionFree = 0,
    xplm_WindowCenterOnMonitor = 1,
    xplm_WindowFullScreenOnMonitor = 2,
    xplm_WindowFullScreenOnAllMonitors = 3,
    xplm_WindowPopOut = 4,
    xplm_WindowVR = 5,
};
typedef int XPLMWindowPositioningMode;

// An opaque handle. Window, avionics and hot key ids are all void*, so the compiler will not
// notice when one is passed in place of another.
typedef void* XPLMWindowID;

typedef void (*XPLMDrawWindow_f)(XPLMWindowID inWindowID, void* inRefcon);
// With losingFocus set this is a notice that the keyboard has gone elsewhere and not a key press,
// so handle that case before looking at the key.
typedef void (*XPLMHandleKey_f)(XPLMWindowID inWindowID, char inKey, XPLMKeyFlags inFlags,
                                char inVirtualKey, void* inRefcon, int losingFocus);
// Return 1 to consume the click, 0 to let it through to whatever lies behind. Drags and the
// release follow only to the window that took the mouse-down.
typedef int (*XPLMHandleMouseClick_f)(XPLMWindowID inWindowID, int x, int y,
                                      XPLMMouseStatus inMouse, void* inRefcon);
typedef XPLMCursorStatus (*XPLMHandleCursor_f)(XPLMWindowID inWindowID, int x, int y,
                                               void* inRefcon);
// The wheel argument tells the axis, 0 for vertical and 1 for horizontal, and the sign of clicks
// gives the direction.
typedef int (*XPLMHandleMouseWheel_f)(XPLMWindowID inWindowID, int x, int y, int wheel, int clicks,
                                      void* inRefcon);

typedef struct {
    // Set this to sizeof(XPLMCreateWindow_t) before the call. The simulator learns from it how
    // much of the struct the caller has, so a wrong size can make it miss fields or read past the
    // end.
    int structSize;
    // Y grows upwards, so top is greater than bottom: left 100, top 500, right 400, bottom 300 is
    // a window 300 wide and 200 high.
    int left;
    int top;
    int right;
    int bottom;
    int visible;
    // XPLMCreateWindowEx needs a function for each callback. For input the window ignores, supply
    // one that returns 0, which for the cursor is xplm_CursorDefault.
    XPLMDrawWindow_f drawWindowFunc;
    XPLMHandleMouseClick_f handleMouseClickFunc;
    XPLMHandleKey_f handleKeyFunc;
    XPLMHandleCursor_f handleCursorFunc;
    XPLMHandleMouseWheel_f handleMouseWheelFunc;
    // Handed back unchanged to each callback. The plug-in still owns what it points to and must
    // keep it alive until the window is destroyed.
    void* refcon;
    XPLMWindowDecoration decorateAsFloatingWindow;
    XPLMWindowLayer layer;
    // It stays last, apart from the left-click handler, because the field order is part of the
    // ABI.
    XPLMHandleMouseClick_f handleRightClickFunc;
} XPLMCreateWindow_t;

XPLM_API XPLMWindowID XPLMCreateWindowEx(XPLMCreateWindow_t* inParams);
// The handle is dead after this call, so clear any saved copy before other code can use it.
XPLM_API void XPLMDestroyWindow(XPLMWindowID inWindowID);
XPLM_API void XPLMGetScreenSize(int* outWidth, int* outHeight);
// The desktop's origin need not be at a corner, so compute sizes by subtraction: left -1920 and
// right 1920 make a width of 3840.
XPLM_API void XPLMGetScreenBoundsGlobal(int* outLeft, int* outTop, int* outRight, int* outBottom);
// Bounds are in boxels, the simulator's scaled units. Monitors without a full-screen simulator
// window are not reported, so with a windowed simulator the callback may not run at all.
typedef void (*XPLMReceiveMonitorBoundsGlobal_f)(int inMonitorIndex, int inLeftBx, int inTopBx,
                                                 int inRightBx, int inBottomBx, void* inRefcon);
// The callback runs before this returns, so inRefcon may point to a local variable that collects
// the results.
XPLM_API void
XPLMGetAllMonitorBoundsGlobal(XPLMReceiveMonitorBoundsGlobal_f inMonitorBoundsCallback,
                              void* inRefcon);
XPLM_API void XPLMGetMouseLocationGlobal(int* outX, int* outY);
XPLM_API void XPLMGetWindowGeometry(XPLMWindowID inWindowID, int* outLeft, int* outTop,
                                    int* outRight, int* outBottom);
XPLM_API void XPLMSetWindowGeometry(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight,
                                    int inBottom);
// A window in VR has no place on the desktop, so it has only a width and a height and needs its
// own pair of calls.
XPLM_API void XPLMGetWindowGeometryVR(XPLMWindowID inWindowID, int* outWidthBoxels,
                                      int* outHeightBoxels);
XPLM_API void XPLMSetWindowGeometryVR(XPLMWindowID inWindowID, int widthBoxels, int heightBoxels);
XPLM_API int XPLMGetWindowIsVisible(XPLMWindowID inWindowID);
XPLM_API void XPLMSetWindowIsVisible(XPLMWindowID inWindowID, int inIsVisible);
XPLM_API int XPLMWindowIsPoppedOut(XPLMWindowID inWindowID);
XPLM_API int XPLMWindowIsInVR(XPLMWindowID inWindowID);
// Each edge follows a resize by its share, 0 for none and 1 for all. If the screen grows 200
// wider, left 0 and right 1 widen the window by 200, while 1 and 1 move it by 200 at the same
// width.
XPLM_API void XPLMSetWindowGravity(XPLMWindowID inWindowID, float inLeftGravity, float inTopGravity,
                                   float inRightGravity, float inBottomGravity);
XPLM_API void XPLMSetWindowResizingLimits(XPLMWindowID inWindowID, int inMinWidthBoxels,
                                          int inMinHeightBoxels, int inMaxWidthBoxels,
                                          int inMaxHeightBoxels);
// The index is the one the monitor bounds callback reports, and -1 means the simulator's main
// monitor. The free mode has no use for it.
XPLM_API void XPLMSetWindowPositioningMode(XPLMWindowID inWindowID,
                                           XPLMWindowPositioningMode inPositioningMode,
                                           int inMonitorIndex);
XPLM_API void XPLMSetWindowTitle(XPLMWindowID inWindowID, const char* inWindowTitle);
XPLM_API void* XPLMGetWindowRefCon(XPLMWindowID inWindowID);
XPLM_API void XPLMSetWindowRefCon(XPLMWindowID inWindowID, void* inRefcon);
// Passing null takes the focus from the plug-in windows and gives the keyboard back to the
// simulator. Show a window before giving it the focus.
XPLM_API void XPLMTakeKeyboardFocus(XPLMWindowID inWindow);
XPLM_API int XPLMHasKeyboardFocus(XPLMWindowID inWindow);
XPLM_API void XPLMBringWindowToFront(XPLMWindowID inWindow);
// Compares within the window's own layer, so a window in a higher layer may still cover one that
// is in front here.
XPLM_API int XPLMIsWindowInFront(XPLMWindowID inWindow);

// ---- Display: drawing callbacks ------------------------------------------------------------

enum {
    // Up to 55 the values rise in drawing order, for example panel 40, gauges 45, windows 50. The
    // gaps carry no phases, and the map phases from 100 stand outside that sequence.
    xplm_Phase_FirstScene = 0,
    xplm_Phase_Terrain = 5,
    xplm_Phase_Airports = 10,
    xplm_Phase_Vectors = 15,
    xplm_Phase_Objects = 20,
    xplm_Phase_Airplanes = 25,
    xplm_Phase_LastScene = 30,
    xplm_Phase_Modern3D = 31,
    xplm_Phase_FirstCockpit = 35,
    xplm_Phase_Panel = 40,
    xplm_Phase_Gauges = 45,
    xplm_Phase_Window = 50,
    xplm_Phase_LastCockpit = 55,
    xplm_Phase_LocalMap3D = 100,
    xplm_Phase_LocalMap2D = 101,
    xplm_Phase_LocalMapProfile = 102,
};
typedef int XPLMDrawingPhase;

// In a callback that runs before its phase, returning 0 stops the simulator from drawing that
// phase and 1 lets it go on. After the phase the result has no effect.
typedef int (*XPLMDrawCallback_f)(XPLMDrawingPhase inPhase, int inIsBefore, void* inRefcon);

XPLM_API int XPLMRegisterDrawCallback(XPLMDrawCallback_f inCallback, XPLMDrawingPhase inPhase,
                                      int inWantsBefore, void* inRefcon);
// Registration returns no handle, so a callback is identified by its arguments: pass the same
// function, phase, before flag and refcon that were registered.
XPLM_API int XPLMUnregisterDrawCallback(XPLMDrawCallback_f inCallback, XPLMDrawingPhase inPhase,
                                        int inWantsBefore, void* inRefcon);

// ---- Display: avionics ---------------------------------------------------------------------

enum {
    // Each number names one unit of a built-in device, so the left and right copies of an
    // instrument are customised separately.
    xplm_device_GNS430_1 = 0,
    xplm_device_GNS430_2 = 1,
    xplm_device_GNS530_1 = 2,
    xplm_device_GNS530_2 = 3,
    xplm_device_CDU739_1 = 4,
    xplm_device_CDU739_2 = 5,
    xplm_device_G1000_PFD_1 = 6,
    xplm_device_G1000_MFD = 7,
    xplm_device_G1000_PFD_2 = 8,
    xplm_device_CDU815_1 = 9,
    xplm_device_CDU815_2 = 10,
    xplm_device_Primus_PFD_1 = 11,
    xplm_device_Primus_PFD_2 = 12,
    xplm_device_Primus_MFD_1 = 13,
    xplm_device_Primus_MFD_2 = 14,
    xplm_device_Primus_MFD_3 = 15,
    xplm_device_Primus_RMU_1 = 16,
    xplm_device_Primus_RMU_2 = 17,
    xplm_device_MCDU_1 = 18,
    xplm_device_MCDU_2 = 19,
};
typedef int XPLMDeviceID;

typedef void* XPLMAvionicsID;

// One type serves both the before and the after slot, and inIsBefore tells them apart. Returning 0
// from the before call suppresses the simulator's own drawing.
typedef int (*XPLMAvionicsCallback_f)(XPLMDeviceID inDeviceID, int inIsBefore, void* inRefcon);
// No window id is passed. The coordinates belong to the bezel or the screen, depending on which
// field the function was stored in, so one function used for both could not tell them apart.
typedef int (*XPLMAvionicsMouse_f)(int x, int y, XPLMMouseStatus inMouse, void* inRefcon);
typedef int (*XPLMAvionicsMouseWheel_f)(int x, int y, int wheel, int clicks, void* inRefcon);
typedef XPLMCursorStatus (*XPLMAvionicsCursor_f)(int x, int y, void* inRefcon);
typedef int (*XPLMAvionicsKeyboard_f)(char inKey, XPLMKeyFlags inFlags, char inVirtualKey,
                                      void* inRefCon, int losingFocus);
// The ambient colour lets the bezel be tinted to match the cockpit light. The screen callback gets
// none, as a screen makes its own light.
typedef void (*XPLMAvionicsBezelCallback_f)(float inAmbiantR, float inAmbiantG, float inAmbiantB,
                                            void* inRefcon);
typedef void (*XPLMAvionicsScreenCallback_f)(void* inRefcon);
typedef float (*XPLMAvionicsBrightness_f)(float inRheoValue, float inAmbiantBrightness,
                                          float inBusVoltsRatio, void* inRefcon);

typedef struct {
    // Set to sizeof(XPLMCustomizeAvionics_t), under the same rule as the window struct.
    int structSize;
    XPLMDeviceID deviceId;
    XPLMAvionicsCallback_f drawCallbackBefore;
    XPLMAvionicsCallback_f drawCallbackAfter;
    XPLMAvionicsMouse_f bezelClickCallback;
    XPLMAvionicsMouse_f bezelRightClickCallback;
    XPLMAvionicsMouseWheel_f bezelScrollCallback;
    XPLMAvionicsCursor_f bezelCursorCallback;
    XPLMAvionicsMouse_f screenTouchCallback;
    XPLMAvionicsMouse_f screenRightTouchCallback;
    XPLMAvionicsMouseWheel_f screenScrollCallback;
    XPLMAvionicsCursor_f screenCursorCallback;
    XPLMAvionicsKeyboard_f keyboardCallback;
    void* refcon;
} XPLMCustomizeAvionics_t;

typedef struct {
    int structSize;
    int screenWidth;
    int screenHeight;
    int bezelWidth;
    int bezelHeight;
    // Where the screen sits inside the bezel, from its lower left corner: a 400 wide screen in a
    // 600 wide bezel with an X offset of 100 leaves 100 on each side.
    int screenOffsetX;
    int screenOffsetY;
    // When nonzero, the screen keeps its last image until XPLMAvionicsNeedsDrawing is called, so
    // each change of content must be followed by that call.
    int drawOnDemand;
    XPLMAvionicsBezelCallback_f bezelDrawCallback;
    XPLMAvionicsScreenCallback_f drawCallback;
    XPLMAvionicsMouse_f bezelClickCallback;
    XPLMAvionicsMouse_f bezelRightClickCallback;
    XPLMAvionicsMouseWheel_f bezelScrollCallback;
    XPLMAvionicsCursor_f bezelCursorCallback;
    XPLMAvionicsMouse_f screenTouchCallback;
    XPLMAvionicsMouse_f screenRightTouchCallback;
    XPLMAvionicsMouseWheel_f screenScrollCallback;
    XPLMAvionicsCursor_f screenCursorCallback;
    XPLMAvionicsKeyboard_f keyboardCallback;
    XPLMAvionicsBrightness_f brightnessCallback;
    // A text id, unlike the integer deviceId of XPLMCustomizeAvionics_t, because a new device has
    // no number in the list of built-in ones.
    const char* deviceID;
    const char* deviceName;
    void* refcon;
} XPLMCreateAvionics_t;

// Hooks into a built-in device, and is undone with XPLMUnregisterAvionicsCallbacks. A device made
// by XPLMCreateAvionicsEx ends with XPLMDestroyAvionics instead.
XPLM_API XPLMAvionicsID XPLMRegisterAvionicsCallbacksEx(XPLMCustomizeAvionics_t* inParams);
XPLM_API XPLMAvionicsID XPLMGetAvionicsHandle(XPLMDeviceID inDeviceID);
XPLM_API void XPLMUnregisterAvionicsCallbacks(XPLMAvionicsID inAvionicsId);
XPLM_API XPLMAvionicsID XPLMCreateAvionicsEx(XPLMCreateAvionics_t* inParams);
XPLM_API void XPLMDestroyAvionics(XPLMAvionicsID inHandle);
XPLM_API int XPLMIsAvionicsBound(XPLMAvionicsID inHandle);
XPLM_API void XPLMSetAvionicsBrightnessRheo(XPLMAvionicsID inHandle, float brightness);
XPLM_API float XPLMGetAvionicsBrightnessRheo(XPLMAvionicsID inHandle);
XPLM_API float XPLMGetAvionicsBusVoltsRatio(XPLMAvionicsID inHandle);
// Use outX and outY only when the result is 1, since otherwise the cursor has no position on the
// device.
XPLM_API int XPLMIsCursorOverAvionics(XPLMAvionicsID inHandle, int* outX, int* outY);
XPLM_API void XPLMAvionicsNeedsDrawing(XPLMAvionicsID inHandle);
XPLM_API void XPLMSetAvionicsPopupVisible(XPLMAvionicsID inHandle, int inVisible);
XPLM_API int XPLMIsAvionicsPopupVisible(XPLMAvionicsID inHandle);
XPLM_API void XPLMPopOutAvionics(XPLMAvionicsID inHandle);
XPLM_API int XPLMIsAvionicsPoppedOut(XPLMAvionicsID inHandle);
XPLM_API void XPLMTakeAvionicsKeyboardFocus(XPLMAvionicsID inHandle);
XPLM_API int XPLMHasAvionicsKeyboardFocus(XPLMAvionicsID inHandle);
XPLM_API void XPLMGetAvionicsGeometry(XPLMAvionicsID inHandle, int* outLeft, int* outTop,
                                      int* outRight, int* outBottom);
XPLM_API void XPLMSetAvionicsGeometry(XPLMAvionicsID inHandle, int inLeft, int inTop, int inRight,
                                      int inBottom);
// Operating system pixels, for a popup that has been popped out into its own system window. Inside
// the simulator the boxel calls above apply, and the two units must not be mixed.
XPLM_API void XPLMGetAvionicsGeometryOS(XPLMAvionicsID inHandle, int* outLeft, int* outTop,
                                        int* outRight, int* outBottom);
XPLM_API void XPLMSetAvionicsGeometryOS(XPLMAvionicsID inHandle, int inLeft, int inTop, int inRight,
                                        int inBottom);

// ---- Display: the old window call, monitors, OS geometry -------------------------------------

XPLM_API XPLMWindowID XPLMCreateWindow(int inLeft, int inTop, int inRight, int inBottom,
                                       int inIsVisible, XPLMDrawWindow_f inDrawCallback,
                                       XPLMHandleKey_f inKeyCallback,
                                       XPLMHandleMouseClick_f inMouseCallback, void* inRefcon);

// The same shape as the global bounds callback but in pixels, so the compiler accepts either
// function for either call and only the units differ.
typedef void (*XPLMReceiveMonitorBoundsOS_f)(int inMonitorIndex, int inLeftPx, int inTopPx,
                                             int inRightPx, int inBottomPx, void* inRefcon);

XPLM_API void XPLMGetAllMonitorBoundsOS(XPLMReceiveMonitorBoundsOS_f inMonitorBoundsCallback,
                                        void* inRefcon);
XPLM_API void XPLMGetMouseLocation(int* outX, int* outY);
// Meaningful only for a popped-out window, so ask XPLMWindowIsPoppedOut first.
XPLM_API void XPLMGetWindowGeometryOS(XPLMWindowID inWindowID, int* outLeft, int* outTop,
                                      int* outRight, int* outBottom);
XPLM_API void XPLMSetWindowGeometryOS(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight,
                                      int inBottom);

// ---- Display: key sniffers and hot keys -------------------------------------------------------

typedef int (*XPLMKeySniffer_f)(char inChar, XPLMKeyFlags inFlags, char inVirtualKey,
                                void* inRefcon);

// The sniffer's result runs opposite to a click handler's: 1 passes the key on and 0 consumes it.
// With inBeforeWindows set it sees keys before the focused window does, so returning 0 by default
// would block typing.
XPLM_API int XPLMRegisterKeySniffer(XPLMKeySniffer_f inCallback, int inBeforeWindows,
                                    void* inRefcon);
// All three values must match the registration, as there is no handle to name it by.
XPLM_API int XPLMUnregisterKeySniffer(XPLMKeySniffer_f inCallback, int inBeforeWindows,
                                      void* inRefcon);

typedef void (*XPLMHotKey_f)(void* inRefcon);
typedef void* XPLMHotKeyID;

// The flags combine as bits, so control with shift is 4 + 1 = 5. Keep the returned id, as it is
// needed to unregister the key or change its combination.
XPLM_API XPLMHotKeyID XPLMRegisterHotKey(char inVirtualKey, XPLMKeyFlags inFlags,
                                         const char* inDescription, XPLMHotKey_f inCallback,
                                         void* inRefcon);
XPLM_API void XPLMUnregisterHotKey(XPLMHotKeyID inHotKey);
// The count covers the hot keys of all plug-ins, and valid indices for XPLMGetNthHotKey run from 0
// to count - 1.
XPLM_API int XPLMCountHotKeys(void);
XPLM_API XPLMHotKeyID XPLMGetNthHotKey(int inIndex);
// The description is copied into the caller's buffer with no length passed, so that buffer must be
// generous. outPlugin tells whose hot key it is.
XPLM_API void XPLMGetHotKeyInfo(XPLMHotKeyID inHotKey, char* outVirtualKey, XPLMKeyFlags* outFlags,
                                char* outDescription, XPLMPluginID* outPlugin);
// Rebinds the key in place: the id, callback and refcon stay as registered.
XPLM_API void XPLMSetHotKeyCombination(XPLMHotKeyID inHotKey, char inVirtualKey,
                                       XPLMKeyFlags inFlags);
