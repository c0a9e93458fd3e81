// The HTTP and WebSocket server: one port, one thread of its own. It never calls the simulator:
// requests and socket messages wait in a bounded inbox that the simulator's thread empties, and
// replies travel back to the server's thread as posted work.
#pragma once

#include "kolv/src/util/result.h"
#include "twkweb/src/rules.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace twkweb {

struct Limits {
    std::size_t max_header_bytes = std::size_t{8} << 10;
    std::size_t max_body_bytes = std::size_t{1} << 20;
    std::size_t max_message_bytes = std::size_t{1} << 20;
    std::size_t max_connections = 64;
    // Requests (or socket messages) per second and connection; a burst of as many is let
    // through.
    double requests_per_second = 200.0;
    // Inbound items waiting for the simulator's thread.
    std::size_t inbox_capacity = 1024;
    // Bytes a socket may have waiting to be sent before it counts as too slow and is closed.
    std::size_t max_pending_send_bytes = std::size_t{8} << 20;
    std::uintmax_t max_file_bytes = std::uintmax_t{256} << 20;
    std::chrono::seconds request_timeout{10};
    std::chrono::seconds idle_timeout{30};
    std::chrono::seconds socket_idle_timeout{120};
};

struct ServerConfig {
    AccessRules rules;
    Limits limits;
};

struct HttpRequest {
    std::uint64_t connection = 0;
    std::string method;
    std::string target;
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    // When set, the body is this file, read on the server's thread (so a large one costs the
    // simulator nothing); at most max_file_bytes of it.
    std::filesystem::path file = {};
};

// A text message on a socket; `path` is the one the socket was opened on.
struct SocketMessage {
    std::uint64_t connection = 0;
    std::string path;
    std::string text;
};

using Inbound = std::variant<HttpRequest, SocketMessage>;

// Refusals since the last look, for a log line at most once a second.
struct RefusalNote {
    std::uint64_t count = 0;
    std::string last;
};

class Server {
public:
    // Binds and listens before returning, so a port in use is an error here.
    static kolv::Result<std::unique_ptr<Server>> start(ServerConfig config);
    // Closes every connection and joins the thread.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const;

    // For the simulator's thread.
    std::optional<Inbound> next();
    // Sockets closed since the last call; their state may go.
    std::vector<std::uint64_t> take_closed();
    // Whether the socket is still open: a message may arrive after its socket closed.
    bool socket_open(std::uint64_t connection) const;
    void reply(std::uint64_t connection, HttpReply reply);
    void send(std::uint64_t connection, std::string text);
    // Runs the job on the server's thread, after the work posted before it; for what need not
    // take the simulator's time (formatting, comparing with what was sent).
    void post(std::function<void()> job);
    // Bytes queued but not yet sent on the socket (0 for one closed); lets a pusher skip a
    // cycle instead of piling up.
    std::size_t pending_send_bytes(std::uint64_t connection) const;
    RefusalNote take_refusals();
    std::size_t open_connections() const;

    struct Impl;

private:
    explicit Server(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace twkweb
