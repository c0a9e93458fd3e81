// Finding a host dataref that must have a given type.
#pragma once

#include "kolv/src/util/result.h"
#include "xplm/xplm.h"

namespace kolv {

// The dataref, if it exists and its type bits include type_bit; else "DataRef not found" or
// "Incorrect DataRef type".
Result<XPLMDataRef> find_typed_dataref(const char* name, XPLMDataTypeID type_bit);

} // namespace kolv
