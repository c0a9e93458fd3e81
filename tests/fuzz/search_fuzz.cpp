// Fuzz target: any search text with any switches, over a few records of every kind; the set
// built over the sorted records (in one chunk, or in chunks of two and searched a record a step),
// the one built over a plain list and the one filled by updates must all hold exactly the names
// the filter passes, in result order, each once. Every name a
// term matches holds the text the term says it demands.
#include "kolv/src/sim/xplm_scope.h"
#include "kolv/src/util/unicode.h"
#include "twkcommon/src/search/searcher.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using twk::RefRecord;
using Records = std::vector<std::shared_ptr<RefRecord>>;

// Plain and mixed-case ASCII, pattern characters, and names whose case folding changes length.
Records make_records(xphost::Host& host) {
    const char* const datarefs[] = {"sim/cockpit/autopilot/heading",
                                    "SIM/Flightmodel/Elevation",
                                    "x/a.b",
                                    "x/a+b",
                                    "x/[brackets]",
                                    "laminar/\xC3\x84rger_\xC3\x9F",
                                    "x/\xC4\xB0stanbul",
                                    "x/K\xE2\x84\xAA"};
    const char* const commands[] = {"sim/operation/quit", "sim/Lights/Landing_Toggle"};
    Records records;
    for (const char* name : datarefs) {
        host.datarefs().define(name, xphost::DataType::Float, true);
        records.push_back(RefRecord::make_dataref(name, twk::RefSource::Xplane));
    }
    for (const char* name : commands) {
        host.commands().create(name, "fuzz command");
        records.push_back(RefRecord::make_command(name, twk::RefSource::Xplane));
    }
    records.push_back(
        RefRecord::make_dataref("sim/old/gone_dataref", twk::RefSource::DeprecatedFile));
    // A name found twice: the sets keep it once.
    records.push_back(RefRecord::make_dataref("x/a.b", twk::RefSource::ListFile));
    if (std::find(records.begin(), records.end(), nullptr) != records.end())
        std::abort();
    return records;
}

// Compared by name: of two equal records a set may hold either.
void check_set(const twk::SearchResults& results, const std::vector<std::string>& expected) {
    const auto& refs = results.get_refs();
    if (!std::equal(
            refs.begin(), refs.end(), expected.begin(), expected.end(),
            [](const auto& record, const auto& name) { return record->get_name() == name; }))
        std::abort();
}

// The filter and the engine decide alone; what a term demands must never drop a match.
void check_required(const std::vector<twk::SearchTerm>& terms, const Records& records) {
    for (const twk::SearchTerm& term : terms) {
        const auto required = term.required();
        if (!required)
            continue;
        for (const auto& record : records) {
            const std::string_view name = record->get_name();
            if (!term.matches(*record))
                continue;
            if (required->case_sensitive
                    ? name.find(required->needle) == std::string_view::npos
                    : record->name_is_ascii() &&
                          kolv::to_lower(name).find(required->needle) == std::string::npos)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static xphost::Host HOST(xphost::HostOptions::bare());
    static kolv::sim::XplmScope SDK;
    static const Records RECORDS = make_records(HOST);
    static const twk::SortedRefs SORTED = [] {
        twk::SortedRefs sorted;
        sorted.insert(RECORDS);
        return sorted;
    }();
    // The same in chunks of two records, taken in one by one: chunks cut and records landing at
    // every chunk's ends.
    static const twk::SortedRefs SMALL_CHUNKS = [] {
        twk::SortedRefs sorted(2);
        for (const auto& record : RECORDS)
            sorted.insert({record});
        return sorted;
    }();
    if (size == 0)
        return 0;

    const unsigned switches = data[0];
    twk::SearchParams params;
    params.regex = (switches & 1) != 0;
    params.case_sensitive = (switches & 2) != 0;
    params.change_filter = static_cast<twk::ChangeFilterType>((switches >> 2) % 3);
    params.datarefs_commands = static_cast<twk::CommandDatarefFilterType>((switches >> 4) % 3);
    params.set_search_terms(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    // A record counts as changed for a while after it was made, so the expectation and every
    // set are worked out at one instant.
    const twk::ClockFreeze one_instant;
    const twk::TimePoint now = twk::Clock::now();
    std::vector<std::string> expected;
    for (const auto& record : SORTED.records()) {
        if (params.filter(*record, now) &&
            (expected.empty() || expected.back() != record->get_name()))
            expected.emplace_back(record->get_name());
    }

    for (const auto* terms : {&params.include_terms, &params.exclude_terms})
        check_required(*terms, RECORDS);
    check_set(*twk::SearchResults::create(params, SORTED), expected);
    check_set(*twk::SearchResults::create(params, SMALL_CHUNKS), expected);
    const twk::SearchBudget one{1, std::nullopt};
    const auto stepped = twk::SearchResults::start(params, SMALL_CHUNKS, one);
    while (!stepped->step(one)) {
    }
    check_set(*stepped, expected);
    check_set(*twk::SearchResults::create(params, RECORDS), expected);
    auto filled = twk::SearchResults::create(params, Records{});
    filled->update(RECORDS);
    check_set(*filled, expected);
    filled->remove(RECORDS);
    if (filled->len() != 0)
        std::abort();
    return 0;
}
