// LearnWindow: its status line, the button that starts learning again and the list.
#include "twkplugin/src/ui/learn_window.h"

#include "kolv/src/xplane_ui/widgets/button.h"
#include "twkcommon/src/search/allrefs.h"

#include <cmath>

namespace twk {

// Helps to find a switch: it first learns which refs change by themselves, then lists those that
// change afterwards. learn_again() starts a fresh learned_, update() runs a pass over the records
// every so many frames, and show() carries the result to the status line, the title and the list.
// changed_ is the result last found, and scratch_ is where the next one is gathered for
// comparison.
LearnWindow::LearnWindow(std::weak_ptr<ToolWindowHost> host)
    : window_(std::make_shared<kolv::Window>()), host_(std::move(host)) {}

std::shared_ptr<LearnWindow> LearnWindow::create(const std::weak_ptr<ToolWindowHost>& host) {
    std::shared_ptr<LearnWindow> self(new LearnWindow(host));
    const std::weak_ptr<LearnWindow> weak = self;
    auto context = std::make_shared<ResultLineContext>(ResultLineContext{host, nullptr});
    self->list_ = std::make_shared<SelectableList<ResultLine>>(context, host_clock(host));
    self->scroll_ = kolv::ScrollContainer::create();
    self->scroll_->set_contents(self->list_);
    auto again = std::make_shared<kolv::ButtonWidget>(kolv::ButtonKind::Push);
    again->set_label("Learn again");
    again->set_button_style(kolv::ButtonStyle::Secondary);
    // The button sits in the window's own widget tree, so its action holds the window weakly; a
    // strong reference would keep both alive for good.
    again->set_action([weak](bool) -> kolv::UIHandlerResponse {
        // The list is rebuilt: after the button has let go of the widget tree.
        return kolv::Deferred{[weak]() -> kolv::UIHandlerResponse {
            if (const auto window = weak.lock())
                window->learn_again();
            return kolv::Handled{};
        }};
    });
    auto bar = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Horizontal);
    bar->add(self->status_.widget(), true, false);
    bar->add(again, false, false);
    auto root = std::make_shared<kolv::SingleAxisLayoutContainer>(kolv::LayoutAxis::Vertical);
    root->add(bar, false, true);
    root->add(self->scroll_, true, true);
    // Has to come after list_ is made, because show() writes to it, and before the window is
    // shown, because it sets the title_ passed on the next line.
    self->learn_again();
    show_tool_window(*self->window_, self->title_, root, {400, 300});
    return self;
}

// Drops all that was learnt and starts the countdown anew. Without a host or refs it learns over
// an empty set of records.
void LearnWindow::learn_again() {
    const auto host = host_.lock();
    const auto refs = host ? host->get_refs() : nullptr;
    const std::span<const std::shared_ptr<RefRecord>> records =
        refs ? std::span<const std::shared_ptr<RefRecord>>(refs->get_sorted_refs().records())
             : std::span<const std::shared_ptr<RefRecord>>();
    learned_.emplace(records, host ? host->now() : Clock::now(), host ? host->frame_clock() : 0.0,
                     LEARN_SECONDS);
    // The old result and the frame count go together with the old learning, so the list empties at
    // once.
    changed_.clear();
    frames_since_pass_ = 0;
    show();
}

void LearnWindow::update() {
    const auto host = host_.lock();
    if (host && learned_) {
        const double clock = host->frame_clock();
        // The pass that ends learning comes on time, so what is learnt ends when the count does.
        if (++frames_since_pass_ >= PASS_FRAMES ||
            (learned_->learning() && learned_->seconds_left(clock) <= 0.0)) {
            frames_since_pass_ = 0;
            learned_->pass(host->now(), clock);
            // Gathering into a second vector and swapping on a difference leaves changed_ alone
            // when nothing is new, and lets both vectors keep their storage.
            scratch_.clear();
            learned_->changed(scratch_);
            if (scratch_ != changed_)
                changed_.swap(scratch_);
        }
        // Runs on every update, not just after a pass, so that the countdown keeps moving.
        show();
    }
    list_->update(scroll_->get_client_visible_bounds());
}

void LearnWindow::show() {
    const auto host = host_.lock();
    std::string status;
    std::string title;
    // The test for an empty learned_ comes first, so the other branch can use it freely.
    if (!learned_ || learned_->learning()) {
        const double left = learned_ && host ? learned_->seconds_left(host->frame_clock()) : 0.0;
        // Rounded up: 4.2 seconds left reads "5 s", and 0 appears only once the time is over.
        status = "Learning what changes by itself: " +
                 std::to_string(static_cast<int>(std::ceil(left))) + " s. Touch nothing.";
        title = "Find a switch: learning";
    } else {
        status = "Now flip the switch. Left out: " + std::to_string(learned_->restless()) +
                 " that change by themselves.";
        title = "Find a switch (" + std::to_string(changed_.size()) + ")";
    }
    status_.set(std::move(status));
    // The title is compared first, so the window is given a new one only when the text differs,
    // though this runs on every update.
    if (title != title_) {
        title_ = std::move(title);
        window_->set_title(title_);
    }
    // Likewise, the list gets its items again only when they differ from those it holds.
    if (list_->items() != changed_)
        list_->set_items(changed_);
}

} // namespace twk
