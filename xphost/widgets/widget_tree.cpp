// The widgets library's core: the widget tree, properties, message dispatch, keyboard focus and
// the one window each root widget lives in.
#include "xphost/widgets/widget_tree.h"

#include <algorithm>

namespace xpwidgets {

// Keeps the process's widgets in one map from id to Widget and turns the host's window callbacks
// into widget messages. A root widget has an XPLM window whose refcon is its id; draw, mouse, key,
// cursor and wheel calls start from that id, pick a target and reach its callbacks through
// dispatch. Parent and child links are ids too, because callbacks may destroy or move widgets and
// the code has to look them up again afterwards. focus_ and mouse_owner_ are shared by all the
// windows and decide who gets keys, drags and releases.
struct WidgetTree::Widget {
    std::uintptr_t id = 0;
    Bounds bounds{};
    bool visible = false;
    bool root = false;
    std::string descriptor{};
    XPWidgetID parent = nullptr;
    std::vector<XPWidgetID> children{};
    // The callback added last runs first; the class function is the first one added.
    std::vector<XPWidgetFunc_t> callbacks{};
    std::map<int, intptr_t> properties{};
    XPLMWindowID window = nullptr;
};

namespace {
std::uintptr_t raw(XPWidgetID id) {
    return reinterpret_cast<std::uintptr_t>(id);
}
XPWidgetID widget_id(std::uintptr_t id) {
    return reinterpret_cast<XPWidgetID>(id);
}
XPWidgetID widget_of_window(void* refcon) {
    return static_cast<XPWidgetID>(refcon);
}
} // namespace

WidgetTree& WidgetTree::instance() {
    static WidgetTree TREE;
    return TREE;
}

// next_id_ is not set back, so an id kept from before the reset finds nothing instead of a new
// widget.
void WidgetTree::reset() {
    widgets_.clear();
    focus_ = nullptr;
    mouse_owner_ = nullptr;
}

// Ids are counter values cast to pointers and must not be dereferenced. They start at 1 and are
// not reused, so null and the id of a destroyed widget both give nullptr here.
WidgetTree::Widget* WidgetTree::find(XPWidgetID id) const {
    auto it = widgets_.find(raw(id));
    return it == widgets_.end() ? nullptr : it->second.get();
}

bool WidgetTree::exists(XPWidgetID id) const {
    return find(id) != nullptr;
}

XPWidgetID WidgetTree::create(const Bounds& bounds, bool visible, const char* descriptor, bool root,
                              XPWidgetID container, XPWidgetFunc_t callback,
                              XPWidgetClass widget_class) {
    auto w = std::make_unique<Widget>();
    w->id = next_id_++;
    w->bounds = bounds;
    w->visible = visible;
    w->root = root;
    w->descriptor = descriptor ? descriptor : "";
    // The class function goes in first and the caller's callback second. Since dispatch runs the
    // list backwards, the callback gets a direct message before the class does and can keep it by
    // returning nonzero.
    if (XPWidgetFunc_t class_fn = class_function(widget_class))
        w->callbacks.push_back(class_fn);
    if (callback && callback != class_function(widget_class))
        w->callbacks.push_back(callback);
    const XPWidgetID id = widget_id(w->id);
    Widget& widget = *w;
    widgets_.emplace(w->id, std::move(w));
    if (root) {
        XPLMCreateWindow_t params{};
        params.structSize = sizeof params;
        params.visible = visible;
        params.drawWindowFunc = draw_window;
        params.handleMouseClickFunc = mouse_window;
        params.handleKeyFunc = key_window;
        params.handleCursorFunc = cursor_window;
        params.handleMouseWheelFunc = wheel_window;
        // The window callbacks get the root's id back through the refcon, and left_behind compares
        // it to tell whether the window is still this widget's.
        params.refcon = id;
        params.decorateAsFloatingWindow = xplm_WindowDecorationNone;
        params.layer = xplm_WindowLayerFloatingWindows;
        params.left = bounds.left;
        params.top = bounds.top;
        params.right = bounds.right;
        params.bottom = bounds.bottom;
        widget.window = XPLMCreateWindowEx(&params);
    }
    if (container)
        place_within(id, container);
    // Sent last, so a callback handling xpMsg_Create already finds the widget registered, with its
    // window and parent in place.
    send(id, xpMsg_Create, xpMode_Direct, 0, 0);
    return id;
}

void WidgetTree::destroy(XPWidgetID id, bool children) {
    if (!find(id))
        return;
    // Goes out while the widget, its children and its window still exist, so callbacks can use
    // them to clean up. A callback may itself destroy the widget, hence the new lookup.
    send(id, xpMsg_Destroy, xpMode_Direct, children ? 1 : 0, 0);
    Widget* w = find(id);
    if (!w)
        return;
    // A copy, because destroying a child takes it out of w->children through place_within. Without
    // the flag the children stay registered but lose their parent.
    const std::vector<XPWidgetID> kids = w->children;
    for (XPWidgetID child : kids) {
        if (children)
            destroy(child, true);
        else if (Widget* c = find(child))
            c->parent = nullptr;
    }
    if (!(w = find(id)))
        return;
    place_within(id, nullptr);
    // Done before the erase, so that set_focus can still deliver xpMsg_KeyLoseFocus to this
    // widget.
    if (focus_ == id)
        set_focus(nullptr);
    if (mouse_owner_ == id)
        mouse_owner_ = nullptr;
    if ((w = find(id)) && w->window)
        XPLMDestroyWindow(w->window);
    widgets_.erase(raw(id));
}

int WidgetTree::dispatch(Widget& start, XPWidgetMessage message, XPDispatchMode mode, intptr_t p1,
                         intptr_t p2, XPWidgetID* handler) {
    const XPWidgetID id = widget_id(start.id);
    switch (mode) {
    case xpMode_UpChain:
        // Each step is a direct dispatch, and the first widget to handle the message ends the
        // climb. The parent is read after the callbacks ran, so a widget moved by its own callback
        // passes the message to its new parent.
        for (XPWidgetID cur = id; cur;) {
            Widget* w = find(cur);
            if (!w)
                return 0;
            if (dispatch(*w, message, xpMode_Direct, p1, p2, handler))
                return 1;
            w = find(cur);
            cur = w ? w->parent : nullptr;
        }
        return 0;
    case xpMode_Recursive: {
        // The widget first, then each subtree in child order. Handling does not stop the walk; it
        // only makes the result 1.
        int handled = dispatch(start, message, xpMode_Direct, p1, p2, handler);
        Widget* w = find(id);
        const std::vector<XPWidgetID> kids = w ? w->children : std::vector<XPWidgetID>{};
        for (XPWidgetID child : kids)
            if (Widget* c = find(child))
                handled |= dispatch(*c, message, xpMode_Recursive, p1, p2, handler);
        return handled ? 1 : 0;
    }
    default: {
        // Callbacks may add callbacks or destroy the widget: walk a copy and look again after
        // each call.
        if (left_behind(id))
            return 0;
        // Newest first: callbacks added in the order 1, 2, 3 are copied as 3, 2, 1. A direct
        // message stops at the first that handles it, xpMode_DirectAllCallbacks runs through all
        // three, and xpMode_Once calls number 3 alone.
        const std::vector<XPWidgetFunc_t> callbacks(start.callbacks.rbegin(),
                                                    start.callbacks.rend());
        int handled = 0;
        for (XPWidgetFunc_t callback : callbacks) {
            if (!find(id))
                break;
            if (callback(message, id, p1, p2)) {
                handled = 1;
                if (handler && !*handler)
                    *handler = id;
                if (mode != xpMode_DirectAllCallbacks)
                    break;
            }
            if (mode == xpMode_Once)
                break;
        }
        return handled;
    }
    }
}

int WidgetTree::send(XPWidgetID id, XPWidgetMessage message, XPDispatchMode mode, intptr_t p1,
                     intptr_t p2) {
    Widget* w = find(id);
    return w ? dispatch(*w, message, mode, p1, p2, nullptr) : 0;
}

bool WidgetTree::left_behind(XPWidgetID id) const {
    Widget* root = find(root_of(id));
    // The host destroys an unloaded plug-in's windows; its widgets' code is gone with it.
    return root && root->window &&
           XPLMGetWindowRefCon(root->window) != static_cast<void*>(widget_id(root->id));
}

void WidgetTree::place_within(XPWidgetID child, XPWidgetID container) {
    Widget* c = find(child);
    // A widget never goes inside itself or its own descendants: the tree stays a tree.
    for (XPWidgetID up = container; up; up = parent(up))
        if (up == child)
            return;
    if (!c)
        return;
    // Placing a child in the container it is already in also takes it out and appends it again, so
    // it becomes the last child, which paint draws on top.
    if (XPWidgetID old = c->parent) {
        if (Widget* p = find(old))
            std::erase(p->children, child);
        c->parent = nullptr;
        send(old, xpMsg_LoseChild, xpMode_Direct, reinterpret_cast<intptr_t>(child), 0);
    }
    // The old container's callback may have destroyed either widget, so both are looked up again.
    // A null container matches no widget, and the child is then left detached; destroy relies on
    // that.
    Widget* p = find(container);
    if (!p || !(c = find(child)))
        return;
    c->parent = container;
    p->children.push_back(child);
    send(container, xpMsg_AcceptChild, xpMode_Direct, reinterpret_cast<intptr_t>(child), 0);
    send(child, xpMsg_AcceptParent, xpMode_Direct, reinterpret_cast<intptr_t>(container), 0);
}

int WidgetTree::count_children(XPWidgetID id) const {
    Widget* w = find(id);
    return w ? static_cast<int>(w->children.size()) : 0;
}

XPWidgetID WidgetTree::nth_child(XPWidgetID id, int index) const {
    Widget* w = find(id);
    if (!w || index < 0 || index >= static_cast<int>(w->children.size()))
        return nullptr;
    return w->children[static_cast<size_t>(index)];
}

XPWidgetID WidgetTree::parent(XPWidgetID id) const {
    Widget* w = find(id);
    return w ? w->parent : nullptr;
}

void WidgetTree::set_visible(XPWidgetID id, bool visible) {
    Widget* w = find(id);
    if (!w || w->visible == visible)
        return;
    w->visible = visible;
    // A hidden widget cannot type: the keyboard goes back to the simulator.
    if (!visible)
        for (XPWidgetID up = focus_; up; up = parent(up))
            if (up == id) {
                set_focus(nullptr);
                break;
            }
    if ((w = find(id)) && w->window)
        XPLMSetWindowIsVisible(w->window, visible ? 1 : 0);
    send(id, visible ? xpMsg_Shown : xpMsg_Hidden, xpMode_UpChain, reinterpret_cast<intptr_t>(id),
         0);
}

bool WidgetTree::is_visible(XPWidgetID id) const {
    Widget* w = find(id);
    return w && w->visible;
}

// Climbs to the topmost widget and returns it only if it was created as a root. A subtree whose
// top is not a root therefore has no window, and a root placed inside another container is passed
// over for the outer one.
XPWidgetID WidgetTree::root_of(XPWidgetID id) const {
    Widget* w = find(id);
    while (w && find(w->parent))
        w = find(w->parent);
    return w && w->root ? widget_id(w->id) : nullptr;
}

XPLMWindowID WidgetTree::window_of(XPWidgetID id) const {
    Widget* root = find(root_of(id));
    return root ? root->window : nullptr;
}

void WidgetTree::bring_to_front(XPWidgetID id) {
    if (XPLMWindowID window = window_of(id))
        XPLMBringWindowToFront(window);
}

bool WidgetTree::is_in_front(XPWidgetID id) const {
    XPLMWindowID window = window_of(id);
    return window && XPLMIsWindowInFront(window);
}

std::optional<Bounds> WidgetTree::bounds(XPWidgetID id) const {
    Widget* w = find(id);
    return w ? std::optional(w->bounds) : std::nullopt;
}

void WidgetTree::set_bounds(XPWidgetID id, const Bounds& b) {
    Widget* w = find(id);
    if (!w)
        return;
    const Bounds old = w->bounds;
    w->bounds = b;
    if (w->window)
        XPLMSetWindowGeometry(w->window, b.left, b.top, b.right, b.bottom);
    // The first two values are the shift, the last two the growth. Going from left 10, top 100,
    // right 60, bottom 50 to 15, 100, 75, 40 gives 5, 0, 10, 10. The struct is a local, so
    // callbacks may read it only while the message runs.
    XPWidgetGeometryChange_t change{b.left - old.left, b.top - old.top,
                                    (b.right - b.left) - (old.right - old.left),
                                    (b.top - b.bottom) - (old.top - old.bottom)};
    send(id, xpMsg_Reshape, xpMode_UpChain, reinterpret_cast<intptr_t>(id),
         reinterpret_cast<intptr_t>(&change));
}

void WidgetTree::move_by(XPWidgetID id, int dx, int dy, bool with_children) {
    const std::optional<Bounds> b = bounds(id);
    if (!b)
        return;
    set_bounds(id, {b->left + dx, b->top + dy, b->right + dx, b->bottom + dy});
    if (!with_children)
        return;
    Widget* w = find(id);
    const std::vector<XPWidgetID> kids = w ? w->children : std::vector<XPWidgetID>{};
    for (XPWidgetID child : kids)
        move_by(child, dx, dy, true);
}

XPWidgetID WidgetTree::widget_at(XPWidgetID container, int x, int y, bool recursive,
                                 bool visible_only) const {
    Widget* c = find(container);
    if (!c || (visible_only && !c->visible) || !c->bounds.contains(x, y))
        return nullptr;
    // Backwards because paint draws later children over earlier ones, so the last match is the one
    // on top. A point outside the parent misses its children too, even where they stick out.
    for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) {
        Widget* child = find(*it);
        if (!child || (visible_only && !child->visible) || !child->bounds.contains(x, y))
            continue;
        return recursive ? widget_at(*it, x, y, true, visible_only) : *it;
    }
    return container;
}

std::optional<Bounds> WidgetTree::exposed_bounds(XPWidgetID id) const {
    Widget* w = find(id);
    if (!w)
        return std::nullopt;
    Bounds b = w->bounds;
    // Cuts the bounds down to each ancestor's in turn. y grows upwards, so tops take the smaller
    // value and bottoms the larger: top 120 and bottom 40 in a parent from 100 to 50 become 100
    // and 50.
    for (Widget* up = find(w->parent); up; up = find(up->parent))
        b = {std::max(b.left, up->bounds.left), std::min(b.top, up->bounds.top),
             std::min(b.right, up->bounds.right), std::max(b.bottom, up->bounds.bottom)};
    return b;
}

void WidgetTree::set_descriptor(XPWidgetID id, const char* text) {
    Widget* w = find(id);
    if (!w)
        return;
    w->descriptor = text ? text : "";
    send(id, xpMsg_DescriptorChanged, xpMode_UpChain, reinterpret_cast<intptr_t>(id), 0);
}

int WidgetTree::descriptor(XPWidgetID id, char* out, int max) const {
    Widget* w = find(id);
    if (!w)
        return 0;
    if (out && max > 0) {
        // One byte is kept for the NUL: "Hello" with max 4 copies "Hel" and still returns 5, so a
        // caller can tell the text was cut.
        const size_t n = std::min(w->descriptor.size(), static_cast<size_t>(max - 1));
        std::copy_n(w->descriptor.data(), n, out);
        out[n] = '\0';
    }
    return static_cast<int>(w->descriptor.size());
}

std::string WidgetTree::descriptor(XPWidgetID id) const {
    Widget* w = find(id);
    return w ? w->descriptor : std::string();
}

void WidgetTree::set_property(XPWidgetID id, XPWidgetPropertyID property, intptr_t value) {
    Widget* w = find(id);
    if (!w)
        return;
    w->properties[property] = value;
    send(id, xpMsg_PropertyChanged, xpMode_UpChain, property, value);
}

intptr_t WidgetTree::property(XPWidgetID id, XPWidgetPropertyID property, int* exists) const {
    Widget* w = find(id);
    auto it = w ? w->properties.find(property) : std::map<int, intptr_t>::const_iterator{};
    const bool found = w && it != w->properties.end();
    if (exists)
        *exists = found ? 1 : 0;
    return found ? it->second : 0;
}

XPWidgetID WidgetTree::set_focus(XPWidgetID id) {
    XPWidgetID taker = nullptr;
    // param1 is 0 for the widget that was asked for and 1 for an ancestor offered the focus in its
    // place. If all refuse, the present holder keeps it.
    for (XPWidgetID cur = id; cur && find(cur); cur = parent(cur))
        if (send(cur, xpMsg_KeyTakeFocus, xpMode_Direct, cur != id ? 1 : 0, 0)) {
            taker = cur;
            break;
        }
    if (id && !taker)
        return focus_;
    if (taker == focus_)
        return focus_;
    const XPWidgetID old = focus_;
    // Cleared before anyone is told: if the host reports the old window's loss during
    // XPLMTakeKeyboardFocus, key_window finds no focus and does not send xpMsg_KeyLoseFocus a
    // second time.
    focus_ = nullptr;
    if (old)
        send(old, xpMsg_KeyLoseFocus, xpMode_Direct, taker ? 1 : 0, 0);
    XPLMTakeKeyboardFocus(taker ? window_of(taker) : nullptr);
    focus_ = taker;
    return focus_;
}

void WidgetTree::lose_focus(XPWidgetID id) {
    if (id && id == focus_)
        set_focus(nullptr);
}

void WidgetTree::add_callback(XPWidgetID id, XPWidgetFunc_t callback) {
    if (Widget* w = find(id); w && callback)
        w->callbacks.push_back(callback);
}

// ---- The windows of root widgets ----

void WidgetTree::paint(XPWidgetID id) {
    Widget* w = find(id);
    if (!w || !w->visible)
        return;
    if (!send(id, xpMsg_Paint, xpMode_Direct, 0, 0))
        send(id, xpMsg_Draw, xpMode_Direct, 0, 0);
    if (!(w = find(id)))
        return;
    const std::vector<XPWidgetID> kids = w->children;
    // Children come after their parent and in list order, so later ones cover earlier ones. A
    // hidden widget has returned above, which hides its subtree too.
    for (XPWidgetID child : kids)
        paint(child);
}

void WidgetTree::draw_window(XPLMWindowID, void* refcon) {
    instance().paint(widget_of_window(refcon));
}

int WidgetTree::mouse_window(XPLMWindowID, int x, int y, XPLMMouseStatus status, void* refcon) {
    WidgetTree& tree = instance();
    XPMouseState_t state{x, y, 0, 0};
    const auto p1 = reinterpret_cast<intptr_t>(&state);
    if (status == xplm_MouseDown) {
        XPWidgetID target = tree.widget_at(widget_of_window(refcon), x, y, true, true);
        Widget* w = tree.find(target);
        if (!w)
            return 0;
        // The widget that handles the press, perhaps an ancestor of the one under the pointer,
        // becomes the owner and gets the drags and the release wherever the pointer goes. With no
        // handler they go to nobody.
        XPWidgetID handler = nullptr;
        tree.dispatch(*w, xpMsg_MouseDown, xpMode_UpChain, p1, 0, &handler);
        tree.mouse_owner_ = handler;
        return 1;
    }
    const XPWidgetID owner = tree.mouse_owner_;
    if (status == xplm_MouseUp)
        tree.mouse_owner_ = nullptr;
    if (owner)
        tree.send(owner, status == xplm_MouseUp ? xpMsg_MouseUp : xpMsg_MouseDrag, xpMode_Direct,
                  p1, 0);
    return 1;
}

void WidgetTree::key_window(XPLMWindowID, char key, XPLMKeyFlags flags, char virtual_key,
                            void* refcon, int losing_focus) {
    WidgetTree& tree = instance();
    const XPWidgetID focus = tree.focus_;
    if (!focus || tree.root_of(focus) != widget_of_window(refcon))
        return;
    if (losing_focus) {
        // The host is already taking the keyboard away, so the state is cleared here without
        // set_focus, which would ask the host for another change.
        tree.focus_ = nullptr;
        tree.send(focus, xpMsg_KeyLoseFocus, xpMode_Direct, 0, 0);
        return;
    }
    XPKeyState_t state{key, flags, virtual_key};
    tree.send(focus, xpMsg_KeyPress, xpMode_UpChain, reinterpret_cast<intptr_t>(&state), 0);
}

XPLMCursorStatus WidgetTree::cursor_window(XPLMWindowID, int x, int y, void* refcon) {
    WidgetTree& tree = instance();
    XPWidgetID target = tree.widget_at(widget_of_window(refcon), x, y, true, true);
    XPMouseState_t state{x, y, 0, 0};
    XPLMCursorStatus cursor = xplm_CursorDefault;
    // Callbacks write their choice through param2. With no widget under the pointer send does
    // nothing and the default cursor is returned.
    tree.send(target, xpMsg_CursorAdjust, xpMode_UpChain, reinterpret_cast<intptr_t>(&state),
              reinterpret_cast<intptr_t>(&cursor));
    return cursor;
}

int WidgetTree::wheel_window(XPLMWindowID, int x, int y, int wheel, int clicks, void* refcon) {
    WidgetTree& tree = instance();
    XPWidgetID target = tree.widget_at(widget_of_window(refcon), x, y, true, true);
    XPMouseState_t state{x, y, wheel, clicks};
    return tree.send(target, xpMsg_MouseWheel, xpMode_UpChain, reinterpret_cast<intptr_t>(&state),
                     0);
}

} // namespace xpwidgets
