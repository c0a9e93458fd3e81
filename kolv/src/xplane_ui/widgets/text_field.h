// TextFieldWidget: single-line text entry with a caret, a selection, the clipboard and two
// owner actions, one run after every edit and one on Enter.
#pragma once

#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/layout_object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kolv {

class TextFieldWidget : public Widget {
public:
    using Action = std::function<UIHandlerResponse()>;

    // A paste keeps at most this many characters: every edit re-prepares and every frame redraws
    // the whole text, so a huge clipboard must not reach the font engine.
    static constexpr std::size_t MAX_PASTED_CHARACTERS = 16384;

    TextFieldWidget();

    void set_placeholder(std::string_view text);
    void set_minimum_size(Size size) { minimum_size_ = size; }
    // Actions are called with the field released, so they may read or change it.
    void set_type_action(Action action);
    void set_submit_action(Action action);
    // A disabled field takes no keyboard focus, and gives up the one it has.
    void set_enabled(bool enabled) {
        is_enabled_ = enabled;
        has_focus_ = has_focus_ && enabled;
    }
    // Unshifted Up and Down are left to the window (to move on to a list below), instead of
    // moving the caret to the ends.
    void set_leaves_up_and_down(bool leaves) { leaves_up_and_down_ = leaves; }
    bool is_enabled() const { return is_enabled_; }
    // The owner's mark that the contents are not acceptable; shown as a bar along the bottom.
    void set_invalid(bool invalid) { invalid_ = invalid; }
    bool is_invalid() const { return invalid_; }

    std::string get_contents() const { return contents_; }
    // Puts the caret at 0; runs no action. Ill-formed UTF-8 is repaired so that positions are
    // always whole characters.
    void set_contents(std::string_view text);
    void select_all();
    UIHandlerResponse cut();
    void copy();
    UIHandlerResponse paste();
    // The caret update: caret positions from the prepared string, blink restarted visible.
    void recompute_cursor();

    // Deferred work that runs the action stored now, or yields Handled if it was replaced and
    // released before the work ran.
    UIHandlerResponse make_type_action_ui_handler_response() const;
    UIHandlerResponse make_submit_action_ui_handler_response() const;

    // Positions count characters (code points) of the contents.
    std::size_t character_count() const { return length_; }
    std::size_t selection_start() const { return selection_start_; }
    std::size_t selection_end() const { return selection_end_; }
    float start_x() const { return start_x_; }
    float end_x() const { return end_x_; }
    float caret_time() const { return caret_time_; }
    // How far the text is shifted left so that the caret stays inside the field.
    float scroll_x() const { return scroll_x_; }
    const KOLVFontString& rendered_contents() const { return rendered_contents_; }

    void set_bounds(Rect bounds) override;
    Rect get_bounds() const override { return bounds_; }
    Size get_minimum_size() const override;
    bool has_layout_changed() const override { return false; }
    void recompute_layout() override {}

    bool accepts_keyboard_focus() const override { return is_enabled_; }
    void give_keyboard_focus() override { has_focus_ = is_enabled_; }
    bool has_keyboard_focus() const override { return has_focus_; }
    void remove_keyboard_focus() override { has_focus_ = false; }
    UIHandlerResponse key_press(char32_t key, KeyFlags flags, std::uint8_t virtual_key) override;

    UIHandlerResponse left_click(std::int32_t x, std::int32_t y, MouseStatus status) override;
    void draw(Rect visible) override;
    std::string describe() const override;

private:
    // Which end of the selection the user moved last; that one is kept in view.
    enum class ActiveEnd : std::uint8_t { Start, End };

    UIHandlerResponse plain_key(char32_t key, std::uint8_t virtual_key, KeyFlags flags);
    UIHandlerResponse control_key(std::uint8_t virtual_key, bool down);
    UIHandlerResponse delete_backward();
    UIHandlerResponse delete_forward();
    UIHandlerResponse type(char32_t key);
    // Replaces the selection by text of count characters, leaves the caret after it, and
    // re-prepares: the common end of every edit.
    UIHandlerResponse replace_selection(std::string_view text, std::size_t count);
    std::string selected_text() const;
    // False (with the failure logged) when the clipboard could not take the text.
    bool put_selection_on_clipboard() const;
    void move_caret(std::size_t position);
    float caret_position_x(std::size_t position) const;
    void keep_caret_visible();
    bool looks_focused() const { return has_focus_ && is_enabled_; }

    std::string contents_;
    std::size_t length_ = 0;
    KOLVFontString rendered_contents_;
    KOLVFontString placeholder_;
    // Shared so that pending deferred work can tell whether the action it was made for is gone.
    std::shared_ptr<const Action> submit_action_;
    std::shared_ptr<const Action> type_action_;
    std::size_t selection_start_ = 0;
    std::size_t selection_end_ = 0;
    std::size_t drag_anchor_ = 0;
    ActiveEnd active_end_ = ActiveEnd::End;
    Size minimum_size_ = Size::zero();
    Rect bounds_ = Rect::zero();
    float start_x_ = 0.0f;
    float end_x_ = 0.0f;
    float scroll_x_ = 0.0f;
    float caret_time_ = 0.0f;
    bool is_enabled_ = true;
    bool leaves_up_and_down_ = false;
    bool invalid_ = false;
    bool has_focus_ = false;
};

} // namespace kolv
