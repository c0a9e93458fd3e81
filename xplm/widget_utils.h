// Our declarations of the SDK's widget utilities.
#pragma once

#include "xplm/widget_defs.h"

// ---- Widget utilities ----------------------------------------------------------------------

typedef struct {
    int left;
    int top;
    int right;
    int bottom;
    int visible;
    const char* descriptor;
    int isRoot;
    // Parents are named by their row in the same table, so a parent's row has to come before its
    // children's rows. NO_PARENT and PARAM_PARENT are negative to stay clear of real indices.
    int containerIndex;
    XPWidgetClass widgetClass;
} XPWidgetCreate_t;

#define NO_PARENT -1
#define PARAM_PARENT -2
// Needs a true array: with 48-byte rows, three rows give 144 / 48 = 3, but a pointer gives 8 / 48
// = 0.
#define WIDGET_COUNT(x) ((sizeof(x) / sizeof(XPWidgetCreate_t)))

// ioWidgets needs room for inCount handles, filled in table order.
WIDGET_API void XPUCreateWidgets(const XPWidgetCreate_t* inWidgetDefs, int inCount,
                                 XPWidgetID inParamParent, XPWidgetID* ioWidgets);
WIDGET_API void XPUMoveWidgetBy(XPWidgetID inWidget, int inDeltaX, int inDeltaY);
// Meant to be called from a widget's own callback with the message passed straight through; the
// result says whether it was handled.
WIDGET_API int XPUFixedLayout(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                              intptr_t inParam2);
WIDGET_API int XPUSelectIfNeeded(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                                 intptr_t inParam2, int inEatClick);
WIDGET_API int XPUDefocusKeyboard(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                                  intptr_t inParam2, int inEatClick);
WIDGET_API int XPUDragWidget(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                             intptr_t inParam2, int inLeft, int inTop, int inRight, int inBottom);
