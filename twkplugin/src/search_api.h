// Messages from other plug-ins: dataref name registration and the synchronous search request.
#pragma once

#include "kolv/src/sim/sim.h"
#include "twkapi/twk_messages.h"
#include "twkcommon/src/search/allrefs.h"

#include <cstddef>
#include <cstdint>

namespace twk {

inline constexpr int MSG_ADD_DATAREF = TWK_MSG_ADD_DATAREF;
inline constexpr int MSG_ADD_DATAREF_DRE = TWK_MSG_ADD_DATAREF_DRE;
inline constexpr int MSG_SEARCH = TWK_MSG_SEARCH;

using SearchRequest = TWKSearchRequest;
// The layout senders compiled against; the checks hold on 64-bit hosts.
static_assert(offsetof(SearchRequest, size) == 0);
static_assert(offsetof(SearchRequest, flags) == 4);
static_assert(offsetof(SearchRequest, refcon) == 8);
static_assert(offsetof(SearchRequest, callback) == 16);
static_assert(offsetof(SearchRequest, search_terms) == 24);
static_assert(offsetof(SearchRequest, result_count) == 32);
static_assert(sizeof(SearchRequest) == 40);

inline constexpr std::int32_t SEARCH_REJECTED = TWK_SEARCH_REJECTED;

inline constexpr std::uint32_t SEARCH_DATAREFS = TWK_SEARCH_DATAREFS;
inline constexpr std::uint32_t SEARCH_COMMANDS = TWK_SEARCH_COMMANDS;
inline constexpr std::uint32_t SEARCH_CASE_SENSITIVE = TWK_SEARCH_CASE_SENSITIVE;
inline constexpr std::uint32_t SEARCH_CHANGED = TWK_SEARCH_CHANGED;
inline constexpr std::uint32_t SEARCH_BIG_CHANGES = TWK_SEARCH_BIG_CHANGES;
inline constexpr std::uint32_t SEARCH_REGEX = TWK_SEARCH_REGEX;

// Every message number the host does not use itself. The parameter comes from another plug-in
// and may point anywhere; null is handled.
void custom_message(kolv::sim::PluginId sender, int message, void* param, RefRecords& refs);

// Answers a search request in place; `request` may be null, or smaller than a SearchRequest as
// long as its size field tells so.
void perform_search_from_message(void* request, const RefRecords& refs);

} // namespace twk
