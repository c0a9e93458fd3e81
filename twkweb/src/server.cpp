// The server's thread: accepting, reading and checking requests, upgrading sockets, writing
// what the simulator's thread replied.
#include "twkweb/src/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#if !defined(_WIN32)
#include <fcntl.h>
#endif

#include <atomic>
#include <fstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace twkweb {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// A burst of `rate` requests, then `rate` a second.
class Bucket {
public:
    // Refills by the time since the last call, caps at rate and spends one token per admitted
    // call; a refused call keeps the fraction it has earned. At a rate of 10 with an empty bucket,
    // 0.25 s later there are 2.5 tokens: two calls pass, the third finds 0.5 and is refused. A
    // rate below 1 admits nothing, as the cap is then under one token.
    bool take(double rate) {
        const auto now = SteadyClock::now();
        if (!started_) {
            tokens_ = rate;
            started_ = true;
        } else {
            tokens_ =
                std::min(rate, tokens_ + rate * std::chrono::duration<double>(now - last_).count());
        }
        last_ = now;
        if (tokens_ < 1.0)
            return false;
        tokens_ -= 1.0;
        return true;
    }

private:
    double tokens_ = 0.0;
    SteadyClock::time_point last_;
    bool started_ = false;
};

// No copy is made: the result is valid as long as the text behind s.
std::string_view view(beast::string_view s) {
    return {s.data(), s.size()};
}

// A program started from the simulator's process (our browser, another plug-in's helper) must
// not inherit the server's sockets, or the port would stay taken after the server stops. On
// Windows, too, stopping would wait for ever: a socket still open in the child keeps its
// pending accept.
template <class Handle> void keep_from_children(Handle handle) {
#if defined(_WIN32)
    ::SetHandleInformation(reinterpret_cast<HANDLE>(static_cast<SOCKET>(handle)),
                           HANDLE_FLAG_INHERIT, 0);
#else
    ::fcntl(handle, F_SETFD, FD_CLOEXEC);
#endif
}

// Why listening failed, in words. The commonest reason is worded here: Windows' own text for it
// may be missing (Wine has none) or in the system's language.
std::string listen_error_text(const beast::error_code& ec) {
    if (ec == asio::error::address_in_use)
        return "the port is in use";
#if defined(_WIN32)
    // What Windows says when the holder keeps the port for itself, or the system reserved it.
    if (ec == asio::error::access_denied)
        return "the port is in use or reserved by the system";
#endif
    return ec.message();
}

// The paths a socket may be opened on.
bool socket_path(std::string_view target) {
    // The query is cut off first, since the access token may travel in it.
    const std::string_view path = target.substr(0, target.find('?'));
    return path == "/api/v1" || path == "/api/v2" || path == "/api/tarnwick/v1";
}

// Copies req_id from the refused message so that the client can match the answer to its request.
// Parsing is told not to throw: text that is no JSON yields a discarded value, which is no object,
// and the answer goes out without the id.
std::string refused_result(std::string_view text, std::string_view code, std::string_view message) {
    nlohmann::json result{
        {"type", "result"}, {"success", false}, {"error_code", code}, {"error_message", message}};
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_object() && parsed.contains("req_id"))
        result["req_id"] = parsed["req_id"];
    return result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

class HttpSession;
class SocketSession;

} // namespace

// Everything the two threads have in common. Requests flow from the sessions through inbox to the
// simulator's thread, which calls Server::next; answers come back as jobs posted to ioc. So
// sessions are touched on the server's thread alone and need no locks, and only the members under
// mutex, plus the atomic, are used from both sides.
struct Server::Impl {
    ServerConfig config;

    // Shared with the simulator's thread.
    mutable std::mutex mutex;
    std::deque<Inbound> inbox;
    std::vector<std::uint64_t> closed;
    // Bytes handed to Server::send and not yet written, per socket; raised on the caller's thread
    // and lowered on the server's.
    std::unordered_map<std::uint64_t, std::size_t> pending_bytes;
    std::unordered_set<std::uint64_t> open_sockets;
    RefusalNote refusals;
    // Live session objects of both kinds, counted by their constructors and destructors. Atomic,
    // so reading it takes no lock.
    std::atomic<std::size_t> open{0};

    // The server's thread only. Declared before the I/O context: sessions it still holds when
    // it goes take themselves out of these.
    std::unordered_map<std::uint64_t, std::weak_ptr<HttpSession>> http_sessions;
    // Weak references: an entry does not keep its session alive. The handlers of pending
    // operations do that, and the destructor removes the entry.
    std::unordered_map<std::uint64_t, std::weak_ptr<SocketSession>> sockets;
    // One counter serves both kinds of session, so an id never stands for an HTTP connection and a
    // socket at once.
    std::uint64_t next_id = 1;

    asio::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    asio::steady_timer accept_pause{ioc};
    std::thread thread;

    // Takes the mutex itself, like the helpers below; calling one with the mutex already held
    // would deadlock.
    void refuse(std::string what) {
        std::lock_guard lock(mutex);
        ++refusals.count;
        refusals.last = std::move(what);
    }
    // A full inbox drops the item and returns false, and the caller must then answer the client
    // itself.
    bool push(Inbound item) {
        std::lock_guard lock(mutex);
        if (inbox.size() >= config.limits.inbox_capacity)
            return false;
        inbox.push_back(std::move(item));
        return true;
    }
    void note_open(std::uint64_t id) {
        std::lock_guard lock(mutex);
        open_sockets.insert(id);
    }
    // Runs from the socket's destructor, even when the handshake failed, so closed can name an id
    // that was never in open_sockets.
    void note_closed(std::uint64_t id) {
        std::lock_guard lock(mutex);
        closed.push_back(id);
        pending_bytes.erase(id);
        open_sockets.erase(id);
    }
    // Stops at zero instead of wrapping, because the refusals a socket queues for itself were
    // never added to pending_bytes but are reported here too.
    void sent(std::uint64_t id, std::size_t bytes) {
        std::lock_guard lock(mutex);
        if (auto it = pending_bytes.find(id); it != pending_bytes.end())
            it->second -= std::min(it->second, bytes);
    }

    void accept();
    void close_all();
};

namespace {

http::response<http::string_body> make_response(int status, unsigned version, std::string body,
                                                const std::string& content_type) {
    http::response<http::string_body> res{static_cast<http::status>(status), version};
    res.set(http::field::server, "Tarnwick");
    res.set(http::field::content_type, content_type);
    res.set(http::field::cache_control, "no-store");
    res.body() = std::move(body);
    // Derives Content-Length from the body, so it must come after the body is set.
    res.prepare_payload();
    return res;
}

// One upgraded connection. Each pending read or write holds a shared reference to it; once the
// last handler returns without starting another operation, the destructor signs the socket off.
// Its methods run on the server's thread.
class SocketSession : public std::enable_shared_from_this<SocketSession> {
public:
    SocketSession(Server::Impl& impl, std::uint64_t id, beast::tcp_stream stream)
        : impl_(impl), id_(id), ws_(std::move(stream)) {
        ++impl_.open;
    }
    ~SocketSession() {
        --impl_.open;
        impl_.sockets.erase(id_);
        impl_.note_closed(id_);
    }

    void run(const http::request<http::string_body>& request) {
        // Copied, because the request belongs to the caller and the path goes out with each later
        // message.
        path_ = std::string(view(request.target()));
        path_ = path_.substr(0, path_.find('?'));
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeouts.handshake_timeout = impl_.config.limits.request_timeout;
        timeouts.idle_timeout = impl_.config.limits.socket_idle_timeout;
        // Idle but living clients answer the pings, so the idle timeout ends only connections
        // whose other side is silent.
        timeouts.keep_alive_pings = true;
        // The websocket stream keeps its own timeouts from here on; the deadline left from reading
        // the HTTP request would otherwise cut the socket off.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(timeouts);
        ws_.read_message_max(impl_.config.limits.max_message_bytes);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "Tarnwick"); }));
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return;
            // Registered only after the handshake, so Server::send cannot reach a socket that is
            // not ready to write. On failure nothing is started and the session ends.
            self->impl_.sockets[self->id_] = self;
            self->impl_.note_open(self->id_);
            self->read();
        });
    }

    // Queues the text and starts writing if idle. With a limit of 100, a queue of 60 bytes and a
    // new text of 50 make 110, and the socket is closed rather than letting the queue grow.
    void send(std::string text) {
        if (closing_)
            return;
        out_bytes_ += text.size();
        out_.push_back(std::move(text));
        if (out_bytes_ > impl_.config.limits.max_pending_send_bytes) {
            impl_.refuse("a socket that reads too slowly was closed");
            close();
            return;
        }
        // The text being written stays at the front until its handler runs, so a size of 1 means
        // that no write is under way. The stream permits just one at a time.
        if (out_.size() == 1)
            write();
    }

    // Cuts the connection without a closing handshake. Pending operations then fail, and their
    // handlers release the session. Calling it again does no harm, since errors are ignored.
    void close() {
        closing_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->on_read(ec);
        });
    }

    void on_read(beast::error_code ec) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                impl_.refuse("a socket message over the size limit closed its socket");
            // No new read is started, so this handler's reference to the session goes with it.
            return;
        }
        std::string text = beast::buffers_to_string(buffer_.data());
        // The buffer must be emptied, or the next message would be appended to this one.
        buffer_.consume(buffer_.size());
        if (!ws_.got_text()) {
            // The message is no text, so no req_id is looked for and an empty string stands in.
            send(refused_result("", "invalid_body", "messages are JSON text"));
        } else if (!bucket_.take(impl_.config.limits.requests_per_second)) {
            impl_.refuse("a socket sent more messages a second than allowed");
            send(refused_result(text, "too_many_requests", "too many messages a second"));
        } else if (!impl_.push(SocketMessage{id_, path_, text})) {
            impl_.refuse("the simulator's inbox was full");
            send(refused_result(text, "server_busy", "the simulator is busy; try again"));
        }
        // A refused message does not end the socket. If send has just closed it, this read fails
        // and on_read lets the session go.
        read();
    }

    void write() {
        ws_.text(true);
        // The buffer refers to the front string without copying it. Adding to the back of a deque
        // leaves its elements in place, so sends during the write do not disturb it.
        ws_.async_write(asio::buffer(out_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                            // Both counts fall here: the shared one by what was written, the
                            // session's own by the whole text.
                            self->impl_.sent(self->id_, bytes);
                            self->out_bytes_ -= self->out_.front().size();
                            self->out_.pop_front();
                            if (ec)
                                return self->close();
                            if (!self->out_.empty())
                                self->write();
                        });
    }

    Server::Impl& impl_;
    std::uint64_t id_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buffer_;
    std::string path_;
    // Texts in sending order, the front one being written; out_bytes_ is the sum of their sizes.
    std::deque<std::string> out_;
    std::size_t out_bytes_ = 0;
    Bucket bucket_;
    bool closing_ = false;
};

// One HTTP connection, serving a request at a time: read, on_read, then either a refusal or a wait
// for reply, then write, which reads again if the connection is kept. No new request is read
// before the last is answered. An upgrade hands the stream to a SocketSession and ends this
// object.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(Server::Impl& impl, std::uint64_t id, tcp::socket socket)
        : impl_(impl), id_(id), stream_(std::move(socket)), reply_timer_(impl.ioc) {
        ++impl_.open;
    }
    ~HttpSession() {
        --impl_.open;
        impl_.http_sessions.erase(id_);
    }

    void read() {
        // A parser handles a single message, so each request gets a new one. The buffer stays, as
        // it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(impl_.config.limits.max_header_bytes));
        parser_->body_limit(impl_.config.limits.max_body_bytes);
        // The whole request must arrive in time, however slowly its bytes come.
        stream_.expires_after(impl_.config.limits.request_timeout);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    // Answers the waiting request. Clearing waiting_ lets the first of the simulator's reply and
    // the timeout win; without a waiting request the reply is dropped, so one request is not
    // written twice.
    void reply(HttpReply reply) {
        if (!waiting_)
            return;
        waiting_ = false;
        reply_timer_.cancel();
        impl_.http_sessions.erase(id_);
        // A named file supplies the body. If its size cannot be read or is over the limit, the
        // whole reply is replaced by a 404.
        if (!reply.file.empty() && !read_file(reply))
            reply = {404, error_body("file_not_found", "the file cannot be read"),
                     "application/json"};
        write(reply.status, std::move(reply.body), reply.content_type);
    }

    void close() {
        beast::error_code ignored;
        reply_timer_.cancel();
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

private:
    bool read_file(HttpReply& reply) const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(reply.file, ec);
        if (ec || size > impl_.config.limits.max_file_bytes)
            return false;
        std::ifstream in(reply.file, std::ios::binary);
        reply.body.resize(static_cast<std::size_t>(size));
        in.read(reply.body.data(), static_cast<std::streamsize>(size));
        // Keeps the bytes actually read, fewer than size if the file shrank in between.
        reply.body.resize(static_cast<std::size_t>(in.gcount()));
        return !in.bad();
    }

    // Ends the connection after the answer: part of a refused request may be unread, and its bytes
    // would otherwise be taken for the next request.
    void refuse(int status, std::string_view code, std::string_view message) {
        impl_.refuse(std::to_string(status) + " " + std::string(code));
        keep_alive_ = false;
        write(status, error_body(code, message), "application/json");
    }

    void on_read(beast::error_code ec) {
        // The client has gone, the time ran out or the session was closed, so there is nobody to
        // answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset)
            return close();
        // The refusals below have no parsed request to take a version from, and an earlier request
        // on this connection may have left another one.
        version_ = 11;
        if (ec == http::error::header_limit)
            return refuse(431, "header_too_large", "the request's header is over the limit");
        if (ec == http::error::body_limit)
            return refuse(413, "body_too_large", "the request's body is over the limit");
        if (ec)
            return refuse(400, "bad_request", "the request is no valid HTTP");
        http::request<http::string_body> request = parser_->release();
        version_ = request.version();
        keep_alive_ = request.keep_alive();
        const bool upgrade = websocket::is_upgrade(request);
        // The facts are views into request, so it must stay alive and unchanged while they are
        // used. A missing header gives an empty view.
        const RequestFacts facts{.method = view(request.method_string()),
                                 .target = view(request.target()),
                                 .host = view(request[http::field::host]),
                                 .origin = view(request[http::field::origin]),
                                 .content_type = view(request[http::field::content_type]),
                                 .authorization = view(request[http::field::authorization]),
                                 .websocket = upgrade};
        if (auto refusal = check_request(facts, impl_.config.rules))
            return refuse(refusal->status, refusal->code, refusal->message);
        // Comes after the access rules, so a request they refuse spends no token. The bucket
        // belongs to this connection, not to the client's address.
        if (!bucket_.take(impl_.config.limits.requests_per_second))
            return refuse(429, "too_many_requests", "too many requests a second");
        if (upgrade) {
            if (!socket_path(facts.target))
                return refuse(404, "not_found", "no socket is served on this path");
            const std::uint64_t id = impl_.next_id++;
            // run needs shared_from_this, which works only once the shared pointer exists, so it
            // cannot be called from the constructor. With the stream moved away, this session
            // starts nothing more and ends.
            std::make_shared<SocketSession>(impl_, id, std::move(stream_))->run(request);
            return;
        }
        HttpRequest item{id_, std::string(facts.method), std::string(facts.target),
                         std::move(request.body())};
        if (!impl_.push(std::move(item)))
            return refuse(503, "server_busy", "the simulator is busy; try again");
        // The simulator's thread may already have taken the item, yet its reply is posted to this
        // thread and so runs after this handler has registered the session.
        waiting_ = true;
        impl_.http_sessions[id_] = shared_from_this();
        // Nothing is pending on the stream while the simulator works; reply_timer_ takes over the
        // deadline.
        stream_.expires_never();
        reply_timer_.expires_after(impl_.config.limits.request_timeout);
        // This handler's reference keeps the session alive while it waits. Cancelling cannot
        // recall a handler that is already queued, hence the second look at waiting_.
        reply_timer_.async_wait([self = shared_from_this()](beast::error_code timer_ec) {
            if (!timer_ec && self->waiting_)
                self->reply({504, error_body("simulator_not_responding",
                                             "the simulator did not answer in time")});
        });
    }

    void write(int status, std::string body, const std::string& content_type) {
        // The write refers to the response until it is finished, so the handler shares its
        // ownership.
        auto res = std::make_shared<http::response<http::string_body>>(
            make_response(status, version_, std::move(body), content_type));
        res->keep_alive(keep_alive_);
        // Anyone may read, as from the simulator; only the server's own page may change
        // anything (the rules refuse the rest).
        res->set(http::field::access_control_allow_origin, "*");
        stream_.expires_after(impl_.config.limits.request_timeout);
        http::async_write(stream_, *res,
                          [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
                              // A failed write also ends the connection, as the client may have
                              // received half a response.
                              if (ec || !self->keep_alive_)
                                  return self->close();
                              self->read();
                          });
    }

    Server::Impl& impl_;
    std::uint64_t id_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    asio::steady_timer reply_timer_;
    Bucket bucket_;
    unsigned version_ = 11;
    bool keep_alive_ = false;
    bool waiting_ = false;
};

} // namespace

// Keeps one accept pending at a time and starts the next after dealing with the last. A closed
// acceptor ends the chain, while other errors resume it after a pause.
void Server::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors, most likely: wait a little instead of spinning.
            refuse("accepting failed: " + ec.message());
            accept_pause.expires_after(std::chrono::milliseconds(50));
            accept_pause.async_wait([this](beast::error_code timer_ec) {
                if (!timer_ec)
                    accept();
            });
            return;
        }
        if (open >= config.limits.max_connections) {
            refuse("503 too_many_connections");
            const std::string body =
                error_body("too_many_connections", "the server has all the connections it takes");
            const std::string text = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: "
                                     "application/json\r\nConnection: close\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\n\r\n" + body;
            beast::error_code ignored;
            // Non-blocking, so a client that does not read cannot hold up the server's thread. The
            // answer is sent as far as it fits at once, and the socket closes when it leaves
            // scope.
            socket.non_blocking(true, ignored);
            socket.write_some(asio::buffer(text), ignored);
            socket.shutdown(tcp::socket::shutdown_both, ignored);
        } else {
            beast::error_code ignored;
            keep_from_children(socket.native_handle());
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<HttpSession>(*this, next_id++, std::move(socket))->read();
        }
        accept();
    });
}

// Must run on the server's thread, which owns the acceptor and both maps. http_sessions holds just
// the connections waiting for the simulator; those reading or writing go when the I/O context is
// destroyed.
void Server::Impl::close_all() {
    beast::error_code ignored;
    acceptor.close(ignored);
    accept_pause.cancel();
    // Loops over a copy, because a session that ends here erases itself from the real map.
    for (auto& [id, weak] : std::unordered_map(http_sessions))
        if (auto session = weak.lock())
            session->close();
    for (auto& [id, weak] : std::unordered_map(sockets))
        if (auto session = weak.lock())
            session->close();
}

// Opens, binds and listens on the caller's thread, so a failure is returned directly and no thread
// has been started. Each step is skipped once an earlier one failed, which keeps the first error
// for the message.
kolv::Result<std::unique_ptr<Server>> Server::start(ServerConfig config) {
    auto impl = std::make_unique<Impl>();
    impl->config = std::move(config);
    const auto address = impl->config.rules.allow_lan ? asio::ip::address_v4::any()
                                                      : asio::ip::address_v4::loopback();
    const tcp::endpoint endpoint(address, impl->config.rules.port);
    beast::error_code ec;
    impl->acceptor.open(endpoint.protocol(), ec);
#if !defined(_WIN32)
    // Lets a restarted server take its port while old connections linger; Windows would let two
    // servers share it. Nor is Windows' exclusive use asked for: it keeps the port from a
    // restarted server until the connections the old one accepted are gone.
    if (!ec)
        impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
#endif
    if (!ec) {
        keep_from_children(impl->acceptor.native_handle());
        impl->acceptor.bind(endpoint, ec);
    }
    if (!ec)
        impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return kolv::make_error("cannot listen on " + endpoint.address().to_string() + " port " +
                                std::to_string(impl->config.rules.port) + ": " +
                                listen_error_text(ec));
    // With port 0 the system chooses one. The real number is stored before the thread starts,
    // because host_allowed compares Host headers with it and reads it without a lock.
    impl->config.rules.port = impl->acceptor.local_endpoint().port();
    // Queued before the thread runs: an I/O context without work would return from run at once.
    impl->accept();
    // The Impl stays at this address when its unique_ptr moves into the Server.
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] {
        for (;;) {
            try {
                // Returns normally once the context is stopped or has no work left. After an
                // exception it may simply be called again, without a restart.
                raw->ioc.run();
                return;
            } catch (const std::exception&) {
                // A handler threw (out of memory); the others go on.
            }
        }
    });
    return std::unique_ptr<Server>(new Server(std::move(impl)));
}

Server::Server(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Posts the shutdown, because sessions may be touched only on the server's thread, then waits for
// that thread. Impl is destroyed after the join, so handlers that never ran are discarded with no
// other thread using it.
Server::~Server() {
    Impl* impl = impl_.get();
    asio::post(impl->ioc, [impl] {
        impl->close_all();
        impl->ioc.stop();
    });
    if (impl->thread.joinable())
        impl->thread.join();
}

std::uint16_t Server::port() const {
    return impl_->config.rules.port;
}

// Hands out the oldest item and returns at once with null when there is none, so the simulator's
// thread is not kept waiting for requests.
std::optional<Inbound> Server::next() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->inbox.empty())
        return std::nullopt;
    Inbound item = std::move(impl_->inbox.front());
    impl_->inbox.pop_front();
    return item;
}

// True from the finished handshake until the session is destroyed, which can be a little after the
// connection broke.
bool Server::socket_open(std::uint64_t connection) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open_sockets.contains(connection);
}

// Empties the list, so each closed id is handed out once.
std::vector<std::uint64_t> Server::take_closed() {
    std::lock_guard lock(impl_->mutex);
    return std::exchange(impl_->closed, {});
}

// May be called from another thread, as the work is posted. If the request was already answered,
// timed out or closed, the id is not found and the reply is dropped.
void Server::reply(std::uint64_t connection, HttpReply reply) {
    Impl* impl = impl_.get();
    asio::post(impl->ioc, [impl, connection, reply = std::move(reply)]() mutable {
        if (auto it = impl->http_sessions.find(connection); it != impl->http_sessions.end())
            if (auto session = it->second.lock())
                session->reply(std::move(reply));
    });
}

void Server::send(std::uint64_t connection, std::string text) {
    Impl* impl = impl_.get();
    {
        std::lock_guard lock(impl->mutex);
        // Counted before the job is posted, so the caller sees the backlog at once: two sends of
        // 300 bytes show 600, and 300 when the first is written.
        impl->pending_bytes[connection] += text.size();
    }
    asio::post(impl->ioc, [impl, connection, text = std::move(text)]() mutable {
        auto it = impl->sockets.find(connection);
        auto session = it == impl->sockets.end() ? nullptr : it->second.lock();
        if (session) {
            session->send(std::move(text));
        } else {
            // The socket may have signed off before the bytes were added above; erasing the entry
            // again keeps a dead id from staying in the map.
            std::lock_guard lock(impl->mutex);
            impl->pending_bytes.erase(connection);
        }
    });
}

// The job runs between the handlers on the server's thread, so while it blocks, every connection
// waits.
void Server::post(std::function<void()> job) {
    asio::post(impl_->ioc, std::move(job));
}

std::size_t Server::pending_send_bytes(std::uint64_t connection) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->pending_bytes.find(connection);
    return it == impl_->pending_bytes.end() ? 0 : it->second;
}

// Returns the count and the latest reason since the previous call, and starts again from an empty
// note.
RefusalNote Server::take_refusals() {
    std::lock_guard lock(impl_->mutex);
    return std::exchange(impl_->refusals, {});
}

std::size_t Server::open_connections() const {
    return impl_->open;
}

} // namespace twkweb
