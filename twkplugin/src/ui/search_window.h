// SearchWindow: search terms, four filter buttons, the live result list and an action bar for
// the selected reference; its title carries the term and the number of matches.
#pragma once

#include "kolv/src/xplane_ui/scroll_container.h"
#include "kolv/src/xplane_ui/widgets/multi_state_button.h"
#include "kolv/src/xplane_ui/widgets/text_field.h"
#include "twkcommon/src/search/searcher.h"
#include "twkplugin/src/ui/dataref_edit_field.h"
#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/ui/result_line.h"
#include "twkplugin/src/ui/selectable_list.h"
#include "twkplugin/src/ui/tool_window.h"
#include "twkplugin/src/watch/snapshot.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace twk {

using ResultList = SelectableList<ResultLine>;

class SearchWindow final : public TWKWindow {
public:
    static constexpr kolv::Size DEFAULT_SIZE{400, 300};
    // The changed-since-snapshot list is worked out again every this many frames while it shows
    // (four times a second at 60 frames): the pass over a large set stays out of most frames.
    static constexpr int SINCE_SNAPSHOT_FRAMES = 15;

    // Searches the host's collection; pref, when given, is a saved layout to restore.
    static std::shared_ptr<SearchWindow> create(const std::weak_ptr<ToolWindowHost>& host,
                                                std::optional<TWKWindowPref> pref = std::nullopt);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    // Searches again if the terms or filters changed, rebuilds the list when the result set
    // changed, and refreshes the rows in view.
    void update() override;
    std::optional<TWKWindowPref> serialize() const override;

    // Shows the action bar for a row, or removes it for none.
    void set_selection_available(const ResultList::RowPtr& row);
    std::shared_ptr<kolv::Widget> make_action_bar(const ResultList::RowPtr& row);
    // Keys the focused widget did not take.
    kolv::UIHandlerResponse keyboard_shortcut_handler(char32_t key, kolv::KeyFlags flags,
                                                      std::uint8_t virtual_key);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_.text(); }
    const SearchParams& params() const { return params_; }
    const std::shared_ptr<SearchResults>& results() const { return results_; }
    // Whether a search takes more frames, the set shown staying until it is over.
    bool searching() const { return searching_ != nullptr; }
    const std::shared_ptr<kolv::TextFieldWidget>& search_field() const { return search_field_; }
    const std::shared_ptr<ResultList>& result_list() const { return result_list_; }
    const std::shared_ptr<kolv::ScrollContainer>& scroll() const { return scroll_; }
    const std::shared_ptr<kolv::SingleAxisLayoutContainer>& layout() const { return layout_; }
    const std::shared_ptr<kolv::MultiStateButtonWidget<bool>>& regex_button() const {
        return regex_button_;
    }
    const std::shared_ptr<kolv::MultiStateButtonWidget<bool>>& case_button() const {
        return case_button_;
    }
    const std::shared_ptr<kolv::MultiStateButtonWidget<ChangeFilterType>>&
    change_filter_button() const {
        return change_filter_button_;
    }
    const std::shared_ptr<kolv::MultiStateButtonWidget<CommandDatarefFilterType>>&
    type_filter_button() const {
        return type_filter_button_;
    }
    const std::shared_ptr<kolv::MultiStateButtonWidget<bool>>& since_button() const {
        return since_button_;
    }
    // Sorts the list by last change, newest first, instead of by name.
    const std::shared_ptr<kolv::MultiStateButtonWidget<bool>>& newest_button() const {
        return newest_button_;
    }
    // Keeps the current value of every record of the result set, for the list of what changed.
    void take_snapshot();
    // The value text a row shows before its live one while the list shows what changed since the
    // snapshot; none otherwise.
    std::optional<std::string> old_text(const RefRecord& record) const;

private:
    explicit SearchWindow(std::weak_ptr<ToolWindowHost> host);

    void search_again();
    // Takes the next step of the search that goes on; shows its set once it is over.
    void search_on();
    SearchBudget search_budget() const;
    void rebuild();
    // Every frame while the list shows what changed or the newest first: the pass runs again
    // once its period is over.
    void refresh_changed();
    // Shows the records, newest change first when that order is on.
    void show(std::span<const std::shared_ptr<RefRecord>> records);
    void show_rows(std::span<const std::shared_ptr<RefRecord>> records);
    // The term and the count, cut to the window's width.
    void set_title();
    // The line below the filter bar: why a pattern is refused or that nothing matches; none
    // for an empty text.
    void set_message(const std::string& text);
    void copy_selected(bool value) const;
    kolv::UIHandlerResponse open_selected() const;

    std::shared_ptr<kolv::Window> window_;
    std::weak_ptr<SearchWindow> self_ref_;
    std::weak_ptr<ToolWindowHost> host_;
    std::shared_ptr<RefRecords> refs_;
    // The set shown, and the search that goes on for the text typed since, if any.
    std::shared_ptr<SearchResults> results_;
    std::shared_ptr<SearchResults> searching_;
    std::optional<TimePoint> results_last_updated_;
    SearchParams params_;
    std::shared_ptr<kolv::TextFieldWidget> search_field_;
    std::shared_ptr<kolv::MultiStateButtonWidget<bool>> regex_button_;
    std::shared_ptr<kolv::MultiStateButtonWidget<bool>> case_button_;
    std::shared_ptr<kolv::MultiStateButtonWidget<ChangeFilterType>> change_filter_button_;
    std::shared_ptr<kolv::MultiStateButtonWidget<CommandDatarefFilterType>> type_filter_button_;
    std::shared_ptr<kolv::MultiStateButtonWidget<bool>> since_button_;
    std::shared_ptr<kolv::MultiStateButtonWidget<bool>> newest_button_;
    // The records shown, in the newest-first order, while that order is on.
    std::vector<std::shared_ptr<RefRecord>> newest_;
    std::vector<std::shared_ptr<RefRecord>> newest_scratch_;
    std::shared_ptr<const Snapshot> snapshot_;
    // The records that differ from the snapshot, as the list last showed them.
    std::vector<std::shared_ptr<RefRecord>> changed_;
    std::vector<std::shared_ptr<RefRecord>> changed_scratch_;
    int frames_since_changed_pass_ = 0;
    // The list is rebuilt at the next update, whatever the set's time.
    bool rebuild_due_ = false;
    std::shared_ptr<ResultList> result_list_;
    std::shared_ptr<kolv::ScrollContainer> scroll_;
    std::shared_ptr<kolv::SingleAxisLayoutContainer> layout_;
    std::shared_ptr<kolv::SingleAxisLayoutContainer> top_;
    LiveText message_;
    // The row the action bar was made for, and the bar's inline editor if it has one.
    ResultList::RowPtr bar_row_;
    std::shared_ptr<DatarefEditField> bar_editor_;
    // Whether the bar's dataref was there when the bar was made: one withdrawn by its
    // publisher offers no copy, recording or editing until it comes back.
    bool bar_available_ = true;
    std::string title_ = "Search";
    // What the title was made from: the count shown and the window's width.
    std::size_t title_count_ = 0;
    std::uint32_t title_width_ = 0;
    bool params_changed_ = true;
};

} // namespace twk
