// WatchWindow: finding the records of the names, the list and its three buttons.
#include "twkplugin/src/ui/watch_window.h"

#include "kolv/src/xplane_ui/widgets/button.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/ui/ref_text.h"

#include <algorithm>

namespace twk {

// Shows a watch list as live rows, one for each record that bears a listed name, with buttons that
// edit the list. Each frame, resolve() gathers matching records into found_, show() rebuilds the
// rows if the list's version or the match total changed, and the visible rows are refreshed.
// resolve() has to run before show(), because show() marks the list's version as seen. An edit
// finds the selected row's name in the list, changes the list, saves it and runs the same update
// at once.
WatchWindow::WatchWindow(std::shared_ptr<WatchList> list, std::weak_ptr<ToolWindowHost> host)
    : window_(std::make_shared<kolv::Window>()), list_(std::move(list)), host_(std::move(host)) {}

std::shared_ptr<WatchWindow> WatchWindow::create(std::shared_ptr<WatchList> list,
                                                 const std::weak_ptr<ToolWindowHost>& host) {
    std::shared_ptr<WatchWindow> self(new WatchWindow(std::move(list), host));
    // The buttons end up inside the window this object owns, so a strong pointer in their actions
    // would form a cycle and keep both alive.
    const std::weak_ptr<WatchWindow> weak = self;
    auto context = std::make_shared<ResultLineContext>(ResultLineContext{host, nullptr});
    self->rows_ = std::make_shared<SelectableList<ResultLine>>(context, host_clock(host));
    self->scroll_ = kolv::ScrollContainer::create();
    self->scroll_->set_contents(self->rows_);
    auto bar = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    const auto button = [&](const char* label, std::function<void(WatchWindow&)> act) {
        auto b = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
        b->set_label(label);
        b->set_button_style(kolv::ButtonStyle::Secondary);
        // The list is rebuilt: after the button has let go of the widget tree.
        b->set_action([weak, act = std::move(act)](bool) -> kolv::UIHandlerResponse {
            return kolv::Deferred{[weak, act]() -> kolv::UIHandlerResponse {
                // The action runs after the click has been handled, by which time the window may
                // be gone; then nothing happens.
                if (const auto window = weak.lock())
                    act(*window);
                return kolv::Handled{};
            }};
        });
        bar->add(b, false, false);
    };
    button("Remove", [](WatchWindow& w) { w.remove_selected(); });
    button("Up", [](WatchWindow& w) { w.move_selected(true); });
    button("Down", [](WatchWindow& w) { w.move_selected(false); });
    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    root->add(self->scroll_, true, true);
    root->add(bar, false, true);
    // Rows and scroll container must exist by now, and show() must run before the window is shown,
    // since it fills title_.
    self->resolve();
    self->show();
    show_tool_window(*self->window_, self->title_, root, {400, 240});
    return self;
}

void WatchWindow::resolve() {
    const auto host = host_.lock();
    const auto refs = host ? host->get_refs() : nullptr;
    if (!refs)
        return;
    const auto& records = refs->get_refs();
    if (version_shown_ != list_->version()) {
        // Names came or went: every record is looked at again.
        found_.clear();
        // Even a name without a record gets an empty entry, which marks it as wanted for the scan
        // below.
        for (const std::string& name : list_->names())
            found_[name];
        records_seen_ = 0;
    }
    // Continues where the last call stopped: with 5000 records seen and 3 added since, only 3 are
    // looked at. This relies on new records being appended.
    for (; records_seen_ < records.size(); ++records_seen_) {
        const auto& record = records[records_seen_];
        const auto it = found_.find(std::string(record->get_name()));
        if (it != found_.end())
            it->second.push_back(record);
    }
}

void WatchWindow::show_list(std::shared_ptr<WatchList> list) {
    list_ = std::move(list);
    // Another list may carry the same version number, so the shown version is reset to force a
    // full rescan and rebuild.
    version_shown_ = ~std::uint64_t{0};
    update();
}

void WatchWindow::update() {
    resolve();
    show();
    rows_->update(scroll_->get_client_visible_bounds());
}

void WatchWindow::show() {
    // Between version changes found_ only gains records, so a different total is enough to reveal
    // a new match.
    std::size_t found = 0;
    for (const auto& [name, records] : found_)
        found += records.size();
    if (version_shown_ == list_->version() && found_shown_ == found)
        return;
    version_shown_ = list_->version();
    found_shown_ = found;
    shown_.clear();
    // Rows follow the list's order, which the unordered map does not keep.
    for (const std::string& name : list_->names())
        if (const auto it = found_.find(name); it != found_.end())
            shown_.insert(shown_.end(), it->second.begin(), it->second.end());
    rows_->set_items(shown_);
    std::string title =
        "Watch: " + list_->title() + " (" + std::to_string(list_->names().size()) + ")";
    if (title != title_) {
        title_ = std::move(title);
        window_->set_title(title_);
    }
}

// A row's position is not its name's index: with names a, b, c and no record for a, the first row
// is b, at index 1.
std::optional<std::size_t> WatchWindow::selected_name() const {
    const auto& row = rows_->selected();
    if (!row)
        return std::nullopt;
    const auto& names = list_->names();
    const auto it = std::find(names.begin(), names.end(), row->item()->get_name());
    if (it == names.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - names.begin());
}

void WatchWindow::remove_selected() {
    if (const auto index = selected_name()) {
        list_->remove(*index);
        save();
        update();
    }
}

void WatchWindow::move_selected(bool up) {
    // A move the list refuses is neither saved nor redrawn.
    if (const auto index = selected_name(); index && list_->move(*index, up)) {
        save();
        update();
    }
}

void WatchWindow::save() const {
    if (auto saved = list_->save(); !saved) {
        if (const auto host = host_.lock())
            host->log(kolv::LogLevel::Error, kolv::concat("Failed to save the watch list ",
                                                          list_->file(), ": ", saved.error_text()));
    }
}

} // namespace twk
