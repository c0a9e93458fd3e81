// The "Web access" window.
#include "twkplugin/src/web/web_window.h"

#include "kolv/src/xplane_ui/widgets/text.h"
#include "twkplugin/src/ui/about_window.h"

namespace twk {

WebWindow::WebWindow(std::shared_ptr<kolv::Window> window, std::shared_ptr<kolv::TextWidget> text,
                     std::function<std::string()> source)
    : window_(std::move(window)), text_(std::move(text)), source_(std::move(source)) {}

std::shared_ptr<WebWindow> WebWindow::create(std::function<std::string()> source) {
    auto window = std::make_shared<kolv::Window>();
    auto text = std::make_shared<kolv::TextWidget>();
    window->set_title("Web access");
    window->set_top_level_widget(text_with_margin(text));
    window->set_window_size(300, 100);
    window->set_window_centered();
    // The constructor is private, so std::make_shared cannot reach it. The window already shares
    // the text widget, which is why text can be moved here.
    std::shared_ptr<WebWindow> made(
        new WebWindow(std::move(window), std::move(text), std::move(source)));
    // Fills in the text before the caller gets the window.
    made->update();
    return made;
}

void WebWindow::update() {
    std::string now = source_();
    // The source is asked on each call, but the widget is touched only when the text differs from
    // what it shows.
    if (now == shown_)
        return;
    shown_ = std::move(now);
    text_->set_text(shown_);
}

} // namespace twk
