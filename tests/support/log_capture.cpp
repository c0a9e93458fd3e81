// A stand-in XPLMDebugString that records lines instead of writing a host log.
#include "tests/support/log_capture.h"

#include "xplm/xplm.h"

#include <mutex>

namespace {
std::mutex LOCK;
std::vector<std::string> LINES;
} // namespace

XPLM_API void XPLMDebugString(const char* inString) {
    std::lock_guard guard(LOCK);
    LINES.emplace_back(inString != nullptr ? inString : "");
}

namespace twk_test {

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
