// An in-memory simulator for records: datarefs and commands a test defines, no host at all.
#pragma once

#include "twkcommon/src/search/records_sdk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace twk_test {

// Stands in for the simulator behind the records code: a test defines datarefs and commands, and
// the overridden calls act on those entries. A handle is the address of an entry passed as an
// opaque pointer, so dataref_entry and command_entry turn it back with a cast, and the inline
// getters read straight from the struct. The fixture owns one such simulator and keeps it
// installed for the length of a test. A test therefore defines its entries first, then runs the
// code that looks them up.
class MemoryRecordsSdk final : public twk::RecordsSdk {
public:
    // Each value kind has its own field, and the scalar getters read their field without
    // consulting types. An entry with int_value 5 still answers 0.0 from get_float until
    // float_value is set as well.
    struct Dataref {
        std::string name;
        int types = 0;
        bool writable = true;
        bool good = true;
        int int_value = 0;
        float float_value = 0.0f;
        double double_value = 0.0;
        std::vector<float> floats;
        std::vector<std::int32_t> ints;
        std::vector<std::uint8_t> bytes;
    };
    // One registration: the callback together with the before flag and the refcon it was
    // registered with.
    struct Handler {
        XPLMCommandCallback_f callback;
        int before;
        void* refcon;
    };
    struct Command {
        std::string name;
        std::vector<Handler> handlers;
    };

    // The dataref's entry, which stays where it is for the life of the simulator.
    Dataref& define_dataref(const std::string& name, int types, bool writable = true);
    XPLMCommandRef define_command(const std::string& name);
    // An unchecked cast: ref must point to a Dataref of this class. A null handle, or a command's
    // handle, is undefined behaviour here.
    static Dataref& dataref_entry(XPLMDataRef ref) { return *static_cast<Dataref*>(ref); }
    static Command& command_entry(XPLMCommandRef ref) { return *static_cast<Command*>(ref); }

    XPLMDataRef find_dataref(const char* name) override;
    int dataref_types(XPLMDataRef ref) override { return dataref_entry(ref).types; }
    bool can_write(XPLMDataRef ref) override { return dataref_entry(ref).writable; }
    // Answers from the entry's good flag, so a test can make a dataref go bad by clearing it while
    // code still holds the handle.
    bool is_good(XPLMDataRef ref) override { return dataref_entry(ref).good; }
    int get_int(XPLMDataRef ref) override { return dataref_entry(ref).int_value; }
    float get_float(XPLMDataRef ref) override { return dataref_entry(ref).float_value; }
    double get_double(XPLMDataRef ref) override { return dataref_entry(ref).double_value; }
    int get_floats(XPLMDataRef ref, float* out, int offset, int max) override;
    int get_ints(XPLMDataRef ref, std::int32_t* out, int offset, int max) override;
    int get_bytes(XPLMDataRef ref, std::uint8_t* out, int offset, int max) override;
    void set_int(XPLMDataRef ref, int value) override;
    void set_float(XPLMDataRef ref, float value) override;
    void set_double(XPLMDataRef ref, double value) override;
    void set_floats(XPLMDataRef ref, const float* values, int offset, int count) override;
    void set_ints(XPLMDataRef ref, const std::int32_t* values, int offset, int count) override;
    void set_bytes(XPLMDataRef ref, const std::uint8_t* values, int offset, int count) override;

    XPLMCommandRef find_command(const char* name) override;
    void register_handler(XPLMCommandRef command, XPLMCommandCallback_f handler, int before,
                          void* refcon) override;
    void unregister_handler(XPLMCommandRef command, XPLMCommandCallback_f handler, int before,
                            void* refcon) override;
    void command_begin(XPLMCommandRef command) override;
    void command_end(XPLMCommandRef command) override;
    void command_once(XPLMCommandRef command) override;

    // The clock stands still: searches do not read it.
    float elapsed_time() override { return 0.0f; }
    int cycle_number() override { return 0; }

private:
    void run_handlers(XPLMCommandRef command, XPLMCommandPhase phase);

    // A deque, because adding at its end leaves existing elements where they are. In a vector,
    // growth would move the entries and leave earlier handles dangling.
    std::deque<Dataref> datarefs_;
    std::deque<Command> commands_;
};

// A test with the in-memory simulator installed for records.
class MemoryRecordsFixture : public ::testing::Test {
protected:
    MemoryRecordsSdk sim;
    // Declared after sim so that it is built after it and destroyed before it; the other order
    // would leave a destroyed simulator installed during teardown.
    twk::RecordsSdkScope installed{sim};

    XPLMDataRef define_float(const std::string& name, float value = 0.0f, bool writable = true);
    XPLMDataRef define_int(const std::string& name, int value = 0, bool writable = true);
    XPLMCommandRef define_command(const std::string& name) { return sim.define_command(name); }
};

} // namespace twk_test
