// Finding a host dataref that must have a given type.
#pragma once

#include "kolv/src/sim/sim.h"
#include "kolv/src/util/result.h"

namespace kolv {

// The dataref, if it exists and its type bits include type_bit; else "DataRef not found" or
// "Incorrect DataRef type".
Result<sim::DataRef> find_typed_dataref(const char* name, int type_bit);

} // namespace kolv
