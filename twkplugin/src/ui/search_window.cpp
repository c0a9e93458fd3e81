// SearchWindow: building the widget tree, searching, rebuilding the list, the action bar, the
// shortcuts and the saved layout.
#include "twkplugin/src/ui/search_window.h"

#include "kolv/src/sim/screen.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplane_ui/widgets/button.h"
#include "kolv/src/xplane_ui/widgets/spacer.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/ui/command_window.h"
#include "twkplugin/src/ui/recording_window.h"
#include "twkplugin/src/ui/ref_text.h"

#include <algorithm>
#include <array>

namespace twk {

namespace {

namespace sim = kolv::sim;

// The title keeps its count in view however long the term: the term is cut, with "...", to what
// a title bar of the window's width shows. The host's title font is not ours to measure, so every
// byte is taken at the width of the widest host font we know.
constexpr std::uint32_t TITLE_BYTE_WIDTH = 12;
// The close box and the title bar's margins.
constexpr std::uint32_t TITLE_RESERVED_WIDTH = 40;

// The budget is counted in bytes, not characters or pixels. At a width of 340 the room is (340 -
// 40) / 12 = 25 bytes. With the count "12" the tail takes 5, so a term of up to 20 bytes stays
// whole, and a longer one keeps 17 bytes followed by "..." and the tail, 25 again.
std::string window_title(std::string_view term, std::string_view count, std::uint32_t width) {
    const std::string tail = " (" + std::string(count) + ")";
    // The widths are unsigned, so a window narrower than the reserved part must give 0 here
    // instead of wrapping round to a huge room.
    const std::size_t room =
        (width > TITLE_RESERVED_WIDTH ? width - TITLE_RESERVED_WIDTH : 0) / TITLE_BYTE_WIDTH;
    const std::string_view cut = "...";
    if (term.size() + tail.size() <= room)
        return std::string(term) + tail;
    // The same guard against unsigned wrap. When not even the dots and the tail fit, the term is
    // dropped altogether and the title becomes "... (12)", which may exceed the room: the count is
    // never cut.
    const std::size_t keep = room > tail.size() + cut.size() ? room - tail.size() - cut.size() : 0;
    return std::string(kolv::utf8_prefix(term, keep)) + std::string(cut) + tail;
}

constexpr kolv::Size FILTER_BUTTON_SIZE{25, 0};
constexpr kolv::Size TYPE_BUTTON_SIZE{32, 0};
constexpr kolv::Size ACTION_BUTTON_SIZE{90, 0};

// Callers list the neutral state (false or All) first and give it the Secondary style, so that a
// Primary button shows at a glance that something is switched on.
template <class V>
std::shared_ptr<kolv::MultiStateButtonWidget<V>>
filter_button(std::vector<kolv::ButtonState<V>> states, kolv::Size minimum) {
    auto button = std::make_shared<kolv::MultiStateButtonWidget<V>>();
    button->set_states(std::move(states));
    button->set_minimum_size(minimum);
    return button;
}

std::shared_ptr<kolv::ButtonWidget> action_button(std::string_view label, kolv::ButtonStyle style,
                                                  kolv::ButtonWidget::Action action,
                                                  kolv::ButtonKind kind = kolv::ButtonKind::Push) {
    auto button = std::make_shared<kolv::ButtonWidget>(kind);
    button->set_label(label);
    button->set_button_style(style);
    button->set_minimum_size(ACTION_BUTTON_SIZE);
    button->set_action(std::move(action));
    return button;
}

std::shared_ptr<kolv::SpacerWidget> spacer() {
    return std::make_shared<kolv::SpacerWidget>();
}

// The value after value in cycle, wrapping round; the first for a value not in it.
template <class V, std::size_t N> V next_in_cycle(V value, const std::array<V, N>& cycle) {
    // The cycle must not be empty, since front() is the answer for both the last value and an
    // unknown one. With All, AllChanges, BigChanges, the value after BigChanges is All.
    const auto it = std::find(cycle.begin(), cycle.end(), value);
    return it == cycle.end() || std::next(it) == cycle.end() ? cycle.front() : *std::next(it);
}

} // namespace

// Widgets and callbacks are left to create(), because they need a weak pointer to this object, and
// there is none until a shared_ptr owns it.
SearchWindow::SearchWindow(std::weak_ptr<ToolWindowHost> host)
    : window_(std::make_shared<kolv::Window>()), host_(std::move(host)) {}

// Builds in the order the parts depend on each other: records, an empty result set, list, fields
// and buttons, layout, and last the window with its saved state. A host that is already gone still
// gives a working window, with no records in it.
std::shared_ptr<SearchWindow> SearchWindow::create(const std::weak_ptr<ToolWindowHost>& host,
                                                   std::optional<TWKWindowPref> pref) {
    std::shared_ptr<SearchWindow> self(new SearchWindow(host));
    self->self_ref_ = self;
    // Callbacks hold this weak pointer, not self: the window owns the widgets and the widgets own
    // their callbacks, so a strong pointer in one of them would keep the window alive for good.
    const std::weak_ptr<SearchWindow> weak = self;
    const auto owner = host.lock();
    // From here on refs_ is not null, which search_again() and the "Load value" button rely on;
    // without a host or its records an empty collection stands in.
    self->refs_ = owner ? owner->get_refs() : nullptr;
    if (!self->refs_)
        self->refs_ = std::make_shared<RefRecords>();

    // Searched at the first update; until then the set is empty.
    self->results_ =
        SearchResults::create(self->params_, std::span<const std::shared_ptr<RefRecord>>());
    // Only a flag is set, so several edits between two updates cost one search. The next update()
    // reads all the widgets afresh.
    const auto changed = [weak] {
        if (const auto window = weak.lock())
            window->params_changed_ = true;
    };

    // The context is filled in before the list gets it, as rows see it as const.
    auto context = std::make_shared<ResultLineContext>(ResultLineContext{host, nullptr});
    context->old_text = [weak](const RefRecord& record) -> std::optional<std::string> {
        const auto window = weak.lock();
        return window ? window->old_text(record) : std::nullopt;
    };
    // Rows are timed by the host's clock while there is a host, and by Clock only after it has
    // gone.
    self->result_list_ = std::make_shared<ResultList>(context, [host]() {
        const auto owner = host.lock();
        return owner ? owner->now() : Clock::now();
    });
    self->result_list_->set_selection_change_action(
        [weak](const ResultList::RowPtr&,
               const ResultList::RowPtr& row) -> kolv::UIHandlerResponse {
            if (weak.expired())
                return kolv::Handled{};
            // The bar is swapped in a deferred step because set_selection_available() removes and
            // adds children of the layout that holds this very list, which should not happen
            // inside the list's own handler. The row is captured by value so that it outlives the
            // wait.
            return kolv::Deferred{[weak, row]() -> kolv::UIHandlerResponse {
                if (const auto window = weak.lock())
                    window->set_selection_available(row);
                return kolv::Handled{};
            }};
        });
    self->scroll_ = kolv::ScrollContainer::create();
    self->scroll_->set_contents(self->result_list_);

    self->search_field_ = std::make_shared<kolv::TextFieldWidget>();
    self->search_field_->set_placeholder("Search terms");
    self->search_field_->set_minimum_size({80, 0});
    const auto edited = [changed]() -> kolv::UIHandlerResponse {
        changed();
        return kolv::Handled{};
    };
    self->search_field_->set_type_action(edited);
    // Submitting does the same as typing, so Enter repeats the search even when the text has not
    // changed.
    self->search_field_->set_submit_action(edited);
    // Up and Down must get past the field, or keyboard_shortcut_handler() could not use them to
    // move between field and list.
    self->search_field_->set_leaves_up_and_down(true);

    using B = kolv::ButtonStyle;
    self->regex_button_ = filter_button<bool>(
        {{false, ".*", B::Secondary}, {true, ".*", B::Primary}}, FILTER_BUTTON_SIZE);
    self->case_button_ = filter_button<bool>(
        {{false, "Aa", B::Secondary}, {true, "AA", B::Primary}}, FILTER_BUTTON_SIZE);
    self->change_filter_button_ =
        filter_button<ChangeFilterType>({{ChangeFilterType::All, "Ch", B::Secondary},
                                         {ChangeFilterType::AllChanges, "ch", B::Primary},
                                         {ChangeFilterType::BigChanges, "CH", B::Primary}},
                                        FILTER_BUTTON_SIZE);
    self->type_filter_button_ = filter_button<CommandDatarefFilterType>(
        {{CommandDatarefFilterType::All, "all", B::Secondary},
         {CommandDatarefFilterType::Dataref, "dat", B::Primary},
         {CommandDatarefFilterType::Command, "com", B::Primary}},
        TYPE_BUTTON_SIZE);
    // The filter buttons' labels are no words: each says what it does when the pointer rests
    // on it.
    self->regex_button_->set_tooltip("Terms are regular expressions (Ctrl+Alt+R)");
    self->case_button_->set_tooltip("Upper and lower case must match (Ctrl+Alt+I)");
    self->change_filter_button_->set_tooltip(
        "All names / changed in 10 s / changed a lot (Ctrl+Alt+C)");
    self->type_filter_button_->set_tooltip(
        "Datarefs and commands / datarefs / commands (Ctrl+Alt+S)");
    // The new value is ignored in these four actions, as search_again() takes it from the button
    // itself.
    self->regex_button_->set_action([changed](bool) { changed(); });
    self->case_button_->set_action([changed](bool) { changed(); });
    self->change_filter_button_->set_action([changed](ChangeFilterType) { changed(); });
    self->type_filter_button_->set_action([changed](CommandDatarefFilterType) { changed(); });
    // One button: a click keeps a snapshot and shows what changed since; the next shows all.
    self->since_button_ = filter_button<bool>(
        {{false, "Snapshot", B::Secondary}, {true, "Changed", B::Primary}}, FILTER_BUTTON_SIZE);
    // Each switch to "Changed" replaces the earlier snapshot. Switching back leaves it in place
    // but unused, since its readers check the button as well.
    self->since_button_->set_action([weak](bool on) {
        const auto window = weak.lock();
        if (!window)
            return;
        if (on)
            window->take_snapshot();
        window->rebuild_due_ = true;
    });
    self->newest_button_ = filter_button<bool>(
        {{false, "Az", B::Secondary}, {true, "Nw", B::Primary}}, FILTER_BUTTON_SIZE);
    // The order changes but not the set of records, so a rebuild is enough and no search is
    // started.
    self->newest_button_->set_action([weak](bool) {
        if (const auto window = weak.lock())
            window->rebuild_due_ = true;
    });
    auto bar = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    bar->add(self->search_field_, true, false);
    bar->add(self->regex_button_, false, false);
    bar->add(self->case_button_, false, false);
    bar->add(self->change_filter_button_, false, false);
    bar->add(self->type_filter_button_, false, false);
    bar->add(self->newest_button_, false, false);
    bar->add(self->since_button_, false, false);
    // The filter bar, with the message line below it while there is one.
    self->top_ = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    // The bar must stay the one permanent child of top_: set_message() takes a second child to be
    // the message line and removes it with pop().
    self->top_->add(bar, false, true);
    self->layout_ = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    self->layout_->add(self->top_, false, true);
    // These two are the permanent children of layout_. A third is the selected row's bar, which
    // set_selection_available() recognises by the count alone, so adding another widget here means
    // changing that test too.
    self->layout_->add(self->scroll_, true, true);

    kolv::Window& window = *self->window_;
    window.set_title(self->title_);
    window.set_top_level_widget(self->layout_);
    window.set_window_size(DEFAULT_SIZE.width, DEFAULT_SIZE.height);
    window.set_window_centered();
    // Saved settings go into the widgets and not into params_, which search_again() fills from
    // them. The snapshot and the newest-first order are not part of the saved state.
    if (pref) {
        self->search_field_->set_contents(pref->search_term);
        self->case_button_->set_value(pref->case_sensitive);
        self->regex_button_->set_value(pref->regex);
        self->change_filter_button_->set_value(pref->change_filter);
        self->type_filter_button_->set_value(pref->datarefs_commands);
        // The saved bounds come from an earlier session, whose monitors may have been arranged
        // differently, so they are fitted to the monitors present now. This comes after the
        // default size and centring so that it overrides them.
        window.set_bounds(
            on_one_monitor({pref->pos_left, pref->pos_top, pref->pos_right, pref->pos_bottom},
                           kolv::host_monitor_bounds(), DEFAULT_SIZE));
    }
    // After the window object is gone the key is reported as not handled, so it is not swallowed.
    window.set_keyboard_handler([weak](char32_t key, kolv::KeyFlags flags,
                                       std::uint8_t virtual_key) -> kolv::UIHandlerResponse {
        if (const auto window = weak.lock())
            return window->keyboard_shortcut_handler(key, flags, virtual_key);
        return kolv::NotHandled{};
    });
    // Typing goes to the search of a window the user opens, not to the simulator. A window
    // restored at start leaves the keyboard where it is until the user clicks into it.
    if (!pref)
        window.set_keyboard_focus_to_widget(self->search_field_);
    return self;
}

// The steps depend on their order: the search state is settled first, then the rows, then the
// title and the list's drawing, then the bar. A changed setting takes precedence over a search
// still running, which it replaces.
void SearchWindow::update() {
    if (params_changed_)
        search_again();
    else if (searching_)
        search_on();
    if (results_->get_last_updated() != results_last_updated_ || rebuild_due_)
        rebuild();
    else
        refresh_changed();
    // The title is cut to the window's width, so a resized window needs it made again. set_title()
    // records the width it used, which keeps this from repeating on every update.
    if (window_->get_window_bounds().width() != title_width_)
        set_title();
    result_list_->update(scroll_->get_client_visible_bounds());
    // Which buttons are enabled, and whether there is an edit field, is decided when the bar is
    // built, so a change of availability rebuilds it whole. make_action_bar() stores the new
    // state, so this runs once per change.
    if (bar_row_ && bar_row_->item()->available() != bar_available_)
        set_selection_available(bar_row_);
    // Comes after the possible rebuild above, so that the field updated is the one now in the bar.
    if (bar_editor_)
        bar_editor_->update();
}

// The widgets are the source and params_ the copy. A search that finishes within the budget
// replaces results_ at once; otherwise it waits in searching_ and search_on() carries it further
// on later updates.
void SearchWindow::search_again() {
    params_changed_ = false;
    params_.case_sensitive = case_button_->value();
    params_.regex = regex_button_->value();
    params_.change_filter = change_filter_button_->value();
    params_.datarefs_commands = type_filter_button_->value();
    // The term is set after the flags it is to be read under, and invalid_regex is looked at only
    // after this call.
    params_.set_search_terms(search_field_->get_contents());
    // A term the engine rejects leaves every record in the set; the field says why.
    search_field_->set_invalid(params_.invalid_regex);
    // A newer text drops the search that went on for an older one.
    auto results = SearchResults::start(params_, refs_->get_sorted_refs(), search_budget());
    refs_->add_search_results(results);
    if (!results->searching()) {
        // An older search left here would finish later and put its outdated set over this one.
        searching_.reset();
        results_ = std::move(results);
        return;
    }
    // The set shown stays, live, until the new one is complete.
    searching_ = std::move(results);
    set_title();
    set_message("Searching...");
}

// Does one budgeted step per update, so a long search is spread over many updates instead of
// holding up one of them.
void SearchWindow::search_on() {
    if (!searching_->step(search_budget()))
        return;
    results_ = std::move(searching_);
    // Must be empty before the rebuild that follows in the same update, because set_title() and
    // show_rows() take a non-empty searching_ to mean that the search is still going on.
    searching_.reset();
    // Shown whatever its time, so that the title and the message line say what it holds.
    rebuild_due_ = true;
}

SearchBudget SearchWindow::search_budget() const {
    const auto owner = host_.lock();
    return owner ? owner->search_budget() : FRAME_SEARCH_BUDGET;
}

// With "Changed" on, the rows come from the snapshot and not from results_, so the records
// compared stay those held when the snapshot was taken, whatever is searched for afterwards.
void SearchWindow::rebuild() {
    rebuild_due_ = false;
    results_last_updated_ = results_->get_last_updated();
    if (since_button_->value() && snapshot_) {
        changed_.clear();
        snapshot_->changed(changed_);
        // The list is fresh now, so refresh_changed() waits a full interval before it compares
        // again.
        frames_since_changed_pass_ = 0;
        show(changed_);
    } else {
        show(results_->get_refs());
    }
}

// Values can change what these two views show without the result set changing, so its time stamp
// does not tell and they have to be looked at again. That is done once in SINCE_SNAPSHOT_FRAMES
// calls, to spare the comparing and sorting in between. The plain view returns before counting.
void SearchWindow::refresh_changed() {
    const bool since = since_button_->value() && snapshot_;
    if (!since && !newest_button_->value())
        return;
    if (++frames_since_changed_pass_ < SINCE_SNAPSHOT_FRAMES)
        return;
    frames_since_changed_pass_ = 0;
    if (!since) {
        // The same records; only their order by last change may have moved.
        newest_scratch_.assign(newest_.begin(), newest_.end());
        // Sorting starts from the order on show and is stable, so records that compare equal keep
        // their places, and the comparison below finds a difference only when a row really moves.
        std::stable_sort(newest_scratch_.begin(), newest_scratch_.end(), newest_change_first);
        if (newest_scratch_ != newest_) {
            newest_.swap(newest_scratch_);
            // Not show(): that would assign to newest_ from a span over newest_ itself, which a
            // vector does not allow.
            show_rows(newest_);
        }
        return;
    }
    changed_scratch_.clear();
    snapshot_->changed(changed_scratch_);
    // An unchanged list is left alone, which saves rebuilding the rows. The two vectors are then
    // swapped rather than copied, so both keep their storage for the next pass.
    if (changed_scratch_ == changed_)
        return;
    changed_.swap(changed_scratch_);
    show(changed_);
}

// The records must not be a view of newest_, which is cleared or overwritten here. In the plain
// order they are passed straight on, and newest_ is emptied so that it does not keep old records
// alive.
void SearchWindow::show(std::span<const std::shared_ptr<RefRecord>> records) {
    if (!newest_button_->value()) {
        newest_.clear();
        show_rows(records);
        return;
    }
    newest_.assign(records.begin(), records.end());
    std::stable_sort(newest_.begin(), newest_.end(), newest_change_first);
    show_rows(newest_);
}

// Every change of the listed records ends here, so that rows, selection bar, title and message
// line agree. The items go in first, because that can change which row is selected.
void SearchWindow::show_rows(std::span<const std::shared_ptr<RefRecord>> records) {
    result_list_->set_items(records);
    // The selection survives a rebuild while its record is still found; the bar follows it.
    if (result_list_->selected() != bar_row_)
        set_selection_available(result_list_->selected());
    title_count_ = records.size();
    set_title();
    search_field_->set_invalid(params_.invalid_regex || params_.unsure_names() != 0);
    // The first case that applies wins: a running search, then a bad pattern, then undecided
    // names, then the reasons for an empty list. The last branch clears the line, so an old
    // message does not stay behind.
    if (searching_)
        set_message("Searching...");
    else if (params_.invalid_regex)
        set_message("Not a valid pattern: " + params_.invalid_regex_reason);
    else if (const std::size_t unsure = params_.unsure_names(); unsure != 0)
        set_message(std::to_string(unsure) + (unsure == 1 ? " name" : " names") +
                    " left undecided, and listed: " + params_.unsure_reason());
    else if (records.empty() && since_button_->value())
        set_message("Nothing changed since the snapshot");
    else if (records.empty() &&
             (!params_.search_term.empty() || params_.change_filter != ChangeFilterType::All))
        // Not for an empty term: then the names are still being found.
        set_message("No names match");
    else
        set_message("");
}

// Whether the line is on show is read from the child count, not from a flag. The widget is added
// when text first appears and popped when it becomes empty; going from one text to another only
// replaces the contents. pop() takes the last child, so the line has to be the last.
void SearchWindow::set_message(const std::string& text) {
    const bool shown = top_->widget_count() > 1;
    message_.set(clip_to_width(text, DETAILS_LINE_WIDTH, kolv::MAIN_FONT));
    if (!text.empty() && !shown)
        top_->add(message_.widget(), false, true);
    else if (text.empty() && shown)
        top_->pop();
}

void SearchWindow::set_title() {
    // This is a view into params_ or a literal, not a copy; it is used up before the function
    // returns.
    const std::string_view term =
        params_.search_term.empty() ? std::string_view("Tarnwick") : params_.search_term;
    // Names a term could not decide are listed too, and counted; the message line says why.
    const std::size_t unsure = params_.unsure_names();
    // With 12 rows of which 2 are undecided the title ends in " (12, 2 unsure)". While a search
    // runs the number is left out, as it belongs to the older set still on show.
    const std::string count =
        searching_ ? std::string("searching...")
                   : std::to_string(title_count_) +
                         (unsure == 0 ? std::string() : ", " + std::to_string(unsure) + " unsure");
    title_width_ = window_->get_window_bounds().width();
    title_ = window_title(term, count, title_width_);
    window_->set_title(title_);
}

// Taken from the complete set in results_, even while a newer search is still running in
// searching_.
void SearchWindow::take_snapshot() {
    snapshot_ = std::make_shared<const Snapshot>(Snapshot::take(results_->get_refs()));
    rebuild_due_ = true;
}

// Gives nothing unless "Changed" is on, so in the other views a row shows its live value alone.
std::optional<std::string> SearchWindow::old_text(const RefRecord& record) const {
    if (!since_button_->value() || !snapshot_)
        return std::nullopt;
    return snapshot_->old_text(record);
}

// Replaces the action bar with one for this row, or just removes it for a null row. It is called
// for a new selection, after a rebuild that changed it, and when the row's record becomes
// available or stops being so.
void SearchWindow::set_selection_available(const ResultList::RowPtr& row) {
    if (layout_->widget_count() == 3)
        layout_->pop();
    bar_row_ = row;
    // make_action_bar() sets an editor only for writable scalars. Without this reset, update()
    // would go on driving the previous record's field after the selection had moved to a command
    // or an array.
    bar_editor_.reset();
    if (!row)
        return;
    // What the lists say about the row goes on a line above its actions.
    if (const std::string info = ref_info_line(*row->item()); !info.empty()) {
        auto below = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
        // Cut to the list's width, so that a long description does not widen the window.
        auto line = std::make_shared<kolv::TextWidget>();
        const auto width = static_cast<float>(scroll_->get_bounds().width());
        // The width is a float by now, so taking 10 off a narrow or not yet laid out list goes
        // below zero instead of wrapping, and the floor of 100 catches it: 300 gives 290, 0 gives
        // 100.
        line->set_text(clip_to_width(info, std::max(width - 10.0f, 100.0f), kolv::MAIN_FONT));
        below->add(std::move(line), false, true);
        below->add(make_action_bar(row), false, true);
        layout_->add(std::move(below), false, true);
    } else {
        layout_->add(make_action_bar(row), false, true);
    }
    // The new bar takes height from the list and may cover the row just picked. The row is checked
    // against the current selection, as a deferred call can arrive after the user has moved on.
    if (const auto index = result_list_->selected_index(); index && result_list_->selected() == row)
        scroll_->scroll_into_view(result_list_->row_bounds(*index));
}

// Works on what is selected at the moment of the click, not on the row the bar was built for.
void SearchWindow::copy_selected(bool value) const {
    const auto& row = result_list_->selected();
    if (!row)
        return;
    const RefRecord& record = *row->item();
    copy_text_to_clipboard(value ? record.get_export_string() : std::string(record.get_name()),
                           "Failed to copy to clipboard: ");
}

kolv::UIHandlerResponse SearchWindow::open_selected() const {
    const auto& row = result_list_->selected();
    if (!row)
        return kolv::Handled{};
    // Captures the host and the record instead of this window, so the record's window still opens
    // if this one is closed in the meantime.
    return kolv::Deferred{[host = host_, record = row->item()]() -> kolv::UIHandlerResponse {
        if (const auto owner = host.lock())
            owner->open_ref_window(record);
        return kolv::Handled{};
    }};
}

// Besides returning the widget this sets bar_available_, and bar_editor_ where a field is added,
// so it is meant for the bar about to be shown. Commands get "Actuate" and "Details...", datarefs
// copying, recording and editing, and any other kind "Load value" in place of "Copy value".
std::shared_ptr<kolv::Widget> SearchWindow::make_action_bar(const ResultList::RowPtr& row) {
    using B = kolv::ButtonStyle;
    const std::weak_ptr<SearchWindow> weak = self_ref_;
    const auto& record = row->item();
    bar_available_ = record->available();
    auto bar = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    // A maker of handlers: copy(false) gives the one for the name, copy(true) the one for the
    // value.
    const auto copy = [weak](bool value) {
        return [weak, value](bool) -> kolv::UIHandlerResponse {
            if (const auto window = weak.lock())
                window->copy_selected(value);
            return kolv::Handled{};
        };
    };
    const auto open = [weak](bool) -> kolv::UIHandlerResponse {
        const auto window = weak.lock();
        return window ? window->open_selected() : kolv::Handled{};
    };
    bar->add(action_button("Copy name", B::Secondary, copy(false)), false, false);
    const RefValue::Kind kind = record->get_value().kind();
    if (kind == RefValue::Kind::Command) {
        bar->add(spacer(), true, true);
        // The hold lives with the bar: a bar dropped mid-press ends the command.
        bar->add(action_button("Actuate", B::Primary,
                               hold_button_action(std::make_shared<CommandHold>(record)),
                               kolv::ButtonKind::PressAndHold),
                 false, false);
        bar->add(action_button("Details...", B::Primary, open), false, false);
        return bar;
    }
    if (kind == RefValue::Kind::Dataref) {
        auto copy_value = action_button("Copy value", B::Secondary, copy(true));
        copy_value->set_enabled(bar_available_);
        bar->add(std::move(copy_value), false, false);
    } else {
        // The call names no record: it goes to the whole collection, not just to the selected row.
        bar->add(action_button("Load value", B::Secondary,
                               [weak](bool) -> kolv::UIHandlerResponse {
                                   return kolv::Deferred{[weak]() -> kolv::UIHandlerResponse {
                                       if (const auto window = weak.lock())
                                           window->refs_->load_deprecated_datarefs();
                                       return kolv::Handled{};
                                   }};
                               }),
                 false, false);
    }
    // A dataref with a value can join the recording. With "Record" the buttons no longer fit
    // the window's default width in one row: the copy and record buttons take the first row,
    // the editing ones a second.
    auto edits = bar;
    // Until here edits and bar are the same container. Only this branch parts them, and the
    // comparison near the end uses that to tell one row from two.
    if (record->get_value().as_dataref() != nullptr && !record->is_ignored()) {
        bar->add(spacer(), true, true);
        auto record_button =
            action_button("Record", B::Secondary, record_button_action(host_, record));
        record_button->set_enabled(bar_available_);
        bar->add(std::move(record_button), false, false);
        edits = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    }
    edits->add(spacer(), true, true);
    edits->add(spacer(), true, true);
    if (!record->is_array() && bar_available_ && record->writable()) {
        // A scalar takes writes without an element index; with one, every write fails.
        const auto host = host_.lock();
        // The field gets a null freezes pointer when the host is gone.
        bar_editor_ =
            DatarefEditField::create(record, std::nullopt, refs_, host ? host->freezes() : nullptr);
        bar_editor_->text_field()->set_minimum_size(ACTION_BUTTON_SIZE);
        edits->add(bar_editor_, false, true);
    }
    edits->add(action_button(record->writable() ? "Edit..." : "View...", B::Primary, open), false,
               false);
    if (edits == bar)
        return bar;
    auto rows = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    rows->add(std::move(bar), false, true);
    rows->add(std::move(edits), false, true);
    return rows;
}

// Goes by virtual keys and ignores the character. For the keys it takes, both press and release
// count as handled but the action runs on the press alone; otherwise one stroke would act twice,
// or its release would reach someone else.
kolv::UIHandlerResponse SearchWindow::keyboard_shortcut_handler(char32_t, kolv::KeyFlags flags,
                                                                std::uint8_t virtual_key) {
    if (!flags.control()) {
        const bool plain = !flags.shift() && !flags.option();
        // Escape in the search field hands the keyboard back to the simulator.
        if (virtual_key == sim::VK_ESCAPE && plain && search_field_->has_keyboard_focus()) {
            if (flags.down())
                window_->release_keyboard_focus();
            return kolv::Handled{};
        }
        // Down in the search field moves into the list (to its first row when none is
        // selected); Up from the list's first row comes back.
        if (virtual_key == sim::VK_DOWN && plain && search_field_->has_keyboard_focus()) {
            if (!flags.down())
                return kolv::Handled{};
            // The focus moves first. A row that is already selected stays selected, and the first
            // Down then only enters the list.
            window_->set_keyboard_focus_to_widget(result_list_);
            return result_list_->selected() ? kolv::UIHandlerResponse(kolv::Handled{})
                                            : result_list_->next_selection();
        }
        // There is no test for the first row here: this relies on the list handling Up itself on
        // lower rows and passing it on when there is nothing above.
        if (virtual_key == sim::VK_UP && plain && result_list_->has_keyboard_focus()) {
            if (flags.down())
                window_->set_keyboard_focus_to_widget(search_field_);
            return kolv::Handled{};
        }
        return kolv::NotHandled{};
    }
    if (flags.shift())
        return kolv::NotHandled{};
    const bool down = flags.down();
    if (!flags.option()) {
        if (virtual_key == sim::VK_F || virtual_key == sim::VK_L) {
            if (down)
                window_->set_keyboard_focus_to_widget(search_field_);
            return kolv::Handled{};
        }
        return virtual_key == sim::VK_N ? kolv::UIHandlerResponse(kolv::Handled{})
                                        : kolv::UIHandlerResponse(kolv::NotHandled{});
    }
    // Sets both the parameter and the button. The button matters, because search_again() copies
    // its value back and would undo a change made to the parameter alone. On release the button is
    // merely set to the value it has.
    const auto toggle = [&](bool& flag, kolv::MultiStateButtonWidget<bool>& button) {
        if (down) {
            flag = !flag;
            params_changed_ = true;
        }
        button.set_value(flag);
        return kolv::UIHandlerResponse(kolv::Handled{});
    };
    // Like toggle, for settings with three values: from BigChanges the next press goes round to
    // All.
    const auto step = [&](auto& value, auto& button, auto cycle) {
        if (down) {
            value = next_in_cycle(value, cycle);
            button.set_value(value);
            params_changed_ = true;
        }
        return kolv::UIHandlerResponse(kolv::Handled{});
    };
    switch (virtual_key) {
    case sim::VK_R:
        return toggle(params_.regex, *regex_button_);
    case sim::VK_I:
        return toggle(params_.case_sensitive, *case_button_);
    case sim::VK_C:
        return step(params_.change_filter, *change_filter_button_,
                    std::array{ChangeFilterType::All, ChangeFilterType::AllChanges,
                               ChangeFilterType::BigChanges});
    case sim::VK_S:
        return step(params_.datarefs_commands, *type_filter_button_,
                    std::array{CommandDatarefFilterType::All, CommandDatarefFilterType::Dataref,
                               CommandDatarefFilterType::Command});
    default:
        return kolv::NotHandled{};
    }
}

// The settings come from params_, so they are those last searched with or set by a shortcut. The
// position is stored as the four edges, which create() passes on in the order left, top, right,
// bottom.
std::optional<TWKWindowPref> SearchWindow::serialize() const {
    const kolv::Rect bounds = window_->get_window_bounds();
    TWKWindowPref pref;
    pref.search_term = params_.search_term;
    pref.regex = params_.regex;
    pref.case_sensitive = params_.case_sensitive;
    pref.datarefs_commands = params_.datarefs_commands;
    pref.change_filter = params_.change_filter;
    pref.pos_left = bounds.left;
    pref.pos_top = bounds.top;
    pref.pos_right = bounds.right;
    pref.pos_bottom = bounds.bottom;
    return pref;
}

} // namespace twk
