// The "Update rate" sub-menu: one check item per rate, exactly one of them checked.
#pragma once

#include "twkplugin/src/menu/menu_item.h"

#include <array>
#include <memory>

namespace twk {

struct UpdateRate {
    const char* label;
    float rate;
};

inline constexpr std::array<UpdateRate, 7> UPDATE_RATES{{{"1 Hz", 1.0f},
                                                         {"2 Hz", 2.0f},
                                                         {"5 Hz", 5.0f},
                                                         {"10 Hz", 10.0f},
                                                         {"20 Hz", 20.0f},
                                                         {"50 Hz", 50.0f},
                                                         {"Full", 0.0f}}};

// The index of the rate nearest to `rate`; on a tie the later item wins.
std::size_t nearest_update_rate(float rate);

class UpdateRateMenu {
public:
    static std::shared_ptr<UpdateRateMenu> create(const std::weak_ptr<TWKPlugin>& plugin,
                                                  HostMenu& parent);
    // Sets the marks from the stored rate.
    void update();

private:
    UpdateRateMenu(std::weak_ptr<TWKPlugin> plugin, HostMenu& parent);

    std::weak_ptr<TWKPlugin> plugin_;
    HostMenu menu_;
};

} // namespace twk
