// FrozenValuesWindow: its list of freezes and the button that ends them.
#include "twkplugin/src/ui/frozen_values_window.h"

#include "kolv/src/xplane_ui/widgets/button.h"

namespace twk {

// The window lists the active freezes as text and offers one button that ends them all. The
// freezes belong to someone else and are held weakly, so both the button and update first check
// that they still exist. Each update rebuilds the whole text from them.
FrozenValuesWindow::FrozenValuesWindow(std::weak_ptr<Freezes> freezes)
    : window_(std::make_shared<kolv::Window>()), freezes_(std::move(freezes)) {}

std::shared_ptr<FrozenValuesWindow> FrozenValuesWindow::create(std::weak_ptr<Freezes> freezes) {
    std::shared_ptr<FrozenValuesWindow> self(new FrozenValuesWindow(std::move(freezes)));
    auto end_all = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
    end_all->set_label("Unfreeze all");
    end_all->set_button_style(kolv::ButtonStyle::Secondary);
    // The click does not touch the text itself; the list changes at the next update.
    end_all->set_action([weak = self->freezes_](bool) -> kolv::UIHandlerResponse {
        if (const auto freezes = weak.lock())
            freezes->clear();
        return kolv::Handled{};
    });
    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    root->add(self->text_.widget(), false, true);
    root->add(end_all, false, false);
    // Fills the text before the window is shown, so it does not open empty.
    self->update();
    show_tool_window(*self->window_, "Frozen values", root, {300, 100});
    return self;
}

std::string FrozenValuesWindow::list_text(const Freezes& freezes) {
    const auto active = freezes.active();
    if (active.empty())
        return "No values are frozen.";
    std::string text;
    // With 52 active freezes, 50 lines are written and "... and 2 more" follows.
    for (std::size_t i = 0; i < active.size() && i < MAX_LISTED; ++i) {
        if (i > 0)
            text += '\n';
        // A huge name or array value must not blow the window up to the size of its text.
        text += clip_to_width(std::string(active[i]->record->get_name()) + " = " +
                                  value_display_string(active[i]->held) + ": " +
                                  Freezes::status_text(*active[i]),
                              DETAILS_LINE_WIDTH, kolv::MAIN_FONT);
    }
    if (active.size() > MAX_LISTED)
        text += "\n... and " + std::to_string(active.size() - MAX_LISTED) + " more";
    return text;
}

void FrozenValuesWindow::update() {
    // Once the freezes are gone, the window reads the same as with an empty list.
    const auto freezes = freezes_.lock();
    text_.set(freezes ? list_text(*freezes) : "No values are frozen.");
}

} // namespace twk
