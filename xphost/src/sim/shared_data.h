// Shared data: datarefs that plug-ins create together by name, with a change callback per sharer.
#pragma once

#include "xplm/xplm.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace xphost {

class Host;

class SharedData {
public:
    // A shared array never grows past this many elements, whatever offset a writer names.
    static constexpr size_t MAX_ARRAY_SIZE = 1 << 16;

    explicit SharedData(Host& host);
    ~SharedData();
    SharedData(const SharedData&) = delete;
    SharedData& operator=(const SharedData&) = delete;

    // XPLMShareData as the current plug-in: creates the dataref (writable, owned by the host) on
    // first use. 0 when the name belongs to a dataref that is not shared, or is shared with
    // another type. A null callback shares without being told of changes.
    int share(std::string_view name, XPLMDataTypeID type, XPLMDataChanged_f callback, void* refcon);
    // 1 when that sharer was found and removed; the dataref itself stays.
    int unshare(std::string_view name, XPLMDataTypeID type, XPLMDataChanged_f callback,
                void* refcon);
    // Forgets what plug-in `id` left behind; returns how many such things there were.
    int drop_plugin(XPLMPluginID id);

    struct Item;

private:
    Host& host_;
    std::map<std::string, std::unique_ptr<Item>, std::less<>> items_;
};

} // namespace xphost
