// The widgets library's plain drawing of windows, elements and tracks, and their metrics.
#pragma once

#include "xplm/ui_graphics.h"

namespace xpwidgets {

struct TrackMetrics {
    bool vertical = false;
    int down_button = 0;
    int down_page = 0;
    int thumb = 0;
    int up_page = 0;
    int up_button = 0;
};

// Where the thumb of a track of this size and value sits; a value outside [min, max] is held
// at the nearer end, and an empty range puts the thumb at the start.
TrackMetrics track_metrics(int x1, int y1, int x2, int y2, int min, int max, int value,
                           XPTrackStyle style);

void draw_window(int left, int bottom, int right, int top, XPWindowStyle style);
void draw_element(int left, int bottom, int right, int top, XPElementStyle style, bool lit);
void draw_track(int left, int bottom, int right, int top, int min, int max, int value,
                XPTrackStyle style, bool lit);
void window_default_size(XPWindowStyle style, int* width, int* height);
void element_default_size(XPElementStyle style, int* width, int* height, int* can_be_lit);
void track_default_size(XPTrackStyle style, int* width, int* can_be_lit);

} // namespace xpwidgets
