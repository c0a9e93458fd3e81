// The simulator's values and commands behind one interface: datarefs read and written, commands
// found, run and watched, the registry of datarefs, and the clock. The SDK itself in the plug-in
// and in the host (xplm_values.cpp), an in-memory simulator in unit tests.
#pragma once

#include "kolv/src/sim/sim.h"

#include <cstdint>
#include <optional>

namespace kolv::sim {

// The registry's three calls. They are looked up at run time, never imported, so that the same
// plug-in file loads on simulators that do not have them.
struct RegistryCalls {
    int (*count)() = nullptr;
    void (*by_index)(int offset, int count, DataRef* out) = nullptr;
    void (*info)(DataRef ref, DatarefInfo* out) = nullptr;
};

class Values {
public:
    virtual ~Values() = default;

    virtual DataRef find_dataref(const char* name) = 0;
    virtual int dataref_types(DataRef ref) = 0;
    virtual bool can_write(DataRef ref) = 0;
    // False once the plug-in that published the dataref withdrew it; it may come back.
    virtual bool is_good(DataRef ref) = 0;
    virtual int get_int(DataRef ref) = 0;
    virtual float get_float(DataRef ref) = 0;
    virtual double get_double(DataRef ref) = 0;
    // Array reads with the SDK's semantics: a null buffer asks for the length.
    virtual int get_floats(DataRef ref, float* out, int offset, int max) = 0;
    virtual int get_ints(DataRef ref, std::int32_t* out, int offset, int max) = 0;
    virtual int get_bytes(DataRef ref, std::uint8_t* out, int offset, int max) = 0;
    virtual void set_int(DataRef ref, int value) = 0;
    virtual void set_float(DataRef ref, float value) = 0;
    virtual void set_double(DataRef ref, double value) = 0;
    virtual void set_floats(DataRef ref, const float* values, int offset, int count) = 0;
    virtual void set_ints(DataRef ref, const std::int32_t* values, int offset, int count) = 0;
    virtual void set_bytes(DataRef ref, const std::uint8_t* values, int offset, int count) = 0;

    virtual CommandRef find_command(const char* name) = 0;
    virtual void register_handler(CommandRef command, CommandCallback handler, int before,
                                  void* refcon) = 0;
    virtual void unregister_handler(CommandRef command, CommandCallback handler, int before,
                                    void* refcon) = 0;
    virtual void command_begin(CommandRef command) = 0;
    virtual void command_end(CommandRef command) = 0;
    virtual void command_once(CommandRef command) = 0;

    // The registry's calls, looked up in the simulator each time asked; none unless all three
    // exist.
    virtual std::optional<RegistryCalls> registry_calls() = 0;

    // The simulator's clock: seconds since it started, and the frame counter.
    virtual float elapsed_time() = 0;
    virtual int cycle_number() = 0;
};

// The one the plug-in uses: the installed one, or, with none, a simulator that has nothing
// (every lookup fails and the clock stands still).
Values& values();

// Makes v the one in use (null: none); it must outlive every user. Returns the one it replaces.
// The plug-in installs the SDK's at start, unit tests an in-memory simulator.
Values* install_values(Values* v);

// The simulator's own calls.
Values& xplm_values();

using ValuesScope = InstalledScope<Values, install_values>;

} // namespace kolv::sim
