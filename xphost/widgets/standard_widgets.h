// The standard widget classes: main window, sub-window, button, text field, scroll bar,
// caption, general graphics and progress bar, with their properties and behaviour.
#pragma once

#include "xphost/widgets/widget_tree.h"
#include "xplm/standard_widgets.h"

#include <string>

namespace xpwidgets {

// A text field's text and selection, as a key press changes it.
struct TextEdit {
    std::string text;
    int sel_start = 0;
    int sel_end = 0;
};
enum class KeyResult { Ignored, Moved, Changed };
// One key press: printable characters replace the selection (up to max_chars when it is above
// 0), backspace and delete remove it or one character, the arrows, home and end move the caret.
// Keys with ctrl, key-up events and return, escape and tab are left to others.
KeyResult edit_text(TextEdit& edit, char key, XPLMKeyFlags flags, char virtual_key, int max_chars);

// Dragging a widget with its children by a handle (a mouse-down inside it starts the drag);
// 1 for the messages it took.
int drag_widget(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, const Bounds& handle);

int main_window_function(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);
int sub_window_function(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);
int button_function(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);
int text_field_function(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);
int scroll_bar_function(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);
int caption_function(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);
int general_graphics_function(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);
int progress_function(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);

} // namespace xpwidgets
