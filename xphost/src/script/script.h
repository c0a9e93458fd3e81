// The host's script language: one command a line, with a registry other host files add to.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace xphost {

class Host;

// What a running script command may use: where to print, where to put files, and how to fail.
class ScriptContext {
public:
    ScriptContext(std::ostream& out, std::filesystem::path out_dir)
        : out_(out), out_dir_(std::move(out_dir)) {}

    // Printed output of commands such as `get`.
    std::ostream& out() { return out_; }
    // Folder for files a script writes (--out); relative names resolve against it.
    const std::filesystem::path& out_dir() const { return out_dir_; }
    std::filesystem::path out_path(const std::string& name) const;

    // Records a failed expectation (the run exits non-zero) and prints it with the line number.
    void fail(const std::string& message);
    int failures() const { return failures_; }
    void set_line_number(int line) { line_number_ = line; }
    // A command asks the runner to stop after it (`quit`).
    void request_quit() { quit_ = true; }
    bool quit_requested() const { return quit_; }

private:
    std::ostream& out_;
    std::filesystem::path out_dir_;
    int failures_ = 0;
    int line_number_ = 0;
    bool quit_ = false;
};

// A command returns false when its arguments are unusable; the runner reports the usage error
// as a failure. Expectations that do not hold are reported with ScriptContext::fail.
using ScriptCommand =
    std::function<bool(Host& host, const std::vector<std::string>& args, ScriptContext& ctx)>;

// Adds or replaces a command (process-wide; the name is the first word of a line).
void register_script_command(std::string name, ScriptCommand command);
// The names of the commands registered so far, sorted.
std::vector<std::string> script_command_names();

// Defined by the window and menu side of the host: registers its commands.
void register_ui_script_commands();

// clipboard-set TEXT and expect-clipboard TEXT, on the X11 CLIPBOARD selection through xclip.
void register_clipboard_script_commands();

// Splits a line into words on blanks; double quotes group words ("a b"), \" and \\ escape.
std::vector<std::string> split_script_line(const std::string& line);

// Runs every line (blank lines and lines starting with # are skipped) until the end or `quit`.
// Returns true when every command ran and every expectation held.
bool run_script(Host& host, std::istream& script, ScriptContext& ctx);

} // namespace xphost
