// A module linked exactly as the shipped plug-in is: an exception thrown and caught inside it
// proves that its own unwinder finds its tables on the old system.
#include <stdexcept>

namespace {

[[gnu::noinline]] void fail(int depth) {
    if (depth == 0)
        throw std::runtime_error("probe");
    fail(depth - 1);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int twk_floor_probe_caught() {
    try {
        fail(3);
    } catch (const std::runtime_error&) {
        return 1;
    }
    return 0;
}
