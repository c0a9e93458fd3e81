// Short names, width-limited lines and the set-up the details windows share.
#include "twkplugin/src/ui/ref_text.h"

#include "kolv/src/xplane_ui/font.h"

#include <algorithm>
#include <cmath>

namespace twk {

namespace {

// No glyph is narrower than this many boxels, so a longer prefix never fits.
constexpr float NARROWEST_GLYPH = 0.25f;

bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The largest cut at or below n that does not split a UTF-8 character.
std::size_t char_boundary(std::string_view text, std::size_t n) {
    while (n > 0 && n < text.size() && is_continuation(static_cast<unsigned char>(text[n])))
        --n;
    return n;
}

} // namespace

std::string_view name_after_last_slash(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string clip_to_width(std::string_view text, float max_width, const kolv::TextMeasure& font) {
    const auto longest = static_cast<std::size_t>(std::max(0.0f, max_width) / NARROWEST_GLYPH);
    if (text.size() <= longest && font.measure_string(text) <= max_width)
        return std::string(text);
    const float room = max_width - font.measure_string("..");
    // Binary search for the longest prefix that fits: widths only grow with the prefix.
    std::size_t lo = 0;
    std::size_t hi = std::min(text.size(), longest);
    while (lo < hi) {
        const std::size_t mid = char_boundary(text, lo + (hi - lo + 1) / 2);
        if (mid <= lo) {
            // No character boundary strictly between lo and hi: lo is the answer.
            break;
        }
        if (font.measure_string(text.substr(0, mid)) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return std::string(text.substr(0, char_boundary(text, lo))) + "..";
}

std::shared_ptr<kolv::TextWidget> details_line(std::string_view text) {
    auto widget = std::make_shared<kolv::TextWidget>();
    widget->set_text(clip_to_width(text, DETAILS_LINE_WIDTH, kolv::MAIN_FONT));
    return widget;
}

void show_details_window(kolv::Window& window, std::string_view kind, std::string_view name,
                         std::shared_ptr<kolv::SingleAxisLayoutContainer> root) {
    show_tool_window(window,
                     clip_to_width(std::string(kind) + std::string(name_after_last_slash(name)),
                                   DETAILS_LINE_WIDTH, kolv::MAIN_FONT),
                     std::move(root), {200, 100});
}

void show_tool_window(kolv::Window& window, std::string_view title,
                      std::shared_ptr<kolv::SingleAxisLayoutContainer> root, kolv::Size size) {
    window.set_title(title);
    window.set_top_level_widget(std::move(root));
    // A first layout, so the window knows its contents' minimum size before it is sized.
    window.recompute_layout();
    window.set_window_size(size.width, size.height);
    window.set_window_centered();
}

} // namespace twk
