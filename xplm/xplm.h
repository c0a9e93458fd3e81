// The one include for the simulator's SDK: the real headers when building against the SDK,
// otherwise our own declarations of the same calls.
#pragma once

#if defined(TWK_USE_REAL_XPLM)
#include <XPLMDataAccess.h>
#include <XPLMDefs.h>
#include <XPLMDisplay.h>
#include <XPLMGraphics.h>
#include <XPLMMenus.h>
#include <XPLMPlanes.h>
#include <XPLMPlugin.h>
#include <XPLMProcessing.h>
#include <XPLMScenery.h>
#include <XPLMUtilities.h>
#else
#include "xplm/xplm_decls.h"
#endif
