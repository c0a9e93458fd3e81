// Typed dataref lookup.
#include "kolv/src/xplane_ui/host_dataref.h"

#include "kolv/src/sim/values.h"

namespace kolv {

// Looks a dataref up by name, then tests its type mask, with a separate error for each failure.
Result<sim::DataRef> find_typed_dataref(const char* name, int type_bit) {
    sim::Values& values = sim::values();
    sim::DataRef ref = values.find_dataref(name);
    if (ref == nullptr)
        return make_error("DataRef not found");
    // One shared bit is enough: a mask of 6 passes for type_bit 2.
    if ((values.dataref_types(ref) & type_bit) == 0)
        return make_error("Incorrect DataRef type");
    return ref;
}

} // namespace kolv
