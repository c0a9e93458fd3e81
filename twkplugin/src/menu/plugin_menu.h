// The "Tarnwick" menu in the host's Plugins menu.
#pragma once

#include "kolv/src/util/result.h"
#include "twkplugin/src/menu/menu_item.h"
#include "twkplugin/src/menu/update_rate_menu.h"

#include <memory>

namespace twk {

class PluginMenu {
public:
    static kolv::Result<std::shared_ptr<PluginMenu>>
    create(const std::shared_ptr<TWKPlugin>& plugin);
    ~PluginMenu();

private:
    PluginMenu();

    HostMenu menu_;
    std::shared_ptr<UpdateRateMenu> update_rate_menu_;
};

} // namespace twk
