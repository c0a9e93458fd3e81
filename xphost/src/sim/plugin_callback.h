// Calls into plug-in code from the UI side: as the owning plug-in, with nothing thrown past the
// host.
#pragma once

#include "xphost/src/host.h"

#include <exception>
#include <string>
#include <type_traits>

namespace xphost {

// Runs f as plug-in `owner` and returns its result; an exception escaping f is logged with
// `what` and `fallback` is returned, so one faulty callback never takes the frame down.
template <class R, class F>
R call_plugin(Host& host, XPLMPluginID owner, const char* what, R fallback, F&& f) {
    try {
        return host.call_as(owner, std::forward<F>(f));
    } catch (const std::exception& e) {
        host.log(std::string("xphost: ") + what + " threw: " + e.what());
    } catch (...) {
        host.log(std::string("xphost: ") + what + " threw");
    }
    return fallback;
}

template <class F> void call_plugin(Host& host, XPLMPluginID owner, const char* what, F&& f) {
    call_plugin(host, owner, what, 0, [&] {
        std::forward<F>(f)();
        return 0;
    });
}

} // namespace xphost
