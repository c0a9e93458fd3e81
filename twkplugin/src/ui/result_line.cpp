// ResultLine: value refresh, tints, drawing and the keys a selected row handles.
#include "twkplugin/src/ui/result_line.h"

#include "kolv/src/os/clipboard.h"
#include "kolv/src/sim/screen.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"
#include "twkplugin/src/ui/text_fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace twk {

namespace {

namespace sim = kolv::sim;

// Renders of an array text that overflows its room before the last one is kept.
constexpr int MAX_FIT_ATTEMPTS = 3;

// 1 just after a change, fading linearly to 0 at ten seconds; 0 when there never was one.
float glow(std::optional<Clock::duration> since) {
    if (!since)
        return 0.0f;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*since).count();
    const float seconds = static_cast<float>(ms) / 1000.0f;
    return 1.0f - std::min(1.0f, std::max(0.0f, seconds) / 10.0f);
}

kolv::Color3f mix(kolv::Color3f from, kolv::Color3f to, float amount) {
    return {from.r + (to.r - from.r) * amount, from.g + (to.g - from.g) * amount,
            from.b + (to.b - from.b) * amount};
}

float linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float luminance(kolv::Color3f c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

} // namespace

float contrast_ratio(kolv::Color3f a, kolv::Color3f b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

kolv::Color3f readable_on(kolv::Color3f text, kolv::Color3f background) {
    constexpr kolv::Color3f WHITE{1.0f, 1.0f, 1.0f}, BLACK{0.0f, 0.0f, 0.0f};
    // Light text on the palettes' dark selections, as the rest of the chrome has it.
    const kolv::Color3f towards =
        contrast_ratio(WHITE, background) >= MIN_LIGHT_TEXT_CONTRAST ? WHITE : BLACK;
    const float wanted = std::min(MIN_TEXT_CONTRAST, contrast_ratio(towards, background));
    // Keep as much of the tint as still reads.
    constexpr int STEPS = 32;
    for (int step = 0; step < STEPS; ++step) {
        const kolv::Color3f c = mix(text, towards, static_cast<float>(step) / STEPS);
        if (contrast_ratio(c, background) >= wanted)
            return c;
    }
    return towards;
}

kolv::Color3f result_line_color(const RefRecord& record, TimePoint now) {
    using C = ResultLineColors;
    if (record.is_ignored())
        return C::IGNORED;
    // Discovery reads the first value: no row glows for that.
    const float big =
        record.changed_big_since_first_read() ? glow(record.time_since_big_update(now)) : 0.0f;
    const float small =
        record.changed_since_first_read() ? glow(record.time_since_update(now)) : 0.0f;
    switch (record.get_value().kind()) {
    case RefValue::Kind::Dataref:
        return mix(mix(C::DATAREF, C::CHANGE, small), C::BIG_CHANGE, big);
    case RefValue::Kind::DatarefDeprecated:
        return C::DEPRECATED;
    case RefValue::Kind::Command:
        return mix(C::COMMAND, mix(C::COMMAND_ACTIVE, C::DEPRECATED, 0.2f), big);
    }
    return C::DATAREF;
}

void copy_text_to_clipboard(const std::string& text, std::string_view set_failure) {
    auto context = kolv::current_clipboard()->open();
    if (!context.ok()) {
        TWK_ERROR("Error accessing clipboard: ", context.error_text());
        return;
    }
    const auto set = (*context)->set_text(text);
    if (!set.ok())
        TWK_ERROR(set_failure, set.error_text());
}

std::string_view clip_row_text(std::string_view text) {
    return kolv::utf8_prefix(text, MAX_ROW_TEXT_BYTES);
}

ResultLine::ResultLine(Item record, std::shared_ptr<const Context> context)
    : ref_record_(std::move(record)), context_(std::move(context)) {}

ResultLine::~ResultLine() {
    release();
}

std::uint32_t ResultLine::height() {
    const kolv::LineMetrics line = kolv::MAIN_FONT.line_metrics();
    const float extent = line.ascent + line.descent;
    if (!(extent > 0.0f))
        return 12;
    return kolv::u32_from_f32(std::ceil(extent)) + LINE_GAP;
}

const kolv::KOLVFontString& ResultLine::name() {
    if (!name_)
        name_ = kolv::MAIN_FONT.render_string(clip_row_text(ref_record_->get_name()));
    return *name_;
}

kolv::KOLVFontString ResultLine::render_within(const std::function<std::string(float)>& text,
                                               float space) {
    // Glyphs placed on whole pixels draw a little wider than measured: the limit shrinks by
    // what overflowed, so that the text keeps to its part of the row.
    float limit = space;
    for (int attempt = 0;; ++attempt) {
        kolv::KOLVFontString rendered = kolv::MAIN_FONT.render_string(clip_row_text(text(limit)));
        const float excess = std::ceil(rendered.width()) - space;
        if (excess <= 0.0f || attempt == MAX_FIT_ATTEMPTS)
            return rendered;
        limit -= excess;
    }
}

void ResultLine::update(kolv::Rect bounds) {
    // What the name and the value share: the row less its margins and the gap between them.
    const float room = static_cast<float>(bounds.right - bounds.left) - 4 - VALUE_GAP;
    const auto updated = ref_record_->get_last_updated();
    if (updated == last_update_ && room == row_room_)
        return;
    last_update_ = updated;
    row_room_ = room;
    const std::string_view name_text = clip_row_text(ref_record_->get_name());
    if (full_name_width_ < 0.0f)
        full_name_width_ = kolv::MAIN_FONT.measure_string(name_text);
    const auto kind = ref_record_->get_value().kind();
    float name_room = room;
    if (kind == RefValue::Kind::Command) {
        value_.reset();
    } else {
        // While the list shows what changed since a snapshot, the old value comes first.
        const auto old =
            context_ && context_->old_text ? context_->old_text(*ref_record_) : std::nullopt;
        const std::string before = old ? *old + " -> " : std::string();
        const float before_width = kolv::MAIN_FONT.measure_string(before);
        const bool array = ref_record_->is_array() && !ref_record_->is_data();
        // An array text is made for the width it is given, and may end up to a ".." wider; any
        // other value is made once and cut with "...".
        const std::string whole =
            array ? std::string()
                  : before + std::string(clip_row_text(ref_record_->get_display_string()));
        const auto value_text = [&](float limit) {
            if (array)
                return before + ref_record_->get_display_string(
                                    limit - kolv::MAIN_FONT.measure_string("..") - before_width,
                                    &kolv::MAIN_FONT);
            return clip_to_width(whole, limit, kolv::MAIN_FONT, "...");
        };
        // The name keeps what the value leaves of the row, and at least half of it: a long
        // value is cut before it reaches the name, a long name before it reaches the value.
        const float wanted = kolv::MAIN_FONT.measure_string(value_text(room));
        name_room = std::max(room * NAME_SHARE, room - wanted);
        value_ = render_within(value_text, room - std::min(name_room, full_name_width_));
    }
    const float name_limit = name_room >= full_name_width_ ? -1.0f : name_room;
    if (!name_ || name_limit != name_limit_) {
        name_limit_ = name_limit;
        name_ = name_limit < 0.0f
                    ? kolv::MAIN_FONT.render_string(name_text)
                    : render_within(
                          [&](float limit) {
                              return clip_to_width(name_text, limit, kolv::MAIN_FONT, "...");
                          },
                          name_limit);
    }
}

void ResultLine::draw(kolv::Rect bounds, TimePoint now, std::optional<kolv::Color3f> selection) {
    const kolv::Color3f tint = result_line_color(*ref_record_, now);
    const kolv::Color3f color = selection ? readable_on(tint, *selection) : tint;
    // The line's gap is split above and below the text, so descenders stay inside the row.
    const float y = static_cast<float>(bounds.top) - static_cast<float>(LINE_GAP) / 2;
    name().render(color, static_cast<float>(bounds.left) + 2, y);
    if (value_)
        value_->render(color, static_cast<float>(bounds.right) - std::ceil(value_->width()) - 2, y);
}

kolv::UIHandlerResponse ResultLine::key_press(kolv::KeyFlags flags, std::uint8_t virtual_key) {
    if (flags.shift() || (flags.option() && !flags.control()))
        return kolv::NotHandled{};
    const bool plain = !flags.option() && !flags.control();
    if (plain && (virtual_key == sim::VK_RETURN || virtual_key == sim::VK_ENTER ||
                  virtual_key == sim::VK_NUMPAD_ENT)) {
        if (!flags.down())
            return kolv::Handled{};
        return kolv::Deferred{
            [context = context_, record = ref_record_]() -> kolv::UIHandlerResponse {
                if (const auto host = context ? context->host.lock() : nullptr)
                    host->open_ref_window(record);
                return kolv::Handled{};
            }};
    }
    if (plain && virtual_key == sim::VK_SPACE && ref_record_->get_value().as_command() != nullptr) {
        // A repeated key-down while held begins nothing more; the up ends the one hold.
        if (flags.down() && !holding_command_) {
            holding_command_ = true;
            ref_record_->get_value().get_command_begin_action()();
        } else if (flags.up()) {
            release();
        }
        return kolv::Handled{};
    }
    if (flags.control() && !flags.option() &&
        (virtual_key == sim::VK_K || virtual_key == sim::VK_W)) {
        if (!flags.down())
            return kolv::Handled{};
        const bool code = virtual_key == sim::VK_K;
        return kolv::Deferred{
            [context = context_, record = ref_record_, code]() -> kolv::UIHandlerResponse {
                if (const auto host = context ? context->host.lock() : nullptr) {
                    if (code)
                        host->open_code_window(record);
                    else
                        host->watch(record);
                }
                return kolv::Handled{};
            }};
    }
    if (flags.control() && virtual_key == sim::VK_C) {
        if (flags.down())
            copy_text_to_clipboard(flags.option() ? ref_record_->get_export_string()
                                                  : std::string(ref_record_->get_name()),
                                   "Failed to set clipboard contents: ");
        return kolv::Handled{};
    }
    return kolv::NotHandled{};
}

void ResultLine::release() {
    if (!holding_command_)
        return;
    holding_command_ = false;
    ref_record_->get_value().get_command_end_action()();
}

} // namespace twk
