// The chrome palettes that make our windows look like the host's own, chosen by host version.
#pragma once

#include <cstdint>

namespace kolv {

struct Color3f {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    friend constexpr bool operator==(const Color3f&, const Color3f&) = default;
};

struct Color4f {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    friend constexpr bool operator==(const Color4f&, const Color4f&) = default;
};

constexpr Color3f color_3f_from_hex(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f};
}

struct ChromeColors {
    Color3f button_text;
    // Labels of disabled buttons and of toggle buttons that are off.
    Color3f button_text_disabled;
    Color3f primary_button;
    Color3f primary_button_hover;
    Color3f primary_button_pressed;
    Color3f primary_button_disabled;
    Color3f secondary_button;
    Color3f secondary_button_hover;
    Color3f secondary_button_pressed;
    Color3f secondary_button_disabled;
    Color3f text_field_background;
    Color3f text_field_text;
    Color3f text_field_focused_background;
    Color3f text_field_focused_text;
    Color3f text_field_selection;
    Color3f list_background;
    Color3f list_selection_focused;
    Color3f list_selection_unfocused;
    Color3f scroll_bar_thumb;
};

enum class ChromeStyle : std::uint8_t { XP11 = 0, XP12 = 1 };

// Asks the host for its version (and writes it to the host log): XP11 for 11000-11999,
// otherwise XP12.
ChromeStyle guess_from_xp_version();

const ChromeColors& chrome_colors_for(ChromeStyle style);

// The palette of the process-wide style, which is decided on first use and then fixed.
const ChromeColors& get_chrome_colors();

} // namespace kolv
