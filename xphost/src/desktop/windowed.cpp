// The windowed display: the host's frames in a GLFW window, with the real mouse and keyboard.
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"

#ifndef _WIN32

#include <bit>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// GLFW's X11 accessors; its native header would also pull in the XRandR headers.
extern "C" {
::Display* glfwGetX11Display(void);
::Window glfwGetX11Window(GLFWwindow* window);
}

namespace xphost {

// Shows the host's finished RGBA frames in a fixed-size GLFW window through an Xlib image, and
// turns GLFW's input callbacks into desktop input. open() fills a State with the window, the image
// and its pixels, and registers the callbacks with that State as their user pointer. poll() stores
// the Windows to route to and then dispatches events, so the callbacks run inside it; present()
// repacks a frame into the shared pixels and sends it to the X server. run_windowed() repeats
// poll, frame, present and sleep until the window is closed. A Windows build has only a
// run_windowed() that returns a message.
struct WindowedDisplay::State {
    GLFWwindow* window = nullptr;
    ::Display* display = nullptr;
    GC gc = nullptr;
    XImage* image = nullptr;
    // The image's data points into this vector, so it must not be resized or reallocated once
    // open() has made the image.
    std::vector<std::uint32_t> pixels;
    // In pixels; the desktop's boxels are ui_scale pixels each.
    int width = 0;
    int height = 0;
    Rect desktop{};
    float ui_scale = 1.0f;
    // How far left each 8-bit channel is moved to reach its place in the window's pixel format.
    int red_shift = 0;
    int green_shift = 0;
    int blue_shift = 0;
    // Null until the first poll(). The callbacks use it unchecked, so events may only be
    // dispatched after poll() has set it.
    Windows* windows = nullptr;
    bool button_held = false;

    // open() can drop a half-filled State, hence the null checks. The graphics context goes before
    // glfwTerminate(), which closes the display connection it belongs to.
    ~State() {
        if (image) {
            image->data = nullptr; // ours, not Xlib's to free
            XDestroyImage(image);
        }
        if (gc)
            XFreeGC(display, gc);
        if (window)
            glfwDestroyWindow(window);
        glfwTerminate();
    }

    // Desktop boxels, y up, from window coordinates (pixels), y down.
    std::pair<int, int> to_desktop(double x, double y) const {
        // The top edge is exclusive: with top 768 and scale 2, window rows 0 and 1 give boxel 767,
        // and row 2 gives 766. A drag can leave the window, and floor() sends -0.5 to -1 where a
        // plain cast would give 0, a boxel inside.
        return {desktop.left + static_cast<int>(std::floor(x / ui_scale)),
                desktop.top - 1 - static_cast<int>(std::floor(y / ui_scale))};
    }
    // Where the last motion event put the pointer: button and wheel events are routed there.
    std::pair<int, int> pointer{0, 0};
};

namespace {

WindowedDisplay::State& state_of(GLFWwindow* window) {
    return *static_cast<WindowedDisplay::State*>(glfwGetWindowUserPointer(window));
}

XPLMKeyFlags modifiers_of(int mods) {
    return ((mods & GLFW_MOD_SHIFT) ? xplm_ShiftFlag : 0) |
           ((mods & GLFW_MOD_ALT) ? xplm_OptionAltFlag : 0) |
           ((mods & GLFW_MOD_CONTROL) ? xplm_ControlFlag : 0);
}

// The key's name as key_from_name takes it: the character a printable key types (in the
// user's layout), or a virtual-key name.
std::string key_name(int key, int scancode) {
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
        return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
    // Handled before glfwGetKeyName(), which would name a keypad digit like the same digit of the
    // main row.
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return "NUMPAD" + std::to_string(key - GLFW_KEY_KP_0);
    switch (key) {
    case GLFW_KEY_SPACE:
        return "SPACE";
    case GLFW_KEY_TAB:
        return "TAB";
    case GLFW_KEY_ENTER:
        return "RETURN";
    case GLFW_KEY_KP_ENTER:
        return "NUMPAD_ENT";
    case GLFW_KEY_KP_DECIMAL:
        return "DECIMAL";
    case GLFW_KEY_ESCAPE:
        return "ESCAPE";
    case GLFW_KEY_BACKSPACE:
        return "BACK";
    case GLFW_KEY_DELETE:
        return "DELETE";
    case GLFW_KEY_LEFT:
        return "LEFT";
    case GLFW_KEY_RIGHT:
        return "RIGHT";
    case GLFW_KEY_UP:
        return "UP";
    case GLFW_KEY_DOWN:
        return "DOWN";
    case GLFW_KEY_HOME:
        return "HOME";
    case GLFW_KEY_END:
        return "END";
    case GLFW_KEY_PAGE_UP:
        return "PRIOR";
    case GLFW_KEY_PAGE_DOWN:
        return "NEXT";
    case GLFW_KEY_INSERT:
        return "INSERT";
    default:
        break;
    }
    // Null for a key that types nothing printable; the empty name stands for "no such key".
    const char* printable = glfwGetKeyName(key, scancode);
    return printable ? printable : "";
}

void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
    // Keys that key_from_name() has no answer for are dropped here and never reach the windows.
    auto press = key_from_name(key_name(key, scancode), modifiers_of(mods));
    if (!press)
        return;
    // The desktop's own repeats of a held key carry neither flag, as the simulator's do.
    const XPLMKeyFlags phase = action == GLFW_RELEASE  ? xplm_UpFlag
                               : action == GLFW_REPEAT ? XPLMKeyFlags{0}
                                                       : xplm_DownFlag;
    state_of(window).windows->key_event(press->key, press->modifiers | phase, press->virtual_key);
}

void on_button(GLFWwindow* window, int button, int action, int) {
    auto& state = state_of(window);
    auto [x, y] = state.pointer;
    // One flag serves all buttons: while one is held, further presses are ignored, and the first
    // release ends the press. That keeps mouse_down and mouse_up strictly paired. Any button but
    // the right one counts as left.
    if (action == GLFW_PRESS && !state.button_held) {
        state.button_held = true;
        state.windows->mouse_down(
            x, y, button == GLFW_MOUSE_BUTTON_RIGHT ? MouseButton::Right : MouseButton::Left);
    } else if (action == GLFW_RELEASE && state.button_held) {
        state.button_held = false;
        state.windows->mouse_up(x, y);
    }
}

void on_cursor(GLFWwindow* window, double window_x, double window_y) {
    auto& state = state_of(window);
    auto [x, y] = state.to_desktop(window_x, window_y);
    state.pointer = {x, y};
    // During a press, motion is only a drag; the cursor's visibility is looked up again at the
    // first motion after the release.
    if (state.button_held) {
        state.windows->mouse_drag(x, y);
        return;
    }
    bool hidden = state.windows->cursor_at(x, y) == xplm_CursorHidden;
    glfwSetInputMode(window, GLFW_CURSOR, hidden ? GLFW_CURSOR_HIDDEN : GLFW_CURSOR_NORMAL);
}

void on_scroll(GLFWwindow* window, double dx, double dy) {
    auto& state = state_of(window);
    auto [x, y] = state.pointer;
    // Offsets are rounded to whole clicks per event: 0.4 gives 0 and sends nothing, -1.0 gives -1.
    // The last argument to wheel() is 0 for vertical and 1 for horizontal.
    if (auto clicks = static_cast<int>(std::lround(dy)))
        state.windows->wheel(x, y, clicks, 0);
    if (auto clicks = static_cast<int>(std::lround(dx)))
        state.windows->wheel(x, y, clicks, 1);
}

} // namespace

WindowedDisplay::WindowedDisplay(std::unique_ptr<State> state) : state_(std::move(state)) {}

WindowedDisplay::~WindowedDisplay() = default;

std::unique_ptr<WindowedDisplay> WindowedDisplay::open(const Rect& desktop, float ui_scale,
                                                       std::string& error) {
    // No State exists yet, so a failed init is not followed by glfwTerminate(). Each later failure
    // returns through ~State(), which cleans up whatever was made so far.
    if (!glfwInit()) {
        error = "no display to open a window on (is DISPLAY set?)";
        return nullptr;
    }
    auto state = std::make_unique<State>();
    // The same calculation the renderer offers for its buffer, since present() only copies frames
    // of exactly this size.
    std::tie(state->width, state->height) = Render::pixel_size(desktop, ui_scale);
    state->desktop = desktop;
    state->ui_scale = ui_scale;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    // The image and its pixels are sized once, so the window must keep its size.
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    state->window = glfwCreateWindow(state->width, state->height, "xphost", nullptr, nullptr);
    state->display = glfwGetX11Display();
    // The display is null when GLFW runs on something other than X11, even if the window itself
    // was made.
    if (!state->window || !state->display) {
        error = "cannot open a window (the windowed display needs X11)";
        return nullptr;
    }
    ::Window x_window = glfwGetX11Window(state->window);
    XWindowAttributes attributes{};
    XGetWindowAttributes(state->display, x_window, &attributes);
    Visual* visual = attributes.visual;
    // present() writes colours straight into the pixels, so it needs channel masks; a palette
    // visual has none.
    if (attributes.depth < 24 || !visual || !visual->red_mask) {
        error = "the display has no true-colour visual";
        return nullptr;
    }
    // The number of zero bits below a mask is its shift: a red mask of 0xff0000 gives 16, a blue
    // mask of 0xff gives 0.
    state->red_shift = std::countr_zero(visual->red_mask);
    state->green_shift = std::countr_zero(visual->green_mask);
    state->blue_shift = std::countr_zero(visual->blue_mask);
    state->pixels.assign(static_cast<std::size_t>(state->width) * state->height, 0);
    // Rows are padded to 32 bits and the final 0 lets Xlib work out the row length, which for
    // 32-bit pixels is width times 4 bytes, as in the vector. Xlib does not copy the data.
    state->image = XCreateImage(state->display, visual, static_cast<unsigned>(attributes.depth),
                                ZPixmap, 0, reinterpret_cast<char*>(state->pixels.data()),
                                static_cast<unsigned>(state->width),
                                static_cast<unsigned>(state->height), 32, 0);
    state->gc = XCreateGC(state->display, x_window, 0, nullptr);
    if (!state->image || !state->gc) {
        error = "cannot make an X11 image for the window";
        return nullptr;
    }
    // The State stays at this address when its unique_ptr moves into the display below, so the
    // callbacks' pointer remains valid.
    glfwSetWindowUserPointer(state->window, state.get());
    glfwSetKeyCallback(state->window, on_key);
    glfwSetMouseButtonCallback(state->window, on_button);
    glfwSetCursorPosCallback(state->window, on_cursor);
    glfwSetScrollCallback(state->window, on_scroll);
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<WindowedDisplay>(new WindowedDisplay(std::move(state)));
}

bool WindowedDisplay::poll(Windows& windows) {
    state_->windows = &windows;
    glfwPollEvents();
    return !glfwWindowShouldClose(state_->window);
}

void WindowedDisplay::present(Render& render) {
    State& s = *state_;
    render.finish();
    // A frame of another size, after a change of desktop or UI scale, is skipped and the window
    // keeps its old contents.
    if (render.width() != s.width || render.height() != s.height)
        return;
    for (int y = 0; y < s.height; ++y) {
        // The render buffer starts at the bottom, X11 images at the top.
        const std::uint8_t* from = render.row(s.height - 1 - y);
        std::uint32_t* to = &s.pixels[static_cast<std::size_t>(y) * s.width];
        // Alpha is dropped. With shifts 16, 8 and 0, the bytes 12, 34, 56 (hex) become 0x123456.
        for (int x = 0; x < s.width; ++x, from += 4)
            to[x] = (std::uint32_t{from[0]} << s.red_shift) |
                    (std::uint32_t{from[1]} << s.green_shift) |
                    (std::uint32_t{from[2]} << s.blue_shift);
    }
    XPutImage(s.display, glfwGetX11Window(s.window), s.gc, s.image, 0, 0, 0, 0,
              static_cast<unsigned>(s.width), static_cast<unsigned>(s.height));
    // Without this the request could sit in Xlib's output buffer until a later call sends it.
    XFlush(s.display);
}

std::string run_windowed(Host& host) {
    std::string error;
    auto display =
        WindowedDisplay::open(host.windows().desktop(), host.windows().ui_scale(), error);
    if (!display)
        return error;
    using clock = std::chrono::steady_clock;
    // The frame's simulated length is also its real one, so simulated time keeps pace with the
    // clock: 1/60 s gives about 16.7 ms.
    const auto frame = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(host.frame_step()));
    auto next = clock::now();
    // Input is routed before the frame runs, so the frame already reflects it.
    while (display->poll(host.windows())) {
        host.run_frame();
        // Without a GL context the frames still run and input still works; the window just gets no
        // picture.
        if (Render* render = Render::instance())
            display->present(*render);
        // The deadline advances by a fixed step, not from the current time, so sleep errors do not
        // add up. After a slow frame sleep_until() returns at once until the loop has caught up.
        next += frame;
        std::this_thread::sleep_until(next);
    }
    return {};
}

} // namespace xphost

#else

namespace xphost {

// The windowed display is GLFW with X11; a Windows host runs from scripts only.
std::string run_windowed(Host&) {
    return "this xphost has no windowed display";
}

} // namespace xphost

#endif
