// CommandTraceWindow: the filter, the list of runs and the row that opens a command window.
#include "twkplugin/src/ui/command_trace_window.h"

#include "kolv/src/util/unicode.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkcommon/src/search/searcher.h"
#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/ui/result_line.h"

#include <algorithm>
#include <cmath>

namespace twk {

TraceLine::TraceLine(Item run, std::shared_ptr<const Context> context)
    : run_(std::move(run)), context_(std::move(context)) {}

std::uint32_t TraceLine::height() {
    return ResultLine::height();
}

// The times come first because the name is clipped to the width they leave. Both texts are
// rendered here and kept, so draw() only places them.
void TraceLine::update(kolv::Rect bounds) {
    const auto host = context_->host.lock();
    // A held run's time goes on; an ended one's text stays as it is.
    std::string times =
        CommandTrace::describe(*run_, context_->start, host ? host->now() : Clock::now());
    // The second test makes sure of a rendered text on the first call even if the description
    // equals the initial empty string; the width below is read from it without a check.
    if (times != times_ || !times_text_) {
        times_ = std::move(times);
        times_text_ = kolv::MAIN_FONT.render_string(times_);
    }
    // The name gives way to the times.
    const float room = static_cast<float>(bounds.right - bounds.left) - times_text_->width() - 4 -
                       ResultLine::VALUE_GAP;
    // The name is tested too, since name_room_ starts at -1, a room that a very narrow row could
    // really have. Negative room is clipped as zero.
    if (name_ && room == name_room_)
        return;
    name_room_ = room;
    name_ = kolv::MAIN_FONT.render_string(
        clip_to_width(std::string(clip_row_text(run_->record->get_name())), std::max(room, 0.0f),
                      kolv::MAIN_FONT));
}

void TraceLine::draw(kolv::Rect bounds, TimePoint, std::optional<kolv::Color3f> selection) {
    const kolv::Color3f tint =
        run_->end ? ResultLineColors::COMMAND : ResultLineColors::COMMAND_ACTIVE;
    const kolv::Color3f color = selection ? readable_on(tint, *selection) : tint;
    const float y = static_cast<float>(bounds.top) - static_cast<float>(ResultLine::LINE_GAP) / 2;
    if (name_)
        name_->render(color, static_cast<float>(bounds.left) + 2, y);
    if (times_text_)
        times_text_->render(
            color, static_cast<float>(bounds.right) - std::ceil(times_text_->width()) - 2, y);
}

CommandTraceWindow::CommandTraceWindow(std::weak_ptr<ToolWindowHost> host)
    : window_(std::make_shared<kolv::Window>()), host_(std::move(host)) {}

std::shared_ptr<CommandTraceWindow>
CommandTraceWindow::create(const std::weak_ptr<ToolWindowHost>& host) {
    std::shared_ptr<CommandTraceWindow> self(new CommandTraceWindow(host));
    // The host may already be gone. The trace then gets no activations and starts at the plain
    // clock's time, and the window still opens.
    const auto owner = host.lock();
    const auto refs = owner ? owner->get_refs() : nullptr;
    const TimePoint start = owner ? owner->now() : Clock::now();
    self->trace_.emplace(refs ? refs->command_activations() : nullptr, start);
    // The rows get the same start as the trace, so the times they describe count from the moment
    // the trace began.
    auto context = std::make_shared<TraceLineContext>(TraceLineContext{host, start});
    self->list_ = std::make_shared<SelectableList<TraceLine>>(context, host_clock(host));
    // Choosing a run opens its command, once the list has let go of the click.
    self->list_->set_selection_change_action(
        [host](const SelectableList<TraceLine>::RowPtr&,
               const SelectableList<TraceLine>::RowPtr& row) -> kolv::UIHandlerResponse {
            if (!row)
                return kolv::Handled{};
            // The record is captured, not the row, because the list may be given new items before
            // the deferred part runs. The host is held weakly and looked up again at that point.
            return kolv::Deferred{
                [host, record = row->item()->record]() -> kolv::UIHandlerResponse {
                    if (const auto owner = host.lock())
                        owner->open_ref_window(record);
                    return kolv::Handled{};
                }};
        });
    self->scroll_ = kolv::ScrollContainer::create();
    self->scroll_->set_contents(self->list_);
    self->filter_ = std::make_shared<kolv::TextFieldWidget>();
    self->filter_->set_placeholder("Filter commands");
    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    root->add(self->filter_, false, true);
    root->add(self->scroll_, true, true);
    // Needs the trace, list and filter field in place, and must come before the window is shown,
    // because it makes the title passed on the next line.
    self->show();
    show_tool_window(*self->window_, self->title_, root, {460, 260});
    return self;
}

void CommandTraceWindow::update() {
    const bool filter_changed = filter_->get_contents() != shown_filter_;
    // take() stands on the left so that it runs on every update. The other way round, a changed
    // filter would skip it and leave new activations for a later round.
    if (trace_->take() || filter_changed)
        show();
    // Done even when nothing was added, so that the times of held commands in view go on counting.
    list_->update(scroll_->get_client_visible_bounds());
}

void CommandTraceWindow::show() {
    // Remembered as the text the list was built for; update() compares the field with it to notice
    // typing.
    shown_filter_ = filter_->get_contents();
    // The filter's words, all of which a shown name holds, in any case.
    SearchParams params;
    params.set_search_terms(shown_filter_);
    shown_.clear();
    for (const auto& run : trace_->runs())
        if (params.filter(*run->record, Clock::now()))
            shown_.push_back(run);
    list_->set_items(shown_);
    std::string title = "Command trace (" + std::to_string(shown_.size()) + ")";
    // The title counts the runs that pass the filter, not all that were traced, and is handed to
    // the window only when that count changes it.
    if (title != title_) {
        title_ = std::move(title);
        window_->set_title(title_);
    }
}

} // namespace twk
