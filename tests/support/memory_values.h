// An in-memory simulator of values and commands: datarefs and commands a test defines, no host at
// all.
#pragma once

#include "kolv/src/sim/values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace twk_test {

class MemoryValues final : public kolv::sim::Values {
public:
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
    struct Handler {
        kolv::sim::CommandCallback callback;
        int before;
        void* refcon;
    };
    struct Command {
        std::string name;
        std::vector<Handler> handlers;
    };

    // "begin name", "end name" and "once name", in the order the commands were driven.
    std::vector<std::string> command_calls;

    // What the simulator's clock reports.
    float elapsed = 0.0f;

    // Forgets every dataref, command and call; handles given out before are dangling.
    void reset();
    // Lookups no longer find the dataref; handles given out before stay valid.
    void hide_dataref(const std::string& name) { by_name_.erase(name); }

    // The dataref's entry, which stays where it is for the life of the simulator.
    Dataref& define_dataref(const std::string& name, int types, bool writable = true);
    kolv::sim::CommandRef define_command(const std::string& name);
    static Dataref& dataref_entry(kolv::sim::DataRef ref) { return *static_cast<Dataref*>(ref); }
    static Command& command_entry(kolv::sim::CommandRef ref) { return *static_cast<Command*>(ref); }

    kolv::sim::DataRef find_dataref(const char* name) override;
    int dataref_types(kolv::sim::DataRef ref) override { return dataref_entry(ref).types; }
    bool can_write(kolv::sim::DataRef ref) override { return dataref_entry(ref).writable; }
    bool is_good(kolv::sim::DataRef ref) override { return dataref_entry(ref).good; }
    int get_int(kolv::sim::DataRef ref) override { return dataref_entry(ref).int_value; }
    float get_float(kolv::sim::DataRef ref) override { return dataref_entry(ref).float_value; }
    double get_double(kolv::sim::DataRef ref) override { return dataref_entry(ref).double_value; }
    int get_floats(kolv::sim::DataRef ref, float* out, int offset, int max) override;
    int get_ints(kolv::sim::DataRef ref, std::int32_t* out, int offset, int max) override;
    int get_bytes(kolv::sim::DataRef ref, std::uint8_t* out, int offset, int max) override;
    void set_int(kolv::sim::DataRef ref, int value) override;
    void set_float(kolv::sim::DataRef ref, float value) override;
    void set_double(kolv::sim::DataRef ref, double value) override;
    void set_floats(kolv::sim::DataRef ref, const float* values, int offset, int count) override;
    void set_ints(kolv::sim::DataRef ref, const std::int32_t* values, int offset,
                  int count) override;
    void set_bytes(kolv::sim::DataRef ref, const std::uint8_t* values, int offset,
                   int count) override;

    kolv::sim::CommandRef find_command(const char* name) override;
    void register_handler(kolv::sim::CommandRef command, kolv::sim::CommandCallback handler,
                          int before, void* refcon) override;
    void unregister_handler(kolv::sim::CommandRef command, kolv::sim::CommandCallback handler,
                            int before, void* refcon) override;
    void command_begin(kolv::sim::CommandRef command) override;
    void command_end(kolv::sim::CommandRef command) override;
    void command_once(kolv::sim::CommandRef command) override;

    // No registry.
    std::optional<kolv::sim::RegistryCalls> registry_calls() override { return std::nullopt; }

    float elapsed_time() override { return elapsed; }
    int cycle_number() override { return 0; }

private:
    void run_handlers(kolv::sim::CommandRef command, int phase);
    void note_call(const char* what, kolv::sim::CommandRef command);

    std::deque<Dataref> datarefs_;
    // The first dataref of each name, for lookups over large worlds.
    std::unordered_map<std::string, Dataref*> by_name_;
    std::deque<Command> commands_;
};

// A test with the in-memory simulator installed for records.
class MemoryRecordsFixture : public ::testing::Test {
protected:
    MemoryValues sim;
    kolv::sim::ValuesScope installed{sim};

    kolv::sim::DataRef define_float(const std::string& name, float value = 0.0f,
                                    bool writable = true);
    kolv::sim::DataRef define_int(const std::string& name, int value = 0, bool writable = true);
    kolv::sim::CommandRef define_command(const std::string& name) {
        return sim.define_command(name);
    }
};

} // namespace twk_test
