// What the details windows share: the short name for a title, lines cut to a width so that a
// huge name or value cannot blow a window up to the size of its text, and putting one up.
#pragma once

#include "kolv/src/text_measure.h"
#include "kolv/src/xplane_ui/widgets/text.h"
#include "kolv/src/xplane_ui/window.h"
#include "twkcommon/src/search/ref.h"
#include "twkplugin/src/ui/text_fit.h"

#include <memory>
#include <string>
#include <string_view>

namespace twk {

// The part of the name after its last "/", or the whole name when it has none.
std::string_view name_after_last_slash(std::string_view name);

// The widest line a details window shows before it cuts the rest off.
inline constexpr float DETAILS_LINE_WIDTH = 600.0f;

// The text broken at blanks into lines of at most max_width, at most max_lines of them (the last
// one cut with ".." when more was left).
std::string wrap_to_width(std::string_view text, float max_width, std::size_t max_lines,
                          const kolv::TextMeasure& font);

// What the lists and the registry say about the record, as "Units: ...", "Owner: ..." and the
// description, each part present only when known; empty when nothing is known.
struct RefInfoTexts {
    std::string units;
    std::string owner;
    std::string description;
};
RefInfoTexts ref_info_texts(const RefRecord& record);
// The same on one line, parts apart by "  |  ", for the line under a selected row.
std::string ref_info_line(const RefRecord& record);

// Where the record's name was found, in words: "Plug-in Foo (plugins/Foo/lin_x64/Foo.xpl)",
// "Aircraft object objects/panel.obj", "FlyWithLua script Scripts/a.lua", "the simulator's list
// (Resources/plugins/DataRefs.txt)", "the SDK's registry, owned by Foo", ...
std::string found_in_text(const RefRecord& record);

// A text widget with the text cut to DETAILS_LINE_WIDTH.
std::shared_ptr<kolv::TextWidget> details_line(std::string_view text);

// Puts a details window up: the title (kind, then the name after its last "/", cut to a width),
// the widget tree, a first layout, then small and centred, for the layout to grow it to fit.
void show_details_window(kolv::Window& window, std::string_view kind, std::string_view name,
                         std::shared_ptr<kolv::SingleAxisLayoutContainer> root);

// Puts a tool window up: the title, the widget tree, small and centred, for the first layout to
// grow it to fit.
void show_tool_window(kolv::Window& window, std::string_view title,
                      std::shared_ptr<kolv::SingleAxisLayoutContainer> root, kolv::Size size);

// A text widget and the text it shows, so the text is prepared again only when it changes.
class LiveText {
public:
    LiveText() : widget_(std::make_shared<kolv::TextWidget>()) {}
    void set(std::string text) {
        if (text == text_)
            return;
        text_ = std::move(text);
        widget_->set_text(text_);
    }
    const std::string& text() const { return text_; }
    const std::shared_ptr<kolv::TextWidget>& widget() const { return widget_; }

private:
    std::shared_ptr<kolv::TextWidget> widget_;
    std::string text_;
};

} // namespace twk
