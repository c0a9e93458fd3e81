// The SDK 4 dataref registry: the three lookup calls, offered by name from 12.0.4 on, and the
// message that tells plug-ins of new datarefs.
#pragma once

#include "xplm/xplm.h"

#include <string_view>

namespace xphost {

class Host;

// Simulator versions from this one on have the registry.
inline constexpr int REGISTRY_VERSION = 12004;
inline constexpr const char* DATAREF_NOTIFICATIONS = "XPLM_WANTS_DATAREF_NOTIFICATIONS";

class Registry {
public:
    explicit Registry(Host& host);
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    bool offered() const { return offered_; }
    // XPLMFindSymbol: the registry calls only when offered; the host's other calls as ever.
    void* find_symbol(const char* name) const;
    // Once per frame: when the notifications are enabled and datarefs were added since the last
    // message (or since the host started), one XPLM_MSG_DATAREFS_ADDED with the new total.
    void send_added();
    int messages_sent() const { return messages_sent_; }

private:
    Host& host_;
    bool offered_;
    int notified_count_ = -1;
    int messages_sent_ = 0;
};

} // namespace xphost
