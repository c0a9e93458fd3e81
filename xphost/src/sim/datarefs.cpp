// Datarefs: the simulator's own typed storage and the accessors plug-ins register.
#include "xphost/src/sim/datarefs.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/array_access.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace xphost {

// Publishes named values through opaque handles and routes typed reads and writes to either host
// storage or plug-in callbacks. Each name gets one Entry, made by slot() and kept in both a sorted
// map and a list in creation order; the handle encodes the position in that list. SDK reads and
// writes decode the handle, check that the entry is good, of the right type and writable if
// needed, then run its accessor as the owning plug-in. The put functions skip the accessors and
// write host storage directly. Unregistering clears only the good flag, so handles and indices
// keep their meaning and a name can be published again in the same entry.
struct Datarefs::Entry : ValueStorage {
    std::string name;
    // Set once by slot() and kept when the name is published again.
    XPLMDataRef handle = nullptr;
    // A bit mask: a plug-in's dataref may offer several types at once, while a host-owned one has
    // a single bit.
    XPLMDataTypeID types = xplmType_Unknown;
    bool writable = false;
    // True while published. An entry that is not good still holds its index, name and last owner.
    bool good = false;
    XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
    // Unregistering only marks the entry: its callbacks may be running right now.
    Accessors accessors;
    // The owner alone cannot tell this, because define_accessor also takes the host's id for
    // datarefs made of callbacks. Only host-owned entries accept puts and resizing, and only the
    // others can be unregistered.
    bool host_owned = false;
};

namespace {

XPLMDataTypeID type_bits(DataType type) {
    switch (type) {
    case DataType::Int:
        return xplmType_Int;
    case DataType::Float:
        return xplmType_Float;
    case DataType::Double:
        return xplmType_Double;
    case DataType::IntArray:
        return xplmType_IntArray;
    case DataType::FloatArray:
        return xplmType_FloatArray;
    case DataType::Bytes:
        return xplmType_Data;
    }
    return xplmType_Unknown;
}

} // namespace

// Storage as accessors, so that reads and writes have one path whoever owns the dataref.
Accessors storage_accessors(ValueStorage& s, std::function<void()> on_write, size_t max_size) {
    // Each writer keeps its own copy of this. The test matters because calling an empty
    // std::function throws.
    const auto wrote = [on_write = std::move(on_write)] {
        if (on_write)
            on_write();
    };
    Accessors a;
    // The accessors hold a reference to the storage, so it must outlive them and stay at the same
    // address. Entries meet this by living on the heap.
    a.read_int = [&s] { return s.int_value; };
    a.write_int = [&s, wrote](int v) {
        s.int_value = v;
        wrote();
    };
    a.read_float = [&s] { return s.float_value; };
    a.write_float = [&s, wrote](float v) {
        s.float_value = v;
        wrote();
    };
    a.read_double = [&s] { return s.double_value; };
    a.write_double = [&s, wrote](double v) {
        s.double_value = v;
        wrote();
    };
    a.read_ints = [&s](int* out, int offset, int max) {
        return read_array(s.ints, out, offset, max);
    };
    // The notification follows each call, however many elements were actually stored.
    a.write_ints = [&s, wrote, max_size](const int* in, int offset, int count) {
        write_array_within(s.ints, in, offset, count, max_size);
        wrote();
    };
    a.read_floats = [&s](float* out, int offset, int max) {
        return read_array(s.floats, out, offset, max);
    };
    a.write_floats = [&s, wrote, max_size](const float* in, int offset, int count) {
        write_array_within(s.floats, in, offset, count, max_size);
        wrote();
    };
    a.read_bytes = [&s](void* out, int offset, int max) {
        return read_array(s.bytes, static_cast<std::uint8_t*>(out), offset, max);
    };
    a.write_bytes = [&s, wrote, max_size](const void* in, int offset, int count) {
        write_array_within(s.bytes, static_cast<const std::uint8_t*>(in), offset, count, max_size);
        wrote();
    };
    return a;
}

namespace {
// Handles carry an entry's index above the host's tag, so a value that is none of ours (another
// host's, or any pointer a plug-in passes) is told apart without dereferencing it.
constexpr int TAG_BITS = 16;
// The low 16 bits, 0xFFFF.
constexpr std::uintptr_t TAG_MASK = (std::uintptr_t{1} << TAG_BITS) - 1;

// Atomic, so hosts made on different threads draw different counter values. After 65535 the
// counter's low bits are 0, so the loop steps once more and yields 1 again.
std::uintptr_t next_tag() {
    static std::atomic<std::uintptr_t> last{0};
    // Never 0, so that no handle is a small number or null.
    std::uintptr_t tag = 0;
    while (tag == 0)
        tag = ++last & TAG_MASK;
    return tag;
}
} // namespace

Datarefs::Datarefs(Host& host) : host_(host), tag_(next_tag()) {}
Datarefs::~Datarefs() = default;

// Finds the entry of a name or makes one that is not yet good; the caller fills in the rest. An
// unregistered entry is reused, so a name published again gets its former handle and index back.
Datarefs::Entry& Datarefs::slot(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        auto e = std::make_unique<Entry>();
        e->name = name;
        // Must come before the push_back: the list's present size is the index the new entry is
        // about to take.
        e->handle = handle_of(order_.size());
        order_.push_back(e.get());
        // Moving the unique_ptr leaves the Entry where it is, so the pointer already in order_
        // stays valid.
        it = entries_.emplace(name, std::move(e)).first;
    }
    return *it->second;
}

XPLMDataRef Datarefs::define(const std::string& name, DataType type, bool writable,
                             int array_size) {
    if (name.empty())
        return nullptr;
    auto it = entries_.find(name);
    // A name a plug-in has published is refused. A host-owned one is redefined in place, and an
    // unregistered one is taken over by the host.
    if (it != entries_.end() && it->second->good && !it->second->host_owned)
        return nullptr;
    Entry& e = slot(name);
    e.types = type_bits(type);
    e.writable = writable;
    e.good = true;
    e.owner = XPLM_PLUGIN_XPLANE;
    e.host_owned = true;
    // A negative size counts as 0 instead of turning into a huge size_t.
    const size_t n = static_cast<size_t>(std::max(array_size, 0));
    // Only the array of the chosen type gets elements; the other two are emptied, which also
    // clears what an earlier definition left.
    e.ints.assign(type == DataType::IntArray ? n : 0, 0);
    e.floats.assign(type == DataType::FloatArray ? n : 0, 0.0f);
    e.bytes.assign(type == DataType::Bytes ? n : 0, 0);
    // With the default maximum of 0, writes through the SDK calls cannot lengthen an array; only
    // the puts and resize() can.
    e.accessors = storage_accessors(e);
    return e.handle;
}

XPLMDataRef Datarefs::define_accessor(const std::string& name, XPLMDataTypeID types, bool writable,
                                      Accessors accessors, XPLMPluginID owner) {
    // find() sees only good entries, so a name that was unregistered is free again, whoever had
    // it.
    if (name.empty() || find(name))
        return nullptr;
    Entry& e = slot(name);
    e.types = types;
    e.writable = writable;
    e.good = true;
    e.owner = owner;
    e.host_owned = false;
    e.accessors = std::move(accessors);
    return e.handle;
}

// For tag 5, index 2 becomes (3 << 16) | 5 = 0x30005. Adding 1 to the index keeps the part above
// the tag from being zero.
XPLMDataRef Datarefs::handle_of(std::size_t index) const {
    return reinterpret_cast<XPLMDataRef>(((index + 1) << TAG_BITS) | tag_);
}

// Undoes handle_of(): 0x30005 gives tag 5 and index 2. A value with nothing above the tag wraps to
// the largest index and fails the bounds check, so order_ is read only for an index that exists.
Datarefs::Entry* Datarefs::entry(XPLMDataRef ref) const {
    const auto bits = reinterpret_cast<std::uintptr_t>(ref);
    const std::uintptr_t index = (bits >> TAG_BITS) - 1;
    if ((bits & TAG_MASK) != tag_ || index >= order_.size())
        return nullptr;
    return order_[index];
}

Datarefs::Entry* Datarefs::live(XPLMDataRef ref) const {
    Entry* e = entry(ref);
    return e && e->good ? e : nullptr;
}

// Stores straight into the field, so no accessor runs. The entry's type is not consulted, and
// handles of callback datarefs are ignored.
void Datarefs::put_int(XPLMDataRef ref, int value) {
    if (Entry* e = live(ref); e && e->host_owned)
        e->int_value = value;
}

void Datarefs::put_float(XPLMDataRef ref, float value) {
    if (Entry* e = live(ref); e && e->host_owned)
        e->float_value = value;
}

void Datarefs::put_double(XPLMDataRef ref, double value) {
    if (Entry* e = live(ref); e && e->host_owned)
        e->double_value = value;
}

// The last argument lets the array grow, unlike a write through set_datavi.
void Datarefs::put_ints(XPLMDataRef ref, std::span<const int> values, int offset) {
    if (Entry* e = live(ref); e && e->host_owned)
        write_array(e->ints, values.data(), offset, static_cast<int>(values.size()), true);
}

void Datarefs::put_floats(XPLMDataRef ref, std::span<const float> values, int offset) {
    if (Entry* e = live(ref); e && e->host_owned)
        write_array(e->floats, values.data(), offset, static_cast<int>(values.size()), true);
}

void Datarefs::put_bytes(XPLMDataRef ref, std::span<const std::uint8_t> values, int offset) {
    if (Entry* e = live(ref); e && e->host_owned)
        write_array(e->bytes, values.data(), offset, static_cast<int>(values.size()), true);
}

// Keeps the leading elements; added ones are zero. Scalars have no array bit, so nothing happens
// to them, and a negative size is ignored.
void Datarefs::resize(XPLMDataRef ref, int array_size) {
    Entry* e = live(ref);
    if (!e || !e->host_owned || array_size < 0)
        return;
    const size_t n = static_cast<size_t>(array_size);
    if (e->types & xplmType_IntArray)
        e->ints.resize(n);
    if (e->types & xplmType_FloatArray)
        e->floats.resize(n);
    if (e->types & xplmType_Data)
        e->bytes.resize(n);
}

// An unregistered name gives null even though its entry is still in the map.
XPLMDataRef Datarefs::find(std::string_view name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second->good ? it->second->handle : nullptr;
}

bool Datarefs::can_write(XPLMDataRef ref) const {
    Entry* e = live(ref);
    return e && e->writable;
}

bool Datarefs::is_good(XPLMDataRef ref) const {
    return live(ref) != nullptr;
}

XPLMDataTypeID Datarefs::types(XPLMDataRef ref) const {
    Entry* e = live(ref);
    return e ? e->types : xplmType_Unknown;
}

// Runs an accessor as the plug-in that owns the dataref.
template <class F, class... Args> auto Datarefs::call(const Entry& e, const F& fn, Args... args) {
    // Host entries and callbacks owned by the host are called directly, with no change of the
    // current plug-in.
    if (e.owner == XPLM_PLUGIN_XPLANE)
        return fn(args...);
    return host_.call_as(e.owner, [&] { return fn(args...); });
}

namespace {
// Which entry an SDK read or write may use: live, of that type, and writable for writes.
template <class E> E* usable(E* e, XPLMDataTypeID type, bool write) {
    // One shared bit is enough, and no type is converted into another: a dataref with the int and
    // float bits answers get_datai and get_dataf, while get_datad gives 0.0. A null entry passes
    // through as null, so callers need no check of their own.
    if (!e || !(e->types & type) || (write && !e->writable))
        return nullptr;
    return e;
}
} // namespace

// The pattern of all the getters: a bad handle, another type or a missing reader gives zero. The
// reader is tested because a plug-in can declare a type without supplying its callback.
int Datarefs::get_datai(XPLMDataRef ref) {
    Entry* e = usable(live(ref), xplmType_Int, false);
    return e && e->accessors.read_int ? call(*e, e->accessors.read_int) : 0;
}

void Datarefs::set_datai(XPLMDataRef ref, int value) {
    // Setters drop the value silently when the dataref is not good, lacks the type, is read-only
    // or has no writer.
    if (Entry* e = usable(live(ref), xplmType_Int, true); e && e->accessors.write_int)
        call(*e, e->accessors.write_int, value);
}

float Datarefs::get_dataf(XPLMDataRef ref) {
    Entry* e = usable(live(ref), xplmType_Float, false);
    return e && e->accessors.read_float ? call(*e, e->accessors.read_float) : 0.0f;
}

void Datarefs::set_dataf(XPLMDataRef ref, float value) {
    if (Entry* e = usable(live(ref), xplmType_Float, true); e && e->accessors.write_float)
        call(*e, e->accessors.write_float, value);
}

double Datarefs::get_datad(XPLMDataRef ref) {
    Entry* e = usable(live(ref), xplmType_Double, false);
    return e && e->accessors.read_double ? call(*e, e->accessors.read_double) : 0.0;
}

void Datarefs::set_datad(XPLMDataRef ref, double value) {
    if (Entry* e = usable(live(ref), xplmType_Double, true); e && e->accessors.write_double)
        call(*e, e->accessors.write_double, value);
}

// Returns whatever count the reader reports, or 0 when there is none to call. The buffer, offset
// and maximum go to it unchanged, so their checks are the reader's task.
int Datarefs::get_datavi(XPLMDataRef ref, int* out, int offset, int max) {
    Entry* e = usable(live(ref), xplmType_IntArray, false);
    return e && e->accessors.read_ints ? call(*e, e->accessors.read_ints, out, offset, max) : 0;
}

void Datarefs::set_datavi(XPLMDataRef ref, const int* in, int offset, int count) {
    if (Entry* e = usable(live(ref), xplmType_IntArray, true); e && e->accessors.write_ints)
        call(*e, e->accessors.write_ints, in, offset, count);
}

int Datarefs::get_datavf(XPLMDataRef ref, float* out, int offset, int max) {
    Entry* e = usable(live(ref), xplmType_FloatArray, false);
    return e && e->accessors.read_floats ? call(*e, e->accessors.read_floats, out, offset, max) : 0;
}

void Datarefs::set_datavf(XPLMDataRef ref, const float* in, int offset, int count) {
    if (Entry* e = usable(live(ref), xplmType_FloatArray, true); e && e->accessors.write_floats)
        call(*e, e->accessors.write_floats, in, offset, count);
}

int Datarefs::get_datab(XPLMDataRef ref, void* out, int offset, int max) {
    Entry* e = usable(live(ref), xplmType_Data, false);
    return e && e->accessors.read_bytes ? call(*e, e->accessors.read_bytes, out, offset, max) : 0;
}

void Datarefs::set_datab(XPLMDataRef ref, const void* in, int offset, int count) {
    if (Entry* e = usable(live(ref), xplmType_Data, true); e && e->accessors.write_bytes)
        call(*e, e->accessors.write_bytes, in, offset, count);
}

XPLMDataRef Datarefs::register_accessor(const char* name, XPLMDataTypeID types, int writable,
                                        XPLMGetDatai_f read_int, XPLMSetDatai_f write_int,
                                        XPLMGetDataf_f read_float, XPLMSetDataf_f write_float,
                                        XPLMGetDatad_f read_double, XPLMSetDatad_f write_double,
                                        XPLMGetDatavi_f read_ints, XPLMSetDatavi_f write_ints,
                                        XPLMGetDatavf_f read_floats, XPLMSetDatavf_f write_floats,
                                        XPLMGetDatab_f read_bytes, XPLMSetDatab_f write_bytes,
                                        void* read_refcon, void* write_refcon) {
    if (!name || !*name)
        return nullptr;
    // define_accessor would refuse the name as well, but silently; checking here leaves a line in
    // the log.
    if (find(name)) {
        host_.log(std::string("xphost: dataref ") + name + " is already published");
        return nullptr;
    }
    // Only callbacks that were given are wrapped. The rest stay empty, which the getters and
    // setters test before calling.
    Accessors a;
    // The lambdas copy the callback and refcon pointers, readers taking the read refcon and
    // writers the write one. What a refcon points to remains the plug-in's to keep alive.
    void* rc = read_refcon;
    void* wc = write_refcon;
    if (read_int)
        a.read_int = [=] { return read_int(rc); };
    if (write_int)
        a.write_int = [=](int v) { write_int(wc, v); };
    if (read_float)
        a.read_float = [=] { return read_float(rc); };
    if (write_float)
        a.write_float = [=](float v) { write_float(wc, v); };
    if (read_double)
        a.read_double = [=] { return read_double(rc); };
    if (write_double)
        a.write_double = [=](double v) { write_double(wc, v); };
    if (read_ints)
        a.read_ints = [=](int* out, int offset, int max) {
            return read_ints(rc, out, offset, max);
        };
    if (write_ints)
        a.write_ints = [=](const int* in, int offset, int count) {
            // The SDK's callback type takes a non-const pointer, so the const is cast away here
            // and for the other array writers.
            write_ints(wc, const_cast<int*>(in), offset, count);
        };
    if (read_floats)
        a.read_floats = [=](float* out, int offset, int max) {
            return read_floats(rc, out, offset, max);
        };
    if (write_floats)
        a.write_floats = [=](const float* in, int offset, int count) {
            write_floats(wc, const_cast<float*>(in), offset, count);
        };
    if (read_bytes)
        a.read_bytes = [=](void* out, int offset, int max) {
            return read_bytes(rc, out, offset, max);
        };
    if (write_bytes)
        a.write_bytes = [=](const void* in, int offset, int count) {
            write_bytes(wc, const_cast<void*>(in), offset, count);
        };
    // The registering plug-in becomes the owner, which decides whom the callbacks run as and what
    // drop_plugin() clears.
    return define_accessor(name, types, writable != 0, std::move(a), host_.current_plugin());
}

// The accessors are left in place, since this may be called from inside one of them. Host-owned
// datarefs cannot be withdrawn, and a second call does nothing.
void Datarefs::unregister(XPLMDataRef ref) {
    if (Entry* e = live(ref); e && !e->host_owned)
        e->good = false;
}

// The order comes from the map's sorted keys, unlike the creation order that refs_by_index() uses.
std::vector<std::string> Datarefs::names() const {
    std::vector<std::string> out;
    for (const auto& [name, e] : entries_)
        if (e->good)
            out.push_back(name);
    return out;
}

// Unregistered entries count too, which keeps this in step with the indices refs_by_index()
// accepts.
int Datarefs::count() const {
    return static_cast<int>(order_.size());
}

// Fills each of the count slots: with 3 datarefs, offset 2 and count 3 give one handle and two
// nulls. A negative offset gives only nulls. Handles of unregistered entries are included.
void Datarefs::refs_by_index(int offset, int count, XPLMDataRef* out) const {
    if (!out)
        return;
    for (int i = 0; i < count; ++i) {
        const long index = static_cast<long>(offset) + i;
        out[i] = offset >= 0 && index < static_cast<long>(order_.size())
                     ? order_[static_cast<size_t>(index)]->handle
                     : nullptr;
    }
}

void Datarefs::get_info(XPLMDataRef ref, XPLMDataRefInfo_t* out) const {
    // Uses entry() and not live(), so an unregistered dataref still reports its name and last
    // owner, with an unknown type and not writable.
    const Entry* e = entry(ref);
    // The caller must set structSize beforehand. A smaller block is left untouched; a larger one
    // is accepted, and only the fields below are filled.
    if (!e || !out || out->structSize < static_cast<int>(sizeof(XPLMDataRefInfo_t)))
        return;
    // Points into the entry, whose name never changes once set, so the text lasts as long as the
    // entry.
    out->name = e->name.c_str();
    out->type = e->good ? e->types : xplmType_Unknown;
    out->writable = e->good && e->writable ? 1 : 0;
    out->owner = e->owner;
}

// Works like unregister() on each dataref the plug-in still publishes; those it withdrew itself
// are not counted. The entries stay, so old handles are still recognized but no longer good.
int Datarefs::drop_plugin(XPLMPluginID id) {
    int left = 0;
    for (auto& [name, e] : entries_)
        if (!e->host_owned && e->owner == id && e->good) {
            e->good = false;
            ++left;
        }
    return left;
}

} // namespace xphost
