// The host's drawing: a GL context rendering the desktop into an RGBA buffer, and its look.
#include "xphost/src/desktop/render.h"

#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/sim/library.h"

#ifdef _WIN32
// The system's GL header needs its declarations first, and has only OpenGL 1.1.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>
#else
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace xphost {

namespace {

// OpenGL 1.3: Windows' own GL library does not export it, its drivers hand it out.
void active_texture(GLenum unit) {
#ifdef _WIN32
    // The pointer is looked up once, on the first call, and a null result is kept too, which turns
    // later calls into no-ops. wglGetProcAddress finds GL functions only while a context is
    // current, so the first call has to come after make_current().
    static const auto ACTIVE_TEXTURE = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(
        reinterpret_cast<void*>(wglGetProcAddress("glActiveTexture")));
    if (ACTIVE_TEXTURE)
        ACTIVE_TEXTURE(unit);
#else
    glActiveTexture(unit);
#endif
}

// The host's title font: printable ASCII, 5 x 7 cells, one byte per row from the top, bit 4
// the leftmost column.
constexpr int GLYPH_WIDTH = 5;
// Has to equal Render's GLYPH_HEIGHT, which callers lay text out with; draw_text() checks it at
// compile time.
constexpr int GLYPH_ROWS = 7;
// The five columns of a cell plus one empty column between neighbours.
constexpr int GLYPH_ADVANCE = 6;
constexpr std::uint8_t GLYPHS[95][GLYPH_ROWS] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},
    {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}, {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E}, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11},
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}, {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},
    {0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}, {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E},
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}, {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}, {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E},
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E},
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}, {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12},
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11},
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E},
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}, {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01},
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}, {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E},
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}, {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A},
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}, {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E},
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}, {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02},
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08},
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00},
};
// Characters outside printable ASCII show as '?'.
constexpr unsigned char FALLBACK_GLYPH = '?';
// A proportional face's advance for a glyph with nothing lit.
constexpr int BLANK_ADVANCE = 3;

// Taking an unsigned char keeps bytes above 127 from turning into negative indices. Text is
// handled byte by byte, so a character of several UTF-8 bytes shows as several '?'.
const std::uint8_t* glyph_rows(unsigned char c) {
    if (c < 32 || c > 126)
        c = FALLBACK_GLYPH;
    // The table starts at the space: 'A' (65) is entry 33 and '~' (126) is entry 94, the last one.
    return GLYPHS[c - 32];
}

// The leftmost lit column of a glyph and how many columns from it to the rightmost; {0, 0} for
// a blank one.
std::pair<int, int> lit_columns(const std::uint8_t* rows) {
    // All rows are merged into one column mask, then searched from both ends. With a mask of 0x0E
    // the first hit is 0x10 >> 1 and the last is 0x10 >> 3, which gives {1, 3}.
    std::uint8_t any = 0;
    for (int row = 0; row < GLYPH_ROWS; ++row)
        any = static_cast<std::uint8_t>(any | rows[row]);
    int first = 0;
    while (first < GLYPH_WIDTH && !(any & (0x10 >> first)))
        ++first;
    int last = GLYPH_WIDTH - 1;
    while (last >= first && !(any & (0x10 >> last)))
        --last;
    // For a blank glyph `first` runs to 5 while `last` stays at 4, so the plain subtraction would
    // not describe a lit range.
    return first < GLYPH_WIDTH ? std::pair{first, last - first + 1} : std::pair{0, 0};
}

const Color SKY{0.42f, 0.60f, 0.80f};
const Color GROUND{0.40f, 0.35f, 0.26f};

void set_color(Color c) {
    glColor4f(c.r, c.g, c.b, c.a);
}

// Emits vertices only, so it has to be called between glBegin(GL_QUADS) and glEnd(); that lets
// draw_text() send a whole string as one batch.
void quad(float left, float top, float right, float bottom) {
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
}

// What the host's own drawing relies on.
void use_host_state(Render& render) {
    // Only blending is on. Texturing has to be off, or a texture left bound by a plug-in would
    // tint the host's flat-coloured quads; the depth test is off so that later drawing covers
    // earlier drawing.
    render.set_graphics_state(0, 0, 0, 0, 1, 0, 0);
    // set_graphics_state() turns blending on without choosing a function, so it is chosen here.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

// Builds a column-major orthographic matrix that maps the rectangle's edges to -1 and 1, with y
// pointing up. For left 1920 and width 1920 the x translation is -(3840 + 1920) / 1920 = -3, so x
// = 1920 gives 2 - 3 = -1 and x = 3840 gives 4 - 3 = 1. Width and height are divisors and must not
// be zero.
std::array<float, 16> boxel_projection(const Rect& desktop) {
    auto w = static_cast<float>(desktop.width());
    auto h = static_cast<float>(desktop.height());
    auto l = static_cast<float>(desktop.left);
    auto b = static_cast<float>(desktop.bottom);
    return {2.0f / w,
            0,
            0,
            0,
            0,
            2.0f / h,
            0,
            0,
            0,
            0,
            -1.0f,
            0,
            -(2.0f * l + w) / w,
            -(2.0f * b + h) / h,
            0,
            1.0f};
}

#ifdef _WIN32
// Windows makes a GL context only for a device context with a pixel format, so the context has
// a window that is never shown. A hidden window keeps no pixels of its own: drawing goes to a
// framebuffer object, whose colour finish() reads back into the buffer.
struct Render::Context {
    // The handles start out null so that create() can give up at any step and the destructor
    // releases just what had been made.
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC gl = nullptr;
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth_stencil = 0;
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC framebuffer_status = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC gen_renderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bind_renderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage = nullptr;

    static std::unique_ptr<Context> create();
    ~Context();
    bool current() const { return wglGetCurrentContext() == gl; }
};

namespace {

// Post-1.1 functions come from the driver; some return small numbers instead of null.
template <class F> bool load_gl(F& slot, const char* name) {
    // The values -1 to 3 count as failure. The comparison is signed, so an address in the upper
    // half of the address space turns negative but still passes as long as it is below -1.
    const auto found = reinterpret_cast<std::intptr_t>(wglGetProcAddress(name));
    slot = found > 3 || found < -1 ? reinterpret_cast<F>(found) : nullptr;
    return slot != nullptr;
}

} // namespace

// The steps depend on each other: window, device context, pixel format, GL context, making it
// current, driver functions, framebuffer. A failure at any of them returns null, and the
// unique_ptr cleans up what exists. On success the new context stays current on the calling
// thread.
std::unique_ptr<Render::Context> Render::Context::create() {
    auto c = std::make_unique<Context>();
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    // CS_OWNDC gives the window a private device context, so the one fetched below keeps its pixel
    // format and can be held for the window's whole life.
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = module;
    window_class.lpszClassName = L"xphost GL";
    RegisterClassW(&window_class);
    c->window = CreateWindowExW(0, window_class.lpszClassName, L"xphost", WS_POPUP, 0, 0, 1, 1,
                                nullptr, nullptr, module, nullptr);
    c->dc = c->window ? GetDC(c->window) : nullptr;
    if (!c->dc)
        return nullptr;
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(c->dc, &format);
    // The pixel format must be set before wglCreateContext(), and Windows lets a window's format
    // be set only once.
    if (!chosen || !SetPixelFormat(c->dc, chosen, &format))
        return nullptr;
    c->gl = wglCreateContext(c->dc);
    // The context has to be current before the lookups below, because wglGetProcAddress() asks the
    // current context's driver.
    if (!c->gl || !wglMakeCurrent(c->dc, c->gl))
        return nullptr;
    if (!load_gl(c->gen_framebuffers, "glGenFramebuffers") ||
        !load_gl(c->bind_framebuffer, "glBindFramebuffer") ||
        !load_gl(c->framebuffer_status, "glCheckFramebufferStatus") ||
        !load_gl(c->framebuffer_renderbuffer, "glFramebufferRenderbuffer") ||
        !load_gl(c->gen_renderbuffers, "glGenRenderbuffers") ||
        !load_gl(c->bind_renderbuffer, "glBindRenderbuffer") ||
        !load_gl(c->renderbuffer_storage, "glRenderbufferStorage"))
        return nullptr;
    // Only names are made here. The renderbuffers get their storage in make_current(), once a size
    // is known, and the framebuffer cannot be complete before that.
    c->gen_framebuffers(1, &c->framebuffer);
    c->gen_renderbuffers(1, &c->color);
    c->gen_renderbuffers(1, &c->depth_stencil);
    // A renderbuffer exists from its first binding on; only then can it be attached.
    c->bind_renderbuffer(GL_RENDERBUFFER, c->color);
    c->bind_renderbuffer(GL_RENDERBUFFER, c->depth_stencil);
    c->bind_renderbuffer(GL_RENDERBUFFER, 0);
    c->bind_framebuffer(GL_FRAMEBUFFER, c->framebuffer);
    // An attachment refers to the renderbuffer object, not to its storage, so it is made once and
    // survives each later change of size.
    c->framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->color);
    c->framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                c->depth_stencil);
    return c;
}

// Goes in reverse order of creation: the context is released from the thread before it is deleted,
// and the window goes last because the device context belongs to it. The framebuffer and
// renderbuffers need no calls of their own, as they go with the context.
Render::Context::~Context() {
    if (gl) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(gl);
    }
    if (dc)
        ReleaseDC(window, dc);
    if (window)
        DestroyWindow(window);
}

// Makes the context current with a buffer of exactly this size. An unchanged size keeps the
// storage and its pixels; a new size replaces both, so earlier pixels are lost.
bool Render::make_current(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    Context& c = *context_;
    if (!c.current() && !wglMakeCurrent(c.dc, c.gl))
        return false;
    // Bound on every call, also when the size is unchanged, since a plug-in may have bound another
    // framebuffer in between.
    c.bind_framebuffer(GL_FRAMEBUFFER, c.framebuffer);
    if (width != buffer_width_ || height != buffer_height_) {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
        // Checked before any storage is touched, so a request that is too large leaves the
        // previous buffer and its size as they were.
        if (width > largest || height > largest)
            return false;
        c.bind_renderbuffer(GL_RENDERBUFFER, c.color);
        c.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        c.bind_renderbuffer(GL_RENDERBUFFER, c.depth_stencil);
        c.renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        c.bind_renderbuffer(GL_RENDERBUFFER, 0);
        // A size the driver could not hold is tried again next time.
        buffer_width_ = buffer_height_ = 0;
        if (c.framebuffer_status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        // Four bytes a pixel: 1920 x 1080 takes 8,294,400 bytes. The casts come before the
        // multiplication so that it is not done in int.
        buffer_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        buffer_width_ = width;
        buffer_height_ = height;
    }
    return true;
}

// Copies the framebuffer's colour into buffer_, which holds no new drawing until this has run. The
// context must still be current.
void Render::finish() {
    if (buffer_.empty())
        return;
    // A plug-in may have left another framebuffer bound or its own pixel-store settings.
    context_->bind_framebuffer(GL_FRAMEBUFFER, context_->framebuffer);
    // The client attributes are pushed and popped so that a plug-in finds its own pixel-store
    // settings unchanged afterwards.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A row length of 0 means the width being read, so rows lie buffer_width_ * 4 bytes apart
    // without gaps, which is what row() counts on.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // GL hands over the bottom row first, so row 0 of the buffer is the bottom one.
    glReadPixels(0, 0, buffer_width_, buffer_height_, GL_RGBA, GL_UNSIGNED_BYTE, buffer_.data());
    glPopClientAttrib();
}
#else
struct Render::Context {
    OSMesaContext gl = nullptr;

    static std::unique_ptr<Context> create() {
        // Name and value pairs closed by a 0. The compatibility profile is needed because the
        // drawing here uses glBegin() and the matrix stacks, which a core profile lacks.
        const int attributes[] = {OSMESA_FORMAT,
                                  OSMESA_RGBA,
                                  OSMESA_DEPTH_BITS,
                                  24,
                                  OSMESA_STENCIL_BITS,
                                  8,
                                  OSMESA_PROFILE,
                                  OSMESA_COMPAT_PROFILE,
                                  0};
        auto c = std::make_unique<Context>();
        c->gl = OSMesaCreateContextAttribs(attributes, nullptr);
        if (!c->gl)
            return nullptr;
        return c;
    }
    ~Context() {
        if (gl)
            OSMesaDestroyContext(gl);
    }
    bool current() const { return OSMesaGetCurrentContext() == gl; }
};

// Here buffer_ itself is the colour buffer of the context, so a new size means a new allocation
// and a new binding. Both also happen when the context is no longer current, and the old pixels
// are then cleared.
bool Render::make_current(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    if (width != buffer_width_ || height != buffer_height_ || !context_->current()) {
        // Has to come before OSMesaMakeCurrent(), which keeps the pointer it is given: assign()
        // may move the vector's memory, and GL would go on drawing into the old block.
        buffer_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        if (!OSMesaMakeCurrent(context_->gl, buffer_.data(), GL_UNSIGNED_BYTE, width, height))
            return false;
        buffer_width_ = width;
        buffer_height_ = height;
    }
    return true;
}

// OSMesa draws straight into the buffer.
void Render::finish() {
    // Waits until drawing has ended, where glFlush() would only start it, so the buffer can be
    // read right after.
    glFinish();
}
#endif

// Defined here rather than inline because Render::Context is a complete type only in this source.
Render::Render() = default;
Render::~Render() = default;

// Returns null when no context could be made, and callers have to check for it. The failure is
// remembered like a success, so it is reported once and not tried again.
Render* Render::instance() {
    // Made once per process: every Host after the first reuses the context.
    static Render* RENDER = [] {
        auto render = std::unique_ptr<Render>(new Render);
        render->context_ = Context::create();
        // The size is only a first trial that proves drawing can work; begin_frame() changes it to
        // what the desktop needs.
        if (!render->context_ || !render->make_current(1920, 1080)) {
            std::fputs("xphost: no GL context could be made; nothing is drawn\n", stderr);
            return static_cast<Render*>(nullptr);
        }
        // Ownership is given up on purpose of the static pointer: the object lives until the
        // process ends and its destructor does not run at exit.
        return render.release();
    }();
    return RENDER;
}

// Rounds each side to the nearest pixel, halves away from zero: 3 boxels at scale 1.5 are 4.5 and
// become 5. One boxel at 0.25 would round to 0 and is raised to 1, since make_current() refuses an
// empty size.
std::pair<int, int> Render::pixel_size(const Rect& desktop, float ui_scale) {
    auto scaled = [ui_scale](int boxels) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(boxels) * ui_scale)));
    };
    return {scaled(desktop.width()), scaled(desktop.height())};
}

// Draws the desktop with its lower-left corner at pixel `origin` of the buffer, which grows to
// hold the margin: a 1920 x 1080 desktop at {100, 50} and scale 1 needs 2020 x 1130. On false the
// frame's scale, origin and size keep their previous values.
bool Render::begin_frame(const Rect& desktop, const std::vector<Rect>& monitors, float ui_scale,
                         std::pair<int, int> origin) {
    const auto [width, height] = pixel_size(desktop, ui_scale);
    const auto [x, y] = origin;
    if (x < 0 || y < 0 || !make_current(x + width, y + height))
        return false;
    ui_scale_ = ui_scale;
    origin_x_ = x;
    origin_y_ = y;
    width_ = width;
    height_ = height;
    glViewport(x, y, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(boxel_projection(desktop).data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // glClear() obeys the scissor box but not the viewport. With the test off it reaches the whole
    // buffer, including the margin left of and below the origin.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    use_host_state(*this);
    for (const Rect& m : monitors) {
        fill_rect(m, SKY);
        // The ground covers the lowest third, painted over the sky: a monitor from 0 to 1080 gets
        // ground from 0 to 360.
        fill_rect({m.left, m.bottom + m.height() / 3, m.right, m.bottom}, GROUND);
    }
    return true;
}

// Only sends the commands on; finish() has to run before the buffer is read.
void Render::end_frame() {
    glFlush();
}

// A fixed face at scale 2 advances 12 boxels for any character. A proportional one adds one empty
// column to the lit ones: 3 lit columns at scale 2 give (3 + 1) * 2 = 8.
int Render::glyph_advance(unsigned char c, Face face) {
    if (!face.proportional)
        return GLYPH_ADVANCE * face.scale;
    const int lit = lit_columns(glyph_rows(c)).second;
    return (lit > 0 ? lit + 1 : BLANK_ADVANCE) * face.scale;
}

int Render::text_width(std::string_view text, Face face) {
    // A plug-in may measure a text of any length.
    std::int64_t width = 0;
    for (unsigned char c : text)
        width += glyph_advance(c, face);
    // Sums that do not fit an int are capped at its maximum. The width includes the gap after the
    // last character: two characters of a fixed face at scale 1 measure 12.
    return static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max()));
}

// Uses whatever projection and state are current, so they must be the host's: set by begin_frame()
// or begin_host_drawing().
void Render::fill_rect(const Rect& rect, Color color) {
    set_color(color);
    glBegin(GL_QUADS);
    quad(static_cast<float>(rect.left), static_cast<float>(rect.top),
         static_cast<float>(rect.right), static_cast<float>(rect.bottom));
    glEnd();
}

// (x, y) is the lower-left corner of the first cell, and each lit dot becomes a square of `scale`
// boxels. No GL state may change inside the loop, because the whole text is one glBegin() batch.
void Render::draw_text(int x, int y, std::string_view text, Color color, Face face) {
    static_assert(GLYPH_ROWS == GLYPH_HEIGHT);
    set_color(color);
    glBegin(GL_QUADS);
    const int scale = face.scale;
    for (unsigned char c : text) {
        const std::uint8_t* rows = glyph_rows(c);
        // A proportional glyph starts at its first lit column.
        const int shift = face.proportional ? lit_columns(rows).first : 0;
        for (int row = 0; row < GLYPH_ROWS; ++row)
            for (int col = 0; col < GLYPH_WIDTH; ++col) {
                if (!(rows[row] & (0x10 >> col)))
                    continue;
                auto left = static_cast<float>(x + (col - shift) * scale);
                // Rows are stored from the top while y grows upwards. At y = 10 and scale 2, row 0
                // has its top at 10 + 7 * 2 = 24, and row 6 spans 12 down to 10.
                auto top = static_cast<float>(y + (GLYPH_ROWS - row) * scale);
                quad(left, top, left + static_cast<float>(scale), top - static_cast<float>(scale));
            }
        // The same advance that text_width() adds up, so measured and drawn text agree.
        x += glyph_advance(c, face);
    }
    glEnd();
}

void Render::draw_cross(const Rect& rect, Color color) {
    set_color(color);
    // Line widths are in pixels, the cross is 2 boxels wide.
    glLineWidth(2.0f * ui_scale_);
    glBegin(GL_LINES);
    glVertex2i(rect.left, rect.top);
    glVertex2i(rect.right, rect.bottom);
    glVertex2i(rect.left, rect.bottom);
    glVertex2i(rect.right, rect.top);
    glEnd();
    // Back to GL's default width, so lines drawn later are not affected.
    glLineWidth(1.0f);
}

// Replaces the viewport and both matrices without saving them; a caller that needs the old ones
// brackets this with begin_host_drawing() and end_host_drawing(). view.boxels is dereferenced and
// must not be null.
void Render::set_view(const View& view) {
    const auto& v = view.viewport;
    // The viewport is stored as left, bottom, right, top, while GL wants a size: {100, 50, 500,
    // 350} becomes 400 x 300 at (100, 50).
    glViewport(v[0], v[1], v[2] - v[0], v[3] - v[1]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(boxel_projection(*view.boxels).data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Saves the caller's GL state, then sets the host's. Matrices are not part of the attribute stack
// and are pushed separately. Each call needs its end_host_drawing(), and pairs should not be
// nested, since GL guarantees only two entries on the projection stack.
void Render::begin_host_drawing() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    use_host_state(*this);
}

void Render::end_host_drawing() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Comes last because it also restores the caller's matrix mode, which the lines above change.
    glPopAttrib();
}

// The int arguments are flags, except texture_units, which is a count. Sets every one of these
// states on each call, so the result does not depend on what was set before.
void Render::set_graphics_state(int fog, int texture_units, int lighting, int alpha_testing,
                                int alpha_blending, int depth_testing, int depth_writing) {
    auto enable = [](GLenum cap, int on) { on ? glEnable(cap) : glDisable(cap); };
    enable(GL_FOG, fog);
    enable(GL_LIGHTING, lighting);
    enable(GL_ALPHA_TEST, alpha_testing);
    // With this test a fragment of alpha 0 is dropped entirely and does not reach the depth buffer
    // either.
    if (alpha_testing)
        glAlphaFunc(GL_GREATER, 0.0f);
    // On or off only: the blend function stays what the last drawer chose.
    enable(GL_BLEND, alpha_blending);
    enable(GL_DEPTH_TEST, depth_testing);
    glDepthMask(depth_writing ? GL_TRUE : GL_FALSE);
    // Stays 1 if the query yields nothing, so unit 0 is handled in any case.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (int unit = 0; unit < units; ++unit) {
        active_texture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        // Enables the first texture_units units and disables the rest: with 1, only unit 0 is on;
        // with 0, none is.
        enable(GL_TEXTURE_2D, unit < texture_units);
    }
    // Leaves unit 0 active, so that texture calls made afterwards act on it.
    active_texture(GL_TEXTURE0);
}

// A unit the driver does not have is ignored. Unit 0 is active afterwards, whichever unit was
// bound.
void Render::bind_texture_2d(int texture, int unit) {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (unit < 0 || unit >= units)
        return;
    active_texture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    active_texture(GL_TEXTURE0);
}

// A null pointer or a count below 1 writes nothing. The names pass through int and are cast back
// in bind_texture_2d(), which preserves their value.
void Render::generate_texture_numbers(int* out_ids, int count) {
    if (!out_ids || count <= 0)
        return;
    std::vector<GLuint> ids(static_cast<std::size_t>(count));
    glGenTextures(count, ids.data());
    for (int i = 0; i < count; ++i)
        out_ids[i] = static_cast<int>(ids[static_cast<std::size_t>(i)]);
}

// Coordinates count from the desktop's lower-left pixel, not the buffer's; outside the desktop the
// answer is all zeros. It reads buffer_, so finish() must have run since the last drawing.
std::array<std::uint8_t, 4> Render::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    const std::uint8_t* at = row(y) + static_cast<std::size_t>(x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

// Points at the desktop's first pixel in row y, counted from the bottom, without a range check.
// With origin {100, 50} and a buffer 2020 wide, row 0 starts at byte (50 * 2020 + 100) * 4 =
// 404,400. Successive rows are buffer_width_ * 4 bytes apart, not width_ * 4, and a change of
// buffer size makes the pointer invalid.
const std::uint8_t* Render::row(int y) const {
    return buffer_.data() +
           (static_cast<std::size_t>(origin_y_ + y) * static_cast<std::size_t>(buffer_width_) +
            static_cast<std::size_t>(origin_x_)) *
               4;
}

// Returns an empty string on success, otherwise the reason. A null `boxels` writes the whole
// desktop.
std::string Render::write_png(const std::filesystem::path& file, const Rect* boxels) {
    finish();
    int left = 0, bottom = 0, right = width_, top = height_;
    if (boxels) {
        const auto pixel = [&](int boxel, int limit) {
            // Clamping keeps the copy below inside the desktop: at scale 1.5, boxel 100 becomes
            // pixel 150, and boxel 5000 on a desktop 2880 pixels wide becomes 2880.
            return std::clamp(static_cast<int>(std::lround(boxel * ui_scale_)), 0, limit);
        };
        left = pixel(boxels->left, width_);
        right = pixel(boxels->right, width_);
        bottom = pixel(boxels->bottom, height_);
        top = pixel(boxels->top, height_);
        // A part wholly outside the desktop has both edges clamped to the same side and ends up
        // empty here.
        if (right <= left || top <= bottom)
            return "nothing of the desktop inside the part asked for";
    }
    const int w = right - left, h = top - bottom;
    // Blending leaves partial alpha in the buffer; the desktop itself is opaque.
    std::vector<std::uint8_t> opaque(static_cast<std::size_t>(w) * h * 4);
    // Copying row by row drops the origin's margin and whatever lies outside the part, leaving
    // rows exactly w * 4 bytes long.
    for (int y = 0; y < h; ++y)
        std::copy_n(row(bottom + y) + static_cast<std::ptrdiff_t>(left) * 4, w * 4,
                    opaque.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    for (std::size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    // The buffer's first row is the bottom of the desktop; PNG starts at the top.
    stbi_flip_vertically_on_write(1);
    // The name is passed as UTF-8, which STBIW_WINDOWS_UTF8 makes the writer expect on Windows. It
    // returns 0 on failure.
    if (!stbi_write_png(utf8_path(file).c_str(), w, h, 4, opaque.data(), w * 4))
        return "cannot write " + file.string();
    return {};
}

} // namespace xphost
