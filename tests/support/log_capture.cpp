// A log writer that records lines instead of writing a host log.
#include "tests/support/log_capture.h"

#include <mutex>

namespace {
std::mutex LOCK;
std::vector<std::string> LINES;
} // namespace

namespace twk_test {

void capture_log_line(const char* line) {
    std::lock_guard guard(LOCK);
    LINES.emplace_back(line != nullptr ? line : "");
}

std::vector<std::string> captured_log_lines() {
    std::lock_guard guard(LOCK);
    return LINES;
}

void clear_captured_log() {
    std::lock_guard guard(LOCK);
    LINES.clear();
}

bool log_contains(const std::string& text) {
    std::lock_guard guard(LOCK);
    for (const auto& line : LINES)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace twk_test
