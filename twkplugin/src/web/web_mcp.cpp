// The Model Context Protocol endpoint: tools to search, read, write and fire or hold commands,
// each one a request to the same paths (and so the same checks and errors) as any client's.
#include "twkplugin/src/web/web_api.h"

namespace twk {

using nlohmann::json;

namespace {

// Answers one JSON-RPC message at a time: handle_mcp parses the body, settles the protocol methods
// itself and turns a tools/call into one or two in-process requests through WebApi::handle. The
// read, write and command tools first resolve a name to an id and build their target from it,
// while search needs a single request. No session state is kept here, so a tools/call does not
// depend on an earlier initialize. Protocol faults come back as JSON-RPC errors, failed requests
// as results with isError set.
constexpr const char* PROTOCOL_VERSION = "2025-03-26";

// A braced list of key and value pairs becomes a JSON object, while {"name", "value"} becomes an
// array of two strings, the form required must have.
json schema(json properties, json required) {
    return {{"type", "object"},
            {"properties", std::move(properties)},
            {"required", std::move(required)}};
}

// Built on the first call and shared by reference afterwards. The types and limits only inform the
// client: nothing in these functions enforces them, so a limit of 5000 still goes into the search
// request.
const json& tools() {
    static const json list = json::array({
        {{"name", "search"},
         {"description", "Search datarefs and commands with Tarnwick's search language: words "
                         "that must all appear, -word to exclude, desc:word to look in "
                         "descriptions; regex and case switches; kind dataref or command."},
         {"inputSchema",
          schema({{"query", {{"type", "string"}}},
                  {"kind", {{"type", "string"}, {"enum", {"all", "dataref", "command"}}}},
                  {"regex", {{"type", "boolean"}}},
                  {"limit", {{"type", "integer"}, {"minimum", 1}, {"maximum", 1000}}}},
                 {"query"})}},
        {{"name", "read"},
         {"description", "Read a dataref's value by its exact name (an array element with index)."},
         {"inputSchema",
          schema({{"name", {{"type", "string"}}}, {"index", {{"type", "integer"}}}}, {"name"})}},
        {{"name", "write"},
         {"description", "Write a writable dataref's value: a number, an array of numbers, or "
                         "base64 text for data; with index, one element."},
         {"inputSchema", schema({{"name", {{"type", "string"}}},
                                 {"value", json::object()},
                                 {"index", {{"type", "integer"}}}},
                                {"name", "value"})}},
        {{"name", "command"},
         {"description", "Fire a command (duration 0) or hold it for up to 10 seconds."},
         {"inputSchema",
          schema({{"name", {{"type", "string"}}},
                  {"duration", {{"type", "number"}, {"minimum", 0}, {"maximum", 10}}}},
                 {"name"})}},
    });
    return list;
}

json rpc_result(const json& id, json result) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json rpc_error(const json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

// Never throws on a wrong type: a missing key and a value that is no text both give an empty
// string, so callers cannot tell the two apart.
std::string text_of(const json& arguments, const char* key) {
    const auto it = arguments.find(key);
    return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

twkweb::HttpReply WebApi::handle_mcp(const std::string& body, double clock) {
    // With exceptions off, malformed JSON yields a discarded value, which has to be tested before
    // any member is read.
    const json message = json::parse(body, nullptr, false);
    // Errors travel with status 200 too, as the JSON-RPC body tells them apart. The replace
    // handler keeps dump from throwing when an embedded answer holds invalid UTF-8.
    const auto reply = [](const json& j) {
        return twkweb::HttpReply{200, j.dump(-1, ' ', false, json::error_handler_t::replace)};
    };
    // Valid JSON that is no object, such as a batch array, ends here as well; the id is null
    // because none was read.
    if (message.is_discarded() || !message.is_object())
        return reply(rpc_error(nullptr, -32700, "the body is no JSON-RPC message"));
    // Kept as JSON so that a number or a text is echoed in its own type.
    const json id = message.value("id", json(nullptr));
    // Must come before text_of, which would turn a method of 7 into an empty string and so into a
    // bare 202.
    if (message.contains("method") && !message["method"].is_string())
        return reply(rpc_error(id, -32600, "the method is no text"));
    const std::string method = text_of(message, "method");
    // Notifications and answers to us need no reply.
    if (!message.contains("id") || method.empty())
        return {202, ""};
    if (method == "initialize")
        return reply(rpc_result(
            id, {{"protocolVersion", PROTOCOL_VERSION},
                 {"capabilities", {{"tools", json::object()}}},
                 {"serverInfo", {{"name", "Tarnwick"}, {"version", TWK_VERSION_TEXT}}}}));
    if (method == "ping")
        return reply(rpc_result(id, json::object()));
    if (method == "tools/list")
        return reply(rpc_result(id, {{"tools", tools()}}));
    if (method != "tools/call")
        return reply(rpc_error(id, -32601, "unknown method " + method));
    const json params = message.value("params", json::object());
    // Params that are no object leave the tool empty, which ends at the unknown tool error.
    const std::string tool = params.is_object() ? text_of(params, "name") : "";
    const json arguments =
        params.is_object() ? params.value("arguments", json::object()) : json::object();
    // Absent arguments have become an empty object by now; an explicit null or an array stops
    // here, because value() throws on anything but an object.
    if (!arguments.is_object())
        return reply(rpc_error(id, -32602, "arguments is an object"));
    // A tool's answer is the path's data as text, or its error as a tool error.
    const auto call = [&](const std::string& verb, const std::string& target,
                          const std::string& request_body) {
        const twkweb::HttpReply answer =
            handle(twkweb::HttpRequest{0, verb, target, request_body}, clock);
        const bool ok = answer.status == 200;
        return reply(rpc_result(
            id, {{"content", {{{"type", "text"}, {"text", answer.body}}}}, {"isError", !ok}}));
    };
    // Names to ids the way clients do it, through the list's exact-name filter.
    const auto resolve = [&](const char* list) -> std::optional<std::uint64_t> {
        const std::string name = text_of(arguments, "name");
        // Encoding keeps a character such as & in the name from ending the filter early.
        const auto found =
            handle(twkweb::HttpRequest{0, "GET",
                                       std::string("/api/v2/") + list + "?fields=id&filter[name]=" +
                                           twkweb::percent_encode(name),
                                       ""},
                   clock);
        const json parsed = json::parse(found.body, nullptr, false);
        // The order protects the indexing: contains is false for a discarded parse, and data is
        // indexed only when it is not empty. A lookup that fails with another status is therefore
        // also reported as an unknown name.
        if (found.status != 200 || !parsed.contains("data") || parsed["data"].empty())
            return std::nullopt;
        return parsed["data"][0]["id"].get<std::uint64_t>();
    };
    // An index of 3 gives "?index=3"; one that is absent or no integer gives nothing, and the
    // target then names the whole value.
    const auto index_query = [&]() -> std::string {
        const auto it = arguments.find("index");
        return it != arguments.end() && it->is_number_integer()
                   ? "?index=" + std::to_string(it->get<long long>())
                   : "";
    };
    const auto unknown = [&](const char* what) {
        return reply(rpc_result(id, {{"content",
                                      {{{"type", "text"},
                                        {"text", std::string("no ") + what + " has the name \"" +
                                                     text_of(arguments, "name") + "\""}}}},
                                     {"isError", true}}));
    };
    if (tool == "search") {
        std::string target =
            "/api/tarnwick/v1/search?q=" + twkweb::percent_encode(text_of(arguments, "query"));
        if (const std::string kind = text_of(arguments, "kind"); !kind.empty())
            target += "&kind=" + twkweb::percent_encode(kind);
        // Comparing as JSON avoids a conversion that could throw: only a true boolean switches it
        // on, not 1 or "true".
        if (arguments.value("regex", json(false)) == json(true))
            target += "&regex=1";
        if (const auto limit = arguments.find("limit");
            limit != arguments.end() && limit->is_number_integer())
            target += "&limit=" + std::to_string(limit->get<long long>());
        return call("GET", target, "");
    }
    if (tool == "read" || tool == "write") {
        const auto dataref = resolve("datarefs");
        if (!dataref)
            return unknown("dataref");
        const std::string target =
            "/api/v2/datarefs/" + std::to_string(*dataref) + "/value" + index_query();
        if (tool == "read")
            return call("GET", target, "");
        // A missing value is sent as null, leaving the verdict to the path.
        return call("PATCH", target,
                    json{{"data", arguments.value("value", json(nullptr))}}.dump());
    }
    if (tool == "command") {
        const auto command = resolve("commands");
        if (!command)
            return unknown("command");
        // The duration is passed on unconverted, so a wrong type or range is answered by the path;
        // absent, it is 0 and the command just fires.
        return call("POST", "/api/v2/command/" + std::to_string(*command) + "/activate",
                    json{{"duration", arguments.value("duration", json(0))}}.dump());
    }
    return reply(rpc_error(id, -32602, "unknown tool " + tool));
}

} // namespace twk
