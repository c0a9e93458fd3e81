// Messages from other plug-ins: dataref name registration and the synchronous search request.
#pragma once

#include "twkcommon/src/search/allrefs.h"
#include "xplm/xplm.h"

#include <cstddef>
#include <cstdint>

namespace twk {

// Registers one dataref name; the second number is the one senders use for DataRefEditor.
inline constexpr int MSG_ADD_DATAREF = 0x01000000;
inline constexpr int MSG_ADD_DATAREF_DRE = 0x01000099;
// "TWKS": a search answered through a callback, with a SearchRequest as its parameter.
inline constexpr int MSG_SEARCH = 0x54574B53;

// The sender's parameter block of a search, in its native layout.
struct SearchRequest {
    std::int32_t size;
    std::uint32_t flags;
    void* refcon;
    // Called once per matching name; the name is valid only during the call. May be null.
    void (*callback)(void* refcon, const char* name);
    const char* search_terms;
    // Written back: the number of matches, or SEARCH_REJECTED.
    std::int32_t result_count;
};
static_assert(offsetof(SearchRequest, size) == 0);
static_assert(offsetof(SearchRequest, flags) == 4);
static_assert(offsetof(SearchRequest, refcon) == 8);
static_assert(offsetof(SearchRequest, callback) == 16);
static_assert(offsetof(SearchRequest, search_terms) == 24);
static_assert(offsetof(SearchRequest, result_count) == 32);
static_assert(sizeof(SearchRequest) == 40);

inline constexpr std::int32_t SEARCH_REJECTED = -2;

// SearchRequest::flags bits; other bits are ignored.
inline constexpr std::uint32_t SEARCH_DATAREFS = 0x1;
inline constexpr std::uint32_t SEARCH_COMMANDS = 0x2;
inline constexpr std::uint32_t SEARCH_CASE_SENSITIVE = 0x100;
inline constexpr std::uint32_t SEARCH_CHANGED = 0x200;
inline constexpr std::uint32_t SEARCH_BIG_CHANGES = 0x400;
inline constexpr std::uint32_t SEARCH_REGEX = 0x800;

// Every message number the host does not use itself. The parameter comes from another plug-in
// and may point anywhere; null is handled.
void custom_message(XPLMPluginID sender, int message, void* param, RefRecords& refs);

// Answers a search request in place; `request` may be null, or smaller than a SearchRequest as
// long as its size field tells so.
void perform_search_from_message(void* request, const RefRecords& refs);

} // namespace twk
