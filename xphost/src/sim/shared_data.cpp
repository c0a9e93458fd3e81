// Shared data: datarefs that plug-ins create together by name, with a change callback per sharer.
#include "xphost/src/sim/shared_data.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugin_callback.h"

#include <cstdint>
#include <vector>

namespace xphost {

namespace {
// Keeps one item per shared name, holding the value, its single type and the sharers. The first
// share defines a host dataref whose accessors work on that item; later shares only append a
// sharer. A write through the accessors runs the sharers' callbacks. Unsharing and dropping a
// plug-in shorten the list but leave the item in place, since the accessors still refer to it.
struct Sharer {
    XPLMDataChanged_f callback;
    void* refcon;
    XPLMPluginID owner;
};

// The one type a shared dataref stores: the first bit of the requested set.
XPLMDataTypeID storage_type(XPLMDataTypeID type) {
    // The order of this list settles mixed requests: Float together with Double is stored as
    // Float.
    for (XPLMDataTypeID bit : {xplmType_Int, xplmType_Float, xplmType_Double, xplmType_FloatArray,
                               xplmType_IntArray, xplmType_Data})
        if (type & bit)
            return bit;
    return xplmType_Unknown;
}

} // namespace

struct SharedData::Item : ValueStorage {
    XPLMDataTypeID type = xplmType_Unknown;
    std::vector<Sharer> sharers;
    bool notifying = false;
};

SharedData::SharedData(Host& host) : host_(host) {}
SharedData::~SharedData() = default;

int SharedData::share(std::string_view name, XPLMDataTypeID type, XPLMDataChanged_f callback,
                      void* refcon) {
    const XPLMDataTypeID stored = storage_type(type);
    if (name.empty() || stored == xplmType_Unknown)
        return 0;
    auto it = items_.find(name);
    if (it == items_.end()) {
        if (host_.datarefs().find(name))
            return 0;
        auto item = std::make_unique<Item>();
        item->type = stored;
        // The reference names the heap object, so it stays valid when the owning pointer moves
        // into the map.
        Item& i = *item;
        Host& host = host_;
        // Every sharer hears of every write; a write from inside a change callback is kept
        // without starting another round.
        auto changed = [&i, &host] {
            if (i.notifying)
                return;
            i.notifying = true;
            // Iterates over a copy, because a callback may share or unshare and so change the real
            // list. A sharer removed during the round is still called in it.
            const std::vector<Sharer> sharers = i.sharers;
            for (const Sharer& s : sharers)
                if (s.callback)
                    call_plugin(host, s.owner, "shared data callback",
                                [&] { s.callback(s.refcon); });
            i.notifying = false;
        };
        // The item enters the map only after the definition succeeds; on failure it is freed and
        // the name stays unshared.
        if (!host_.datarefs().define_accessor(std::string(name), stored, true,
                                              storage_accessors(i, changed, MAX_ARRAY_SIZE)))
            return 0;
        it = items_.emplace(std::string(name), std::move(item)).first;
    } else if (it->second->type != stored) {
        return 0;
    }
    // Duplicates are kept: sharing twice with the same callback and refcon gives two calls per
    // write and takes two unshares to undo.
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
            sharers.erase(s);
            return 1;
        }
    return 0;
}

int SharedData::drop_plugin(XPLMPluginID id) {
    size_t dropped = 0;
    for (auto& [name, item] : items_)
        dropped += std::erase_if(item->sharers, [id](const Sharer& s) { return s.owner == id; });
    return static_cast<int>(dropped);
}

} // namespace xphost
