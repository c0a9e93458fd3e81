// The web server's share of a frame while 50 socket clients each follow 1,000 datarefs that all
// change every frame, against the same frames with no client (the anchor, in the same run);
// every client's update rate and the memory before and after the loaded frames. The loaded and
// the idle part last TWK_BENCH_WEB_SECONDS each (10 by default; 60 for the long run).
#include "kolv/src/sim/xplm_scope.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/prefs.h"
#include "twkplugin/src/watch/freezes.h"
#include "twkplugin/src/watch/recorder.h"
#include "twkplugin/src/web/web_service.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
namespace beast = boost::beast;
namespace asio = boost::asio;

constexpr int CLIENTS = 50;
constexpr int SUBSCRIPTIONS = 1000;

int frames_to_run() {
    const char* seconds = std::getenv("TWK_BENCH_WEB_SECONDS");
    const int n = seconds ? std::atoi(seconds) : 0;
    return (n > 0 ? n : 10) * 60;
}
constexpr auto FRAME = std::chrono::microseconds(16'667);

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

std::uint16_t free_port() {
    asio::io_context ioc;
    asio::ip::tcp::acceptor acceptor(ioc, {asio::ip::address_v4::loopback(), 0});
    return acceptor.local_endpoint().port();
}

// One socket client: subscribes to every dataref, then counts the updates it reads.
void client(std::uint16_t port, std::atomic<int>& ready, std::atomic<long>& updates) {
    try {
        asio::io_context ioc;
        beast::websocket::stream<asio::ip::tcp::socket> ws(ioc);
        ws.next_layer().connect({asio::ip::address_v4::loopback(), port});
        ws.handshake("127.0.0.1:" + std::to_string(port), "/api/v2");
        std::string request =
            R"({"req_id":1,"type":"dataref_subscribe_values","params":{"datarefs":[)";
        for (int i = 1; i <= SUBSCRIPTIONS; ++i)
            request += (i > 1 ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
        request += "]}}";
        ws.write(asio::buffer(request));
        ++ready;
        beast::flat_buffer buffer;
        for (;;) {
            ws.read(buffer);
            if (beast::buffers_to_string(buffer.data()).find("dataref_update_values") !=
                std::string::npos)
                ++updates;
            buffer.consume(buffer.size());
        }
    } catch (const std::exception&) {
        // The server closed the socket: the run is over.
    }
}

void web_50_clients_1000_subscriptions(benchmark::State& state) {
    xphost::Host host(xphost::HostOptions::bare());
    kolv::sim::XplmScope sdk;
    std::vector<std::string> names;
    std::vector<XPLMDataRef> handles;
    for (int i = 0; i < SUBSCRIPTIONS; ++i) {
        names.push_back("bench/web/value_" + std::to_string(i));
        host.datarefs().define(names.back(), xphost::DataType::Float, true);
        handles.push_back(XPLMFindDataRef(names.back().c_str()));
    }
    auto refs = std::make_shared<twk::RefRecords>();
    refs->add(names, twk::RefSource::Xplane);
    twk::TWKPrefs prefs;
    prefs.web_access = true;
    prefs.web_port = free_port();
    for (auto _ : state) {
        twk::WebService service(refs, std::make_shared<twk::Freezes>(),
                                std::make_shared<twk::Recorder>(), std::filesystem::path());
        service.apply(prefs);
        double clock = 0.0;
        // Frames at 60 a second, every value new in each; the time of the service's part.
        const auto frames = [&](int n) {
            Clock::duration spent{};
            auto next = Clock::now();
            for (int f = 0; f < n; ++f) {
                clock += 1.0 / 60.0;
                for (std::size_t i = 0; i < handles.size(); ++i)
                    XPLMSetDataf(handles[i], static_cast<float>(clock + static_cast<double>(i)));
                const auto start = Clock::now();
                service.run_frame(clock);
                spent += Clock::now() - start;
                next += FRAME;
                std::this_thread::sleep_until(next);
            }
            return std::chrono::duration<double, std::milli>(spent).count() / n;
        };
        const int n = frames_to_run();
        const double idle_ms = frames(n);
        std::atomic<int> ready{0};
        std::vector<std::atomic<long>> updates(CLIENTS);
        std::vector<std::thread> clients;
        for (int c = 0; c < CLIENTS; ++c)
            clients.emplace_back(client, prefs.web_port, std::ref(ready), std::ref(updates[c]));
        while (ready < CLIENTS)
            frames(1);
        frames(60);
        const long kb_before = resident_kb();
        std::vector<long> updates_before(CLIENTS);
        for (int c = 0; c < CLIENTS; ++c)
            updates_before[c] = updates[c];
        // The memory halfway too: growth that goes on shows in both halves.
        const double loaded_first_ms = frames(n / 2);
        const long kb_half = resident_kb();
        const double loaded_ms = (loaded_first_ms + frames(n - n / 2)) / 2;
        std::vector<double> rates(CLIENTS);
        for (int c = 0; c < CLIENTS; ++c)
            rates[c] = static_cast<double>(updates[c] - updates_before[c]) / (n / 60.0);
        const long kb_after = resident_kb();
        service.stop();
        for (auto& t : clients)
            t.join();
        state.counters["idle_ms"] = idle_ms;
        state.counters["loaded_ms"] = loaded_ms;
        state.counters["extra_ms"] = loaded_ms - idle_ms;
        state.counters["ratio"] = idle_ms > 0 ? loaded_ms / idle_ms : 0;
        // Updates each client read a second (the server pushes ten): the slowest and the fastest.
        state.counters["min_updates_per_s"] = *std::min_element(rates.begin(), rates.end());
        state.counters["max_updates_per_s"] = *std::max_element(rates.begin(), rates.end());
        state.counters["rss_growth_first_half_kb"] = static_cast<double>(kb_half - kb_before);
        state.counters["rss_growth_second_half_kb"] = static_cast<double>(kb_after - kb_half);
    }
}
BENCHMARK(web_50_clients_1000_subscriptions)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
