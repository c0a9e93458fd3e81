// The host-log sink: one per process, prefix and level name, one write to the host log a line.
#include "kolv/src/xplog.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace kolv {

// Log calls that pass the filter build a line from prefix, level and message and hand it to the
// host's writer through a sink found by an atomic pointer. The first init_xplog call creates that
// sink, and later calls keep it. The filter starts at 0, below Error (1), so the macros write
// nothing until init_xplog raises it.
std::atomic<int> LOG_LEVEL_FILTER{0};

namespace {

class XPLogInternal {
public:
    XPLogInternal(std::string prefix, sim::LogWriter write)
        : prefix_(std::move(prefix)), write_(write) {}
    bool enabled() const { return true; }
    void log(LogLevel level, std::string_view message) const {
        const std::string line = format_log_line(prefix_, level, message);
        write_(line.c_str());
    }
    void flush() const {}

private:
    std::string prefix_;
    sim::LogWriter write_;
};

std::once_flag SINK_ONCE;
std::unique_ptr<const XPLogInternal> SINK_STORAGE;
// Published only after SINK_STORAGE owns the finished object, so loggers read it without a lock.
std::atomic<const XPLogInternal*> SINK{nullptr};

} // namespace

const char* log_level_name(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "ERROR";
    case LogLevel::Warn:
        return "WARN";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Trace:
        return "TRACE";
    }
    // Reached only by a value outside the enum.
    return "TRACE";
}

std::string format_log_line(std::string_view prefix, LogLevel level, std::string_view message) {
    std::string line;
    // 16 covers the fixed parts: at most 1 + 5 + 3 + 1 = 10 characters.
    line.reserve(prefix.size() + message.size() + 16);
    line.append(prefix).append(":").append(log_level_name(level)).append(" - ");
    line.append(message).append("\n");
    // The sink passes a C string, which an inner NUL would cut short, newline included; the whole
    // line is replaced instead.
    if (line.find('\0') != std::string::npos)
        return "[xplm] Invalid debug message\n";
    return line;
}

void init_xplog(std::string prefix, sim::LogWriter write) {
    bool installed = false;
    std::call_once(SINK_ONCE, [&] {
        SINK_STORAGE = std::make_unique<const XPLogInternal>(std::move(prefix), write);
        SINK.store(SINK_STORAGE.get(), std::memory_order_release);
        installed = true;
    });
    // Runs on repeated calls too, and before the trace below, which the filter could otherwise
    // drop.
    set_log_level(LogLevel::Trace);
    if (!installed)
        TWK_TRACE("Failed to set logger; perhaps we already have one? Reason: ",
                  "a log sink is already installed in this process");
}

void log_write(LogLevel level, std::string_view message) {
    // Acquire pairs with the release store in init_xplog; before that store the message is
    // dropped.
    const XPLogInternal* sink = SINK.load(std::memory_order_acquire);
    if (sink != nullptr && sink->enabled())
        sink->log(level, message);
}

void print_line(std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace kolv
