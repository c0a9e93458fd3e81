// TextFieldWidget: the key table, editing, caret placement, the clipboard and drawing.
#include "kolv/src/xplane_ui/widgets/text_field.h"

#include "kolv/src/os/clipboard.h"
#include "kolv/src/sim/screen.h"
#include "kolv/src/sim/values.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplane_ui/clip.h"
#include "kolv/src/xplane_ui/draw_basic.h"
#include "kolv/src/xplog.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kolv {

namespace {

// Floor for the height in get_minimum_size. At 30 boxels the caret, which spans 7 to 23 above the
// bottom edge, has 7 boxels free above and below it.
constexpr std::uint32_t FIELD_HEIGHT = 30;
// The text is drawn 8 boxels in from the left and down from the top; clicks are measured from
// the same place, so the caret lands where the user clicked.
constexpr float TEXT_INSET = 8.0f;
// Text scrolled out of view disappears this far in from the field's sides.
constexpr float CLIP_INSET = 4.0f;
// The caret and the selection span these heights above the bottom edge.
constexpr float CARET_BOTTOM = 7.0f;
constexpr float CARET_TOP = 23.0f;
// Blink phases per second: 2/3 s shown, 2/3 s hidden.
constexpr float BLINK_RATE = 1.5f;
constexpr Color3f CARET_COLOR{0.0f, 0.0f, 0.0f};
constexpr Color3f INVALID_MARK = color_3f_from_hex(224, 64, 64);

// The C0 controls and DEL. Typing and pasting share this test, so neither can insert a NUL, a tab
// or a line break.
bool is_control(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

// Keys that carry no character to insert: control bytes (also NUL, which would cut every title
// and search made from the contents), the function keys and Insert.
bool carries_character(char32_t key, std::uint8_t virtual_key) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form. Refusing them here keeps contents_
    // well-formed, on which the conversion from character positions to byte offsets rests.
    if (is_control(key) || key > 0x10FFFF || (key >= 0xD800 && key <= 0xDFFF))
        return false;
    const bool function_key = virtual_key >= sim::VK_F1 && virtual_key <= sim::VK_F12;
    return !function_key && virtual_key != sim::VK_INSERT;
}

// Cleaned text with its length in characters, not bytes, because replace_selection needs both.
// shortened is set only when a character that would have been kept had to be left out.
struct Insertion {
    std::string text;
    std::size_t count = 0;
    bool shortened = false;
};

// Pasted bytes as characters a single-line field can hold: ill-formed UTF-8 repaired, line
// feeds as blanks, other control characters dropped, at most room characters. One pass, which
// stops once the room is used up.
Insertion clean_pasted_text(std::string_view bytes, std::size_t room) {
    Insertion out;
    // A character takes at most 4 bytes in UTF-8, so a huge clipboard reserves no more than room *
    // 4 bytes.
    out.text.reserve(std::min(bytes.size(), room * 4));
    while (!bytes.empty()) {
        // ASCII, nearly all of any clipboard, needs no decoding.
        const auto byte = static_cast<unsigned char>(bytes[0]);
        const Utf8CodePoint next = byte < 0x80 ? Utf8CodePoint{byte, 1} : utf8_decode_next(bytes);
        bytes.remove_prefix(next.length);
        // A carriage return is dropped below while the line feed turns into a blank, so "a\r\nb"
        // becomes "a b" with one blank. A tab is dropped without a substitute.
        const char32_t c = next.code_point == U'\n' ? U' ' : next.code_point;
        if (is_control(c))
            continue;
        // Tested after the control characters are skipped, so they neither use up room nor count
        // as a cut. With room 3, "abc\r" is complete, while "abcd" stops at the d and is marked
        // shortened.
        if (out.count == room) {
            out.shortened = true;
            break;
        }
        append_utf8(out.text, c);
        ++out.count;
    }
    return out;
}

// The returned work holds only a weak reference, so it does not keep a replaced action alive. Once
// locked, the strong reference lasts for the whole call, so an action may replace itself through
// its setter while it runs.
UIHandlerResponse deferred_action(const std::shared_ptr<const TextFieldWidget::Action>& action) {
    return Deferred{
        [weak = std::weak_ptr<const TextFieldWidget::Action>(action)]() -> UIHandlerResponse {
            const auto alive = weak.lock();
            return alive ? (*alive)() : UIHandlerResponse(Handled{});
        }};
}

// The action must hold a callable: an empty std::function throws when it is called. Each call
// makes a new shared object, which is how earlier deferred work notices a replacement.
std::shared_ptr<const TextFieldWidget::Action> make_action(TextFieldWidget::Action action) {
    return std::make_shared<const TextFieldWidget::Action>(std::move(action));
}

std::shared_ptr<const TextFieldWidget::Action> default_action() {
    return make_action([]() -> UIHandlerResponse { return Handled{}; });
}

// Shown for 2/3 s after every caret update, then hidden and shown in turn.
bool caret_shown(float now, float since) {
    // Counts blink phases since the last caret update: 0.5 s gives 0.75 and 1 s gives 1.5.
    const float t = (now - since) * BLINK_RATE;
    // A clock that went back (or gave NaN) counts as a fresh update.
    if (!(t >= 0.0f))
        return true;
    // Even phases show the caret: 0.75 floors to 0 and shows it, 1.5 floors to 1 and hides it, 2.1
    // (after 1.4 s) floors to 2 and shows it again.
    return std::fmod(std::floor(t), 2.0f) == 0.0f;
}

// Turns a missing clipboard into an error result, so callers need a single check for that and for
// a failed open.
Result<std::unique_ptr<ClipboardContext>> open_clipboard() {
    const std::shared_ptr<Clipboard> clipboard = current_clipboard();
    if (!clipboard)
        return make_error("no clipboard installed");
    return clipboard->open();
}

} // namespace

// Both actions start as ones that do nothing, so deferred_action has something to call even if the
// owner sets neither.
TextFieldWidget::TextFieldWidget()
    : submit_action_(default_action()), type_action_(default_action()) {}

void TextFieldWidget::set_placeholder(std::string_view text) {
    placeholder_ = MAIN_FONT.render_string(text);
}

// Dropping the old action here also cancels its pending deferred work; that work does not run the
// new action instead.
void TextFieldWidget::set_type_action(Action action) {
    type_action_ = make_action(std::move(action));
}

void TextFieldWidget::set_submit_action(Action action) {
    submit_action_ = make_action(std::move(action));
}

void TextFieldWidget::set_contents(std::string_view text) {
    contents_ = utf8_error(text) ? utf8_lossy(text) : std::string(text);
    length_ = utf8_length(contents_);
    // Must come before the caret position is read below, since that looks up the measurements of
    // this prepared string.
    rendered_contents_ = MAIN_FONT.render_string(contents_);
    selection_start_ = selection_end_ = drag_anchor_ = 0;
    start_x_ = end_x_ = caret_position_x(0);
    scroll_x_ = 0.0f;
}

void TextFieldWidget::select_all() {
    selection_start_ = 0;
    selection_end_ = length_;
    // Keeps the beginning in view, so selecting all of a long text scrolls back to its start.
    active_end_ = ActiveEnd::Start;
    recompute_cursor();
}

// Needed after every change to the selection or the prepared text: draw uses the stored x
// positions and does not measure again. Both are refreshed before keep_caret_visible, which reads
// them.
void TextFieldWidget::recompute_cursor() {
    start_x_ = caret_position_x(selection_start_);
    end_x_ = caret_position_x(selection_end_);
    caret_time_ = sim::values().elapsed_time();
    keep_caret_visible();
}

float TextFieldWidget::caret_position_x(std::size_t position) const {
    // A prepared string has one entry per character and one more; without a font it has one.
    const std::vector<float>& m = rendered_contents_.measurements();
    return m.empty() ? 0.0f : m[std::min(position, m.size() - 1)];
}

void TextFieldWidget::keep_caret_visible() {
    // The room for text between the two insets: a field 200 boxels wide shows 184.
    const float view =
        static_cast<float>(bounds_.right) - static_cast<float>(bounds_.left) - 2 * TEXT_INSET;
    const float caret = active_end_ == ActiveEnd::Start ? start_x_ : end_x_;
    const std::vector<float>& m = rendered_contents_.measurements();
    const float text_right = m.empty() ? 0.0f : *std::max_element(m.begin(), m.end());
    // Whole boxels, so the text does not shift by fractions of a pixel.
    float scroll = scroll_x_;
    // Caret beyond the right side: with view 184, scroll 0 and the caret at 200.5, the scroll
    // becomes 17.
    if (caret - scroll > view)
        scroll = std::ceil(caret - view);
    // Not an else: in a field narrower than its insets view is negative and the test above can
    // push the caret out on the left. This one runs last and brings it back.
    if (caret < scroll)
        scroll = std::floor(caret);
    // Takes back scroll that is no longer needed after a deletion or a widening: text ending at
    // 190 in a view of 184 allows at most 6. The inner max keeps the upper limit from falling
    // below 0, as std::clamp requires.
    scroll_x_ = std::clamp(scroll, 0.0f, std::max(0.0f, std::ceil(text_right - view)));
}

void TextFieldWidget::set_bounds(Rect bounds) {
    bounds_ = bounds;
    // A new width can put the caret out of view. The x positions do not depend on the bounds, so
    // the blink need not restart.
    keep_caret_visible();
}

// The contents play no part in the size, which is why the field can always report an unchanged
// layout.
Size TextFieldWidget::get_minimum_size() const {
    return {minimum_size_.width, std::max(minimum_size_.height, FIELD_HEIGHT)};
}

UIHandlerResponse TextFieldWidget::make_type_action_ui_handler_response() const {
    return deferred_action(type_action_);
}

UIHandlerResponse TextFieldWidget::make_submit_action_ui_handler_response() const {
    return deferred_action(submit_action_);
}

UIHandlerResponse TextFieldWidget::key_press(char32_t key, KeyFlags flags,
                                             std::uint8_t virtual_key) {
    if (!is_enabled_)
        return NotHandled{};
    // Declined keys stay available to others: the window offers what its widgets do not handle to
    // its keyboard handler.
    if (flags.option() || (flags.control() && flags.shift()))
        return NotHandled{};
    // Shortcuts are matched by virtual key and act on the first press only, so holding Ctrl+V
    // pastes once.
    if (flags.control())
        return control_key(virtual_key, flags.down());
    return plain_key(key, virtual_key, flags);
}

UIHandlerResponse TextFieldWidget::plain_key(char32_t key, std::uint8_t virtual_key,
                                             KeyFlags flags) {
    const bool shift = flags.shift();
    // True for the first press and for repeats, so held editing and movement keys go on working.
    // Releases of keys the field uses are still reported as handled, so nobody else gets a release
    // without its press.
    const bool pressed = flags.pressed();
    switch (virtual_key) {
    case sim::VK_RETURN:
    case sim::VK_ENTER:
    case sim::VK_NUMPAD_ENT:
        if (shift)
            return NotHandled{};
        // Submits on the first press only; repeats and the release are swallowed.
        return flags.down() ? make_submit_action_ui_handler_response() : Handled{};
    case sim::VK_ESCAPE:
        return NotHandled{};
    case sim::VK_UP:
    case sim::VK_DOWN:
        // With Shift the two keys still extend the selection, even when the plain ones are left to
        // the window.
        if (leaves_up_and_down_ && !shift)
            return NotHandled{};
        break;
    case sim::VK_BACK:
        return pressed ? delete_backward() : Handled{};
    case sim::VK_DELETE:
        return pressed ? delete_forward() : Handled{};
    default:
        break;
    }
    const bool moves = virtual_key == sim::VK_HOME || virtual_key == sim::VK_UP ||
                       virtual_key == sim::VK_PRIOR || virtual_key == sim::VK_END ||
                       virtual_key == sim::VK_DOWN || virtual_key == sim::VK_NEXT ||
                       virtual_key == sim::VK_LEFT || virtual_key == sim::VK_RIGHT;
    if (!moves) {
        if (!carries_character(key, virtual_key))
            return NotHandled{};
        return pressed ? type(key) : Handled{};
    }
    if (!pressed)
        return Handled{};
    switch (virtual_key) {
    case sim::VK_HOME:
    case sim::VK_UP:
    case sim::VK_PRIOR:
        // Shift moves one end and leaves the other: keys towards the start move selection_start_,
        // keys towards the end move selection_end_. From a caret at 3, Shift+Right gives 3 to 4,
        // and Shift+Left then gives 2 to 4.
        if (shift) {
            selection_start_ = 0;
            active_end_ = ActiveEnd::Start;
        } else {
            move_caret(0);
        }
        break;
    case sim::VK_END:
    case sim::VK_DOWN:
    case sim::VK_NEXT:
        if (shift) {
            selection_end_ = length_;
            active_end_ = ActiveEnd::End;
        } else {
            move_caret(length_);
        }
        break;
    case sim::VK_LEFT:
        if (shift) {
            // The position is unsigned, so nothing may be subtracted at 0.
            selection_start_ -= selection_start_ > 0 ? 1 : 0;
            active_end_ = ActiveEnd::Start;
        } else {
            const bool collapse = selection_start_ != selection_end_;
            // With a selection, Left only drops it and lands on its near edge: 2 to 5 becomes a
            // caret at 2, where Right would give 5.
            move_caret(collapse || selection_start_ == 0 ? selection_start_ : selection_start_ - 1);
        }
        break;
    default: // Right
        if (shift) {
            selection_end_ += selection_end_ < length_ ? 1 : 0;
            active_end_ = ActiveEnd::End;
        } else {
            const bool collapse = selection_start_ != selection_end_;
            move_caret(collapse || selection_end_ >= length_ ? selection_end_ : selection_end_ + 1);
        }
        break;
    }
    recompute_cursor();
    return Handled{};
}

UIHandlerResponse TextFieldWidget::control_key(std::uint8_t virtual_key, bool down) {
    switch (virtual_key) {
    case sim::VK_A:
        if (down)
            select_all();
        return Handled{};
    case sim::VK_C:
        if (down)
            copy();
        return Handled{};
    case sim::VK_V:
        return down ? paste() : Handled{};
    case sim::VK_X:
        return down ? cut() : Handled{};
    default:
        return NotHandled{};
    }
}

// Sets positions only. The caller has to run recompute_cursor afterwards, or draw and the scroll
// keep using the old x.
void TextFieldWidget::move_caret(std::size_t position) {
    selection_start_ = selection_end_ = std::min(position, length_);
}

UIHandlerResponse TextFieldWidget::delete_backward() {
    // An empty selection is widened by the character before the caret, so a caret at 3 deletes 2
    // to 3. An existing selection is deleted as it is.
    if (selection_start_ == selection_end_ && selection_start_ > 0)
        --selection_start_;
    return replace_selection({}, 0);
}

UIHandlerResponse TextFieldWidget::delete_forward() {
    if (selection_start_ == selection_end_ && selection_end_ < length_)
        ++selection_end_;
    return replace_selection({}, 0);
}

// plain_key has already checked the character with carries_character, so it encodes as exactly
// one.
UIHandlerResponse TextFieldWidget::type(char32_t key) {
    std::string text;
    append_utf8(text, key);
    return replace_selection(text, 1);
}

// count must be the number of characters in text, or length_ no longer matches contents_.
// Replacing the second character of "héllo" by "e" turns positions 1 to 2 into bytes 1 to 3 and
// leaves the length at 5 - 1 + 1 = 5.
UIHandlerResponse TextFieldWidget::replace_selection(std::string_view text, std::size_t count) {
    // The end is limited first and the start then by the end, so start <= end <= length_ holds and
    // the unsigned subtractions below cannot wrap.
    selection_end_ = std::min(selection_end_, length_);
    selection_start_ = std::min(selection_start_, selection_end_);
    const std::size_t from = utf8_offset(contents_, selection_start_);
    const std::size_t to = utf8_offset(contents_, selection_end_);
    contents_.replace(from, to - from, text);
    // Must run before move_caret, which overwrites the old selection and limits the new position
    // by the new length.
    length_ = length_ - (selection_end_ - selection_start_) + count;
    move_caret(selection_start_ + count);
    active_end_ = ActiveEnd::End;
    rendered_contents_ = MAIN_FONT.render_string(contents_);
    recompute_cursor();
    return make_type_action_ui_handler_response();
}

std::string TextFieldWidget::selected_text() const {
    const std::size_t from = utf8_offset(contents_, selection_start_);
    return contents_.substr(from, utf8_offset(contents_, selection_end_) - from);
}

bool TextFieldWidget::put_selection_on_clipboard() const {
    auto context = open_clipboard();
    if (!context) {
        TWK_ERROR("Error accessing clipboard: ", context.error_text());
        return false;
    }
    const auto set = (*context)->set_text(selected_text());
    if (!set) {
        TWK_ERROR("Failed to set clipboard contents: ", set.error_text());
        return false;
    }
    return true;
}

void TextFieldWidget::copy() {
    if (selection_start_ != selection_end_)
        static_cast<void>(put_selection_on_clipboard());
}

UIHandlerResponse TextFieldWidget::cut() {
    // The text is removed only once the clipboard has taken it, so a failed cut loses nothing.
    if (selection_start_ == selection_end_ || !put_selection_on_clipboard())
        return Handled{};
    return replace_selection({}, 0);
}

UIHandlerResponse TextFieldWidget::paste() {
    auto context = open_clipboard();
    if (!context) {
        TWK_ERROR("Error accessing clipboard: ", context.error_text());
        return Handled{};
    }
    // Both failure paths return before the edit, leaving contents and selection as they were and
    // running no action.
    const auto text = (*context)->get_text();
    if (!text) {
        TWK_ERROR("Error accessing clipboard contents: ", text.error_text());
        return Handled{};
    }
    const Insertion insertion = clean_pasted_text(*text, MAX_PASTED_CHARACTERS);
    if (insertion.shortened)
        TWK_WARN("Pasted text cut to its first ", MAX_PASTED_CHARACTERS, " characters");
    return replace_selection(insertion.text, insertion.count);
}

UIHandlerResponse TextFieldWidget::left_click(std::int32_t x, std::int32_t, MouseStatus status) {
    // Undoes the shift draw applies, giving a position within the text: a click at 150 in a field
    // starting at 100, scrolled by 17, is at 150 - 100 - 8 + 17 = 59.
    const float d =
        static_cast<float>(x) - static_cast<float>(bounds_.left) - TEXT_INSET + scroll_x_;
    const std::vector<float>& m = rendered_contents_.measurements();
    std::size_t nearest = 0;
    float best = 1e8f;
    // Limited by both counts, because without a font there are fewer measurements than positions.
    for (std::size_t i = 0; i <= length_ && i < m.size(); ++i) {
        const float difference = std::fabs(m[i] - d);
        // Strictly less, so of two equally near positions the left one wins.
        if (difference < best) {
            best = difference;
            nearest = i;
        }
    }
    // Down sets the fixed end; drags and the release both take the other branch and span from
    // there to the pointer. A click released at the same position leaves an empty selection, which
    // is a plain caret.
    if (status == MouseStatus::Down) {
        drag_anchor_ = nearest;
        move_caret(nearest);
        active_end_ = ActiveEnd::End;
    } else {
        // The contents may have changed since the mouse went down.
        const std::size_t anchor = std::min(drag_anchor_, length_);
        selection_start_ = std::min(anchor, nearest);
        selection_end_ = std::max(anchor, nearest);
        // The end under the pointer is the one kept in view, so dragging past a side scrolls the
        // text along.
        active_end_ = nearest < anchor ? ActiveEnd::Start : ActiveEnd::End;
    }
    recompute_cursor();
    return Handled{};
}

void TextFieldWidget::draw(Rect) {
    set_untextured_graphics_state();
    const ChromeColors& palette = get_chrome_colors();
    const bool focused = looks_focused();
    const Color3f background =
        focused ? palette.text_field_focused_background : palette.text_field_background;
    const Color3f text_color = focused ? palette.text_field_focused_text : palette.text_field_text;
    const RectF b = bounds_.cast<float>();
    draw_round_rect(b, background);
    if (invalid_)
        draw_rect(RectF{b.left + 4, b.bottom + 3, b.right - 4, b.bottom + 1}, INVALID_MARK);

    // Long contents scroll and are cut inside the field's bevelled edges instead of running over
    // its neighbours.
    const ClipScope clip(RectF{b.left + CLIP_INSET, b.top, b.right - CLIP_INSET, b.bottom});
    // Must match the arithmetic in left_click, or clicks land beside the character they point at.
    const float x0 = b.left + TEXT_INSET - scroll_x_;
    if (focused) {
        if (selection_start_ == selection_end_) {
            if (caret_shown(sim::values().elapsed_time(), caret_time_))
                draw_line(x0 + start_x_, b.bottom + CARET_TOP, x0 + start_x_,
                          b.bottom + CARET_BOTTOM, CARET_COLOR);
        } else {
            draw_rect(RectF{x0 + std::min(start_x_, end_x_), b.bottom + CARET_TOP,
                            x0 + std::max(start_x_, end_x_), b.bottom + CARET_BOTTOM},
                      palette.text_field_selection);
        }
    }
    // Drawn after the selection so the glyphs lie on top of it. The placeholder needs both empty
    // contents and no focus, so it goes as soon as the field is entered.
    if (!contents_.empty())
        rendered_contents_.render(text_color, x0, b.top - TEXT_INSET);
    else if (!has_focus_)
        placeholder_.render(text_color, b.left + TEXT_INSET, b.top - TEXT_INSET);
}

std::string TextFieldWidget::describe() const {
    std::ostringstream os;
    os << "TextFieldWidget { contents: \"" << contents_ << "\", bounds: " << bounds_
       << ", placeholder width: " << placeholder_.width() << ", enabled: " << is_enabled_ << " }";
    return os.str();
}

} // namespace kolv
