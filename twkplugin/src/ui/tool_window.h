// The tool-window contract: what every tool window is to the plug-in (TWKWindow), the one narrow
// view of the plug-in a tool window may use (ToolWindowHost), and the list of open windows with
// the per-frame pass they all share (ToolWindows).
#pragma once

#include "kolv/src/os/clipboard.h"
#include "kolv/src/xplane_ui/window.h"
#include "kolv/src/xplog.h"
#include "twkcommon/src/search/ref.h"
#include "twkcommon/src/search/searcher.h"
#include "twkplugin/src/prefs.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace twk {

class Freezes;
class RefRecords;

class TWKWindow {
public:
    virtual ~TWKWindow() = default;
    // The same Window for the tool window's whole life.
    virtual std::shared_ptr<kolv::Window> get_window() const = 0;
    // Refreshes the contents; called once per frame.
    virtual void update() = 0;
    // The layout to reopen at the next start; windows that are not reopened have none.
    virtual std::optional<TWKWindowPref> serialize() const { return std::nullopt; }
};

// Everything a tool window may reach of the plug-in. Windows hold it through a weak reference
// and do nothing once it is gone; tests give windows a host of their own.
class ToolWindowHost {
public:
    virtual ~ToolWindowHost() = default;
    // The collection of every known dataref and command.
    virtual std::shared_ptr<RefRecords> get_refs() const = 0;
    // A new details window for the record: a command window for a command, a dataref window
    // otherwise. Every call opens a new window.
    virtual void open_ref_window(const std::shared_ptr<RefRecord>& record) = 0;
    // The values held by freezes, run every frame by the plug-in; none where nothing runs them.
    virtual std::shared_ptr<Freezes> freezes() const { return nullptr; }
    // Adds the dataref to the recording and shows the recording window, with the reason when the
    // recording refused it.
    virtual void record(const std::shared_ptr<RefRecord>&) {}
    // Shows the code that uses the record in each plug-in language.
    virtual void open_code_window(const std::shared_ptr<RefRecord>&) {}
    // Adds the record's name to the watch list of the aircraft flown (the global one without an
    // aircraft) and shows that list.
    virtual void watch(const std::shared_ptr<RefRecord>&) {}
    // The clipboard that copy actions and text fields write to.
    virtual std::shared_ptr<kolv::Clipboard> clipboard() const { return kolv::current_clipboard(); }
    // The monotonic clock that record change times are measured on.
    virtual TimePoint now() const { return Clock::now(); }
    // How much of a search a window does in one frame; a longer one goes on in the next frames.
    virtual SearchBudget search_budget() const { return FRAME_SEARCH_BUDGET; }
    // Seconds on the frame clock that plots and freeze counts are timed on. It moves with the
    // simulator's frames, so their seconds are the simulator's, however fast frames are drawn.
    virtual double frame_clock() const {
        return std::chrono::duration<double>(now().time_since_epoch()).count();
    }
    // One line of the plug-in's log.
    virtual void log(kolv::LogLevel level, std::string_view message) const {
        if (kolv::log_enabled(level))
            kolv::log_write(level, message);
    }
};

// The host's clock, for lists whose rows glow after a change; the real one once it is gone.
inline std::function<TimePoint()> host_clock(std::weak_ptr<ToolWindowHost> host) {
    return [host = std::move(host)] {
        const auto owner = host.lock();
        return owner ? owner->now() : Clock::now();
    };
}

// The monitor the bounds (sized as restored_window_bounds sizes them) overlap most, or the
// first (the main one) when they overlap none; monitors must not be empty.
kolv::Rect monitor_of(kolv::Rect wanted, std::span<const kolv::Rect> monitors,
                      kolv::Size default_size);
// Where a window restored from a saved layout goes, given the desktop's bounds: the saved
// bounds where they are usable. A saved window of no size (or turned inside out) takes
// default_size at its saved top-left corner; one larger than the desktop is cut to it; one that
// lies partly or wholly off the desktop is moved onto it, with room above it for the host's
// title bar. The saved file may hold anything.
inline constexpr std::int32_t TITLE_BAR_ROOM = 30;
kolv::Rect restored_window_bounds(kolv::Rect saved, kolv::Rect desktop, kolv::Size default_size);
// The same on one monitor: the one the wanted bounds overlap most, or the first (the main one)
// when they overlap none. The desktop also spans the gaps between monitors, where nothing is
// shown; a window across a seam or in a gap is moved wholly onto one monitor. Whatever picks
// a window's place (a saved layout, a cascade) ends here.
kolv::Rect on_one_monitor(kolv::Rect wanted, std::span<const kolv::Rect> monitors,
                          kolv::Size default_size);

// Where a new window of `size` opens on `screen`. Opened from another window (`opener`): beside
// it, to its right where it fits, else to its left, else a step down from it, and a step further
// when the last window opened (`last`) lies there. Otherwise a step down and right of the
// window last used (`last`), starting again at the screen's top-left corner when the step would
// leave the screen; the first window is centred. Always wholly on the screen, with room for the
// title bar.
inline constexpr std::int32_t CASCADE_STEP = 30;
kolv::Rect new_window_bounds(kolv::Size size, kolv::Rect screen, std::optional<kolv::Rect> opener,
                             std::optional<kolv::Rect> last);

// The open tool windows in opening order, and the pass the frame driver runs over them.
class ToolWindows {
public:
    ToolWindows() = default;
    ToolWindows(const ToolWindows&) = delete;
    ToolWindows& operator=(const ToolWindows&) = delete;
    // Releases the windows in opening order.
    ~ToolWindows();

    // A window restored from a saved layout keeps its place.
    void add_restored(std::shared_ptr<TWKWindow> window);
    // A new window, placed by new_window_bounds: beside `opener` when it was opened from another
    // window, else by the window last used (the one in front at the last frame, else the last
    // one opened) and on its monitor; then in front.
    void add(std::shared_ptr<TWKWindow> window, const kolv::Window* opener = nullptr);
    // The open tool window in front of the others, the one the user acts in; null when none is.
    const kolv::Window* front() const;
    // Once per frame: every window's update, then the closed ones are dropped, then every
    // window's size check, then the layout of the ones whose layout changed. A window that
    // throws is logged and the others still run.
    void run_frame();
    void enter_vr();
    void exit_vr();
    // The layouts of the open windows that are reopened at start, in opening order.
    std::vector<TWKWindowPref> saved_layouts() const;
    void clear();

    const std::vector<std::shared_ptr<TWKWindow>>& list() const { return windows_; }

private:
    std::shared_ptr<kolv::Window> front_window() const;

    std::vector<std::shared_ptr<TWKWindow>> windows_;
    // The window in front at the last frame: the one the user last used. A new window is made in
    // front before it is placed, so it is taken before then.
    std::weak_ptr<kolv::Window> last_used_;
};

} // namespace twk
