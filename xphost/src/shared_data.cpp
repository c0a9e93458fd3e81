// Shared data: datarefs that plug-ins create together by name, with a change callback per sharer.
#include "xphost/src/shared_data.h"

#include "xphost/src/array_access.h"
#include "xphost/src/datarefs.h"
#include "xphost/src/host.h"
#include "xphost/src/plugin_callback.h"

#include <cstdint>
#include <vector>

namespace xphost {

namespace {
// One entry per successful share() call. The owner is the plug-in that was current at that moment;
// it decides whom the callback is run for and which entries drop_plugin() removes.
struct Sharer {
    XPLMDataChanged_f callback;
    void* refcon;
    XPLMPluginID owner;
};

// The one type a shared dataref stores: the first bit of the requested set.
XPLMDataTypeID storage_type(XPLMDataTypeID type) {
    // The order of this list decides: for Float plus Double (2 + 4 = 6) the Float bit is met
    // first, so the dataref holds a float.
    for (XPLMDataTypeID bit : {xplmType_Int, xplmType_Float, xplmType_Double, xplmType_FloatArray,
                               xplmType_IntArray, xplmType_Data})
        if (type & bit)
            return bit;
    // Reached for 0 or for unlisted bits alone; share() refuses this type.
    return xplmType_Unknown;
}

// Grows up to the cap, then writes what fits.
template <class T> void write_shared(std::vector<T>& values, const T* in, int offset, int count) {
    // A negative offset has to stop here: cast to size_t it would be huge and grow the array to
    // the cap.
    if (!in || offset < 0 || count <= 0)
        return;
    // Adding as size_t avoids int overflow. With 4 values, offset 3 and count 5, end is 8 if the
    // cap allows, so the array grows to 8 and indices 3 to 7 are written.
    const size_t end = std::min(static_cast<size_t>(offset) + static_cast<size_t>(count),
                                SharedData::MAX_ARRAY_SIZE);
    if (end > values.size())
        values.resize(end);
    write_array(values, in, offset, count, false);
}
} // namespace

// The accessors hold a reference to this object, so it must keep its address and outlive them.
// That is why an entry stays in items_ even when its last sharer leaves.
struct SharedData::Item {
    XPLMDataTypeID type = xplmType_Unknown;
    std::vector<Sharer> sharers;
    bool notifying = false;
    int int_value = 0;
    float float_value = 0.0f;
    double double_value = 0.0;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::uint8_t> bytes;
};

SharedData::SharedData(Host& host) : host_(host) {}
// Defined here because destroying the items needs the full type of Item.
SharedData::~SharedData() = default;

int SharedData::share(std::string_view name, XPLMDataTypeID type, XPLMDataChanged_f callback,
                      void* refcon) {
    const XPLMDataTypeID stored = storage_type(type);
    if (name.empty() || stored == xplmType_Unknown)
        return 0;
    auto it = items_.find(name);
    if (it == items_.end()) {
        // The name already belongs to a dataref that was not created by sharing.
        if (host_.datarefs().find(name))
            return 0;
        auto item = std::make_unique<Item>();
        item->type = stored;
        Item& i = *item;
        Host& host = host_;
        // Every sharer hears of every write; a write from inside a change callback is kept
        // without starting another round.
        auto changed = [&i, &host] {
            if (i.notifying)
                return;
            i.notifying = true;
            // A callback may share or unshare and so change i.sharers; looping over a copy keeps
            // the iteration valid.
            const std::vector<Sharer> sharers = i.sharers;
            for (const Sharer& s : sharers)
                if (s.callback)
                    call_plugin(host, s.owner, "shared data callback",
                                [&] { s.callback(s.refcon); });
            i.notifying = false;
        };
        Accessors a;
        a.read_int = [&i] { return i.int_value; };
        // The value is stored before changed() runs, so callbacks read the new one.
        a.write_int = [&i, changed](int v) {
            i.int_value = v;
            changed();
        };
        a.read_float = [&i] { return i.float_value; };
        a.write_float = [&i, changed](float v) {
            i.float_value = v;
            changed();
        };
        a.read_double = [&i] { return i.double_value; };
        a.write_double = [&i, changed](double v) {
            i.double_value = v;
            changed();
        };
        // A null out asks for the current length, which grows with writes.
        a.read_ints = [&i](int* out, int offset, int max) {
            return read_array(i.ints, out, offset, max);
        };
        a.write_ints = [&i, changed](const int* in, int offset, int count) {
            write_shared(i.ints, in, offset, count);
            changed();
        };
        a.read_floats = [&i](float* out, int offset, int max) {
            return read_array(i.floats, out, offset, max);
        };
        a.write_floats = [&i, changed](const float* in, int offset, int count) {
            write_shared(i.floats, in, offset, count);
            changed();
        };
        a.read_bytes = [&i](void* out, int offset, int max) {
            return read_array(i.bytes, static_cast<std::uint8_t*>(out), offset, max);
        };
        a.write_bytes = [&i, changed](const void* in, int offset, int count) {
            write_shared(i.bytes, static_cast<const std::uint8_t*>(in), offset, count);
            changed();
        };
        // The item enters items_ only once its name is accepted; after a refusal it is freed on
        // return. Moving the unique_ptr leaves the Item in place, so i stays valid.
        if (!host_.datarefs().define_accessor(std::string(name), stored, true, std::move(a)))
            return 0;
        it = items_.emplace(std::string(name), std::move(item)).first;
    } else if (it->second->type != stored) {
        return 0;
    }
    // The creator is added too. Duplicates are not filtered: sharing the same pair twice means two
    // calls per round and takes two unshare() calls to undo.
    it->second->sharers.push_back({callback, refcon, host_.current_plugin()});
    return 1;
}

int SharedData::unshare(std::string_view name, XPLMDataTypeID type, XPLMDataChanged_f callback,
                        void* refcon) {
    auto it = items_.find(name);
    if (it == items_.end() || it->second->type != storage_type(type))
        return 0;
    auto& sharers = it->second->sharers;
    for (auto s = sharers.begin(); s != sharers.end(); ++s)
        if (s->callback == callback && s->refcon == refcon) {
            // Erasing invalidates the iterator, so the loop ends at once and one matching entry
            // goes.
            sharers.erase(s);
            return 1;
        }
    return 0;
}

// The datarefs and their values stay, so a later share() of the same name and type joins the old
// entry.
void SharedData::drop_plugin(XPLMPluginID id) {
    for (auto& [name, item] : items_)
        std::erase_if(item->sharers, [id](const Sharer& s) { return s.owner == id; });
}

} // namespace xphost
