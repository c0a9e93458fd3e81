// CommandWindow: building it, its two buttons, and the two lines it keeps current.
#include "twkplugin/src/ui/command_window.h"

#include "kolv/src/xplane_ui/widgets/button.h"
#include "kolv/src/xplane_ui/widgets/horizontal_bar.h"
#include "twkplugin/src/ui/ref_text.h"

#include <chrono>
#include <string>

namespace twk {

void CommandHold::begin() {
    // A second press without a release (a host that lost the release) must not stack holds.
    if (held_)
        return;
    // Set before the action runs, so that a begin() reached from within the action finds the
    // command held and returns.
    held_ = true;
    command_->get_value().get_command_begin_action()();
}

void CommandHold::end() {
    // Button release, the window's destructor and the hold's own destructor can all come here;
    // only the first call after a begin() ends the command.
    if (!held_)
        return;
    held_ = false;
    command_->get_value().get_command_end_action()();
}

// hold_ is built from command_, which works because command_ is declared before it: members are
// initialised in the order of their declaration, not of this list.
CommandWindow::CommandWindow(std::shared_ptr<RefRecord> command, std::weak_ptr<ToolWindowHost> host)
    : window_(std::make_shared<kolv::Window>()), command_(std::move(command)),
      host_(std::move(host)), hold_(std::make_shared<CommandHold>(command_)) {}

// The hold is ended here and not left to its own destructor, because the button's action shares it
// and may outlive this window. The command would otherwise stay held until the last copy is
// dropped.
CommandWindow::~CommandWindow() {
    if (!hold_->held())
        return;
    // The host is needed only for the log line; the hold ends with or without it.
    if (const auto host = host_.lock())
        host->log(kolv::LogLevel::Debug, "Ending " + std::string(command_->get_name()) +
                                             ": its window went away while it was held");
    hold_->end();
}

std::function<kolv::UIHandlerResponse(bool)> hold_button_action(std::shared_ptr<CommandHold> hold) {
    return [hold = std::move(hold)](bool down) -> kolv::UIHandlerResponse {
        // The deferred part takes its own copy of the hold, so it stays valid if the button and
        // window go first. Should a press run only after the window has gone, the hold's
        // destructor ends it when that last copy is dropped.
        return kolv::Deferred{[hold, down]() -> kolv::UIHandlerResponse {
            if (down)
                hold->begin();
            else
                hold->end();
            return kolv::Handled{};
        }};
    };
}

std::shared_ptr<CommandWindow> CommandWindow::create(std::shared_ptr<RefRecord> command,
                                                     std::weak_ptr<ToolWindowHost> host) {
    std::shared_ptr<CommandWindow> self(new CommandWindow(std::move(command), std::move(host)));
    const RefRecord& record = *self->command_;
    auto press = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::PressAndHold);
    press->set_label("Command press");
    press->set_action(hold_button_action(self->hold_));
    auto once = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
    once->set_label("Command once");
    // The action keeps the record and not the window, so the button does not extend the window's
    // life, and a deferred click still has its command.
    once->set_action([command = self->command_](bool) -> kolv::UIHandlerResponse {
        return kolv::Deferred{[command]() -> kolv::UIHandlerResponse {
            command->get_value().get_command_once_action()();
            return kolv::Handled{};
        }};
    });
    // Placeholders until the first update() fills in the real state.
    self->activated_text_.set("Is activated: ?");
    self->last_activated_text_.set("Never activated");

    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    root->add(details_line(record.get_name()), false, true);
    root->add(details_line("Found in: " + found_in_text(record)), false, true);
    root->add(self->activated_text_.widget(), false, true);
    root->add(self->last_activated_text_.widget(), false, true);
    root->add(std::make_shared<kolv::HorizontalBar>(), false, true);
    root->add(press, false, true);
    root->add(once, false, true);

    show_details_window(*self->window_, "Command: ", record.get_name(), root);
    return self;
}

void CommandWindow::update() {
    // Both lines are prepared again only when their text changes: the state at each change,
    // the time once a second.
    if (const auto* command = command_->get_value().as_command())
        activated_text_.set(std::string("Is activated: ") + (command->active ? "Yes" : "No"));
    const auto host = host_.lock();
    // Measured with the host's clock while there is a host, otherwise with the plain one. An empty
    // result means no activation has been seen.
    const auto since = command_->time_since_update(host ? host->now() : Clock::now());
    last_activated_text_.set(
        since
            ? "Last activated: " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*since).count()) +
                  "s ago"
            : "Never activated");
}

} // namespace twk
