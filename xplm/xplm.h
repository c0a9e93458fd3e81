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
#include "xplm/camera.h"
#include "xplm/data_access.h"
#include "xplm/defs.h"
#include "xplm/display.h"
#include "xplm/graphics.h"
#include "xplm/instance.h"
#include "xplm/map.h"
#include "xplm/menus.h"
#include "xplm/navigation.h"
#include "xplm/planes.h"
#include "xplm/plugin.h"
#include "xplm/processing.h"
#include "xplm/scenery.h"
#include "xplm/sound.h"
#include "xplm/utilities.h"
#include "xplm/weather.h"
#endif
