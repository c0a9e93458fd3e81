// The in-memory simulator: array calls with the SDK's semantics, handlers run in order.
#include "tests/support/memory_records_sdk.h"

#include <algorithm>

namespace twk_test {

namespace {

// A null buffer asks for the length; otherwise up to max values from offset, and the count.
template <class T> int read_values(const std::vector<T>& values, T* out, int offset, int max) {
    // This test comes before the range checks, so a length query ignores offset and max.
    if (out == nullptr)
        return static_cast<int>(values.size());
    // Must stay ahead of the subtraction below, which is unsigned and would wrap to a huge count
    // if offset were past the end. An offset equal to the size, and so any read from an empty
    // array, gives 0.
    if (offset < 0 || max <= 0 || static_cast<std::size_t>(offset) >= values.size())
        return 0;
    // With 5 values, offset 3 and max 10, this is min(10, 2), so two values are copied and 2 is
    // returned.
    const std::size_t count =
        std::min(static_cast<std::size_t>(max), values.size() - static_cast<std::size_t>(offset));
    std::copy_n(values.begin() + offset, count, out);
    return static_cast<int>(count);
}

// Overwrites existing elements only and never grows the vector, so a test must size the array
// before code under test writes to it. Rejected writes return silently, with nothing reported to
// the caller.
template <class T>
void write_values(std::vector<T>& values, const T* in, int offset, int count, bool writable) {
    if (!writable || in == nullptr || offset < 0 || count <= 0)
        return;
    // With 4 values, offset 3 and count 3, in[0] lands at index 3 and the other two inputs are
    // dropped.
    for (int i = 0; i < count && static_cast<std::size_t>(offset + i) < values.size(); ++i)
        values[static_cast<std::size_t>(offset + i)] = in[i];
}

} // namespace

MemoryRecordsSdk::Dataref& MemoryRecordsSdk::define_dataref(const std::string& name, int types,
                                                            bool writable) {
    // Names are not checked for duplicates: a second definition gets its own entry, but
    // find_dataref searches from the front and keeps returning the first.
    Dataref& d = datarefs_.emplace_back();
    d.name = name;
    d.types = types;
    d.writable = writable;
    return d;
}

XPLMCommandRef MemoryRecordsSdk::define_command(const std::string& name) {
    commands_.push_back({name, {}});
    return &commands_.back();
}

XPLMDataRef MemoryRecordsSdk::find_dataref(const char* name) {
    for (Dataref& d : datarefs_)
        if (d.name == name)
            return &d;
    return nullptr;
}

// Reads the floats vector alone. An entry with only float_value set reports length 0 here.
int MemoryRecordsSdk::get_floats(XPLMDataRef ref, float* out, int offset, int max) {
    return read_values(dataref_entry(ref).floats, out, offset, max);
}
int MemoryRecordsSdk::get_ints(XPLMDataRef ref, std::int32_t* out, int offset, int max) {
    return read_values(dataref_entry(ref).ints, out, offset, max);
}
int MemoryRecordsSdk::get_bytes(XPLMDataRef ref, std::uint8_t* out, int offset, int max) {
    return read_values(dataref_entry(ref).bytes, out, offset, max);
}

void MemoryRecordsSdk::set_int(XPLMDataRef ref, int value) {
    if (dataref_entry(ref).writable)
        dataref_entry(ref).int_value = value;
}
void MemoryRecordsSdk::set_float(XPLMDataRef ref, float value) {
    if (dataref_entry(ref).writable)
        dataref_entry(ref).float_value = value;
}
void MemoryRecordsSdk::set_double(XPLMDataRef ref, double value) {
    if (dataref_entry(ref).writable)
        dataref_entry(ref).double_value = value;
}
void MemoryRecordsSdk::set_floats(XPLMDataRef ref, const float* values, int offset, int count) {
    write_values(dataref_entry(ref).floats, values, offset, count, dataref_entry(ref).writable);
}
void MemoryRecordsSdk::set_ints(XPLMDataRef ref, const std::int32_t* values, int offset,
                                int count) {
    write_values(dataref_entry(ref).ints, values, offset, count, dataref_entry(ref).writable);
}
void MemoryRecordsSdk::set_bytes(XPLMDataRef ref, const std::uint8_t* values, int offset,
                                 int count) {
    write_values(dataref_entry(ref).bytes, values, offset, count, dataref_entry(ref).writable);
}

XPLMCommandRef MemoryRecordsSdk::find_command(const char* name) {
    for (Command& c : commands_)
        if (c.name == name)
            return &c;
    return nullptr;
}

void MemoryRecordsSdk::register_handler(XPLMCommandRef command, XPLMCommandCallback_f handler,
                                        int before, void* refcon) {
    // Handlers are appended as they come, so registering the same one twice makes it run twice.
    command_entry(command).handlers.push_back({handler, before, refcon});
}

void MemoryRecordsSdk::unregister_handler(XPLMCommandRef command, XPLMCommandCallback_f handler,
                                          int before, void* refcon) {
    // Callback, before and refcon must all match, so one callback can serve several refcons
    // independently. Identical registrations are all removed by a single call.
    std::erase_if(command_entry(command).handlers, [&](const Handler& h) {
        return h.callback == handler && h.before == before && h.refcon == refcon;
    });
}

void MemoryRecordsSdk::run_handlers(XPLMCommandRef command, XPLMCommandPhase phase) {
    // A copy: a handler may register or unregister others.
    const std::vector<Handler> handlers = command_entry(command).handlers;
    // A handler returning 0 keeps the later ones from seeing this phase. Because the loop walks
    // the copy, a handler removed during the run is still called in this phase, and one added
    // waits for the next.
    for (const Handler& h : handlers)
        if (h.callback(command, phase, h.refcon) == 0)
            return;
}

void MemoryRecordsSdk::command_begin(XPLMCommandRef command) {
    run_handlers(command, xplm_CommandBegin);
}
void MemoryRecordsSdk::command_end(XPLMCommandRef command) {
    run_handlers(command, xplm_CommandEnd);
}
// The two phases are separate runs: a handler that returns 0 at begin does not suppress the end
// phase, and one registered during begin already receives the end. No continue phase is sent.
void MemoryRecordsSdk::command_once(XPLMCommandRef command) {
    command_begin(command);
    command_end(command);
}

XPLMDataRef MemoryRecordsFixture::define_float(const std::string& name, float value,
                                               bool writable) {
    // The scalar getter reads float_value, so the arrays stay empty and a length query on this
    // dataref gives 0.
    auto& d = sim.define_dataref(name, xplmType_Float, writable);
    d.float_value = value;
    return &d;
}

XPLMDataRef MemoryRecordsFixture::define_int(const std::string& name, int value, bool writable) {
    auto& d = sim.define_dataref(name, xplmType_Int, writable);
    d.int_value = value;
    return &d;
}

} // namespace twk_test
