// FrozenValuesWindow: every value a freeze holds, so that none is forgotten, and a way to end
// them all.
#pragma once

#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/ui/tool_window.h"
#include "twkplugin/src/watch/freezes.h"

#include <memory>
#include <string>

namespace twk {

class FrozenValuesWindow final : public TWKWindow {
public:
    // At most this many freezes are listed by name; the rest are counted.
    static constexpr std::size_t MAX_LISTED = 50;

    static std::shared_ptr<FrozenValuesWindow> create(std::weak_ptr<Freezes> freezes);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override;

    // One line a freeze: the name and what its dataref window says of it.
    static std::string list_text(const Freezes& freezes);
    const std::string& text() const { return text_.text(); }

private:
    explicit FrozenValuesWindow(std::weak_ptr<Freezes> freezes);

    std::shared_ptr<kolv::Window> window_;
    std::weak_ptr<Freezes> freezes_;
    LiveText text_;
};

} // namespace twk
