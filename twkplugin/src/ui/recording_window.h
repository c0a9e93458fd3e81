// RecordingWindow: the recorded datarefs with their current values, the rate, Start/Stop, and
// where the recording goes and how far it got.
#pragma once

#include "kolv/src/xplane_ui/widgets/multi_state_button.h"
#include "twkplugin/src/ui/ref_text.h"
#include "twkplugin/src/ui/tool_window.h"
#include "twkplugin/src/watch/recorder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

// The action of a "Record" button: the record joins the host's recording. Deferred, as the
// recording window may open while the button's window handles the click.
std::function<kolv::UIHandlerResponse(bool)>
record_button_action(std::weak_ptr<ToolWindowHost> host, std::shared_ptr<RefRecord> record);

class RecordingWindow final : public TWKWindow {
public:
    // Lines of recorded names shown; the rest are counted.
    static constexpr std::size_t MAX_LISTED = 30;
    // A message or an error takes at most this many lines of the status text.
    static constexpr std::size_t MAX_MESSAGE_LINES = 4;

    // Recordings go into folder, each in a file named for the local time it started.
    static std::shared_ptr<RecordingWindow> create(std::weak_ptr<Recorder> recorder,
                                                   std::filesystem::path folder);

    std::shared_ptr<kolv::Window> get_window() const override { return window_; }
    void update() override;

    // A line above the status, such as why a dataref was not added; cleared by the next action.
    void set_message(std::string message) { message_ = std::move(message); }
    void toggle_recording(bool on);

    // The listed datarefs with their values, a line each.
    std::string list_text() const;
    const std::string& status_text() const { return status_text_.text(); }
    const std::shared_ptr<kolv::MultiStateButtonWidget<bool>>& start_button() const {
        return start_button_;
    }

private:
    RecordingWindow(std::weak_ptr<Recorder> recorder, std::filesystem::path folder);
    // The rows of the recorded datarefs, each with its "Remove" button, made again when the
    // columns changed.
    void show_columns(const std::vector<std::shared_ptr<RefRecord>>& columns);
    // Closing the window ends the recording: nothing would show that a file is still written.
    void stop_if_closed(Recorder& recorder);

    std::shared_ptr<kolv::Window> window_;
    std::weak_ptr<Recorder> recorder_;
    std::filesystem::path folder_;
    std::shared_ptr<kolv::SingleAxisLayoutContainer> rows_;
    std::vector<std::shared_ptr<RefRecord>> listed_;
    std::vector<LiveText> row_texts_;
    LiveText more_text_;
    LiveText status_text_;
    std::shared_ptr<kolv::MultiStateButtonWidget<float>> rate_button_;
    std::shared_ptr<kolv::MultiStateButtonWidget<bool>> start_button_;
    std::string message_;
};

} // namespace twk
