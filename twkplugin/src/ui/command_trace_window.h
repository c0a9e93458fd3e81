// CommandTraceWindow: every command run while it is open, newest first, with when it began and
// ended and how long it was held, filtered by a text; a row opens the command's window.
#pragma once

#include "kolv/src/xplane_ui/scroll_container.h"
#include "kolv/src/xplane_ui/widgets/text_field.h"
#include "twkplugin/src/ui/selectable_list.h"
#include "twkplugin/src/ui/tool_window.h"
#include "twkplugin/src/watch/command_trace.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

// What trace rows share: the trace's start for their times and the host for the clock.
struct TraceLineContext {
    std::weak_ptr<ToolWindowHost> host;
    TimePoint start;
};

// One run: the command's name on the left, its times on the right.
class TraceLine {
public:
    using Item = std::shared_ptr<TracedRun>;
    using Context = TraceLineContext;

    static constexpr std::uint32_t MINIMUM_WIDTH = 80;

    TraceLine(Item run, std::shared_ptr<const Context> context);

    static std::uint32_t height();
    static bool same_item(const Item& a, const Item& b) { return a == b; }
    const Item& item() const { return run_; }
    const std::string& times() const { return times_; }

    void update(kolv::Rect bounds);
    void draw(kolv::Rect bounds, TimePoint now, std::optional<kolv::Color3f> selection);
    kolv::UIHandlerResponse key_press(kolv::KeyFlags, std::uint8_t) { return kolv::NotHandled{}; }
    void release() {}

private:
    Item run_;
    std::shared_ptr<const Context> context_;
    std::optional<kolv::KOLVFontString> name_;
    float name_room_ = -1.0f;
    std::string times_;
    std::optional<kolv::KOLVFontString> times_text_;
};

class CommandTraceWindow final : public TWKWindow {
public:
    static std::shared_ptr<CommandTraceWindow> create(const std::weak_ptr<ToolWindowHost>& host);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override;

    const std::string& title() const { return title_; }
    const std::shared_ptr<kolv::TextFieldWidget>& filter_field() const { return filter_; }
    const std::shared_ptr<SelectableList<TraceLine>>& list() const { return list_; }

private:
    explicit CommandTraceWindow(std::weak_ptr<ToolWindowHost> host);
    void show();

    std::shared_ptr<kolv::Window> window_;
    std::weak_ptr<ToolWindowHost> host_;
    std::optional<CommandTrace> trace_;
    std::shared_ptr<kolv::TextFieldWidget> filter_;
    std::string shown_filter_;
    std::shared_ptr<SelectableList<TraceLine>> list_;
    std::shared_ptr<kolv::ScrollContainer> scroll_;
    std::vector<std::shared_ptr<TracedRun>> shown_;
    std::string title_;
};

} // namespace twk
