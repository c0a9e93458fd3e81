// The SDK's values, screen and services installed for the life of a scope: for code run in the host
// without the plug-in's entry points.
#pragma once

#include "kolv/src/sim/screen.h"
#include "kolv/src/sim/services.h"
#include "kolv/src/sim/values.h"

namespace kolv::sim {

struct XplmScope {
    ValuesScope values{xplm_values()};
    ScreenScope screen{xplm_screen()};
    ServicesScope services{xplm_services()};
};

} // namespace kolv::sim
