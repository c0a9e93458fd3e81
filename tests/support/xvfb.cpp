// A private X server for a test, and commands run against it.
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace twk_test {

namespace {

using Clock = std::chrono::steady_clock;

// Spawns args[0] from PATH with the given descriptors as standard input and output (-1 keeps
// /dev/null); returns the pid or -1.
int spawn(const std::vector<std::string>& args, int in, int out, int extra_fd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (extra_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extra_fd, 3);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Reads from fd until a line end, end of file or the deadline; false at the deadline.
bool read_line(int fd, std::string& out, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return true;
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return true;
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        if (out.find('\n') != std::string::npos)
            return true;
    }
}

// Reads what is there without blocking; false at end of file.
bool drain(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && errno == EAGAIN;
    }
}

} // namespace

Xvfb::Xvfb() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for Xvfb";
        return;
    }
    // -displayfd: the server takes the first free display number and writes it to fd 3.
    pid_ = spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "320x240x24"}, -1,
                 -1, fds[1]);
    ::close(fds[1]);
    std::string number;
    if (pid_ > 0)
        read_line(fds[0], number, Clock::now() + std::chrono::seconds(20));
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (pid_ <= 0 || number.empty()) {
        ADD_FAILURE() << "Xvfb did not start (scripts/setup.sh installs it)";
        stop();
        return;
    }
    display_ = ":" + number;
    if (const char* outer = std::getenv("DISPLAY"))
        outer_display_ = outer;
    ::setenv("DISPLAY", display_.c_str(), 1);
}

Xvfb::~Xvfb() {
    stop();
    if (!display_.empty()) {
        if (outer_display_)
            ::setenv("DISPLAY", outer_display_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    if (!held_lock_.empty())
        ::unlink(held_lock_.c_str());
}

void Xvfb::stop() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A display that went away stays away: the number is held with a lock file of this process,
    // as X servers hold theirs, so that a server another test starts meanwhile cannot take it.
    if (display_.size() > 1) {
        const std::string lock = "/tmp/.X" + display_.substr(1) + "-lock";
        const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (fd >= 0) {
            char text[16];
            const int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
            const bool written = n > 0 && ::write(fd, text, static_cast<std::size_t>(n)) == n;
            ::close(fd);
            held_lock_ = lock;
            if (!written)
                ::unlink(lock.c_str());
        }
    }
}

CommandRun run_command(const std::vector<std::string>& args, const std::string& input,
                       std::chrono::milliseconds limit) {
    std::FILE* in = std::tmpfile();
    int out[2];
    if (!in || ::pipe2(out, O_CLOEXEC) != 0) {
        if (in)
            std::fclose(in);
        return {};
    }
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    std::rewind(in);
    const Clock::time_point deadline = Clock::now() + limit;
    const int pid = spawn(args, fileno(in), out[1]);
    ::close(out[1]);
    std::fclose(in);
    CommandRun run;
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    bool reaped = false, killed = false;
    // Until its output ends or the program itself exits, whichever comes first: a child it
    // left behind may hold the pipe open.
    while (pid > 0 && !reaped) {
        pollfd p{out[0], POLLIN, 0};
        ::poll(&p, 1, 10);
        if (!drain(out[0], run.out))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        reaped = ::waitpid(pid, &status, WNOHANG) == pid;
        if (reaped) {
            drain(out[0], run.out);
        } else if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            killed = reaped = true;
        }
    }
    if (pid > 0 && !killed && WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    ::close(out[0]);
    return run;
}

} // namespace twk_test
