// The standard widget classes: main window, sub-window, button, text field, scroll bar,
// caption, general graphics and progress bar, with their properties and behaviour.
#include "xphost/widgets/standard_widgets.h"

#include "xphost/widgets/ui_graphics.h"
#include "xphost/widgets/widget_tree.h"
#include "xplm/graphics.h"

#include <algorithm>

namespace xpwidgets {

namespace {
constexpr int TITLE_BAR = 20;
constexpr int CLOSE_BOX = 16;
constexpr int TEXT_MARGIN = 6;
// The colours are not const because XPLMDrawString takes a plain float pointer.
float WHITE[3] = {0.95f, 0.95f, 0.95f};
float DARK[3] = {0.08f, 0.08f, 0.08f};
float LIT[3] = {1.0f, 0.85f, 0.30f};

WidgetTree& tree() {
    return WidgetTree::instance();
}
// The fallback applies only when the property was never set; a stored 0 is returned as 0.
intptr_t prop(XPWidgetID w, XPWidgetPropertyID p, intptr_t fallback = 0) {
    int exists = 0;
    intptr_t v = tree().property(w, p, &exists);
    return exists ? v : fallback;
}
// A widget without bounds gets a default rectangle, so the callers need no test of their own.
Bounds bounds_of(XPWidgetID w) {
    return tree().bounds(w).value_or(Bounds{});
}
// A widget counts as enabled until the property is set to 0.
bool enabled(XPWidgetID w) {
    return prop(w, xpProperty_Enabled, 1) != 0;
}
// Valid only for mouse messages, whose first parameter is a pointer to the mouse state. Other
// messages carry something else there.
const XPMouseState_t& mouse(intptr_t p1) {
    return *reinterpret_cast<const XPMouseState_t*>(p1);
}
int font_height() {
    int h = 0;
    XPLMGetFontDimensions(xplmFont_Proportional, nullptr, &h, nullptr);
    return h;
}
// The count is limited to the text's length, so a caret position past the end measures the whole
// text.
int text_width(const std::string& s, size_t chars) {
    return static_cast<int>(XPLMMeasureString(xplmFont_Proportional, s.c_str(),
                                              static_cast<int>(std::min(chars, s.size()))));
}
// A text field's text as drawn: a password as stars.
std::string shown_text(XPWidgetID w) {
    std::string shown = tree().descriptor(w);
    // One star per byte keeps the length, so caret positions in the stars and in the real text
    // agree.
    if (prop(w, xpProperty_PasswordMode))
        shown.assign(shown.size(), '*');
    return shown;
}
// The caret position nearest to `dx` boxels into the text: before the first glyph whose middle
// lies past it.
int caret_at(const std::string& s, int dx) {
    int left = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const int width = static_cast<int>(XPLMMeasureString(xplmFont_Proportional, &s[i], 1));
        // Both sides are doubled to avoid rounding half a width. With glyphs 6 wide, dx 8 gives 16
        // < 18 at the second glyph, so the caret goes to 1; dx 10 passes that glyph and gives 2.
        if (2 * dx < 2 * left + width)
            return static_cast<int>(i);
        left += width;
    }
    return static_cast<int>(s.size());
}
void text(float* color, int x, int bottom, int top, const std::string& s) {
    // XPLMDrawString takes a non-const char pointer, so it gets a copy. The text is centred
    // vertically: between 100 and 120 with a font height of 10 it is drawn at 105.
    std::string copy = s;
    XPLMDrawString(color, x, bottom + (top - bottom - font_height()) / 2, copy.data(), nullptr,
                   xplmFont_Proportional);
}
Bounds close_box(const Bounds& b) {
    // The inset is (20 - 16) / 2 = 2. For a window with right 200 and top 300 the box runs from
    // 182 to 198 across and from 282 to 298 up.
    const int inset = (TITLE_BAR - CLOSE_BOX) / 2;
    return {b.right - inset - CLOSE_BOX, b.top - inset, b.right - inset, b.top - inset - CLOSE_BOX};
}
// The drag that the main window and XPUDragWidget share: the grab point is kept in properties.
void start_drag(XPWidgetID w, const XPMouseState_t& m) {
    // Keeps the distance from the widget's left and top edges to the pointer, which
    // continue_drag() holds constant.
    const Bounds b = bounds_of(w);
    tree().set_property(w, xpProperty_Dragging, 1);
    tree().set_property(w, xpProperty_DragXOff, m.x - b.left);
    tree().set_property(w, xpProperty_DragYOff, m.y - b.top);
}
bool continue_drag(XPWidgetID w, const XPMouseState_t& m, bool done) {
    // Without a drag begun by start_drag() the message is reported as not handled.
    if (!prop(w, xpProperty_Dragging))
        return false;
    const Bounds b = bounds_of(w);
    // The step is measured from the present bounds, so errors do not add up. Grabbed at 130 with
    // left at 100 the offset is 30; a pointer at 150 gives 150 - 30 - 100 = 20, and 0 once the
    // widget has moved there.
    const int dx = static_cast<int>(m.x - prop(w, xpProperty_DragXOff) - b.left);
    const int dy = static_cast<int>(m.y - prop(w, xpProperty_DragYOff) - b.top);
    tree().move_by(w, dx, dy, true);
    // The release moves the widget one last time before the drag ends.
    if (done)
        tree().set_property(w, xpProperty_Dragging, 0);
    return true;
}
} // namespace

int drag_widget(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, const Bounds& handle) {
    // The handle matters only for the press. After that the dragging property decides, so a drag
    // goes on when the pointer leaves the handle.
    if (message == xpMsg_MouseDown && handle.contains(mouse(p1).x, mouse(p1).y)) {
        start_drag(widget, mouse(p1));
        return 1;
    }
    if (message == xpMsg_MouseDrag || message == xpMsg_MouseUp)
        return continue_drag(widget, mouse(p1), message == xpMsg_MouseUp) ? 1 : 0;
    return 0;
}

KeyResult edit_text(TextEdit& e, char key, XPLMKeyFlags flags, char virtual_key, int max_chars) {
    // Key releases and control combinations are left for others to handle.
    if (!(flags & xplm_DownFlag) || (flags & xplm_ControlFlag))
        return KeyResult::Ignored;
    const int size = static_cast<int>(e.text.size());
    // The selection ends may come in either order or lie outside the text, so they are sorted and
    // clamped before they index it. For "abc" with ends 5 and 1, lo is 1 and hi is 3.
    int lo = std::clamp(std::min(e.sel_start, e.sel_end), 0, size);
    int hi = std::clamp(std::max(e.sel_start, e.sel_end), 0, size);
    auto caret = [&](int at) {
        // Collapses the selection to one position. It clamps to the current length, not to size,
        // because an edit may have changed the text since.
        e.sel_start = e.sel_end = std::clamp(at, 0, static_cast<int>(e.text.size()));
    };
    switch (static_cast<unsigned char>(virtual_key)) {
    case XPLM_VK_BACK:
        // With no selection the range grows by the character before the caret, so the same erase
        // serves both cases. At the start of the text the range stays empty.
        if (lo == hi && lo > 0)
            --lo;
        e.text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        caret(lo);
        return KeyResult::Changed;
    case XPLM_VK_DELETE:
        if (lo == hi && hi < size)
            ++hi;
        e.text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        caret(lo);
        return KeyResult::Changed;
    case XPLM_VK_LEFT:
        // With a selection the caret goes to its near end; without one it moves a single step, and
        // the clamp stops it at the start.
        caret(lo == hi ? lo - 1 : lo);
        return KeyResult::Moved;
    case XPLM_VK_RIGHT:
        caret(lo == hi ? hi + 1 : hi);
        return KeyResult::Moved;
    case XPLM_VK_HOME:
        caret(0);
        return KeyResult::Moved;
    case XPLM_VK_END:
        caret(size);
        return KeyResult::Moved;
    default:
        break;
    }
    // As an unsigned value a byte above 127 is not negative, so it passes the test for control
    // characters and can be typed.
    const auto c = static_cast<unsigned char>(key);
    if (c < 32 || c == 127)
        return KeyResult::Ignored;
    // The selected characters are about to be replaced, so they do not count: 8 characters with 3
    // selected leave 5, and one more fits a limit of 8. A limit of 0 means none. The refused key
    // still counts as used, with the text unchanged.
    if (max_chars > 0 && size - (hi - lo) >= max_chars)
        return KeyResult::Moved;
    e.text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), 1, key);
    caret(lo + 1);
    return KeyResult::Changed;
}

int main_window_function(XPWidgetMessage message, XPWidgetID w, intptr_t p1, intptr_t) {
    const Bounds b = bounds_of(w);
    const bool close_boxes = prop(w, xpProperty_MainWindowHasCloseBoxes) != 0;
    switch (message) {
    case xpMsg_Draw:
        draw_window(b.left, b.bottom, b.right, b.top,
                    prop(w, xpProperty_MainWindowType) == xpMainWindowStyle_Translucent
                        ? xpWindow_Screen
                        : xpWindow_MainWindow);
        draw_element(b.left + 1, b.top - TITLE_BAR, b.right - 1, b.top - 1, xpElement_WindowDragBar,
                     false);
        text(WHITE, b.left + TEXT_MARGIN, b.top - TITLE_BAR, b.top, tree().descriptor(w));
        if (close_boxes) {
            const Bounds c = close_box(b);
            draw_element(c.left, c.bottom, c.right, c.top, xpElement_WindowCloseBox, false);
        }
        return 1;
    case xpMsg_MouseDown:
        // Tested before the drag because the close box lies inside the title bar; otherwise
        // pressing it would start a drag.
        if (close_boxes && close_box(b).contains(mouse(p1).x, mouse(p1).y)) {
            // Only tells the widget and its parents of the click; this function does not hide or
            // destroy the window.
            tree().send(w, xpMessage_CloseButtonPushed, xpMode_UpChain,
                        reinterpret_cast<intptr_t>(w), 0);
            return 1;
        }
        // The result is not used: a press anywhere in the window is taken, whether or not it
        // starts a drag.
        drag_widget(message, w, p1, {b.left, b.top, b.right, b.top - TITLE_BAR});
        return 1;
    case xpMsg_MouseDrag:
    case xpMsg_MouseUp:
        // An empty handle is enough here, since the handle is read only on a press.
        return drag_widget(message, w, p1, {});
    default:
        return 0;
    }
}

int sub_window_function(XPWidgetMessage message, XPWidgetID w, intptr_t, intptr_t) {
    if (message != xpMsg_Draw)
        return 0;
    const Bounds b = bounds_of(w);
    const intptr_t type = prop(w, xpProperty_SubWindowType);
    // A type other than screen or list view, or none set, is drawn as a plain sub-window.
    draw_window(b.left, b.bottom, b.right, b.top,
                type == xpSubWindowStyle_Screen     ? xpWindow_Screen
                : type == xpSubWindowStyle_ListView ? xpWindow_ListView
                                                    : xpWindow_SubWindow);
    return 1;
}

int button_function(XPWidgetMessage message, XPWidgetID w, intptr_t p1, intptr_t) {
    const Bounds b = bounds_of(w);
    const intptr_t type = prop(w, xpProperty_ButtonType);
    const intptr_t behavior = prop(w, xpProperty_ButtonBehavior);
    switch (message) {
    case xpMsg_Draw: {
        const bool lit = prop(w, xpProperty_Hilited) != 0;
        const bool state = prop(w, xpProperty_ButtonState) != 0;
        // Behaviour counts as well as type: anything that is not a push button has a state to
        // show, so it gets the check box look.
        if (type == xpRadioButton || behavior != xpButtonBehaviorPushButton) {
            // The box is at most 16 high and centred: a button 20 high gets a 16 box that starts 2
            // above its bottom.
            const int box = std::min(CLOSE_BOX, b.top - b.bottom);
            const int bottom = b.bottom + (b.top - b.bottom - box) / 2;
            draw_element(b.left, bottom, b.left + box, bottom + box, xpElement_CheckBox, state);
            text(enabled(w) ? WHITE : DARK, b.left + box + TEXT_MARGIN, b.bottom, b.top,
                 tree().descriptor(w));
        } else if (type == xpWindowCloseBox) {
            draw_element(b.left, b.bottom, b.right, b.top, xpElement_WindowCloseBox, lit);
        } else if (type == xpLittleDownArrow || type == xpLittleUpArrow) {
            draw_element(
                b.left, b.bottom, b.right, b.top,
                type == xpLittleUpArrow ? xpElement_LittleUpArrow : xpElement_LittleDownArrow, lit);
        } else {
            draw_element(b.left, b.bottom, b.right, b.top, xpElement_PushButton, lit);
            const std::string label = tree().descriptor(w);
            const int width = text_width(label, label.size());
            text(enabled(w) ? DARK : WHITE, b.left + (b.right - b.left - width) / 2, b.bottom,
                 b.top, label);
        }
        return 1;
    }
    case xpMsg_MouseDown:
        if (!enabled(w))
            return 0;
        tree().set_property(w, xpProperty_Hilited, 1);
        return 1;
    case xpMsg_MouseDrag:
        // The highlight follows the pointer during the drag, showing whether a release now would
        // count.
        tree().set_property(w, xpProperty_Hilited, b.contains(mouse(p1).x, mouse(p1).y) ? 1 : 0);
        return 1;
    case xpMsg_MouseUp: {
        tree().set_property(w, xpProperty_Hilited, 0);
        // A release outside the button cancels the press: no message is sent and the state stays.
        if (!b.contains(mouse(p1).x, mouse(p1).y))
            return 1;
        const auto id = reinterpret_cast<intptr_t>(w);
        if (behavior == xpButtonBehaviorPushButton) {
            tree().send(w, xpMsg_PushButtonPressed, xpMode_UpChain, id, 0);
            return 1;
        }
        // A check box flips its state, while other behaviours set it to 1. Clearing the other
        // buttons of a radio group is not done here.
        const intptr_t state =
            behavior == xpButtonBehaviorCheckBox ? !prop(w, xpProperty_ButtonState) : 1;
        // Stored before the message goes out, so a handler that reads the property sees the new
        // state.
        tree().set_property(w, xpProperty_ButtonState, state);
        tree().send(w, xpMsg_ButtonStateChanged, xpMode_UpChain, id, state);
        return 1;
    }
    default:
        return 0;
    }
}

int text_field_function(XPWidgetMessage message, XPWidgetID w, intptr_t p1, intptr_t) {
    const Bounds b = bounds_of(w);
    switch (message) {
    case xpMsg_Draw: {
        const intptr_t type = prop(w, xpProperty_TextFieldType);
        if (type != xpTextTransparent)
            draw_element(b.left, b.bottom, b.right, b.top, xpElement_TextField, false);
        const std::string shown = shown_text(w);
        const int x = b.left + TEXT_MARGIN / 2;
        text(type == xpTextEntryField ? DARK : WHITE, x, b.bottom, b.top, shown);
        // The caret is shown only in the field that has the keyboard focus, at the selection's
        // end.
        if (tree().focus() == w) {
            const auto sel_end =
                static_cast<size_t>(std::max<intptr_t>(0, prop(w, xpProperty_EditFieldSelEnd)));
            const int at = x + text_width(shown, sel_end);
            XPLMDrawTranslucentDarkBox(at, b.top - 3, at + 2, b.bottom + 3);
        }
        return 1;
    }
    case xpMsg_KeyTakeFocus:
        return enabled(w) ? 1 : 0;
    case xpMsg_MouseDown: {
        if (!enabled(w))
            return 0;
        tree().set_focus(w);
        // Measures the text as drawn, so a click in a password field is matched against the stars.
        // The margin is the same one used for drawing.
        const int at = caret_at(shown_text(w), mouse(p1).x - b.left - TEXT_MARGIN / 2);
        tree().set_property(w, xpProperty_EditFieldSelStart, at);
        tree().set_property(w, xpProperty_EditFieldSelEnd, at);
        return 1;
    }
    case xpMsg_KeyPress: {
        const auto& key = *reinterpret_cast<const XPKeyState_t*>(p1);
        // The edit works on a copy. An ignored key returns before anything is written back, so the
        // widget stays as it was.
        TextEdit e{tree().descriptor(w), static_cast<int>(prop(w, xpProperty_EditFieldSelStart)),
                   static_cast<int>(prop(w, xpProperty_EditFieldSelEnd))};
        const KeyResult r = edit_text(e, key.key, key.flags, key.vkey,
                                      static_cast<int>(prop(w, xpProperty_MaxCharacters)));
        if (r == KeyResult::Ignored)
            return 0;
        // Selection and text are both stored before the message, so its receiver finds them in
        // step. A key that only moves the caret sends none.
        tree().set_property(w, xpProperty_EditFieldSelStart, e.sel_start);
        tree().set_property(w, xpProperty_EditFieldSelEnd, e.sel_end);
        if (r == KeyResult::Changed) {
            tree().set_descriptor(w, e.text.c_str());
            tree().send(w, xpMsg_TextFieldChanged, xpMode_UpChain, reinterpret_cast<intptr_t>(w),
                        0);
        }
        return 1;
    }
    default:
        return 0;
    }
}

int scroll_bar_function(XPWidgetMessage message, XPWidgetID w, intptr_t p1, intptr_t) {
    const Bounds b = bounds_of(w);
    const int min = static_cast<int>(prop(w, xpProperty_ScrollBarMin));
    const int max = static_cast<int>(prop(w, xpProperty_ScrollBarMax));
    const XPTrackStyle style = prop(w, xpProperty_ScrollBarType) == xpScrollBarTypeSlider
                                   ? xpTrack_Slider
                                   : xpTrack_ScrollBar;
    switch (message) {
    case xpMsg_Draw:
        draw_track(b.left, b.bottom, b.right, b.top, min, max,
                   static_cast<int>(prop(w, xpProperty_ScrollBarSliderPosition)), style, false);
        return 1;
    case xpMsg_MouseDown:
    case xpMsg_MouseDrag: {
        // The value under the pointer, along the track between its end buttons.
        const TrackMetrics m =
            track_metrics(b.left, b.bottom, b.right, b.top, min, max, min, style);
        // Distance from the bottom of a vertical track or from the left of a horizontal one, so
        // values grow upwards or to the right.
        const int along = m.vertical ? mouse(p1).y - b.bottom : mouse(p1).x - b.left;
        // The two pages together are the thumb's room to travel. At least 1 avoids a division by
        // zero on a very short track.
        const int room = std::max(1, m.down_page + m.up_page);
        // Taking off half the thumb centres it on the pointer. With a button of 16, a thumb of 20
        // and room 100, a pointer at 76 gives 50 / 100 = 0.5; positions beyond the ends clamp to 0
        // or 1.
        const double fraction =
            std::clamp(static_cast<double>(along - m.down_button - m.thumb / 2) / room, 0.0, 1.0);
        // Adding 0.5 rounds to the nearest step: from 0 to 10, a fraction of 0.26 gives 2.6 and so
        // 3.
        const int value = min + static_cast<int>(fraction * (max - min) + 0.5);
        // Holding the pointer still, or moving it within one step, sends no message.
        if (value != prop(w, xpProperty_ScrollBarSliderPosition)) {
            tree().set_property(w, xpProperty_ScrollBarSliderPosition, value);
            tree().send(w, xpMsg_ScrollBarSliderPositionChanged, xpMode_UpChain,
                        reinterpret_cast<intptr_t>(w), 0);
        }
        return 1;
    }
    case xpMsg_MouseUp:
        return 1;
    default:
        return 0;
    }
}

int caption_function(XPWidgetMessage message, XPWidgetID w, intptr_t, intptr_t) {
    if (message != xpMsg_Draw)
        return 0;
    const Bounds b = bounds_of(w);
    text(prop(w, xpProperty_CaptionLit) ? LIT : WHITE, b.left, b.bottom, b.top,
         tree().descriptor(w));
    return 1;
}

int general_graphics_function(XPWidgetMessage message, XPWidgetID w, intptr_t, intptr_t) {
    if (message != xpMsg_Draw)
        return 0;
    const Bounds b = bounds_of(w);
    draw_element(b.left, b.bottom, b.right, b.top, xpElement_CustomObject, false);
    return 1;
}

int progress_function(XPWidgetMessage message, XPWidgetID w, intptr_t, intptr_t) {
    if (message != xpMsg_Draw)
        return 0;
    const Bounds b = bounds_of(w);
    // Properties that were never set read as 0 for the range and the position.
    draw_track(b.left, b.bottom, b.right, b.top, static_cast<int>(prop(w, xpProperty_ProgressMin)),
               static_cast<int>(prop(w, xpProperty_ProgressMax)),
               static_cast<int>(prop(w, xpProperty_ProgressPosition)), xpTrack_Progress, false);
    return 1;
}

// The returned function handles the messages of that class; an unknown class gives null.
XPWidgetFunc_t class_function(XPWidgetClass widget_class) {
    switch (widget_class) {
    case xpWidgetClass_MainWindow:
        return main_window_function;
    case xpWidgetClass_SubWindow:
        return sub_window_function;
    case xpWidgetClass_Button:
        return button_function;
    case xpWidgetClass_TextField:
        return text_field_function;
    case xpWidgetClass_ScrollBar:
        return scroll_bar_function;
    case xpWidgetClass_Caption:
        return caption_function;
    case xpWidgetClass_GeneralGraphics:
        return general_graphics_function;
    case xpWidgetClass_Progress:
        return progress_function;
    default:
        return nullptr;
    }
}

} // namespace xpwidgets
