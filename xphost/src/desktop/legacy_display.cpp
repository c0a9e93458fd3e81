// The SDK's older display and text calls: XPLMCreateWindow, the bitmap-font text calls, the dark
// box, and the monitor queries, on top of the host's windows and drawing.
#include "xphost/src/desktop/legacy_display.h"

#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/render.h"
#include "xphost/src/host.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace xphost {

namespace {
// XPLMDrawNumber never makes a text longer than this.
constexpr int MAX_NUMBER_DIGITS = 64;

// Measuring, wrapping and drawing all take their face from here, so the widths used for cutting
// lines are those of the same face that is drawn.
Render::Face face_of(XPLMFontID font) {
    return {1, font == xplmFont_Proportional};
}
} // namespace

XPLMWindowID create_legacy_window(Host& host, int left, int top, int right, int bottom, int visible,
                                  XPLMDrawWindow_f draw, XPLMHandleKey_f key,
                                  XPLMHandleMouseClick_f mouse, void* refcon) {
    XPLMCreateWindow_t params{};
    // The stated size ends just before decorateAsFloatingWindow, presenting the struct as one with
    // only the older fields. The initialisation above leaves the later fields zero.
    params.structSize = static_cast<int>(offsetof(XPLMCreateWindow_t, decorateAsFloatingWindow));
    params.left = left;
    params.top = top;
    params.right = right;
    params.bottom = bottom;
    params.visible = visible;
    params.drawWindowFunc = draw;
    params.handleKeyFunc = key;
    params.handleMouseClickFunc = mouse;
    params.refcon = refcon;
    return host.windows().create(&params);
}

void font_dimensions(XPLMFontID font, int* width, int* height, int* digits_only) {
    // Each output may be null. In the proportional font other glyphs can differ from this width,
    // so a text's real width comes from measure_string.
    if (width)
        *width = Render::glyph_advance('0', face_of(font));
    if (height)
        *height = SDK_LINE_HEIGHT;
    if (digits_only)
        *digits_only = 0;
}

float measure_string(XPLMFontID font, const char* text, int char_count) {
    if (!text || char_count <= 0)
        return 0.0f;
    // The search stops at the null character or the count, whichever is first: "abc" with a count
    // of 10 measures three characters.
    const std::string_view chars(
        text, static_cast<size_t>(std::find(text, text + char_count, '\0') - text));
    return static_cast<float>(Render::text_width(chars, face_of(font)));
}

std::vector<std::string_view> wrap_lines(XPLMFontID font, std::string_view text,
                                         const int* wrap_width) {
    if (!wrap_width)
        return {text};
    const Render::Face face = face_of(font);
    std::vector<std::string_view> lines;
    // With glyphs 6 wide and a limit of 40, "hello big world" reaches 54 at its second space, so
    // it is cut at the first, giving "hello". "big world" is again 54 and is cut after "big";
    // "world" at 30 fits and ends the loop.
    for (;;) {
        // One pass to the first space past the width: the last space before it is the cut, or
        // the first space when the first word alone is too wide.
        size_t cut = std::string_view::npos;
        std::int64_t width = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            // A space at the very start is no cut, as it would produce an empty line.
            if (text[i] == ' ' && i > 0) {
                // The width does not yet include this space, so a line may fill the limit exactly.
                if (width > *wrap_width && cut != std::string_view::npos)
                    break;
                cut = i;
                if (width > *wrap_width)
                    break;
            }
            width += Render::glyph_advance(static_cast<unsigned char>(text[i]), face);
        }
        // The rest fits, or has no space to cut at; either way it becomes the last line.
        if (width <= *wrap_width || cut == std::string_view::npos)
            break;
        lines.push_back(text.substr(0, cut));
        // Drops the space at the cut as well, so each pass shortens the text and the loop ends.
        text.remove_prefix(cut + 1);
    }
    // Always adds a line, so an empty text gives one empty line. The views point into the caller's
    // text and are valid only as long as it is.
    lines.push_back(text);
    return lines;
}

std::string format_number(double value, int digits, int decimals, bool show_sign) {
    digits = std::clamp(digits, 0, MAX_NUMBER_DIGITS);
    decimals = std::clamp(decimals, 0, MAX_NUMBER_DIGITS);
    const int sign_width = show_sign || value < 0 ? 1 : 0;
    // 3.14159 with 3 digits and 2 decimals gives 3 + 3 + 0 = 6 and "003.14"; the negative value
    // gives 7 and "-003.14". This is a minimum width, so larger numbers show all their digits as
    // far as the buffer holds them.
    const int width = digits + (decimals > 0 ? decimals + 1 : 0) + sign_width;
    char text[3 * MAX_NUMBER_DIGITS + 8];
    if (!std::isfinite(value))
        std::snprintf(text, sizeof text, "%s", std::isnan(value) ? "nan" : "inf");
    else
        std::snprintf(text, sizeof text, show_sign ? "%+0*.*f" : "%0*.*f", width, decimals, value);
    return text;
}

void draw_string(const float* rgb, int x, int y, const char* text, const int* wrap_width,
                 XPLMFontID font) {
    Render* render = Render::instance();
    if (!render || !text)
        return;
    // The SDK's own drawing sets the state it needs, whatever the plug-in left.
    render->begin_host_drawing();
    const Color color = rgb ? Color{rgb[0], rgb[1], rgb[2]} : Color{1.0f, 1.0f, 1.0f};
    for (std::string_view line : wrap_lines(font, text, wrap_width)) {
        render->draw_text(x, y, line, color, face_of(font));
        // The y axis points up, so lines starting at 100 continue at 90 and 80.
        y -= SDK_LINE_HEIGHT;
    }
    render->end_host_drawing();
}

void draw_translucent_dark_box(int left, int top, int right, int bottom) {
    Render* render = Render::instance();
    if (!render)
        return;
    render->begin_host_drawing();
    render->fill_rect({left, top, right, bottom}, Color{0.0f, 0.0f, 0.0f, 0.5f});
    render->end_host_drawing();
}

void all_monitor_bounds(Host& host, XPLMReceiveMonitorBoundsGlobal_f callback, void* refcon) {
    if (!callback)
        return;
    // A local copy, so the loop does not depend on the host's list while callbacks run.
    const std::vector<Rect> monitors = host.windows().monitors();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect& m = monitors[i];
        callback(static_cast<int>(i), m.left, m.top, m.right, m.bottom, refcon);
    }
}

} // namespace xphost
