// The two chrome palettes and the process-wide choice between them.
#include "kolv/src/xplane_ui/style.h"

#include "kolv/src/sim/services.h"

#include <string>

namespace kolv {
namespace {

constexpr ChromeColors CHROME_COLORS_XP11{
    .button_text = color_3f_from_hex(255, 255, 255),
    .button_text_disabled = color_3f_from_hex(255, 255, 255),
    .primary_button = color_3f_from_hex(0, 122, 186),
    .primary_button_hover = color_3f_from_hex(0, 163, 249),
    .primary_button_pressed = color_3f_from_hex(89, 200, 252),
    .primary_button_disabled = color_3f_from_hex(113, 127, 128),
    .secondary_button = color_3f_from_hex(69, 79, 90),
    .secondary_button_hover = color_3f_from_hex(111, 120, 129),
    .secondary_button_pressed = color_3f_from_hex(135, 146, 156),
    .secondary_button_disabled = color_3f_from_hex(44, 50, 56),
    .text_field_background = color_3f_from_hex(69, 79, 90),
    // Lighter than the look's own grey (111, 120, 129, a contrast of 1.86:1): 5.1:1, as in the
    // XP12 look, so an unfocused field stays readable.
    .text_field_text = color_3f_from_hex(196, 203, 210),
    .text_field_focused_background = color_3f_from_hex(255, 255, 255),
    .text_field_focused_text = color_3f_from_hex(0, 0, 0),
    .text_field_selection = color_3f_from_hex(0, 122, 186),
    .list_background = color_3f_from_hex(5, 9, 13),
    .list_selection_focused = color_3f_from_hex(0, 122, 186),
    .list_selection_unfocused = color_3f_from_hex(69, 79, 90),
    .scroll_bar_thumb = color_3f_from_hex(69, 79, 90),
};

// Designated initializers have to follow the order in which ChromeColors declares its fields, so a
// new colour goes in the same place in both palettes.
constexpr ChromeColors CHROME_COLORS_XP12{
    .button_text = color_3f_from_hex(255, 255, 255),
    // On the white disabled faces: the grey of a secondary button, which reads on white.
    .button_text_disabled = color_3f_from_hex(108, 117, 125),
    .primary_button = color_3f_from_hex(2, 129, 179),
    .primary_button_hover = color_3f_from_hex(4, 155, 206),
    .primary_button_pressed = color_3f_from_hex(84, 198, 244),
    .primary_button_disabled = color_3f_from_hex(255, 255, 255),
    .secondary_button = color_3f_from_hex(108, 117, 125),
    .secondary_button_hover = color_3f_from_hex(139, 148, 152),
    .secondary_button_pressed = color_3f_from_hex(179, 188, 189),
    .secondary_button_disabled = color_3f_from_hex(255, 255, 255),
    .text_field_background = color_3f_from_hex(52, 58, 64),
    .text_field_text = color_3f_from_hex(166, 175, 176),
    .text_field_focused_background = color_3f_from_hex(255, 255, 255),
    .text_field_focused_text = color_3f_from_hex(3, 16, 16),
    .text_field_selection = color_3f_from_hex(2, 129, 179),
    .list_background = color_3f_from_hex(21, 25, 26),
    .list_selection_focused = color_3f_from_hex(2, 129, 179),
    .list_selection_unfocused = color_3f_from_hex(108, 117, 125),
    .scroll_bar_thumb = color_3f_from_hex(179, 188, 189),
};

} // namespace

ChromeStyle guess_from_xp_version() {
    int xplane = 0;
    int xplm = 0;
    int host = 0;
    kolv::sim::Services& sim = kolv::sim::services();
    sim.versions(&xplane, &xplm, &host);
    // Straight to the host log, not through our sink: this is the host's fact, not ours.
    const std::string line = "XP version: " + std::to_string(xplane) +
                             ", XPLM version: " + std::to_string(xplm) +
                             ", host id: " + std::to_string(host) + "\n";
    sim.log_writer()(line.c_str());
    return xplane >= 11000 && xplane <= 11999 ? ChromeStyle::XP11 : ChromeStyle::XP12;
}

// Any style other than XP12 gets the XP11 palette.
const ChromeColors& chrome_colors_for(ChromeStyle style) {
    return style == ChromeStyle::XP12 ? CHROME_COLORS_XP12 : CHROME_COLORS_XP11;
}

// The first call reaches into XPLM, so it must come from the main thread at a time when the plugin
// may use the SDK.
const ChromeColors& get_chrome_colors() {
    // Decided once, on first use; a function-local static is the reader-writer slot we need.
    static const ChromeStyle CHROME_STYLE = guess_from_xp_version();
    return chrome_colors_for(CHROME_STYLE);
}

} // namespace kolv
