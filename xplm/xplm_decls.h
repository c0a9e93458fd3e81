// Our declarations of the X-Plane SDK 4 calls, types and constants Tarnwick uses, written to
// match the simulator's C ABI (names, signatures and struct layouts) exactly.
#pragma once

#ifdef __cplusplus
// C linkage keeps C++ name mangling away, so that the host and the plug-in find each other's
// functions by their plain names.
#define TWK_XPLM_EXTERN_C extern "C"
#else
#define TWK_XPLM_EXTERN_C
#endif

#if defined(_WIN32) && defined(TWK_XPLM_IMPLEMENTATION)
// Compiling a stand-in XPLM_64.dll: the SDK functions are its exports.
#define PLUGIN_API TWK_XPLM_EXTERN_C __declspec(dllexport)
// The SDK calls are exported here because this build defines them, while the ordinary Windows
// build below imports them.
#define XPLM_API TWK_XPLM_EXTERN_C __declspec(dllexport)
#elif defined(_WIN32)
// The entry points are exported in both Windows builds, because the host looks them up by name in
// the loaded plug-in.
#define PLUGIN_API TWK_XPLM_EXTERN_C __declspec(dllexport)
// Marks the SDK calls as living in another DLL, so a build that defines them itself must set
// TWK_XPLM_IMPLEMENTATION.
#define XPLM_API TWK_XPLM_EXTERN_C __declspec(dllimport)
#else
// Default visibility keeps the entry points findable even when the plug-in is compiled with hidden
// symbols.
#define PLUGIN_API TWK_XPLM_EXTERN_C __attribute__((visibility("default")))
// There is no import and export split outside Windows, so one attribute serves both the side that
// defines the calls and the side that uses them.
#define XPLM_API TWK_XPLM_EXTERN_C __attribute__((visibility("default")))
#endif

// ---- Definitions -------------------------------------------------------------------------

typedef int XPLMPluginID;
// Negative because 0 is a real id, the simulator's own. Test against this constant and not for
// zero.
#define XPLM_NO_PLUGIN_ID (-1)
#define XPLM_PLUGIN_XPLANE (0)
#define kXPLM_Version (410)

// These are bits to be tested with &, not values to compare: Shift held while a key goes down
// arrives as 1 | 8 = 9.
enum {
    xplm_ShiftFlag = 1,
    xplm_OptionAltFlag = 2,
    xplm_ControlFlag = 4,
    xplm_DownFlag = 8,
    xplm_UpFlag = 16,
};
typedef int XPLMKeyFlags;

// Character codes, to be compared with the inKey argument of a key handler. The XPLM_VK_ codes
// below belong to the separate virtual-key argument; the two sets overlap in number but not in
// meaning, as 0x25 is the left arrow there and a percent sign here.
#define XPLM_KEY_RETURN 13
#define XPLM_KEY_ESCAPE 27
#define XPLM_KEY_TAB 9
#define XPLM_KEY_DELETE 8
#define XPLM_KEY_LEFT 28
#define XPLM_KEY_RIGHT 29
#define XPLM_KEY_UP 30
#define XPLM_KEY_DOWN 31

#define XPLM_VK_BACK 0x08
#define XPLM_VK_TAB 0x09
#define XPLM_VK_CLEAR 0x0C
#define XPLM_VK_RETURN 0x0D
#define XPLM_VK_ESCAPE 0x1B
#define XPLM_VK_SPACE 0x20
#define XPLM_VK_PRIOR 0x21
#define XPLM_VK_NEXT 0x22
#define XPLM_VK_END 0x23
#define XPLM_VK_HOME 0x24
#define XPLM_VK_LEFT 0x25
#define XPLM_VK_UP 0x26
#define XPLM_VK_RIGHT 0x27
#define XPLM_VK_DOWN 0x28
#define XPLM_VK_SELECT 0x29
#define XPLM_VK_PRINT 0x2A
#define XPLM_VK_EXECUTE 0x2B
#define XPLM_VK_SNAPSHOT 0x2C
#define XPLM_VK_INSERT 0x2D
#define XPLM_VK_DELETE 0x2E
#define XPLM_VK_HELP 0x2F
// Digits and letters use their ASCII codes, letters as capitals whatever the Shift state, so the 7
// key is 0x30 + 7 = 0x37.
#define XPLM_VK_0 0x30
#define XPLM_VK_1 0x31
#define XPLM_VK_2 0x32
#define XPLM_VK_3 0x33
#define XPLM_VK_4 0x34
#define XPLM_VK_5 0x35
#define XPLM_VK_6 0x36
#define XPLM_VK_7 0x37
#define XPLM_VK_8 0x38
#define XPLM_VK_9 0x39
#define XPLM_VK_A 0x41
#define XPLM_VK_B 0x42
#define XPLM_VK_C 0x43
#define XPLM_VK_D 0x44
#define XPLM_VK_E 0x45
#define XPLM_VK_F 0x46
#define XPLM_VK_G 0x47
#define XPLM_VK_H 0x48
#define XPLM_VK_I 0x49
#define XPLM_VK_J 0x4A
#define XPLM_VK_K 0x4B
#define XPLM_VK_L 0x4C
#define XPLM_VK_M 0x4D
#define XPLM_VK_N 0x4E
#define XPLM_VK_O 0x4F
#define XPLM_VK_P 0x50
#define XPLM_VK_Q 0x51
#define XPLM_VK_R 0x52
#define XPLM_VK_S 0x53
#define XPLM_VK_T 0x54
#define XPLM_VK_U 0x55
#define XPLM_VK_V 0x56
#define XPLM_VK_W 0x57
#define XPLM_VK_X 0x58
#define XPLM_VK_Y 0x59
#define XPLM_VK_Z 0x5A
// The keypad digits have codes of their own: its 7 is 0x60 + 7 = 0x67, which a test for XPLM_VK_7
// misses.
#define XPLM_VK_NUMPAD0 0x60
#define XPLM_VK_NUMPAD1 0x61
#define XPLM_VK_NUMPAD2 0x62
#define XPLM_VK_NUMPAD3 0x63
#define XPLM_VK_NUMPAD4 0x64
#define XPLM_VK_NUMPAD5 0x65
#define XPLM_VK_NUMPAD6 0x66
#define XPLM_VK_NUMPAD7 0x67
#define XPLM_VK_NUMPAD8 0x68
#define XPLM_VK_NUMPAD9 0x69
#define XPLM_VK_MULTIPLY 0x6A
#define XPLM_VK_ADD 0x6B
#define XPLM_VK_SEPARATOR 0x6C
#define XPLM_VK_SUBTRACT 0x6D
#define XPLM_VK_DECIMAL 0x6E
#define XPLM_VK_DIVIDE 0x6F
// Function keys run without gaps, so Fn is 0x70 + n - 1 and F12 is 0x70 + 11 = 0x7B.
#define XPLM_VK_F1 0x70
#define XPLM_VK_F2 0x71
#define XPLM_VK_F3 0x72
#define XPLM_VK_F4 0x73
#define XPLM_VK_F5 0x74
#define XPLM_VK_F6 0x75
#define XPLM_VK_F7 0x76
#define XPLM_VK_F8 0x77
#define XPLM_VK_F9 0x78
#define XPLM_VK_F10 0x79
#define XPLM_VK_F11 0x7A
#define XPLM_VK_F12 0x7B
// From here on the codes exceed 127, while key callbacks deliver them in a plain char. Where char
// is signed, 0xB0 arrives as 176 - 256 = -80 and does not equal this constant, so convert the
// argument to unsigned char before comparing.
#define XPLM_VK_EQUAL 0xB0
#define XPLM_VK_MINUS 0xB1
#define XPLM_VK_RBRACE 0xB2
#define XPLM_VK_LBRACE 0xB3
#define XPLM_VK_QUOTE 0xB4
#define XPLM_VK_SEMICOLON 0xB5
#define XPLM_VK_BACKSLASH 0xB6
#define XPLM_VK_COMMA 0xB7
#define XPLM_VK_SLASH 0xB8
#define XPLM_VK_PERIOD 0xB9
#define XPLM_VK_BACKQUOTE 0xBA
#define XPLM_VK_ENTER 0xBB
// Distinct from XPLM_VK_RETURN (0x0D) and XPLM_VK_ENTER, so a handler that should accept each of
// these keys has to test for each code.
#define XPLM_VK_NUMPAD_ENT 0xBC
#define XPLM_VK_NUMPAD_EQ 0xBD

// ---- Plug-in entry points (implemented by the plug-in) -------------------------------------

PLUGIN_API int XPluginStart(char* outName, char* outSignature, char* outDescription);
// Runs last, after XPluginDisable. Whatever XPluginStart registered or created is given back here.
PLUGIN_API void XPluginStop(void);
// Returning 1 accepts being enabled and 0 refuses. A plug-in can be disabled and enabled again
// without a new XPluginStart, so this has to work more than once.
PLUGIN_API int XPluginEnable(void);
PLUGIN_API void XPluginDisable(void);
// Messages from the simulator and from other plug-ins arrive through this one function, and their
// numbers may clash, so check inFromWho against XPLM_PLUGIN_XPLANE before trusting a number. What
// inParam holds depends on the message; it can be a plain integer carried in the pointer.
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID inFromWho, int inMessage, void* inParam);

// ---- Data access ---------------------------------------------------------------------------

typedef void* XPLMDataRef;

// Bits again, since one dataref may offer several types: float and double together read as 2 | 4 =
// 6.
enum {
    xplmType_Unknown = 0,
    xplmType_Int = 1,
    xplmType_Float = 2,
    xplmType_Double = 4,
    xplmType_FloatArray = 8,
    xplmType_IntArray = 16,
    xplmType_Data = 32,
};
typedef int XPLMDataTypeID;

// Gives null for an unknown name. The search by name is slow compared with reading, so look a
// dataref up once and keep the handle.
XPLM_API XPLMDataRef XPLMFindDataRef(const char* inDataRefName);
XPLM_API int XPLMCanWriteDataRef(XPLMDataRef inDataRef);
XPLM_API int XPLMIsDataRefGood(XPLMDataRef inDataRef);
XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef inDataRef);
// The typed calls do not convert between types. Use one whose bit is set in XPLMGetDataRefTypes,
// or the value read is not the dataref's.
XPLM_API int XPLMGetDatai(XPLMDataRef inDataRef);
XPLM_API void XPLMSetDatai(XPLMDataRef inDataRef, int inValue);
XPLM_API float XPLMGetDataf(XPLMDataRef inDataRef);
XPLM_API void XPLMSetDataf(XPLMDataRef inDataRef, float inValue);
XPLM_API double XPLMGetDatad(XPLMDataRef inDataRef);
XPLM_API void XPLMSetDatad(XPLMDataRef inDataRef, double inValue);
// Returns the number of values copied, which can be less than inMax: from an array of 8, inOffset
// 6 and inMax 4 yield 2. With a null outValues it returns the array's size instead.
XPLM_API int XPLMGetDatavi(XPLMDataRef inDataRef, int* outValues, int inOffset, int inMax);
XPLM_API void XPLMSetDatavi(XPLMDataRef inDataRef, int* inValues, int inoffset, int inCount);
XPLM_API int XPLMGetDatavf(XPLMDataRef inDataRef, float* outValues, int inOffset, int inMax);
XPLM_API void XPLMSetDatavf(XPLMDataRef inDataRef, float* inValues, int inoffset, int inCount);
// Offsets and lengths count bytes. The data need not end in a zero byte, so leave room for one and
// add it before treating the result as text.
XPLM_API int XPLMGetDatab(XPLMDataRef inDataRef, void* outValue, int inOffset, int inMaxBytes);
XPLM_API void XPLMSetDatab(XPLMDataRef inDataRef, void* inValue, int inOffset, int inLength);

typedef int (*XPLMGetDatai_f)(void* inRefcon);
typedef void (*XPLMSetDatai_f)(void* inRefcon, int inValue);
typedef float (*XPLMGetDataf_f)(void* inRefcon);
typedef void (*XPLMSetDataf_f)(void* inRefcon, float inValue);
typedef double (*XPLMGetDatad_f)(void* inRefcon);
typedef void (*XPLMSetDatad_f)(void* inRefcon, double inValue);
// An array reader has two jobs: with a null outValues it reports the array's size, otherwise it
// copies at most inMax values from inOffset and returns how many it copied.
typedef int (*XPLMGetDatavi_f)(void* inRefcon, int* outValues, int inOffset, int inMax);
typedef void (*XPLMSetDatavi_f)(void* inRefcon, int* inValues, int inOffset, int inCount);
typedef int (*XPLMGetDatavf_f)(void* inRefcon, float* outValues, int inOffset, int inMax);
typedef void (*XPLMSetDatavf_f)(void* inRefcon, float* inValues, int inOffset, int inCount);
typedef int (*XPLMGetDatab_f)(void* inRefcon, void* outValue, int inOffset, int inMaxLength);
typedef void (*XPLMSetDatab_f)(void* inRefcon, void* inValue, int inOffset, int inLength);

// The callbacks supplied should match the bits in inDataType, with null for the types not offered.
// Readers are handed inReadRefcon and writers inWriteRefcon. The host keeps the function pointers,
// so unregister before the code or the refcon data goes away.
XPLM_API XPLMDataRef XPLMRegisterDataAccessor(
    const char* inDataName, XPLMDataTypeID inDataType, int inIsWritable, XPLMGetDatai_f inReadInt,
    XPLMSetDatai_f inWriteInt, XPLMGetDataf_f inReadFloat, XPLMSetDataf_f inWriteFloat,
    XPLMGetDatad_f inReadDouble, XPLMSetDatad_f inWriteDouble, XPLMGetDatavi_f inReadIntArray,
    XPLMSetDatavi_f inWriteIntArray, XPLMGetDatavf_f inReadFloatArray,
    XPLMSetDatavf_f inWriteFloatArray, XPLMGetDatab_f inReadData, XPLMSetDatab_f inWriteData,
    void* inReadRefcon, void* inWriteRefcon);
XPLM_API void XPLMUnregisterDataAccessor(XPLMDataRef inDataRef);

// ---- Utilities: commands, paths, log, versions -----------------------------------------------

typedef void* XPLMCommandRef;

// Begin and End come once per press, and Continue repeats in between for as long as the command is
// held.
enum {
    xplm_CommandBegin = 0,
    xplm_CommandContinue = 1,
    xplm_CommandEnd = 2,
};
typedef int XPLMCommandPhase;

// Returning 1 lets the command go on to the other handlers and the simulator, while 0 stops it
// here.
typedef int (*XPLMCommandCallback_f)(XPLMCommandRef inCommand, XPLMCommandPhase inPhase,
                                     void* inRefcon);

XPLM_API XPLMCommandRef XPLMFindCommand(const char* inName);
// Must be matched by XPLMCommandEnd, or the command stays held down. XPLMCommandOnce does both in
// one call.
XPLM_API void XPLMCommandBegin(XPLMCommandRef inCommand);
XPLM_API void XPLMCommandEnd(XPLMCommandRef inCommand);
XPLM_API void XPLMCommandOnce(XPLMCommandRef inCommand);
// If the name already exists, the existing command is returned, so two plug-ins can share one.
XPLM_API XPLMCommandRef XPLMCreateCommand(const char* inName, const char* inDescription);
XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                         int inBefore, void* inRefcon);
// The handler is found by its arguments, so pass the same command, function, inBefore and refcon
// as when registering.
XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                           int inBefore, void* inRefcon);

enum {
    xplm_Host_Unknown = 0,
    xplm_Host_XPlane = 1,
};
typedef int XPLMHostApplicationID;

// No buffer size is passed, so the caller must supply room for a long path; the SDK asks for at
// least 512 characters.
XPLM_API void XPLMGetSystemPath(char* outSystemPath);
// Yields the path of a file inside the preferences folder, not the folder itself, so cut it at the
// last separator.
XPLM_API void XPLMGetPrefsPath(char* outPrefsPath);
XPLM_API const char* XPLMGetDirectorySeparator(void);
// Writes to the simulator's log as given; end the text with a newline, as none is added.
XPLM_API void XPLMDebugString(const char* inString);
XPLM_API void XPLMGetVersions(int* outXPlaneVersion, int* outXPLMVersion,
                              XPLMHostApplicationID* outHostID);

// ---- Processing: flight loops and time -------------------------------------------------------

typedef float (*XPLMFlightLoop_f)(float inElapsedSinceLastCall,
                                  float inElapsedTimeSinceLastFlightLoop, int inCounter,
                                  void* inRefcon);
typedef void* XPLMFlightLoopID;

enum {
    xplm_FlightLoop_Phase_BeforeFlightModel = 0,
    xplm_FlightLoop_Phase_AfterFlightModel = 1,
};
typedef int XPLMFlightLoopPhaseType;

typedef struct {
    // Set to sizeof the struct before the call, so that the host knows which fields the caller was
    // compiled with.
    int structSize;
    XPLMFlightLoopPhaseType phase;
    // The callback's return value sets its next run: positive is seconds, negative is a number of
    // frames, and 0 stops it. So 5 means in five seconds and -1 means on the next frame.
    XPLMFlightLoop_f callbackFunc;
    void* refcon;
} XPLMCreateFlightLoop_t;

XPLM_API float XPLMGetElapsedTime(void);
XPLM_API int XPLMGetCycleNumber(void);
// The new loop does not run until XPLMScheduleFlightLoop gives it an interval.
XPLM_API XPLMFlightLoopID XPLMCreateFlightLoop(XPLMCreateFlightLoop_t* inParams);
XPLM_API void XPLMDestroyFlightLoop(XPLMFlightLoopID inFlightLoopID);
// inInterval follows the same sign rule as the callback's return value. inRelativeToNow 1 counts
// from this moment, 0 from the loop's last run.
XPLM_API void XPLMScheduleFlightLoop(XPLMFlightLoopID inFlightLoopID, float inInterval,
                                     int inRelativeToNow);

// ---- Plug-ins ------------------------------------------------------------------------------

#define XPLM_MSG_PLANE_CRASHED 101
// The parameter carries the index of the plane, with 0 for the user's own, so filter on it or AI
// traffic will trigger the same handling.
#define XPLM_MSG_PLANE_LOADED 102
#define XPLM_MSG_AIRPORT_LOADED 103
#define XPLM_MSG_SCENERY_LOADED 104
#define XPLM_MSG_AIRPLANE_COUNT_CHANGED 105
#define XPLM_MSG_PLANE_UNLOADED 106
#define XPLM_MSG_WILL_WRITE_PREFS 107
#define XPLM_MSG_LIVERY_LOADED 108
#define XPLM_MSG_ENTERED_VR 109
#define XPLM_MSG_EXITING_VR 110
#define XPLM_MSG_RELEASE_PLANES 111
#define XPLM_MSG_FMOD_BANK_LOADED 112
#define XPLM_MSG_FMOD_BANK_UNLOADING 113
#define XPLM_MSG_DATAREFS_ADDED 114

XPLM_API XPLMPluginID XPLMGetMyID(void);
XPLM_API int XPLMCountPlugins(void);
// inIndex runs from 0 to XPLMCountPlugins() - 1. The result is an id, and ids need not equal
// indices.
XPLM_API XPLMPluginID XPLMGetNthPlugin(int inIndex);
XPLM_API XPLMPluginID XPLMFindPluginByPath(const char* inPath);
XPLM_API XPLMPluginID XPLMFindPluginBySignature(const char* inSignature);
// Each buffer must hold at least 256 characters; pass null for the ones not wanted.
XPLM_API void XPLMGetPluginInfo(XPLMPluginID inPlugin, char* outName, char* outFilePath,
                                char* outSignature, char* outDescription);
XPLM_API int XPLMIsPluginEnabled(XPLMPluginID inPluginID);
XPLM_API int XPLMEnablePlugin(XPLMPluginID inPluginID);
XPLM_API void XPLMDisablePlugin(XPLMPluginID inPluginID);
XPLM_API void XPLMReloadPlugins(void);
// XPLM_NO_PLUGIN_ID as the target broadcasts the message to the plug-ins.
XPLM_API void XPLMSendMessageToPlugin(XPLMPluginID inPlugin, int inMessage, void* inParam);
XPLM_API int XPLMHasFeature(const char* inFeature);
XPLM_API int XPLMIsFeatureEnabled(const char* inFeature);
// Feature names depend on the simulator that is running, so ask XPLMHasFeature first.
XPLM_API void XPLMEnableFeature(const char* inFeature, int inEnable);

// ---- Planes and scenery --------------------------------------------------------------------

XPLM_API void XPLMSetUsersAircraft(const char* inAircraftPath);
// Index 0 is the user's aircraft. No sizes are passed; the SDK expects 256 characters for the file
// name and 512 for the path.
XPLM_API void XPLMGetNthAircraftModel(int inIndex, char* outFileName, char* outPath);
XPLM_API void XPLMReloadScenery(void);

// ---- Menus ---------------------------------------------------------------------------------

enum {
    xplm_Menu_NoCheck = 0,
    xplm_Menu_Unchecked = 1,
    xplm_Menu_Checked = 2,
};
typedef int XPLMMenuCheck;

typedef void* XPLMMenuID;
typedef void (*XPLMMenuHandler_f)(void* inMenuRef, void* inItemRef);

XPLM_API XPLMMenuID XPLMFindPluginsMenu(void);
XPLM_API XPLMMenuID XPLMFindAircraftMenu(void);
// inParentItem is the index of the item that the new menu opens from. inMenuRef comes back as the
// first argument of inHandler, next to the chosen item's own inItemRef.
XPLM_API XPLMMenuID XPLMCreateMenu(const char* inName, XPLMMenuID inParentMenu, int inParentItem,
                                   XPLMMenuHandler_f inHandler, void* inMenuRef);
XPLM_API void XPLMDestroyMenu(XPLMMenuID inMenuID);
XPLM_API void XPLMClearAllMenuItems(XPLMMenuID inMenuID);
// Returns the new item's index, which the calls for checking, renaming, enabling and removing
// need.
XPLM_API int XPLMAppendMenuItem(XPLMMenuID inMenu, const char* inItemName, void* inItemRef,
                                int inDeprecatedAndIgnored);
// Choosing this item runs the command and not the menu's handler, so it needs no item reference.
XPLM_API int XPLMAppendMenuItemWithCommand(XPLMMenuID inMenu, const char* inItemName,
                                           XPLMCommandRef inCommandToExecute);
XPLM_API void XPLMAppendMenuSeparator(XPLMMenuID inMenu);
XPLM_API void XPLMSetMenuItemName(XPLMMenuID inMenu, int inIndex, const char* inItemName,
                                  int inDeprecatedAndIgnored);
XPLM_API void XPLMCheckMenuItem(XPLMMenuID inMenu, int index, XPLMMenuCheck inCheck);
XPLM_API void XPLMCheckMenuItemState(XPLMMenuID inMenu, int index, XPLMMenuCheck* outCheck);
XPLM_API void XPLMEnableMenuItem(XPLMMenuID inMenu, int index, int enabled);
// The items after the removed one move up: remove 1 out of 0 to 3 and the old 2 becomes 1. Stored
// indices have to be adjusted.
XPLM_API void XPLMRemoveMenuItem(XPLMMenuID inMenu, int inIndex);

// ---- Display: modern windows ---------------------------------------------------------------

enum {
    // Drag and up go to the window whose handler returned 1 for the down event.
    xplm_MouseDown = 1,
    xplm_MouseDrag = 2,
    xplm_MouseUp = 3,
};
typedef int XPLMMouseStatus;

enum {
    xplm_CursorDefault = 0,
    xplm_CursorHidden = 1,
    xplm_CursorArrow = 2,
    xplm_CursorCustom = 3,
};
typedef int XPLMCursorStatus;

enum {
    // Layers are numbered from back to front, so a modal window covers floating ones whatever the
    // order within each layer.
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
    xplm_WindowPositionFree = 0,
    xplm_WindowCenterOnMonitor = 1,
    xplm_WindowFullScreenOnMonitor = 2,
    xplm_WindowFullScreenOnAllMonitors = 3,
    xplm_WindowPopOut = 4,
    xplm_WindowVR = 5,
};
typedef int XPLMWindowPositioningMode;

typedef void* XPLMWindowID;

typedef void (*XPLMDrawWindow_f)(XPLMWindowID inWindowID, void* inRefcon);
// When losingFocus is 1 this is a notice and not a key press, so ignore the key arguments.
typedef void (*XPLMHandleKey_f)(XPLMWindowID inWindowID, char inKey, XPLMKeyFlags inFlags,
                                char inVirtualKey, void* inRefcon, int losingFocus);
// Return 1 to consume the click, or 0 to let it reach what lies behind the window.
typedef int (*XPLMHandleMouseClick_f)(XPLMWindowID inWindowID, int x, int y,
                                      XPLMMouseStatus inMouse, void* inRefcon);
typedef XPLMCursorStatus (*XPLMHandleCursor_f)(XPLMWindowID inWindowID, int x, int y,
                                               void* inRefcon);
typedef int (*XPLMHandleMouseWheel_f)(XPLMWindowID inWindowID, int x, int y, int wheel, int clicks,
                                      void* inRefcon);

typedef struct {
    int structSize;
    int left;
    // The vertical axis points up, so top is greater than bottom: top 500 and bottom 300 make a
    // window 200 high.
    int top;
    int right;
    int bottom;
    int visible;
    XPLMDrawWindow_f drawWindowFunc;
    XPLMHandleMouseClick_f handleMouseClickFunc;
    XPLMHandleKey_f handleKeyFunc;
    XPLMHandleCursor_f handleCursorFunc;
    XPLMHandleMouseWheel_f handleMouseWheelFunc;
    void* refcon;
    XPLMWindowDecoration decorateAsFloatingWindow;
    XPLMWindowLayer layer;
    XPLMHandleMouseClick_f handleRightClickFunc;
} XPLMCreateWindow_t;

XPLM_API XPLMWindowID XPLMCreateWindowEx(XPLMCreateWindow_t* inParams);
XPLM_API void XPLMDestroyWindow(XPLMWindowID inWindowID);
XPLM_API void XPLMGetScreenSize(int* outWidth, int* outHeight);
// Covers the whole desktop the simulator uses, so its lower left corner need not be at 0, 0.
XPLM_API void XPLMGetScreenBoundsGlobal(int* outLeft, int* outTop, int* outRight, int* outBottom);
typedef void (*XPLMReceiveMonitorBoundsGlobal_f)(int inMonitorIndex, int inLeftBx, int inTopBx,
                                                 int inRightBx, int inBottomBx, void* inRefcon);
// Calls back once per monitor before returning. Monitors without a full-screen simulator window
// are not reported.
XPLM_API void
XPLMGetAllMonitorBoundsGlobal(XPLMReceiveMonitorBoundsGlobal_f inMonitorBoundsCallback,
                              void* inRefcon);
XPLM_API void XPLMGetMouseLocationGlobal(int* outX, int* outY);
XPLM_API void XPLMGetWindowGeometry(XPLMWindowID inWindowID, int* outLeft, int* outTop,
                                    int* outRight, int* outBottom);
XPLM_API void XPLMSetWindowGeometry(XPLMWindowID inWindowID, int inLeft, int inTop, int inRight,
                                    int inBottom);
XPLM_API void XPLMGetWindowGeometryVR(XPLMWindowID inWindowID, int* outWidthBoxels,
                                      int* outHeightBoxels);
XPLM_API void XPLMSetWindowGeometryVR(XPLMWindowID inWindowID, int widthBoxels, int heightBoxels);
XPLM_API int XPLMGetWindowIsVisible(XPLMWindowID inWindowID);
XPLM_API void XPLMSetWindowIsVisible(XPLMWindowID inWindowID, int inIsVisible);
XPLM_API int XPLMWindowIsPoppedOut(XPLMWindowID inWindowID);
XPLM_API int XPLMWindowIsInVR(XPLMWindowID inWindowID);
// Each gravity says how much of a change in screen size its edge follows, from 0 to 1. If the
// screen grows 200 wider, left 0 and right 1 make the window 200 wider, while 1 and 1 move it 200
// to the right.
XPLM_API void XPLMSetWindowGravity(XPLMWindowID inWindowID, float inLeftGravity, float inTopGravity,
                                   float inRightGravity, float inBottomGravity);
XPLM_API void XPLMSetWindowResizingLimits(XPLMWindowID inWindowID, int inMinWidthBoxels,
                                          int inMinHeightBoxels, int inMaxWidthBoxels,
                                          int inMaxHeightBoxels);
// A monitor index of -1 stands for the simulator's main monitor.
XPLM_API void XPLMSetWindowPositioningMode(XPLMWindowID inWindowID,
                                           XPLMWindowPositioningMode inPositioningMode,
                                           int inMonitorIndex);
XPLM_API void XPLMSetWindowTitle(XPLMWindowID inWindowID, const char* inWindowTitle);
XPLM_API void* XPLMGetWindowRefCon(XPLMWindowID inWindowID);
XPLM_API void XPLMSetWindowRefCon(XPLMWindowID inWindowID, void* inRefcon);
// A window of 0 takes the focus away from plug-in windows and gives the keys back to the
// simulator.
XPLM_API void XPLMTakeKeyboardFocus(XPLMWindowID inWindow);
XPLM_API int XPLMHasKeyboardFocus(XPLMWindowID inWindow);
XPLM_API void XPLMBringWindowToFront(XPLMWindowID inWindow);
XPLM_API int XPLMIsWindowInFront(XPLMWindowID inWindow);

// ---- Graphics ------------------------------------------------------------------------------

XPLM_API void XPLMSetGraphicsState(int inEnableFog, int inNumberTexUnits, int inEnableLighting,
                                   int inEnableAlphaTesting, int inEnableAlphaBlending,
                                   int inEnableDepthTesting, int inEnableDepthWriting);
// Use this in place of glBindTexture: the simulator remembers which texture is bound, and a change
// behind its back leaves that record wrong.
XPLM_API void XPLMBindTexture2d(int inTextureNum, int inTextureUnit);
XPLM_API void XPLMGenerateTextureNumbers(int* outTextureIDs, int inCount);

// ---- The rest of the SDK 4.1 API (for hosts and other plug-ins) -------------------------------

#include "xplm/xplm_rest_decls.h"
