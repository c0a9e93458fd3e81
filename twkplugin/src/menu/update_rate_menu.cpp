// Choosing how often live values are read.
#include "twkplugin/src/menu/update_rate_menu.h"

#include "twkplugin/src/plugin.h"
#include "twkplugin/src/prefs.h"

#include <cmath>

namespace twk {

namespace {

class UpdateRateAction : public CheckAction {
public:
    UpdateRateAction(std::weak_ptr<TWKPlugin> plugin, std::weak_ptr<UpdateRateMenu> menu,
                     float rate)
        : plugin_(std::move(plugin)), menu_(std::move(menu)), rate_(rate) {}

    // The passed state is ignored: clicking the item already marked would otherwise clear it. The
    // rate is stored first because update() sets the marks from the preference.
    void check(bool) override {
        auto plugin = plugin_.lock();
        if (!plugin)
            return;
        plugin->set_update_rate(rate_);
        if (auto menu = menu_.lock())
            menu->update();
    }

private:
    std::weak_ptr<TWKPlugin> plugin_;
    std::weak_ptr<UpdateRateMenu> menu_;
    float rate_;
};

} // namespace

std::size_t nearest_update_rate(float rate) {
    std::size_t best = 0;
    float best_distance = INFINITY;
    for (std::size_t i = 0; i < UPDATE_RATES.size(); ++i) {
        const float distance = std::fabs(UPDATE_RATES[i].rate - rate);
        // With <= a later equal distance replaces an earlier one: 0.5 is 0.5 away from both 1 Hz
        // and Full (0), and Full at index 6 wins. A NaN rate passes no comparison and leaves index
        // 0.
        if (distance <= best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

UpdateRateMenu::UpdateRateMenu(std::weak_ptr<TWKPlugin> plugin, HostMenu& parent)
    : plugin_(std::move(plugin)), menu_("Update rate", &parent) {}

std::shared_ptr<UpdateRateMenu> UpdateRateMenu::create(const std::weak_ptr<TWKPlugin>& plugin,
                                                       HostMenu& parent) {
    std::shared_ptr<UpdateRateMenu> menu(new UpdateRateMenu(plugin, parent));
    // update() addresses items by position, so they must be added in the order of UPDATE_RATES
    // with nothing between.
    for (const UpdateRate& rate : UPDATE_RATES)
        menu->menu_.add_check(rate.label, false,
                              std::make_unique<UpdateRateAction>(plugin, menu, rate.rate));
    menu->update();
    return menu;
}

void UpdateRateMenu::update() {
    auto plugin = plugin_.lock();
    if (!plugin)
        return;
    // A stored rate missing from the table marks its nearest neighbour: 30 is 10 from 20 Hz and 20
    // from 50 Hz, so 20 Hz is marked while the preference stays 30.
    const float chosen = UPDATE_RATES[nearest_update_rate(plugin->prefs().update_rate)].rate;
    for (std::size_t i = 0; i < UPDATE_RATES.size(); ++i)
        menu_.set_checked(static_cast<int>(i), UPDATE_RATES[i].rate == chosen);
}

} // namespace twk
