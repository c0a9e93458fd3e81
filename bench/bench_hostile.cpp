// What hostile input costs against the same work without it, in one run: a frame of value reads
// with a peer array that claims 2^31 elements, and searches with as many terms as are allowed.
// Then the plug-in inside the stand-in host, each hostile case's longest frame (or its stop)
// against the same measure of an ordinary case: long arrays in dataref windows, a deep aircraft
// folder, a long saved search text, thousands of saved windows, and a pattern that runs into
// the engine's match limit on 100,000 peer datarefs.
#include "bench/bench_search.h"
#include "bench/bench_summary.h"
#include "tests/twkplugin/host/plugin_object.h"
#include "xphost/src/sim/plugins.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

double ms_since(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// A fresh world folder with the plug-in's preferences, a host on it with the plug-in linked in,
// and `prepare` run on the host before it starts.
class PluginWorld {
public:
    PluginWorld(const std::string& prefs_json, const std::function<void(xphost::Host&)>& prepare,
                const std::function<void(const fs::path&)>& make_files = {}) {
        std::string pattern = (fs::temp_directory_path() / "twk-hostile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir_ = pattern;
        fs::create_directories(dir_ / "Output" / "preferences");
        fs::create_directories(dir_ / "Resources" / "plugins");
        std::ofstream(dir_ / "Output" / "preferences" / "tarnwick.json") << prefs_json;
        if (make_files)
            make_files(dir_);
        xphost::HostOptions options;
        options.world_dir = dir_;
        options.load_world_plugins = false;
        host_ = std::make_unique<xphost::Host>(options);
        if (prepare)
            prepare(*host_);
        id_ = host_->plugins().add_in_process(
            (dir_ / "Tarnwick.xpl").string(),
            {XPluginStart, XPluginStop, XPluginEnable, XPluginDisable, XPluginReceiveMessage});
        host_->start();
    }
    ~PluginWorld() {
        host_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    xphost::Host& host() { return *host_; }
    XPLMPluginID id() const { return id_; }

    // The longest of `count` frames, with a millisecond between them for the scanner.
    double longest_frame_ms(int count, const std::function<void()>& each = {}) {
        double longest = 0;
        for (int i = 0; i < count; ++i) {
            const auto start = Steady::now();
            if (each)
                each();
            host_->run_frame();
            longest = std::max(longest, ms_since(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return longest;
    }
    // Frames until the log shows text (at most 20 s).
    void frames_until(std::string_view text) {
        const auto give_up = Steady::now() + std::chrono::seconds(20);
        while (!host_->log_contains(text) && Steady::now() < give_up) {
            host_->run_frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    fs::path dir_;
    std::unique_ptr<xphost::Host> host_;
    XPLMPluginID id_ = -1;
};

// The least of five runs of a measure: a longest frame also takes whatever else the machine
// did at the time, which only ever adds to it.
double least_of_5(const std::function<double()>& measure) {
    double least = measure();
    for (int run = 1; run < 5; ++run)
        least = std::min(least, measure());
    return least;
}

void print_case(const char* name, double ms, double anchor_ms, const char* note) {
    std::printf("case %s: %.3f ms, anchor %.3f ms, ratio %.2f (%s)\n", name, ms, anchor_ms,
                ms / anchor_ms, note);
}

constexpr const char* DEBUG_PREFS = R"({"debug_mode": false})";
constexpr int FRAMES = 120;
constexpr int WARM_UP_FRAMES = 10;

// Saved search windows, each on term.
std::string saved_windows(std::size_t count, const std::string& term, bool regex = false) {
    std::string windows;
    for (std::size_t i = 0; i < count; ++i)
        windows +=
            std::string(i == 0 ? "" : ",") + R"({"search_term": ")" + term + R"(", "pos_left": )" +
            std::to_string(10 + i % 40 * 5) +
            R"(, "pos_top": 700, "pos_right": 500, "pos_bottom": 300, "regex": )" +
            (regex ? "true" : "false") +
            R"(, "case_sensitive": false, "datarefs_commands": "all", "change_filter": "all"})";
    return R"({"debug_mode": false, "windows": [)" + windows + "]}";
}

// The longest frame with the saved windows open (the least of five runs): from the start, so as
// to take the frames that search the names the scan and the registry bring, or else once they
// are in and the windows are laid out.
double saved_windows_frame(const std::string& prefs,
                           const std::function<void(xphost::Host&)>& prepare = {},
                           bool from_start = false) {
    return least_of_5([&] {
        PluginWorld world(prefs, prepare);
        if (!from_start) {
            world.frames_until("Dataref registry: read");
            world.host().run_frames(WARM_UP_FRAMES);
        }
        return world.longest_frame_ms(FRAMES);
    });
}

// A dataref window of each name, opened from a plug-in object of its own beside the started one:
// the longest frame after the first few.
double array_windows_frame_once(const std::vector<std::string>& names,
                                const std::function<void(xphost::Host&)>& prepare) {
    PluginWorld world(DEBUG_PREFS, prepare);
    auto& host = world.host();
    auto plugin = host.call_as(world.id(), [] { return twk_test::make_plugin_object(); });
    host.call_as(world.id(), [&] {
        for (const std::string& name : names)
            plugin->open_ref_window(twk::RefRecord::make_dataref(name, twk::RefSource::Xplane));
    });
    const auto frame = [&] {
        host.call_as(world.id(), [&] { plugin->run_frame(host.frame_step()); });
    };
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        frame();
        host.run_frame();
    }
    const double longest = world.longest_frame_ms(FRAMES, frame);
    host.call_as(world.id(), [&] { plugin.reset(); });
    return longest;
}

// The same, the least of five runs.
double array_windows_frame(const std::vector<std::string>& names,
                           const std::function<void(xphost::Host&)>& prepare) {
    return least_of_5([&] { return array_windows_frame_once(names, prepare); });
}

// Stopping the plug-in while the scan of the user's aircraft runs.
double stop_during_aircraft_scan_ms(int depth) {
    const auto make = [depth](const fs::path& dir) {
        fs::path folder = dir / "Aircraft" / "Demo";
        fs::create_directories(folder);
        std::ofstream(folder / "Demo.acf") << "acf";
        folder /= "objects";
        for (int i = 0; i < depth; ++i) {
            fs::create_directory(folder);
            folder /= "d";
        }
        fs::create_directory(folder);
        std::ofstream(folder / "last.obj") << "obj";
    };
    PluginWorld world(R"({"debug_mode": true})", {}, make);
    world.host().plugins().send_message_from(0, world.id(), XPLM_MSG_PLANE_LOADED, nullptr);
    world.frames_until("Worker message received Aircraft");
    const auto start = Steady::now();
    world.host().stop();
    return ms_since(start);
}

void run_host_cases() {
    // Long arrays: the simulator's 3,200 joystick buttons and a peer's array claiming 2^31
    // elements, against a dataref window of a three-element array.
    const auto arrays = [](xphost::Host& host) {
        host.datarefs().define("sim/joystick/joystick_button_values", xphost::DataType::IntArray,
                               false, 3200);
        host.datarefs().define("test/three_ints", xphost::DataType::IntArray, false, 3);
        host.datarefs().define_accessor("peer/claims_everything", xplmType_FloatArray, false,
                                        twk_test::claims_largest_float_array(123456.0f));
    };
    const double array_anchor = array_windows_frame({"test/three_ints"}, arrays);
    print_case("array_window_3200",
               array_windows_frame({"sim/joystick/joystick_button_values"}, arrays), array_anchor,
               "longest frame; anchor: a window of a three-element array");
    print_case("array_window_2e31", array_windows_frame({"peer/claims_everything"}, arrays),
               array_anchor, "longest frame; anchor: a window of a three-element array");

    print_case("deep_aircraft_stop", least_of_5([] { return stop_during_aircraft_scan_ms(1900); }),
               least_of_5([] { return stop_during_aircraft_scan_ms(1); }),
               "stop during the scan of a 1,900-deep aircraft; "
               "anchor: the same stop with a flat one");

    const double term_anchor = saved_windows_frame(saved_windows(1, "sim/cockpit"));
    for (const std::size_t bytes : {std::size_t{1} << 20, std::size_t{10} << 20})
        print_case(bytes == (1u << 20) ? "saved_term_1MB" : "saved_term_10MB",
                   saved_windows_frame(saved_windows(1, "sim/cockpit " + std::string(bytes, 'x'))),
                   term_anchor,
                   "longest frame; anchor: the same saved window without the long term");

    const double windows_anchor =
        saved_windows_frame(saved_windows(twk::MAX_RESTORED_WINDOWS, "sim/cockpit"));
    for (const std::size_t count : {std::size_t{1000}, std::size_t{10000}})
        print_case(count == 1000 ? "saved_windows_1000" : "saved_windows_10000",
                   saved_windows_frame(saved_windows(count, "sim/cockpit")), windows_anchor,
                   "longest frame; anchor: 50 saved windows, as many as are restored");

    // 100,000 peer datarefs, on which the pattern runs into the match limit or not.
    const auto peers = [](bool hostile) {
        return [hostile](xphost::Host& host) {
            const XPLMPluginID peer = host.plugins().add_fake({"Peer", "/peer.xpl", "p.peer", ""});
            for (int i = 0; i < 100'000; ++i)
                host.datarefs().define_accessor("t/" + std::string(hostile ? 40 : 4, 'x') + "yz" +
                                                    std::to_string(i),
                                                xplmType_Int, false, {}, peer);
        };
    };
    const std::string pattern = saved_windows(1, "^t/(x+x+)+y$", true);
    print_case("regex_match_limit_100k", saved_windows_frame(pattern, peers(true), true),
               saved_windows_frame(pattern, peers(false), true),
               "longest frame; anchor: 100,000 peer names the pattern decides at once");
}

constexpr double FRAME = 1.0 / 60.0;

// The world's records, and the same with a peer dataref that claims the largest array there is.
struct Collections {
    twk::RefRecords plain;
    twk::RefRecords with_peer;

    Collections() {
        auto& w = twk_bench::world();
        w.host->datarefs().define_accessor("peer/huge", xplmType_FloatArray, false,
                                           twk_test::claims_largest_float_array(1.0f));
        plain.add(w.names, twk::RefSource::Xplane);
        with_peer.add(w.names, twk::RefSource::Xplane);
        const std::string peer[] = {"peer/huge"};
        with_peer.add(peer, twk::RefSource::UserMessage);
    }
};

Collections& collections() {
    static Collections c;
    return c;
}

void frame(benchmark::State& state, bool peer, float rate) {
    twk::RefRecords& refs = peer ? collections().with_peer : collections().plain;
    refs.set_update_rate(rate);
    double elapsed = 1000.0;
    int frame_number = 0;
    for (auto _ : state) {
        elapsed += FRAME;
        refs.update(twk::Clock::now(), elapsed, ++frame_number);
    }
}
BENCHMARK_CAPTURE(frame, every_frame, false, 0.0f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame, every_frame_with_2e31_peer, true, 0.0f)->Unit(benchmark::kMillisecond);

// A text of count copies of a term that every name matches.
std::string repeated(const std::string& term, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += term + " ";
    return text;
}

// Building a search and its result set over every record, for a text of `count` copies of a
// term that every name matches, so that each name is tested against every term.
void search(benchmark::State& state, const std::string& term, std::size_t count, bool regex) {
    const std::string text = repeated(term, count);
    auto& w = twk_bench::world();
    for (auto _ : state) {
        twk::SearchParams p;
        p.regex = regex;
        p.set_search_terms(text);
        benchmark::DoNotOptimize(twk::SearchResults::create(p, w.refs.get_sorted_refs())->len());
    }
}
BENCHMARK_CAPTURE(search, literal_one_term, std::string("/"), 1, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, literal_most_terms, std::string("/"), twk::MAX_SEARCH_TERMS, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, regex_one_term, std::string("/."), 1, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, regex_most_terms, std::string("/."), twk::MAX_REGEX_TERMS, true)
    ->Unit(benchmark::kMillisecond);

// The longest frame's share of a search, done as the search window does it, a frame's budget at
// a time; also how many frames it took.
std::pair<double, int> longest_search_step_ms(const std::string& text, bool regex) {
    auto& w = twk_bench::world();
    twk::SearchParams p;
    p.regex = regex;
    p.set_search_terms(text);
    auto start = Steady::now();
    const auto results =
        twk::SearchResults::start(p, w.refs.get_sorted_refs(), twk::FRAME_SEARCH_BUDGET);
    double longest = ms_since(start);
    int frames = 1;
    while (results->searching()) {
        start = Steady::now();
        results->step(twk::FRAME_SEARCH_BUDGET);
        longest = std::max(longest, ms_since(start));
        ++frames;
    }
    benchmark::DoNotOptimize(results->len());
    return {longest, frames};
}

// The work of one frame over the records: the update pass, and a search for text made at once.
double frame_work_ms(const std::string& search_text) {
    auto& w = twk_bench::world();
    static double elapsed = 5000.0;
    static int frame_number = 0;
    w.refs.set_update_rate(0.0f);
    const auto start = Steady::now();
    elapsed += FRAME;
    w.refs.update(twk::Clock::now(), elapsed, ++frame_number);
    if (!search_text.empty()) {
        twk::SearchParams p;
        p.set_search_terms(search_text);
        benchmark::DoNotOptimize(twk::SearchResults::create(p, w.refs.get_sorted_refs())->len());
    }
    return ms_since(start);
}

// Searches at the term limits over 100,000 records, in a frame's share at a time: the longest
// frame (the update pass and the longest share) against a normal one (the update pass and a
// search for one everyday term), and the longest share alone against the budget.
void run_sliced_search_cases() {
    const double update_ms = least_of_5([] { return frame_work_ms(""); });
    const double normal_ms = least_of_5([] { return frame_work_ms("cockpit"); });
    const double budget_ms =
        std::chrono::duration<double, std::milli>(*twk::FRAME_SEARCH_BUDGET.time).count();
    struct Case {
        const char* name;
        const char* share_name;
        std::string text;
        bool regex;
    };
    const Case cases[] = {
        {"sliced_search_256_terms_frame", "sliced_search_256_terms_share",
         repeated("/", twk::MAX_SEARCH_TERMS), false},
        {"sliced_search_32_regex_frame", "sliced_search_32_regex_share",
         repeated("/.", twk::MAX_REGEX_TERMS), true},
    };
    for (const Case& c : cases) {
        int frames = 0;
        const double share = least_of_5([&] {
            const auto [longest, count] = longest_search_step_ms(c.text, c.regex);
            frames = count;
            return longest;
        });
        print_case(c.name, update_ms + share, normal_ms,
                   "longest frame of update pass and search share; anchor: update pass and a "
                   "search for cockpit");
        print_case((std::string(c.name) + "_vs_update").c_str(), update_ms + share, update_ms,
                   "the same; anchor: the update pass alone");
        const std::string note =
            "the longest share of " + std::to_string(frames) + " frames; anchor: the frame budget";
        print_case(c.share_name, share, budget_ms, note.c_str());
    }
}

// The medians of a benchmark and its anchor, and their ratio.
void print_ratio(const twk_bench::SummaryReporter& reporter, const std::string& what,
                 const std::string& anchor) {
    const auto a = reporter.time_ms(what);
    const auto b = reporter.time_ms(anchor);
    if (a && b)
        std::printf("%s: %.3f ms against %s: %.3f ms, ratio %.2f\n", what.c_str(), *a,
                    anchor.c_str(), *b, *a / *b);
}

} // namespace

int main(int argc, char** argv) {
    // Each case has a host of its own, so they run before the shared world makes its host.
    run_host_cases();
    twk_bench::SummaryReporter reporter;
    reporter.run(argc, argv);
    print_ratio(reporter, "frame/every_frame_with_2e31_peer", "frame/every_frame");
    print_ratio(reporter, "search/literal_most_terms", "search/literal_one_term");
    print_ratio(reporter, "search/regex_most_terms", "search/regex_one_term");
    run_sliced_search_cases();
    return 0;
}
