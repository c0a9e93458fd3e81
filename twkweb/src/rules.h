// What the server decides before a request reaches the simulator's thread: the parts of a
// target, base64, and who may ask what. Pure functions, so they are tested and fuzzed alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace twkweb {

// A request target split into its path and its decoded query pairs, in order. Null when the
// target is no origin-form path or holds a bad percent escape.
struct Target {
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;

    // The first value given for the key.
    std::optional<std::string_view> first(std::string_view key) const;
    // Every value given for the key, in order.
    std::vector<std::string_view> all(std::string_view key) const;
};
std::optional<Target> parse_target(std::string_view target);
// Percent escapes decoded, and '+' as a space when `plus_is_space`; null on a bad escape.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);

// Every byte but letters, digits and "-._~" as a percent escape, for a query value.
std::string percent_encode(std::string_view text);

std::string base64_encode(std::string_view bytes);
// Null on a character outside the alphabet or bad padding; whitespace is not allowed.
std::optional<std::string> base64_decode(std::string_view text);

// Who the server lets in.
struct AccessRules {
    std::uint16_t port = 0;
    // Listening on every interface, not only loopback; then every request needs the token.
    bool allow_lan = false;
    std::string token;
};

// The parts of a request the rules look at.
struct RequestFacts {
    std::string_view method;
    std::string_view target;
    std::string_view host;
    // Empty when the request has none (not sent by a browser page).
    std::string_view origin;
    std::string_view content_type;
    std::string_view authorization;
    bool websocket = false;
};

struct Refusal {
    int status;
    std::string code;
    std::string message;
};

// Whether the Host header names this server: localhost or a loopback address, or, with the
// local network allowed, any IP address literal; always with the server's own port, when a port
// is given. A name other than localhost is refused, so a page elsewhere cannot reach the server
// by rebinding its domain name to a local address.
bool host_allowed(std::string_view host, const AccessRules& rules);
// The refusal for a request that breaks a rule, or null when it may go on.
std::optional<Refusal> check_request(const RequestFacts& facts, const AccessRules& rules);

// The error body every refusal and failed request carries.
std::string error_body(std::string_view code, std::string_view message);

// Equal texts, in a time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

} // namespace twkweb
