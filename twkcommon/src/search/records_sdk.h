// The few simulator calls records make, behind one interface: the SDK itself in the plug-in and
// in the host, an in-memory simulator in unit tests.
#pragma once

#include "xplm/xplm.h"

#include <cstdint>

namespace twk {

class RecordsSdk {
public:
    virtual ~RecordsSdk() = default;

    virtual XPLMDataRef find_dataref(const char* name) = 0;
    virtual int dataref_types(XPLMDataRef ref) = 0;
    virtual bool can_write(XPLMDataRef ref) = 0;
    // False once the plug-in that published the dataref withdrew it; it may come back.
    virtual bool is_good(XPLMDataRef ref) = 0;
    virtual int get_int(XPLMDataRef ref) = 0;
    virtual float get_float(XPLMDataRef ref) = 0;
    virtual double get_double(XPLMDataRef ref) = 0;
    // Array reads with the SDK's semantics: a null buffer asks for the length.
    virtual int get_floats(XPLMDataRef ref, float* out, int offset, int max) = 0;
    virtual int get_ints(XPLMDataRef ref, std::int32_t* out, int offset, int max) = 0;
    virtual int get_bytes(XPLMDataRef ref, std::uint8_t* out, int offset, int max) = 0;
    virtual void set_int(XPLMDataRef ref, int value) = 0;
    virtual void set_float(XPLMDataRef ref, float value) = 0;
    virtual void set_double(XPLMDataRef ref, double value) = 0;
    virtual void set_floats(XPLMDataRef ref, const float* values, int offset, int count) = 0;
    virtual void set_ints(XPLMDataRef ref, const std::int32_t* values, int offset, int count) = 0;
    virtual void set_bytes(XPLMDataRef ref, const std::uint8_t* values, int offset, int count) = 0;

    virtual XPLMCommandRef find_command(const char* name) = 0;
    virtual void register_handler(XPLMCommandRef command, XPLMCommandCallback_f handler, int before,
                                  void* refcon) = 0;
    virtual void unregister_handler(XPLMCommandRef command, XPLMCommandCallback_f handler,
                                    int before, void* refcon) = 0;
    virtual void command_begin(XPLMCommandRef command) = 0;
    virtual void command_end(XPLMCommandRef command) = 0;
    virtual void command_once(XPLMCommandRef command) = 0;

    // The simulator's clock: seconds since it started, and the frame counter.
    virtual float elapsed_time() = 0;
    virtual int cycle_number() = 0;
};

// The one records use: the installed one, or, with none, a simulator that has nothing (every
// lookup fails and the clock stands still).
RecordsSdk& records_sdk();

// Makes sdk the one records use (null: none); it must outlive every record. Returns the one it
// replaces. The plug-in installs the SDK at start, unit tests an in-memory simulator.
RecordsSdk* install_records_sdk(RecordsSdk* sdk);

// The simulator's own calls.
RecordsSdk& xplm_records_sdk();

// Installs an SDK for the life of the scope, then puts back the one before.
class RecordsSdkScope {
public:
    explicit RecordsSdkScope(RecordsSdk& sdk) : previous_(install_records_sdk(&sdk)) {}
    ~RecordsSdkScope() { install_records_sdk(previous_); }
    RecordsSdkScope(const RecordsSdkScope&) = delete;
    RecordsSdkScope& operator=(const RecordsSdkScope&) = delete;

private:
    RecordsSdk* previous_;
};

} // namespace twk
