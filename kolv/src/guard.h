// The one wrapper around everything the host calls into, and the check that SDK calls stay on the
// simulator's main thread.
#pragma once

#include <type_traits>
#include <utility>

namespace kolv {

// Makes the calling thread the simulator's main thread (at XPluginStart).
void note_main_thread() noexcept;

// Debug builds stop when an SDK call is made off the main thread once it is known; the scanner
// and file watcher threads must never make one.
#if defined(NDEBUG)
inline void assert_main_thread() noexcept {}
#else
void assert_main_thread() noexcept;
#endif

// The text of an exception caught as current, or null when it is not a std::exception.
const char* current_exception_text() noexcept;

// Logs at error level that something escaped `where`; never throws.
void log_escaped(const char* where, const char* text) noexcept;

// Runs body and returns what it returns. Anything thrown is handed to on_error with its text
// (null for an exception that is not a std::exception), whose result is returned instead.
template <class F, class E> auto guarded_or(F&& body, E&& on_error) noexcept -> decltype(body()) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        const char* text = current_exception_text();
        try {
            return std::forward<E>(on_error)(text);
        } catch (...) {
            log_escaped("an error handler", current_exception_text());
        }
    }
    if constexpr (!std::is_void_v<decltype(body())>)
        return decltype(body()){};
}

// For a callback from the host: runs body; anything thrown is logged once with the callback's
// name and the callback's safe value is returned.
template <class R, class F> R guarded(const char* where, R safe, F&& body) noexcept {
    assert_main_thread();
    return guarded_or(std::forward<F>(body), [&](const char* text) {
        log_escaped(where, text);
        return safe;
    });
}
template <class F> void guarded(const char* where, F&& body) noexcept {
    assert_main_thread();
    guarded_or(std::forward<F>(body), [&](const char* text) { log_escaped(where, text); });
}

} // namespace kolv
