// SelectableList<Row>: a vertical list of selectable rows of one height, with keyboard and mouse
// selection. Rows are made only when first needed (shown, refreshed or selected), so a list of
// every known reference costs one pointer per row until it is scrolled through.
#pragma once

#include "kolv/src/sim/screen.h"
#include "kolv/src/xplane_ui/draw_basic.h"
#include "kolv/src/xplane_ui/layout_object.h"
#include "kolv/src/xplane_ui/style.h"
#include "twkcommon/src/search/ref.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

namespace twk {

// Row needs: Item (a cheap handle to what the row shows) and Context types; a constructor from
// an Item and a shared Context; static height() and same_item(a, b); item(); update(bounds);
// draw(bounds, now, selection colour behind a selected row); key_press(flags, virtual key) giving
// NotHandled for keys the list takes; release() to end whatever the row holds while selected.
template <class Row> class SelectableList : public kolv::Widget {
public:
    using Item = typename Row::Item;
    using RowPtr = std::shared_ptr<Row>;
    using SelectionChangeAction = std::function<kolv::UIHandlerResponse(RowPtr, RowPtr)>;
    using TimeSource = std::function<TimePoint()>;

    explicit SelectableList(
        std::shared_ptr<const typename Row::Context> context,
        TimeSource now = [] { return Clock::now(); })
        : context_(std::move(context)), now_(std::move(now)), row_height_(Row::height()) {
        set_selection_change_action([](RowPtr, RowPtr) { return kolv::Handled{}; });
    }

    void set_selection_change_action(SelectionChangeAction action) {
        action_ = std::make_shared<const SelectionChangeAction>(std::move(action));
    }

    // Drops every row and the selection, without telling the owner.
    void clear() {
        if (items_.empty())
            return;
        release_selected();
        items_.clear();
        rows_.clear();
        selected_.reset();
        selected_index_.reset();
        layout_has_changed_ = true;
    }

    // One row per item, in order. The selected row stays selected while its item (or one equal to
    // it) is among the new ones; otherwise the selection is dropped without telling the owner.
    void set_items(std::span<const Item> items) {
        items_.assign(items.begin(), items.end());
        rows_.assign(items_.size(), nullptr);
        layout_has_changed_ = true;
        if (!selected_)
            return;
        const auto index = find_item(selected_->item());
        if (!index) {
            release_selected();
            selected_.reset();
            selected_index_.reset();
            return;
        }
        // A replaced record gets a row of its own; the old one lets go of what it held.
        if (items_[*index] != selected_->item()) {
            release_selected();
            selected_ = make_row(*index);
        }
        rows_[*index] = selected_;
        selected_index_ = index;
    }

    std::size_t size() const { return items_.size(); }
    const std::vector<Item>& items() const { return items_; }
    const RowPtr& selected() const { return selected_; }
    std::optional<std::size_t> selected_index() const { return selected_index_; }
    std::uint32_t row_height() const { return row_height_; }

    // The row at a position, made on first use.
    const RowPtr& row(std::size_t index) {
        if (!rows_[index])
            rows_[index] = make_row(index);
        return rows_[index];
    }
    // Whether the row at a position has been made.
    bool row_made(std::size_t index) const { return rows_[index] != nullptr; }

    kolv::Rect row_bounds(std::size_t index) const {
        const std::int64_t top =
            static_cast<std::int64_t>(bounds_.top) -
            static_cast<std::int64_t>(row_height_) * static_cast<std::int64_t>(index);
        return {bounds_.left, clamp_i32(top), bounds_.right, clamp_i32(top - row_height_)};
    }

    // Refreshes the value texts of the rows in view.
    void update(kolv::Rect visible) {
        for_visible(visible, [&](std::size_t i) { row(i)->update(row_bounds(i)); });
        if (row_height_ != 0 && visible.top > visible.bottom)
            page_rows_ = std::max<std::size_t>(
                1, static_cast<std::size_t>(visible.top - visible.bottom) / row_height_);
    }

    kolv::UIHandlerResponse next_selection() { return move_selection(true); }
    kolv::UIHandlerResponse prev_selection() { return move_selection(false); }

    void set_bounds(kolv::Rect bounds) override { bounds_ = bounds; }
    kolv::Rect get_bounds() const override { return bounds_; }
    kolv::Size get_minimum_size() const override {
        if (items_.empty())
            return kolv::Size::zero();
        return {Row::MINIMUM_WIDTH,
                kolv::saturate_u32(static_cast<std::uint64_t>(Row::height()) * items_.size())};
    }
    bool has_layout_changed() const override { return layout_has_changed_; }
    void recompute_layout() override {
        layout_has_changed_ = false;
        row_height_ = Row::height();
        bounds_.bottom = row_bounds(items_.size()).top;
    }

    void draw(kolv::Rect visible) override {
        kolv::set_untextured_graphics_state();
        const kolv::ChromeColors& colors = kolv::get_chrome_colors();
        if (const auto shown = intersection(bounds_, visible))
            kolv::draw_rect(shown->template cast<float>(), colors.list_background);
        const kolv::Color3f selection =
            has_keyboard_focus_ ? colors.list_selection_focused : colors.list_selection_unfocused;
        if (selected_index_ && overlaps(visible, row_bounds(*selected_index_))) {
            if (const auto shown = intersection(row_bounds(*selected_index_), visible))
                kolv::draw_rect(shown->template cast<float>(), selection);
        }
        const TimePoint now = now_();
        for_visible(visible, [&](std::size_t i) {
            row(i)->draw(row_bounds(i), now,
                         i == selected_index_ ? std::optional(selection) : std::nullopt);
        });
    }

    bool accepts_keyboard_focus() const override { return true; }
    bool has_keyboard_focus() const override { return has_keyboard_focus_; }
    void give_keyboard_focus() override { has_keyboard_focus_ = true; }
    // A key held on the selected row has no key-up coming any more.
    void remove_keyboard_focus() override {
        has_keyboard_focus_ = false;
        release_selected();
    }

    kolv::UIHandlerResponse key_press(char32_t, kolv::KeyFlags flags,
                                      std::uint8_t virtual_key) override {
        if (selected_) {
            auto response = selected_->key_press(flags, virtual_key);
            if (response.tag() != kolv::UIHandlerResponse::Tag::NotHandled)
                return response;
        }
        if (flags.shift() || flags.option() || flags.control())
            return kolv::NotHandled{};
        const bool digit = (virtual_key >= 0x30 && virtual_key <= 0x39) ||
                           (virtual_key >= 0x60 && virtual_key <= 0x69) || virtual_key == 0x6E ||
                           virtual_key == 0xB9;
        if (digit)
            return kolv::Handled{};
        const bool up = virtual_key == kolv::sim::VK_UP || virtual_key == kolv::sim::VK_J;
        const bool down = virtual_key == kolv::sim::VK_DOWN || virtual_key == kolv::sim::VK_K;
        const bool jump = virtual_key == kolv::sim::VK_PRIOR || virtual_key == kolv::sim::VK_NEXT ||
                          virtual_key == kolv::sim::VK_HOME || virtual_key == kolv::sim::VK_END;
        if (virtual_key != kolv::sim::VK_ESCAPE && !up && !down && !jump)
            return kolv::NotHandled{};
        // Up from the first row leaves the list: the owner's to take (back to a search field).
        if (virtual_key == kolv::sim::VK_UP && selected_index_ == 0)
            return kolv::NotHandled{};
        // Held, the arrows keep moving; Escape acts once.
        if (virtual_key == kolv::sim::VK_ESCAPE ? !flags.down() : !flags.pressed())
            return kolv::Handled{};
        if (jump)
            return jump_selection(virtual_key);
        if (virtual_key == kolv::sim::VK_ESCAPE)
            return clear_selection();
        return up ? prev_selection() : next_selection();
    }

    kolv::UIHandlerResponse left_click(std::int32_t x, std::int32_t y, kolv::MouseStatus) override {
        const auto index = row_at(x, y);
        if (!index)
            return kolv::NotHandled{};
        if (selected_index_ == index)
            return kolv::Handled{};
        return select(*index);
    }

    std::string describe() const override {
        std::ostringstream os;
        os << "SelectableList { rows: " << items_.size() << ", selected: ";
        if (selected_index_)
            os << *selected_index_;
        else
            os << "none";
        os << ", bounds: " << bounds_ << " }";
        return os.str();
    }

private:
    static std::int32_t clamp_i32(std::int64_t value) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    }
    // Strict on every side, as the rows' own containment test.
    static bool overlaps(kolv::Rect a, kolv::Rect b) {
        return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
    }
    static std::optional<kolv::Rect> intersection(kolv::Rect a, kolv::Rect b) {
        const kolv::Rect r{std::max(a.left, b.left), std::min(a.top, b.top),
                           std::min(a.right, b.right), std::max(a.bottom, b.bottom)};
        if (r.left >= r.right || r.bottom >= r.top)
            return std::nullopt;
        return r;
    }

    RowPtr make_row(std::size_t index) const {
        return std::make_shared<Row>(items_[index], context_);
    }

    // The same item first, then an equal one.
    std::optional<std::size_t> find_item(const Item& item) const {
        const auto same = std::find(items_.begin(), items_.end(), item);
        if (same != items_.end())
            return static_cast<std::size_t>(same - items_.begin());
        const auto equal = std::find_if(items_.begin(), items_.end(), [&](const Item& other) {
            return Row::same_item(item, other);
        });
        if (equal != items_.end())
            return static_cast<std::size_t>(equal - items_.begin());
        return std::nullopt;
    }

    // Positions of the rows that overlap visible, found by arithmetic since rows have one height.
    template <class F> void for_visible(kolv::Rect visible, F&& each) {
        if (items_.empty() || row_height_ == 0)
            return;
        const std::int64_t h = row_height_;
        const std::int64_t top = bounds_.top;
        const auto floor_div = [](std::int64_t a, std::int64_t b) {
            return a >= 0 ? a / b : -((-a + b - 1) / b);
        };
        const std::int64_t n = static_cast<std::int64_t>(items_.size());
        const std::int64_t first = std::clamp<std::int64_t>(floor_div(top - visible.top, h), 0, n);
        const std::int64_t end =
            std::clamp<std::int64_t>(floor_div(top - visible.bottom + h - 1, h), 0, n);
        for (std::int64_t i = first; i < end; ++i) {
            const auto index = static_cast<std::size_t>(i);
            if (overlaps(visible, row_bounds(index)))
                each(index);
        }
    }

    std::optional<std::size_t> row_at(std::int32_t x, std::int32_t y) const {
        if (items_.empty() || row_height_ == 0 || y >= bounds_.top)
            return std::nullopt;
        const auto index = static_cast<std::size_t>((static_cast<std::int64_t>(bounds_.top) - y) /
                                                    static_cast<std::int64_t>(row_height_));
        if (index >= items_.size() || !row_bounds(index).contains(x, y))
            return std::nullopt;
        return index;
    }

    void release_selected() {
        if (selected_)
            selected_->release();
    }

    // Selects a row and returns what the owner's action answers to (old row, new row).
    kolv::UIHandlerResponse select(std::size_t index) {
        release_selected();
        RowPtr previous = std::move(selected_);
        selected_ = row(index);
        selected_index_ = index;
        return (*action_)(std::move(previous), selected_);
    }

    // The owner hears of a cleared selection like of any other change.
    kolv::UIHandlerResponse clear_selection() {
        if (!selected_)
            return kolv::Handled{};
        release_selected();
        RowPtr previous = std::move(selected_);
        selected_index_.reset();
        return kolv::Deferred{
            [action = action_, previous]() { return (*action)(previous, nullptr); }};
    }

    kolv::UIHandlerResponse move_selection(bool forward) {
        if (!selected_index_) {
            if (items_.empty())
                return kolv::Deferred{[action = action_]() { return (*action)(nullptr, nullptr); }};
            return move_selection_to(forward ? 0 : items_.size() - 1);
        }
        const std::size_t at = *selected_index_;
        if (forward ? at + 1 >= items_.size() : at == 0)
            return kolv::Handled{};
        return move_selection_to(forward ? at + 1 : at - 1);
    }

    // Page Up and Down move by the rows the list last showed; Home and End go to the ends.
    kolv::UIHandlerResponse jump_selection(std::uint8_t virtual_key) {
        if (items_.empty())
            return kolv::Handled{};
        const std::size_t at = selected_index_.value_or(0);
        const std::size_t last = items_.size() - 1;
        switch (virtual_key) {
        case kolv::sim::VK_PRIOR:
            return move_selection_to(at > page_rows_ ? at - page_rows_ : 0);
        case kolv::sim::VK_NEXT:
            return move_selection_to(selected_index_ ? std::min(last, at + page_rows_) : 0);
        case kolv::sim::VK_HOME:
            return move_selection_to(0);
        default:
            return move_selection_to(last);
        }
    }

    // Selects a row the keyboard moved to; the owner hears of it once the key is handled.
    kolv::UIHandlerResponse move_selection_to(std::size_t index) {
        if (selected_index_ == index)
            return kolv::Handled{};
        release_selected();
        RowPtr previous = std::move(selected_);
        selected_ = row(index);
        selected_index_ = index;
        return kolv::Deferred{[action = action_, previous, fresh = selected_]() {
            return (*action)(previous, fresh);
        }};
    }

    std::shared_ptr<const typename Row::Context> context_;
    TimeSource now_;
    std::vector<Item> items_;
    // Parallel to items_; null until the row is first needed.
    std::vector<RowPtr> rows_;
    RowPtr selected_;
    std::optional<std::size_t> selected_index_;
    // Shared, so work deferred from a handler keeps the action it was made with.
    std::shared_ptr<const SelectionChangeAction> action_;
    kolv::Rect bounds_ = kolv::Rect::zero();
    std::uint32_t row_height_;
    // Rows the list showed at its last update: a page for Page Up and Down.
    std::size_t page_rows_ = 1;
    bool layout_has_changed_ = true;
    bool has_keyboard_focus_ = false;
};

} // namespace twk
