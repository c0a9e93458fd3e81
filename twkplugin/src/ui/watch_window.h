// WatchWindow: one watch list with live values; the selected entry can be removed or moved.
#pragma once

#include "kolv/src/xplane_ui/scroll_container.h"
#include "twkplugin/src/ui/result_line.h"
#include "twkplugin/src/ui/selectable_list.h"
#include "twkplugin/src/ui/tool_window.h"
#include "twkplugin/src/watch/watch_list.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace twk {

class WatchWindow final : public TWKWindow {
public:
    // The list is the plug-in's: edits here are saved to its file at once.
    static std::shared_ptr<WatchWindow> create(std::shared_ptr<WatchList> list,
                                               const std::weak_ptr<ToolWindowHost>& host);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override;

    const std::shared_ptr<WatchList>& watch_list() const { return list_; }
    // Shows another list from now on (another aircraft's).
    void show_list(std::shared_ptr<WatchList> list);
    const std::string& title() const { return title_; }
    const std::shared_ptr<SelectableList<ResultLine>>& result_list() const { return rows_; }
    // On the selected row's name: takes it off the list, or moves it one place.
    void remove_selected();
    void move_selected(bool up);

private:
    WatchWindow(std::shared_ptr<WatchList> list, std::weak_ptr<ToolWindowHost> host);
    // Finds the records of the names, from the records not looked at yet.
    void resolve();
    void show();
    void save() const;
    std::optional<std::size_t> selected_name() const;

    std::shared_ptr<kolv::Window> window_;
    std::shared_ptr<WatchList> list_;
    std::weak_ptr<ToolWindowHost> host_;
    std::shared_ptr<SelectableList<ResultLine>> rows_;
    std::shared_ptr<kolv::ScrollContainer> scroll_;
    // The records of each name (a dataref and a command may share one).
    std::unordered_map<std::string, std::vector<std::shared_ptr<RefRecord>>> found_;
    std::size_t records_seen_ = 0;
    std::uint64_t version_shown_ = ~std::uint64_t{0};
    std::size_t found_shown_ = ~std::size_t{0};
    std::vector<std::shared_ptr<RefRecord>> shown_;
    std::string title_;
};

} // namespace twk
