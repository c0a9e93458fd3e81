// Our declarations of the rest of the SDK 4.1 XPLM API, beyond the calls Tarnwick itself makes:
// what other plug-ins use and xphost provides for them. Included at the end of xplm_decls.h.
#pragma once

#include <stddef.h>
#include <stdint.h>

// ---- Camera ------------------------------------------------------------------------------

enum {
    // The shorter mode ends when the user picks another view; the other lasts until the plug-in
    // lets go or control is taken from it.
    xplm_ControlCameraUntilViewChanges = 1,
    xplm_ControlCameraForever = 2,
};
typedef int XPLMCameraControlDuration;

typedef struct {
    float x;
    float y;
    float z;
    // The angles are in degrees. A zoom of 1 is normal, and 2 makes things look twice as large.
    float pitch;
    float heading;
    float roll;
    float zoom;
} XPLMCameraPosition_t;

// Return 1 after filling in the position, or 0 to give the camera back. When inIsLosingControl is
// 1 the position pointer is null, so test that flag before writing.
typedef int (*XPLMCameraControl_f)(XPLMCameraPosition_t* outCameraPosition, int inIsLosingControl,
                                   void* inRefcon);

XPLM_API void XPLMControlCamera(XPLMCameraControlDuration inHowLong,
                                XPLMCameraControl_f inControlFunc, void* inRefcon);
XPLM_API void XPLMDontControlCamera(void);
// Returns 1 while a plug-in holds the camera, and then reports the duration mode it asked for.
XPLM_API int XPLMIsCameraBeingControlled(XPLMCameraControlDuration* outCameraControlDuration);
XPLM_API void XPLMReadCameraPosition(XPLMCameraPosition_t* outCameraPosition);

// ---- Data access: sharing and enumeration --------------------------------------------------

typedef void (*XPLMDataChanged_f)(void* inRefcon);

// Creates the shared dataref if the name is new, and joins it otherwise. It returns 0 when the
// name exists with another type. The notification function runs when the data changes.
XPLM_API int XPLMShareData(const char* inDataName, XPLMDataTypeID inDataType,
                           XPLMDataChanged_f inNotificationFunc, void* inNotificationRefcon);
// Finds the share by its arguments, so repeat the ones given to XPLMShareData.
XPLM_API int XPLMUnshareData(const char* inDataName, XPLMDataTypeID inDataType,
                             XPLMDataChanged_f inNotificationFunc, void* inNotificationRefcon);

typedef struct {
    // The caller fills this in before XPLMGetDataRefInfo; the other fields are written by the
    // host.
    int structSize;
    const char* name;
    // A set of xplmType_ bits, so test it with & and not with ==.
    XPLMDataTypeID type;
    int writable;
    XPLMPluginID owner;
} XPLMDataRefInfo_t;

XPLM_API int XPLMCountDataRefs(void);
// Together with XPLMCountDataRefs this walks the list in blocks: with 2500 datarefs and a count of
// 1000, ask at offsets 0 and 1000 for 1000 each, then at 2000 for 500. outDataRefs must have room
// for count handles.
XPLM_API void XPLMGetDataRefsByIndex(int offset, int count, XPLMDataRef* outDataRefs);
XPLM_API void XPLMGetDataRefInfo(XPLMDataRef inDataRef, XPLMDataRefInfo_t* outInfo);

// ---- Display: drawing callbacks ------------------------------------------------------------

enum {
    // Phase numbers grow in drawing order through the scene and the cockpit, with gaps between
    // them, so name a phase and do not compute it. The map phases stand apart from 100 on.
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

// For a call before the phase, returning 0 keeps the simulator from drawing it and 1 lets it draw.
// After the phase the result no longer matters.
typedef int (*XPLMDrawCallback_f)(XPLMDrawingPhase inPhase, int inIsBefore, void* inRefcon);

XPLM_API int XPLMRegisterDrawCallback(XPLMDrawCallback_f inCallback, XPLMDrawingPhase inPhase,
                                      int inWantsBefore, void* inRefcon);
// Matches on the same four values as the registration, so a callback registered both before and
// after a phase needs two calls.
XPLM_API int XPLMUnregisterDrawCallback(XPLMDrawCallback_f inCallback, XPLMDrawingPhase inPhase,
                                        int inWantsBefore, void* inRefcon);

// ---- Display: avionics ---------------------------------------------------------------------

enum {
    // Units of one family are not evenly spaced: the G1000 displays are 6, 7 and 8 with the MFD in
    // the middle. Adding 1 to the first PFD therefore gives the MFD and not the second PFD.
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

// In the call made before the device draws, returning 1 lets the simulator draw its own screen and
// 0 replaces it.
typedef int (*XPLMAvionicsCallback_f)(XPLMDeviceID inDeviceID, int inIsBefore, void* inRefcon);
// Used for both the bezel and the screen, and for left and right clicks; which one it is follows
// from the field the function is stored in. As with windows, 1 consumes the click.
typedef int (*XPLMAvionicsMouse_f)(int x, int y, XPLMMouseStatus inMouse, void* inRefcon);
typedef int (*XPLMAvionicsMouseWheel_f)(int x, int y, int wheel, int clicks, void* inRefcon);
typedef XPLMCursorStatus (*XPLMAvionicsCursor_f)(int x, int y, void* inRefcon);
typedef int (*XPLMAvionicsKeyboard_f)(char inKey, XPLMKeyFlags inFlags, char inVirtualKey,
                                      void* inRefCon, int losingFocus);
// The ambient colour is passed in so that the bezel can be tinted to match the cockpit light
// around it.
typedef void (*XPLMAvionicsBezelCallback_f)(float inAmbiantR, float inAmbiantG, float inAmbiantB,
                                            void* inRefcon);
typedef void (*XPLMAvionicsScreenCallback_f)(void* inRefcon);
// Turns the knob position, the ambient light and the supply voltage into the screen's brightness.
// inBusVoltsRatio is -1 when the device is not bound to the current aircraft, so handle that
// before multiplying by it.
typedef float (*XPLMAvionicsBrightness_f)(float inRheoValue, float inAmbiantBrightness,
                                          float inBusVoltsRatio, void* inRefcon);

typedef struct {
    int structSize;
    // Picks one of the built-in devices by number. XPLMCreateAvionics_t has a deviceID that
    // differs in one letter's case but is a string naming a new device.
    XPLMDeviceID deviceId;
    // The two draw callbacks share a signature and surround the simulator's own drawing; their
    // inIsBefore argument tells them apart if one function serves both.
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
    // Places the screen inside the bezel. For it to fit, the offset plus the screen size must not
    // exceed the bezel size: a screen 480 wide at offset 30 needs a bezel at least 510 wide.
    int screenOffsetX;
    int screenOffsetY;
    // When this is 1 the screen is redrawn only after XPLMAvionicsNeedsDrawing, so a change in the
    // data without that call leaves the old picture up.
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
    // Identifies the device to aircraft that use it, so it should be unique and stay the same
    // between releases; deviceName is the text for people.
    const char* deviceID;
    const char* deviceName;
    void* refcon;
} XPLMCreateAvionics_t;

XPLM_API XPLMAvionicsID XPLMRegisterAvionicsCallbacksEx(XPLMCustomizeAvionics_t* inParams);
// Gives a handle to a built-in device without installing callbacks, for the calls below that need
// one.
XPLM_API XPLMAvionicsID XPLMGetAvionicsHandle(XPLMDeviceID inDeviceID);
// For handles to built-in devices. Those made by XPLMCreateAvionicsEx go to XPLMDestroyAvionics.
XPLM_API void XPLMUnregisterAvionicsCallbacks(XPLMAvionicsID inAvionicsId);
XPLM_API XPLMAvionicsID XPLMCreateAvionicsEx(XPLMCreateAvionics_t* inParams);
XPLM_API void XPLMDestroyAvionics(XPLMAvionicsID inHandle);
// Tells whether the current aircraft has this device, so ask again after another aircraft is
// loaded.
XPLM_API int XPLMIsAvionicsBound(XPLMAvionicsID inHandle);
XPLM_API void XPLMSetAvionicsBrightnessRheo(XPLMAvionicsID inHandle, float brightness);
XPLM_API float XPLMGetAvionicsBrightnessRheo(XPLMAvionicsID inHandle);
// 1 means full nominal voltage, and -1 means the device is not bound to the current aircraft.
XPLM_API float XPLMGetAvionicsBusVoltsRatio(XPLMAvionicsID inHandle);
// Returns 1 when the cursor is over the device; the two outputs have meaning only then.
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
// For a popped-out device, in the operating system's pixels. The pair above uses the simulator's
// own units, and the numbers must not be mixed when the interface is scaled.
XPLM_API void XPLMGetAvionicsGeometryOS(XPLMAvionicsID inHandle, int* outLeft, int* outTop,
                                        int* outRight, int* outBottom);
XPLM_API void XPLMSetAvionicsGeometryOS(XPLMAvionicsID inHandle, int inLeft, int inTop, int inRight,
                                        int inBottom);

// ---- Display: the old window call, monitors, OS geometry -------------------------------------

XPLM_API XPLMWindowID XPLMCreateWindow(int inLeft, int inTop, int inRight, int inBottom,
                                       int inIsVisible, XPLMDrawWindow_f inDrawCallback,
                                       XPLMHandleKey_f inKeyCallback,
                                       XPLMHandleMouseClick_f inMouseCallback, void* inRefcon);

// Same shape as XPLMReceiveMonitorBoundsGlobal_f but in operating system pixels. The compiler will
// accept either function for both calls, so the units have to be checked by eye.
typedef void (*XPLMReceiveMonitorBoundsOS_f)(int inMonitorIndex, int inLeftPx, int inTopPx,
                                             int inRightPx, int inBottomPx, void* inRefcon);

XPLM_API void XPLMGetAllMonitorBoundsOS(XPLMReceiveMonitorBoundsOS_f inMonitorBoundsCallback,
                                        void* inRefcon);
XPLM_API void XPLMGetMouseLocation(int* outX, int* outY);
// Applies to popped-out windows, which have a place on the operating system's desktop; check
// XPLMWindowIsPoppedOut first.
XPLM_API void XPLMGetWindowGeometryOS(XPLMWindowID inWindowID, int* outLeft, int* outTop,
                                      int* outRight, int* outBottom);
XPLM_API void XPLMSetWindowGeometryOS(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight,
                                      int inBottom);

// ---- Display: key sniffers and hot keys -------------------------------------------------------

typedef int (*XPLMKeySniffer_f)(char inChar, XPLMKeyFlags inFlags, char inVirtualKey,
                                void* inRefcon);

// Returning 1 from the sniffer passes the key on and 0 swallows it, the opposite sense to a mouse
// handler. inBeforeWindows decides whether it sees keys ahead of the windows or just the ones they
// leave.
XPLM_API int XPLMRegisterKeySniffer(XPLMKeySniffer_f inCallback, int inBeforeWindows,
                                    void* inRefcon);
// The function, inBeforeWindows and refcon must be the ones registered.
XPLM_API int XPLMUnregisterKeySniffer(XPLMKeySniffer_f inCallback, int inBeforeWindows,
                                      void* inRefcon);

typedef void (*XPLMHotKey_f)(void* inRefcon);
typedef void* XPLMHotKeyID;

// The combination is a starting value, since it can be changed later through
// XPLMSetHotKeyCombination. Read it back with XPLMGetHotKeyInfo before showing it to the user.
XPLM_API XPLMHotKeyID XPLMRegisterHotKey(char inVirtualKey, XPLMKeyFlags inFlags,
                                         const char* inDescription, XPLMHotKey_f inCallback,
                                         void* inRefcon);
XPLM_API void XPLMUnregisterHotKey(XPLMHotKeyID inHotKey);
XPLM_API int XPLMCountHotKeys(void);
XPLM_API XPLMHotKeyID XPLMGetNthHotKey(int inIndex);
// outDescription comes without a size, so the caller has to provide ample room.
XPLM_API void XPLMGetHotKeyInfo(XPLMHotKeyID inHotKey, char* outVirtualKey, XPLMKeyFlags* outFlags,
                                char* outDescription, XPLMPluginID* outPlugin);
XPLM_API void XPLMSetHotKeyCombination(XPLMHotKeyID inHotKey, char inVirtualKey,
                                       XPLMKeyFlags inFlags);

// ---- Graphics: text, boxes, textures, coordinates ----------------------------------------------

enum {
    xplm_Tex_GeneralInterface = 0,
    xplm_Tex_AircraftPaint = 1,
    xplm_Tex_AircraftLiteMap = 2,
};
typedef int XPLMTextureID;

enum {
    // Glyph sets differ: some fonts hold digits only, which XPLMGetFontDimensions reports in
    // outDigitsOnly.
    xplmFont_Basic = 0,
    xplmFont_Menus = 1,
    xplmFont_Metal = 2,
    xplmFont_Led = 3,
    xplmFont_LedWide = 4,
    xplmFont_PanelHUD = 5,
    xplmFont_PanelEFIS = 6,
    xplmFont_PanelGPS = 7,
    xplmFont_RadiosGA = 8,
    xplmFont_RadiosBC = 9,
    xplmFont_RadiosHM = 10,
    xplmFont_RadiosGANarrow = 11,
    xplmFont_RadiosBCNarrow = 12,
    xplmFont_RadiosHMNarrow = 13,
    xplmFont_Timer = 14,
    xplmFont_FullRound = 15,
    xplmFont_SmallRound = 16,
    xplmFont_Menus_Localized = 17,
    xplmFont_Proportional = 18,
};
typedef int XPLMFontID;

XPLM_API int XPLMGetTexture(XPLMTextureID inTexture);
// Local coordinates are metres around an origin that moves as the aircraft travels and new scenery
// loads. Keep latitude and longitude for anything long-lived and convert again, or stored
// positions end up in the wrong place.
XPLM_API void XPLMWorldToLocal(double inLatitude, double inLongitude, double inAltitude,
                               double* outX, double* outY, double* outZ);
XPLM_API void XPLMLocalToWorld(double inX, double inY, double inZ, double* outLatitude,
                               double* outLongitude, double* outAltitude);
XPLM_API void XPLMDrawTranslucentDarkBox(int inLeft, int inTop, int inRight, int inBottom);
// inColorRGB points to three floats. inWordWrapWidth is a pointer so that null can mean no
// wrapping. inChar is not const, so C++ callers need a cast for a literal.
XPLM_API void XPLMDrawString(float* inColorRGB, int inXOffset, int inYOffset, char* inChar,
                             int* inWordWrapWidth, XPLMFontID inFontID);
XPLM_API void XPLMDrawNumber(float* inColorRGB, int inXOffset, int inYOffset, double inValue,
                             int inDigits, int inDecimals, int inShowSign, XPLMFontID inFontID);
// For a proportional font the character width is no guide to the length of a text; use
// XPLMMeasureString for that.
XPLM_API void XPLMGetFontDimensions(XPLMFontID inFontID, int* outCharWidth, int* outCharHeight,
                                    int* outDigitsOnly);
// Measures the first inNumChars characters, so part of a string can be measured without copying
// it, for instance to place a text cursor.
XPLM_API float XPLMMeasureString(XPLMFontID inFontID, const char* inChar, int inNumChars);

// ---- Instances and scenery objects ---------------------------------------------------------

typedef void* XPLMObjectRef;
typedef void* XPLMInstanceRef;

typedef struct {
    int structSize;
    float x;
    float y;
    float z;
    float pitch;
    float heading;
    float roll;
} XPLMDrawInfo_t;

// datarefs is a list of names ended by a null pointer. Its order fixes the order of the values
// passed to XPLMInstanceSetPosition. The object must be loaded already.
XPLM_API XPLMInstanceRef XPLMCreateInstance(XPLMObjectRef obj, const char** datarefs);
XPLM_API void XPLMDestroyInstance(XPLMInstanceRef instance);
// data holds one float per name given at creation: for the list "a", "b", null it must have two,
// in that order. No count is passed, so a shorter array is read past its end.
XPLM_API void XPLMInstanceSetPosition(XPLMInstanceRef instance, const XPLMDrawInfo_t* new_position,
                                      const float* data);
// Has the simulator move the instance along when the local origin shifts, for objects whose
// position is set once and then left alone.
XPLM_API void XPLMInstanceSetAutoShift(XPLMInstanceRef instance);

enum { xplm_ProbeY = 0 };
typedef int XPLMProbeType;

enum {
    // Success is 0, so a plain truth test on the result reads backwards; compare with
    // xplm_ProbeHitTerrain.
    xplm_ProbeHitTerrain = 0,
    xplm_ProbeError = 1,
    xplm_ProbeMissed = 2,
};
typedef int XPLMProbeResult;

typedef void* XPLMProbeRef;

typedef struct {
    // Must be set before XPLMProbeTerrainXYZ. The rest is output and has meaning only after a hit.
    int structSize;
    float locationX;
    float locationY;
    float locationZ;
    // The normal is the direction the surface faces, which allows an object to be tilted to lie on
    // a slope.
    float normalX;
    float normalY;
    float normalZ;
    // The velocity belongs to the surface that was hit, and is nonzero for moving ones such as a
    // ship's deck.
    float velocityX;
    float velocityY;
    float velocityZ;
    int is_wet;
} XPLMProbeInfo_t;

// inObject is null if the load failed, so test it before creating an instance.
typedef void (*XPLMObjectLoaded_f)(XPLMObjectRef inObject, void* inRefcon);
// Called once per match while XPLMLookupObjects runs. The path belongs to the host, so copy it if
// it is needed later.
typedef void (*XPLMLibraryEnumerator_f)(const char* inFilePath, void* inRef);

// A probe remembers where it last looked, which speeds up nearby queries. Keep one per moving
// object and reuse it, then destroy it.
XPLM_API XPLMProbeRef XPLMCreateProbe(XPLMProbeType inProbeType);
XPLM_API void XPLMDestroyProbe(XPLMProbeRef inProbe);
XPLM_API XPLMProbeResult XPLMProbeTerrainXYZ(XPLMProbeRef inProbe, float inX, float inY, float inZ,
                                             XPLMProbeInfo_t* outInfo);
XPLM_API float XPLMGetMagneticVariation(double latitude, double longitude);
// Converts with the variation at the user's current position. For a heading somewhere else, use
// XPLMGetMagneticVariation with that place.
XPLM_API float XPLMDegTrueToDegMagnetic(float headingDegreesTrue);
XPLM_API float XPLMDegMagneticToDegTrue(float headingDegreesMagnetic);
// Returns null on failure. Loads are counted, so each successful one needs its own
// XPLMUnloadObject.
XPLM_API XPLMObjectRef XPLMLoadObject(const char* inPath);
// Returns at once and reports through inCallback later. A pending load cannot be cancelled, so the
// refcon must stay valid until the callback has run.
XPLM_API void XPLMLoadObjectAsync(const char* inPath, XPLMObjectLoaded_f inCallback,
                                  void* inRefcon);
XPLM_API void XPLMDrawObjects(XPLMObjectRef inObject, int inCount, XPLMDrawInfo_t* inLocations,
                              int lighting, int earth_relative);
XPLM_API void XPLMUnloadObject(XPLMObjectRef inObject);
// Returns how many objects matched; a library path may have several variants for one place, and
// the enumerator sees each of them.
XPLM_API int XPLMLookupObjects(const char* inPath, float inLatitude, float inLongitude,
                               XPLMLibraryEnumerator_f enumerator, void* ref);

// ---- Maps --------------------------------------------------------------------------------

typedef void* XPLMMapLayerID;
// Handed to the map callbacks, for use with the projection calls below. It describes the map as it
// is during that callback, so take the new one each time.
typedef void* XPLMMapProjectionID;

enum {
    xplm_MapStyle_VFR_Sectional = 0,
    xplm_MapStyle_IFR_LowEnroute = 1,
    xplm_MapStyle_IFR_HighEnroute = 2,
};
typedef int XPLMMapStyle;

enum {
    // Fill layers are drawn beneath marking layers, so this choice and not the order of creation
    // keeps large areas from hiding symbols.
    xplm_MapLayer_Fill = 0,
    xplm_MapLayer_Markings = 1,
};
typedef int XPLMMapLayerType;

enum {
    // Sets what a rotation of 0 means: aligned with the map, so that the item turns with it, or
    // upright for the reader.
    xplm_MapOrientation_Map = 0,
    xplm_MapOrientation_UI = 1,
};
typedef int XPLMMapOrientation;

// A map identifier for mapToCreateLayerIn and XPLMMapExists. Identifiers are strings, so compare
// them with strcmp and not by pointer.
#define XPLM_MAP_USER_INTERFACE "XPLM_MAP_USER_INTERFACE"
#define XPLM_MAP_IOS "XPLM_MAP_IOS"

// The bounds are four floats in the order left, top, right, bottom. mapUnitsPerUserInterfaceUnit
// turns a size on screen into map units: for a symbol 20 units wide at 0.5, pass 10.
typedef void (*XPLMMapDrawingCallback_f)(XPLMMapLayerID inLayer,
                                         const float* inMapBoundsLeftTopRightBottom,
                                         float zoomRatio, float mapUnitsPerUserInterfaceUnit,
                                         XPLMMapStyle mapStyle, XPLMMapProjectionID projection,
                                         void* inRefcon);
// Runs after the layers' plain drawing and before the labels, so icons end up above fills and
// below text. Call XPLMDrawMapIconFromSheet from here.
typedef void (*XPLMMapIconDrawingCallback_f)(XPLMMapLayerID inLayer,
                                             const float* inMapBoundsLeftTopRightBottom,
                                             float zoomRatio, float mapUnitsPerUserInterfaceUnit,
                                             XPLMMapStyle mapStyle, XPLMMapProjectionID projection,
                                             void* inRefcon);
typedef void (*XPLMMapLabelDrawingCallback_f)(XPLMMapLayerID inLayer,
                                              const float* inMapBoundsLeftTopRightBottom,
                                              float zoomRatio, float mapUnitsPerUserInterfaceUnit,
                                              XPLMMapStyle mapStyle, XPLMMapProjectionID projection,
                                              void* inRefcon);
// Called when the map's total area or projection changes. Projecting fixed points here once saves
// doing it in each drawing call, but the stored results must be replaced on the next call.
typedef void (*XPLMMapPrepareCacheCallback_f)(XPLMMapLayerID inLayer,
                                              const float* inTotalMapBoundsLeftTopRightBottom,
                                              XPLMMapProjectionID projection, void* inRefcon);
// The last use of the layer's handle: free the cached data and forget the handle here.
typedef void (*XPLMMapWillBeDeletedCallback_f)(XPLMMapLayerID inLayer, void* inRefcon);
// Tells which map was created, since one hook hears about the different maps.
typedef void (*XPLMMapCreatedCallback_f)(const char* mapIdentifier, void* refcon);

typedef struct {
    int structSize;
    const char* mapToCreateLayerIn;
    XPLMMapLayerType layerType;
    XPLMMapWillBeDeletedCallback_f willBeDeletedCallback;
    XPLMMapPrepareCacheCallback_f prepCacheCallback;
    XPLMMapDrawingCallback_f drawCallback;
    XPLMMapIconDrawingCallback_f iconCallback;
    XPLMMapLabelDrawingCallback_f labelCallback;
    int showUiToggle;
    const char* layerName;
    void* refcon;
} XPLMCreateMapLayer_t;

// The map must exist already. Check XPLMMapExists, and if the answer is 0 wait for the creation
// hook and create the layer there.
XPLM_API XPLMMapLayerID XPLMCreateMapLayer(XPLMCreateMapLayer_t* inParams);
XPLM_API int XPLMDestroyMapLayer(XPLMMapLayerID inLayer);
// Reports maps created from now on. One that is already open is not announced, so check for it
// with XPLMMapExists as well.
XPLM_API void XPLMRegisterMapCreationHook(XPLMMapCreatedCallback_f callback, void* refcon);
XPLM_API int XPLMMapExists(const char* mapIdentifier);
// One image can hold a grid of icons, and the integer arguments choose the cell. mapWidth is in
// map units, so scale it by mapUnitsPerUserInterfaceUnit to keep the same size on screen at
// different zooms.
XPLM_API void XPLMDrawMapIconFromSheet(XPLMMapLayerID layer, const char* inPngPath, int s, int t,
                                       int ds, int dt, float mapX, float mapY,
                                       XPLMMapOrientation orientation, float rotationDegrees,
                                       float mapWidth);
XPLM_API void XPLMDrawMapLabel(XPLMMapLayerID layer, const char* inText, float mapX, float mapY,
                               XPLMMapOrientation orientation, float rotationDegrees);
XPLM_API void XPLMMapProject(XPLMMapProjectionID projection, double latitude, double longitude,
                             float* outX, float* outY);
XPLM_API void XPLMMapUnproject(XPLMMapProjectionID projection, float mapX, float mapY,
                               double* outLatitude, double* outLongitude);
// Gives map units per metre at that point, so a 500 m circle has a radius of 500 times the result.
// The scale varies over the map, so ask at the place being drawn.
XPLM_API float XPLMMapScaleMeter(XPLMMapProjectionID projection, float mapX, float mapY);
// Needed because north is not straight up across the whole of a projected map; add it to a true
// heading when rotating symbols.
XPLM_API float XPLMMapGetNorthHeading(XPLMMapProjectionID projection, float mapX, float mapY);

// ---- Navigation ----------------------------------------------------------------------------

enum {
    // Powers of two, so a search can ask for several kinds at once: NDB and VOR are 2 | 4 = 6.
    xplm_Nav_Unknown = 0,
    xplm_Nav_Airport = 1,
    xplm_Nav_NDB = 2,
    xplm_Nav_VOR = 4,
    xplm_Nav_ILS = 8,
    xplm_Nav_Localizer = 16,
    xplm_Nav_GlideSlope = 32,
    xplm_Nav_OuterMarker = 64,
    xplm_Nav_MiddleMarker = 128,
    xplm_Nav_InnerMarker = 256,
    xplm_Nav_Fix = 512,
    xplm_Nav_DME = 1024,
    xplm_Nav_LatLon = 2048,
    xplm_Nav_TACAN = 4096,
};
typedef int XPLMNavType;

typedef int XPLMNavRef;
// Marks both a failed search and the end of a walk. Test for it explicitly, because as a condition
// -1 counts as true.
#define XPLM_NAV_NOT_FOUND -1

enum {
    xplm_Fpl_Pilot_Primary = 0,
    xplm_Fpl_CoPilot_Primary = 1,
    xplm_Fpl_Pilot_Approach = 2,
    xplm_Fpl_CoPilot_Approach = 3,
    xplm_Fpl_Pilot_Temporary = 4,
    xplm_Fpl_CoPilot_Temporary = 5,
};
typedef int XPLMNavFlightPlan;

XPLM_API XPLMNavRef XPLMGetFirstNavAid(void);
// Stop when this returns XPLM_NAV_NOT_FOUND, and do not pass that value back in.
XPLM_API XPLMNavRef XPLMGetNextNavAid(XPLMNavRef inNavAidRef);
// Takes a single type and not a combination. With the last one of the type from the call below it
// bounds a walk through that kind.
XPLM_API XPLMNavRef XPLMFindFirstNavAidOfType(XPLMNavType inType);
XPLM_API XPLMNavRef XPLMFindLastNavAidOfType(XPLMNavType inType);
// The pointers are inputs, and null leaves a condition out. With a position given the nearest
// match wins, otherwise the last one found. Frequencies are whole numbers, times 100 except for
// NDBs: 113.50 MHz is 11350.
XPLM_API XPLMNavRef XPLMFindNavAid(const char* inNameFragment, const char* inIDFragment,
                                   float* inLat, float* inLon, int* inFrequency,
                                   XPLMNavType inType);
// outReg is a single byte, 1 or 0, and not a string, although its type looks like the two text
// buffers. Pass null for outputs not wanted.
XPLM_API void XPLMGetNavAidInfo(XPLMNavRef inRef, XPLMNavType* outType, float* outLatitude,
                                float* outLongitude, float* outHeight, int* outFrequency,
                                float* outHeading, char* outID, char* outName, char* outReg);
// Entries are numbered from 0 to this count - 1. The displayed entry is the one shown to the
// pilot, while the destination entry is the one being flown to; changing one leaves the other
// alone.
XPLM_API int XPLMCountFMSEntries(void);
XPLM_API int XPLMGetDisplayedFMSEntry(void);
XPLM_API int XPLMGetDestinationFMSEntry(void);
XPLM_API void XPLMSetDisplayedFMSEntry(int inIndex);
XPLM_API void XPLMSetDestinationFMSEntry(int inIndex);
XPLM_API void XPLMGetFMSEntryInfo(int inIndex, XPLMNavType* outType, char* outID,
                                  XPLMNavRef* outRef, int* outAltitude, float* outLat,
                                  float* outLon);
// Sets the entry from a navaid found in the database. A bare position goes through
// XPLMSetFMSEntryLatLon.
XPLM_API void XPLMSetFMSEntryInfo(int inIndex, XPLMNavRef inRef, int inAltitude);
XPLM_API void XPLMSetFMSEntryLatLon(int inIndex, float inLat, float inLon, int inAltitude);
// Can shorten the plan, so read XPLMCountFMSEntries again before going on with a loop.
XPLM_API void XPLMClearFMSEntry(int inIndex);
// From here on the calls name the flight plan they work on, so the pilot's, copilot's, approach
// and temporary plans are counted and indexed separately.
XPLM_API int XPLMCountFMSFlightPlanEntries(XPLMNavFlightPlan inFlightPlan);
XPLM_API int XPLMGetDisplayedFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan);
XPLM_API int XPLMGetDestinationFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan);
XPLM_API void XPLMSetDisplayedFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan, int inIndex);
XPLM_API void XPLMSetDestinationFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan, int inIndex);
// Flies straight from the present position to the entry, whereas
// XPLMSetDestinationFMSFlightPlanEntry follows the leg from the entry before it.
XPLM_API void XPLMSetDirectToFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan, int inIndex);
XPLM_API void XPLMGetFMSFlightPlanEntryInfo(XPLMNavFlightPlan inFlightPlan, int inIndex,
                                            XPLMNavType* outType, char* outID, XPLMNavRef* outRef,
                                            int* outAltitude, float* outLat, float* outLon);
XPLM_API void XPLMSetFMSFlightPlanEntryInfo(XPLMNavFlightPlan inFlightPlan, int inIndex,
                                            XPLMNavRef inRef, int inAltitude);
XPLM_API void XPLMSetFMSFlightPlanEntryLatLon(XPLMNavFlightPlan inFlightPlan, int inIndex,
                                              float inLat, float inLon, int inAltitude);
// The id is passed with its length, so it need not end in a zero byte; inIdLength counts its
// characters.
XPLM_API void XPLMSetFMSFlightPlanEntryLatLonWithId(XPLMNavFlightPlan inFlightPlan, int inIndex,
                                                    float inLat, float inLon, int inAltitude,
                                                    const char* inId, unsigned int inIdLength);
XPLM_API void XPLMClearFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan, int inIndex);
// inDevice is 0 for the pilot's side and 1 for the copilot's. inBuffer holds the plan's text
// itself and not a path to a file.
XPLM_API void XPLMLoadFMSFlightPlan(int inDevice, const char* inBuffer, unsigned int inBufferLen);
// Returns the number of characters written, so use that and not a search for a zero byte to find
// the end.
XPLM_API unsigned int XPLMSaveFMSFlightPlan(int inDevice, char* inBuffer, unsigned int inBufferLen);
XPLM_API XPLMNavType XPLMGetGPSDestinationType(void);
XPLM_API XPLMNavRef XPLMGetGPSDestination(void);

// ---- Planes --------------------------------------------------------------------------------

#define XPLM_USER_AIRCRAFT 0

typedef struct {
    // Set to sizeof the struct before the drawing call.
    int structSize;
    float gearPosition;
    // The ratios run from 0 to 1, from retracted to fully extended.
    float flapRatio;
    float spoilerRatio;
    float speedBrakeRatio;
    float slatRatio;
    float wingSweep;
    float thrust;
    float yokePitch;
    float yokeHeading;
    float yokeRoll;
} XPLMPlaneDrawState_t;

// Says that the planes have become free, not that the caller has them; call XPLMAcquirePlanes
// again from here.
typedef void (*XPLMPlanesAvailable_f)(void* inRefcon);

XPLM_API void XPLMPlaceUserAtAirport(const char* inAirportCode);
XPLM_API void XPLMPlaceUserAtLocation(double latitudeDegrees, double longitudeDegrees,
                                      float elevationMetersMSL, float headingDegreesTrue,
                                      float speedMetersPerSecond);
// The controller is XPLM_NO_PLUGIN_ID when no plug-in holds the planes.
XPLM_API void XPLMCountAircraft(int* outTotalAircraft, int* outActiveAircraft,
                                XPLMPluginID* outController);
// Only one plug-in can hold the AI planes. The result is 1 if the caller got them; with 0,
// inCallback is called once they are free, or not at all if it is null. The calls that change
// other planes need this to have succeeded.
XPLM_API int XPLMAcquirePlanes(char** inAircraft, XPLMPlanesAvailable_f inCallback, void* inRefcon);
XPLM_API void XPLMReleasePlanes(void);
XPLM_API void XPLMSetActiveAircraftCount(int inCount);
// For the other planes, from index 1 up. The user's own is changed with XPLMSetUsersAircraft.
XPLM_API void XPLMSetAircraftModel(int inIndex, const char* inAircraftPath);
// Stops the simulator from flying the plane, so the plug-in has to move it from then on or it will
// not follow a sensible path.
XPLM_API void XPLMDisableAIForPlane(int inPlaneIndex);
XPLM_API void XPLMDrawAircraft(int inPlaneIndex, float inX, float inY, float inZ, float inPitch,
                               float inRoll, float inYaw, int inFullDraw,
                               XPLMPlaneDrawState_t* inDrawStateInfo);
XPLM_API void XPLMReinitUsersPlane(void);

// ---- Plug-ins: features --------------------------------------------------------------------

typedef void (*XPLMFeatureEnumerator_f)(const char* inFeature, void* inRef);

// Calls inEnumerator once per feature before it returns, passing inRef along.
XPLM_API void XPLMEnumerateFeatures(XPLMFeatureEnumerator_f inEnumerator, void* inRef);

// ---- Processing: the flight-loop calls before XPLMCreateFlightLoop -----------------------------

XPLM_API void XPLMRegisterFlightLoopCallback(XPLMFlightLoop_f inFlightLoop, float inInterval,
                                             void* inRefcon);
// These older calls have no handle: the function and refcon together identify the loop. The same
// function can run for several objects, and each must be removed with its own refcon.
XPLM_API void XPLMUnregisterFlightLoopCallback(XPLMFlightLoop_f inFlightLoop, void* inRefcon);
// Uses the sign rule of the callback's return value: seconds if positive, frames if negative,
// stopped at 0.
XPLM_API void XPLMSetFlightLoopCallbackInterval(XPLMFlightLoop_f inFlightLoop, float inInterval,
                                                int inRelativeToNow, void* inRefcon);

// ---- Sound ---------------------------------------------------------------------------------

// The sound library's own types, as the SDK declares them when that library's headers are absent.
typedef int FMOD_RESULT;
typedef int FMOD_SOUND_FORMAT;
typedef struct FMOD_VECTOR {
    float x;
    float y;
    float z;
} FMOD_VECTOR;
// These three are declared but not defined, so code here can hold and pass pointers to them but
// cannot create, copy or look inside them.
typedef struct FMOD_CHANNEL FMOD_CHANNEL;
typedef struct FMOD_CHANNELGROUP FMOD_CHANNELGROUP;
typedef struct FMOD_STUDIO_SYSTEM FMOD_STUDIO_SYSTEM;

enum {
    // The bus decides which volume slider and effects apply to a sound, so choose it by where the
    // sound is heard.
    xplm_AudioRadioCom1 = 0,
    xplm_AudioRadioCom2 = 1,
    xplm_AudioRadioPilot = 2,
    xplm_AudioRadioCopilot = 3,
    xplm_AudioExteriorAircraft = 4,
    xplm_AudioExteriorEnvironment = 5,
    xplm_AudioExteriorUnprocessed = 6,
    xplm_AudioInterior = 7,
    xplm_AudioUI = 8,
    xplm_AudioGround = 9,
    xplm_Master = 10,
};
typedef int XPLMAudioBus;

enum {
    xplm_MasterBank = 0,
    xplm_RadioBank = 1,
};
typedef int XPLMBankID;

// Runs when the sound has finished or was stopped. The channel is not valid after that, so drop
// stored pointers to it here.
typedef void (*XPLMPCMComplete_f)(void* inRefcon, FMOD_RESULT status);

XPLM_API FMOD_STUDIO_SYSTEM* XPLMGetFMODStudio(void);
XPLM_API FMOD_CHANNELGROUP* XPLMGetFMODChannelGroup(XPLMAudioBus audioType);
// bufferSize is in bytes: one second of 16-bit mono at 22050 Hz is 22050 * 2 = 44100. soundFormat,
// freqHz and numChannels must describe the buffer as it is, as raw samples have no header to
// correct them. With loop set, the sound plays until XPLMStopAudio.
XPLM_API FMOD_CHANNEL* XPLMPlayPCMOnBus(void* audioBuffer, uint32_t bufferSize,
                                        FMOD_SOUND_FORMAT soundFormat, int freqHz, int numChannels,
                                        int loop, XPLMAudioBus audioType,
                                        XPLMPCMComplete_f inCallback, void* inRefcon);
XPLM_API FMOD_RESULT XPLMStopAudio(FMOD_CHANNEL* fmod_channel);
// Position and velocity are in the local coordinate system, so a fixed source has to be set again
// after the origin moves. The velocity adds the Doppler effect.
XPLM_API FMOD_RESULT XPLMSetAudioPosition(FMOD_CHANNEL* fmod_channel, FMOD_VECTOR* position,
                                          FMOD_VECTOR* velocity);
// Inside the smaller distance the sound keeps its full volume, and from there it fades out to the
// larger one.
XPLM_API FMOD_RESULT XPLMSetAudioFadeDistance(FMOD_CHANNEL* fmod_channel, float min_fade_distance,
                                              float max_fade_distance);
XPLM_API FMOD_RESULT XPLMSetAudioVolume(FMOD_CHANNEL* fmod_channel, float source_volume);
XPLM_API FMOD_RESULT XPLMSetAudioPitch(FMOD_CHANNEL* fmod_channel, float audio_pitch_hz);
// Full volume applies within inside_angle around the orientation and outside_volume beyond
// outside_angle, with a blend in between. Angles are in degrees, and the inner one should not
// exceed the outer.
XPLM_API FMOD_RESULT XPLMSetAudioCone(FMOD_CHANNEL* fmod_channel, float inside_angle,
                                      float outside_angle, float outside_volume,
                                      FMOD_VECTOR* orientation);

// ---- Utilities -----------------------------------------------------------------------------

enum {
    xplm_DataFile_Situation = 1,
    xplm_DataFile_ReplayMovie = 2,
};
typedef int XPLMDataFileType;

enum {
    xplm_Language_Unknown = 0,
    xplm_Language_English = 1,
    xplm_Language_French = 2,
    xplm_Language_German = 3,
    xplm_Language_Italian = 4,
    xplm_Language_Spanish = 5,
    xplm_Language_Korean = 6,
    xplm_Language_Russian = 7,
    xplm_Language_Greek = 8,
    xplm_Language_Japanese = 9,
    xplm_Language_Chinese = 10,
};
typedef int XPLMLanguageCode;

// The key-type argument of XPLMSimulateKeyPress.
enum {
    // Selects how XPLMSimulateKeyPress reads inKey: as a character or as an XPLM_VK_ code. The
    // same number can mean different keys in the two, so a wrong type sends another key and not an
    // error.
    xplm_KeyTypeChar = 0,
    xplm_KeyTypeVirtual = 1,
};

// The first of the simulator's fixed key commands, in the SDK's order; later ids pass through
// by number.
enum {
    xplm_key_pause = 0,
    xplm_key_revthrust = 1,
    xplm_key_jettison = 2,
    xplm_key_brakesreg = 3,
    xplm_key_brakesmax = 4,
    xplm_key_gear = 5,
};
typedef int XPLMCommandKeyID;

enum {
    // The numbered start entries begin at 2, so engine n is 2 + n and not n: engine 3 is 5.
    xplm_joy_nothing = 0,
    xplm_joy_start_all = 1,
    xplm_joy_start_0 = 2,
    xplm_joy_start_1 = 3,
    xplm_joy_start_2 = 4,
    xplm_joy_start_3 = 5,
};
typedef int XPLMCommandButtonID;

typedef void (*XPLMError_f)(const char* inMessage);

XPLM_API void XPLMSimulateKeyPress(int inKeyType, int inKey);
XPLM_API void XPLMSpeakString(const char* inString);
XPLM_API void XPLMCommandKeyStroke(XPLMCommandKeyID inKey);
// Keep pressed until XPLMCommandButtonRelease with the same id, so make sure that each path after
// a press reaches the release.
XPLM_API void XPLMCommandButtonPress(XPLMCommandButtonID inButton);
XPLM_API void XPLMCommandButtonRelease(XPLMCommandButtonID inButton);
XPLM_API const char* XPLMGetVirtualKeyDescription(char inVirtualKey);
// Works in place: the last separator becomes a zero byte and the result points at the file name
// behind it. "a/b/c.txt" leaves "a/b" in the buffer and returns "c.txt". The argument must be
// writable, and the result lives as long as that buffer.
XPLM_API char* XPLMExtractFileAndPath(char* inFullPath);
// Large folders are read in steps. The names are packed one after another into outFileNames, and
// outIndices receives pointers into it, so both live and die with that buffer. With 250 files and
// room for 100, call with inFirstReturn 0, 100 and 200, adding outReturnedFiles until
// outTotalFiles is reached. Stop if a call returns no files, or the loop cannot advance.
XPLM_API int XPLMGetDirectoryContents(const char* inDirectoryPath, int inFirstReturn,
                                      char* outFileNames, int inFileNameBufSize, char** outIndices,
                                      int inIndexCount, int* outTotalFiles, int* outReturnedFiles);
XPLM_API int XPLMInitialized(void);
XPLM_API XPLMLanguageCode XPLMGetLanguage(void);
// Null means that the running simulator lacks the call. Looking up newer calls this way lets a
// plug-in load in older simulators, where linking to them directly would fail.
XPLM_API void* XPLMFindSymbol(const char* inString);
// Meant for debugging: the message tells which SDK call was misused, at the moment it happens.
XPLM_API void XPLMSetErrorCallback(XPLMError_f inCallback);
// Paths are relative to the simulator's own folder. The result is 1 on success and 0 on failure.
XPLM_API int XPLMLoadDataFile(XPLMDataFileType inFileType, const char* inFilePath);
XPLM_API int XPLMSaveDataFile(XPLMDataFileType inFileType, const char* inFilePath);

// ---- Weather -------------------------------------------------------------------------------

typedef struct {
    // Wrapping the array in a struct fixes its size in the type, so a caller cannot hand over a
    // shorter buffer by mistake.
    char buffer[150];
} XPLMFixedString150_t;

#define XPLM_NUM_WIND_LAYERS 13
#define XPLM_NUM_CLOUD_LAYERS 3
#define XPLM_NUM_TEMPERATURE_LAYERS 13
// Marks a wind layer as undefined when weather is set, which lets the fixed array of 13 carry
// fewer real layers.
#define XPLM_WIND_UNDEFINED_LAYER -1

typedef struct {
    float alt_msl;
    float speed;
    float direction;
    float gust_speed;
    float shear;
    float turbulence;
} XPLMWeatherInfoWinds_t;

typedef struct {
    // A float and not a whole number, so values between two cloud types can blend them. Do not
    // compare it with ==.
    float cloud_type;
    float coverage;
    float alt_top;
    float alt_base;
} XPLMWeatherInfoClouds_t;

typedef struct {
    // With the counts above, the struct has 16 leading fields (64 bytes), 13 wind layers of 24, 3
    // cloud layers of 16, two lists of 13 floats and 5 closing floats: 64 + 312 + 48 + 104 + 20 =
    // 548. Changing a count moves the fields behind it and breaks the match with the host.
    int structSize;
    // Fields ending in _alt hold the conditions at the altitude asked for; pressure_sl is the
    // value at sea level.
    float temperature_alt;
    float dewpoint_alt;
    float pressure_alt;
    float precip_rate_alt;
    float wind_dir_alt;
    float wind_spd_alt;
    float turbulence_alt;
    float wave_height;
    float wave_length;
    int wave_dir;
    float wave_speed;
    float visibility;
    float precip_rate;
    float thermal_climb;
    float pressure_sl;
    XPLMWeatherInfoWinds_t wind_layers[XPLM_NUM_WIND_LAYERS];
    XPLMWeatherInfoClouds_t cloud_layers[XPLM_NUM_CLOUD_LAYERS];
    // Unlike the wind layers, these entries carry no altitude of their own; an index stands for
    // the same level in both lists.
    float temp_layers[XPLM_NUM_TEMPERATURE_LAYERS];
    float dewp_layers[XPLM_NUM_TEMPERATURE_LAYERS];
    float troposphere_alt;
    float troposphere_temp;
    float age;
    // Used when setting weather: how far sideways and up to what height it reaches. These two are
    // in nautical miles and feet, while the altitude passed to the weather calls is in metres.
    float radius_nm;
    float max_altitude_msl_ft;
} XPLMWeatherInfo_t;

XPLM_API void XPLMGetMETARForAirport(const char* airport_id, XPLMFixedString150_t* outMETAR);
// Returns 1 if detailed weather was found for the place. The lookup is too costly to repeat each
// frame. Set out_info->structSize first.
XPLM_API int XPLMGetWeatherAtLocation(double latitude, double longitude, double altitude_m,
                                      XPLMWeatherInfo_t* out_info);
XPLM_API void XPLMBeginWeatherUpdate(void);
// Closes the group opened by XPLMBeginWeatherUpdate, and the changes made in between take effect
// together. isIncremental 1 keeps weather set earlier, while 0 drops it in favour of this group.
// updateImmediately 1 applies the result at once instead of easing into it.
XPLM_API void XPLMEndWeatherUpdate(int isIncremental, int updateImmediately);
// Belongs between the begin and end calls, with in_info->structSize set.
XPLM_API void XPLMSetWeatherAtLocation(double latitude, double longitude, double altitude_m,
                                       XPLMWeatherInfo_t* in_info);
// Removes what was set for the same place, so keep the coordinates that were used when setting it.
XPLM_API void XPLMEraseWeatherAtLocation(double latitude, double longitude);
XPLM_API void XPLMSetWeatherAtAirport(const char* airport_id, XPLMWeatherInfo_t* in_info);
XPLM_API void XPLMEraseWeatherAtAirport(const char* airport_id);
