// The widget utilities: building a dialog from a table, fixed layouts, bringing to front and
// giving the keyboard back on clicks.
#pragma once

#include "xplm/widget_utils.h"

namespace xpwidgets {

// Widgets whose container index names a later (or no) row go without a container.
void create_widgets(const XPWidgetCreate_t* defs, int count, XPWidgetID param_parent,
                    XPWidgetID* widgets);
// On its own reshape, the widget's children move as far as it did.
int fixed_layout(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t p2);
// A mouse-down on a window behind others brings it to front; with eat_click that click is used
// up.
int select_if_needed(XPWidgetMessage message, XPWidgetID widget, bool eat_click);
// A mouse-down outside the focused widget gives the keyboard back to the simulator.
int defocus_keyboard(XPWidgetMessage message, XPWidgetID widget, bool eat_click);

} // namespace xpwidgets
