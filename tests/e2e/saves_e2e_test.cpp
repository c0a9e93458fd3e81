// The built plug-in across many reloads in one host process, and a host whose output pipe closes.
#include "tests/e2e/e2e_world.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using twk_e2e::RunResult;
using twk_e2e::SCAN_DONE;
using twk_e2e::ScriptStep;
using twk_e2e::World;
namespace fs = std::filesystem;

struct Resources {
    long rss_kb = 0;
    long fds = 0;
};

// The figures of every "print-resources" line of a run, in order.
std::vector<Resources> resources_of(const RunResult& run) {
    std::vector<Resources> out;
    for (const std::string& line : twk_e2e::split_lines(run.out)) {
        std::istringstream words(line);
        std::string tag, rss, fds;
        Resources r;
        if (words >> tag >> rss >> r.rss_kb >> fds >> r.fds && tag == "resources:")
            out.push_back(r);
    }
    return out;
}

std::string reloads(int count) {
    std::string script;
    for (int i = 0; i < count; ++i)
        script += "reload-plugins\nframes 3\n";
    return script;
}

// What 50 reloads (after 10 that warm the allocator and the host up) add to the process.
Resources growth_over_reloads(bool with_plugin) {
    const World world({}, with_plugin);
    // Debug mode off: the host keeps every log line in memory, and those are not the plug-in's.
    world.write_prefs(R"({"debug_mode": false, "auto_reload_plugins": false})");
    // Each start's scan runs to its end before the next reload: a scan still reading holds its
    // file open, which a count taken meanwhile would see.
    std::vector<ScriptStep> steps;
    int starts = 0;
    const auto start = [&](const std::string& lines) {
        steps.push_back({lines});
        if (with_plugin)
            steps.push_back({"", "Dataref registry: read ", ++starts});
    };
    start("frames 3\n");
    for (int i = 0; i < 60; ++i) {
        if (i == 10)
            steps.push_back({"print-resources\n"});
        start(reloads(1));
    }
    steps.push_back({"print-resources\n"});
    const RunResult run = world.run(steps);
    EXPECT_EQ(run.exit_code, 0) << run;
    const std::vector<Resources> seen = resources_of(run);
    if (seen.size() != 2) {
        ADD_FAILURE() << run;
        return {};
    }
    if (with_plugin) {
        EXPECT_EQ(run.log_count("Tarnwick:INFO - Version "), 61) << run;
        EXPECT_EQ(run.log_count("left behind at unload"), 0) << run;
    }
    return {seen[1].rss_kb - seen[0].rss_kb, seen[1].fds - seen[0].fds};
}

TEST(Saves, ReloadsLeaveMemoryAndDescriptorsFlat) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed memory back in its quarantine: resident memory says nothing here.
    GTEST_SKIP() << "resident memory is not measurable under AddressSanitizer";
#endif
    const Resources with = growth_over_reloads(true);
    const Resources without = growth_over_reloads(false);
    std::cout << "50 reloads: anonymous RSS +" << with.rss_kb << " KB with the plug-in, +"
              << without.rss_kb << " KB without; descriptors +" << with.fds << " / +" << without.fds
              << "\n";
    // The leak this guards against was about 420 KB a reload (21 MB here); allocator noise is
    // well under 2 MB.
    EXPECT_LT(with.rss_kb - without.rss_kb, 2048);
    EXPECT_EQ(with.fds, without.fds);
}

// Runs bin/xphost on the world with its standard output a pipe nobody reads any more.
int run_with_closed_output(const World& world, const fs::path& script) {
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const std::string bin = (fs::path(TWK_BINARY_DIR) / "bin" / "xphost").string();
    const std::string world_dir = world.dir().string(), script_file = script.string(),
                      out = world.out_dir().string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // As a shell would start it: whatever the test runner ignores is not inherited.
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const char* argv[] = {bin.c_str(),         "--world", world_dir.c_str(), "--script",
                              script_file.c_str(), "--out",   out.c_str(),       nullptr};
        ::execv(bin.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[0]);
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(Saves, AClosedOutputPipeDoesNotKillTheHostBeforeThePluginsSave) {
    const World world;
    twk_test::TempDir temp;
    // Far more output than a pipe buffer holds, so the host writes while it runs.
    std::string script = "frames 3\n";
    for (int i = 0; i < 5000; ++i)
        script += "get sim/time/total_running_time_sec\n";
    const fs::path file = temp.write("run.script", script + "frames 3\n");
    const int status = run_with_closed_output(world, file);
    EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
    EXPECT_TRUE(fs::exists(world.prefs_dir() / "tarnwick.json"));
    EXPECT_TRUE(fs::exists(world.prefs_dir() / "twk_last_run_datarefs.txt"));
    EXPECT_TRUE(fs::exists(world.prefs_dir() / "twk_last_run_commandrefs.txt"));
}

} // namespace
