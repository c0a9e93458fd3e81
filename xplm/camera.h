// Our declarations of the SDK's camera control.
#pragma once

#include "xplm/defs.h"

// ---- Camera ------------------------------------------------------------------------------

enum {
    xplm_ControlCameraUntilViewChanges = 1,
    xplm_ControlCameraForever = 2,
};
typedef int XPLMCameraControlDuration;

// Plain floats in a fixed order, because the simulator and the plug-in both read this memory by
// offset. Reordering a field would break the ABI.
typedef struct {
    float x;
    float y;
    float z;
    float pitch;
    float heading;
    float roll;
    float zoom;
} XPLMCameraPosition_t;

// Return 1 to use the position written to outCameraPosition, 0 to give the camera back. When
// inIsLosingControl is set the pointer is null, so test that flag before writing.
typedef int (*XPLMCameraControl_f)(XPLMCameraPosition_t* outCameraPosition, int inIsLosingControl,
                                   void* inRefcon);

XPLM_API void XPLMControlCamera(XPLMCameraControlDuration inHowLong,
                                XPLMCameraControl_f inControlFunc, void* inRefcon);
XPLM_API void XPLMDontControlCamera(void);
XPLM_API int XPLMIsCameraBeingControlled(XPLMCameraControlDuration* outCameraControlDuration);
XPLM_API void XPLMReadCameraPosition(XPLMCameraPosition_t* outCameraPosition);
