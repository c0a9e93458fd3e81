// The widgets library's plain drawing of windows, elements and tracks, and their metrics.
#include "xphost/widgets/ui_graphics.h"

#include <GL/gl.h>

#include <algorithm>

namespace xpwidgets {

namespace {
// Draws windows, elements and tracks as flat coloured boxes with immediate-mode OpenGL, so a GL
// context must be current. The drawing functions choose colours and hand them to panel or fill,
// and panel itself is two fills. draw_track takes its layout from track_metrics, which the scroll
// bar's mouse handling uses as well, so what is drawn and what is hit agree. Coordinates come as
// left, bottom, right, top with y pointing up.
struct Rgb {
    float r, g, b;
};
const Rgb WINDOW{0.33f, 0.36f, 0.40f};
const Rgb SUB_WINDOW{0.24f, 0.26f, 0.30f};
const Rgb SCREEN{0.05f, 0.08f, 0.10f};
const Rgb EDGE{0.10f, 0.11f, 0.13f};
const Rgb FIELD{0.93f, 0.93f, 0.90f};
const Rgb BUTTON{0.52f, 0.56f, 0.62f};
const Rgb BUTTON_LIT{0.78f, 0.82f, 0.88f};
const Rgb MARK{0.95f, 0.78f, 0.20f};
const Rgb CLOSE{0.62f, 0.22f, 0.22f};
const Rgb TRACK{0.16f, 0.17f, 0.20f};
const Rgb THUMB{0.70f, 0.73f, 0.78f};
const Rgb PROGRESS{0.30f, 0.62f, 0.36f};

void fill(int left, int bottom, int right, int top, Rgb c, float alpha = 1.0f) {
    // With texturing on, the bound texture would colour the box, and without blending alpha would
    // have no effect. These settings aren't put back afterwards.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(c.r, c.g, c.b, alpha);
    glBegin(GL_QUADS);
    glVertex2i(left, top);
    glVertex2i(right, top);
    glVertex2i(right, bottom);
    glVertex2i(left, bottom);
    glEnd();
}

// A filled box with a one-boxel dark edge.
void panel(int left, int bottom, int right, int top, Rgb c, float alpha = 1.0f) {
    // The edge is a full box, and the smaller one drawn after it leaves a rim of one boxel
    // showing.
    fill(left, bottom, right, top, EDGE, alpha);
    fill(left + 1, bottom + 1, right - 1, top - 1, c, alpha);
}
} // namespace

TrackMetrics track_metrics(int x1, int y1, int x2, int y2, int min, int max, int value,
                           XPTrackStyle style) {
    TrackMetrics m;
    const int width = std::abs(x2 - x1);
    const int height = std::abs(y2 - y1);
    // A square track counts as horizontal.
    m.vertical = height > width;
    const int length = m.vertical ? height : width;
    const int thick = m.vertical ? width : height;
    // Buttons are square unless the track is short; the limit of a third of the length keeps the
    // two of them from filling it.
    m.down_button = m.up_button = style == xpTrack_ScrollBar ? std::min(thick, length / 3) : 0;
    m.thumb = style == xpTrack_Progress ? 0 : std::min(thick, length);
    const int room = std::max(0, length - m.down_button - m.up_button - m.thumb);
    // An empty or reversed range leaves this at 0, which avoids dividing by zero. Values outside
    // the range are held at its ends.
    double fraction = 0.0;
    if (max > min)
        fraction = std::clamp((static_cast<double>(value) - min) / (static_cast<double>(max) - min),
                              0.0, 1.0);
    // A scroll bar of 200 by 16 at 50 in 0 to 100 has a room of 200 - 3 * 16 = 152 and so a down
    // page of 76.
    m.down_page = static_cast<int>(room * fraction + 0.5);
    // Taking the rest instead of rounding twice keeps the sum exact: a room of 151 at one half
    // splits into 76 and 75.
    m.up_page = room - m.down_page;
    return m;
}

void draw_window(int left, int bottom, int right, int top, XPWindowStyle style) {
    switch (style) {
    case xpWindow_SubWindow:
    case xpWindow_ListView:
        panel(left, bottom, right, top, SUB_WINDOW);
        break;
    case xpWindow_Screen:
        panel(left, bottom, right, top, SCREEN);
        break;
    default:
        panel(left, bottom, right, top, WINDOW);
        break;
    }
}

void draw_element(int left, int bottom, int right, int top, XPElementStyle style, bool lit) {
    switch (style) {
    case xpElement_TextField:
    case xpElement_TextFieldMiddle:
        panel(left, bottom, right, top, FIELD);
        break;
    case xpElement_CheckBox:
    case xpElement_CheckBoxLit:
        panel(left, bottom, right, top, FIELD);
        // The mark appears through the flag or through the lit style, whichever the caller uses.
        if (lit || style == xpElement_CheckBoxLit)
            fill(left + 3, bottom + 3, right - 3, top - 3, MARK);
        break;
    case xpElement_WindowCloseBox:
    case xpElement_WindowCloseBoxPressed:
        panel(left, bottom, right, top, CLOSE);
        break;
    case xpElement_WindowDragBar:
    case xpElement_WindowDragBarSmooth:
        panel(left, bottom, right, top, SUB_WINDOW);
        break;
    default:
        panel(left, bottom, right, top,
              lit || style == xpElement_PushButtonLit ? BUTTON_LIT : BUTTON);
        break;
    }
}

void draw_track(int left, int bottom, int right, int top, int min, int max, int value,
                XPTrackStyle style, bool) {
    panel(left, bottom, right, top, TRACK);
    const TrackMetrics m = track_metrics(left, bottom, right, top, min, max, value, style);
    // Along the track from its low end: the down button, the page below, the thumb.
    const int start = m.down_button + m.down_page;
    // A progress bar has no thumb, so its filled part ends where the thumb would begin: at 25 of
    // 100 on a length of 200 that is 50.
    const int end = style == xpTrack_Progress ? start : start + m.thumb;
    const Rgb c = style == xpTrack_Progress ? PROGRESS : THUMB;
    if (style == xpTrack_Progress) {
        if (m.vertical)
            fill(left + 1, bottom + 1, right - 1, bottom + start, c);
        else
            fill(left + 1, bottom + 1, left + start, top - 1, c);
    } else if (m.vertical) {
        fill(left + 1, bottom + start, right - 1, bottom + end, c);
    } else {
        fill(left + start, bottom + 1, left + end, top - 1, c);
    }
}

void window_default_size(XPWindowStyle, int* width, int* height) {
    // The size is the same for each style. A caller may pass null for a number it doesn't want,
    // here and in the two functions below.
    if (width)
        *width = 200;
    if (height)
        *height = 100;
}

void element_default_size(XPElementStyle style, int* width, int* height, int* can_be_lit) {
    // Styles not listed below keep these values.
    int w = 20, h = 20, lit = 0;
    switch (style) {
    case xpElement_CheckBox:
    case xpElement_CheckBoxLit:
    case xpElement_WindowCloseBox:
    case xpElement_WindowCloseBoxPressed:
        w = h = 16;
        lit = 1;
        break;
    case xpElement_LittleDownArrow:
    case xpElement_LittleUpArrow:
        w = h = 12;
        break;
    case xpElement_PushButton:
    case xpElement_PushButtonLit:
        w = 80;
        lit = 1;
        break;
    case xpElement_TextField:
    case xpElement_TextFieldMiddle:
        w = 100;
        break;
    default:
        break;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (can_be_lit)
        *can_be_lit = lit;
}

void track_default_size(XPTrackStyle, int* width, int* can_be_lit) {
    if (width)
        *width = 16;
    if (can_be_lit)
        *can_be_lit = 0;
}

} // namespace xpwidgets
