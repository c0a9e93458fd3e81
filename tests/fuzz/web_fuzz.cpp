// Fuzz target: what a client sends the web server. The input's first byte picks a REST request
// (method, target line, body) or a socket message for the API over datarefs of every kind, or a
// request's header fields for the access rules; nothing may crash, and every JSON reply parses.
#include "kolv/src/sim/xplm_scope.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/watch/freezes.h"
#include "twkplugin/src/watch/recorder.h"
#include "twkplugin/src/web/web_api.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Members are destroyed in reverse order, so the server goes first and the host last, after the
// API and the SDK scope that were set up on top of it.
struct World {
    xphost::Host host{xphost::HostOptions::bare()};
    kolv::sim::XplmScope sdk;
    std::shared_ptr<twk::RefRecords> refs = std::make_shared<twk::RefRecords>();
    std::unique_ptr<twk::WebApi> api;
    std::unique_ptr<twkweb::Server> server;

    World() {
        auto& d = host.datarefs();
        d.define("f", xphost::DataType::Float, true);
        d.define("d", xphost::DataType::Double, false);
        d.define("i", xphost::DataType::Int, true);
        d.define("fa", xphost::DataType::FloatArray, true, 8);
        d.define("ia", xphost::DataType::IntArray, true, 4);
        d.define("b", xphost::DataType::Bytes, true, 16);
        host.commands().create("c", "a command");
        // These names repeat the definitions above by hand. A dataref or command added there but
        // not here stays out of the records handed to the API.
        const std::vector<std::string> names{"f", "d", "i", "fa", "ia", "b", "c"};
        refs->add(names, twk::RefSource::Xplane);
        api = std::make_unique<twk::WebApi>(refs, std::make_shared<twk::Freezes>(),
                                            std::make_shared<twk::Recorder>(),
                                            std::filesystem::temp_directory_path() / "web_fuzz");
        api->set_mcp(true);
        twkweb::ServerConfig config;
        // The socket case dereferences the server without a check, so a failed start has to end
        // the run here.
        auto started = twkweb::Server::start(config);
        if (!started)
            std::abort();
        server = std::move(started.value());
    }
};

// Cuts the first line off the text and returns it without its newline: "GET\nx" gives "GET" and
// leaves "x". Without a newline the whole rest is the line and the text becomes empty, so further
// calls return empty lines.
std::string_view take_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first call and kept for the whole process, so what one input changes in it can
    // still be there for the next.
    static World world;
    if (size == 0)
        return 0;
    const std::uint8_t pick = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Time moves on by 0.05 with each non-empty input and never goes back, whichever case runs.
    static double clock = 0.0;
    clock += 0.05;
    switch (pick % 3) {
    case 0: {
        static const char* const METHODS[] = {"GET", "PATCH", "POST", "DELETE"};
        twkweb::HttpRequest request;
        // The same byte picks the case and its details: 9 % 3 is 0, a REST request, and (9 >> 2) %
        // 4 is 2, a POST.
        request.method = METHODS[(pick >> 2) % 4];
        request.target = std::string(take_line(text));
        request.body = std::string(text);
        const auto reply = world.api->handle(request, clock);
        // JSON replies are JSON; the page, files and acknowledged notifications are not.
        const bool json_reply = reply.content_type == "application/json" && !reply.body.empty();
        if ((json_reply && !nlohmann::json::accept(reply.body)) || reply.status < 200 ||
            reply.status > 599)
            std::abort();
        break;
    }
    case 1: {
        // Only ids 1 to 3 occur, so later inputs meet the same connections again. Byte 0x91 is
        // 145: 145 % 3 is 1, the id is 1 + 36 % 3 = 1, bit 4 picks "/api/v2" and the top bit
        // closes the connection after the frame.
        const std::uint64_t connection = 1 + (pick >> 2) % 3;
        static const char* const PATHS[] = {"/api/v1", "/api/v2"};
        world.api->handle(
            twkweb::SocketMessage{connection, PATHS[(pick >> 4) & 1], std::string(text)},
            *world.server, clock);
        world.api->run_frame(*world.server, clock);
        if (pick & 0x80)
            world.api->closed(connection);
        break;
    }
    default: {
        twkweb::RequestFacts facts;
        // The six fields are read in this order, one line each, and a short input leaves the last
        // ones empty. What follows the sixth line is the base64 text below.
        facts.method = take_line(text);
        facts.target = take_line(text);
        facts.host = take_line(text);
        facts.origin = take_line(text);
        facts.content_type = take_line(text);
        facts.authorization = take_line(text);
        facts.websocket = pick & 4;
        twkweb::AccessRules rules;
        rules.port = 8086;
        rules.allow_lan = pick & 8;
        rules.token = "token";
        // Only the form of a refusal is checked, not whether the request deserved one.
        const auto refusal = twkweb::check_request(facts, rules);
        if (refusal && (refusal->status < 400 || refusal->code.empty()))
            std::abort();
        // Whatever decodes must encode back to the very same text, so the decoder has to refuse
        // other spellings of the same bytes. "QR==" has stray low bits: read as "A" it would come
        // back as "QQ==" and abort.
        const auto decoded = twkweb::base64_decode(text);
        if (decoded && twkweb::base64_encode(*decoded) != text)
            std::abort();
        if (twkweb::base64_decode(twkweb::base64_encode(text)) != std::string(text))
            std::abort();
    }
    }
    return 0;
}
