// The host's drawing: a GL context rendering the desktop into an RGBA buffer, and its look.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xphost {

class Host;
class Windows;
struct Rect;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// The projection the host draws windows with: boxels of the desktop (glOrtho, column by column
// as GL stores it, near -1, far 1). The viewport makes them pixels at the UI scale.
std::array<float, 16> boxel_projection(const Rect& desktop);

// What one window is drawn in: its boxels mapped onto a rectangle of the GL window's pixels
// (left, bottom, right, top, as the viewport dataref has it).
struct View {
    const Rect* boxels = nullptr;
    std::array<int, 4> viewport{};
};

// The one GL context of the process, made on first use and kept current on the main thread, so
// the plug-ins' GL calls draw here too. On Linux it is OSMesa's, drawing straight into the buffer
// (plug-ins find their GL functions in the same library); on Windows a WGL context of a hidden
// window, drawing into a framebuffer object read back into the buffer by finish().
// Pixels are the UI scale per boxel, row 0 at the bottom of the desktop.
class Render {
public:
    // Null when no context can be made (the host then runs without drawing).
    static Render* instance();

    ~Render();
    Render(const Render&) = delete;
    Render& operator=(const Render&) = delete;

    // The buffer's size for a desktop at a UI scale (at least one pixel each way).
    static std::pair<int, int> pixel_size(const Rect& desktop, float ui_scale);

    // Sizes the buffer to the desktop at the UI scale with `origin` pixels of margin on the left
    // and below, sets the viewport over the desktop's part and the boxel projection, and draws
    // the desktop background. False when the buffer cannot be sized (nothing is drawn then).
    // Only the monitors show the sky and ground; the gaps between them stay black.
    bool begin_frame(const Rect& desktop, const std::vector<Rect>& monitors, float ui_scale = 1.0f,
                     std::pair<int, int> origin = {});
    void end_frame();

    // Text is the host's 5 x 7 bitmap font, 7 boxels high at scale 1. A fixed face gives every
    // glyph 6 boxels; a proportional one gives a glyph its lit columns and one more (a blank one
    // 3), all times the scale. The window decoration uses TITLE_FACE.
    struct Face {
        int scale = 1;
        bool proportional = false;
    };
    static constexpr int GLYPH_HEIGHT = 7;
    static constexpr Face TITLE_FACE{2, false};
    static constexpr int TEXT_HEIGHT = GLYPH_HEIGHT * TITLE_FACE.scale;
    static int glyph_advance(unsigned char c, Face face);
    static int text_width(std::string_view text, Face face = TITLE_FACE);
    void fill_rect(const Rect& rect, Color color);
    // y is the bottom of the text.
    void draw_text(int x, int y, std::string_view text, Color color, Face face = TITLE_FACE);
    void draw_cross(const Rect& rect, Color color);

    // Around the host's own drawing between plug-ins' (window decoration, XPLMDrawString): the
    // state it relies on, and afterwards the plug-ins' state as it was. Plug-ins get no such care,
    // as in the simulator: what one leaves in the GL state (blend function, colour, texture,
    // scissor) is what the next one finds; only the view is set anew for each.
    void begin_host_drawing();
    void end_host_drawing();
    // The viewport and projection a window or draw callback draws in.
    void set_view(const View& view);

    // XPLMSetGraphicsState, XPLMBindTexture2d, XPLMGenerateTextureNumbers.
    void set_graphics_state(int fog, int texture_units, int lighting, int alpha_testing,
                            int alpha_blending, int depth_testing, int depth_writing);
    void bind_texture_2d(int texture, int unit);
    void generate_texture_numbers(int* out_ids, int count);

    // The desktop's part of the buffer; pixels, rows and screenshots are of that part only.
    int width() const { return width_; }
    int height() const { return height_; }
    // Waits for drawing to finish; then the buffer holds the last frame.
    void finish();
    // RGBA at pixel (x, y) from the desktop's bottom left, after finish(); zeros outside it.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;
    // The RGBA pixels of the desktop's row y (0 at the bottom), width() of them.
    const std::uint8_t* row(int y) const;
    // The whole buffer as a PNG (top row first). Returns an empty string or why it failed.
    // The whole buffer, or only the part inside `boxels` (desktop boxels, clamped to the buffer).
    std::string write_png(const std::filesystem::path& file, const Rect* boxels = nullptr);

private:
    Render();
    bool make_current(int width, int height);

    struct Context;
    std::unique_ptr<Context> context_;
    std::vector<std::uint8_t> buffer_;
    int buffer_width_ = 0;
    int buffer_height_ = 0;
    int origin_x_ = 0;
    int origin_y_ = 0;
    int width_ = 0;
    int height_ = 0;
    float ui_scale_ = 1.0f;
};

// Shows the host's frames in a desktop window (GLFW, with no GL context of its own: the frame
// is copied to the window through X11) and routes the real mouse and keyboard like scripted
// input. Needs a display; headless runs never open one.
class WindowedDisplay {
public:
    // Null with `error` set when there is no display to open a window on.
    static std::unique_ptr<WindowedDisplay> open(const Rect& desktop, float ui_scale,
                                                 std::string& error);
    ~WindowedDisplay();
    WindowedDisplay(const WindowedDisplay&) = delete;
    WindowedDisplay& operator=(const WindowedDisplay&) = delete;

    // Routes pending input events to `windows`; false once the user has closed the window.
    bool poll(Windows& windows);
    // Copies the last frame into the window.
    void present(Render& render);

    struct State;

private:
    explicit WindowedDisplay(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// What `xphost --window` does once the plug-ins are started: runs frames at about 60 per second
// until the user closes the window. Returns an empty string or why no window could be opened.
std::string run_windowed(Host& host);

} // namespace xphost
