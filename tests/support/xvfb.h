// A private X server for a test: Xvfb on a display number it picks itself, and commands run
// against it (xclip).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace twk_test {

// Starts Xvfb on a free display and points DISPLAY at it; stops it again and gives DISPLAY back
// what it was (later hosts of the same process, a Windows one drawing through X, need it).
// Tests run in parallel, so each gets its own server.
class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start (the test has failed then).
    const std::string& display() const { return display_; }
    // Ends the server now, as when the user's display goes away; no other server takes its
    // number while this object lives.
    void stop();

private:
    int pid_ = -1;
    std::string display_;
    std::string held_lock_;
    // DISPLAY before this server, when it was set.
    std::optional<std::string> outer_display_;
};

struct CommandRun {
    int exit_code = -1; // -1 when it could not run or was killed at the time limit
    std::string out;
};

// Runs a program from PATH with `input` on its standard input and returns what it printed on
// standard output. Children it leaves behind (xclip -i serving its text) are not waited for.
CommandRun run_command(const std::vector<std::string>& args, const std::string& input = {},
                       std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace twk_test
