// Our declarations of the SDK's utilities: commands, paths, the log, versions, keys and files.
#pragma once

#include "xplm/defs.h"

// ---- Utilities: commands, paths, log, versions -----------------------------------------------

typedef void* XPLMCommandRef;

enum {
    xplm_CommandBegin = 0,
    xplm_CommandContinue = 1,
    xplm_CommandEnd = 2,
};
typedef int XPLMCommandPhase;

typedef int (*XPLMCommandCallback_f)(XPLMCommandRef inCommand, XPLMCommandPhase inPhase,
                                     void* inRefcon);

XPLM_API XPLMCommandRef XPLMFindCommand(const char* inName);
XPLM_API void XPLMCommandBegin(XPLMCommandRef inCommand);
XPLM_API void XPLMCommandEnd(XPLMCommandRef inCommand);
XPLM_API void XPLMCommandOnce(XPLMCommandRef inCommand);
XPLM_API XPLMCommandRef XPLMCreateCommand(const char* inName, const char* inDescription);
XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                         int inBefore, void* inRefcon);
XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef inComand, XPLMCommandCallback_f inHandler,
                                           int inBefore, void* inRefcon);

enum {
    xplm_Host_Unknown = 0,
    xplm_Host_XPlane = 1,
};
typedef int XPLMHostApplicationID;

XPLM_API void XPLMGetSystemPath(char* outSystemPath);
XPLM_API void XPLMGetPrefsPath(char* outPrefsPath);
XPLM_API const char* XPLMGetDirectorySeparator(void);
XPLM_API void XPLMDebugString(const char* inString);
XPLM_API void XPLMGetVersions(int* outXPlaneVersion, int* outXPLMVersion,
                              XPLMHostApplicationID* outHostID);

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
XPLM_API void XPLMCommandButtonPress(XPLMCommandButtonID inButton);
XPLM_API void XPLMCommandButtonRelease(XPLMCommandButtonID inButton);
XPLM_API const char* XPLMGetVirtualKeyDescription(char inVirtualKey);
XPLM_API char* XPLMExtractFileAndPath(char* inFullPath);
XPLM_API int XPLMGetDirectoryContents(const char* inDirectoryPath, int inFirstReturn,
                                      char* outFileNames, int inFileNameBufSize, char** outIndices,
                                      int inIndexCount, int* outTotalFiles, int* outReturnedFiles);
XPLM_API int XPLMInitialized(void);
XPLM_API XPLMLanguageCode XPLMGetLanguage(void);
XPLM_API void* XPLMFindSymbol(const char* inString);
XPLM_API void XPLMSetErrorCallback(XPLMError_f inCallback);
XPLM_API int XPLMLoadDataFile(XPLMDataFileType inFileType, const char* inFilePath);
XPLM_API int XPLMSaveDataFile(XPLMDataFileType inFileType, const char* inFilePath);
