// The SDK's utility calls that work on files, symbols and the camera, with the simulator's
// semantics, and the one-time note of calls that answer neutrally.
#include "xphost/src/sim/utilities.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/flight_loops.h"
#include "xphost/src/sim/library.h"
#include "xphost/src/sim/plugin_callback.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace xphost {

// Splits paths, lists folders, looks up symbols, answers unsupported calls neutrally and tracks
// who controls the camera. NeutralCalls logs each function once and reports an object load as
// failed from a flight loop instead of inside the request. Camera holds at most one controller,
// which run_frame asks for a position until it is released, replaced or returns 0. Camera
// callbacks may call back into the same object, so its state is copied or cleared before a call
// and checked again after it.
char* extract_file_and_path(char* full_path) {
    if (!full_path)
        return nullptr;
    // Cuts the caller's buffer at the last slash: "a/b/c.txt" becomes "a/b" and the result points
    // at "c.txt". Without a slash the buffer is unchanged and returned whole.
    char* slash = std::strrchr(full_path, '/');
    if (!slash)
        return full_path;
    *slash = '\0';
    return slash + 1;
}

int get_directory_contents(const char* folder, int first, char* names, int names_size,
                           char** indices, int index_count, int* total, int* returned) {
    std::vector<std::string> found;
    std::error_code ec;
    bool readable = folder != nullptr;
    if (readable) {
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec))
            found.push_back(it->path().filename().string());
        readable = !ec;
    }
    // Directory iteration has no fixed order; sorting lets a caller page through an unchanged
    // folder with `first` without gaps or repeats.
    std::sort(found.begin(), found.end());
    if (total)
        *total = static_cast<int>(found.size());
    int count = 0;
    size_t used = 0;
    const size_t start = static_cast<size_t>(std::max(first, 0));
    size_t next = start;
    for (; readable && names && next < found.size(); ++next) {
        const std::string& name = found[next];
        // Names are packed with their NULs and never cut. With 8 bytes, "abc" takes 4 and "defg"
        // would need 5 more, so copying stops after one name.
        if (used + name.size() + 1 > static_cast<size_t>(std::max(names_size, 0)) ||
            (indices && count >= index_count))
            break;
        std::memcpy(names + used, name.c_str(), name.size() + 1);
        if (indices)
            indices[count] = names + used;
        used += name.size() + 1;
        ++count;
    }
    if (returned)
        *returned = count;
    // Gives 1 only when the listing reached its end, so 0 can mean an unreadable folder or names
    // still to fetch. A `first` beyond the last entry gives 1 with none returned.
    return readable && next >= found.size() ? 1 : 0;
}

void* find_symbol(const char* name) {
    if (!name || std::strncmp(name, "XPLM", 4) != 0)
        return nullptr;
    return host_symbol(name);
}

// ---- Neutral answers ----

struct NeutralCalls::PendingLoad {
    Host* host = nullptr;
    XPLMObjectLoaded_f callback = nullptr;
    void* refcon = nullptr;
    XPLMFlightLoopID loop = nullptr;
    bool done = false;
};

namespace {
float report_failed_load(float, float, int, void* refcon) {
    auto* load = static_cast<NeutralCalls::PendingLoad*>(refcon);
    if (!load->done) {
        load->done = true;
        load->callback(nullptr, load->refcon);
        load->host->flight_loops().destroy(load->loop);
    }
    return 0.0f;
}
} // namespace

NeutralCalls::NeutralCalls(Host& host) : host_(host) {}
NeutralCalls::~NeutralCalls() = default;

void NeutralCalls::note(std::string_view function, std::string_view what) {
    // Only the first insertion succeeds, so a function is logged once even if later calls pass a
    // different `what`.
    if (noted_.insert(std::string(function)).second)
        host_.log("xphost: " + std::string(function) + " answers neutrally: this host has no " +
                  std::string(what));
}

bool NeutralCalls::noted(std::string_view function) const {
    return noted_.find(function) != noted_.end();
}

void NeutralCalls::fail_object_load(XPLMObjectLoaded_f callback, void* refcon) {
    std::erase_if(
        loads_, [this](const auto& l) { return l->done || !host_.flight_loops().exists(l->loop); });
    if (!callback)
        return;
    auto load = std::make_unique<PendingLoad>();
    load->host = &host_;
    load->callback = callback;
    load->refcon = refcon;
    XPLMCreateFlightLoop_t params{sizeof(XPLMCreateFlightLoop_t),
                                  xplm_FlightLoop_Phase_BeforeFlightModel, report_failed_load,
                                  load.get()};
    load->loop = host_.flight_loops().create(&params);
    // A negative interval counts loops, so -1 asks for the next one and the requester gets its
    // answer after this call has returned.
    host_.flight_loops().schedule(load->loop, -1.0f, 1);
    loads_.push_back(std::move(load));
}

// ---- Camera ----

Camera::Camera(Host& host) : host_(host) {}

void Camera::control(XPLMCameraControlDuration duration, XPLMCameraControl_f callback,
                     void* refcon) {
    // The old controller must be dismissed before the new one is stored, because lose_control
    // clears the same fields.
    if (callback_)
        lose_control();
    callback_ = callback;
    refcon_ = refcon;
    owner_ = host_.current_plugin();
    duration_ = callback ? duration : 0;
}

void Camera::release() {
    callback_ = nullptr;
    owner_ = XPLM_NO_PLUGIN_ID;
    duration_ = 0;
}

void Camera::lose_control() {
    // Copied first because release() clears the callback and owner; the camera is already free
    // when the old controller hears of its loss.
    auto callback = callback_;
    void* refcon = refcon_;
    auto owner = owner_;
    release();
    call_plugin(host_, owner, "camera callback", [&] { callback(nullptr, 1, refcon); });
}

int Camera::is_controlled(XPLMCameraControlDuration* duration) const {
    if (duration)
        *duration = duration_;
    return callback_ ? 1 : 0;
}

void Camera::read_position(XPLMCameraPosition_t* out) const {
    if (out)
        *out = position_;
}

void Camera::run_frame() {
    if (!callback_)
        return;
    auto callback = callback_;
    // The callback fills a copy, so its position can still be discarded.
    XPLMCameraPosition_t next = position_;
    const int keep = call_plugin(host_, owner_, "camera callback", 0,
                                 [&] { return callback(&next, 0, refcon_); });
    // The callback may have released the camera or handed it over; its position and return value
    // then no longer count.
    if (callback_ != callback)
        return;
    // Taken before the return value is examined, so a controller that returns 0 still sets its
    // last position.
    position_ = next;
    if (!keep)
        release();
}

int Camera::drop_plugin(XPLMPluginID id) {
    if (owner_ != id || !callback_)
        return 0;
    // Releases quietly: unlike lose_control, this does not call the plug-in being dropped.
    release();
    return 1;
}

} // namespace xphost
