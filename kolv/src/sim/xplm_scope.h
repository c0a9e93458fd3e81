// The SDK's values and services installed for the life of a scope: for code run in the host
// without the plug-in's entry points.
#pragma once

#include "kolv/src/sim/services.h"
#include "kolv/src/sim/values.h"

namespace kolv::sim {

struct XplmScope {
    ValuesScope values{xplm_values()};
    ServicesScope services{xplm_services()};
};

} // namespace kolv::sim
