// The SDK 4 dataref registry: symbols by name, the feature and the coalesced added message.
#include "xphost/src/registry.h"

#include "xphost/src/datarefs.h"
#include "xphost/src/host.h"
#include "xphost/src/plugins.h"

#include <cstdint>
#include <cstring>

namespace xphost {

// Whether the registry is offered is settled once, from the simulator version. The plug-in list
// must already exist, as the feature is added to it here.
Registry::Registry(Host& host) : host_(host), offered_(host.xp_version() >= REGISTRY_VERSION) {
    if (offered_)
        host_.plugins().add_feature(DATAREF_NOTIFICATIONS);
}

void* Registry::find_symbol(const char* name) const {
    if (!offered_ || name == nullptr)
        return nullptr;
    if (std::strcmp(name, "XPLMCountDataRefs") == 0)
        return reinterpret_cast<void*>(&XPLMCountDataRefs);
    if (std::strcmp(name, "XPLMGetDataRefsByIndex") == 0)
        return reinterpret_cast<void*>(&XPLMGetDataRefsByIndex);
    if (std::strcmp(name, "XPLMGetDataRefInfo") == 0)
        return reinterpret_cast<void*>(&XPLMGetDataRefInfo);
    return nullptr;
}

void Registry::send_added() {
    if (!offered_)
        return;
    const int total = host_.datarefs().count();
    // The first frame only takes the count: what existed before it needs no message.
    if (notified_count_ < 0 || !host_.plugins().is_feature_enabled(DATAREF_NOTIFICATIONS)) {
        // The count is kept up to date while the feature is off, so enabling it later does not
        // announce older datarefs.
        notified_count_ = total;
        return;
    }
    if (total <= notified_count_)
        return;
    // Going from 100 to 103 datarefs in one frame sends one message, with 103.
    notified_count_ = total;
    ++messages_sent_;
    // The total travels as the pointer's value; there is nothing to dereference.
    host_.plugins().send_message_from(XPLM_PLUGIN_XPLANE, -1, XPLM_MSG_DATAREFS_ADDED,
                                      reinterpret_cast<void*>(static_cast<std::intptr_t>(total)));
}

} // namespace xphost
