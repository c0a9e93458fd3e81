// TWKWindow: what the plug-in needs of every tool window it holds.
#pragma once

#include "kolv/src/xplane_ui/window.h"

#include <memory>

namespace twk {

class TWKWindow {
public:
    virtual ~TWKWindow() = default;
    // The same Window for the tool window's whole life.
    virtual std::shared_ptr<kolv::Window> get_window() const = 0;
    // Refreshes the contents; called once per frame.
    virtual void update() = 0;
};

} // namespace twk
