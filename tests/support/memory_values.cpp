// The in-memory simulator: array calls with the SDK's semantics, handlers run in order.
#include "tests/support/memory_values.h"

#include <algorithm>

namespace twk_test {

namespace {

// A null buffer asks for the length; otherwise up to max values from offset, and the count.
template <class T> int read_values(const std::vector<T>& values, T* out, int offset, int max) {
    // Comes before the range checks, so a length query succeeds whatever offset and max are.
    if (out == nullptr)
        return static_cast<int>(values.size());
    if (offset < 0 || max <= 0 || static_cast<std::size_t>(offset) >= values.size())
        return 0;
    // Clips to what is left after offset: with 5 values, offset 3 and max 10, two are copied and 2
    // is returned.
    const std::size_t count =
        std::min(static_cast<std::size_t>(max), values.size() - static_cast<std::size_t>(offset));
    std::copy_n(values.begin() + offset, count, out);
    return static_cast<int>(count);
}

// Writes into the existing elements only and drops the whole call when the dataref is read-only or
// the arguments are out of range.
template <class T>
void write_values(std::vector<T>& values, const T* in, int offset, int count, bool writable) {
    if (!writable || in == nullptr || offset < 0 || count <= 0)
        return;
    // The array never grows: with 4 values, offset 3 and count 3, only the last element is written
    // and the other two inputs are dropped. A test must size the vector before code writes to it.
    for (int i = 0; i < count && static_cast<std::size_t>(offset + i) < values.size(); ++i)
        values[static_cast<std::size_t>(offset + i)] = in[i];
}

} // namespace

MemoryValues::Dataref& MemoryValues::define_dataref(const std::string& name, int types,
                                                    bool writable) {
    // The reference and the pointer stored below stay valid as more datarefs are added, because a
    // deque does not move its elements when it grows at the end.
    Dataref& d = datarefs_.emplace_back();
    d.name = name;
    d.types = types;
    d.writable = writable;
    // Keeps an earlier entry of the same name. A second definition is then reachable only through
    // the returned reference, unless the first was hidden before it was made.
    by_name_.try_emplace(name, &d);
    return d;
}

kolv::sim::CommandRef MemoryValues::define_command(const std::string& name) {
    // Duplicate names are not merged: each call adds a command, and find_command returns the
    // earliest.
    commands_.push_back({name, {}});
    return &commands_.back();
}

kolv::sim::DataRef MemoryValues::find_dataref(const char* name) {
    // Builds a string from name, which must therefore not be null.
    const auto found = by_name_.find(name);
    return found != by_name_.end() ? found->second : nullptr;
}

int MemoryValues::get_floats(kolv::sim::DataRef ref, float* out, int offset, int max) {
    return read_values(dataref_entry(ref).floats, out, offset, max);
}
int MemoryValues::get_ints(kolv::sim::DataRef ref, std::int32_t* out, int offset, int max) {
    return read_values(dataref_entry(ref).ints, out, offset, max);
}
int MemoryValues::get_bytes(kolv::sim::DataRef ref, std::uint8_t* out, int offset, int max) {
    return read_values(dataref_entry(ref).bytes, out, offset, max);
}

// A write to a read-only dataref is dropped silently. The declared types are not checked, and the
// other value fields stay as they were, so get_float does not see an int written here.
void MemoryValues::set_int(kolv::sim::DataRef ref, int value) {
    if (dataref_entry(ref).writable)
        dataref_entry(ref).int_value = value;
}
void MemoryValues::set_float(kolv::sim::DataRef ref, float value) {
    if (dataref_entry(ref).writable)
        dataref_entry(ref).float_value = value;
}
void MemoryValues::set_double(kolv::sim::DataRef ref, double value) {
    if (dataref_entry(ref).writable)
        dataref_entry(ref).double_value = value;
}
void MemoryValues::set_floats(kolv::sim::DataRef ref, const float* values, int offset, int count) {
    write_values(dataref_entry(ref).floats, values, offset, count, dataref_entry(ref).writable);
}
void MemoryValues::set_ints(kolv::sim::DataRef ref, const std::int32_t* values, int offset,
                            int count) {
    write_values(dataref_entry(ref).ints, values, offset, count, dataref_entry(ref).writable);
}
void MemoryValues::set_bytes(kolv::sim::DataRef ref, const std::uint8_t* values, int offset,
                             int count) {
    write_values(dataref_entry(ref).bytes, values, offset, count, dataref_entry(ref).writable);
}

// Scans in definition order and returns null for an unknown name.
kolv::sim::CommandRef MemoryValues::find_command(const char* name) {
    for (Command& c : commands_)
        if (c.name == name)
            return &c;
    return nullptr;
}

void MemoryValues::register_handler(kolv::sim::CommandRef command,
                                    kolv::sim::CommandCallback handler, int before, void* refcon) {
    // Handlers are appended and run in this order; before is stored but does not affect it.
    // Registering the same handler twice makes it run twice.
    command_entry(command).handlers.push_back({handler, before, refcon});
}

void MemoryValues::unregister_handler(kolv::sim::CommandRef command,
                                      kolv::sim::CommandCallback handler, int before,
                                      void* refcon) {
    // All three parts must match those given at registration. Every matching entry goes, so one
    // call also undoes a double registration.
    std::erase_if(command_entry(command).handlers, [&](const Handler& h) {
        return h.callback == handler && h.before == before && h.refcon == refcon;
    });
}

void MemoryValues::run_handlers(kolv::sim::CommandRef command, int phase) {
    // A copy: a handler may register or unregister others.
    const std::vector<Handler> handlers = command_entry(command).handlers;
    // A handler that returns 0 ends this phase for those after it. Since the loop walks the copy,
    // a handler unregistered during the run is still called this time, and one added during it
    // waits for the next phase.
    for (const Handler& h : handlers)
        if (h.callback(command, phase, h.refcon) == 0)
            return;
}

void MemoryValues::note_call(const char* what, kolv::sim::CommandRef command) {
    command_calls.push_back(std::string(what) + " " + command_entry(command).name);
}

void MemoryValues::command_begin(kolv::sim::CommandRef command) {
    // Noted before the handlers run, so a command driven from inside a handler is listed after the
    // one that caused it.
    note_call("begin", command);
    run_handlers(command, kolv::sim::COMMAND_BEGIN);
}
void MemoryValues::command_end(kolv::sim::CommandRef command) {
    note_call("end", command);
    run_handlers(command, kolv::sim::COMMAND_END);
}
void MemoryValues::command_once(kolv::sim::CommandRef command) {
    note_call("once", command);
    // The two phases are separate runs: a handler that returns 0 on begin stops later handlers for
    // begin only, and the end phase still starts from the first. The call list shows a single
    // "once" entry.
    run_handlers(command, kolv::sim::COMMAND_BEGIN);
    run_handlers(command, kolv::sim::COMMAND_END);
}

void MemoryValues::reset() {
    datarefs_.clear();
    // The map points into datarefs_, so both must be emptied together. The elapsed time is left as
    // it was.
    by_name_.clear();
    commands_.clear();
    command_calls.clear();
}

kolv::sim::DataRef MemoryRecordsFixture::define_float(const std::string& name, float value,
                                                      bool writable) {
    auto& d = sim.define_dataref(name, kolv::sim::TYPE_FLOAT, writable);
    // Sets the field directly rather than through set_float, so a read-only dataref gets its
    // starting value too.
    d.float_value = value;
    return &d;
}

kolv::sim::DataRef MemoryRecordsFixture::define_int(const std::string& name, int value,
                                                    bool writable) {
    auto& d = sim.define_dataref(name, kolv::sim::TYPE_INT, writable);
    d.int_value = value;
    // The entry's address is the handle, valid until sim is reset or destroyed.
    return &d;
}

} // namespace twk_test
