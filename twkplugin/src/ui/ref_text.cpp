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
    // Binary search for the longest prefix that fits: widths only grow with the prefix. The
    // prefix is measured with its "..", as a whole text can be wider than its parts.
    std::size_t lo = 0;
    std::size_t hi = std::min(text.size(), longest);
    while (lo < hi) {
        const std::size_t mid = char_boundary(text, lo + (hi - lo + 1) / 2);
        if (mid <= lo) {
            // No character boundary strictly between lo and hi: lo is the answer.
            break;
        }
        if (font.measure_string(std::string(text.substr(0, mid)) + "..") <= max_width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return std::string(text.substr(0, char_boundary(text, lo))) + "..";
}

std::string wrap_to_width(std::string_view text, float max_width, std::size_t max_lines,
                          const kolv::TextMeasure& font) {
    std::string out;
    std::string line;
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < text.size() && lines < max_lines) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        std::string longer = line.empty() ? std::string(word) : line + ' ' + std::string(word);
        if (line.empty() || font.measure_string(longer) <= max_width) {
            line = std::move(longer);
            start = end + 1;
            continue;
        }
        out += clip_to_width(line, max_width, font) + '\n';
        line.clear();
        ++lines;
    }
    if (lines == max_lines && !out.empty()) {
        // Room ran out: the last line shown ends in "..".
        out.pop_back();
        const std::size_t last = out.rfind('\n');
        const std::size_t from = last == std::string::npos ? 0 : last + 1;
        out = out.substr(0, from) + clip_to_width(out.substr(from) + " ...", max_width, font);
        return out;
    }
    return out + clip_to_width(line, max_width, font);
}

RefInfoTexts ref_info_texts(const RefRecord& record) {
    const RefInfo* info = record.get_info();
    if (info == nullptr)
        return {};
    const auto part = [](std::string_view label, std::string_view text) {
        return text.empty() ? std::string() : std::string(label) + std::string(text);
    };
    return {part("Units: ", info->units), part("Owner: ", info->owner),
            std::string(info->description)};
}

std::string ref_info_line(const RefRecord& record) {
    const RefInfoTexts texts = ref_info_texts(record);
    std::string line;
    for (const std::string* part : {&texts.units, &texts.owner, &texts.description}) {
        if (part->empty())
            continue;
        if (!line.empty())
            line += "  |  ";
        line += *part;
    }
    return line;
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
