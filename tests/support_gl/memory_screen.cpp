// The in-memory screen's state, its Screen and the datarefs it answers.
#include "tests/support_gl/memory_screen.h"

#include "kolv/src/sim/values.h"
#include "tests/support/memory_values.h"
#include "tests/support_gl/recording_gl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

namespace {

using kolv::sim::WindowId;
using memory_screen::MemoryWindow;

// All that a test sets or reads back about the screen, kept in one value so that reset() can
// return to the defaults below by assigning a fresh State. The datarefs hold copies of the VR and
// view fields, so a change to those takes effect after ScreenValues::define runs again.
struct State {
    // Owns the windows. The key is the MemoryWindow's own address, so an id stays good until
    // reset() empties the map; destroying a window leaves its entry here.
    std::map<WindowId, std::unique_ptr<MemoryWindow>> windows;
    std::vector<std::string> calls;
    kolv::Rect screen{0, 1080, 1920, 0};
    std::vector<kolv::Rect> monitors;
    std::optional<int> vr_types = kolv::sim::TYPE_INT;
    int vr_value = 0;
    WindowId focused = nullptr;
    std::optional<memory_screen::View> view = memory_screen::scaled_view({0, 1080, 1920, 0}, 1.0f);
};

// Built on first use, so no static object depends on the order in which files are initialised.
State& state() {
    static State s;
    return s;
}

// Appends one call as text: record("XPLMSetWindowGeometryVR", 400, 300) gives
// "XPLMSetWindowGeometryVR(400, 300)", and with no further arguments the name is followed by "()".
template <class... A> void record(const char* function, A... args) {
    std::ostringstream os;
    os << function << '(';
    // Empty before the first argument and ", " after it. With no arguments the fold below expands
    // to nothing and leaves this variable unused.
    [[maybe_unused]] const char* separator = "";
    ((os << separator << args, separator = ", "), ...);
    os << ')';
    state().calls.push_back(os.str());
}

// Throws std::out_of_range for an id that was not created here or that reset() dropped. A
// destroyed window is still found.
MemoryWindow& window_of(WindowId id) {
    return *state().windows.at(id);
}

// The VR and view datarefs the toolkit reads, as the state says.
class ScreenValues {
public:
    // Public because install_datarefs() hands out its address and the clock is set on it directly.
    twk_test::MemoryValues values;

    // Entries stay where they are, so that a handle a window holds keeps working.
    void define(const State& s) {
        if (auto* vr = entry("sim/graphics/VR/enabled", s.vr_types)) {
            // Stored as an int whatever type bits the dataref reports, so a test can pair the
            // value with other types.
            vr->int_value = s.vr_value;
        }
        // Without a view these optionals are empty, entry() then returns null, and the branches
        // below do not touch s.view.
        const std::optional<int> matrix =
            s.view ? std::optional<int>(s.view->matrix_types) : std::nullopt;
        // The viewport reports an int array whatever type bits the view gives its matrices.
        const std::optional<int> ints =
            s.view ? std::optional<int>(kolv::sim::TYPE_INT_ARRAY) : std::nullopt;
        if (auto* modelview = entry("sim/graphics/view/modelview_matrix", matrix))
            modelview->floats.assign(s.view->modelview.begin(), s.view->modelview.end());
        if (auto* projection = entry("sim/graphics/view/projection_matrix", matrix))
            projection->floats.assign(s.view->projection.begin(), s.view->projection.end());
        if (auto* viewport = entry("sim/graphics/view/viewport", ints))
            viewport->ints.assign(s.view->viewport.begin(), s.view->viewport.end());
    }

private:
    // The dataref of that name with these types, or, with none, no dataref of that name.
    twk_test::MemoryValues::Dataref* entry(const std::string& name, std::optional<int> types) {
        if (!types) {
            values.hide_dataref(name);
            return nullptr;
        }
        // Looked up before it is defined, so a dataref that is already there keeps its entry and
        // its handle.
        kolv::sim::DataRef ref = values.find_dataref(name.c_str());
        auto& d = ref != nullptr ? twk_test::MemoryValues::dataref_entry(ref)
                                 : values.define_dataref(name, *types);
        // An entry found above may carry the type bits of an earlier definition, for example after
        // set_vr_dataref() with other types.
        d.types = *types;
        return &d;
    }
};

// Lives until the process ends, as the address of its values is installed for the whole process.
ScreenValues& screen_values() {
    static ScreenValues v;
    return v;
}

// Turns the toolkit's window calls into changes of the state and text in its call list. Queries
// leave no text. Graphics calls go to the GL recording instead, where their order among the GL
// calls can be checked.
class MemoryScreen final : public kolv::sim::Screen {
public:
    WindowId create_window(const kolv::sim::WindowShape& shape) override {
        auto w = std::make_unique<MemoryWindow>();
        // The whole shape is kept, with its callbacks and refcon: click(), key(), draw() and the
        // others call through it.
        w->shape = shape;
        w->geometry = {shape.left, shape.top, shape.right, shape.bottom};
        w->visible = shape.visible ? 1 : 0;
        // Taken before the move below empties w; the window itself stays at this address.
        WindowId id = w.get();
        state().windows[id] = std::move(w);
        record("XPLMCreateWindowEx");
        return id;
    }
    void destroy_window(WindowId id) override {
        // Marked and not erased, so a test can still look at the window and its flag.
        window_of(id).destroyed = true;
        record("XPLMDestroyWindow");
    }
    void window_geometry(WindowId id, int* left, int* top, int* right, int* bottom) override {
        const kolv::Rect& g = window_of(id).geometry;
        *left = g.left;
        *top = g.top;
        *right = g.right;
        *bottom = g.bottom;
    }
    void set_window_geometry(WindowId id, int left, int top, int right, int bottom) override {
        window_of(id).geometry = {left, top, right, bottom};
        record("XPLMSetWindowGeometry", left, top, right, bottom);
    }
    void set_window_geometry_vr(WindowId, int width, int height) override {
        // The size is recorded but does not change the window's geometry, unlike
        // set_window_geometry().
        record("XPLMSetWindowGeometryVR", width, height);
    }
    void set_window_resizing_limits(WindowId, int min_width, int min_height, int max_width,
                                    int max_height) override {
        record("XPLMSetWindowResizingLimits", min_width, min_height, max_width, max_height);
    }
    // The SDK's numbers for the two modes: free 0, VR 5.
    void set_window_positioning(WindowId, kolv::sim::Positioning mode, int monitor) override {
        record("XPLMSetWindowPositioningMode", mode == kolv::sim::Positioning::Vr ? 5 : 0, monitor);
    }
    void set_window_title(WindowId id, const char* title) override {
        // Copied into a std::string, so the title must not be null.
        window_of(id).title = title;
        record("XPLMSetWindowTitle", title);
    }
    bool window_visible(WindowId id) override { return window_of(id).visible != 0; }
    void bring_window_to_front(WindowId) override { record("XPLMBringWindowToFront"); }
    bool window_in_front(WindowId) override { return false; }
    void take_keyboard_focus(WindowId id) override {
        // One id for the whole screen: giving focus to one window takes it from another.
        state().focused = id;
        record("XPLMTakeKeyboardFocus");
    }
    bool has_keyboard_focus(WindowId id) override { return state().focused == id; }
    void mouse_location(int* x, int* y) override {
        *x = 0;
        *y = 0;
    }
    void screen_bounds(int* left, int* top, int* right, int* bottom) override {
        const kolv::Rect& b = state().screen;
        *left = b.left;
        *top = b.top;
        *right = b.right;
        *bottom = b.bottom;
    }
    void monitor_bounds(kolv::sim::MonitorBoundsCallback callback, void* refcon) override {
        // A copy, so a callback that calls set_monitors() does not disturb the loop. A monitor's
        // place in the list is the index it is reported with.
        const std::vector<kolv::Rect> monitors = state().monitors;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const kolv::Rect& m = monitors[i];
            callback(static_cast<int>(i), m.left, m.top, m.right, m.bottom, refcon);
        }
    }
    void set_graphics_state(int fog, int textures, int lighting, int alpha_testing,
                            int alpha_blending, int depth_testing, int depth_writing) override {
        twk_test::record_gl_call("XPLMSetGraphicsState",
                                 {double(fog), double(textures), double(lighting),
                                  double(alpha_testing), double(alpha_blending),
                                  double(depth_testing), double(depth_writing)});
    }
    void bind_texture(int texture, int unit) override {
        twk_test::record_gl_call("XPLMBindTexture2d", {double(texture), double(unit)});
    }
    void generate_textures(int* textures, int count) override {
        // Numbers start at 1, as 0 means no texture in OpenGL. A null array gets no numbers, but
        // the call is recorded all the same.
        for (int i = 0; textures != nullptr && i < count; ++i)
            textures[i] = next_texture_++;
        twk_test::record_gl_call("XPLMGenerateTextureNumbers", {double(count)});
    }

private:
    // Not part of State, so reset() does not start the numbers again.
    int next_texture_ = 1;
};

} // namespace

namespace memory_screen {

void install() {
    static MemoryScreen screen;
    kolv::sim::install_screen(&screen);
}

void install_datarefs() {
    // The datarefs are defined before they are installed, so the first lookup already finds them.
    screen_values().define(state());
    kolv::sim::install_values(&screen_values().values);
}

void reset() {
    // Frees every window: ids and MemoryWindow references taken earlier must not be used
    // afterwards. The GL recording is separate and keeps its calls.
    state() = State{};
    screen_values().values.elapsed = 0.0f;
    screen_values().define(state());
}

void set_screen_bounds(kolv::Rect bounds) {
    state().screen = bounds;
}

void set_monitors(std::vector<kolv::Rect> monitors) {
    state().monitors = std::move(monitors);
}

void set_vr_dataref(std::optional<int> types, int value) {
    state().vr_types = types;
    state().vr_value = value;
    screen_values().define(state());
}

// Elements 0 and 5 scale, 12 and 13 shift. For ortho(0, 1920, 0, 1080), x = 0 maps to -1 and x =
// 1920 to 2 - 1 = 1. The rectangle must have width and height, or the divisions are by zero.
std::array<float, 16> ortho(float left, float right, float bottom, float top) {
    return {2 / (right - left),
            0,
            0,
            0,
            0,
            2 / (top - bottom),
            0,
            0,
            0,
            0,
            -1,
            0,
            -(right + left) / (right - left),
            -(top + bottom) / (top - bottom),
            0,
            1};
}

std::array<float, 16> translation(float x, float y) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

// For the screen (0, 1080, 1920, 0) at scale 1.5 with the viewport at (100, 50), the viewport is
// {100, 50, 2980, 1670}: the last two are edges, not sizes, and fractions of a pixel are cut off.
View scaled_view(kolv::Rect screen, float ui_scale, int viewport_x, int viewport_y) {
    View view;
    view.modelview = translation(0, 0);
    view.projection = ortho(static_cast<float>(screen.left), static_cast<float>(screen.right),
                            static_cast<float>(screen.bottom), static_cast<float>(screen.top));
    view.viewport = {viewport_x, viewport_y,
                     viewport_x + static_cast<int>(static_cast<float>(screen.width()) * ui_scale),
                     viewport_y +
                         static_cast<int>(static_cast<float>(screen.size().height) * ui_scale)};
    return view;
}

void set_view(std::optional<View> view) {
    state().view = view;
    // The datarefs hold copies of the view, so they are filled again here.
    screen_values().define(state());
}

void set_elapsed_time(float seconds) {
    screen_values().values.elapsed = seconds;
}

MemoryWindow& window(WindowId id) {
    return window_of(id);
}
WindowId focused_window() {
    return state().focused;
}
std::vector<std::string> calls() {
    return state().calls;
}
void clear_calls() {
    state().calls.clear();
}

// Calls the callback with the window's own refcon and returns its answer. The callback may destroy
// the window, as p refers to an entry that destroying keeps.
int click(WindowId id, int x, int y, int status) {
    const auto& p = window(id).shape;
    return p.callbacks.mouse_click(id, x, y, status, p.refcon);
}

void key(WindowId id, int key, int flags, int virtual_key, bool losing_focus) {
    const auto& p = window(id).shape;
    p.callbacks.key(id, static_cast<char>(key), flags, static_cast<char>(virtual_key), p.refcon,
                    losing_focus ? 1 : 0);
}

int cursor(WindowId id, int x, int y) {
    const auto& p = window(id).shape;
    return p.callbacks.cursor(id, x, y, p.refcon);
}

int wheel(WindowId id, int x, int y, int clicks) {
    const auto& p = window(id).shape;
    // The 0 is the wheel's axis, the vertical one in the SDK.
    return p.callbacks.mouse_wheel(id, x, y, 0, clicks, p.refcon);
}

// What the callback draws is added to the GL recording, after whatever is there already.
void draw(WindowId id) {
    const auto& p = window(id).shape;
    p.callbacks.draw(id, p.refcon);
}

} // namespace memory_screen
