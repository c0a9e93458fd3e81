// ResultLine: one row of the result list, a reference's name and live value, tinted by kind and
// glowing for ten seconds after a change.
#pragma once

#include "kolv/src/xplane_ui/font.h"
#include "kolv/src/xplane_ui/layout_object.h"
#include "twkcommon/src/search/ref.h"
#include "twkplugin/src/ui/tool_window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace twk {

// What rows reach beyond their list: the plug-in, through the tool-window contract.
struct ResultLineContext {
    std::weak_ptr<ToolWindowHost> host;
    // A value text shown before the live one, as "old -> new", when it gives one.
    std::function<std::optional<std::string>(const RefRecord&)> old_text;
};

// The text colours of rows, by kind and change.
struct ResultLineColors {
    static constexpr kolv::Color3f DATAREF = kolv::color_3f_from_hex(255, 255, 255);
    static constexpr kolv::Color3f CHANGE = kolv::color_3f_from_hex(86, 180, 233);
    static constexpr kolv::Color3f BIG_CHANGE = kolv::color_3f_from_hex(0, 114, 178);
    static constexpr kolv::Color3f COMMAND = kolv::color_3f_from_hex(240, 228, 66);
    static constexpr kolv::Color3f COMMAND_ACTIVE = kolv::color_3f_from_hex(230, 159, 0);
    static constexpr kolv::Color3f DEPRECATED = kolv::color_3f_from_hex(213, 94, 0);
    static constexpr kolv::Color3f IGNORED = kolv::color_3f_from_hex(204, 121, 167);
};

// The colour a record's row is drawn in at a moment.
kolv::Color3f result_line_color(const RefRecord& record, TimePoint now);

// The text colour moved towards white (black on a light background) just far enough to reach
// MIN_TEXT_CONTRAST on `background`, or as far as white or black itself reaches.
kolv::Color3f readable_on(kolv::Color3f text, kolv::Color3f background);
// The WCAG contrast ratio of two colours, from 1 to 21.
float contrast_ratio(kolv::Color3f a, kolv::Color3f b);
inline constexpr float MIN_TEXT_CONTRAST = 4.5f;
// Below this, white text does not read on a background and black is used instead.
inline constexpr float MIN_LIGHT_TEXT_CONTRAST = 3.0f;

// Puts text on the system clipboard; failures are logged with "Error accessing clipboard: " or
// set_failure followed by the error text.
void copy_text_to_clipboard(const std::string& text, std::string_view set_failure);

// Of a long text, the part a row prepares: at most MAX_ROW_TEXT_BYTES, cut between characters.
std::string_view clip_row_text(std::string_view text);
inline constexpr std::size_t MAX_ROW_TEXT_BYTES = 1024;

class ResultLine {
public:
    using Item = std::shared_ptr<RefRecord>;
    using Context = ResultLineContext;

    static constexpr std::uint32_t MINIMUM_WIDTH = 80;
    // Boxels between the line's descent and the next row's ascent.
    static constexpr std::uint32_t LINE_GAP = 2;
    // Boxels at least between the name and the value.
    static constexpr float VALUE_GAP = 4.0f;
    // The part of a row a name keeps at least when name and value do not both fit.
    static constexpr float NAME_SHARE = 0.5f;

    ResultLine(Item record, std::shared_ptr<const Context> context);
    // A command held down from this row is released with it.
    ~ResultLine();
    ResultLine(const ResultLine&) = delete;
    ResultLine& operator=(const ResultLine&) = delete;

    // One line of the main font and its gap; 12 while no font is installed.
    static std::uint32_t height();
    static bool same_item(const Item& a, const Item& b) { return a == b || *a == *b; }

    const Item& item() const { return ref_record_; }
    // The name as prepared for drawing, made on first use.
    const kolv::KOLVFontString& name();
    const std::optional<kolv::KOLVFontString>& value() const { return value_; }

    // Renders the value text again when the record or the room for it changed; name and value
    // each keep to their own part of the row, cut with "..." where they do not fit.
    void update(kolv::Rect bounds);
    // `selection` is the colour behind a selected row; its text is kept readable on it.
    void draw(kolv::Rect bounds, TimePoint now,
              std::optional<kolv::Color3f> selection = std::nullopt);
    // NotHandled passes the key on to the list.
    kolv::UIHandlerResponse key_press(kolv::KeyFlags flags, std::uint8_t virtual_key);
    // Ends a command this row holds down.
    void release();

private:
    // The text made for a width limit, rendered to fit space.
    static kolv::KOLVFontString render_within(const std::function<std::string(float)>& text,
                                              float space);

    Item ref_record_;
    std::shared_ptr<const Context> context_;
    std::optional<TimePoint> last_update_;
    std::optional<kolv::KOLVFontString> name_;
    std::optional<kolv::KOLVFontString> value_;
    // The row's room for name and value at the last refresh; -1 before the first.
    float row_room_ = -1.0f;
    float full_name_width_ = -1.0f;
    // The width the name was cut to; -1 for the whole name.
    float name_limit_ = -1.0f;
    bool holding_command_ = false;
};

} // namespace twk
