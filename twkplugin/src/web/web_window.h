// The "Web access" window: where the server listens, the local network's token, or why it could
// not start.
#pragma once

#include "twkplugin/src/ui/tool_window.h"

#include <functional>
#include <string>

namespace kolv {
class TextWidget;
}

namespace twk {

class WebWindow final : public TWKWindow {
public:
    // The text is asked for again every frame, so the window follows the server.
    static std::shared_ptr<WebWindow> create(std::function<std::string()> text);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override;

private:
    WebWindow(std::shared_ptr<kolv::Window> window, std::shared_ptr<kolv::TextWidget> text,
              std::function<std::string()> source);

    std::shared_ptr<kolv::Window> window_;
    std::shared_ptr<kolv::TextWidget> text_;
    std::function<std::string()> source_;
    std::string shown_;
};

} // namespace twk
