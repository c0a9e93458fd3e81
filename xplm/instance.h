// Our declarations of the SDK's instances: objects drawn by the simulator where the plug-in puts
// them.
#pragma once

#include "xplm/defs.h"
#include "xplm/scenery.h"

// ---- Instances -----------------------------------------------------------------------------

typedef void* XPLMInstanceRef;

XPLM_API XPLMInstanceRef XPLMCreateInstance(XPLMObjectRef obj, const char** datarefs);
XPLM_API void XPLMDestroyInstance(XPLMInstanceRef instance);
XPLM_API void XPLMInstanceSetPosition(XPLMInstanceRef instance, const XPLMDrawInfo_t* new_position,
                                      const float* data);
XPLM_API void XPLMInstanceSetAutoShift(XPLMInstanceRef instance);
