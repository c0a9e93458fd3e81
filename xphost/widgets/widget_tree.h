// The widgets library's core: the widget tree, properties, message dispatch, keyboard focus and
// the one window each root widget lives in. Built on the SDK's C calls alone, as a library a
// host ships beside its XPLM.
#pragma once

#include "xplm/widgets.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xpwidgets {

struct Bounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool contains(int x, int y) const { return x >= left && x < right && y >= bottom && y < top; }
};

class WidgetTree {
public:
    // The process's widgets (the library is one per process, like the simulator's).
    static WidgetTree& instance();
    // Forgets every widget without calling anything: for a test that starts a new host, whose
    // windows are new too.
    void reset();

    XPWidgetID create(const Bounds& bounds, bool visible, const char* descriptor, bool root,
                      XPWidgetID container, XPWidgetFunc_t callback, XPWidgetClass widget_class);
    void destroy(XPWidgetID id, bool children);
    // Unknown widgets and callbacks that throw are answered 0.
    int send(XPWidgetID id, XPWidgetMessage message, XPDispatchMode mode, intptr_t param1,
             intptr_t param2);
    void place_within(XPWidgetID child, XPWidgetID container);
    int count_children(XPWidgetID id) const;
    XPWidgetID nth_child(XPWidgetID id, int index) const;
    XPWidgetID parent(XPWidgetID id) const;
    void set_visible(XPWidgetID id, bool visible);
    bool is_visible(XPWidgetID id) const;
    XPWidgetID root_of(XPWidgetID id) const;
    void bring_to_front(XPWidgetID id);
    bool is_in_front(XPWidgetID id) const;
    std::optional<Bounds> bounds(XPWidgetID id) const;
    void set_bounds(XPWidgetID id, const Bounds& bounds);
    // Moves the widget without resizing it, and with `with_children` its whole subtree.
    void move_by(XPWidgetID id, int dx, int dy, bool with_children);
    XPWidgetID widget_at(XPWidgetID container, int x, int y, bool recursive,
                         bool visible_only) const;
    std::optional<Bounds> exposed_bounds(XPWidgetID id) const;
    void set_descriptor(XPWidgetID id, const char* text);
    // The descriptor's length; copies at most max - 1 bytes and a NUL when `out` is given.
    int descriptor(XPWidgetID id, char* out, int max) const;
    std::string descriptor(XPWidgetID id) const;
    XPLMWindowID window_of(XPWidgetID id) const;
    void set_property(XPWidgetID id, XPWidgetPropertyID property, intptr_t value);
    intptr_t property(XPWidgetID id, XPWidgetPropertyID property, int* exists) const;
    // The first widget up the chain from `id` that accepts the focus gets it; null gives the
    // keyboard back to the simulator. Returns the widget that has it.
    XPWidgetID set_focus(XPWidgetID id);
    void lose_focus(XPWidgetID id);
    XPWidgetID focus() const { return focus_; }
    void add_callback(XPWidgetID id, XPWidgetFunc_t callback);
    bool exists(XPWidgetID id) const;

    struct Widget;

private:
    Widget* find(XPWidgetID id) const;
    // A widget whose root's window is gone: its plug-in was unloaded without destroying it, so
    // none of its callbacks may run.
    bool left_behind(XPWidgetID id) const;
    void paint(XPWidgetID id);
    void update_window(Widget& root);
    int dispatch(Widget& w, XPWidgetMessage message, XPDispatchMode mode, intptr_t p1, intptr_t p2,
                 XPWidgetID* handler);

    static void draw_window(XPLMWindowID window, void* refcon);
    static int mouse_window(XPLMWindowID window, int x, int y, XPLMMouseStatus status,
                            void* refcon);
    static void key_window(XPLMWindowID window, char key, XPLMKeyFlags flags, char virtual_key,
                           void* refcon, int losing_focus);
    static XPLMCursorStatus cursor_window(XPLMWindowID window, int x, int y, void* refcon);
    static int wheel_window(XPLMWindowID window, int x, int y, int wheel, int clicks, void* refcon);

    std::map<std::uintptr_t, std::unique_ptr<Widget>> widgets_;
    std::uintptr_t next_id_ = 1;
    XPWidgetID focus_ = nullptr;
    XPWidgetID mouse_owner_ = nullptr;
};

// The standard classes' functions, by class id; null for an unknown class.
XPWidgetFunc_t class_function(XPWidgetClass widget_class);

} // namespace xpwidgets
