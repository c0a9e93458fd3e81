// AboutWindow: the product name, version and credits in a window of their own.
#pragma once

#include "twkplugin/src/ui/tool_window.h"

namespace twk {

// The widget tree of a window that shows one text with a margin on every side.
std::shared_ptr<kolv::SingleAxisLayoutContainer>
text_with_margin(std::shared_ptr<kolv::Widget> text);

class AboutWindow final : public TWKWindow {
public:
    static std::shared_ptr<AboutWindow> create();

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override {}

    // The text shown, line by line.
    static std::string about_text();

private:
    explicit AboutWindow(std::shared_ptr<kolv::Window> window) : window_(std::move(window)) {}

    std::shared_ptr<kolv::Window> window_;
};

} // namespace twk
