// Target parsing, base64 and the access rules.
#include "twkweb/src/rules.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>

namespace twkweb {

namespace {

// Splits request targets, converts base64 and judges requests by their header facts, without I/O
// or shared state. check_request is the entry for access: it tries host, origin, method, token and
// content type in that order and returns the first refusal. It leans on host_allowed, which
// compares literal addresses and never looks a name up, and on parse_target for a token in the
// query. Several helpers return views into their arguments, so those texts must outlive the
// result.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Equal lengths are required first, which also keeps b[i] in range below.
bool equal_caseless(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool is_ipv4_literal(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t digits = 0;
        int value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++parts;
        if (i == text.size())
            break;
        if (text[i] != '.')
            return false;
        ++i;
    }
    return parts == 4;
}

// A bracketed IPv6 literal: hexadecimal digits and colons (and dots of an embedded IPv4).
bool is_ipv6_literal(std::string_view text) {
    // Four characters is the length of "[::]", the shortest literal. The test looks at the
    // characters alone, not at how they are grouped.
    if (text.size() < 4 || text.front() != '[' || text.back() != ']')
        return false;
    for (char c : text.substr(1, text.size() - 2))
        if (hex_digit(c) < 0 && c != ':' && c != '.')
            return false;
    return true;
}

// An unknown method counts as a write and so meets the stricter rules.
bool is_write(std::string_view method) {
    return method != "GET" && method != "HEAD";
}

// The media type alone, without parameters or surrounding spaces.
std::string_view media_type(std::string_view content_type) {
    content_type = content_type.substr(0, content_type.find(';'));
    while (!content_type.empty() && content_type.back() == ' ')
        content_type.remove_suffix(1);
    while (!content_type.empty() && content_type.front() == ' ')
        content_type.remove_prefix(1);
    return content_type;
}

// The scheme matches in any letter case and the rest is returned untouched, so "Bearer " alone
// gives an empty token, not null.
std::optional<std::string_view> bearer_token(std::string_view authorization) {
    constexpr std::string_view prefix = "Bearer ";
    if (authorization.size() < prefix.size() ||
        !equal_caseless(authorization.substr(0, prefix.size()), prefix))
        return std::nullopt;
    return authorization.substr(prefix.size());
}

} // namespace

// The view points into this Target's query and dies with it.
std::optional<std::string_view> Target::first(std::string_view key) const {
    for (const auto& [k, v] : query)
        if (k == key)
            return v;
    return std::nullopt;
}

std::vector<std::string_view> Target::all(std::string_view key) const {
    std::vector<std::string_view> out;
    for (const auto& [k, v] : query)
        if (k == key)
            out.push_back(v);
    return out;
}

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must still be there: in "%4" i is 0 and the size 2, so the escape is
            // refused before reading past the end.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hex_digit(text[i + 1]);
            const int lo = hex_digit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // "%2F" gives 2 * 16 + 15 = 47, the slash.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += plus_is_space && c == '+' ? ' ' : c;
        }
    }
    return out;
}

std::string percent_encode(std::string_view text) {
    constexpr const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Through unsigned char, because isalnum must not be given a negative value and HEX needs
        // an index from 0 to 15: byte 0xC3 becomes "%C3".
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 15];
        }
    }
    return out;
}

std::optional<Target> parse_target(std::string_view target) {
    if (target.empty() || target.front() != '/')
        return std::nullopt;
    // The target is split before anything is decoded, so an escaped "%3F" stays part of the path
    // instead of starting the query.
    const std::size_t question = target.find('?');
    Target out;
    auto path = percent_decode(target.substr(0, question), false);
    if (!path)
        return std::nullopt;
    out.path = std::move(*path);
    if (question == std::string_view::npos)
        return out;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        // Pairs, too, are cut before decoding: "a=1%262" is one pair whose value is "1&2".
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        // The first equals sign divides, so "a=b=c" has the value "b=c"; a pair without one is a
        // key with an empty value.
        const std::size_t eq = pair.find('=');
        auto key = percent_decode(pair.substr(0, eq), true);
        auto value = percent_decode(
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
        if (!key || !value)
            return std::nullopt;
        out.query.emplace_back(std::move(*key), std::move(*value));
    }
    return out;
}

namespace {
constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form one 24-bit number, read back as four 6-bit indexes: "Man" is 0x4D616E,
        // which gives 19, 22, 5, 46 and so "TWFu".
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += ALPHABET[v >> 18 & 63];
        out += ALPHABET[v >> 12 & 63];
        out += ALPHABET[v >> 6 & 63];
        out += ALPHABET[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One or two bytes are left. The missing ones count as zero bits and '=' fills the group: "A"
    // gives 16, 16 and so "QQ==".
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += ALPHABET[v >> 18 & 63];
        out += ALPHABET[v >> 12 & 63];
        out += rest == 2 ? ALPHABET[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Maps each byte to its 6-bit value; -1 marks those outside the alphabet, '=' among them.
    std::array<int, 256> value{};
    value.fill(-1);
    for (std::size_t i = 0; i < ALPHABET.size(); ++i)
        value[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> d{};
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // Padding is accepted just in the third and fourth place of the final group; elsewhere
            // '=' falls through to the table and is refused.
            if (c == '=' && last && k >= 2) {
                ++padding;
                d[static_cast<std::size_t>(k)] = 0;
                continue;
            }
            // Nothing may follow padding, so "QQ=A" is refused.
            if (padding > 0)
                return std::nullopt;
            d[static_cast<std::size_t>(k)] = value[static_cast<unsigned char>(c)];
            if (d[static_cast<std::size_t>(k)] < 0)
                return std::nullopt;
        }
        // "QQ==" gives 16, 16, 0, 0, or 0x410000; with two paddings just the top byte, "A", is
        // written.
        const unsigned v = static_cast<unsigned>(d[0] << 18 | d[1] << 12 | d[2] << 6 | d[3]);
        out += static_cast<char>(v >> 16 & 0xFF);
        if (padding < 2)
            out += static_cast<char>(v >> 8 & 0xFF);
        if (padding < 1)
            out += static_cast<char>(v & 0xFF);
    }
    return out;
}

// Differences are gathered without leaving the loop early. The loop runs over a, so pass the
// caller's text there: the time then follows its length, not the secret's. Unequal lengths start
// diff at 1, which no later step can clear.
bool same_secret(std::string_view a, std::string_view b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

bool host_allowed(std::string_view host, const AccessRules& rules) {
    std::string_view name = host;
    // The port, when given, follows the last colon outside an IPv6 literal's brackets.
    const std::size_t colon = host.rfind(':');
    const std::size_t bracket = host.rfind(']');
    // In "[::1]" the last colon lies before the bracket and belongs to the address, so there is no
    // port to cut off.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        name = host.substr(0, colon);
        // The port is compared as text, so "08080" does not match 8080.
        if (host.substr(colon + 1) != std::to_string(rules.port))
            return false;
    }
    if (equal_caseless(name, "localhost") || name == "[::1]")
        return true;
    // The prefix counts only once the whole name is an IPv4 literal, so a host name such as
    // "127.x" is refused.
    if (is_ipv4_literal(name))
        return rules.allow_lan || name.starts_with("127.");
    return rules.allow_lan && is_ipv6_literal(name);
}

std::optional<Refusal> check_request(const RequestFacts& facts, const AccessRules& rules) {
    if (!host_allowed(facts.host, rules))
        return Refusal{421, "host_not_allowed", "the Host header names no address of this server"};
    // A browser page's origin is its scheme, host and port; only the server's own page may
    // change anything or open a socket.
    if (!facts.origin.empty() && (facts.websocket || is_write(facts.method)) &&
        !equal_caseless(facts.origin, "http://" + std::string(facts.host)))
        return Refusal{403, "origin_not_allowed", "requests from another origin may only read"};
    // Reached by OPTIONS without an origin or with the server's own; for a foreign origin the rule
    // above has already answered.
    if (facts.method == "OPTIONS")
        return Refusal{403, "preflight_refused", "cross-origin requests are not served"};
    if (rules.allow_lan) {
        std::optional<std::string_view> given = bearer_token(facts.authorization);
        // Declared outside the condition because given may point into its query until the
        // comparison below. The query is consulted only when there is no Bearer header, so a wrong
        // header is not rescued by a right query token.
        std::optional<Target> target;
        if (!given && (target = parse_target(facts.target)))
            given = target->first("token");
        if (!given || !same_secret(*given, rules.token))
            return Refusal{401, "token_required",
                           "this server needs its access token (Authorization: Bearer ...)"};
    }
    // The type is demanded of every write, even one without a body, such as DELETE.
    if (is_write(facts.method) && !facts.websocket &&
        !equal_caseless(media_type(facts.content_type), "application/json"))
        return Refusal{415, "unsupported_media_type", "a request body must be application/json"};
    return std::nullopt;
}

std::string error_body(std::string_view code, std::string_view message) {
    // The replace handler swaps invalid UTF-8 for a replacement character; the default handler
    // would throw.
    nlohmann::json body{{"error_code", code}, {"error_message", message}};
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace twkweb
