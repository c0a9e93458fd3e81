// RecordingWindow: its widgets, starting and stopping, and the lines it keeps current.
#include "twkplugin/src/ui/recording_window.h"

#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/widgets/button.h"
#include "kolv/src/xplog.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace twk {

// Puts a Recorder on screen and turns clicks into calls on it. The widget tree is built once in
// create; after that each update reads the recorder's columns and status and writes them into the
// rows, the Start/Stop button and the texts. The recorder stays the source of truth:
// toggle_recording and the Remove buttons change it, and the widgets catch up at the next update.
// Recorder, host and window are captured weakly in the button actions, so a click that outlives
// its target does nothing.
std::function<kolv::UIHandlerResponse(bool)>
record_button_action(std::weak_ptr<ToolWindowHost> host, std::shared_ptr<RefRecord> record) {
    // The record is held strongly, so it lives as long as the button's action; the host is locked
    // only when the deferred part runs.
    return [host = std::move(host), record = std::move(record)](bool) -> kolv::UIHandlerResponse {
        return kolv::Deferred{[host, record]() -> kolv::UIHandlerResponse {
            if (const auto owner = host.lock())
                owner->record(record);
            return kolv::Handled{};
        }};
    };
}

RecordingWindow::RecordingWindow(std::weak_ptr<Recorder> recorder, std::filesystem::path folder)
    : window_(std::make_shared<kolv::Window>()), recorder_(std::move(recorder)),
      folder_(std::move(folder)) {}

std::shared_ptr<RecordingWindow> RecordingWindow::create(std::weak_ptr<Recorder> recorder,
                                                         std::filesystem::path folder) {
    // The constructor is private, out of std::make_shared's reach, hence the plain new.
    std::shared_ptr<RecordingWindow> self(
        new RecordingWindow(std::move(recorder), std::move(folder)));
    // The window owns the buttons and they own their actions: a strong pointer in an action would
    // be a cycle that never frees the window.
    const std::weak_ptr<RecordingWindow> weak = self;
    using B = kolv::ButtonStyle;
    self->rate_button_ = std::make_shared<kolv::MultiStateButtonWidget<float>>();
    // The float in each state is the value handed to set_rate, and the one rate() is shown by when
    // the window is created; 0 stands for every frame.
    self->rate_button_->set_states({{0.0f, "Every frame", B::Secondary},
                                    {1.0f, "1 a second", B::Primary},
                                    {2.0f, "2 a second", B::Primary},
                                    {5.0f, "5 a second", B::Primary},
                                    {10.0f, "10 a second", B::Primary},
                                    {20.0f, "20 a second", B::Primary},
                                    {50.0f, "50 a second", B::Primary}});
    self->rate_button_->set_minimum_size({90, 0});
    self->rate_button_->set_action([weak](float rate) {
        if (const auto window = weak.lock())
            if (const auto recorder = window->recorder_.lock())
                recorder->set_rate(rate);
    });
    self->start_button_ = std::make_shared<kolv::MultiStateButtonWidget<bool>>();
    self->start_button_->set_states({{false, "Start", B::Primary}, {true, "Stop", B::Secondary}});
    self->start_button_->set_minimum_size({60, 0});
    self->start_button_->set_action([weak](bool on) {
        if (const auto window = weak.lock())
            window->toggle_recording(on);
    });
    auto controls = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    controls->add(self->rate_button_, false, false);
    controls->add(self->start_button_, false, false);
    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    // Rows get a container of their own, so show_columns can pop and add them without disturbing
    // the text and controls below.
    self->rows_ = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    root->add(self->rows_, false, true);
    root->add(self->more_text_.widget(), false, true);
    root->add(controls, false, true);
    root->add(self->status_text_.widget(), false, true);
    if (const auto r = self->recorder_.lock())
        self->rate_button_->set_value(r->rate());
    // Fills the rows and texts before show_tool_window does its first layout, so the minimum size
    // takes them into account.
    self->update();
    show_tool_window(*self->window_, "Recording", root, {300, 120});
    return self;
}

void RecordingWindow::toggle_recording(bool on) {
    const auto recorder = recorder_.lock();
    if (!recorder)
        return;
    // Cleared for a stop as well as a start, so an earlier failure does not linger above the new
    // status.
    message_.clear();
    if (!on) {
        recorder->stop();
        return;
    }
    // A failed start only leaves its text in message_; the next update shows it and sets the
    // button from the recorder's status.
    if (auto started = recorder->start(folder_, recording_file_name(local_time_now())); !started)
        message_ = started.error_text();
}

std::string RecordingWindow::list_text() const {
    std::string list;
    // A line break goes in only once something precedes it: rows "a" and "b" with 3 more give "a",
    // "b" and "... and 3 more" with no blank line at either end.
    for (const LiveText& row : row_texts_)
        list += (list.empty() ? "" : "\n") + row.text();
    if (!more_text_.text().empty())
        list += (list.empty() ? "" : "\n") + more_text_.text();
    return list;
}

void RecordingWindow::show_columns(const std::vector<std::shared_ptr<RefRecord>>& columns) {
    const std::size_t listed = std::min(columns.size(), MAX_LISTED);
    // Compares record pointers in order, and the lengths too, never the values: a new value keeps
    // the widgets, while an added, removed or moved record among those listed rebuilds them. A
    // change past MAX_LISTED alters only the count below.
    if (!std::equal(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(listed),
                    listed_.begin(), listed_.end())) {
        listed_.assign(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(listed));
        // Pops one row for each entry of row_texts_, so rows_ and row_texts_ must always hold the
        // same number.
        for (std::size_t i = 0; i < row_texts_.size(); ++i)
            rows_->pop();
        row_texts_.clear();
        // Each row a widget of its own.
        row_texts_.resize(listed);
        for (std::size_t i = 0; i < listed; ++i) {
            auto remove = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
            remove->set_label("Remove");
            remove->set_button_style(kolv::ButtonStyle::Secondary);
            // Captures the record rather than its index, so the click removes the right one even
            // if the rows have shifted by then.
            remove->set_action([recorder = recorder_, record = listed_[i]](bool) {
                return kolv::Deferred{[recorder, record]() -> kolv::UIHandlerResponse {
                    if (const auto r = recorder.lock())
                        r->remove(*record);
                    return kolv::Handled{};
                }};
            });
            auto row =
                std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
            row->add(row_texts_[i].widget(), true, false);
            row->add(remove, false, false);
            rows_->add(row, false, true);
        }
    }
    // Runs on every update, rebuilt or not, to refresh the values; LiveText skips a text that has
    // not changed.
    for (std::size_t i = 0; i < listed; ++i)
        row_texts_[i].set(clip_to_width(std::string(columns[i]->get_name()) + " = " +
                                            columns[i]->get_display_string(),
                                        DETAILS_LINE_WIDTH, kolv::MAIN_FONT));
    // With MAX_LISTED at 30, 33 columns give "... and 3 more", and exactly 30 give an empty line.
    if (columns.empty())
        more_text_.set("Nothing to record: add datarefs with \"Record\" in a search or dataref "
                       "window.");
    else if (columns.size() > MAX_LISTED)
        more_text_.set("... and " + std::to_string(columns.size() - MAX_LISTED) + " more");
    else
        more_text_.set("");
}

void RecordingWindow::stop_if_closed(Recorder& recorder) {
    // Once stopped, the recorder no longer reports recording, so a window that stays closed does
    // not stop and log again at each update.
    if (window_->is_visible() || !recorder.recording())
        return;
    recorder.stop();
    const Recorder::Status status = recorder.status();
    TWK_INFO("Recording stopped as its window was closed: ", status.rows, " rows in ",
             status.path.string());
}

void RecordingWindow::update() {
    const auto recorder = recorder_.lock();
    if (!recorder) {
        status_text_.set("The recorder is gone.");
        return;
    }
    // Comes before the status is read, so a recording ended here already shows as stopped in this
    // same update.
    stop_if_closed(*recorder);
    show_columns(recorder->columns());
    const Recorder::Status status = recorder->status();
    start_button_->set_value(status.recording);
    // Long messages (an error naming a deep path) wrap instead of widening the window.
    std::string text = message_.empty() ? ""
                                        : wrap_to_width(message_, DETAILS_LINE_WIDTH,
                                                        MAX_MESSAGE_LINES, kolv::MAIN_FONT) +
                                              "\n";
    // Separate from message_, which is set by this window or its callers; both can show at once,
    // each ending in a line break so that the path starts on its own line.
    if (status.error)
        text +=
            wrap_to_width(*status.error, DETAILS_LINE_WIDTH, MAX_MESSAGE_LINES, kolv::MAIN_FONT) +
            "\n";
    // The path is cut to one line, unlike the messages. Without a path the row and byte counts are
    // left out too.
    if (!status.path.empty())
        text += clip_to_width(status.path.string(), DETAILS_LINE_WIDTH, kolv::MAIN_FONT) +
                "\nRows: " + std::to_string(status.rows) +
                ", size: " + std::to_string(status.bytes) + " bytes";
    status_text_.set(std::move(text));
}

} // namespace twk
