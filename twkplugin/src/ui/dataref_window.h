// DatarefWindow: everything known about one dataref (name, live value, type, writability,
// source, change times) and one value editor per element.
#pragma once

#include "kolv/src/xplane_ui/widgets/multi_state_button.h"
#include "twkplugin/src/ui/dataref_edit_field.h"
#include "twkplugin/src/ui/history_plot.h"
#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/ui/tool_window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

class DatarefWindow final : public TWKWindow {
public:
    // At most this many element editors: a hostile array length must not build a million
    // widgets; the rest are counted on a line below the editors.
    static constexpr std::size_t MAX_ELEMENT_EDITORS = 1024;
    // From this many editors on, they scroll.
    static constexpr std::size_t SCROLLED_EDITORS = 10;
    static constexpr std::uint32_t SCROLLED_EDITORS_HEIGHT = 130;
    // A listed description longer than this is cut.
    static constexpr std::size_t MAX_DESCRIPTION_LINES = 6;

    static std::shared_ptr<DatarefWindow> create(std::shared_ptr<RefRecord> dataref,
                                                 const std::shared_ptr<RefRecords>& refs,
                                                 std::weak_ptr<ToolWindowHost> host);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override;

    const std::string& value_text() const { return value_text_.text(); }
    const std::string& change_text() const { return change_text_.text(); }
    const std::vector<std::shared_ptr<DatarefEditField>>& edit_fields() const {
        return edit_fields_;
    }
    // Null for a dataref that cannot be frozen (read-only, or a host without freezes).
    const std::shared_ptr<kolv::MultiStateButtonWidget<bool>>& freeze_button() const {
        return freeze_button_;
    }
    const std::string& freeze_text() const { return freeze_text_.text(); }
    // Adds the dataref to the recording; null for a record without a value to record.
    const std::shared_ptr<kolv::ButtonWidget>& record_button() const { return record_button_; }
    // Null for a record without numbers to plot (byte data, deprecated or ignored names).
    const std::shared_ptr<HistoryPlot>& plot() const { return plot_; }
    const std::shared_ptr<kolv::MultiStateButtonWidget<bool>>& pause_button() const {
        return pause_button_;
    }
    const std::string& plot_text() const { return plot_text_.text(); }
    // The array element plotted. Each element keeps its own history: the first
    // ALWAYS_PLOTTED_ELEMENTS are sampled from the start, any other from when it is first
    // plotted, so switching back and forth loses nothing.
    static constexpr std::size_t ALWAYS_PLOTTED_ELEMENTS = 16;
    void set_plotted_element(std::size_t element);
    std::size_t plotted_element() const { return plotted_element_; }

private:
    DatarefWindow(std::shared_ptr<RefRecord> dataref, std::weak_ptr<ToolWindowHost> host);

    std::shared_ptr<kolv::Widget> make_editors(const std::shared_ptr<RefRecords>& refs);
    std::shared_ptr<kolv::Widget> make_watch_row(std::weak_ptr<DatarefWindow> weak);
    void toggle_freeze(bool on);
    void update_freeze();
    std::shared_ptr<kolv::Widget> make_plot(const std::weak_ptr<DatarefWindow>& weak);
    void update_plot(double seconds);
    // Follows the dataref going away and coming back: the lines, editors and buttons say so.
    void update_availability();
    std::string access_text() const;

    std::shared_ptr<kolv::Window> window_;
    std::shared_ptr<RefRecord> dataref_;
    // The window shows the whole value, so the record reads all of it while the window lives.
    std::shared_ptr<void> full_value_;
    std::weak_ptr<ToolWindowHost> host_;
    LiveText value_text_;
    // Type, writability and source.
    LiveText access_text_;
    bool available_ = true;
    LiveText change_text_;
    std::optional<TimePoint> last_update_;
    std::uint32_t last_value_width_ = 0;
    std::vector<std::shared_ptr<DatarefEditField>> edit_fields_;
    std::shared_ptr<kolv::MultiStateButtonWidget<bool>> freeze_button_;
    std::shared_ptr<kolv::ButtonWidget> record_button_;
    LiveText freeze_text_;
    bool freeze_refused_ = false;
    // By element; the plotted one is always there.
    std::map<std::size_t, std::shared_ptr<History>> histories_;
    std::shared_ptr<HistoryPlot> plot_;
    std::shared_ptr<kolv::MultiStateButtonWidget<bool>> pause_button_;
    LiveText plot_text_;
    std::size_t plotted_element_ = 0;
};

} // namespace twk
