// The web API's requests, on the simulator's thread.
#include "twkplugin/src/web/web_api.h"

#include "kolv/src/os/folder_list.h"
#include "kolv/src/sim/values.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkplugin/src/watch/freezes.h"
#include "twkplugin/src/watch/recorder.h"
#include "twkplugin/src/watch/snapshot.h"
#include "twkplugin/src/web/page.h"

#include "twkcommon/src/search/searcher.h"

#include <charconv>
#include <cmath>
#include <deque>
#include <span>

namespace twk {

using nlohmann::json;

namespace {

// Durations a REST activation may hold a command for, and a socket's, in seconds.
constexpr double MAX_REST_DURATION = 10.0;
// A socket's hold also ends when its connection closes, through release_owner(); a REST hold has
// nothing but its time to end it.
constexpr double MAX_SOCKET_DURATION = 24.0 * 3600.0;
// Results a page of Tarnwick's lists holds at most, and by default.
constexpr std::size_t MAX_PAGE = 1000;
// Used for searches, live searches and a snapshot's changes; the plain lists of datarefs and
// commands come whole when no limit is given.
constexpr std::size_t DEFAULT_PAGE = 100;
// Taking a fifth snapshot drops the oldest, whose id then answers 404.
constexpr std::size_t MAX_SNAPSHOTS = 4;
// Histories kept at once, and how long one is kept after it was last asked for.
constexpr std::size_t MAX_HISTORIES = 64;
// Asking again restarts this time. Once it has run out, run_frame() drops the history and so frees
// its place among the MAX_HISTORIES.
constexpr double HISTORY_KEPT_SECONDS = 300.0;

// Callers rely on this never returning: after "if (!x) fail(...)" they use x without a further
// test. Whoever catches has to take ApiError, as handle() does for requests and for socket
// messages.
[[noreturn]] void fail(int status, std::string code, std::string message) {
    throw ApiError{status, std::move(code), std::move(message)};
}

// Writes compact JSON. Bytes that are not valid UTF-8 are replaced; with the library's default
// handler they would throw and the whole reply would be lost.
std::string dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The whole text must be the number: "12" gives 12, while "", "12x", "+5", " 5" and a value too
// large for long long give nothing.
std::optional<long long> parse_integer(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Empty parts are kept, so "/api/v2/datarefs" gives "", "api", "v2", "datarefs", and an empty text
// gives one empty part. The parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = text.find(sep);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return out;
        text.remove_prefix(at + 1);
    }
}

const char* value_type(DatarefValue::Kind kind) {
    switch (kind) {
    case DatarefValue::Kind::Float:
        return "float";
    case DatarefValue::Kind::Double:
        return "double";
    case DatarefValue::Kind::Int:
        return "int";
    case DatarefValue::Kind::FloatArray:
        return "float_array";
    case DatarefValue::Kind::IntArray:
        return "int_array";
    case DatarefValue::Kind::Data:
        return "data";
    case DatarefValue::Kind::Ignored:
        break;
    }
    return "unknown";
}

// The pointer is dereferenced untested, so the record must hold a dataref. WebApi::dataref()
// checks the kind before it hands a record out.
const RefValue::Dataref& dataref_of(const RefRecord& record) {
    return *record.get_value().as_dataref();
}

// Asks the simulator now instead of using the value kept in the record, which serves here just to
// tell the type to read. At most MAX_VALUE_ELEMENTS elements are asked for, and a read that gives
// nothing becomes a 404.
DatarefValue read_value(const RefRecord& record) {
    const auto& d = dataref_of(record);
    auto value = read_dataref_value(d.dataref, d.value.kind(), MAX_VALUE_ELEMENTS);
    if (!value)
        fail(404, "invalid_dataref_id", "the dataref is gone");
    return std::move(*value);
}

// Data counts as an array too, since its bytes can be indexed.
bool is_array_kind(DatarefValue::Kind kind) {
    return kind == DatarefValue::Kind::FloatArray || kind == DatarefValue::Kind::IntArray ||
           kind == DatarefValue::Kind::Data;
}

// The number of elements for a value that has a size(), and 1 for one that has none, such as a
// single float.
std::size_t value_length(const DatarefValue& value) {
    return std::visit(
        [](const auto& v) -> std::size_t {
            if constexpr (requires { v.size(); })
                return v.size();
            else
                return 1;
        },
        value.v);
}

// Either throws or returns an index, so callers may dereference the result at once. The optional
// type lets it stand beside the indices that may be absent.
std::optional<std::size_t> index_of(const json& index) {
    if (!index.is_number_integer())
        fail(400, "index_out_of_range", "an index is a whole number from 0");
    // An unsigned JSON number beyond the range of long long turns negative here and is refused by
    // the next test.
    const long long i = index.get<long long>();
    if (i < 0)
        fail(400, "index_out_of_range", "an index is a whole number from 0");
    return static_cast<std::size_t>(i);
}

// Without an index there is nothing to check and the simulator is not asked. With one, the length
// is that of the value as it is now: 8 elements allow 0 to 7.
void check_index(const RefRecord& record, std::optional<std::size_t> index) {
    if (!index)
        return;
    const DatarefValue value = read_value(record);
    if (!is_array_kind(value.kind()))
        fail(400, "not_an_array", "an index is given for a dataref that is no array");
    if (*index >= value_length(value))
        fail(400, "index_out_of_range", "the index is past the array's end");
}

// Converting a double outside float's range is undefined, so it is clamped first: 1e300 becomes
// the largest float, about 3.4e38.
float to_float(const json& v) {
    const double d = v.get<double>();
    return static_cast<float>(std::clamp(d, -static_cast<double>(std::numeric_limits<float>::max()),
                                         static_cast<double>(std::numeric_limits<float>::max())));
}

// Whole numbers are clamped to 32 bits, so 3000000000 is written as 2147483647. Fractions lose
// their decimals towards zero: 2.7 becomes 2 and -2.7 becomes -2.
std::int32_t to_int(const json& v) {
    if (v.is_number_integer())
        return static_cast<std::int32_t>(
            std::clamp<long long>(v.get<long long>(), INT32_MIN, INT32_MAX));
    const double d = v.get<double>();
    // A NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so
    // it must be refused before the last line.
    if (!std::isfinite(d))
        fail(400, "incompatible_data", "an integer dataref takes a finite number");
    return static_cast<std::int32_t>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
}

// Writes a value as the simulator takes it; the error it would give otherwise.
void write_value(const RefRecord& record, const json& data, std::optional<std::size_t> index) {
    if (!record.writable())
        fail(403, "dataref_is_readonly", "the dataref cannot be written");
    const kolv::sim::DataRef handle = dataref_of(record).dataref;
    kolv::sim::Values& sim = kolv::sim::values();
    // What was sent is judged against the dataref as it is now: its kind decides which JSON is
    // accepted, its length which indices and array sizes.
    const DatarefValue current = read_value(record);
    const DatarefValue::Kind kind = current.kind();
    const bool array = is_array_kind(kind);
    if (index && !array)
        fail(400, "not_an_array", "an index is given for a dataref that is no array");
    const std::size_t length = value_length(current);
    // For data the index is a byte offset, which is judged together with the number of bytes
    // below, so it is left out of this test.
    if (index && *index >= length && kind != DatarefValue::Kind::Data)
        fail(400, "index_out_of_range", "the index is past the array's end");
    using K = DatarefValue::Kind;
    if (kind == K::Data) {
        if (!data.is_string())
            fail(400, "incompatible_data", "data is written as a base64 text");
        auto bytes = twkweb::base64_decode(data.get<std::string>());
        if (!bytes)
            fail(400, "incompatible_data", "the text is no valid base64");
        // The bytes must end within the larger of the length just read and MAX_VALUE_ELEMENTS, so
        // a write may reach beyond what the dataref holds now. Without an index it begins at byte
        // 0.
        const std::size_t offset = index.value_or(0);
        if (offset + bytes->size() > std::max(length, MAX_VALUE_ELEMENTS))
            fail(400, "incompatible_data", "the data is longer than the dataref");
        sim.set_bytes(handle, reinterpret_cast<const std::uint8_t*>(bytes->data()),
                      static_cast<int>(offset), static_cast<int>(bytes->size()));
        return;
    }
    // One number is written here, either a single value or one element of an array. A single value
    // cannot have an index any more at this point, so "at" matters just for the two array cases.
    if (!array || index) {
        if (!data.is_number())
            fail(400, "incompatible_data", "the value must be a number");
        const int at = static_cast<int>(index.value_or(0));
        switch (kind) {
        case K::Float:
            return sim.set_float(handle, to_float(data));
        case K::Double:
            return sim.set_double(handle, data.get<double>());
        case K::Int:
            return sim.set_int(handle, to_int(data));
        case K::FloatArray: {
            float f = to_float(data);
            return sim.set_floats(handle, &f, at, 1);
        }
        case K::IntArray: {
            std::int32_t i = to_int(data);
            return sim.set_ints(handle, &i, at, 1);
        }
        // Data has returned above, so what is left for this branch is a value of the kind Ignored.
        default:
            fail(400, "incompatible_data", "the dataref takes no value");
        }
    }
    // A whole array needs exactly the length that was read: a dataref of 8 elements takes 8
    // numbers, neither 7 nor 9. A part of it is written through an index.
    if (!data.is_array() || data.size() != length)
        fail(400, "incompatible_data", "an array is written whole: as many numbers as it holds");
    // The elements are tested before a single one is converted, because to_float() and to_int()
    // expect numbers.
    for (const auto& e : data)
        if (!e.is_number())
            fail(400, "incompatible_data", "an array holds numbers only");
    // The values are gathered first and written with one call, so an element that to_int() refuses
    // leaves the array in the simulator untouched.
    if (kind == K::FloatArray) {
        std::vector<float> values;
        for (const auto& e : data)
            values.push_back(to_float(e));
        sim.set_floats(handle, values.data(), 0, static_cast<int>(values.size()));
    } else {
        std::vector<std::int32_t> values;
        for (const auto& e : data)
            values.push_back(to_int(e));
        sim.set_ints(handle, values.data(), 0, static_cast<int>(values.size()));
    }
}

// "fields=id,name" or "fields=[id,name]"; all of them by default.
std::vector<std::string> fields_of(const twkweb::Target& target,
                                   const std::vector<std::string>& known) {
    // Names are compared exactly, without trimming, so "id, name" fails on " name". An empty list
    // is refused as well, since split() then gives one empty name.
    std::string_view text = target.first("fields").value_or("all");
    // The size is tested first because front() and back() of an empty text are undefined.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    if (text == "all")
        return known;
    std::vector<std::string> out;
    for (auto field : split(text, ',')) {
        if (std::find(known.begin(), known.end(), field) == known.end())
            fail(400, "invalid_field", "unknown field \"" + std::string(field) + "\"");
        out.emplace_back(field);
    }
    return out;
}

// The page the start and limit parameters ask for, within [0, size].
std::pair<std::size_t, std::size_t> page_of(const twkweb::Target& target, std::size_t size,
                                            std::size_t default_limit) {
    // Returns the first index and the one past the last. With 250 entries, start=200 and limit=100
    // give {200, 250}.
    std::size_t start = 0;
    std::size_t limit = default_limit;
    if (auto text = target.first("start")) {
        auto v = parse_integer(*text);
        // A start equal to the size is allowed and gives an empty page, so a client that walks the
        // pages may step just past the end.
        if (!v || *v < 0 || static_cast<std::size_t>(*v) > size)
            fail(400, "start_out_of_range", "start is a whole number from 0 up to the count");
        start = static_cast<std::size_t>(*v);
    }
    if (auto text = target.first("limit")) {
        auto v = parse_integer(*text);
        if (!v || *v < 1)
            fail(400, "limit_out_of_range", "limit is a whole number from 1");
        limit = static_cast<std::size_t>(*v);
    }
    // The limit is cut to the size before it is added, which keeps start + limit from overflowing
    // when a huge limit is given.
    return {start, std::min(size, start + std::min(limit, size))};
}

// A key with an empty value counts as on, like "1" and "true"; anything else, such as "0" or
// "yes", is off.
bool flag(const twkweb::Target& target, std::string_view key) {
    const auto v = target.first(key);
    return v && (*v == "1" || *v == "true" || v->empty());
}

const char* kind_name(RefValue::Kind kind) {
    switch (kind) {
    case RefValue::Kind::Dataref:
        return "dataref";
    case RefValue::Kind::DatarefDeprecated:
        return "deprecated";
    case RefValue::Kind::Command:
        return "command";
    }
    return "unknown";
}

// The search a request describes: its text (q), switches, kind and change filters.
template <class Text> SearchParams search_params(Text text, bool regex, bool case_sensitive) {
    // "text" is a function that looks up a parameter by its key. This lets the REST search, with
    // its URL parameters, and the socket's search, with its JSON ones, share these rules.
    SearchParams params;
    params.regex = regex;
    params.case_sensitive = case_sensitive;
    if (std::optional<std::string_view> kind = text("kind")) {
        auto parsed = command_dataref_filter_from_name(*kind);
        if (!parsed)
            fail(400, "invalid_kind", "kind is all, dataref or command");
        params.datarefs_commands = *parsed;
    }
    if (std::optional<std::string_view> change = text("change")) {
        auto parsed = change_filter_from_name(*change);
        if (!parsed)
            fail(400, "invalid_change", "change is all, all_changes or big_changes");
        params.change_filter = *parsed;
    }
    // The switches are set before the terms, and invalid_regex is read after them, because it
    // tells how these terms fared. Without q the search text is empty.
    params.set_search_terms(text("q").value_or(""));
    if (params.invalid_regex)
        fail(400, "invalid_regex", "a term is no valid regular expression");
    return params;
}

// Ids start above 0, as 0 is what the lookups by name return for an unknown name. Text that is no
// number is answered as an unknown id with 404, not as a bad request.
std::uint64_t id_in_path(std::string_view text, bool command) {
    auto v = parse_integer(text);
    if (!v || *v <= 0)
        fail(404, command ? "invalid_command_id" : "invalid_dataref_id", "no such id");
    return static_cast<std::uint64_t>(*v);
}

json parse_body(const std::string& body) {
    // With exceptions turned off, text that is no JSON gives a discarded value instead of
    // throwing. An empty body ends up there too, so a request that needs a body must send at least
    // {}.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        fail(400, "invalid_body", "the body is no JSON object");
    return parsed;
}

json error_json(const ApiError& e) {
    return {{"error_code", e.code}, {"error_message", e.message}};
}

// Every socket answer of this type carries the request's req_id, or null when there was none. The
// two error fields are there only on failure.
json result_json(const json& req_id, const std::optional<ApiError>& error) {
    json out{{"type", "result"}, {"req_id", req_id}, {"success", !error}};
    if (error) {
        out["error_code"] = error->code;
        out["error_message"] = error->message;
    }
    return out;
}

// A list of {"id": n, ...} entries, or "all" where `all_allowed`.
const json& entries(const json& params, const char* key, bool all_allowed) {
    // Static because a reference to it is returned for "all". Otherwise the reference points into
    // params, which must outlive its use. As "all" and [] both come back empty, callers look at
    // params[key] to tell them apart.
    static const json none = json::array();
    const auto it = params.find(key);
    if (it == params.end())
        fail(400, "invalid_body", std::string("params has no \"") + key + "\" list");
    if (all_allowed && it->is_string() && it->get<std::string>() == "all")
        return none;
    if (!it->is_array())
        fail(400, "invalid_body", std::string("\"") + key + "\" is no list");
    // After this loop callers read e["id"] as an integer without testing. Here contains() must
    // come before the brackets, as they are undefined for a missing key of a const object.
    for (const auto& e : *it)
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer())
            fail(400, "invalid_body", std::string("every entry of \"") + key + "\" has an id");
    return *it;
}

// An empty result stands for the whole value, for an absent or null index. 3 gives {3} and [1, 4]
// gives {1, 4}; an explicit [] is refused so that it cannot be taken for the whole value.
std::vector<std::size_t> indices_of(const json& entry) {
    std::vector<std::size_t> out;
    const auto it = entry.find("index");
    if (it == entry.end() || it->is_null())
        return out;
    if (it->is_array()) {
        for (const auto& i : *it)
            out.push_back(*index_of(i));
        if (out.empty())
            fail(400, "index_out_of_range", "an index list holds at least one index");
    } else {
        out.push_back(*index_of(*it));
    }
    return out;
}

// Returns nothing only where the duration is optional and was left out, so a caller that passes
// required as true may dereference the result. Both 0 and max are allowed.
std::optional<double> duration_of(const json& object, double max, bool required) {
    const auto it = object.find("duration");
    if (it == object.end() || it->is_null()) {
        if (required)
            fail(400, "duration_missing", "an activation needs a duration");
        return std::nullopt;
    }
    // Written as "not at least 0" so that a NaN, for which each comparison is false, would be
    // refused too.
    if (!it->is_number() || !(it->get<double>() >= 0.0) || it->get<double>() > max)
        fail(400, "duration_out_of_range",
             "the duration is a number of seconds from 0 to " + std::to_string(int(max)));
    return it->get<double>();
}

} // namespace

// An empty set of indices means the whole value and counts as one. Two commands, one whole dataref
// and one with three indices make 2 + 1 + 3 = 6. Live searches are not part of the count.
std::size_t WebApi::Socket::subscription_count() const {
    std::size_t n = commands.size();
    for (const auto& [id, indices] : values)
        n += std::max<std::size_t>(1, indices.size());
    return n;
}

WebApi::WebApi(std::shared_ptr<RefRecords> refs, std::shared_ptr<Freezes> freezes,
               std::shared_ptr<Recorder> recorder, std::filesystem::path recordings)
    : refs_(std::move(refs)), freezes_(std::move(freezes)), recorder_(std::move(recorder)),
      recordings_(std::move(recordings)) {}

// Commands still held are ended here, or the simulator would go on seeing them as held down after
// the API is gone.
WebApi::~WebApi() {
    for (const auto& h : holds_)
        kolv::sim::values().command_end(h.record->get_value().as_command()->command);
}

// Finds the record or throws a 404, also when the id belongs to a command or to a deprecated
// dataref. Each entry point syncs ids_ with the records first, so that ids are looked up in the
// current set.
std::shared_ptr<RefRecord> WebApi::dataref(std::uint64_t id) const {
    auto record = ids_.find(id);
    if (!record || record->get_value().kind() != RefValue::Kind::Dataref)
        fail(404, "invalid_dataref_id", "no dataref has the id " + std::to_string(id));
    return record;
}

// The kind is tested here, which is why callers use as_command() without testing for null.
std::shared_ptr<RefRecord> WebApi::command(std::uint64_t id) const {
    auto record = ids_.find(id);
    if (!record || record->get_value().kind() != RefValue::Kind::Command)
        fail(404, "invalid_command_id", "no command has the id " + std::to_string(id));
    return record;
}

// There is one hold for each pair of owner and id; REST uses the owner 0 and a socket its
// connection number. Each command_begin here is matched by one command_end, in release(),
// release_owner(), run_frame() or the destructor. No "until" means held until released.
void WebApi::hold(std::uint64_t owner, std::uint64_t id, std::shared_ptr<RefRecord> record,
                  std::optional<double> until) {
    for (auto& h : holds_)
        if (h.owner == owner && h.id == id) {
            // A repeated request just moves the end and must not begin the command again, since a
            // single end will follow. Held at 100 for 5 seconds and asked again at 103 for 10, it
            // ends at 113.
            h.until = until;
            return;
        }
    kolv::sim::values().command_begin(record->get_value().as_command()->command);
    holds_.push_back({owner, id, std::move(record), until});
}

// Ends the command and drops its entry in one pass; the predicate is called once for each entry,
// so the end is sent once. A pair that is not held is passed over silently, and other owners'
// holds on the same command stay.
void WebApi::release(std::uint64_t owner, std::uint64_t id) {
    std::erase_if(holds_, [&](const Hold& h) {
        if (h.owner != owner || h.id != id)
            return false;
        kolv::sim::values().command_end(h.record->get_value().as_command()->command);
        return true;
    });
}

// Used when a connection closes, to end whatever it still held.
void WebApi::release_owner(std::uint64_t owner) {
    std::erase_if(holds_, [&](const Hold& h) {
        if (h.owner != owner)
            return false;
        kolv::sim::values().command_end(h.record->get_value().as_command()->command);
        return true;
    });
}

// ---- REST ----------------------------------------------------------------------------------

twkweb::HttpReply WebApi::handle(const twkweb::HttpRequest& request, double clock) {
    // The target without its query. When there is no '?', find() gives npos and the whole target
    // is taken.
    const std::string_view page_path =
        std::string_view(request.target).substr(0, request.target.find('?'));
    // The page and the recordings' files need no records, so they are answered before the ids are
    // synced.
    if (request.method == "GET" && (page_path == "/" || page_path == "/index.html"))
        return {200, std::string(web_page()), "text/html; charset=utf-8"};
    // A recording's file is read by the server's thread, never in the frame.
    constexpr std::string_view FILES = "/api/tarnwick/v1/recordings/";
    if (request.method == "GET" && page_path.starts_with(FILES)) {
        const std::string_view name = page_path.substr(FILES.size());
        // Accepts a plain file name of the recorder's pattern and nothing else: a separator, a
        // colon or ".." could lead out of the recordings folder, to which the name is appended
        // below.
        if (!name.starts_with("recording-") || !name.ends_with(".csv") ||
            name.find_first_of("/\\:") != std::string_view::npos || name.find("..") != name.npos)
            return {404, twkweb::error_body("invalid_recording", "no such recording")};
        // The body stays empty and the path goes along in its place, for the server's thread to
        // read.
        return {200, "", "text/csv; charset=utf-8", recordings_ / std::string(name)};
    }
    // Must come before any lookup by id or name, as records may have been added since the last
    // sync.
    ids_.sync(refs_->get_refs());
    if (page_path == "/mcp") {
        // This endpoint exists only while mcp_ is set, and its replies do not get the "data"
        // wrapping of the REST paths.
        if (!mcp_)
            return {404, twkweb::error_body("mcp_disabled",
                                            "the endpoint for assistants is off (web_mcp)")};
        if (request.method != "POST")
            return {405, twkweb::error_body("method_not_allowed", "MCP messages are POSTed")};
        return handle_mcp(request.body, clock);
    }
    try {
        // route() either returns the payload or throws. A write returns null, so its success is
        // sent as {"data":null}.
        json data = route(request.method, request.target, request.body, clock);
        return {200, dump(json{{"data", std::move(data)}})};
    } catch (const ApiError& e) {
        return {e.status, dump(error_json(e))};
    } catch (const std::exception& e) {
        // Other exceptions, such as those of the JSON library, stop here as a 500 instead of
        // leaving the simulator's frame callback.
        return {500, twkweb::error_body("internal_error", e.what())};
    }
}

// Finds the answer by the path's parts. Tarnwick's own paths are tried first and fall back to the
// common ones, so /api/tarnwick/v1 offers what v2 does and more.
json WebApi::route(const std::string& method, const std::string& target_text,
                   const std::string& body, double clock) {
    auto target = twkweb::parse_target(target_text);
    if (!target)
        fail(400, "bad_request", "the request target cannot be read");
    const std::string& path = target->path;
    const bool get = method == "GET";
    // This path has no version and splits into three parts, so it has to be answered before the
    // test for four below.
    if (path == "/api/capabilities") {
        if (!get)
            fail(405, "method_not_allowed", "capabilities are read with GET");
        return json{{"api", {{"versions", {"v1", "v2"}}}},
                    {"x-plane", {{"version", simulator_version_}}},
                    {"tarnwick", {{"version", TWK_VERSION_TEXT}, {"api", "/api/tarnwick/v1"}}}};
    }
    // The parts are views into target->path, which lives until this call returns.
    std::vector<std::string_view> parts = split(path, '/');
    // "", "api", version, ...
    if (parts.size() < 4 || parts[1] != "api")
        fail(404, "not_found", "no such path");
    const std::string_view version = parts[2];
    const bool tarnwick = version == "tarnwick" && parts[3] == "v1";
    if (version != "v1" && version != "v2" && !tarnwick)
        fail(404, "not_found", "no such API version");
    if (tarnwick) {
        // Taking "tarnwick" out lines the two forms up: /api/tarnwick/v1/datarefs/5 becomes "",
        // "api", "v1", "datarefs", "5", and parts[3] names the resource either way. "version" was
        // copied before and still reads "tarnwick".
        parts.erase(parts.begin() + 2);
        if (parts.size() < 4)
            fail(404, "not_found", "no such path under /api/tarnwick/v1");
        // No answer means the path is not one of Tarnwick's own, and the common paths below get
        // their turn.
        if (auto answer = tarnwick_route(method, *target, parts, body, clock))
            return std::move(*answer);
    }
    const std::string_view what = parts[3];
    const std::size_t rest = parts.size() - 4;
    const bool v2 = version == "v2" || tarnwick;
    const auto only = [&](const char* wanted) {
        if (method != wanted)
            fail(405, "method_not_allowed", std::string("this path takes ") + wanted);
    };

    // Under v1 there is no list of commands, so that path runs on to the 404 at the end.
    if (what == "datarefs" || (what == "commands" && v2)) {
        const bool commands = what == "commands";
        const auto& all = commands ? ids_.commands() : ids_.datarefs();
        if (rest == 1 && parts[4] == "count") {
            only("GET");
            return all.size();
        }
        if (rest == 0) {
            only("GET");
            const std::vector<std::string> known =
                commands ? std::vector<std::string>{"id", "name", "description"}
                         : std::vector<std::string>{"id", "name", "value_type", "is_writable"};
            const auto fields = fields_of(*target, known);
            std::vector<std::uint64_t> chosen;
            // The parameter may be repeated, and the entries then come in the order of the names.
            // One unknown name fails the whole request.
            const auto names = target->all("filter[name]");
            if (!names.empty()) {
                for (auto name : names) {
                    const std::uint64_t id =
                        commands ? ids_.find_command(name) : ids_.find_dataref(name);
                    if (id == 0)
                        fail(404, commands ? "invalid_command_name" : "invalid_dataref_name",
                             "no such name: " + std::string(name));
                    chosen.push_back(id);
                }
            }
            const auto& list = names.empty() ? all : chosen;
            // The default limit is the size of the list, so without parameters the whole list is
            // sent; MAX_PAGE does not apply here.
            const auto [begin, end] = page_of(*target, list.size(), list.size());
            json out = json::array();
            for (std::size_t i = begin; i < end; ++i) {
                // An id without a record is left out, so a page can hold fewer entries than the
                // limit.
                const auto record = ids_.find(list[i]);
                if (!record)
                    continue;
                json item = json::object();
                for (const auto& field : fields) {
                    if (field == "id")
                        item["id"] = list[i];
                    else if (field == "name")
                        item["name"] = record->get_name();
                    else if (field == "value_type")
                        item["value_type"] = value_type(dataref_of(*record).value.kind());
                    else if (field == "is_writable")
                        item["is_writable"] = record->writable();
                    else if (field == "description")
                        item["description"] =
                            record->get_info() ? record->get_info()->description : "";
                }
                out.push_back(std::move(item));
            }
            return out;
        }
        if (!commands && rest == 2 && parts[5] == "value") {
            const auto record = dataref(id_in_path(parts[4], false));
            std::optional<std::size_t> index;
            if (auto text = target->first("index")) {
                auto v = parse_integer(*text);
                if (!v || *v < 0)
                    fail(400, "index_out_of_range", "an index is a whole number from 0");
                index = static_cast<std::size_t>(*v);
            }
            if (method == "GET") {
                // The index is tested before the element is picked below, so one past the end
                // gives a clear 400.
                check_index(*record, index);
                const DatarefValue value = read_value(*record);
                if (!index)
                    return value_json(value);
                // Asked for a list of indices, value_json() returns a list; the single element is
                // taken out of it, so ?index=2 answers with a bare value.
                return value_json(value, std::span<const std::size_t>(&*index, 1))[0];
            }
            // GET has returned above, so anything but PATCH is refused from here on.
            only("PATCH");
            const json parsed = parse_body(body);
            if (!parsed.contains("data"))
                fail(400, "invalid_body", "the body is {\"data\": value}");
            write_value(*record, parsed["data"], index);
            return nullptr;
        }
    }
    if (what == "command" && v2 && rest == 2 && parts[5] == "activate") {
        only("POST");
        const std::uint64_t id = id_in_path(parts[4], true);
        const auto record = command(id);
        const json parsed = parse_body(body);
        // The duration is required here, so the result is always set and can be dereferenced.
        const double duration = *duration_of(parsed, MAX_REST_DURATION, true);
        // Zero triggers the command once and leaves nothing to end. Otherwise it is held for owner
        // 0 and ended by run_frame(): at clock 200 a duration of 2.5 ends it in the first frame
        // from 202.5 on.
        if (duration == 0.0)
            kolv::sim::values().command_once(record->get_value().as_command()->command);
        else
            hold(0, id, record, clock + duration);
        return nullptr;
    }
    if (tarnwick)
        fail(404, "not_found", "no such path under /api/tarnwick/v1");
    fail(404, "not_found", "no such path");
}

// ---- Tarnwick's own paths ---------------------------------------------------------------

json WebApi::record_json(const RefRecord& record) const {
    // Describes a record with the value it holds already, without asking the simulator again. This
    // keeps long lists cheap, unlike read_value(), which reads afresh.
    json out{{"id", ids_.id_of(record)},
             {"name", record.get_name()},
             {"kind", kind_name(record.get_value().kind())},
             {"source", ref_source_name(record.get_source())}};
    if (const auto* d = record.get_value().as_dataref()) {
        out["value_type"] = value_type(d->value.kind());
        out["is_writable"] = record.writable();
        out["value"] = value_json(d->value);
        out["text"] = record.get_display_string();
    }
    if (const auto* c = record.get_value().as_command())
        out["is_active"] = c->active;
    // A record may have no info; its three texts are then sent empty, so clients find the same
    // keys either way.
    const RefInfo* info = record.get_info();
    out["units"] = info ? info->units : "";
    out["description"] = info ? info->description : "";
    out["owner"] = info ? info->owner : "";
    return out;
}

json WebApi::search(const twkweb::Target& target) {
    const auto text = [&](std::string_view key) { return target.first(key); };
    // A search made once for this reply. It is not registered with refs_, unlike the live searches
    // of the sockets.
    const auto results = SearchResults::create(
        search_params(text, flag(target, "regex"), flag(target, "case")), refs_->get_sorted_refs());
    const auto& found = results->get_refs();
    auto [begin, end] = page_of(target, found.size(), DEFAULT_PAGE);
    // The page that results is tested, not the limit asked for: limit=5000 passes when 300 records
    // were found and is refused when 1200 were.
    if (end - begin > MAX_PAGE)
        fail(400, "limit_out_of_range", "a page holds at most " + std::to_string(MAX_PAGE));
    json list = json::array();
    for (std::size_t i = begin; i < end; ++i)
        list.push_back(record_json(*found[i]));
    return json{{"count", found.size()}, {"start", begin}, {"results", std::move(list)}};
}

// std::nullopt tells route() that the path is not handled here, whereas json(nullptr) is a
// finished answer with nothing in it. The two must not be mixed up.
std::optional<json> WebApi::tarnwick_route(const std::string& method, const twkweb::Target& target,
                                           const std::vector<std::string_view>& parts,
                                           const std::string& body, double clock) {
    const std::string_view what = parts[3];
    const std::size_t rest = parts.size() - 4;
    const auto only = [&](const char* wanted) {
        if (method != wanted)
            fail(405, "method_not_allowed", std::string("this path takes ") + wanted);
    };
    if (what == "search" && rest == 0) {
        only("GET");
        return search(target);
    }
    if (what == "recording" || what == "recordings")
        return recording_route(method, parts, body);
    if (what == "datarefs" && rest == 1) {
        only("GET");
        return record_json(*dataref(id_in_path(parts[4], false)));
    }
    // A history begins with its first request: the entry is made here, run_frame() then adds a
    // sample each frame, and each further request keeps it alive.
    if (what == "datarefs" && rest == 2 && parts[5] == "history") {
        only("GET");
        const std::uint64_t id = id_in_path(parts[4], false);
        auto record = dataref(id);
        std::size_t element = 0;
        if (auto text = target.first("index")) {
            const auto v = parse_integer(*text);
            if (!v || *v < 0)
                fail(400, "index_out_of_range", "an index is a whole number from 0");
            element = static_cast<std::size_t>(*v);
        }
        // The element must exist right now. For a dataref that is a single number, the element is
        // 0.
        if (!plottable(*record) || !plotted_value(*record, element))
            fail(400, "not_plottable", "only numbers and elements of number arrays have a history");
        auto it = histories_.find({id, element});
        if (it == histories_.end()) {
            // When the table is full a new history is refused rather than an old one dropped, so
            // those being watched are not disturbed.
            if (histories_.size() >= MAX_HISTORIES)
                fail(400, "too_many_histories",
                     "at most " + std::to_string(MAX_HISTORIES) + " histories are kept at once");
            it = histories_.emplace(std::pair{id, element}, Watched{std::move(record), {}, clock})
                     .first;
        }
        it->second.last_asked = clock;
        const History& history = it->second.history;
        // A sample a second from before the first ask, then every frame's since.
        std::vector<History::Sample> before;
        // The coarse samples are kept by dataref and stand for its element 0, so other elements
        // begin with their own history. They are fetched up to the first sample of that history,
        // or up to a second past now while it is empty, so that the two parts join.
        if (element == 0)
            coarse_.samples(id, clock - History::SPAN_SECONDS,
                            history.empty() ? clock + 1.0 : history[0].time, before);
        json samples = json::array();
        // A sample taken at 95 is sent as -5 when the clock stands at 100.
        for (const auto& sample : before)
            samples.push_back({sample.time - clock, number_json(sample.value)});
        for (std::size_t i = 0; i < history.size(); ++i)
            samples.push_back({history[i].time - clock, number_json(history[i].value)});
        // Times are seconds before now.
        return json{{"samples", std::move(samples)}};
    }
    if (what == "datarefs" && rest == 2 && parts[5] == "freeze") {
        const auto record = dataref(id_in_path(parts[4], false));
        if (method == "DELETE") {
            freezes_->unfreeze(*record);
            return json(nullptr);
        }
        only("POST");
        // freeze() reports a refusal by returning false, which is answered as a dataref that
        // cannot be written.
        if (!freezes_->freeze(record))
            fail(403, "dataref_is_readonly", "only a writable dataref can be frozen");
        return json(nullptr);
    }
    if (what == "freezes" && rest == 0) {
        only("GET");
        json list = json::array();
        for (const auto& f : freezes_->active()) {
            // The usual description of a record, with the frozen value beside the record's own, so
            // a client can compare "held" with "value".
            json item = record_json(*f->record);
            item["held"] = value_json(f->held);
            item["overwrites_per_second"] = Freezes::overwrites_per_second(*f);
            item["status"] = Freezes::status_text(*f);
            list.push_back(std::move(item));
        }
        return list;
    }
    if (what == "snapshots" && rest == 0) {
        only("POST");
        const auto& records = refs_->get_sorted_refs().records();
        // The new snapshot is added before the oldest is dropped. next_snapshot_ goes up only in
        // the reply, so the id stored and the id sent are the same, and ids of dropped snapshots
        // are not given out again.
        snapshots_.emplace_back(next_snapshot_, Snapshot::take(records));
        if (snapshots_.size() > MAX_SNAPSHOTS)
            snapshots_.pop_front();
        return json{{"id", next_snapshot_++}, {"records", records.size()}};
    }
    if (what == "snapshots" && rest == 2 && parts[5] == "changed") {
        only("GET");
        // An id that is no number matches nothing in the search below and so gets the same 404 as
        // an unknown one.
        const auto id = parse_integer(parts[4]);
        const auto it = std::find_if(snapshots_.begin(), snapshots_.end(), [&](const auto& s) {
            return id && s.first == std::uint64_t(*id);
        });
        if (it == snapshots_.end())
            fail(404, "invalid_snapshot_id", "no such snapshot (only the last few are kept)");
        std::vector<std::shared_ptr<RefRecord>> changed;
        it->second.changed(changed);
        const auto [begin, end] = page_of(target, changed.size(), DEFAULT_PAGE);
        json list = json::array();
        // A page longer than MAX_PAGE is cut short here, where search() refuses it: with 1500
        // changes and limit=1500, the first 1000 are sent and "count" still says 1500.
        for (std::size_t i = begin; i < std::min(end, begin + MAX_PAGE); ++i) {
            json item = record_json(*changed[i]);
            // A record for which the snapshot has no text gets an empty one.
            item["old_text"] = it->second.old_text(*changed[i]).value_or("");
            list.push_back(std::move(item));
        }
        return json{{"count", changed.size()}, {"start", begin}, {"results", std::move(list)}};
    }
    return std::nullopt;
}

// Serves two resources: "recordings" lists the finished files, "recording" shows and steers the
// recorder. Other forms return nothing, and route() ends with its 404.
std::optional<json> WebApi::recording_route(const std::string& method,
                                            const std::vector<std::string_view>& parts,
                                            const std::string& body) {
    const std::string_view what = parts[3];
    const std::size_t rest = parts.size() - 4;
    const auto only = [&](const char* wanted) {
        if (method != wanted)
            fail(405, "method_not_allowed", std::string("this path takes ") + wanted);
    };
    // Turns a failure of the recorder into a 400 that carries the recorder's own text.
    const auto refused = [](const kolv::Result<void>& done) {
        if (!done)
            fail(400, "recording_refused", done.error_text());
    };
    if (what == "recordings" && rest == 0) {
        only("GET");
        json list = json::array();
        // A folder that cannot be listed, for example because it does not exist yet, gives an
        // empty list and no error.
        auto listing = kolv::list_folder(recordings_);
        for (const kolv::FolderEntry& entry :
             listing ? listing->entries : std::vector<kolv::FolderEntry>{}) {
            const std::string name = entry.path.filename().string();
            // With an error code file_size() does not throw, so one file that vanishes during the
            // listing does not fail the whole request.
            std::error_code ec;
            if (name.starts_with("recording-") && name.ends_with(".csv"))
                list.push_back(
                    {{"name", name}, {"bytes", std::filesystem::file_size(entry.path, ec)}});
        }
        std::sort(list.begin(), list.end(),
                  [](const json& a, const json& b) { return a["name"] < b["name"]; });
        return list;
    }
    if (what != "recording")
        return std::nullopt;
    if (rest == 0) {
        only("GET");
        const Recorder::Status status = recorder_->status();
        json columns = json::array();
        for (const auto& record : recorder_->columns())
            columns.push_back({{"id", ids_.id_of(*record)}, {"name", record->get_name()}});
        return json{{"recording", status.recording},
                    {"rate", recorder_->rate()},
                    {"file", status.path.filename().string()},
                    {"rows", status.rows},
                    {"bytes", status.bytes},
                    {"error", status.error.value_or("")},
                    {"columns", std::move(columns)}};
    }
    if (rest != 1)
        return std::nullopt;
    // The method and body are tested before the action is looked at, so stop too must be POSTed
    // with a JSON object, if only {}.
    only("POST");
    const json parsed = parse_body(body);
    if (parts[4] == "columns") {
        // A missing id becomes null and is refused by the same test as one of the wrong type.
        const json id = parsed.value("id", json(nullptr));
        if (!id.is_number_integer())
            fail(400, "invalid_body", "the body is {\"id\": n}");
        refused(recorder_->add(dataref(id.get<std::uint64_t>())));
        return json(nullptr);
    }
    if (parts[4] == "start") {
        // Without a rate the recorder keeps the one it has. 0 and 1 up to MAX_RATE are accepted
        // and 0.5 is refused. The rate is set before start() so that the new recording runs with
        // it.
        if (const auto rate = parsed.find("rate"); rate != parsed.end()) {
            if (!rate->is_number() ||
                !(rate->get<double>() == 0.0 ||
                  (rate->get<double>() >= 1.0 && rate->get<double>() <= Recorder::MAX_RATE)))
                fail(400, "invalid_rate", "rate is 1 to 50 rows a second, or 0 for every frame");
            recorder_->set_rate(rate->get<float>());
        }
        refused(recorder_->start(recordings_, recording_file_name(local_time_now())));
        return json{{"file", recorder_->status().path.filename().string()}};
    }
    if (parts[4] == "stop") {
        recorder_->stop();
        return json(nullptr);
    }
    return std::nullopt;
}

// ---- Sockets -------------------------------------------------------------------------------

void WebApi::handle(const twkweb::SocketMessage& message, twkweb::Server& server, double clock) {
    // The ids must be current here too, since messages name datarefs and commands by them.
    ids_.sync(refs_->get_refs());
    // The first message of a connection creates its entry, so a connection that has sent nothing
    // has no entry here.
    Socket& socket = sockets_[message.connection];
    const json request = json::parse(message.text, nullptr, false);
    // Declared outside the try so that an error found after the id was read can still be answered
    // under it; before that the answer carries null.
    json req_id = nullptr;
    std::vector<json> results;
    try {
        if (!request.is_object())
            fail(400, "invalid_body", "a message is a JSON object");
        if (request.contains("req_id"))
            req_id = request["req_id"];
        // The request adds further answers to "results" itself. Its own answer is put in front of
        // them, and a null one means that those in the list are the whole reply.
        json result =
            socket_request(socket, message.connection, message.path, request, clock, results);
        if (!result.is_null())
            results.insert(results.begin(), std::move(result));
    } catch (const ApiError& e) {
        results.push_back(result_json(req_id, e));
    } catch (const std::exception& e) {
        results.push_back(result_json(req_id, ApiError{500, "internal_error", e.what()}));
    }
    for (const auto& r : results)
        server.send(message.connection, dump(r));
}

// Handles one message and returns its answer, or throws for a request that fails as a whole. Just
// dataref_set_values reports entry by entry, through "extra".
json WebApi::socket_request(Socket& socket, std::uint64_t connection, const std::string& path,
                            const json& request, double clock, std::vector<json>& extra) {
    const json req_id = request.value("req_id", json(nullptr));
    const auto type_it = request.find("type");
    if (type_it == request.end() || !type_it->is_string())
        fail(400, "invalid_body", "a message has a type");
    const std::string type = type_it->get<std::string>();
    // Static so that "params" can refer to it when the message has none.
    static const json empty = json::object();
    const auto params_it = request.find("params");
    const json& params = params_it == request.end() ? empty : *params_it;
    if (!params.is_object())
        fail(400, "invalid_body", "params is an object");
    // Each path but /api/v1 gets the command messages; on that one they run on to the unknown type
    // error.
    const bool v2 = path != "/api/v1";
    json ok = result_json(req_id, std::nullopt);

    // Searches exist on Tarnwick's path alone. Other message types come back without an answer and
    // are handled below as in v2.
    if (path == "/api/tarnwick/v1")
        if (auto answer = search_request(socket, type, params, clock)) {
            json out = ok;
            out["data"] = std::move(*answer);
            return out;
        }
    if (type == "dataref_subscribe_values") {
        const json& list = entries(params, "datarefs", false);
        // The entries are checked in full before the socket is changed, so one bad id or index
        // leaves its subscriptions as they were.
        std::vector<std::pair<std::uint64_t, std::vector<std::size_t>>> adds;
        for (const auto& e : list) {
            const auto id = e["id"].get<std::uint64_t>();
            const auto record = dataref(id);
            auto indices = indices_of(e);
            if (!indices.empty()) {
                // The value is read only when indices were given, as a whole value needs no check
                // of its length.
                const DatarefValue value = read_value(*record);
                if (!is_array_kind(value.kind()))
                    fail(400, "not_an_array", "an index is given for a dataref that is no array");
                for (std::size_t i : indices)
                    if (i >= value_length(value))
                        fail(400, "index_out_of_range", "an index is past the array's end");
            }
            adds.emplace_back(id, std::move(indices));
        }
        if (socket.subscription_count() + adds.size() > MAX_SUBSCRIPTIONS)
            fail(400, "too_many_subscriptions",
                 "a socket holds at most " + std::to_string(MAX_SUBSCRIPTIONS) + " subscriptions");
        for (auto& [id, indices] : adds) {
            // The feed is told to follow a dataref once per socket, however often it is
            // subscribed, so that the one unfollow() when it leaves the socket's list balances it.
            auto [it, fresh] = socket.values.try_emplace(id);
            if (fresh)
                feed_.follow(id, dataref(id));
            // A whole value stays whole; indices add to earlier ones.
            if (fresh || !it->second.empty()) {
                // Clearing the set turns the subscription into one for the whole value. {1} joined
                // by index 3 becomes {1, 3}, {1} joined by a request without an index becomes
                // whole, and a whole one ignores later indices.
                if (indices.empty())
                    it->second.clear();
                else
                    it->second.insert(indices.begin(), indices.end());
            }
            // Also done for a subscription that was there already: push_values() then builds a new
            // plan and passes this id on to be sent again.
            socket.forget.push_back(id);
        }
        return ok;
    }
    if (type == "dataref_unsubscribe_values") {
        const json& list = entries(params, "datarefs", true);
        // entries() returns an empty list for "all" and for [], and only the former may clear
        // everything.
        if (list.empty() && params["datarefs"].is_string()) {
            for (const auto& [id, indices] : socket.values)
                feed_.unfollow(id);
            socket.values.clear();
            // Tells push_values() to hand over a new, empty plan although no values are left;
            // otherwise the server's thread would keep the old one.
            socket.forget_all = true;
            return ok;
        }
        for (const auto& e : list) {
            const auto id = e["id"].get<std::uint64_t>();
            const auto indices = indices_of(e);
            auto it = socket.values.find(id);
            if (it == socket.values.end())
                continue;
            // Taking index 1 from {1, 3} leaves {3}, and the subscription goes on with a new plan.
            // Once the last index is gone, or when the whole value was subscribed, the dataref is
            // dropped altogether.
            if (!indices.empty() && !it->second.empty()) {
                for (std::size_t i : indices)
                    it->second.erase(i);
                if (!it->second.empty()) {
                    socket.forget.push_back(id);
                    continue;
                }
            }
            unfollow(socket, id);
        }
        return ok;
    }
    if (type == "dataref_set_values") {
        const json& list = entries(params, "datarefs", false);
        bool all_ok = true;
        for (const auto& e : list) {
            // Each entry is tried for itself: a failure adds an error answer with the same req_id,
            // and the others are still written.
            try {
                if (!e.contains("value"))
                    fail(400, "invalid_body", "every entry has a value");
                const auto record = dataref(e["id"].get<std::uint64_t>());
                const auto indices = indices_of(e);
                if (indices.size() > 1)
                    fail(400, "invalid_body", "a value is set at one index");
                write_value(*record, e["value"],
                            indices.empty() ? std::nullopt
                                            : std::optional<std::size_t>(indices[0]));
            } catch (const ApiError& error) {
                all_ok = false;
                extra.push_back(result_json(req_id, error));
            }
        }
        // The success answer is sent only when no entry failed; otherwise the errors collected in
        // "extra" are the reply.
        return all_ok ? ok : json(nullptr);
    }
    if (v2 && type == "command_subscribe_is_active") {
        const json& list = entries(params, "commands", false);
        std::vector<std::uint64_t> adds;
        for (const auto& e : list) {
            const auto id = e["id"].get<std::uint64_t>();
            // Called for its 404 alone, so that an unknown id fails the request before anything is
            // subscribed.
            command(id);
            adds.push_back(id);
        }
        if (socket.subscription_count() + adds.size() > MAX_SUBSCRIPTIONS)
            fail(400, "too_many_subscriptions",
                 "a socket holds at most " + std::to_string(MAX_SUBSCRIPTIONS) + " subscriptions");
        for (auto id : adds) {
            socket.commands.insert(id);
            // Forgetting the state sent last makes push_commands() send the present one again,
            // even if it has not changed.
            socket.sent_commands.erase(id);
        }
        return ok;
    }
    if (v2 && type == "command_unsubscribe_is_active") {
        const json& list = entries(params, "commands", true);
        if (list.empty() && params["commands"].is_string()) {
            socket.commands.clear();
            socket.sent_commands.clear();
            return ok;
        }
        for (const auto& e : list) {
            socket.commands.erase(e["id"].get<std::uint64_t>());
            socket.sent_commands.erase(e["id"].get<std::uint64_t>());
        }
        return ok;
    }
    if (v2 && type == "command_set_is_active") {
        const json& list = entries(params, "commands", false);
        struct Change {
            std::uint64_t id;
            std::shared_ptr<RefRecord> record;
            bool active;
            std::optional<double> duration;
        };
        // The list is checked in full before the first command is touched, so a faulty entry
        // cannot leave some commands begun and others not.
        std::vector<Change> changes;
        for (const auto& e : list) {
            const auto id = e["id"].get<std::uint64_t>();
            auto record = command(id);
            const auto active = e.find("is_active");
            if (active == e.end() || !active->is_boolean())
                fail(400, "invalid_body", "every entry has is_active true or false");
            changes.push_back({id, std::move(record), active->get<bool>(),
                               duration_of(e, MAX_SOCKET_DURATION, false)});
        }
        for (auto& c : changes) {
            // Releases this connection's hold alone; one by REST or by another socket goes on.
            if (!c.active)
                release(connection, c.id);
            else if (c.duration == 0.0)
                kolv::sim::values().command_once(c.record->get_value().as_command()->command);
            else
                hold(connection, c.id, c.record,
                     c.duration ? std::optional<double>(clock + *c.duration) : std::nullopt);
        }
        return ok;
    }
    fail(400, "unknown_type", "unknown message type \"" + type + "\"");
}

std::optional<json> WebApi::search_request(Socket& socket, const std::string& type,
                                           const json& params, double clock) {
    if (type == "search_subscribe") {
        // The texts returned are views into the strings of params, which outlive the search being
        // set up.
        const auto text = [&](const char* key) -> std::optional<std::string_view> {
            const auto it = params.find(key);
            if (it == params.end() || it->is_null())
                return std::nullopt;
            if (!it->is_string())
                fail(400, "invalid_body", std::string("\"") + key + "\" is a text");
            return it->get_ref<const std::string&>();
        };
        // A switch that is missing or not a boolean counts as off and is no error.
        const auto boolean = [&](const char* key) {
            const auto it = params.find(key);
            return it != params.end() && it->is_boolean() && it->get<bool>();
        };
        // Updates a second: 1 up to every frame (0).
        const json rate = params.value("rate", json(1.0));
        if (!rate.is_number() || !(rate.get<double>() == 0.0 || rate.get<double>() >= 1.0))
            fail(400, "invalid_rate", "rate is updates a second from 1, or 0 for every frame");
        const json limit = params.value("limit", json(DEFAULT_PAGE));
        if (!limit.is_number_integer() || limit.get<long long>() < 1 ||
            limit.get<long long>() > static_cast<long long>(MAX_PAGE))
            fail(400, "limit_out_of_range", "limit is 1 to " + std::to_string(MAX_PAGE));
        // The limit is weighed as though each result shown were a subscription, on top of those
        // the socket has.
        if (socket.subscription_count() + limit.get<std::size_t>() > MAX_SUBSCRIPTIONS)
            fail(400, "too_many_subscriptions", "the socket follows too much already");
        auto results = SearchResults::create(search_params(text, boolean("regex"), boolean("case")),
                                             refs_->get_sorted_refs());
        // Registered with refs_, and from then on push_search() reads these results again whenever
        // an update is due.
        refs_->add_search_results(results);
        const double per_second = rate.get<double>();
        const std::uint64_t id = next_search_++;
        // A rate of 4 becomes an interval of 0.25 seconds, and a rate of 0 an interval of 0, which
        // is due every frame. Setting the next time to now makes the first update due in the next
        // run_frame().
        socket.searches.push_back({id,
                                   std::move(results),
                                   per_second > 0 ? 1.0 / per_second : 0.0,
                                   clock,
                                   limit.get<std::size_t>(),
                                   {},
                                   false});
        return json{{"search_id", id}};
    }
    if (type == "search_unsubscribe") {
        const json id = params.value("search_id", json(nullptr));
        if (!id.is_number_integer())
            fail(400, "invalid_body", "params has the search_id");
        // Only this socket's own searches are looked through, so a client cannot end another's.
        const std::size_t erased = std::erase_if(
            socket.searches, [&](const LiveSearch& s) { return s.id == id.get<std::uint64_t>(); });
        if (erased == 0)
            fail(404, "invalid_search_id", "the socket follows no such search");
        return json(nullptr);
    }
    return std::nullopt;
}

// The results shown: new ones whole, then only values that changed, and those that left.
void WebApi::push_search(std::uint64_t connection, LiveSearch& search, twkweb::Server& server) {
    // Compares the results with what was sent last. If 5 was sent as 1 and 7 as 0, and now 5 is 2
    // and 9 is there instead of 7, then 9 is added whole, values holds {"5": 2}, and removed holds
    // 7.
    const auto& refs = search.results->get_refs();
    json added = json::array();
    json values = json::object();
    std::unordered_map<std::uint64_t, json> now;
    // Just the first "limit" results are shown, so a record pushed beyond them counts as removed
    // although it still matches.
    for (std::size_t i = 0; i < refs.size() && i < search.limit; ++i) {
        const RefRecord& record = *refs[i];
        const std::uint64_t id = ids_.id_of(record);
        const auto* d = record.get_value().as_dataref();
        json value = d ? value_json(d->value) : json(nullptr);
        if (const auto* c = record.get_value().as_command())
            value = c->active;
        const auto sent = search.sent.find(id);
        if (sent == search.sent.end())
            added.push_back(record_json(record));
        else if (sent->second != value)
            values[std::to_string(id)] = value;
        // The value is moved from here, so the comparison and the copy above have to come first.
        now.emplace(id, std::move(value));
    }
    json removed = json::array();
    for (const auto& [id, value] : search.sent)
        if (!now.contains(id))
            removed.push_back(id);
    search.sent = std::move(now);
    // The first update is sent even when empty, so the client learns that nothing was found. Later
    // ones need a change among the results shown; a new count alone does not cause one.
    if (added.empty() && values.empty() && removed.empty() && search.pushed)
        return;
    search.pushed = true;
    server.send(connection, dump(json{{"type", "search_update"},
                                      {"search_id", search.id},
                                      {"count", refs.size()},
                                      {"added", std::move(added)},
                                      {"values", std::move(values)},
                                      {"removed", std::move(removed)}}));
}

// Balances each follow() of the socket before its entry goes. The commands are released outside
// the test, so this happens whether or not an entry was found.
void WebApi::closed(std::uint64_t connection) {
    if (auto it = sockets_.find(connection); it != sockets_.end()) {
        for (const auto& [id, indices] : it->second.values)
            feed_.unfollow(id);
        sockets_.erase(it);
    }
    release_owner(connection);
}

// Does nothing for a dataref the socket does not have, so the feed is never told to drop it twice.
// The id is noted for the next plan.
void WebApi::unfollow(Socket& socket, std::uint64_t id) {
    if (socket.values.erase(id) == 0)
        return;
    feed_.unfollow(id);
    socket.forget.push_back(id);
}

// A socket that has not taken what was sent before skips a turn rather than pile up more.
constexpr std::size_t BACKLOG = std::size_t{1} << 20;

void WebApi::push_values(twkweb::Server& server) {
    std::vector<std::uint64_t> failed;
    // The values are read once for all sockets together, however many of them follow the same
    // dataref.
    auto values = feed_.read(failed);
    // A dataref that can no longer be read leaves every socket's list.
    for (auto id : failed)
        for (auto& [connection, socket] : sockets_)
            unfollow(socket, id);
    // Everything the server's thread needs for one socket, without a reference into sockets_,
    // which may change before the work runs. The shared pointer keeps the feed alive if the socket
    // closes in the meantime.
    struct Job {
        std::uint64_t connection;
        std::shared_ptr<SocketFeed> feed;
        // A new list when the subscriptions changed.
        std::shared_ptr<const ValueFeed::Plan> plan;
        std::vector<std::uint64_t> resend;
        bool resend_all;
    };
    std::vector<Job> jobs;
    jobs.reserve(sockets_.size());
    for (auto& [connection, socket] : sockets_) {
        const bool changed = !socket.forget.empty() || socket.forget_all;
        // A socket that has just lost its last dataref is not skipped: it still has to pass on the
        // empty plan.
        if (socket.values.empty() && !changed)
            continue;
        std::shared_ptr<ValueFeed::Plan> plan;
        // Without changes the plan stays null, and the feed goes on with the one it has. Ids for
        // which the feed has no slot are left out.
        if (changed) {
            plan = std::make_shared<ValueFeed::Plan>();
            plan->reserve(socket.values.size());
            for (const auto& [id, indices] : socket.values)
                if (const auto slot = feed_.slot_of(id))
                    plan->push_back({id, *slot, {indices.begin(), indices.end()}});
        }
        // The marks are moved into the job and cleared in the same step, so each change is handed
        // over once.
        jobs.push_back({connection, socket.feed, std::move(plan), std::exchange(socket.forget, {}),
                        std::exchange(socket.forget_all, false)});
    }
    if (jobs.empty())
        return;
    // One hand-over for every socket: the comparing and formatting is the server thread's.
    server.post([&server, values = std::move(values), jobs = std::move(jobs)] {
        for (const Job& job : jobs) {
            // The plan is set before the backlog is looked at: its marks are cleared already, so
            // skipping it would lose the change for good.
            if (job.plan)
                job.feed->set_plan(job.plan, job.resend, job.resend_all);
            if (server.pending_send_bytes(job.connection) > BACKLOG)
                continue;
            // An empty text means there is nothing to tell this socket, and no message is sent.
            if (std::string text = job.feed->update(*values); !text.empty())
                server.send(job.connection, std::move(text));
        }
    });
}

// Sends the states that differ from those sent last, in one message, or none at all. A newly
// subscribed command has no entry in sent_commands and is therefore included.
void WebApi::push_commands(std::uint64_t connection, Socket& socket, twkweb::Server& server) {
    json commands = json::object();
    for (auto id : socket.commands) {
        const auto record = ids_.find(id);
        // A command whose record is gone is passed over but stays subscribed.
        const auto* c = record ? record->get_value().as_command() : nullptr;
        if (c == nullptr)
            continue;
        auto sent = socket.sent_commands.find(id);
        if (sent == socket.sent_commands.end() || sent->second != c->active) {
            commands[std::to_string(id)] = c->active;
            socket.sent_commands[id] = c->active;
        }
    }
    if (!commands.empty())
        server.send(connection,
                    dump(json{{"type", "command_update_is_active"}, {"data", commands}}));
}

// The work of one frame: histories and timed holds first, as these do not depend on sockets, then
// the updates that are due for the sockets.
void WebApi::run_frame(twkweb::Server& server, double clock) {
    ids_.sync(refs_->get_refs());
    coarse_.run_frame(ids_, clock);
    for (auto it = histories_.begin(); it != histories_.end();) {
        Watched& watched = it->second;
        // erase() returns the entry after the one removed, so the loop must not step on as well.
        if (clock - watched.last_asked > HISTORY_KEPT_SECONDS) {
            it = histories_.erase(it);
            continue;
        }
        const auto value = plotted_value(*watched.record, it->first.second);
        // A frame without a value is kept as a NaN, so that the history has a gap there and not a
        // missing moment.
        watched.history.add(clock, value.value_or(std::numeric_limits<double>::quiet_NaN()));
        ++it;
    }
    // Ends the holds whose time has come; those without an end are left for release() or the
    // closing of their connection. This has to stay above the return below, or REST holds would
    // not end while no socket is there.
    std::erase_if(holds_, [&](const Hold& h) {
        if (!h.until || clock < *h.until)
            return false;
        kolv::sim::values().command_end(h.record->get_value().as_command()->command);
        return true;
    });
    if (sockets_.empty())
        return;
    if (clock >= next_push_) {
        // Counting on from the planned time keeps the rhythm when a frame comes slightly late.
        // After a long pause the clock wins, so missed turns are not made up in a burst.
        next_push_ = std::max(next_push_ + UPDATE_INTERVAL, clock);
        push_values(server);
        // A socket passed over for its backlog loses nothing: sent_commands is unchanged, so the
        // difference is found again next time.
        for (auto& [connection, socket] : sockets_)
            if (server.pending_send_bytes(connection) <= BACKLOG)
                push_commands(connection, socket, server);
    }
    for (auto& [connection, socket] : sockets_)
        for (auto& search : socket.searches) {
            // Skipping leaves search.next and the values sent last as they are, so the search
            // stays due and is compared anew in the next frame.
            if (clock < search.next || server.pending_send_bytes(connection) > BACKLOG)
                continue;
            push_search(connection, search, server);
            // With an interval of 0.25 and a planned time of 10, a push at 10.02 sets 10.25, while
            // one at 15 sets 15.
            search.next = std::max(search.next + search.interval, clock);
        }
}

} // namespace twk
