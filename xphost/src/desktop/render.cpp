// The host's drawing: an OSMesa context rendering the desktop into an RGBA buffer, and its look.
// A host built without OSMesa (TWK_HOST_NO_OSMESA, as on Windows) runs every window, draws none.
#include "xphost/src/desktop/render.h"

#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/sim/library.h"

#ifdef _WIN32
// The system's GL header needs its declarations first, and has only OpenGL 1.1.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>
#else
#include <GL/gl.h>
#endif
#ifndef TWK_HOST_NO_OSMESA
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
constexpr int GLYPH_ROWS = 7;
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

const std::uint8_t* glyph_rows(unsigned char c) {
    if (c < 32 || c > 126)
        c = FALLBACK_GLYPH;
    return GLYPHS[c - 32];
}

// The leftmost lit column of a glyph and how many columns from it to the rightmost; {0, 0} for
// a blank one.
std::pair<int, int> lit_columns(const std::uint8_t* rows) {
    std::uint8_t any = 0;
    for (int row = 0; row < GLYPH_ROWS; ++row)
        any = static_cast<std::uint8_t>(any | rows[row]);
    int first = 0;
    while (first < GLYPH_WIDTH && !(any & (0x10 >> first)))
        ++first;
    int last = GLYPH_WIDTH - 1;
    while (last >= first && !(any & (0x10 >> last)))
        --last;
    return first < GLYPH_WIDTH ? std::pair{first, last - first + 1} : std::pair{0, 0};
}

const Color SKY{0.42f, 0.60f, 0.80f};
const Color GROUND{0.40f, 0.35f, 0.26f};

void set_color(Color c) {
    glColor4f(c.r, c.g, c.b, c.a);
}

void quad(float left, float top, float right, float bottom) {
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
}

// What the host's own drawing relies on.
void use_host_state(Render& render) {
    render.set_graphics_state(0, 0, 0, 0, 1, 0, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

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

Render* Render::instance() {
#ifndef TWK_HOST_NO_OSMESA
    // Made once per process: every Host after the first reuses the context.
    static Render* RENDER = [] {
        auto render = std::unique_ptr<Render>(new Render);
        const int attributes[] = {OSMESA_FORMAT,
                                  OSMESA_RGBA,
                                  OSMESA_DEPTH_BITS,
                                  24,
                                  OSMESA_STENCIL_BITS,
                                  8,
                                  OSMESA_PROFILE,
                                  OSMESA_COMPAT_PROFILE,
                                  0};
        render->context_ = OSMesaCreateContextAttribs(attributes, nullptr);
        if (!render->context_ || !render->make_current(1920, 1080)) {
            std::fputs("xphost: OSMesa could not make a GL context; nothing is drawn\n", stderr);
            return static_cast<Render*>(nullptr);
        }
        return render.release();
    }();
    return RENDER;
#else
    return nullptr;
#endif
}

#ifndef TWK_HOST_NO_OSMESA
Render::~Render() {
    if (context_)
        OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

bool Render::make_current(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    if (width != buffer_width_ || height != buffer_height_ || !OSMesaGetCurrentContext()) {
        buffer_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        if (!OSMesaMakeCurrent(static_cast<OSMesaContext>(context_), buffer_.data(),
                               GL_UNSIGNED_BYTE, width, height))
            return false;
        buffer_width_ = width;
        buffer_height_ = height;
    }
    return true;
}
#else
Render::~Render() = default;

bool Render::make_current(int, int) {
    return false;
}
#endif

std::pair<int, int> Render::pixel_size(const Rect& desktop, float ui_scale) {
    auto scaled = [ui_scale](int boxels) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(boxels) * ui_scale)));
    };
    return {scaled(desktop.width()), scaled(desktop.height())};
}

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
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    use_host_state(*this);
    for (const Rect& m : monitors) {
        fill_rect(m, SKY);
        fill_rect({m.left, m.bottom + m.height() / 3, m.right, m.bottom}, GROUND);
    }
    return true;
}

void Render::end_frame() {
    glFlush();
}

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
    return static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max()));
}

void Render::fill_rect(const Rect& rect, Color color) {
    set_color(color);
    glBegin(GL_QUADS);
    quad(static_cast<float>(rect.left), static_cast<float>(rect.top),
         static_cast<float>(rect.right), static_cast<float>(rect.bottom));
    glEnd();
}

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
                auto top = static_cast<float>(y + (GLYPH_ROWS - row) * scale);
                quad(left, top, left + static_cast<float>(scale), top - static_cast<float>(scale));
            }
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
    glLineWidth(1.0f);
}

void Render::set_view(const View& view) {
    const auto& v = view.viewport;
    glViewport(v[0], v[1], v[2] - v[0], v[3] - v[1]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(boxel_projection(*view.boxels).data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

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
    glPopAttrib();
}

void Render::set_graphics_state(int fog, int texture_units, int lighting, int alpha_testing,
                                int alpha_blending, int depth_testing, int depth_writing) {
    auto enable = [](GLenum cap, int on) { on ? glEnable(cap) : glDisable(cap); };
    enable(GL_FOG, fog);
    enable(GL_LIGHTING, lighting);
    enable(GL_ALPHA_TEST, alpha_testing);
    if (alpha_testing)
        glAlphaFunc(GL_GREATER, 0.0f);
    // On or off only: the blend function stays what the last drawer chose.
    enable(GL_BLEND, alpha_blending);
    enable(GL_DEPTH_TEST, depth_testing);
    glDepthMask(depth_writing ? GL_TRUE : GL_FALSE);
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (int unit = 0; unit < units; ++unit) {
        active_texture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        enable(GL_TEXTURE_2D, unit < texture_units);
    }
    active_texture(GL_TEXTURE0);
}

void Render::bind_texture_2d(int texture, int unit) {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (unit < 0 || unit >= units)
        return;
    active_texture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    active_texture(GL_TEXTURE0);
}

void Render::generate_texture_numbers(int* out_ids, int count) {
    if (!out_ids || count <= 0)
        return;
    std::vector<GLuint> ids(static_cast<std::size_t>(count));
    glGenTextures(count, ids.data());
    for (int i = 0; i < count; ++i)
        out_ids[i] = static_cast<int>(ids[static_cast<std::size_t>(i)]);
}

void Render::finish() {
    glFinish();
}

std::array<std::uint8_t, 4> Render::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    const std::uint8_t* at = row(y) + static_cast<std::size_t>(x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

const std::uint8_t* Render::row(int y) const {
    return buffer_.data() +
           (static_cast<std::size_t>(origin_y_ + y) * static_cast<std::size_t>(buffer_width_) +
            static_cast<std::size_t>(origin_x_)) *
               4;
}

std::string Render::write_png(const std::filesystem::path& file, const Rect* boxels) {
    finish();
    int left = 0, bottom = 0, right = width_, top = height_;
    if (boxels) {
        const auto pixel = [&](int boxel, int limit) {
            return std::clamp(static_cast<int>(std::lround(boxel * ui_scale_)), 0, limit);
        };
        left = pixel(boxels->left, width_);
        right = pixel(boxels->right, width_);
        bottom = pixel(boxels->bottom, height_);
        top = pixel(boxels->top, height_);
        if (right <= left || top <= bottom)
            return "nothing of the desktop inside the part asked for";
    }
    const int w = right - left, h = top - bottom;
    // Blending leaves partial alpha in the buffer; the desktop itself is opaque.
    std::vector<std::uint8_t> opaque(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::copy_n(row(bottom + y) + static_cast<std::ptrdiff_t>(left) * 4, w * 4,
                    opaque.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    for (std::size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    // The buffer's first row is the bottom of the desktop; PNG starts at the top.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(utf8_path(file).c_str(), w, h, 4, opaque.data(), w * 4))
        return "cannot write " + file.string();
    return {};
}

} // namespace xphost
