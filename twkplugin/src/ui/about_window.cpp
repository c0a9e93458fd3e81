// AboutWindow: building its text and window.
#include "twkplugin/src/ui/about_window.h"

#include "kolv/src/xplane_ui/widgets/spacer.h"
#include "kolv/src/xplane_ui/widgets/text.h"
#include "twkplugin/src/about.h"

#include <string>

namespace twk {

std::string AboutWindow::about_text() {
    return std::string("Tarnwick\n\nVersion ") + TWK_VERSION + "\nBy " + TWK_AUTHOR + "\n" +
           TWK_URL;
}

std::shared_ptr<kolv::SingleAxisLayoutContainer>
text_with_margin(std::shared_ptr<kolv::Widget> text) {
    // Empty spacers on every side of the text: the containers' gaps between children become
    // its margin.
    auto row = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    row->add(std::make_shared<kolv::SpacerWidget>(), false, false);
    row->add(std::move(text), false, false);
    row->add(std::make_shared<kolv::SpacerWidget>(), false, false);
    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    root->add(std::make_shared<kolv::SpacerWidget>(), false, false);
    root->add(row, false, false);
    root->add(std::make_shared<kolv::SpacerWidget>(), false, false);
    return root;
}

std::shared_ptr<AboutWindow> AboutWindow::create() {
    auto window = std::make_shared<kolv::Window>();
    auto text = std::make_shared<kolv::TextWidget>();
    text->set_text(about_text());
    window->set_title("About Tarnwick");
    window->set_top_level_widget(text_with_margin(text));
    // Small to start with; the first layout pass grows it to fit the text.
    window->set_window_size(200, 100);
    window->set_window_centered();
    return std::shared_ptr<AboutWindow>(new AboutWindow(std::move(window)));
}

} // namespace twk
