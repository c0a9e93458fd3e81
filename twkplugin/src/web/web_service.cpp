// Starting, stopping and feeding the web server.
#include "twkplugin/src/web/web_service.h"

#include "kolv/src/sim/services.h"
#include "kolv/src/xplog.h"
#include "twkplugin/src/prefs.h"

#include <chrono>
#include <random>

namespace twk {

namespace {

// Requests are handled for this long in a frame at most; the rest wait for the next one.
constexpr auto FRAME_BUDGET = std::chrono::microseconds(1000);

// The last part is not padded: 12105 becomes "12.1.5", and 12012 becomes "12.0.12".
std::string version_text(int xp_version) {
    return std::to_string(xp_version / 1000) + "." + std::to_string(xp_version / 100 % 10) + "." +
           std::to_string(xp_version % 100);
}

int simulator_version() {
    int xp = 0;
    int xplm = 0;
    int host = 0;
    kolv::sim::services().versions(&xp, &xplm, &host);
    return xp;
}

} // namespace

std::uint16_t default_web_port(int xp_version) {
    return xp_version >= 12000 ? 8087 : 8086;
}

std::string new_web_token() {
    std::random_device random;
    std::string token;
    constexpr const char* DIGITS = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        token += DIGITS[random() & 15];
    return token;
}

WebService::WebService(std::shared_ptr<RefRecords> refs, std::shared_ptr<Freezes> freezes,
                       std::shared_ptr<Recorder> recorder, std::filesystem::path recordings)
    : refs_(std::move(refs)), freezes_(std::move(freezes)), recorder_(std::move(recorder)),
      recordings_(std::move(recordings)) {}

WebService::~WebService() {
    stop();
}

// Resetting an empty pointer does nothing, so this may run when no server was ever started, as it
// does on the first apply().
void WebService::stop() {
    // The API ends the commands it holds; the server closes every connection and its thread.
    api_.reset();
    server_.reset();
    status_ = "Web access is off";
}

// A running server is always taken down first, so a changed port or token takes effect through a
// full restart. prefs is changed in place when a token is made, because page_url() and describe()
// read the token from there.
void WebService::apply(TWKPrefs& prefs) {
    stop();
    if (!prefs.web_access)
        return;
    // A token already in the preferences is kept, so addresses handed out earlier go on working
    // after a restart.
    if (prefs.web_allow_lan && prefs.web_token.empty())
        prefs.web_token = new_web_token();
    const int xp_version = simulator_version();
    twkweb::ServerConfig config;
    // Zero or a negative port means none was chosen: with simulator version 12100 that gives 8087,
    // with 11550 it gives 8086.
    config.rules.port = prefs.web_port > 0 ? static_cast<std::uint16_t>(prefs.web_port)
                                           : default_web_port(xp_version);
    config.rules.allow_lan = prefs.web_allow_lan;
    config.rules.token = prefs.web_token;
    auto started = twkweb::Server::start(config);
    if (!started) {
        status_ = "Web access could not start: " + started.error_text();
        TWK_ERROR(status_);
        return;
    }
    // server_ and api_ are set together and cleared together; run_frame() tests only server_
    // before it uses both.
    server_ = std::move(started.value());
    api_ = std::make_unique<WebApi>(refs_, freezes_, recorder_, recordings_);
    api_->set_simulator_version(version_text(xp_version));
    status_ = "Web access on http://" +
              std::string(prefs.web_allow_lan ? "<this computer's address>" : "127.0.0.1") + ":" +
              std::to_string(server_->port()) + "/";
    TWK_INFO(status_);
    if (prefs.web_allow_lan)
        TWK_INFO("Web access from the local network needs the token ", prefs.web_token);
    if (prefs.web_mcp)
        set_mcp(true);
}

// Without a running server this changes nothing; the next apply() takes the setting from
// prefs.web_mcp.
void WebService::set_mcp(bool on) {
    if (!api_)
        return;
    api_->set_mcp(on);
    TWK_INFO("Web access for assistants (/mcp) is ", on ? "on" : "off");
}

std::string WebService::page_url(const TWKPrefs& prefs) const {
    std::string url = "http://127.0.0.1:" + std::to_string(server_ ? server_->port() : 0) + "/";
    if (prefs.web_allow_lan)
        url += "?token=" + prefs.web_token;
    return url;
}

std::string WebService::describe(const TWKPrefs& prefs) const {
    std::string text = status_;
    // This line follows the preference alone, so it appears even when the server failed to start;
    // the /mcp line also needs a running server.
    if (prefs.web_allow_lan)
        text += "\nFrom the local network, with the access token " + prefs.web_token;
    else
        text += "\nFrom this computer only";
    if (running() && prefs.web_mcp)
        text += "\nAssistants (MCP) at /mcp";
    return text;
}

void WebService::run_frame(double clock) {
    if (!server_)
        return;
    // Closed connections are reported before new items are handled, so their state is gone before
    // this frame's requests run.
    for (auto connection : server_->take_closed())
        api_->closed(connection);
    const auto until = std::chrono::steady_clock::now() + FRAME_BUDGET;
    // The time is checked only between items: one begun just inside the budget still runs to its
    // end.
    while (std::chrono::steady_clock::now() < until) {
        auto item = server_->next();
        if (!item)
            break;
        if (auto* request = std::get_if<twkweb::HttpRequest>(&*item)) {
            server_->reply(request->connection, api_->handle(*request, clock));
            // The std::get below would throw on a request, so requests must not reach it.
            continue;
        }
        // A message whose socket closed while it waited would leave state (holds, followed
        // values) that no close will take away again.
        const auto& message = std::get<twkweb::SocketMessage>(*item);
        if (server_->socket_open(message.connection))
            api_->handle(message, *server_, clock);
    }
    // Outside the loop, so updates go out even when requests used up the whole budget.
    api_->run_frame(*server_, clock);
    log_refusals(clock);
}

void WebService::log_refusals(double clock) {
    // Returning before take_refusals() leaves the refusals with the server for a later line: after
    // a log at 10.0, one refused at 10.4 waits until 11.0.
    if (clock - last_refusal_log_ < 1.0)
        return;
    const auto note = server_->take_refusals();
    if (note.count == 0)
        return;
    last_refusal_log_ = clock;
    TWK_INFO("Web access refused ", note.count, note.count == 1 ? " request" : " requests",
             "; the last: ", note.last);
}

} // namespace twk
