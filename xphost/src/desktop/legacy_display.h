// The SDK's older display and text calls: XPLMCreateWindow, the bitmap-font text calls, the dark
// box, and the monitor queries, on top of the host's windows and drawing.
#pragma once

#include "xplm/xplm.h"

#include <string>
#include <string_view>
#include <vector>

namespace xphost {

class Host;

// A window as XPLMCreateWindow makes it: undecorated, in the flight-overlay layer, with no
// cursor or wheel callbacks.
XPLMWindowID create_legacy_window(Host& host, int left, int top, int right, int bottom, int visible,
                                  XPLMDrawWindow_f draw, XPLMHandleKey_f key,
                                  XPLMHandleMouseClick_f mouse, void* refcon);

// The SDK's text: lines 10 boxels apart, as the simulator's are. xplmFont_Proportional is the
// host's bitmap font with each glyph as wide as it is; every other font is the same glyphs at a
// fixed width. The width answered is that of a digit.
constexpr int SDK_LINE_HEIGHT = 10;
void font_dimensions(XPLMFontID font, int* char_width, int* char_height, int* digits_only);
// The first `char_count` characters of `text`, or those before a null character.
float measure_string(XPLMFontID font, const char* text, int char_count);
// The lines XPLMDrawString draws: the text cut at spaces so that no line is wider than
// `wrap_width` in the font (a word wider than that stands alone); one line without a width.
std::vector<std::string_view> wrap_lines(XPLMFontID font, std::string_view text,
                                         const int* wrap_width);
// XPLMDrawNumber's text: `digits` digits before the point (zero-padded), `decimals` after it,
// and a sign always or only for negative values.
std::string format_number(double value, int digits, int decimals, bool show_sign);

// Drawing, when the host has a GL context; y is the bottom of the first line, the next lines
// SDK_LINE_HEIGHT below each other. A null colour is white. Each call sets the plain 2-D
// graphics state it draws with, as the simulator's do.
void draw_string(const float* rgb, int x, int y, const char* text, const int* wrap_width,
                 XPLMFontID font);
void draw_translucent_dark_box(int left, int top, int right, int bottom);

// One monitor, the host's desktop, in boxels and in pixels (one per boxel).
void all_monitor_bounds(Host& host, XPLMReceiveMonitorBoundsGlobal_f callback, void* refcon);

} // namespace xphost
