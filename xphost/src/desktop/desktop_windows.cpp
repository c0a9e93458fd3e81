// The host's desktop: modern windows, their z-order, decoration, focus and input routing.
#include "xphost/src/desktop/desktop_windows.h"

#include "xphost/src/desktop/drawing.h"
#include "xphost/src/desktop/keyboard.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugin_callback.h"
#include "xphost/src/sim/plugins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace xphost {

namespace {

// The layout before decorations and layers existed ends after refcon.
constexpr int LEGACY_STRUCT_SIZE = offsetof(XPLMCreateWindow_t, decorateAsFloatingWindow);
// A larger block, from a newer SDK, is accepted too; create() copies just this many bytes of it.
constexpr int STRUCT_SIZE = sizeof(XPLMCreateWindow_t);
// Pins the layout that plug-ins are built against: after the 72 old bytes come two four-byte
// fields, decoration and layer, and the eight-byte right click callback, which makes 88.
static_assert(STRUCT_SIZE == 88 && LEGACY_STRUCT_SIZE == 72);

// Bits, so that a corner can name two sides: the lower right one is EDGE_RIGHT | EDGE_BOTTOM, 6.
// The top has no bit because hit() looks for no border above the content.
enum Edge { EDGE_LEFT = 1, EDGE_RIGHT = 2, EDGE_BOTTOM = 4 };

// The host's own window look: darker in version 12, the lighter blue-grey of version 11.
struct DecorationColors {
    Color frame;
    Color panel;
    Color title_bar;
    Color focused_title_bar;
};
const DecorationColors XP12_DECORATION{
    {0.10f, 0.12f, 0.15f}, {0.17f, 0.20f, 0.24f}, {0.26f, 0.30f, 0.36f}, {0.18f, 0.36f, 0.55f}};
const DecorationColors XP11_DECORATION{
    {0.22f, 0.27f, 0.33f}, {0.31f, 0.37f, 0.44f}, {0.40f, 0.47f, 0.55f}, {0.27f, 0.46f, 0.66f}};
const Color TITLE_TEXT_COLOR{0.92f, 0.93f, 0.95f};
const Color CLOSE_BOX_COLOR{0.62f, 0.22f, 0.22f};

// The handle carries the id itself and not an address. A stale handle is thus just a number that
// find() does not know, and nothing is ever read through it. A null handle is 0.
std::uintptr_t raw_id(XPLMWindowID id) {
    return reinterpret_cast<std::uintptr_t>(id);
}
XPLMWindowID window_id(std::uintptr_t id) {
    return reinterpret_cast<XPLMWindowID>(id);
}

// A size the user drags to, kept within the window's limits (and never negative).
int clamp_size(int size, int min, int max) {
    // The minimum wins over a smaller maximum: with min 300 and max 200 the upper bound becomes
    // 300, so a size of 250 gives 300. The outer max() catches negative limits.
    return std::max(0, std::min(std::max(size, min), std::max(min, max)));
}

// Only these windows get a border to drag from hit(), and user_resize() refuses the others.
bool user_resizable(XPLMWindowDecoration decoration) {
    return decoration == xplm_WindowDecorationRoundRectangle ||
           decoration == xplm_WindowDecorationSelfDecoratedResizable;
}

// For describe(). create() takes a layer number without checking it, so one that has no name here
// is printed as the number.
std::string layer_name(XPLMWindowLayer layer) {
    switch (layer) {
    case xplm_WindowLayerFlightOverlay:
        return "flight-overlay";
    case xplm_WindowLayerFloatingWindows:
        return "floating";
    case xplm_WindowLayerModal:
        return "modal";
    case xplm_WindowLayerGrowlNotifications:
        return "growl";
    default:
        return std::to_string(layer);
    }
}

std::string decoration_name(XPLMWindowDecoration decoration) {
    switch (decoration) {
    case xplm_WindowDecorationNone:
        return "none";
    case xplm_WindowDecorationRoundRectangle:
        return "round-rectangle";
    case xplm_WindowDecorationSelfDecorated:
        return "self-decorated";
    case xplm_WindowDecorationSelfDecoratedResizable:
        return "self-decorated-resizable";
    default:
        return std::to_string(decoration);
    }
}

} // namespace

// One window of a plug-in, owned by windows_ through a unique_ptr: raising it moves the pointer
// while the object stays where it is, and destroy() frees it.
struct Windows::Window {
    std::uintptr_t id = 0;
    XPLMPluginID owner = XPLM_PLUGIN_XPLANE;
    // Of this block the refcon, the layer, the decoration and the callbacks stay in use. Its
    // rectangle and visible flag are only the starting values of the two members below.
    XPLMCreateWindow_t params{};
    // In boxels with y growing upwards, so top is the larger value. In the headset vr_width and
    // vr_height count instead, see geometry_of().
    Rect geometry{};
    bool visible = false;
    std::string title{};
    // These limits bind the sizes a user asks for, in drag_frame() and user_resize();
    // set_geometry() does not look at them.
    int min_width = 0;
    int min_height = 0;
    int max_width = INT_MAX;
    int max_height = INT_MAX;
    XPLMWindowPositioningMode mode = xplm_WindowPositionFree;
    int monitor = -1;
    int vr_width = 0;
    int vr_height = 0;
    // In the order left, top, right, bottom.
    float gravity[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // The frame whose draw pass last called the draw callback.
    long drawn_in_frame = -1;
};

namespace {

constexpr int SCREEN_WIDTH = 1920;
constexpr int SCREEN_HEIGHT = 1080;

float usable_ui_scale(float scale) {
    // monitors_at() divides by the result, so 0 must not get through. A value out of range becomes
    // 1 and not the nearest bound: 5 gives 1, not 4.
    return std::isfinite(scale) && scale >= 0.5f && scale <= 4.0f ? scale : 1.0f;
}

// A viewport origin of at most 4096 pixels; anything else is taken as 0.
int usable_origin(int pixels) {
    return pixels >= 0 && pixels <= 4096 ? pixels : 0;
}

// The monitors' pixels in boxels of the scale, the main one first.
std::vector<Rect> monitors_at(float scale, bool second_monitor) {
    const auto boxels = [scale](int pixels) {
        return static_cast<int>(std::lround(static_cast<float>(pixels) / scale));
    };
    // At scale 1.5 the 1920 by 1080 pixels are 1280 by 720 boxels.
    std::vector<Rect> monitors{{0, boxels(SCREEN_HEIGHT), boxels(SCREEN_WIDTH), 0}};
    if (second_monitor) {
        // At scale 1 this monitor has left 2120, right 3400, bottom 100 and top 1124: it neither
        // touches the main one nor lines up with it.
        constexpr int GAP = 200, RAISED = 100, WIDTH = 1280, HEIGHT = 1024;
        const int left = SCREEN_WIDTH + GAP;
        monitors.push_back(
            {boxels(left), boxels(RAISED + HEIGHT), boxels(left + WIDTH), boxels(RAISED)});
    }
    return monitors;
}

// The global desktop: every monitor and the gaps between them.
Rect spanning(const std::vector<Rect>& monitors) {
    // Needs at least one monitor, which monitors_at() guarantees. With both at scale 1 the result
    // has left 0, top 1124, right 3400 and bottom 0.
    Rect all = monitors.front();
    for (const Rect& m : monitors)
        all = {std::min(all.left, m.left), std::max(all.top, m.top), std::max(all.right, m.right),
               std::min(all.bottom, m.bottom)};
    return all;
}

} // namespace

// The members build on each other, the monitors on the scale and the desktop on the monitors, so
// the class must keep declaring them in that order. The datarefs have to be defined before
// publish_view() writes to them through their handles.
Windows::Windows(Host& host)
    : host_(host), ui_scale_(usable_ui_scale(host.options().ui_scale)),
      monitors_(monitors_at(ui_scale_, host.options().second_monitor)),
      desktop_(spanning(monitors_)), viewport_origin_(usable_origin(host.options().viewport_x),
                                                      usable_origin(host.options().viewport_y)) {
    auto& refs = host_.datarefs();
    modelview_ref_ =
        refs.define("sim/graphics/view/modelview_matrix", DataType::FloatArray, false, 16);
    projection_ref_ =
        refs.define("sim/graphics/view/projection_matrix", DataType::FloatArray, false, 16);
    viewport_ref_ = refs.define("sim/graphics/view/viewport", DataType::IntArray, false, 4);
    window_width_ref_ = refs.define("sim/graphics/view/window_width", DataType::Int, false);
    window_height_ref_ = refs.define("sim/graphics/view/window_height", DataType::Int, false);
    vr_enabled_ref_ = refs.define("sim/graphics/VR/enabled", DataType::Int, false);
    publish_view(view_of(nullptr));
}

// Defined here because deleting the windows needs the complete Window type.
Windows::~Windows() = default;

// The pointer is good only until its window is destroyed, which any callback may do, so callers
// look the id up again after calling a plug-in.
Windows::Window* Windows::find(std::uintptr_t id) const {
    for (const auto& w : windows_)
        if (w->id == id)
            return w.get();
    return nullptr;
}

Windows::Window* Windows::find(XPLMWindowID id) const {
    return find(raw_id(id));
}

// ---- The SDK calls ----

XPLMWindowID Windows::create(const XPLMCreateWindow_t* params) {
    if (!params || (params->structSize != LEGACY_STRUCT_SIZE && params->structSize < STRUCT_SIZE)) {
        host_.log("xphost: XPLMCreateWindowEx with a null or unknown parameter block");
        return nullptr;
    }
    auto window = std::make_unique<Window>();
    if (params->structSize == LEGACY_STRUCT_SIZE) {
        // The caller's block ends after these 72 bytes; copying the whole struct would read past
        // it. The right click callback stays null from the zeroed params.
        std::memcpy(&window->params, params, LEGACY_STRUCT_SIZE);
        window->params.decorateAsFloatingWindow = xplm_WindowDecorationNone;
        window->params.layer = xplm_WindowLayerFlightOverlay;
    } else {
        window->params = *params;
    }
    window->id = next_id_++;
    // The plug-in that is running now becomes the owner: its id goes with each callback to
    // call_plugin(), and drop_plugin() finds the window by it.
    window->owner = host_.current_plugin();
    window->geometry = {params->left, params->top, params->right, params->bottom};
    window->visible = params->visible != 0;
    // Taken here, since window is empty once it has been moved into the list.
    auto id = window->id;
    auto layer = window->params.layer;
    // windows_ runs from back to front, sorted by layer. The new window goes before the first one
    // of a higher layer and so on top of its own: with layers 1, 2, 2, 4 a new 2 lands between the
    // last 2 and the 4. Drawing, hits and listings all rely on this order.
    auto above = std::find_if(windows_.begin(), windows_.end(),
                              [layer](const auto& w) { return w->params.layer > layer; });
    windows_.insert(above, std::move(window));
    return window_id(id);
}

// Also drops a focus or mouse capture that names the window, so that later keys go to the host's
// keyboard again and later drags to no one. An unknown id does nothing.
void Windows::destroy(XPLMWindowID id) {
    auto raw = raw_id(id);
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [raw](const auto& w) { return w->id == raw; });
    if (it == windows_.end())
        return;
    windows_.erase(it);
    if (focus_ == raw)
        focus_ = 0;
    if (capture_ && capture_->window == raw)
        capture_.reset();
}

// In the headset a window has a size but no desktop position, so its rectangle starts at 0, 0. A
// window in VR mode keeps its desktop rectangle as long as VR is off.
Rect Windows::geometry_of(const Window& window) const {
    if (window.mode == xplm_WindowVR && vr_enabled())
        return {0, window.vr_height, window.vr_width, 0};
    return window.geometry;
}

// An unknown id gives a default Rect instead of leaving the outputs unset; each output may be
// null.
void Windows::get_geometry(XPLMWindowID id, int* left, int* top, int* right, int* bottom) const {
    Window* w = find(id);
    Rect g = w ? geometry_of(*w) : Rect{};
    if (left)
        *left = g.left;
    if (top)
        *top = g.top;
    if (right)
        *right = g.right;
    if (bottom)
        *bottom = g.bottom;
}

void Windows::set_geometry(XPLMWindowID id, int left, int top, int right, int bottom) {
    Window* w = find(id);
    if (!w)
        return;
    // In the headset only the size is taken and the position is dropped. The desktop rectangle
    // stays untouched and is back when VR ends.
    if (w->mode == xplm_WindowVR && vr_enabled()) {
        w->vr_width = right - left;
        w->vr_height = top - bottom;
        return;
    }
    w->geometry = {left, top, right, bottom};
}

void Windows::get_geometry_vr(XPLMWindowID id, int* width, int* height) const {
    Window* w = find(id);
    if (width)
        *width = w ? w->vr_width : 0;
    if (height)
        *height = w ? w->vr_height : 0;
}

void Windows::set_geometry_vr(XPLMWindowID id, int width, int height) {
    if (Window* w = find(id)) {
        w->vr_width = width;
        w->vr_height = height;
    }
}

bool Windows::is_visible(XPLMWindowID id) const {
    Window* w = find(id);
    return w && w->visible;
}

void Windows::set_visible(XPLMWindowID id, bool visible) {
    if (Window* w = find(id))
        w->visible = visible;
}

bool Windows::is_popped_out(XPLMWindowID id) const {
    Window* w = find(id);
    return w && w->mode == xplm_WindowPopOut;
}

bool Windows::is_in_vr(XPLMWindowID id) const {
    Window* w = find(id);
    return w && w->mode == xplm_WindowVR && vr_enabled();
}

void Windows::set_gravity(XPLMWindowID id, float left, float top, float right, float bottom) {
    if (Window* w = find(id)) {
        w->gravity[0] = left;
        w->gravity[1] = top;
        w->gravity[2] = right;
        w->gravity[3] = bottom;
    }
}

void Windows::set_resizing_limits(XPLMWindowID id, int min_width, int min_height, int max_width,
                                  int max_height) {
    if (Window* w = find(id)) {
        w->min_width = min_width;
        w->min_height = min_height;
        w->max_width = max_width;
        w->max_height = max_height;
    }
}

// The centring and full screen modes set the rectangle once, in this call; the other modes are
// only stored and leave it alone.
void Windows::set_positioning_mode(XPLMWindowID id, XPLMWindowPositioningMode mode, int monitor) {
    Window* w = find(id);
    if (!w)
        return;
    w->mode = mode;
    w->monitor = monitor;
    // An index that names no monitor (-1 among them) means the main one.
    const bool known = monitor >= 0 && static_cast<std::size_t>(monitor) < monitors_.size();
    const Rect& on = monitors_[known ? static_cast<std::size_t>(monitor) : 0];
    Rect& g = w->geometry;
    if (mode == xplm_WindowCenterOnMonitor) {
        // The size is read first because g is changed in place. A 400 by 300 window on the main
        // monitor at scale 1 gets left 760, right 1160, bottom 390 and top 690.
        int width = g.width();
        int height = g.height();
        g.left = on.left + (on.width() - width) / 2;
        g.right = g.left + width;
        g.bottom = on.bottom + (on.height() - height) / 2;
        g.top = g.bottom + height;
    } else if (mode == xplm_WindowFullScreenOnMonitor) {
        g = on;
    } else if (mode == xplm_WindowFullScreenOnAllMonitors) {
        g = desktop_;
    }
}

void Windows::set_title(XPLMWindowID id, const char* title) {
    // A std::string must not be assigned a null pointer, so null becomes an empty title.
    if (Window* w = find(id))
        w->title = title ? title : "";
}

void* Windows::refcon(XPLMWindowID id) const {
    Window* w = find(id);
    return w ? w->params.refcon : nullptr;
}

void Windows::set_refcon(XPLMWindowID id, void* refcon) {
    if (Window* w = find(id))
        w->params.refcon = refcon;
}

// A null id gives the focus back to the host, and an unknown one changes nothing. The window that
// loses the focus gets one key callback with key 0 and a last argument of 1; taking the focus
// twice makes no such call.
void Windows::take_keyboard_focus(XPLMWindowID id) {
    if (id && !find(id))
        return;
    auto old = focus_;
    // Set before the callback, so that a plug-in asking from inside it already sees the new focus.
    focus_ = raw_id(id);
    if (old == focus_)
        return;
    Window* w = find(old);
    if (!w || !w->params.handleKeyFunc)
        return;
    auto key = w->params.handleKeyFunc;
    void* refcon = w->params.refcon;
    call_plugin(host_, w->owner, "key callback", [&] { key(window_id(old), 0, 0, 0, refcon, 1); });
}

bool Windows::has_keyboard_focus(XPLMWindowID id) const {
    // With a null id this asks whether no window has the focus, as focus_ is 0 then.
    return focus_ == raw_id(id);
}

// Takes the window out and inserts it again on top of its own layer, by the same search as
// create(); it cannot pass a window of a higher layer.
void Windows::raise(std::uintptr_t id) {
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [id](const auto& w) { return w->id == id; });
    if (it == windows_.end())
        return;
    // Moved out first, because erase() would otherwise delete the window along with its entry.
    auto window = std::move(*it);
    windows_.erase(it);
    auto layer = window->params.layer;
    auto above = std::find_if(windows_.begin(), windows_.end(),
                              [layer](const auto& w) { return w->params.layer > layer; });
    windows_.insert(above, std::move(window));
}

void Windows::bring_to_front(XPLMWindowID id) {
    raise(raw_id(id));
}

bool Windows::is_in_front(XPLMWindowID id) const {
    Window* w = find(id);
    if (!w || !w->visible)
        return false;
    // From the front backwards, the first visible window of the same layer decides. Higher layers
    // do not count, and hidden windows are passed over.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->visible && (*it)->params.layer == w->params.layer)
            return it->get() == w;
    return false;
}

void Windows::get_screen_size(int* width, int* height) const {
    if (width)
        *width = desktop_.width();
    if (height)
        *height = desktop_.height();
}

void Windows::get_screen_bounds(int* left, int* top, int* right, int* bottom) const {
    if (left)
        *left = desktop_.left;
    if (top)
        *top = desktop_.top;
    if (right)
        *right = desktop_.right;
    if (bottom)
        *bottom = desktop_.bottom;
}

// The mouse functions below store the position before they call a plug-in, so a callback that asks
// gets the current one.
void Windows::get_mouse_location(int* x, int* y) const {
    if (x)
        *x = mouse_x_;
    if (y)
        *y = mouse_y_;
}

// ---- The desktop ----

bool Windows::vr_enabled() const {
    // The dataref is the one place where this state is kept, so what plug-ins read and how the
    // windows behave cannot differ.
    return host_.datarefs().get_datai(vr_enabled_ref_) != 0;
}

void Windows::set_vr_enabled(bool enabled) {
    // Setting the same state again sends no message.
    if (enabled == vr_enabled())
        return;
    // Plug-ins hear of leaving VR while still in it, and of entering once in it.
    if (!enabled)
        host_.plugins().send_message_from(XPLM_PLUGIN_XPLANE, -1, XPLM_MSG_EXITING_VR, nullptr);
    host_.datarefs().put_int(vr_enabled_ref_, enabled ? 1 : 0);
    if (enabled)
        host_.plugins().send_message_from(XPLM_PLUGIN_XPLANE, -1, XPLM_MSG_ENTERED_VR, nullptr);
}

// ---- Input ----

// While VR is on the desktop shows nothing of the plug-ins: a free window is in neither place.
bool Windows::on_desktop(const Window& window) const {
    return window.visible && !vr_enabled();
}

bool Windows::in_headset(const Window& window) const {
    // Cannot be true together with on_desktop(), which needs VR to be off.
    return window.visible && window.mode == xplm_WindowVR && vr_enabled();
}

// Tests from the inside out: content, close box, title bar, border. The close box is the right end
// of the title strip and so has to come before it. Only the round rectangle has a title bar drawn
// by the host; the self-decorated resizable window has just the border.
Windows::Hit Windows::hit(const Window& window, int x, int y) const {
    const Rect& g = window.geometry;
    if (g.contains(x, y))
        return {&window, Part::Content};
    auto decoration = window.params.decorateAsFloatingWindow;
    if (decoration == xplm_WindowDecorationRoundRectangle) {
        Rect title{g.left, g.top + TITLE_BAR_HEIGHT, g.right, g.top};
        Rect close{g.right - TITLE_BAR_HEIGHT, title.top, g.right, g.top};
        if (close.contains(x, y))
            return {&window, Part::CloseBox};
        if (title.contains(x, y))
            return {&window, Part::Title};
    }
    if (user_resizable(decoration)) {
        Rect frame{g.left - FRAME_WIDTH, g.top, g.right + FRAME_WIDTH, g.bottom - FRAME_WIDTH};
        if (frame.contains(x, y)) {
            // At the lower left corner both EDGE_LEFT and EDGE_BOTTOM are set, 5, and a drag then
            // changes width and height together.
            int edges = (x < g.left ? EDGE_LEFT : 0) | (x >= g.right ? EDGE_RIGHT : 0) |
                        (y < g.bottom ? EDGE_BOTTOM : 0);
            return {&window, Part::Frame, edges};
        }
    }
    return {};
}

// From front to back, so the first hit is the topmost window. The hits point into windows_ and
// must not be used once a plug-in has been called.
std::vector<Windows::Hit> Windows::hits_at(int x, int y) const {
    std::vector<Hit> hits;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if (!on_desktop(**it))
            continue;
        Hit h = hit(**it, x, y);
        if (h.part != Part::None)
            hits.push_back(h);
    }
    return hits;
}

// Returns the callback's answer, where nonzero means that the plug-in took the click. An unknown
// window or a missing callback counts as not taken.
int Windows::click_window(std::uintptr_t id, MouseButton button, int x, int y,
                          XPLMMouseStatus status) {
    Window* w = find(id);
    if (!w)
        return 0;
    auto callback = button == MouseButton::Left ? w->params.handleMouseClickFunc
                                                : w->params.handleRightClickFunc;
    if (!callback)
        return 0;
    void* refcon = w->params.refcon;
    return call_plugin(host_, w->owner, "mouse callback", 0,
                       [&] { return callback(window_id(id), x, y, status, refcon); });
}

// Offers the click to the windows under the pointer from front to back until one takes it. That
// window captures the mouse: drags and the release go to it wherever the pointer is by then. False
// means that no window took the click. A press while a capture is still on ends that one first.
bool Windows::mouse_down(int x, int y, MouseButton button) {
    if (capture_)
        mouse_up(x, y);
    mouse_x_ = x;
    mouse_y_ = y;
    // Ids, not pointers: a callback may destroy any window, its own included.
    std::vector<std::pair<std::uintptr_t, Hit>> hits;
    for (const Hit& h : hits_at(x, y))
        hits.emplace_back(h.window->id, h);
    for (const auto& [id, h] : hits) {
        // Looked up anew, since a window further in front may have declined the click and
        // destroyed this one in its callback.
        Window* w = find(id);
        if (!w)
            continue;
        if (h.part != Part::Content) {
            // Title bar, close box and border belong to the host. Another button does nothing
            // there, but it does not reach the windows behind either.
            if (button != MouseButton::Left)
                return true;
            if (h.part == Part::CloseBox) {
                // The window is hidden and not destroyed; its plug-in can learn of it through
                // is_visible().
                w->visible = false;
                return true;
            }
            raise(id);
            // Keeps the rectangle as it was at the press, which drag_frame() measures from.
            capture_ = Capture{id, h.part, button, h.edges, x, y, w->geometry};
            return true;
        }
        // Read before the callback, after which w may point to a destroyed window. raise() and the
        // capture work with the id and put up with one that is gone.
        bool floating = w->params.layer == xplm_WindowLayerFloatingWindows;
        if (click_window(id, button, x, y, xplm_MouseDown)) {
            if (floating)
                raise(id);
            capture_ = Capture{id, Part::Content, button, 0, x, y, {}};
            return true;
        }
    }
    return false;
}

// Works out the rectangle from the press each time and not from the previous step. Clamping thus
// does not add up: a pointer that went past the smallest size and comes back finds the edge under
// it again.
void Windows::drag_frame(const Capture& capture, int x, int y) {
    Window* w = find(capture.window);
    if (!w)
        return;
    int dx = x - capture.start_x;
    int dy = y - capture.start_y;
    Rect g = capture.start;
    if (capture.part == Part::Title) {
        w->geometry = {g.left + dx, g.top + dy, g.right + dx, g.bottom + dy};
        return;
    }
    // With dx 20 a width of 400 becomes 420 at the right edge but 380 at the left one, which moves
    // towards the right edge.
    int width = g.width() + ((capture.edges & EDGE_RIGHT) ? dx : 0) -
                ((capture.edges & EDGE_LEFT) ? dx : 0);
    // y grows upwards: pulling the bottom edge down by 30 gives dy -30 and adds 30 to the height.
    int height = g.height() - ((capture.edges & EDGE_BOTTOM) ? dy : 0);
    width = clamp_size(width, w->min_width, w->max_width);
    height = clamp_size(height, w->min_height, w->max_height);
    // The side opposite the dragged one stays in place, also when the size was clamped; the top
    // does not move in a resize.
    if (capture.edges & EDGE_LEFT)
        g.left = g.right - width;
    else
        g.right = g.left + width;
    g.bottom = g.top - height;
    w->geometry = g;
}

void Windows::mouse_drag(int x, int y) {
    mouse_x_ = x;
    mouse_y_ = y;
    if (!capture_)
        return;
    if (capture_->part == Part::Content)
        click_window(capture_->window, capture_->button, x, y, xplm_MouseDrag);
    else
        drag_frame(*capture_, x, y);
}

void Windows::mouse_up(int x, int y) {
    mouse_x_ = x;
    mouse_y_ = y;
    if (!capture_)
        return;
    // The capture ends before the callback runs, so the calls below work on a copy. A title or
    // border drag takes its last position here too.
    Capture capture = *capture_;
    capture_.reset();
    if (capture.part == Part::Content)
        click_window(capture.window, capture.button, x, y, xplm_MouseUp);
    else
        drag_frame(capture, x, y);
}

void Windows::mouse_move(int x, int y) {
    mouse_x_ = x;
    mouse_y_ = y;
}

// Only the frontmost window is asked, unlike for clicks: one without a cursor callback still
// covers those behind it and gives the default cursor. The call also moves the stored mouse
// position.
XPLMCursorStatus Windows::cursor_at(int x, int y) {
    mouse_move(x, y);
    auto hits = hits_at(x, y);
    if (hits.empty() || hits.front().part != Part::Content)
        return xplm_CursorDefault;
    const Window& w = *hits.front().window;
    auto callback = w.params.handleCursorFunc;
    if (!callback)
        return xplm_CursorDefault;
    auto id = w.id;
    void* refcon = w.params.refcon;
    return call_plugin(host_, w.owner, "cursor callback", XPLMCursorStatus{xplm_CursorDefault},
                       [&] { return callback(window_id(id), x, y, refcon); });
}

bool Windows::wheel(int x, int y, int clicks, int axis) {
    mouse_move(x, y);
    std::vector<std::uintptr_t> ids;
    for (const Hit& h : hits_at(x, y)) {
        if (h.part != Part::Content)
            return false;
        ids.push_back(h.window->id);
    }
    // A window without a wheel callback, or whose callback returns 0, passes the turn on to the
    // next one behind it.
    for (auto id : ids) {
        Window* w = find(id);
        if (!w || !w->params.handleMouseWheelFunc)
            continue;
        auto callback = w->params.handleMouseWheelFunc;
        void* refcon = w->params.refcon;
        if (call_plugin(host_, w->owner, "mouse wheel callback", 0,
                        [&] { return callback(window_id(id), x, y, axis, clicks, refcon); }))
            return true;
    }
    return false;
}

// Sniffers come first and may consume the key. Then it goes to the window with the focus, which
// takes it even without a key callback, as that callback gives no answer. Only when no window has
// the focus does the host's keyboard get the key.
bool Windows::key_event(char key, XPLMKeyFlags flags, char virtual_key) {
    if (host_.keyboard().sniff_before_windows(key, flags, virtual_key))
        return true;
    Window* w = find(focus_);
    if (!w)
        return host_.keyboard().after_windows(key, flags, virtual_key);
    if (auto callback = w->params.handleKeyFunc) {
        auto id = w->id;
        void* refcon = w->params.refcon;
        // The last argument is 0 for a real key; take_keyboard_focus() passes 1 to tell of a lost
        // focus.
        call_plugin(host_, w->owner, "key callback",
                    [&] { callback(window_id(id), key, flags, virtual_key, refcon, 0); });
    }
    return true;
}

bool Windows::press_key(const KeyPress& key) {
    // The key goes up only if something took it going down.
    if (!key_event(key.key, key.modifiers | xplm_DownFlag, key.virtual_key))
        return false;
    key_event(key.key, key.modifiers | xplm_UpFlag, key.virtual_key);
    return true;
}

int Windows::key_repeat_delay_frames() const {
    constexpr double REPEAT_DELAY_SECONDS = 0.5;
    // With a frame step of 1/60 this is 30 frames. A step so long that the division rounds to 0
    // still gives one frame.
    return std::max(1, static_cast<int>(std::lround(REPEAT_DELAY_SECONDS / host_.frame_step())));
}

bool Windows::hold_key(const KeyPress& key) {
    // One key is held at a time, so a new one replaces the old and starts the delay again. The
    // hold stands whether or not anything takes the press.
    held_key_ = key;
    held_frames_ = 0;
    return key_event(key.key, key.modifiers | xplm_DownFlag, key.virtual_key);
}

bool Windows::release_key(const KeyPress& key) {
    // Letting go of a key that a later one has replaced leaves the later one repeating; the up
    // event is sent in both cases.
    if (held_key_ && held_key_->virtual_key == key.virtual_key && held_key_->key == key.key)
        held_key_.reset();
    return key_event(key.key, key.modifiers | xplm_UpFlag, key.virtual_key);
}

void Windows::repeat_held_key() {
    // The count is not set back after a repeat, so past the delay the key repeats on each call:
    // with a delay of 30, from the 30th call on.
    if (held_key_ && ++held_frames_ >= key_repeat_delay_frames()) {
        // A copy, because a callback may lead to the held key being released or replaced.
        const KeyPress key = *held_key_;
        key_event(key.key, key.modifiers, key.virtual_key);
    }
}

bool Windows::close(XPLMWindowID id) {
    Window* w = find(id);
    if (!w)
        return false;
    w->visible = false;
    return true;
}

// Acts like a drag of the lower right corner: left and top stay, and the limits hold. In the
// headset set_geometry() stores the result as the VR size. False for an unknown window or one that
// users cannot resize.
bool Windows::user_resize(XPLMWindowID id, int width, int height) {
    Window* w = find(id);
    if (!w || !user_resizable(w->params.decorateAsFloatingWindow))
        return false;
    Rect g = geometry_of(*w);
    set_geometry(id, g.left, g.top, g.left + clamp_size(width, w->min_width, w->max_width),
                 g.top - clamp_size(height, w->min_height, w->max_height));
    return true;
}

// ---- Queries ----

XPLMWindowID Windows::find_by_title(std::string_view title) const {
    // Two passes, each from front to back: a visible window wins over a hidden one of the same
    // title, even if the hidden one lies further in front.
    for (bool visible_only : {true, false})
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            if ((*it)->title == title && (!visible_only || (*it)->visible))
                return window_id((*it)->id);
    return nullptr;
}

WindowInfo Windows::info_of(const Window& w) const {
    WindowInfo info{.id = window_id(w.id),
                    .owner = w.owner,
                    .title = w.title,
                    .geometry = geometry_of(w),
                    .visible = w.visible,
                    .layer = w.params.layer,
                    .decoration = w.params.decorateAsFloatingWindow,
                    .positioning_mode = w.mode,
                    .in_vr = w.mode == xplm_WindowVR && vr_enabled(),
                    .focused = focus_ == w.id,
                    .min_width = w.min_width,
                    .min_height = w.min_height,
                    .max_width = w.max_width,
                    .max_height = w.max_height,
                    .vr_width = w.vr_width,
                    .vr_height = w.vr_height,
                    .drawn = w.drawn_in_frame == frames_drawn_ - 1};
    std::copy(std::begin(w.gravity), std::end(w.gravity), info.gravity);
    return info;
}

std::optional<WindowInfo> Windows::info(XPLMWindowID id) const {
    Window* w = find(id);
    return w ? std::optional(info_of(*w)) : std::nullopt;
}

// Frontmost first, the reverse of windows_; describe() counts its z from 0 in this order.
std::vector<WindowInfo> Windows::list() const {
    std::vector<WindowInfo> out;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        out.push_back(info_of(**it));
    return out;
}

std::string Windows::describe() const {
    std::string out;
    int z = 0;
    for (const WindowInfo& w : list()) {
        const Rect& g = w.geometry;
        out += "z " + std::to_string(z++) + " \"" + w.title + "\" left " + std::to_string(g.left) +
               " top " + std::to_string(g.top) + " right " + std::to_string(g.right) + " bottom " +
               std::to_string(g.bottom) + " visible " + (w.visible ? "1" : "0") + " layer " +
               layer_name(w.layer) + " decoration " + decoration_name(w.decoration) + " vr " +
               (w.in_vr ? "1" : "0") + " focus " + (w.focused ? "1" : "0") + '\n';
    }
    return out;
}

// ---- Drawing ----

void Windows::set_ui_scale(float scale) {
    ui_scale_ = usable_ui_scale(scale);
    // The main monitor is always in the list, so a size above 1 means that the second one is in
    // use. The desktop must follow, since a larger scale leaves fewer boxels; the windows keep
    // their rectangles.
    monitors_ = monitors_at(ui_scale_, monitors_.size() > 1);
    desktop_ = spanning(monitors_);
    publish_view(view_of(nullptr));
}

// The projection is in boxels, the viewport in pixels: the UI scale lies between them. A
// popped-out window is a window of its own: its boxels fill it, and its viewport is where it
// sits in the GL window, so never at 0, 0 there.
View Windows::view_of(const Window* window) const {
    const auto [x, y] = viewport_origin_;
    if (!window || window->mode != xplm_WindowPopOut) {
        const auto [pixel_width, pixel_height] = Render::pixel_size(desktop_, ui_scale_);
        return {&desktop_, {x, y, x + pixel_width, y + pixel_height}};
    }
    const auto pixels = [this](int boxels) {
        return static_cast<int>(std::lround(static_cast<float>(boxels) * ui_scale_));
    };
    const Rect& g = window->geometry;
    // The view points to the window's own rectangle and must not be used once the window is
    // destroyed. At scale 1.5 with origin 0, 0, a left of 100 and a bottom of 200 on a desktop
    // starting at 0, 0 become pixels 150 and 300.
    return {&g,
            {x + pixels(g.left - desktop_.left), y + pixels(g.bottom - desktop_.bottom),
             x + pixels(g.right - desktop_.left), y + pixels(g.top - desktop_.bottom)}};
}

View Windows::desktop_view() const {
    return view_of(nullptr);
}

void Windows::publish_view(const View& view) {
    auto& refs = host_.datarefs();
    // The projection alone maps boxels to the viewport, so the modelview matrix has nothing to
    // add.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    refs.put_floats(modelview_ref_, identity);
    refs.put_floats(projection_ref_, boxel_projection(*view.boxels));
    refs.put_ints(viewport_ref_, view.viewport);
    // The size of the whole desktop, also while the view of a popped-out window is published.
    refs.put_int(window_width_ref_, desktop_.width());
    refs.put_int(window_height_ref_, desktop_.height());
}

void Windows::draw_decoration(Render& r, const Window& w) {
    const DecorationColors& colors = host_.xp_version() < 12000 ? XP11_DECORATION : XP12_DECORATION;
    const Rect& g = w.geometry;
    // Filled for the whole outer rectangle; the panel and the title bar then cover it, and what
    // stays visible is the border.
    r.fill_rect({g.left - FRAME_WIDTH, g.top + TITLE_BAR_HEIGHT, g.right + FRAME_WIDTH,
                 g.bottom - FRAME_WIDTH},
                colors.frame);
    r.fill_rect(g, colors.panel);
    Rect title{g.left, g.top + TITLE_BAR_HEIGHT, g.right, g.top};
    r.fill_rect(title, focus_ == w.id ? colors.focused_title_bar : colors.title_bar);
    // The title and close rectangles must match those in hit(), or clicks would miss what is
    // drawn.
    Rect close{g.right - TITLE_BAR_HEIGHT, title.top, g.right, g.top};
    r.fill_rect(close, CLOSE_BOX_COLOR);
    constexpr int CROSS_INSET = 7;
    r.draw_cross({close.left + CROSS_INSET, close.top - CROSS_INSET, close.right - CROSS_INSET,
                  close.bottom + CROSS_INSET},
                 TITLE_TEXT_COLOR);
    constexpr int TEXT_MARGIN = 6;
    int room = g.width() - TITLE_BAR_HEIGHT - 2 * TEXT_MARGIN;
    std::string_view text = w.title;
    // Shortens the title from its end until it fits. In a narrow window room can be negative, and
    // the test for empty text then ends the loop.
    while (!text.empty() && Render::text_width(text) > room)
        text.remove_suffix(1);
    r.draw_text(g.left + TEXT_MARGIN, g.top + (TITLE_BAR_HEIGHT - Render::TEXT_HEIGHT) / 2, text,
                TITLE_TEXT_COLOR);
}

// Draws the windows from back to front between the two rounds of drawing callbacks. Each window's
// view is published to the datarefs and set in the renderer before its callback, and the desktop's
// view is put back after it. Without a renderer, or when begin_frame() refuses, no callback runs,
// but the desktop's view has been published by then.
void Windows::draw_frame() {
    const View desktop = view_of(nullptr);
    publish_view(desktop);
    Render* render = Render::instance();
    if (!render || !render->begin_frame(desktop_, monitors_, ui_scale_, viewport_origin_))
        return;
    // A callback may create, destroy or raise windows while this pass runs, which would upset a
    // walk over windows_ itself. A window created during the pass is first drawn in the next one.
    std::vector<std::uintptr_t> ids;
    for (const auto& w : windows_)
        ids.push_back(w->id);
    host_.drawing().run_before_windows();
    for (auto id : ids) {
        Window* w = find(id);
        // In VR the screen mirrors the headset: its windows at their VR size, undecorated.
        if (!w || !(on_desktop(*w) || in_headset(*w)))
            continue;
        if (on_desktop(*w) &&
            w->params.decorateAsFloatingWindow == xplm_WindowDecorationRoundRectangle) {
            render->begin_host_drawing();
            render->set_view(desktop);
            draw_decoration(*render, *w);
            render->end_host_drawing();
        }
        // Set before the callback, after which w may be gone, and also for a window that has no
        // draw callback.
        w->drawn_in_frame = frames_drawn_;
        auto draw = w->params.drawWindowFunc;
        if (!draw)
            continue;
        void* refcon = w->params.refcon;
        const View view = view_of(w);
        publish_view(view);
        render->set_view(view);
        call_plugin(host_, w->owner, "draw callback", [&] { draw(window_id(id), refcon); });
        // The desktop's view, and not one made from w, as the callback may have destroyed its
        // window.
        publish_view(desktop);
        render->set_view(desktop);
    }
    host_.drawing().run_after_windows();
    render->end_frame();
    // Raised only at the end of a complete frame, so frames_drawn_ - 1 is the last finished one,
    // which info_of() compares with.
    ++frames_drawn_;
}

int Windows::drop_plugin(XPLMPluginID id) {
    // The ids are gathered first because destroy() erases from the list that this loop walks.
    std::vector<std::uintptr_t> doomed;
    for (const auto& w : windows_)
        if (w->owner == id)
            doomed.push_back(w->id);
    for (auto window : doomed)
        destroy(window_id(window));
    return static_cast<int>(doomed.size());
}

} // namespace xphost
