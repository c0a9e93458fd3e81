// Short names, width-limited lines and the set-up the details windows share.
#include "twkplugin/src/ui/ref_text.h"

#include "kolv/src/xplane_ui/font.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace twk {

std::string_view name_after_last_slash(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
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

namespace {

bool ends_with_lower(std::string_view text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

// The plug-in's folder below "plugins/", or the file's name without its extension.
std::string_view plugin_name(std::string_view path) {
    constexpr std::string_view PLUGINS = "plugins/";
    if (path.starts_with(PLUGINS)) {
        const std::string_view rest = path.substr(PLUGINS.size());
        if (const auto slash = rest.find('/'); slash != std::string_view::npos && slash > 0)
            return rest.substr(0, slash);
    }
    std::string_view file = name_after_last_slash(path);
    if (const auto dot = file.rfind('.'); dot != std::string_view::npos && dot > 0)
        file = file.substr(0, dot);
    return file;
}

// " (path)", or nothing without a path.
std::string in_parentheses(std::string_view path) {
    return path.empty() ? std::string() : " (" + std::string(path) + ")";
}

} // namespace

std::string found_in_text(const RefRecord& record) {
    const std::string_view path = record.get_source_path();
    const std::string p(path);
    switch (record.get_source()) {
    case RefSource::Plugin:
        if (path.empty())
            return "a plug-in's file";
        return "Plug-in " + std::string(plugin_name(path)) + in_parentheses(path);
    case RefSource::Aircraft:
        if (ends_with_lower(path, ".obj"))
            return "Aircraft object " + p;
        if (ends_with_lower(path, ".xpl"))
            return "Aircraft plug-in " + p;
        return path.empty() ? "the aircraft's files" : "Aircraft file " + p;
    case RefSource::FlyWithLua:
        return path.empty() ? "a FlyWithLua script" : "FlyWithLua script " + p;
    case RefSource::Xplane:
        if (path.empty() || ends_with_lower(path, ".txt"))
            return "the simulator's list" + in_parentheses(path);
        return "the simulator's program" + in_parentheses(path);
    case RefSource::Registry: {
        const RefInfo* info = record.get_info();
        if (info == nullptr || info->owner.empty())
            return "the SDK's registry";
        return "the SDK's registry, owned by " + std::string(info->owner);
    }
    case RefSource::ListFile:
        return "the last run's list" + in_parentheses(path);
    case RefSource::TWKInternalList:
        return "the plug-in's built-in list";
    case RefSource::UserMessage:
        return "a message from another plug-in";
    case RefSource::IgnoreFile:
        return path.empty() ? "the built-in ignore list" : "the ignore list" + in_parentheses(path);
    case RefSource::DeprecatedFile:
        return "the simulator's list of deprecated names" + in_parentheses(path);
    case RefSource::DeprecatedOverride:
        return "the deprecated names, loaded again";
    }
    return ref_source_name(record.get_source());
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
