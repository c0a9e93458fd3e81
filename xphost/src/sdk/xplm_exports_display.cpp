// The SDK's menu, window and graphics C functions, each forwarding to the current Host.
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/menus.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"

using xphost::Host;
using xphost::Render;
using xphost::with_host;

namespace {
// Graphics calls need the GL context, not a host: a plug-in may build textures at any time.
template <class F> void with_render(F&& f) {
    // Without a Render the call is silently skipped. The helper returns nothing and has no
    // fallback, so it suits only functions without a result.
    if (Render* r = Render::instance())
        f(*r);
}
} // namespace

// ---- Menus ----

XPLM_API XPLMMenuID XPLMFindPluginsMenu(void) {
    // The handle type is given explicitly, since the nullptr fallback alone would not name it.
    return with_host<XPLMMenuID>(nullptr, [](Host& h) { return h.menus().find_plugins_menu(); });
}
XPLM_API XPLMMenuID XPLMFindAircraftMenu(void) {
    return with_host<XPLMMenuID>(nullptr, [](Host& h) { return h.menus().find_aircraft_menu(); });
}
XPLM_API XPLMMenuID XPLMCreateMenu(const char* name, XPLMMenuID parent, int parent_item,
                                   XPLMMenuHandler_f handler, void* menu_ref) {
    return with_host<XPLMMenuID>(nullptr, [&](Host& h) {
        // `parent` and `parent_item` together say where the new menu hangs, and `menu_ref` travels
        // with the handler; all of them are forwarded without a check here.
        return h.menus().create_menu(name, parent, parent_item, handler, menu_ref);
    });
}
XPLM_API void XPLMDestroyMenu(XPLMMenuID menu) {
    with_host([&](Host& h) { h.menus().destroy_menu(menu); });
}
XPLM_API void XPLMClearAllMenuItems(XPLMMenuID menu) {
    with_host([&](Host& h) { h.menus().clear_all_items(menu); });
}
XPLM_API int XPLMAppendMenuItem(XPLMMenuID menu, const char* name, void* item_ref, int) {
    // The fallback is -1 because item indices start at 0, so a 0 would look like the first item.
    // The unnamed last parameter only keeps the C signature and is ignored.
    return with_host(-1, [&](Host& h) { return h.menus().append_item(menu, name, item_ref); });
}
XPLM_API int XPLMAppendMenuItemWithCommand(XPLMMenuID menu, const char* name,
                                           XPLMCommandRef command) {
    // The item carries a command where a plain one carries an item reference; the failure value is
    // the same -1.
    return with_host(
        -1, [&](Host& h) { return h.menus().append_item_with_command(menu, name, command); });
}
XPLM_API void XPLMAppendMenuSeparator(XPLMMenuID menu) {
    with_host([&](Host& h) { h.menus().append_separator(menu); });
}
XPLM_API void XPLMSetMenuItemName(XPLMMenuID menu, int index, const char* name, int) {
    // The trailing int has no name because it is accepted for the signature's sake and not used.
    with_host([&](Host& h) { h.menus().set_item_name(menu, index, name); });
}
XPLM_API void XPLMCheckMenuItem(XPLMMenuID menu, int index, XPLMMenuCheck check) {
    with_host([&](Host& h) { h.menus().check_item(menu, index, check); });
}
XPLM_API void XPLMCheckMenuItemState(XPLMMenuID menu, int index, XPLMMenuCheck* out_check) {
    // The state comes back through the pointer and the function returns nothing, so there is no
    // fallback value to tell a caller that nothing was looked up.
    with_host([&](Host& h) { h.menus().check_item_state(menu, index, out_check); });
}
XPLM_API void XPLMEnableMenuItem(XPLMMenuID menu, int index, int enabled) {
    with_host([&](Host& h) { h.menus().enable_item(menu, index, enabled); });
}
XPLM_API void XPLMRemoveMenuItem(XPLMMenuID menu, int index) {
    with_host([&](Host& h) { h.menus().remove_item(menu, index); });
}

// ---- Windows ----

XPLM_API XPLMWindowID XPLMCreateWindowEx(XPLMCreateWindow_t* params) {
    return with_host<XPLMWindowID>(nullptr, [&](Host& h) { return h.windows().create(params); });
}
XPLM_API void XPLMDestroyWindow(XPLMWindowID id) {
    with_host([&](Host& h) { h.windows().destroy(id); });
}
XPLM_API void XPLMGetScreenSize(int* width, int* height) {
    with_host([&](Host& h) { h.windows().get_screen_size(width, height); });
}
XPLM_API void XPLMGetScreenBoundsGlobal(int* left, int* top, int* right, int* bottom) {
    // The edges go in the order left, top, right, bottom. All four are int pointers, so a changed
    // order would still compile and mix up the sides; the same holds for the geometry calls below.
    with_host([&](Host& h) { h.windows().get_screen_bounds(left, top, right, bottom); });
}
XPLM_API void XPLMGetMouseLocationGlobal(int* x, int* y) {
    with_host([&](Host& h) { h.windows().get_mouse_location(x, y); });
}
XPLM_API void XPLMGetWindowGeometry(XPLMWindowID id, int* left, int* top, int* right, int* bottom) {
    with_host([&](Host& h) { h.windows().get_geometry(id, left, top, right, bottom); });
}
XPLM_API void XPLMSetWindowGeometry(XPLMWindowID id, int left, int top, int right, int bottom) {
    with_host([&](Host& h) { h.windows().set_geometry(id, left, top, right, bottom); });
}
XPLM_API void XPLMGetWindowGeometryVR(XPLMWindowID id, int* width, int* height) {
    // The VR pair deals in width and height only, with no position, unlike the four edges of the
    // desktop calls.
    with_host([&](Host& h) { h.windows().get_geometry_vr(id, width, height); });
}
XPLM_API void XPLMSetWindowGeometryVR(XPLMWindowID id, int width, int height) {
    with_host([&](Host& h) { h.windows().set_geometry_vr(id, width, height); });
}
XPLM_API int XPLMGetWindowIsVisible(XPLMWindowID id) {
    return with_host(0, [&](Host& h) { return int(h.windows().is_visible(id)); });
}
XPLM_API void XPLMSetWindowIsVisible(XPLMWindowID id, int visible) {
    // The C int is reduced to a bool here, so any nonzero value shows the window.
    with_host([&](Host& h) { h.windows().set_visible(id, visible != 0); });
}
XPLM_API int XPLMWindowIsPoppedOut(XPLMWindowID id) {
    return with_host(0, [&](Host& h) { return int(h.windows().is_popped_out(id)); });
}
XPLM_API int XPLMWindowIsInVR(XPLMWindowID id) {
    return with_host(0, [&](Host& h) { return int(h.windows().is_in_vr(id)); });
}
XPLM_API void XPLMSetWindowGravity(XPLMWindowID id, float left, float top, float right,
                                   float bottom) {
    // The four values are floats and not boxels like the geometry, but they keep the same order of
    // sides.
    with_host([&](Host& h) { h.windows().set_gravity(id, left, top, right, bottom); });
}
XPLM_API void XPLMSetWindowResizingLimits(XPLMWindowID id, int min_width, int min_height,
                                          int max_width, int max_height) {
    with_host([&](Host& h) {
        // Both minimums come before both maximums, width before height in each pair. The arguments
        // are all ints, so the compiler would not catch a mix-up.
        h.windows().set_resizing_limits(id, min_width, min_height, max_width, max_height);
    });
}
XPLM_API void XPLMSetWindowPositioningMode(XPLMWindowID id, XPLMWindowPositioningMode mode,
                                           int monitor) {
    with_host([&](Host& h) { h.windows().set_positioning_mode(id, mode, monitor); });
}
XPLM_API void XPLMSetWindowTitle(XPLMWindowID id, const char* title) {
    with_host([&](Host& h) { h.windows().set_title(id, title); });
}
XPLM_API void* XPLMGetWindowRefCon(XPLMWindowID id) {
    // The result type has to be written out, as void* cannot be deduced from nullptr.
    return with_host<void*>(nullptr, [&](Host& h) { return h.windows().refcon(id); });
}
XPLM_API void XPLMSetWindowRefCon(XPLMWindowID id, void* refcon) {
    // Only the pointer is handed over; what it points to remains the plug-in's, and nothing here
    // frees it.
    with_host([&](Host& h) { h.windows().set_refcon(id, refcon); });
}
XPLM_API void XPLMTakeKeyboardFocus(XPLMWindowID id) {
    with_host([&](Host& h) { h.windows().take_keyboard_focus(id); });
}
XPLM_API int XPLMHasKeyboardFocus(XPLMWindowID id) {
    // Converted to 0 or 1 for C; 0 is also the fallback, so a caller cannot tell "no focus" from a
    // call that reached no host.
    return with_host(0, [&](Host& h) { return int(h.windows().has_keyboard_focus(id)); });
}
XPLM_API void XPLMBringWindowToFront(XPLMWindowID id) {
    with_host([&](Host& h) { h.windows().bring_to_front(id); });
}
XPLM_API int XPLMIsWindowInFront(XPLMWindowID id) {
    return with_host(0, [&](Host& h) { return int(h.windows().is_in_front(id)); });
}

// ---- Graphics ----

XPLM_API void XPLMSetGraphicsState(int fog, int texture_units, int lighting, int alpha_testing,
                                   int alpha_blending, int depth_testing, int depth_writing) {
    with_render([&](Render& r) {
        // This goes through with_render, so it works without a current host. The seven ints must
        // keep their order, since swapping two of them would compile unnoticed.
        r.set_graphics_state(fog, texture_units, lighting, alpha_testing, alpha_blending,
                             depth_testing, depth_writing);
    });
}
XPLM_API void XPLMBindTexture2d(int texture, int unit) {
    // The texture comes before the unit, and both are ints, so the order matters here too.
    with_render([&](Render& r) { r.bind_texture_2d(texture, unit); });
}
XPLM_API void XPLMGenerateTextureNumbers(int* out_ids, int count) {
    // `out_ids` needs room for `count` numbers. If there is no Render the array is left as it was,
    // because with_render then never runs the lambda.
    with_render([&](Render& r) { r.generate_texture_numbers(out_ids, count); });
}
