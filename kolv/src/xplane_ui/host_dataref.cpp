// Typed dataref lookup.
#include "kolv/src/xplane_ui/host_dataref.h"

namespace kolv {

// A handle that exists still has to pass a mask test, so a dataref offering several types matches
// through one of them.
Result<XPLMDataRef> find_typed_dataref(const char* name, XPLMDataTypeID type_bit) {
    XPLMDataRef ref = XPLMFindDataRef(name);
    if (ref == nullptr)
        return make_error("DataRef not found");
    if ((XPLMGetDataRefTypes(ref) & type_bit) == 0)
        return make_error("Incorrect DataRef type");
    return ref;
}

} // namespace kolv
