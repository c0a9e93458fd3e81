// The defaults of the widget interfaces and the evaluation of handler responses.
#include "kolv/src/xplane_ui/layout_object.h"

namespace kolv {

bool UIHandlerResponse::evaluate() && {
    // A loop rather than recursion: work may hand back more work.
    UIHandlerResponse current = std::move(*this);
    while (current.tag_ == Tag::Deferred) {
        auto work = std::move(current.work_);
        UIHandlerResponse next = work();
        work = nullptr;
        current = std::move(next);
    }
    return current.tag_ == Tag::Handled;
}

namespace {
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
std::shared_ptr<Widget> MouseClickHandlingObject::find_click_target(std::int32_t, std::int32_t) {
    return nullptr;
}

bool ScrollActionHandler::scroll(std::int32_t, std::int32_t, std::int32_t) {
    return false;
}

} // namespace kolv
