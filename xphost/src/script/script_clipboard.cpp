// The script commands on the X11 clipboard, through xclip: the host itself serves no selection.
// The Windows host, run under Wine, starts the same xclip: what a plug-in puts on the Windows
// clipboard reaches X11 through Wine, and the script checks it there.
#include "xphost/src/script/script.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace xphost {

namespace {

using Args = const std::vector<std::string>&;
using Clock = std::chrono::steady_clock;

// Far beyond what xclip needs; a clipboard owner that never answers must not hang the script.
constexpr auto XCLIP_WAIT = std::chrono::seconds(2);

struct XclipRun {
    // Empty when xclip ran and exited 0; otherwise why not.
    std::string failure;
    std::string out;
};

#ifdef _WIN32
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Wine starts a Unix program like a Windows one, from its path on drive Z:, but hands back no
// handle to wait on and no exit code. So a shell runs xclip with its input and output in files
// under /tmp and, once xclip has returned, writes its exit code to a last file.
XclipRun run_xclip(std::vector<std::string> args, const std::string& input, bool capture) {
    static int runs = 0;
    const std::string stem =
        "/tmp/xphost-xclip-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
    const auto on_z = [](const std::string& unix_path) {
        std::string windows = "Z:" + unix_path;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return std::filesystem::path(windows);
    };
    const std::filesystem::path in = on_z(stem + ".in"), out = on_z(stem + ".out"),
                                err = on_z(stem + ".err"), done = on_z(stem + ".done");
    std::ofstream(in, std::ios::binary) << input;
    std::string shell_line = "xclip";
    for (const std::string& a : args)
        shell_line += " " + a;
    shell_line += " < " + stem + ".in > " + (capture ? stem + ".out" : "/dev/null") + " 2> " +
                  stem + ".err; echo $? > " + stem + ".done.part; mv " + stem + ".done.part " +
                  stem + ".done";
    std::wstring command = L"sh -c \"" + std::wstring(shell_line.begin(), shell_line.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
        return {"cannot run xclip through sh: a Windows host reaches them only under Wine", {}};
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);

    XclipRun run;
    const Clock::time_point deadline = Clock::now() + XCLIP_WAIT;
    std::error_code ec;
    while (!std::filesystem::exists(done, ec) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::string code = read_file(done);
    if (code.empty())
        run.failure = "xclip gave no answer within 2 s";
    else if (code != "0\n") {
        std::string why = read_file(err);
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
            why.pop_back();
        run.failure = "xclip failed: " + (why.empty() ? std::string("no message") : why);
    }
    run.out = read_file(out);
    for (const auto& file : {in, out, err, done})
        std::filesystem::remove(file, ec);
    return run;
}
#else
struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

std::string read_all(std::FILE* f) {
    std::string out;
    std::rewind(f);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        out.append(buffer, n);
    return out;
}

// Runs xclip with `args`, the input on its standard input, and its output captured when
// `capture` is set. `xclip -i` leaves a child behind that serves the text; it holds only files,
// so nothing here waits for it.
XclipRun run_xclip(std::vector<std::string> args, const std::string& input, bool capture) {
    File in(std::tmpfile()), err(std::tmpfile());
    if (!in || !err || std::fwrite(input.data(), 1, input.size(), in.get()) != input.size() ||
        std::fflush(in.get()) != 0)
        return {"cannot make xclip's temporary files", {}};
    std::rewind(in.get());
    int out_pipe[2] = {-1, -1};
    if (capture && ::pipe2(out_pipe, O_CLOEXEC) != 0)
        return {"cannot make a pipe for xclip", {}};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(in.get()), STDIN_FILENO);
    if (capture)
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), STDERR_FILENO);
    args.insert(args.begin(), "xclip");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (capture)
        ::close(out_pipe[1]);
    if (spawned != 0) {
        if (capture)
            ::close(out_pipe[0]);
        return {std::string("cannot run xclip (from the xclip package): ") + std::strerror(spawned),
                {}};
    }
    XclipRun run;
    const Clock::time_point deadline = Clock::now() + XCLIP_WAIT;
    bool late = false;
    if (capture) {
        pollfd fd{out_pipe[0], POLLIN, 0};
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                late = true;
                break;
            }
            if (::poll(&fd, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
                break;
            char buffer[4096];
            const ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                break;
            if (n > 0)
                run.out.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out_pipe[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (late || Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return {"xclip gave no answer within 2 s", {}};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string why = read_all(err.get());
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
            why.pop_back();
        run.failure = "xclip failed: " + (why.empty() ? std::string("no message") : why);
    }
    return run;
}

#endif

XclipRun read_clipboard() {
    return run_xclip({"-selection", "clipboard", "-o", "-t", "UTF8_STRING"}, "", true);
}

// False (after failing the script) when there is no display to reach.
bool have_display(const char* command, ScriptContext& ctx) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return true;
    ctx.fail(std::string(command) + " needs an X display, and DISPLAY is not set");
    return false;
}

std::string joined(Args args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i)
        out += (i ? " " : "") + args[i];
    return out;
}

} // namespace

void register_clipboard_script_commands() {
    register_script_command("clipboard-set", [](Host&, Args a, ScriptContext& ctx) {
        if (a.empty())
            return false;
        if (!have_display("clipboard-set", ctx))
            return true;
        const std::string text = joined(a);
        const XclipRun run = run_xclip({"-selection", "clipboard", "-i"}, text, false);
        if (!run.failure.empty()) {
            ctx.fail("clipboard-set: " + run.failure);
            return true;
        }
        // xclip may return before its child owns the selection: wait until the text is there.
        const Clock::time_point deadline = Clock::now() + XCLIP_WAIT;
        while (read_clipboard().out != text) {
            if (Clock::now() >= deadline) {
                ctx.fail("clipboard-set: the text did not reach the clipboard within 2 s");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    });
    register_script_command("expect-clipboard", [](Host&, Args a, ScriptContext& ctx) {
        if (a.empty())
            return false;
        if (!have_display("expect-clipboard", ctx))
            return true;
        const std::string want = joined(a);
        const XclipRun run = read_clipboard();
        if (!run.failure.empty())
            ctx.fail("expect-clipboard: " + run.failure);
        else if (run.out != want)
            ctx.fail("the clipboard holds \"" + run.out + "\", expected \"" + want + "\"");
        return true;
    });
}

} // namespace xphost
