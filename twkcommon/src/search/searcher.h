// Search terms, the record filter and live result sets kept in result order.
#pragma once

#include "kolv/src/util/result.h"
#include "twkcommon/src/search/clock.h"
#include "twkcommon/src/search/record_sink.h"
#include "twkcommon/src/search/ref.h"
#include "twkcommon/src/search/sorted_refs.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace twk {

enum class ChangeFilterType { All, AllChanges, BigChanges };
enum class CommandDatarefFilterType { All, Dataref, Command };

// The names the preferences file uses: "all", "all_changes", "big_changes".
const char* change_filter_name(ChangeFilterType value);
std::optional<ChangeFilterType> change_filter_from_name(std::string_view name);
// "all", "dataref", "command".
const char* command_dataref_filter_name(CommandDatarefFilterType value);
std::optional<CommandDatarefFilterType> command_dataref_filter_from_name(std::string_view name);

// One compiled term. Plain text is matched without the regular-expression engine wherever
// that gives the engine's answer; a match that runs into the engine's limits is undecided.
// Where the needle first occurs in the text at or after from, byte-wise; npos when nowhere.
std::size_t find_bytes(std::string_view text, std::string_view needle, std::size_t from);
// The same with ASCII letters of the text matched in either case; the needle is in lower case.
std::size_t find_caseless(std::string_view text, std::string_view needle, std::size_t from);

class SearchTerm {
public:
    static kolv::Result<SearchTerm> compile(std::string_view piece, bool regex,
                                            bool case_sensitive);
    // Unsure: the engine ran into its limits on the name (smaller ones once a few names did);
    // the search keeps the name rather than drop one that may match.
    enum class Match { No, Yes, Unsure };
    Match match(std::string_view name, bool name_is_ascii) const;
    // Whether the term surely matches somewhere in the record's name.
    bool matches(const RefRecord& record) const;
    // The same for a name given by its parts.
    bool matches(std::string_view name, bool name_is_ascii) const;
    // The names this term (and its copies) could not decide so far, and the engine's reason.
    std::size_t unsure_names() const;
    std::string unsure_reason() const;

    // The text the term looks for when no engine is needed: a byte-wise part of the exact name
    // (case_sensitive), or else an ASCII-caseless part of a name that is ASCII.
    struct Literal {
        std::string_view needle;
        bool case_sensitive;
    };
    std::optional<Literal> literal() const;
    // Text every name the term matches holds: the plain text itself, or the longest a pattern
    // demands. A caseless one says nothing about names that are not ASCII.
    std::optional<Literal> required() const;

private:
    struct Pattern;
    enum class Shortcut { None, Exact, AsciiCaseless };

    std::shared_ptr<Pattern> pattern_;
    Shortcut shortcut_ = Shortcut::None;
    std::string needle_;
    // What a term without a shortcut demands; empty when nothing is known.
    std::string required_;
    bool case_sensitive_ = false;
};

// Beyond what anyone types: more terms, or longer ones, are left out with a log line, so that a
// hostile request or saved text cannot stall the frame that builds the search.
inline constexpr std::size_t MAX_SEARCH_TERMS = 256;
inline constexpr std::size_t MAX_REGEX_TERMS = 32;
inline constexpr std::size_t MAX_TERM_BYTES = 4096;
// Only this much of a search text is split into terms.
inline constexpr std::size_t MAX_SEARCH_TEXT_BYTES = MAX_SEARCH_TERMS * (MAX_TERM_BYTES + 1);

// The pieces of a search text that the limits let through, in order, and what they left out.
struct SearchTextPieces {
    std::vector<std::string_view> pieces;
    // The text was longer than MAX_SEARCH_TEXT_BYTES.
    bool cut = false;
    std::size_t too_long = 0;
    std::size_t too_many = 0;

    bool complete() const { return !cut && too_long == 0 && too_many == 0; }
};
SearchTextPieces split_search_text(std::string_view text, bool regex);

// A term that starts with this (after an exclude "-") looks in the listed description instead
// of the name.
inline constexpr std::string_view DESCRIPTION_PREFIX = "desc:";

// What else is known about a record that a term can look in, each behind its prefix like
// "desc:": "owner:" the registering plug-in, "src:" where the name was found, "type:" the
// resolved and the listed type, "writable:" yes or no.
enum class RecordFact { Owner, Source, Type, Writable };
struct FactTerm {
    RecordFact fact;
    SearchTerm term;
};
// The fact the piece's prefix names, with the prefix taken off the piece; none for no prefix.
std::optional<RecordFact> take_fact_prefix(std::string_view& piece);
// The text a fact term is matched against; empty when nothing is known (commands have no type
// and are not writable).
std::string record_fact_text(const RefRecord& record, RecordFact fact);

struct SearchParams {
    std::vector<SearchTerm> include_terms;
    std::vector<SearchTerm> exclude_terms;
    std::vector<SearchTerm> description_include_terms;
    std::vector<SearchTerm> description_exclude_terms;
    std::vector<FactTerm> fact_include_terms;
    std::vector<FactTerm> fact_exclude_terms;
    std::string search_term;
    bool regex = false;
    bool case_sensitive = false;
    ChangeFilterType change_filter = ChangeFilterType::All;
    CommandDatarefFilterType datarefs_commands = CommandDatarefFilterType::All;
    bool invalid_regex = false;
    // Why the engine refused the term, when it did.
    std::string invalid_regex_reason;

    // Rebuilds both term lists from the text with the current regex and case switches; terms
    // past the limits above are left out.
    void set_search_terms(std::string_view text);
    // The names some term could not decide (kept in the results), and why; for the user.
    std::size_t unsure_names() const;
    std::string unsure_reason() const;
    bool filter(const RefRecord& record, TimePoint now) const;
};

// How much of a search one step may do: records looked at, and time on the records' clock.
struct SearchBudget {
    std::size_t records = std::numeric_limits<std::size_t>::max();
    std::optional<Clock::duration> time;
};
// What a window's search takes of one frame: a search that takes longer goes on in the next.
inline constexpr SearchBudget FRAME_SEARCH_BUDGET{std::numeric_limits<std::size_t>::max(),
                                                  std::chrono::milliseconds(2)};

// The matching records, sorted in result order and unique by exact name.
class SearchResults final : public RecordSink {
public:
    // The set of the matching ones among all records of a collection.
    static std::shared_ptr<SearchResults> create(SearchParams params, const SortedRefs& records);
    // The same, searched for as long as the budget allows; the rest is left to step. The set
    // holds the collection's layout of this moment until the search is over, and the records
    // fed to it or removed meanwhile are taken in after.
    static std::shared_ptr<SearchResults> start(SearchParams params, const SortedRefs& records,
                                                const SearchBudget& budget);
    // Searches on for as long as the budget allows; true once the set is complete.
    bool step(const SearchBudget& budget);
    // Whether the search goes on: until then the set holds only part of the matches.
    bool searching() const { return scan_.has_value(); }
    // The same for records in any order.
    static std::shared_ptr<SearchResults>
    create(SearchParams params, std::span<const std::shared_ptr<RefRecord>> records);

    SearchResults(const SearchResults&) = default;
    ~SearchResults() override;

    // Takes in the matching ones; a record equal to one in the set replaces it.
    void update(std::span<const std::shared_ptr<RefRecord>> records) override;
    // Drops these records (compared by identity).
    void remove(std::span<const std::shared_ptr<RefRecord>> records) override;

    std::size_t len() const;
    const std::vector<std::shared_ptr<RefRecord>>& get_refs() const;
    std::optional<TimePoint> get_last_updated() const { return last_updated_; }
    const SearchParams& get_params() const { return params_; }

private:
    explicit SearchResults(SearchParams params) : params_(std::move(params)) {}

    // Takes its own copy of a shared collection before changing.
    void own_records();
    // Feeds records that all carry order keys of this set's epoch; false when some do not.
    bool update_by_keys(std::vector<std::shared_ptr<RefRecord>>& batch, TimePoint now);
    // Takes in records that passed the filter at now.
    void take_in(std::vector<std::shared_ptr<RefRecord>> batch, TimePoint now);

    // Where a search that goes on stands.
    struct Scan {
        std::shared_ptr<const SortedRefs::Index> names;
        TimePoint now;
        // The chunk looked at, and in it the next record to look at (without a seed); with one,
        // where the next look for it starts, the next name it does not apply to and the name the
        // last hit lay in.
        std::size_t chunk = 0;
        std::size_t next = 0;
        std::size_t from = 0;
        std::size_t next_other = 0;
        std::size_t start = 0;
    };
    // What was fed (already filtered) or removed while the search went on, in order.
    struct Held {
        std::vector<std::shared_ptr<RefRecord>> records;
        TimePoint now;
        bool removed;
    };

    SearchParams params_;
    std::optional<Scan> scan_;
    std::vector<Held> held_;
    // Every record of a collection, shared with it while nothing was fed in; refs_ is unused.
    std::shared_ptr<const SortedRefs::Index> all_;
    std::vector<std::shared_ptr<RefRecord>> refs_;
    // The order key of each of refs_, while the set was made from one keyed collection epoch.
    std::vector<std::uint64_t> keys_;
    std::uint32_t epoch_ = 0;
    std::optional<TimePoint> last_updated_;
};

} // namespace twk
