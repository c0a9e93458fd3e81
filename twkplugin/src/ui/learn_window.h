// LearnWindow: finds the dataref behind a switch. It first learns, for a few seconds shown
// counting, what changes by itself; then the user acts, and the list shows what changed since
// that did not change while learning, newest change first.
#pragma once

#include "kolv/src/xplane_ui/scroll_container.h"
#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/ui/result_line.h"
#include "twkplugin/src/ui/selectable_list.h"
#include "twkplugin/src/ui/tool_window.h"
#include "twkplugin/src/watch/learned_changes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

class LearnWindow final : public TWKWindow {
public:
    static constexpr double LEARN_SECONDS = 5.0;
    // The lists are worked out again every this many frames, as the search window's changed list.
    static constexpr int PASS_FRAMES = 15;

    static std::shared_ptr<LearnWindow> create(const std::weak_ptr<ToolWindowHost>& host);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override;

    // Forgets what was learnt and learns again over every record known now.
    void learn_again();
    const std::string& title() const { return title_; }
    const std::string& status() const { return status_.text(); }
    const std::shared_ptr<SelectableList<ResultLine>>& result_list() const { return list_; }

private:
    explicit LearnWindow(std::weak_ptr<ToolWindowHost> host);
    void show();

    std::shared_ptr<kolv::Window> window_;
    std::weak_ptr<ToolWindowHost> host_;
    std::optional<LearnedChanges> learned_;
    std::vector<std::shared_ptr<RefRecord>> changed_;
    std::vector<std::shared_ptr<RefRecord>> scratch_;
    int frames_since_pass_ = 0;
    LiveText status_;
    std::shared_ptr<SelectableList<ResultLine>> list_;
    std::shared_ptr<kolv::ScrollContainer> scroll_;
    std::string title_;
};

} // namespace twk
