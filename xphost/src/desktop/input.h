// Keys and buttons as the user presses them: names and text turned into the SDK's key events.
#pragma once

#include "xplm/xplm.h"

#include <optional>
#include <string_view>
#include <vector>

namespace xphost {

enum class MouseButton { Left, Right };

// One key press: its character (0 for keys without one), the XPLM_VK_* code and the modifier
// flags (shift 1, alt 2, ctrl 4); the down and up flags are added when it is sent.
struct KeyPress {
    char key = 0;
    char virtual_key = 0;
    XPLMKeyFlags modifiers = 0;
    bool operator==(const KeyPress&) const = default;
};

// "shift", "ctrl" or "alt" (any case) to its flag.
std::optional<XPLMKeyFlags> modifier_from_name(std::string_view name);

// A single character ("a", "/", "7"), or a virtual-key name (any case): TAB, RETURN, ENTER,
// ESCAPE (ESC), BACK (BACKSPACE), DELETE, SPACE, LEFT, RIGHT, UP, DOWN, HOME, END, PRIOR
// (PAGEUP), NEXT (PAGEDOWN), INSERT, F1..F12, and the keypad's NUMPAD0..NUMPAD9 (KP0..KP9),
// DECIMAL (KP_DECIMAL) and NUMPAD_ENT (KP_ENTER). A letter names its key: it types the
// lower-case letter, or the upper-case one with shift. With shift, a symbol key types its
// shifted symbol on a US keyboard ("1" gives '!'); a shifted symbol ("!") adds shift itself.
std::optional<KeyPress> key_from_name(std::string_view name, XPLMKeyFlags modifiers = 0);

// One key press per byte of the text, with shift where a US keyboard needs it. Bytes that no
// key produces (beyond ASCII) are sent with virtual key 0.
std::vector<KeyPress> keys_for_text(std::string_view text);

} // namespace xphost
