// CodeWindow: a heading, the code and a copy button for each language.
#include "twkplugin/src/ui/code_window.h"

#include "kolv/src/xplane_ui/widgets/button.h"
#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/ui/result_line.h"

namespace twk {

CodeWindow::CodeWindow(std::shared_ptr<RefRecord> record)
    : window_(std::make_shared<kolv::Window>()), record_(std::move(record)) {}

std::shared_ptr<CodeWindow> CodeWindow::create(std::shared_ptr<RefRecord> record) {
    // The constructor is private, which std::make_shared cannot reach, so the object is made with
    // new and owned at once.
    std::shared_ptr<CodeWindow> self(new CodeWindow(std::move(record)));
    // The buttons hold the window weakly. A shared pointer in an action would let the widget tree
    // keep alive the object that owns its window.
    const std::weak_ptr<CodeWindow> weak = self;
    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    for (const CodeLanguage language : CODE_LANGUAGES) {
        auto heading =
            std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
        auto copy = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
        copy->set_label("Copy");
        copy->set_button_style(kolv::ButtonStyle::Secondary);
        copy->set_action([weak, language](bool) -> kolv::UIHandlerResponse {
            // A click that arrives after the CodeWindow has gone copies nothing but still counts
            // as handled.
            if (const auto window = weak.lock())
                window->copy(language);
            return kolv::Handled{};
        });
        heading->add(details_line(code_language_name(language)), true, false);
        heading->add(copy, false, false);
        root->add(heading, false, true);
        // The text is made once, here; update() does nothing, so the lines stay as they were when
        // the window opened.
        root->add(details_line(code_for(*self->record_, language)), false, true);
    }
    show_tool_window(*self->window_, "Code: " + code_identifier(self->record_->get_name()), root,
                     {420, 420});
    return self;
}

void CodeWindow::copy(CodeLanguage language) const {
    // The code is made again from the record, not taken from the line on display, so it follows
    // the record's writability and array length at the moment of the click.
    copy_text_to_clipboard(code_for(*record_, language), "Failed to copy the code: ");
}

} // namespace twk
