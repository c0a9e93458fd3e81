// Which simulator the plug-in talks to, and the one that has nothing.
#include "kolv/src/sim/values.h"

#include "kolv/src/guard.h"

#include <utility>

namespace kolv::sim {

namespace {

// Answers every value and command call with a neutral result when no simulator is installed, so
// callers need no null check of their own. A lookup gives a null handle, reads give zero and
// writes are dropped. values() picks between this fallback and the installed object on each call,
// and install_values swaps the pointer without taking ownership.
class NoSimulator final : public Values {
public:
    DataRef find_dataref(const char*) override { return nullptr; }
    int dataref_types(DataRef) override { return TYPE_UNKNOWN; }
    bool can_write(DataRef) override { return false; }
    bool is_good(DataRef) override { return false; }
    int get_int(DataRef) override { return 0; }
    float get_float(DataRef) override { return 0.0f; }
    double get_double(DataRef) override { return 0.0; }
    // The result 0 serves both uses of the call: the length when the buffer is null, and the
    // number of elements copied otherwise. The buffer is not written.
    int get_floats(DataRef, float*, int, int) override { return 0; }
    int get_ints(DataRef, std::int32_t*, int, int) override { return 0; }
    int get_bytes(DataRef, std::uint8_t*, int, int) override { return 0; }
    void set_int(DataRef, int) override {}
    void set_float(DataRef, float) override {}
    void set_double(DataRef, double) override {}
    void set_floats(DataRef, const float*, int, int) override {}
    void set_ints(DataRef, const std::int32_t*, int, int) override {}
    void set_bytes(DataRef, const std::uint8_t*, int, int) override {}
    CommandRef find_command(const char*) override { return nullptr; }
    void register_handler(CommandRef, CommandCallback, int, void*) override {}
    void unregister_handler(CommandRef, CommandCallback, int, void*) override {}
    void command_begin(CommandRef) override {}
    void command_end(CommandRef) override {}
    void command_once(CommandRef) override {}
    // An empty optional, not a struct of null pointers: whoever gets a value may call all three
    // functions.
    std::optional<RegistryCalls> registry_calls() override { return std::nullopt; }
    // Time differences are always 0 here, so code waiting for some seconds to pass would wait for
    // ever.
    float elapsed_time() override { return 0.0f; }
    int cycle_number() override { return 0; }
};

NoSimulator NO_SIMULATOR;
Values* INSTALLED = nullptr;

} // namespace

// Main thread only, as INSTALLED is a plain pointer without a lock.
Values& values() {
    assert_main_thread();
    return INSTALLED != nullptr ? *INSTALLED : NO_SIMULATOR;
}

Values* install_values(Values* v) {
    return std::exchange(INSTALLED, v);
}

} // namespace kolv::sim
