// The widgets library's C functions (widget tree, standard widgets, UI graphics, utilities),
// each forwarding to the widget tree or the drawing.
#include "xphost/widgets/standard_widgets.h"
#include "xphost/widgets/ui_graphics.h"
#include "xphost/widgets/widget_tree.h"
#include "xphost/widgets/widget_utils.h"

using xpwidgets::Bounds;
using xpwidgets::WidgetTree;

namespace {
// Gives plug-ins a C interface to the one shared WidgetTree, the drawing functions and the widget
// utilities. The functions hold no state of their own: they turn int flags into bools, pack
// coordinates into Bounds, forward the call and turn the result back into ints or out parameters.
// Widget ids are passed on unchecked, since the tree looks them up itself and treats an unknown
// one as absent.
WidgetTree& tree() {
    return WidgetTree::instance();
}
// A null pointer is skipped, so callers may leave out the values they do not need.
void put(int* out, int value) {
    if (out)
        *out = value;
}
// An unknown widget has no bounds and is reported as four zeros, so the caller's variables are set
// either way.
void put_bounds(const std::optional<Bounds>& b, int* left, int* top, int* right, int* bottom) {
    const Bounds v = b.value_or(Bounds{});
    put(left, v.left);
    put(top, v.top);
    put(right, v.right);
    put(bottom, v.bottom);
}
} // namespace

// ---- The widget tree ----

WIDGET_API XPWidgetID XPCreateWidget(int left, int top, int right, int bottom, int visible,
                                     const char* descriptor, int is_root, XPWidgetID container,
                                     XPWidgetClass widget_class) {
    // No extra callback is passed, so the class function answers alone until XPAddWidgetCallback
    // puts another in front of it.
    return tree().create({left, top, right, bottom}, visible != 0, descriptor, is_root != 0,
                         container, nullptr, widget_class);
}
WIDGET_API XPWidgetID XPCreateCustomWidget(int left, int top, int right, int bottom, int visible,
                                           const char* descriptor, int is_root,
                                           XPWidgetID container, XPWidgetFunc_t callback) {
    // Here the caller's callback does the work: it is passed along with xpWidgetClass_None in
    // place of a standard class.
    return tree().create({left, top, right, bottom}, visible != 0, descriptor, is_root != 0,
                         container, callback, xpWidgetClass_None);
}
// With destroy_children 0 the children live on without a parent, and the caller has to place or
// destroy them.
WIDGET_API void XPDestroyWidget(XPWidgetID widget, int destroy_children) {
    tree().destroy(widget, destroy_children != 0);
}
// Returns 1 when a callback handled the message, and 0 when none did or the widget is unknown.
WIDGET_API int XPSendMessageToWidget(XPWidgetID widget, XPWidgetMessage message,
                                     XPDispatchMode mode, intptr_t p1, intptr_t p2) {
    return tree().send(widget, message, mode, p1, p2);
}
// A null container takes the child out of its present one. A container that is the child itself or
// lies below it leaves the tree unchanged.
WIDGET_API void XPPlaceWidgetWithin(XPWidgetID child, XPWidgetID container) {
    tree().place_within(child, container);
}
WIDGET_API int XPCountChildWidgets(XPWidgetID widget) {
    return tree().count_children(widget);
}
// Indexes run from 0 to XPCountChildWidgets - 1; others give null.
WIDGET_API XPWidgetID XPGetNthChildWidget(XPWidgetID widget, int index) {
    return tree().nth_child(widget, index);
}
WIDGET_API XPWidgetID XPGetParentWidget(XPWidgetID widget) {
    return tree().parent(widget);
}
WIDGET_API void XPShowWidget(XPWidgetID widget) {
    tree().set_visible(widget, true);
}
WIDGET_API void XPHideWidget(XPWidgetID widget) {
    tree().set_visible(widget, false);
}
// Tells the widget's own flag only: a shown child of a hidden parent still gives 1, though it is
// not drawn.
WIDGET_API int XPIsWidgetVisible(XPWidgetID widget) {
    return tree().is_visible(widget) ? 1 : 0;
}
WIDGET_API XPWidgetID XPFindRootWidget(XPWidgetID widget) {
    return tree().root_of(widget);
}
WIDGET_API void XPBringRootWidgetToFront(XPWidgetID widget) {
    tree().bring_to_front(widget);
}
// Asks about the window of the widget's root, so widgets under the same root get the same answer.
WIDGET_API int XPIsWidgetInFront(XPWidgetID widget) {
    return tree().is_in_front(widget) ? 1 : 0;
}
WIDGET_API void XPGetWidgetGeometry(XPWidgetID widget, int* left, int* top, int* right,
                                    int* bottom) {
    put_bounds(tree().bounds(widget), left, top, right, bottom);
}
// Children keep their places unless a callback moves them on xpMsg_Reshape, as XPUFixedLayout
// does.
WIDGET_API void XPSetWidgetGeometry(XPWidgetID widget, int left, int top, int right, int bottom) {
    tree().set_bounds(widget, {left, top, right, bottom});
}
WIDGET_API XPWidgetID XPGetWidgetForLocation(XPWidgetID container, int x, int y, int recursive,
                                             int visible_only) {
    // Gives the container itself when the point hits none of its children, and null when it lies
    // outside the container.
    return tree().widget_at(container, x, y, recursive != 0, visible_only != 0);
}
WIDGET_API void XPGetWidgetExposedGeometry(XPWidgetID widget, int* left, int* top, int* right,
                                           int* bottom) {
    put_bounds(tree().exposed_bounds(widget), left, top, right, bottom);
}
WIDGET_API void XPSetWidgetDescriptor(XPWidgetID widget, const char* descriptor) {
    tree().set_descriptor(widget, descriptor);
}
// A null out copies nothing and just returns the length, which lets a caller size its buffer
// first: for a length of 5 it needs 6 bytes.
WIDGET_API int XPGetWidgetDescriptor(XPWidgetID widget, char* out, int max) {
    return tree().descriptor(widget, out, max);
}
WIDGET_API XPLMWindowID XPGetWidgetUnderlyingWindow(XPWidgetID widget) {
    return tree().window_of(widget);
}
WIDGET_API void XPSetWidgetProperty(XPWidgetID widget, XPWidgetPropertyID property,
                                    intptr_t value) {
    tree().set_property(widget, property, value);
}
// A missing property returns 0, just like one set to 0; exists tells the two apart.
WIDGET_API intptr_t XPGetWidgetProperty(XPWidgetID widget, XPWidgetPropertyID property,
                                        int* exists) {
    return tree().property(widget, property, exists);
}
// The result may be an ancestor that accepted in the widget's place, or the earlier holder if none
// did.
WIDGET_API XPWidgetID XPSetKeyboardFocus(XPWidgetID widget) {
    return tree().set_focus(widget);
}
// Does nothing unless this very widget has the focus; naming its parent is not enough.
WIDGET_API void XPLoseKeyboardFocus(XPWidgetID widget) {
    tree().lose_focus(widget);
}
WIDGET_API XPWidgetID XPGetWidgetWithFocus(void) {
    return tree().focus();
}
WIDGET_API void XPAddWidgetCallback(XPWidgetID widget, XPWidgetFunc_t callback) {
    tree().add_callback(widget, callback);
}
WIDGET_API XPWidgetFunc_t XPGetWidgetClassFunc(XPWidgetClass widget_class) {
    return xpwidgets::class_function(widget_class);
}

// ---- UI graphics ----

WIDGET_API void XPDrawWindow(int x1, int y1, int x2, int y2, XPWindowStyle style) {
    // The corners go in as left, bottom, right, top, unlike widget geometry, which puts top before
    // bottom.
    xpwidgets::draw_window(x1, y1, x2, y2, style);
}
WIDGET_API void XPGetWindowDefaultDimensions(XPWindowStyle style, int* width, int* height) {
    xpwidgets::window_default_size(style, width, height);
}
WIDGET_API void XPDrawElement(int x1, int y1, int x2, int y2, XPElementStyle style, int lit) {
    xpwidgets::draw_element(x1, y1, x2, y2, style, lit != 0);
}
WIDGET_API void XPGetElementDefaultDimensions(XPElementStyle style, int* width, int* height,
                                              int* can_be_lit) {
    xpwidgets::element_default_size(style, width, height, can_be_lit);
}
WIDGET_API void XPDrawTrack(int x1, int y1, int x2, int y2, int min, int max, int value,
                            XPTrackStyle style, int lit) {
    xpwidgets::draw_track(x1, y1, x2, y2, min, max, value, style, lit != 0);
}
WIDGET_API void XPGetTrackDefaultDimensions(XPTrackStyle style, int* width, int* can_be_lit) {
    xpwidgets::track_default_size(style, width, can_be_lit);
}
WIDGET_API void XPGetTrackMetrics(int x1, int y1, int x2, int y2, int min, int max, int value,
                                  XPTrackStyle style, int* is_vertical, int* down_button,
                                  int* down_page, int* thumb, int* up_page, int* up_button) {
    // Computed once as a struct and then handed out field by field, so callers may pass null for
    // parts they do not want.
    const xpwidgets::TrackMetrics m =
        xpwidgets::track_metrics(x1, y1, x2, y2, min, max, value, style);
    put(is_vertical, m.vertical ? 1 : 0);
    put(down_button, m.down_button);
    put(down_page, m.down_page);
    put(thumb, m.thumb);
    put(up_page, m.up_page);
    put(up_button, m.up_button);
}

// ---- Widget utilities ----

WIDGET_API void XPUCreateWidgets(const XPWidgetCreate_t* defs, int count, XPWidgetID param_parent,
                                 XPWidgetID* widgets) {
    xpwidgets::create_widgets(defs, count, param_parent, widgets);
}
WIDGET_API void XPUMoveWidgetBy(XPWidgetID widget, int dx, int dy) {
    // Moves only this widget directly. The xpMsg_Reshape it causes lets a callback using
    // XPUFixedLayout bring the children along.
    tree().move_by(widget, dx, dy, false);
}
WIDGET_API int XPUFixedLayout(XPWidgetMessage message, XPWidgetID widget, intptr_t p1,
                              intptr_t p2) {
    return xpwidgets::fixed_layout(message, widget, p1, p2);
}
WIDGET_API int XPUSelectIfNeeded(XPWidgetMessage message, XPWidgetID widget, intptr_t, intptr_t,
                                 int eat_click) {
    // The two message parameters are accepted but not used, so a widget callback can pass on its
    // arguments as they came.
    return xpwidgets::select_if_needed(message, widget, eat_click != 0);
}
WIDGET_API int XPUDefocusKeyboard(XPWidgetMessage message, XPWidgetID widget, intptr_t, intptr_t,
                                  int eat_click) {
    return xpwidgets::defocus_keyboard(message, widget, eat_click != 0);
}
WIDGET_API int XPUDragWidget(XPWidgetMessage message, XPWidgetID widget, intptr_t p1, intptr_t,
                             int left, int top, int right, int bottom) {
    // Only p1 is forwarded, the parameter in which mouse messages carry their XPMouseState_t
    // pointer. The rectangle is in Bounds order, with top before right and bottom.
    return xpwidgets::drag_widget(message, widget, p1, {left, top, right, bottom});
}
