// The web API on the simulator's thread: the simulator-compatible REST paths and socket
// messages, and Tarnwick's own under /api/tarnwick/v1. Requests come from the server's inbox;
// replies and pushed updates go back through the server.
#pragma once

#include "twkplugin/src/watch/history.h"
#include "twkplugin/src/watch/snapshot.h"
#include "twkplugin/src/web/coarse_history.h"
#include "twkplugin/src/web/ref_ids.h"
#include "twkplugin/src/web/value_feed.h"
#include "twkweb/src/server.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace twk {

class RefRecords;
class SearchResults;
class Freezes;
class Recorder;

// Bounds on what one socket may ask for.
inline constexpr std::size_t MAX_SUBSCRIPTIONS = 10'000;
inline constexpr double UPDATE_INTERVAL = 0.1;

// A failed request: its HTTP status and the simulator's error code.
struct ApiError {
    int status;
    std::string code;
    std::string message;
};

class WebApi {
public:
    // Recordings go to (and are listed from) the folder.
    WebApi(std::shared_ptr<RefRecords> refs, std::shared_ptr<Freezes> freezes,
           std::shared_ptr<Recorder> recorder, std::filesystem::path recordings);
    // Ends every command this API holds.
    ~WebApi();
    WebApi(const WebApi&) = delete;
    WebApi& operator=(const WebApi&) = delete;

    // The simulator's version for the capabilities ("12.1.0").
    void set_simulator_version(std::string version) { simulator_version_ = std::move(version); }
    // Whether /mcp answers; off, it is refused like an unknown path.
    void set_mcp(bool on) { mcp_ = on; }

    twkweb::HttpReply handle(const twkweb::HttpRequest& request, double clock);
    // A Model Context Protocol message (JSON-RPC over streamable HTTP, one JSON reply per
    // request); its tools go through the same paths as every other client.
    twkweb::HttpReply handle_mcp(const std::string& body, double clock);
    void handle(const twkweb::SocketMessage& message, twkweb::Server& server, double clock);
    void closed(std::uint64_t connection);
    // Releases holds whose time is up and pushes due updates.
    void run_frame(twkweb::Server& server, double clock);

    std::size_t connection_count() const { return sockets_.size(); }

private:
    // A search whose results a Tarnwick socket follows.
    struct LiveSearch {
        std::uint64_t id;
        std::shared_ptr<SearchResults> results;
        // Seconds between pushes; 0 pushes every frame.
        double interval;
        double next = 0.0;
        std::size_t limit;
        // What the client has of each result shown, by record number.
        std::unordered_map<std::uint64_t, nlohmann::json> sent;
        // The first push goes out even when nothing matches, so the client learns the count.
        bool pushed = false;
    };
    struct Socket {
        // Whole value (empty set) or the indices subscribed, by record number.
        std::map<std::uint64_t, std::set<std::size_t>> values;
        std::set<std::uint64_t> commands;
        // The server thread's side of the values: what was sent of each; only it touches it.
        std::shared_ptr<SocketFeed> feed = std::make_shared<SocketFeed>();
        // Subscriptions changed since the last push: the server thread gets a new list, and
        // their next value goes out whole.
        std::vector<std::uint64_t> forget;
        bool forget_all = false;
        std::unordered_map<std::uint64_t, bool> sent_commands;
        std::vector<LiveSearch> searches;
        std::size_t subscription_count() const;
    };
    struct Hold {
        std::uint64_t owner;
        std::uint64_t id;
        std::shared_ptr<RefRecord> record;
        std::optional<double> until;
    };

    nlohmann::json route(const std::string& method, const std::string& target,
                         const std::string& body, double clock);
    nlohmann::json socket_request(Socket& socket, std::uint64_t connection, const std::string& path,
                                  const nlohmann::json& request, double clock,
                                  std::vector<nlohmann::json>& extra_results);

    // Tarnwick's own paths: search, freezes, snapshots.
    std::optional<nlohmann::json> tarnwick_route(const std::string& method,
                                                 const twkweb::Target& target,
                                                 const std::vector<std::string_view>& parts,
                                                 const std::string& body, double clock);
    nlohmann::json search(const twkweb::Target& target);
    std::optional<nlohmann::json> recording_route(const std::string& method,
                                                  const std::vector<std::string_view>& parts,
                                                  const std::string& body);
    nlohmann::json record_json(const RefRecord& record) const;

    std::shared_ptr<RefRecord> dataref(std::uint64_t id) const;
    std::shared_ptr<RefRecord> command(std::uint64_t id) const;
    void hold(std::uint64_t owner, std::uint64_t id, std::shared_ptr<RefRecord> record,
              std::optional<double> until);
    void release(std::uint64_t owner, std::uint64_t id);
    void release_owner(std::uint64_t owner);
    // Reads the followed values once for every socket and hands them to the server's thread.
    void push_values(twkweb::Server& server);
    void push_commands(std::uint64_t connection, Socket& socket, twkweb::Server& server);
    // Takes the socket's subscription to the dataref away (it stays followed by others).
    void unfollow(Socket& socket, std::uint64_t id);
    void push_search(std::uint64_t connection, LiveSearch& search, twkweb::Server& server);
    std::optional<nlohmann::json> search_request(Socket& socket, const std::string& type,
                                                 const nlohmann::json& params, double clock);

    std::shared_ptr<RefRecords> refs_;
    std::shared_ptr<Freezes> freezes_;
    std::shared_ptr<Recorder> recorder_;
    std::filesystem::path recordings_;
    RefIds ids_;
    std::unordered_map<std::uint64_t, Socket> sockets_;
    std::vector<Hold> holds_;
    // Snapshots by number, the oldest dropped past a few.
    std::deque<std::pair<std::uint64_t, Snapshot>> snapshots_;
    std::uint64_t next_snapshot_ = 1;
    std::uint64_t next_search_ = 1;
    // Datarefs (and array elements) whose last minute someone asked for, sampled every frame
    // until nobody has asked for a while.
    struct Watched {
        std::shared_ptr<RefRecord> record;
        History history;
        double last_asked;
    };
    std::map<std::pair<std::uint64_t, std::size_t>, Watched> histories_;
    // Every scalar's minute before anyone asked.
    CoarseHistory coarse_;
    std::string simulator_version_ = "12.0.0";
    bool mcp_ = false;
    ValueFeed feed_;
    // Every socket's values go out in the same push, ten times a second.
    double next_push_ = 0.0;
};

} // namespace twk
