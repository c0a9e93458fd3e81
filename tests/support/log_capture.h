// Captures the lines the plug-in code writes to the host log, for tests that run without a host.
#pragma once

#include <string>
#include <vector>

namespace twk_test {

// The log writer the memory simulator hands out: keeps the line.
void capture_log_line(const char* line);
// Every line written since the last clear, newline included.
std::vector<std::string> captured_log_lines();
void clear_captured_log();
// True when some captured line contains the text.
bool log_contains(const std::string& text);

} // namespace twk_test
