// CommandWindow: one command's name, source, state and time since its last activation, with
// buttons that trigger it once or hold it for as long as the mouse button is down.
#pragma once

#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/ui/tool_window.h"

#include <functional>
#include <memory>
#include <string>

namespace twk {

// A command held from a window: begun at most once, ended at most once, and ended when it is
// dropped, so no hold outlives the window that started it.
class CommandHold {
public:
    explicit CommandHold(std::shared_ptr<RefRecord> command) : command_(std::move(command)) {}
    ~CommandHold() { end(); }
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

    void begin();
    void end();
    bool held() const { return held_; }

private:
    std::shared_ptr<RefRecord> command_;
    bool held_ = false;
};

// The action of a press-and-hold button over a hold: begins it on press and ends it on release,
// both deferred. The action keeps the hold, never the window.
std::function<kolv::UIHandlerResponse(bool)> hold_button_action(std::shared_ptr<CommandHold> hold);

class CommandWindow final : public TWKWindow {
public:
    static std::shared_ptr<CommandWindow> create(std::shared_ptr<RefRecord> command,
                                                 std::weak_ptr<ToolWindowHost> host);
    // Ends a hold still under way.
    ~CommandWindow() override;

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override;

    const std::shared_ptr<RefRecord>& command() const { return command_; }
    const CommandHold& hold() const { return *hold_; }
    const std::string& activated_text() const { return activated_text_.text(); }
    const std::string& last_activated_text() const { return last_activated_text_.text(); }

private:
    CommandWindow(std::shared_ptr<RefRecord> command, std::weak_ptr<ToolWindowHost> host);

    std::shared_ptr<kolv::Window> window_;
    std::shared_ptr<RefRecord> command_;
    std::weak_ptr<ToolWindowHost> host_;
    std::shared_ptr<CommandHold> hold_;
    LiveText activated_text_;
    LiveText last_activated_text_;
};

} // namespace twk
