// DatarefWindow: building it, its editors, and the value and timing lines it keeps current.
#include "twkplugin/src/ui/dataref_window.h"

#include "kolv/src/xplane_ui/scroll_container.h"
#include "kolv/src/xplane_ui/widgets/button.h"
#include "kolv/src/xplane_ui/widgets/horizontal_bar.h"
#include "twkcommon/src/search/format.h"
#include "twkplugin/src/ui/recording_window.h"
#include "twkplugin/src/watch/freezes.h"

#include <algorithm>
#include <chrono>

namespace twk {

namespace {

// Builds the window for one dataref and refreshes it whenever update() runs. create() assembles
// the text lines, editors, watch buttons and plot; make_watch_row() and make_plot() leave their
// members null when the record does not suit them, so later code tests those pointers first.
// update() settles availability before anything else, then rewrites the value line, the freeze
// text, the plot and the change times. The host is held weakly and locked at each use, so once it
// is gone the window still shows values but takes no more plot samples.
std::string time_ago(const std::optional<Clock::duration>& since) {
    if (!since)
        return "Never";
    // The cast cuts the fraction instead of rounding, so 1.9 seconds reads "1s ago" and anything
    // under a second "0s ago".
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*since).count()) +
           "s ago";
}

} // namespace

// Members are initialised in the order the class declares them, so dataref_ must stay declared
// before full_value_: the watch is taken from the member because the parameter has been moved from
// by then.
DatarefWindow::DatarefWindow(std::shared_ptr<RefRecord> dataref, std::weak_ptr<ToolWindowHost> host)
    : window_(std::make_shared<kolv::Window>()), dataref_(std::move(dataref)),
      full_value_(RefRecord::watch_full_value(dataref_)), host_(std::move(host)) {}

std::shared_ptr<DatarefWindow> DatarefWindow::create(std::shared_ptr<RefRecord> dataref,
                                                     const std::shared_ptr<RefRecords>& refs,
                                                     std::weak_ptr<ToolWindowHost> host) {
    // The constructor is private, which rules out make_shared. The shared pointer has to exist
    // before the rows are built, since the button actions made there keep weak references to it.
    std::shared_ptr<DatarefWindow> self(new DatarefWindow(std::move(dataref), std::move(host)));
    const RefRecord& record = *self->dataref_;

    self->value_text_.set("Value:");
    self->change_text_.set("Last change: ?\nLast big change: ?");
    auto value_row =
        std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    value_row->add(self->value_text_.widget(), true, false);

    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    root->add(details_line(record.get_name()), false, true);
    root->add(value_row, false, true);
    self->access_text_.set(self->access_text());
    root->add(self->access_text_.widget(), false, true);
    const RefInfoTexts info = ref_info_texts(record);
    // The list holds pointers into info, which outlives the loop. An empty text gets no line at
    // all, not a blank one.
    for (const std::string* line : {&info.units, &info.owner})
        if (!line->empty())
            root->add(details_line(*line), false, true);
    if (!info.description.empty()) {
        auto description = std::make_shared<kolv::TextWidget>();
        description->set_text(wrap_to_width(info.description, DETAILS_LINE_WIDTH,
                                            MAX_DESCRIPTION_LINES, kolv::MAIN_FONT));
        root->add(description, false, true);
    }
    root->add(self->change_text_.widget(), false, true);
    root->add(std::make_shared<kolv::HorizontalBar>(), false, true);
    auto editors = self->make_editors(refs);
    // Counted only after make_editors() has filled edit_fields_. It is the same test by which that
    // method wraps the rows in a scroll container, so the two must change together.
    const bool scrolled = self->edit_fields_.size() >= SCROLLED_EDITORS;
    root->add(std::move(editors), scrolled, true);
    // Watching tools come after the editors.
    if (auto watch_row = self->make_watch_row(self))
        root->add(std::move(watch_row), false, true);
    if (auto plot = self->make_plot(self))
        root->add(std::move(plot), false, true);

    show_details_window(*self->window_, "Dataref: ", record.get_name(), root);
    return self;
}

// Makes one row per element and records each editor in edit_fields_, which the update methods walk
// later. Scalars and byte data count as one element; a reported length of 0 gives an empty column.
std::shared_ptr<kolv::Widget> DatarefWindow::make_editors(const std::shared_ptr<RefRecords>& refs) {
    const RefRecord& record = *dataref_;
    // The real length: the record may hold only the start of a long array until its next read.
    const std::size_t n =
        record.is_array() && !record.is_data() ? record.reported_array_length() : 1;
    // An array of 3000 elements gets 1024 editors and a closing line "... and 1976 more elements".
    const std::size_t made = std::min(n, MAX_ELEMENT_EDITORS);
    const auto host = host_.lock();
    const std::weak_ptr<Freezes> freezes = host ? host->freezes() : nullptr;
    auto rows = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    for (std::size_t i = 0; i < made; ++i) {
        auto row = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
        if (n != 1) {
            auto label = std::make_shared<kolv::TextWidget>();
            label->set_text(std::to_string(i) + ":");
            row->add(label, false, false);
        }
        // The index depends on the record being an array, not on n: an array of one element has no
        // "0:" label, yet its editor is still given element 0.
        auto editor = DatarefEditField::create(
            dataref_, record.is_array() ? std::optional<std::size_t>(i) : std::nullopt, refs,
            freezes);
        row->add(editor, true, false);
        edit_fields_.push_back(std::move(editor));
        rows->add(row, false, true);
    }
    if (made < n)
        rows->add(details_line("... and " + std::to_string(n - made) + " more elements"), false,
                  true);
    if (made < SCROLLED_EDITORS)
        return rows;
    auto scroll = kolv::ScrollContainer::create();
    scroll->set_contents(rows);
    scroll->set_minimum_height(SCROLLED_EDITORS_HEIGHT);
    return scroll;
}

// Gives one of three results: null without a host or a dataref value, or for an ignored record;
// the Record button alone when nothing can be frozen; or both buttons above the freeze text. Only
// the last sets freeze_button_.
std::shared_ptr<kolv::Widget> DatarefWindow::make_watch_row(std::weak_ptr<DatarefWindow> weak) {
    const auto host = host_.lock();
    if (!host || dataref_->is_ignored() || dataref_->get_value().as_dataref() == nullptr)
        return nullptr;
    auto row = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    auto record_button = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
    record_button->set_label("Record");
    record_button->set_button_style(kolv::ButtonStyle::Secondary);
    record_button->set_action(record_button_action(host_, dataref_));
    row->add(record_button, false, false);
    record_button_ = std::move(record_button);
    if (!host->freezes() || !dataref_->writable())
        return row;
    freeze_button_ = std::make_shared<kolv::MultiStateButtonWidget<bool>>();
    freeze_button_->set_states({{false, "Freeze", kolv::ButtonStyle::Secondary},
                                {true, "Unfreeze", kolv::ButtonStyle::Primary}});
    // The window owns this button and the button owns its action, so a strong reference here would
    // form a cycle and the window would never be freed.
    freeze_button_->set_action([weak = std::move(weak)](bool on) {
        if (const auto self = weak.lock())
            self->toggle_freeze(on);
    });
    row->add(freeze_button_, false, false);
    // The report goes below the buttons, so that its two lines do not widen the window.
    auto box = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    box->add(std::move(row), false, true);
    box->add(freeze_text_.widget(), false, true);
    return box;
}

// Reached only through the freeze button, so update_freeze() may rely on that button being there.
void DatarefWindow::toggle_freeze(bool on) {
    const auto host = host_.lock();
    const auto freezes = host ? host->freezes() : nullptr;
    if (!freezes)
        return;
    // Cleared before either branch, so the message of an earlier refusal does not outlast a new
    // press.
    freeze_refused_ = false;
    if (!on)
        freezes->unfreeze(*dataref_);
    else
        freeze_refused_ = !freezes->freeze(dataref_);
    // The button is set from what the freezes really hold, not from the press: a refused freeze
    // turns it back to "Freeze".
    update_freeze();
}

// Reads freeze_button_ without testing it, so callers must make sure it exists.
void DatarefWindow::update_freeze() {
    const auto host = host_.lock();
    const auto freezes = host ? host->freezes() : nullptr;
    const Freezes::Freeze* freeze = freezes ? freezes->find(*dataref_) : nullptr;
    // A freeze that has ended may still be found. The button then offers "Freeze" again while the
    // text below goes on giving that freeze's status.
    freeze_button_->set_value(freeze != nullptr && !freeze->ended);
    if (freeze == nullptr) {
        // This runs on every update, so the refusal is kept in a flag; written once as text, it
        // would be wiped on the next pass.
        freeze_text_.set(freeze_refused_ ? "This value cannot be frozen." : "");
        return;
    }
    const std::string owner = Freezes::owner_text(*freeze);
    freeze_text_.set(Freezes::status_text(*freeze) + (owner.empty() ? "" : "\n" + owner));
}

std::shared_ptr<kolv::Widget> DatarefWindow::make_plot(const std::weak_ptr<DatarefWindow>& weak) {
    if (!plottable(*dataref_))
        return nullptr;
    // A length of 0 becomes 1 and a length of 500 becomes 16. The lower bound matters: the plot is
    // built on histories_[0], which must exist.
    const std::size_t sampled =
        std::clamp<std::size_t>(dataref_->get_array_length(), 1, ALWAYS_PLOTTED_ELEMENTS);
    for (std::size_t element = 0; element < sampled; ++element)
        histories_[element] = std::make_shared<History>();
    plot_ = std::make_shared<HistoryPlot>(histories_[0]);
    pause_button_ = std::make_shared<kolv::MultiStateButtonWidget<bool>>();
    pause_button_->set_states({{false, "Pause", kolv::ButtonStyle::Secondary},
                               {true, "Resume", kolv::ButtonStyle::Primary}});
    pause_button_->set_action([plot = std::weak_ptr<HistoryPlot>(plot_)](bool paused) {
        if (const auto p = plot.lock())
            p->set_paused(paused);
    });
    auto controls = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    controls->add(pause_button_, false, false);
    if (dataref_->is_array()) {
        const auto step = [weak](int by) {
            return [weak, by](bool) -> kolv::UIHandlerResponse {
                if (const auto self = weak.lock()) {
                    // Testing for 0 before subtracting keeps the unsigned index from wrapping
                    // round to a huge number. The upper end needs no test here, as
                    // set_plotted_element() ignores an index past the last element.
                    const std::size_t at = self->plotted_element_;
                    if (by > 0 || at > 0)
                        self->set_plotted_element(by > 0 ? at + 1 : at - 1);
                }
                return kolv::Handled{};
            };
        };
        for (const auto& [label, by] : {std::pair{"<", -1}, std::pair{">", 1}}) {
            auto button = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
            button->set_label(label);
            button->set_tooltip(by < 0 ? "Plot the element before" : "Plot the element after");
            button->set_button_style(kolv::ButtonStyle::Secondary);
            button->set_minimum_size({20, 0});
            button->set_action(step(by));
            controls->add(button, false, false);
        }
    }
    controls->add(plot_text_.widget(), true, false);
    auto box = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    box->add(plot_, false, true);
    box->add(controls, false, true);
    return box;
}

// Ignores the call when there is no plot or the element is out of range. A length of 0 is treated
// as 1, so element 0 stays valid.
void DatarefWindow::set_plotted_element(std::size_t element) {
    if (!plot_ || element >= std::max<std::size_t>(dataref_->get_array_length(), 1))
        return;
    plotted_element_ = element;
    // Indexing the map adds a null entry for an element not plotted before, and it is filled at
    // once because update_plot() uses each entry unchecked. From then on the element is sampled
    // even when another one is on show.
    auto& history = histories_[element];
    if (!history)
        history = std::make_shared<History>();
    plot_->set_history(history);
}

// Adds a sample to every history, not just the plotted one, and does so while the plot is paused
// too. An element without a plottable value gets no sample in this pass.
void DatarefWindow::update_plot(double seconds) {
    for (const auto& [element, history] : histories_)
        if (const auto value = plotted_value(*dataref_, element))
            history->add(seconds, *value);
    // While paused this is the held copy, so the numbers in the text belong to the line drawn and
    // not to the live value.
    const History& shown = plot_->shown();
    const auto range = shown.range();
    const auto latest = shown.latest();
    // Float values are written at their own precision, not with the digits of the double the
    // history keeps them in.
    const auto kind = dataref_->get_value().as_dataref()->value.kind();
    const bool single = kind == DatarefValue::Kind::Float || kind == DatarefValue::Kind::FloatArray;
    // Each float survives the trip through double unchanged, so casting back recovers the exact
    // value: 0.1f is kept as about 0.10000000149 and becomes 0.1f again.
    const auto number = [single](double v) {
        return single ? compact_fp_string(static_cast<float>(v)) : compact_fp_string(v);
    };
    std::string text = dataref_->is_array() ? "[" + std::to_string(plotted_element_) + "] " : "";
    if (!latest || !range)
        text += "No number to plot";
    else
        text += "Now " + number(*latest) + "  Min " + number(range->minimum) + "  Max " +
                number(range->maximum);
    plot_text_.set(std::move(text));
}

std::string DatarefWindow::access_text() const {
    const RefRecord& record = *dataref_;
    return clip_to_width("Type: " + dataref_type_name(record, record.reported_array_length()) +
                             "\nWriteable: " +
                             (!available_         ? "no, no longer available"
                              : record.writable() ? "yes"
                                                  : "no") +
                             "\nFound in: " + found_in_text(record),
                         DETAILS_LINE_WIDTH, kolv::MAIN_FONT);
}

// Acts only when the state flips. available_ starts as true, so a dataref already withdrawn when
// the window opens is dealt with on the first update.
void DatarefWindow::update_availability() {
    const bool available = dataref_->available();
    if (available == available_)
        return;
    // Must be set before the next line, as access_text() reads this member and does not ask the
    // record.
    available_ = available;
    access_text_.set(access_text());
    // The value line is written again at once, whatever the record's last read.
    last_update_.reset();
    // Focus is asked of each editor before that editor is switched, so the answer describes the
    // state before the change.
    bool had_focus = false;
    for (const auto& editor : edit_fields_) {
        had_focus = had_focus || editor->has_keyboard_focus();
        editor->set_available(available);
    }
    // Without this, keys would keep going to an editor that no longer takes edits. Nothing is
    // released when the dataref comes back.
    if (had_focus && !available)
        window_->release_keyboard_focus();
    if (record_button_)
        record_button_->set_enabled(available);
    if (freeze_button_)
        freeze_button_->set_enabled(available);
}

void DatarefWindow::update() {
    update_availability();
    if (!available_) {
        // A value read from a withdrawn dataref is none: nothing is shown or plotted.
        value_text_.set("Value: no longer available");
        if (plot_)
            plot_text_.set("No longer available");
        // Freezes are still followed while the dataref is gone, so the status text stays current.
        if (freeze_button_)
            update_freeze();
        // Leaving here also means that no samples are added during the absence and that the change
        // times stay as last written.
        return;
    }
    const auto updated = dataref_->get_last_updated();
    const std::uint32_t width = value_text_.widget()->get_bounds().width();
    // Also when the user resized the window, so a cut array text shows what now fits.
    if (updated != last_update_ || width != last_value_width_) {
        last_value_width_ = width;
        const auto w = static_cast<float>(width);
        const RefRecord& record = *dataref_;
        // Byte data has no width limit of its own; a huge block is cut, never wider than the
        // window or the widest details line, whichever is wider.
        if (!record.is_array() || record.is_data())
            value_text_.set("Value: " + clip_to_width(record.get_display_string(),
                                                      std::max(w - 30, DETAILS_LINE_WIDTH),
                                                      kolv::MAIN_FONT));
        else
            value_text_.set(record.get_display_string(w, &kolv::MAIN_FONT));
        // A resize alone rewrites only the value line; the editors are updated when the record has
        // a new read time. This must come before last_update_ is overwritten below, or the test
        // would never pass.
        if (updated != last_update_)
            for (const auto& editor : edit_fields_)
                editor->update();
        last_update_ = updated;
    }
    if (freeze_button_)
        update_freeze();
    // Ages are measured on the host's clock where there is one. Samples need its frame clock, so
    // the plot stands still without a host.
    const auto host = host_.lock();
    const TimePoint now = host ? host->now() : Clock::now();
    if (plot_ && host)
        update_plot(host->frame_clock());
    // A name found after the first scan says so until its value first changes.
    const char* appeared =
        dataref_->appeared_later() && !dataref_->changed_since_first_read() ? " (appeared)" : "";
    change_text_.set("Last change     : " + time_ago(dataref_->time_since_update(now)) + appeared +
                     "\nLast big change: " + time_ago(dataref_->time_since_big_update(now)));
}

} // namespace twk
