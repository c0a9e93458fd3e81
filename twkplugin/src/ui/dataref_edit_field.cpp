// DatarefEditField: following the record, writing, and the marks for text that cannot be used.
#include "twkplugin/src/ui/dataref_edit_field.h"

#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/watch/freezes.h"

#include <sstream>

namespace twk {

// writable_ is initialised by asking dataref_, so dataref_ has to be declared before it in the
// class. The parameter of that name has been moved from by then.
DatarefEditField::DatarefEditField(std::shared_ptr<RefRecord> dataref,
                                   std::optional<std::size_t> element_index,
                                   std::shared_ptr<RefRecords> refs)
    : text_field_(std::make_shared<kolv::TextFieldWidget>()), dataref_(std::move(dataref)),
      element_index_(element_index), refs_(std::move(refs)), writable_(dataref_->writable()) {}

std::shared_ptr<DatarefEditField> DatarefEditField::create(std::shared_ptr<RefRecord> dataref,
                                                           std::optional<std::size_t> element_index,
                                                           std::shared_ptr<RefRecords> refs,
                                                           std::weak_ptr<Freezes> freezes) {
    std::shared_ptr<DatarefEditField> self(
        new DatarefEditField(std::move(dataref), element_index, std::move(refs)));
    self->freezes_ = std::move(freezes);
    self->text_field_->set_placeholder("New value");
    // The field belongs to the editor and its action belongs to the field; a shared pointer here
    // would close that circle and keep both alive.
    self->text_field_->set_submit_action(
        [weak = std::weak_ptr<DatarefEditField>(self)]() -> kolv::UIHandlerResponse {
            if (auto editor = weak.lock())
                editor->submit();
            return kolv::Handled{};
        });
    self->show_live_value();
    return self;
}

void DatarefEditField::set_available(bool available) {
    // Repeating the current state must change nothing, otherwise a caller that sets it regularly
    // would overwrite what the user is typing.
    if (available == available_)
        return;
    available_ = available;
    // Writability is asked again on each change and not kept from construction.
    writable_ = available && dataref_->writable();
    text_field_->set_placeholder(available ? "New value" : "");
    text_field_->set_invalid(false);
    show_live_value();
}

void DatarefEditField::show_live_value() {
    showing_live_ = true;
    // The update time is kept with the text, so update() refills the field only after the record
    // has been updated again.
    shown_update_ = dataref_->get_last_updated();
    if (!available_) {
        text_field_->set_enabled(false);
        text_field_->set_contents("");
        return;
    }
    const std::string text = dataref_->get_array_element_edit_string(element_index_);
    // A text over the limit is shown clipped and the field disabled, since submitting the clipped
    // text would write a shortened value. A text of exactly MAX_EDIT_BYTES can still be edited.
    const bool too_long = text.size() > MAX_EDIT_BYTES;
    text_field_->set_enabled(writable_ && !too_long);
    text_field_->set_contents(too_long ? clip_to_width(text, DETAILS_LINE_WIDTH, kolv::MAIN_FONT)
                                       : text);
}

void DatarefEditField::submit() {
    const std::string text = text_field_->get_contents();
    // The simulator ignores writes to a read-only dataref; the user is told instead.
    const bool writable = dataref_->writable();
    // Asked of the record now, not taken from writable_, which may be older. For a read-only
    // dataref set_value() is not called at all.
    const bool sent = writable && dataref_->set_value(text, element_index_);
    // Must come before the value is read back below, or the comparison would be with the value
    // from before the write.
    if (refs_)
        refs_->update();
    // Only a write that was sent is passed on to the freezes, and only after the refresh above, so
    // they see the record as it is after the write.
    if (const auto freezes = freezes_.lock(); sent && freezes)
        freezes->hold_current(*dataref_);
    // The comparison uses the parsed form and not the typed text. If there is none, or nothing
    // could be read back, a sent write is treated as taken.
    const std::optional<std::string> wanted = dataref_->parsed_element_text(text);
    const std::string read_back = dataref_->get_array_element_edit_string(element_index_);
    // Only a value read again (the collection re-reads what was written) can be compared.
    if (sent && refs_ && wanted && !read_back.empty() && *wanted != read_back) {
        // Written, but whoever owns the dataref kept another value: said like a failed write.
        showing_live_ = false;
        text_field_->set_contents(std::string(NOT_TAKEN) + read_back);
        text_field_->set_invalid(true);
    } else if (sent) {
        show_live_value();
        text_field_->set_invalid(false);
    } else {
        // Said in the field itself, marked, and all selected so that typing replaces it.
        showing_live_ = false;
        text_field_->set_contents(writable ? NOT_WRITTEN : NOT_WRITABLE);
        text_field_->set_invalid(true);
    }
    // Done after all three outcomes, so the next typed value replaces the live value or message
    // whole.
    text_field_->select_all();
}

void DatarefEditField::update() {
    if (text_field_->has_keyboard_focus()) {
        // The user's text stays; a message from a failed write stays marked too.
        const std::string text = text_field_->get_contents();
        // Whatever is in the field now counts as the user's, so losing the focus brings the live
        // value back even without a new update; text that was not submitted is dropped.
        showing_live_ = false;
        // The third message is followed by the value read back, so only its start can be compared,
        // where the other two are compared whole.
        text_field_->set_invalid(text == NOT_WRITABLE || text == NOT_WRITTEN ||
                                 text.starts_with(NOT_TAKEN) ||
                                 !dataref_->check_parseable_element(text));
        return;
    }
    text_field_->set_invalid(false);
    // Out of focus, the field is filled again only after a message or typing, or when the record
    // has a newer update.
    if (!showing_live_ || dataref_->get_last_updated() != shown_update_)
        show_live_value();
}

void DatarefEditField::draw(kolv::Rect visible) {
    // Brought up to date first, so that the content and the mark drawn belong to the record's
    // current state.
    update();
    text_field_->draw(visible);
}

// True means the field has just taken the focus. False means it gave the focus up or cannot accept
// it, so a caller stepping through fields can go on to the next one.
bool DatarefEditField::step_focus() {
    if (text_field_->accepts_keyboard_focus() && !text_field_->has_keyboard_focus()) {
        text_field_->give_keyboard_focus();
        return true;
    }
    if (text_field_->accepts_keyboard_focus())
        text_field_->remove_keyboard_focus();
    return false;
}

std::string DatarefEditField::describe() const {
    std::ostringstream os;
    os << "DatarefEditField { dataref: " << dataref_->get_name() << ", element: ";
    // The element is tested as an optional, so index 0 is printed as 0 and only a missing index as
    // none.
    if (element_index_)
        os << *element_index_;
    else
        os << "none";
    os << ", field: " << text_field_->describe() << " }";
    return os.str();
}

} // namespace twk
