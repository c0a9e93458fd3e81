// End-to-end support: worlds, xphost runs fed through a pipe, and what they printed and logged.
#include "tests/e2e/e2e_world.h"

#include "tests/e2e/e2e_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

// Builds world folders through the host's own --make-world, then runs the host on them with a
// script fed step by step while its log is watched. World::run supplies the feeding callback, and
// spawn calls it between starting the process and waiting for its exit. What comes back is a
// RunResult, which the text helpers further down split, count and search. Runs of one world share
// its Log.txt, so each run reads only from the size the file had before the host started.
extern char** environ;

namespace twk_e2e {

namespace {

// Bounds the wait for a log text: far beyond what a scan of the real lists needs.
constexpr int MAX_WAIT_ROUNDS = 2000;
// 2000 rounds of 10 ms give a step at least 20 seconds of sleeping before it fails.
constexpr auto WAIT_ROUND = std::chrono::milliseconds(10);
// The echo comes after the frames, so its text in standard output shows that the host has worked
// through this batch.
constexpr std::string_view WAIT_FRAMES = "frames 2\necho e2e-paced\n";
constexpr std::string_view PACED = "e2e-paced";
// How many waits' frames may be in the pipe before the host has run them: a slow host then runs
// a step's lines within a few frames of its wait, not after a backlog the wait piled up.
constexpr int WAITS_AHEAD = 2;

// A log that does not exist yet counts as empty, so the first run in a world reads it from the
// start.
std::uintmax_t size_or_zero(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// The file's bytes from `offset` on.
std::string read_from(const fs::path& file, std::uintmax_t offset) {
    // A file that cannot be opened gives an empty string, which lets the wait loop poll before the
    // host has created it.
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The output without the lines the waits had the host echo.
std::string without_paced_lines(std::string_view out) {
    // The match includes the bare '\n', so any '\r' has to be removed before this is called.
    const std::string line = std::string(PACED) + "\n";
    std::string kept;
    for (std::size_t at; (at = out.find(line)) != std::string_view::npos;) {
        kept.append(out.substr(0, at));
        out.remove_prefix(at + line.size());
    }
    return kept.append(out);
}

// False once the host has stopped reading (it is gone; its exit code tells why).
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // A pipe may take only part of the text; the loop goes on with the rest, and an
        // interrupted write is tried again.
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Runs `args` with standard input from a pipe that `feed` writes to, and standard output and
// error into files. Returns the exit code (128 + signal number for a killed process).
int spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
          const std::function<void(int)>& feed) {
    // A host that dies early must fail the test, not kill it through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int pipe_fds[2];
    // Close-on-exec keeps the write end out of the host. If it inherited that end, it would hold
    // its own input open and never see its end. The copy made onto standard input does not carry
    // the flag.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // The pointers borrow from `args`, which must stay unchanged until the process has started.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No PATH search is done here, so the first argument has to be a path to the program.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    // The parent's read end is already closed, so writing to a dead host fails instead of blocking
    // on a full pipe. The write end is closed before the wait below, because a host that reads its
    // script to the end would otherwise never exit.
    if (spawned == 0)
        feed(pipe_fds[1]);
    ::close(pipe_fds[1]);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A host killed by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::vector<std::string> RunResult::log_lines() const {
    return split_lines(log);
}

int RunResult::log_count(std::string_view text) const {
    return count_of(log, text);
}

std::ostream& operator<<(std::ostream& os, const RunResult& run) {
    return os << "exit code " << run.exit_code << "\n--- script\n"
              << run.script << "--- stdout\n"
              << run.out << "--- stderr\n"
              << run.err << "--- log\n"
              << run.log;
}

// `temp_` is declared before `dir_` in the class and so is built first, which this initializer
// relies on.
World::World(const fs::path& lists_dir, bool with_plugin) : dir_(temp_.path() / "world") {
    const HostProgram& host = HostProgram::get();
    std::vector<std::string> args{"--make-world", host.path(dir_)};
    if (!lists_dir.empty())
        args.insert(args.end(), {"--lists", host.path(lists_dir)});
    const fs::path out = temp_.path() / "make-world.txt";
    if (spawn(host.run(args), out, out, [](int) {}) != 0)
        ADD_FAILURE() << "xphost --make-world failed: " << twk_test::read_file(out);
    if (with_plugin)
        fs::copy(host.plugin_folder, dir_ / "Resources" / "plugins" / "Tarnwick",
                 fs::copy_options::recursive);
}

fs::path World::plugin_file() const {
    return dir_ / "Resources" / "plugins" / "Tarnwick" / HostProgram::get().platform /
           "Tarnwick.xpl";
}

void World::write_prefs(std::string_view json) const {
    twk_test::write_file(prefs_dir() / "tarnwick.json", json);
}

RunResult World::run(const std::vector<ScriptStep>& steps,
                     const std::vector<std::string>& args) const {
    const fs::path log_file = dir_ / "Log.txt";
    // Must be taken before the host starts, or the run's first log lines could be missed.
    const std::uintmax_t log_start = size_or_zero(log_file);
    const fs::path out = temp_.path() / "stdout.txt", err = temp_.path() / "stderr.txt";
    const HostProgram& host = HostProgram::get();
    std::vector<std::string> options{"--world", host.path(dir_), "--script",
                                     "-",       "--out",         host.path(out_dir())};
    options.insert(options.end(), args.begin(), args.end());

    RunResult result;
    result.exit_code = spawn(host.run(options), out, err, [&](int fd) {
        // Once a write fails, no more is sent and no wait loops, but later steps are still added
        // to the recorded script and their log texts still checked.
        bool reading = true;
        int waits_sent = 0;
        for (const ScriptStep& step : steps) {
            reading = reading && write_all(fd, step.lines);
            result.script += step.lines;
            if (step.wait_for.empty())
                continue;
            auto shown = [&] {
                return count_of(read_from(log_file, log_start), step.wait_for) >= step.occurrences;
            };
            for (int round = 0; reading && round < MAX_WAIT_ROUNDS && !shown(); ++round) {
                // Both counts span the whole run, not one step. With 3 batches sent and 1 echoed,
                // 2 are outstanding and this round only sleeps; after the second echo another is
                // sent.
                if (waits_sent - count_of(read_from(out, 0), PACED) < WAITS_AHEAD) {
                    reading = write_all(fd, WAIT_FRAMES);
                    ++waits_sent;
                }
                std::this_thread::sleep_for(WAIT_ROUND);
            }
            // The recorded script gets this note in place of the wait's frames, whose number
            // varies from run to run.
            result.script += "# frames until the log shows \"" + step.wait_for + "\" " +
                             std::to_string(step.occurrences) + " times\n";
            // Checked afresh after the loop, so text that arrived during the last sleep still
            // counts.
            if (!shown())
                ADD_FAILURE() << "the log never showed \"" << step.wait_for << "\" "
                              << step.occurrences << " times";
        }
    });
    // Line ends are made '\n' first, since the paced lines are matched with a bare '\n'.
    result.out = without_paced_lines(host.text(twk_test::read_file(out)));
    result.err = host.text(twk_test::read_file(err));
    result.log = host.text(read_from(log_file, log_start));
    return result;
}

std::vector<Bounds> listed_windows(const std::string& out, const std::string& prefix) {
    // The line `z 3 "Map" left 10 top 700 right 400 bottom 300 visible 1` gives {10, 700, 400,
    // 300}. The whole line must match, so windows with visible 0 drop out.
    static const std::regex LINE(
        R"re(z \d+ "(.*)" left (-?\d+) top (-?\d+) right (-?\d+) bottom (-?\d+) visible 1.*)re");
    std::vector<Bounds> found;
    for (const std::string& line : split_lines(out)) {
        std::smatch m;
        if (std::regex_match(line, m, LINE) && m[1].str().rfind(prefix, 0) == 0)
            found.push_back({std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
    }
    return found;
}

std::optional<Bounds> listed_window(const std::string& out, const std::string& prefix) {
    const std::vector<Bounds> found = listed_windows(out, prefix);
    if (found.empty())
        return std::nullopt;
    return found.back();
}

std::vector<ScriptStep> open_search(const std::string& term) {
    // The second step is sent only when the first one's wait has ended, so the search opens on a
    // finished scan.
    return {{"frames 2\n", SCAN_DONE},
            {"menu Tarnwick/Search...\nframes 2\ntype " + script_word(term) + "\nframes 3\n"}};
}

std::string click_in(const std::string& title, int dx, int dy) {
    return "click-in " + script_word(title) + " " + std::to_string(dx) + " " + std::to_string(dy) +
           "\nframes 2\n";
}

std::string one_found(const std::string& term) {
    return term + " (1)";
}

void keep_screenshots(const World& world, std::string_view prefix,
                      std::initializer_list<const char*> names) {
    const char* dir = std::getenv("TWK_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0')
        return;
    // Copy errors land here and are ignored: a missing screenshot neither throws nor fails the
    // test, and the remaining names are still tried.
    std::error_code ec;
    for (const char* name : names)
        fs::copy_file(world.out_dir() / name, fs::path(dir) / (std::string(prefix) + name),
                      fs::copy_options::overwrite_existing, ec);
}

std::vector<std::vector<std::string>> read_csv(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        // Starts with one cell, so an empty line gives a row holding one empty cell.
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // The doubled quote has to be tested before the single one, which would end the
            // quoting. The line `a,"b ""c"", d"` gives the cells `a` and `b "c", d`.
            if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
                cells.back() += line[++i];
            else if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                cells.emplace_back();
            else
                cells.back() += c;
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    // A final '\n' adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
    // "" and "b".
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

int count_of(std::string_view text, std::string_view part) {
    int n = 0;
    // Matches do not overlap: "aa" is found twice in "aaaa". `part` must not be empty, since the
    // search moves on by its length.
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++n;
    return n;
}

std::string script_word(std::string_view word) {
    std::string out = "\"";
    for (char c : word) {
        // The word say "hi" becomes "say \"hi\"", outer quotes included.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace twk_e2e
