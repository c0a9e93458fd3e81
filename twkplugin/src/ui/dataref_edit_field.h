// DatarefEditField: the one-line editor that writes a new value into a dataref, or into one
// element of an array dataref, and otherwise follows the live value.
#pragma once

#include "kolv/src/xplane_ui/widgets/text_field.h"
#include "twkcommon/src/search/ref.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace twk {

class Freezes;
class RefRecords;

class DatarefEditField final : public kolv::Widget {
public:
    // Values longer than this are shown cut short and cannot be edited here: writing the cut
    // text back would lose the rest, and every frame would prepare the whole text.
    static constexpr std::size_t MAX_EDIT_BYTES = 4096;
    // What the editor shows after a write that could not be made.
    static constexpr const char* NOT_WRITABLE = "Not writable";
    static constexpr const char* NOT_WRITTEN = "Not a valid value";
    // Then the value read back, after a write its owner did not take.
    static constexpr std::string_view NOT_TAKEN = "Not taken, reads ";

    // A write to a dataref the freezes hold becomes the value held.
    static std::shared_ptr<DatarefEditField> create(std::shared_ptr<RefRecord> dataref,
                                                    std::optional<std::size_t> element_index,
                                                    std::shared_ptr<RefRecords> refs,
                                                    std::weak_ptr<Freezes> freezes = {});

    // Writes the typed value and shows what was read back, or why nothing was written.
    void submit();
    // Keeps the field in step with the record.
    void update();
    // Whether the dataref is there (its publisher may withdraw it): a field for one that is gone
    // shows nothing and takes no edits, and follows the value again when it comes back.
    void set_available(bool available);

    const std::shared_ptr<kolv::TextFieldWidget>& text_field() const { return text_field_; }

    void set_bounds(kolv::Rect bounds) override { text_field_->set_bounds(bounds); }
    kolv::Rect get_bounds() const override { return text_field_->get_bounds(); }
    kolv::Size get_minimum_size() const override { return text_field_->get_minimum_size(); }
    bool has_layout_changed() const override { return layout_has_changed_; }
    void recompute_layout() override { layout_has_changed_ = false; }

    bool accepts_keyboard_focus() const override { return text_field_->accepts_keyboard_focus(); }
    void give_keyboard_focus() override { text_field_->give_keyboard_focus(); }
    bool has_keyboard_focus() const override { return text_field_->has_keyboard_focus(); }
    void remove_keyboard_focus() override { text_field_->remove_keyboard_focus(); }
    bool next_keyboard_focus() override { return step_focus(); }
    bool previous_keyboard_focus() override { return step_focus(); }
    kolv::UIHandlerResponse key_press(char32_t key, kolv::KeyFlags flags,
                                      std::uint8_t virtual_key) override {
        return text_field_->key_press(key, flags, virtual_key);
    }

    kolv::UIHandlerResponse left_click(std::int32_t x, std::int32_t y,
                                       kolv::MouseStatus status) override {
        return text_field_->left_click(x, y, status);
    }
    kolv::UIHandlerResponse right_click(std::int32_t, std::int32_t, kolv::MouseStatus) override {
        return kolv::NotHandled{};
    }
    // Follows the record first, so an editor is current in every frame it is seen.
    void draw(kolv::Rect visible) override;
    std::string describe() const override;

private:
    DatarefEditField(std::shared_ptr<RefRecord> dataref, std::optional<std::size_t> element_index,
                     std::shared_ptr<RefRecords> refs);

    bool step_focus();
    void show_live_value();

    std::shared_ptr<kolv::TextFieldWidget> text_field_;
    std::shared_ptr<RefRecord> dataref_;
    std::optional<std::size_t> element_index_;
    std::shared_ptr<RefRecords> refs_;
    std::weak_ptr<Freezes> freezes_;
    bool layout_has_changed_ = true;
    bool writable_;
    bool available_ = true;
    // The live value is on show, as of this last-updated time of the record.
    bool showing_live_ = false;
    std::optional<TimePoint> shown_update_;
};

} // namespace twk
