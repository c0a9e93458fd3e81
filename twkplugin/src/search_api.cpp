// Messages from other plug-ins: registering names, answering searches, logging the rest.
#include "twkplugin/src/search_api.h"

#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"
#include "twkcommon/src/search/searcher.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace twk {

namespace {

// Null, overlong and invalid names are turned away in that order, each with a log line, and
// nothing reaches the records unless all three checks pass.
void register_dataref(const void* param, RefRecords& refs) {
    if (param == nullptr) {
        TWK_DEBUG("Error interpreting dataref from message: null name pointer");
        return;
    }
    // Measured only up to the limit: the sender's text may be huge.
    const auto* text = static_cast<const char*>(param);
    // Counting one byte past the limit tells a name that exactly fills it from a longer one: the
    // first gives MAX_NAME_BYTES and passes, the second gives MAX_NAME_BYTES + 1 and is refused.
    const std::size_t length = strnlen(text, MAX_NAME_BYTES + 1);
    if (length > MAX_NAME_BYTES) {
        TWK_WARN("Refused a dataref name from a message: longer than ", MAX_NAME_BYTES, " bytes");
        return;
    }
    std::string name(text, length);
    if (const auto error = kolv::utf8_error(name)) {
        TWK_DEBUG("Error interpreting dataref from message: ", *error);
        return;
    }
    TWK_DEBUG("Got message about DR: ", name);
    refs.add(std::span<const std::string>(&name, 1), RefSource::UserMessage);
}

std::string pointer_text(const void* p) {
    // Room for "0x", two hex digits per byte and the terminator: 2 + 16 + 1 = 19 characters with
    // 8-byte pointers.
    char text[2 + 2 * sizeof(void*) + 1];
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(p));
    return text;
}

// The block may be smaller than a SearchRequest, so it is only written where its size says
// it reaches.
void write_result_count(void* request, std::int32_t size, std::int32_t count) {
    // The field sits at offset 32, so end is 36: a block of 36 bytes gets the count, one of 35 is
    // left untouched. The comparison is signed so that a negative size fails it too, instead of
    // turning into a huge unsigned number.
    constexpr std::size_t end = offsetof(SearchRequest, result_count) + sizeof(std::int32_t);
    if (size >= static_cast<std::int32_t>(end))
        std::memcpy(static_cast<char*>(request) + offsetof(SearchRequest, result_count), &count,
                    sizeof count);
}

SearchParams params_from_request(std::uint32_t flags, std::string_view terms) {
    SearchParams params;
    params.regex = (flags & SEARCH_REGEX) != 0;
    params.case_sensitive = (flags & SEARCH_CASE_SENSITIVE) != 0;
    // SEARCH_CHANGED would win if both change flags were set, but perform_search_from_message
    // rejects that pair before coming here.
    params.change_filter = (flags & SEARCH_CHANGED)       ? ChangeFilterType::AllChanges
                           : (flags & SEARCH_BIG_CHANGES) ? ChangeFilterType::BigChanges
                                                          : ChangeFilterType::All;
    const bool datarefs = (flags & SEARCH_DATAREFS) != 0;
    const bool commands = (flags & SEARCH_COMMANDS) != 0;
    // Command is also what neither flag would give; the caller has already refused such requests.
    params.datarefs_commands = datarefs && commands ? CommandDatarefFilterType::All
                               : datarefs           ? CommandDatarefFilterType::Dataref
                                                    : CommandDatarefFilterType::Command;
    params.set_search_terms(terms);
    return params;
}

// The request's text when it lies within the search limits; a longer text is not read to its end.
std::optional<std::string> request_text(const char* terms, std::uint32_t flags) {
    // The extra byte keeps an overlong text distinguishable from one that just fits.
    const std::size_t length = strnlen(terms, MAX_SEARCH_TEXT_BYTES + 1);
    std::string text = kolv::utf8_lossy(std::string_view(terms, length));
    const SearchTextPieces pieces = split_search_text(text, (flags & SEARCH_REGEX) != 0);
    // An incomplete split refuses the whole request, so a search never runs on only some of the
    // terms asked for.
    if (!pieces.complete()) {
        TWK_WARN("Refused a search request: more than ",
                 (flags & SEARCH_REGEX) != 0 ? MAX_REGEX_TERMS : MAX_SEARCH_TERMS,
                 " terms, a term longer than ", MAX_TERM_BYTES, " bytes or a text longer than ",
                 MAX_SEARCH_TEXT_BYTES, " bytes");
        return std::nullopt;
    }
    return text;
}

} // namespace

// Runs entirely within the sender's call. After the null check, every outcome goes through
// write_result_count, either as SEARCH_REJECTED or as the number found, and the callbacks come
// last.
void perform_search_from_message(void* request, const RefRecords& refs) {
    if (request == nullptr)
        return;
    // Only the leading size field is read until it is known how far the block reaches.
    std::int32_t size = 0;
    std::memcpy(&size, request, sizeof size);
    // The size must match exactly, so a larger block is refused as well. With 36 the sender still
    // gets SEARCH_REJECTED; with 32 there is no room for it and nothing is written.
    if (size != static_cast<std::int32_t>(sizeof(SearchRequest))) {
        write_result_count(request, size, SEARCH_REJECTED);
        return;
    }
    // Working on a copy means that a callback changing the sender's block cannot alter the flags,
    // callback or refcon in use here.
    SearchRequest req;
    std::memcpy(&req, request, sizeof req);
    const bool no_kind = (req.flags & (SEARCH_DATAREFS | SEARCH_COMMANDS)) == 0;
    const bool both_changes = (req.flags & (SEARCH_CHANGED | SEARCH_BIG_CHANGES)) ==
                              (SEARCH_CHANGED | SEARCH_BIG_CHANGES);
    // Without a text to search for, the request is as malformed as one without a kind.
    if (no_kind || both_changes || req.search_terms == nullptr) {
        write_result_count(request, size, SEARCH_REJECTED);
        return;
    }
    const auto text = request_text(req.search_terms, req.flags);
    if (!text) {
        write_result_count(request, size, SEARCH_REJECTED);
        return;
    }
    const auto results =
        SearchResults::create(params_from_request(req.flags, *text), refs.get_sorted_refs());
    // Capped so that the cast to a signed 32-bit count cannot overflow.
    const auto count =
        std::min<std::size_t>(results->len(), std::numeric_limits<std::int32_t>::max());
    // Written before the first callback, so the sender can already read the count from inside one.
    write_result_count(request, size, static_cast<std::int32_t>(count));
    // A request without a callback is valid and asks for the count alone.
    if (req.callback == nullptr)
        return;
    for (const auto& record : results->get_refs())
        if (!record->is_ignored())
            req.callback(req.refcon, record->get_name().data());
}

// Both registration messages share one path, so a name is recorded alike whichever of them brought
// it.
void custom_message(kolv::sim::PluginId sender, int message, void* param, RefRecords& refs) {
    switch (message) {
    case MSG_ADD_DATAREF:
    case MSG_ADD_DATAREF_DRE:
        register_dataref(param, refs);
        return;
    case MSG_SEARCH:
        perform_search_from_message(param, refs);
        return;
    default:
        TWK_DEBUG("Received unexpected message. From: ", sender, " message ", message, " param ",
                  pointer_text(param));
    }
}

} // namespace twk
