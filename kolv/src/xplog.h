// The log: level-filtered lines to the host's log through one process-wide sink.
#pragma once

#include "kolv/src/sim/services.h"
#include "kolv/src/util/path_text.h"

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

namespace kolv {

enum class LogLevel : int { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// The most detailed level written; read by every log call on any thread.
extern std::atomic<int> LOG_LEVEL_FILTER;

inline void set_log_level(LogLevel level) {
    LOG_LEVEL_FILTER.store(static_cast<int>(level), std::memory_order_relaxed);
}
inline bool log_enabled(LogLevel level) {
    return static_cast<int>(level) <= LOG_LEVEL_FILTER.load(std::memory_order_relaxed);
}

const char* log_level_name(LogLevel level);

// Installs the sink with its prefix and the simulator's log writer (once per process) and sets
// the filter to trace.
void init_xplog(std::string prefix, sim::LogWriter write);

// Writes one line through the installed sink, unfiltered; callers use the TWK_* macros.
void log_write(LogLevel level, std::string_view message);

// One line to the process's standard output, for the few messages that go there rather than to
// the host log; written at once, so lines from two threads never mix.
void print_line(std::string_view line);

// The line the sink hands to the host for a message (prefix, level, message, newline).
std::string format_log_line(std::string_view prefix, LogLevel level, std::string_view message);

namespace detail {
inline void append(std::ostringstream& os, const std::filesystem::path& p) {
    os << utf8_from_path(p);
}
inline void append(std::ostringstream& os, bool b) {
    os << (b ? "true" : "false");
}
template <class T> void append(std::ostringstream& os, const T& v) {
    os << v;
}
} // namespace detail

template <class... A> std::string concat(const A&... parts) {
    std::ostringstream os;
    (detail::append(os, parts), ...);
    return os.str();
}

} // namespace kolv

// The level is tested before anything is formatted.
#define TWK_LOG(level, ...)                                                                        \
    do {                                                                                           \
        if (::kolv::log_enabled(level))                                                            \
            ::kolv::log_write(level, ::kolv::concat(__VA_ARGS__));                                 \
    } while (0)
#define TWK_ERROR(...) TWK_LOG(::kolv::LogLevel::Error, __VA_ARGS__)
#define TWK_WARN(...) TWK_LOG(::kolv::LogLevel::Warn, __VA_ARGS__)
#define TWK_INFO(...) TWK_LOG(::kolv::LogLevel::Info, __VA_ARGS__)
#define TWK_DEBUG(...) TWK_LOG(::kolv::LogLevel::Debug, __VA_ARGS__)
#define TWK_TRACE(...) TWK_LOG(::kolv::LogLevel::Trace, __VA_ARGS__)
