// The defaults of the widget interfaces, the evaluation of handler responses and the mapping of
// click targets.
#include "kolv/src/xplane_ui/layout_object.h"

#include <utility>

namespace kolv {

// Supplies what a widget does when it overrides nothing: clicks and wheel turns are declined, the
// cursor status is 0, and both focus directions treat it as one stop. A handler's response is
// settled by running deferred work until a plain answer remains. Mappings for nested click targets
// are built from the inside out, each enclosing space wrapping the one found so far.
void ClickTarget::enter_through(std::function<Point(Point)> outer) {
    to_widget = [outer = std::move(outer), inner = std::move(to_widget)](Point point) {
        const Point entered = outer(point);
        // The outer mapping runs first: with an outer scroll distance of 30, y 100 becomes 70
        // before inner sees it.
        return inner ? inner(entered) : entered;
    };
}

bool UIHandlerResponse::evaluate() && {
    // A loop rather than recursion: work may hand back more work.
    UIHandlerResponse current = std::move(*this);
    while (current.tag_ == Tag::Deferred) {
        auto work = std::move(current.work_);
        UIHandlerResponse next = work();
        // Drops what the finished work captured before its result becomes current.
        work = nullptr;
        current = std::move(next);
    }
    return current.tag_ == Tag::Handled;
}

namespace {
// Taking focus returns true; giving it up returns false, so the caller moves on.
bool single_stop_focus(KeyboardHandlingObject& object) {
    if (!object.accepts_keyboard_focus())
        return false;
    if (!object.has_keyboard_focus()) {
        object.give_keyboard_focus();
        return true;
    }
    object.remove_keyboard_focus();
    return false;
}
} // namespace

bool KeyboardHandlingObject::next_keyboard_focus() {
    return single_stop_focus(*this);
}
bool KeyboardHandlingObject::previous_keyboard_focus() {
    return single_stop_focus(*this);
}

int CursorHandlingObject::handle_cursor(std::int32_t, std::int32_t, bool) {
    return 0;
}

UIHandlerResponse MouseClickHandlingObject::left_click(std::int32_t, std::int32_t, MouseStatus) {
    return NotHandled{};
}
UIHandlerResponse MouseClickHandlingObject::right_click(std::int32_t, std::int32_t, MouseStatus) {
    return NotHandled{};
}
ClickTarget MouseClickHandlingObject::find_click_target(std::int32_t, std::int32_t) {
    return {};
}

bool ScrollActionHandler::scroll(std::int32_t, std::int32_t, std::int32_t) {
    return false;
}

} // namespace kolv
