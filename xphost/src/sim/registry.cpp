// The SDK 4 dataref registry: symbols by name, the feature and the coalesced added message.
#include "xphost/src/sim/registry.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/utilities.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace xphost {

// Serves three dataref lookups by name and broadcasts the dataref total when it has grown. The
// constructor compares the simulator version with REGISTRY_VERSION once, and that result gates the
// feature, the symbols and the message alike. The host's plug-ins object must already exist,
// because the constructor adds the feature to it.
Registry::Registry(Host& host) : host_(host), offered_(host.xp_version() >= REGISTRY_VERSION) {
    if (offered_)
        host_.plugins().add_feature(DATAREF_NOTIFICATIONS);
}

void* Registry::find_symbol(const char* name) const {
    if (name == nullptr)
        return nullptr;
    const std::pair<const char*, void*> calls[] = {
        {"XPLMCountDataRefs", reinterpret_cast<void*>(&XPLMCountDataRefs)},
        {"XPLMGetDataRefsByIndex", reinterpret_cast<void*>(&XPLMGetDataRefsByIndex)},
        {"XPLMGetDataRefInfo", reinterpret_cast<void*>(&XPLMGetDataRefInfo)},
    };
    // A match ends the search even when not offered, so the general lookup below never sees these
    // names.
    for (const auto& [call, address] : calls)
        if (std::strcmp(name, call) == 0)
            return offered_ ? address : nullptr;
    return xphost::find_symbol(name);
}

void Registry::send_added() {
    if (!offered_)
        return;
    const int total = host_.datarefs().count();
    // The first frame only takes the count: what existed before it needs no message.
    if (notified_count_ < 0 || !host_.plugins().is_feature_enabled(DATAREF_NOTIFICATIONS)) {
        // Keeping pace while the feature is off means that enabling it later announces only newer
        // datarefs.
        notified_count_ = total;
        return;
    }
    if (total <= notified_count_)
        return;
    notified_count_ = total;
    ++messages_sent_;
    host_.plugins().send_message_from(XPLM_PLUGIN_XPLANE, -1, XPLM_MSG_DATAREFS_ADDED,
                                      reinterpret_cast<void*>(static_cast<std::intptr_t>(total)));
}

} // namespace xphost
