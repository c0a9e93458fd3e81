// Term compilation with PCRE2, plain-text shortcuts, the filter and result-set maintenance.
#include "twkcommon/src/search/searcher.h"
#include "twkcommon/src/search/required_literal.h"
#include "twkcommon/src/search/sorted_index.h"

#include "kolv/src/util/always_inline.h"
#include "kolv/src/util/room.h"
#include "kolv/src/util/unicode.h"
#include "kolv/src/xplog.h"

#include <pcre2.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

namespace twk {

namespace {

// Backtracking steps one match may take. Names are short, so a sensible pattern stays far
// below; a pattern that explodes on a name gives up quickly.
constexpr std::uint32_t MATCH_LIMIT = 100'000;
// After this many names on which a term ran into the limit, the term takes this much smaller
// limit: a pattern that explodes on every name must not cost the full limit on every name, while
// the names it matches or misses at once are still decided.
constexpr int MAX_LIMIT_HITS = 8;
constexpr std::uint32_t REDUCED_MATCH_LIMIT = 1'000;

constexpr std::string_view REGEX_SPECIALS = "\\^$.[|()?*+{";

bool has_regex_specials(std::string_view piece) {
    return piece.find_first_of(REGEX_SPECIALS) != std::string_view::npos;
}

std::string escape_pattern(std::string_view piece) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(piece.size() * 2);
    for (char ch : piece) {
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c < 0x20 || c == 0x7F) {
            out += "\\x{";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
            out += '}';
        } else if (c < 0x80 && !alnum) {
            out += '\\';
            out += ch;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string pcre2_error_text(int code) {
    PCRE2_UCHAR buf[256];
    if (pcre2_get_error_message(code, buf, sizeof buf) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buf);
}

} // namespace

namespace {

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Where the needle occurs, as find_bytes and find_caseless say. Candidates are places where
// both the needle's first and last bytes sit (in either case when caseless), sixteen places at a
// time: far fewer than where the first byte alone sits, and a rare byte costs no more.
template <bool CASELESS>
std::size_t find_needle(std::string_view text, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    if (from > text.size() || n > text.size() - from)
        return std::string_view::npos;
    const auto same = [&](std::size_t at) {
        for (std::size_t k = 0; k < n; ++k)
            if ((CASELESS ? ascii_lower(text[at + k]) : text[at + k]) != needle[k])
                return false;
        return true;
    };
    std::size_t i = from;
#if defined(__SSE2__)
    if (n >= 2) {
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i last = _mm_set1_epi8(needle.back());
        const __m128i first_up = _mm_set1_epi8(ascii_upper(needle.front()));
        const __m128i last_up = _mm_set1_epi8(ascii_upper(needle.back()));
        const char* const base = text.data();
        for (; i + n - 1 + 16 <= text.size(); i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + n - 1));
            __m128i at_first = _mm_cmpeq_epi8(a, first);
            __m128i at_last = _mm_cmpeq_epi8(b, last);
            if constexpr (CASELESS) {
                at_first = _mm_or_si128(at_first, _mm_cmpeq_epi8(a, first_up));
                at_last = _mm_or_si128(at_last, _mm_cmpeq_epi8(b, last_up));
            }
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(at_first, at_last)));
            while (mask != 0) {
                const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
                if (same(i + bit))
                    return i + bit;
                mask &= mask - 1;
            }
        }
    }
#endif
    if constexpr (!CASELESS)
        return text.find(needle, i);
    for (; i + n <= text.size(); ++i)
        if (same(i))
            return i;
    return std::string_view::npos;
}

} // namespace

std::size_t find_bytes(std::string_view text, std::string_view needle, std::size_t from) {
    return find_needle<false>(text, needle, from);
}

std::size_t find_caseless(std::string_view text, std::string_view needle, std::size_t from) {
    return find_needle<true>(text, needle, from);
}

struct SearchTerm::Pattern {
    pcre2_code* code = nullptr;
    pcre2_match_data* match_data = nullptr;
    pcre2_match_context* context = nullptr;
    // Shared by every copy of the term; the search runs on one thread.
    int limit_hits = 0;
    // Names the engine could not decide, the engine's message for the first, and the term as
    // typed, for the log.
    std::size_t unsure = 0;
    std::string reason;
    std::string text;
    // Compiled to machine code: matched without the interpreter's checks.
    bool jit = false;

    Pattern() = default;
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    ~Pattern() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(match_data);
        pcre2_code_free(code);
    }

    Match match(std::string_view subject) {
        const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
        const int rc = jit ? pcre2_jit_match(code, bytes, subject.size(), 0, 0, match_data, context)
                           : pcre2_match(code, bytes, subject.size(), 0, PCRE2_NO_UTF_CHECK,
                                         match_data, context);
        if (rc >= 0)
            return Match::Yes;
        if (rc == PCRE2_ERROR_NOMATCH)
            return Match::No;
        return undecided(subject, rc);
    }

    // Apart from match, which the search inlines into its loop over the names.
    [[gnu::noinline]] Match undecided(std::string_view subject, int rc) {
        ++unsure;
        if (limit_hits++ == 0) {
            reason = pcre2_error_text(rc);
            TWK_WARN("Search term ", text, " gave no answer on ", subject, " (", reason,
                     "): names it cannot decide stay in the results");
        }
        if (limit_hits == MAX_LIMIT_HITS) {
            pcre2_set_match_limit(context, REDUCED_MATCH_LIMIT);
            TWK_WARN("Search term ", text, " ran into the limit on ", MAX_LIMIT_HITS,
                     " names: it now gives up sooner");
        }
        return Match::Unsure;
    }
};

kolv::Result<SearchTerm> SearchTerm::compile(std::string_view piece, bool regex,
                                             bool case_sensitive) {
    const bool literal = !regex || !has_regex_specials(piece);
    const std::string pattern = regex ? std::string(piece) : escape_pattern(piece);
    auto compiled = std::make_shared<Pattern>();
    int error = 0;
    PCRE2_SIZE offset = 0;
    const std::uint32_t options =
        PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C | (case_sensitive ? 0 : PCRE2_CASELESS);
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &offset, nullptr);
    if (compiled->code == nullptr)
        return kolv::make_error(pcre2_error_text(error) + " at offset " + std::to_string(offset));
    compiled->jit = pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE) == 0;
    compiled->match_data = pcre2_match_data_create(1, nullptr);
    compiled->context = pcre2_match_context_create(nullptr);
    if (compiled->match_data == nullptr || compiled->context == nullptr)
        return kolv::make_error("out of memory");
    pcre2_set_match_limit(compiled->context, MATCH_LIMIT);
    compiled->text = piece;

    SearchTerm term;
    term.pattern_ = std::move(compiled);
    // Byte-wise search equals the engine's answer on valid UTF-8 when case matters, and on
    // ASCII names against ASCII text when it does not (the names' lower case is then ASCII).
    // Elsewhere caseless matching of the engine and full lower-casing can differ.
    if (literal && case_sensitive) {
        term.shortcut_ = Shortcut::Exact;
        term.needle_ = piece;
    } else if (literal && kolv::is_ascii(piece)) {
        term.shortcut_ = Shortcut::AsciiCaseless;
        term.needle_ = kolv::to_lower(piece);
    } else {
        term.required_ = required_literal(pattern, case_sensitive);
        term.case_sensitive_ = case_sensitive;
    }
    return term;
}

SearchTerm::Match SearchTerm::match(std::string_view name, bool name_is_ascii) const {
    switch (shortcut_) {
    case Shortcut::Exact:
        return find_bytes(name, needle_, 0) != std::string_view::npos ? Match::Yes : Match::No;
    case Shortcut::AsciiCaseless:
        if (name_is_ascii)
            return find_caseless(name, needle_, 0) != std::string_view::npos ? Match::Yes
                                                                             : Match::No;
        break;
    case Shortcut::None:
        break;
    }
    return pattern_->match(name);
}

bool SearchTerm::matches(std::string_view name, bool name_is_ascii) const {
    return match(name, name_is_ascii) == Match::Yes;
}

std::size_t SearchTerm::unsure_names() const {
    return pattern_->unsure;
}

std::string SearchTerm::unsure_reason() const {
    return pattern_->reason;
}

bool SearchTerm::matches(const RefRecord& record) const {
    return matches(record.get_name(), record.name_is_ascii());
}

std::optional<SearchTerm::Literal> SearchTerm::literal() const {
    if (shortcut_ == Shortcut::None)
        return std::nullopt;
    return Literal{needle_, shortcut_ == Shortcut::Exact};
}

std::optional<SearchTerm::Literal> SearchTerm::required() const {
    if (shortcut_ != Shortcut::None)
        return literal();
    if (required_.empty())
        return std::nullopt;
    return Literal{required_, case_sensitive_};
}

// ---- parameters ------------------------------------------------------------------------------

const char* change_filter_name(ChangeFilterType value) {
    switch (value) {
    case ChangeFilterType::All:
        return "all";
    case ChangeFilterType::AllChanges:
        return "all_changes";
    case ChangeFilterType::BigChanges:
        return "big_changes";
    }
    return "all";
}

std::optional<ChangeFilterType> change_filter_from_name(std::string_view name) {
    for (auto v :
         {ChangeFilterType::All, ChangeFilterType::AllChanges, ChangeFilterType::BigChanges})
        if (name == change_filter_name(v))
            return v;
    return std::nullopt;
}

const char* command_dataref_filter_name(CommandDatarefFilterType value) {
    switch (value) {
    case CommandDatarefFilterType::All:
        return "all";
    case CommandDatarefFilterType::Dataref:
        return "dataref";
    case CommandDatarefFilterType::Command:
        return "command";
    }
    return "all";
}

std::optional<CommandDatarefFilterType> command_dataref_filter_from_name(std::string_view name) {
    for (auto v : {CommandDatarefFilterType::All, CommandDatarefFilterType::Dataref,
                   CommandDatarefFilterType::Command})
        if (name == command_dataref_filter_name(v))
            return v;
    return std::nullopt;
}

SearchTextPieces split_search_text(std::string_view text, bool regex) {
    SearchTextPieces out;
    out.cut = text.size() > MAX_SEARCH_TEXT_BYTES;
    auto split = kolv::split_white_space(text.substr(0, MAX_SEARCH_TEXT_BYTES));
    // A piece that runs into the cut is only the start of a term.
    if (out.cut && !split.empty() &&
        split.back().data() + split.back().size() == text.data() + MAX_SEARCH_TEXT_BYTES)
        split.pop_back();
    const std::size_t max_terms = regex ? MAX_REGEX_TERMS : MAX_SEARCH_TERMS;
    for (std::string_view piece : split) {
        const std::size_t term_bytes = piece.size() - (piece.front() == '-' ? 1 : 0);
        if (term_bytes > MAX_TERM_BYTES)
            ++out.too_long;
        else if (out.pieces.size() == max_terms)
            ++out.too_many;
        else
            out.pieces.push_back(piece);
    }
    return out;
}

std::optional<RecordFact> take_fact_prefix(std::string_view& piece) {
    static constexpr std::pair<std::string_view, RecordFact> PREFIXES[] = {
        {"owner:", RecordFact::Owner},
        {"src:", RecordFact::Source},
        {"type:", RecordFact::Type},
        {"writable:", RecordFact::Writable},
    };
    for (const auto& [prefix, fact] : PREFIXES)
        if (piece.starts_with(prefix)) {
            piece.remove_prefix(prefix.size());
            return fact;
        }
    return std::nullopt;
}

std::string record_fact_text(const RefRecord& record, RecordFact fact) {
    const RefInfo* info = record.get_info();
    switch (fact) {
    case RecordFact::Owner:
        return info ? std::string(info->owner) : std::string();
    case RecordFact::Source: {
        // The kind of source, then the file it was found in, where there is one.
        std::string text = ref_source_name(record.get_source());
        if (const std::string_view path = record.get_source_path(); !path.empty())
            text.append(" ").append(path);
        return text;
    }
    case RecordFact::Type: {
        // The simulator calls a block of bytes "byte[N]" in its lists, this plug-in "data[N]":
        // either finds it. A listed type that says more follows, after a blank.
        std::string text = dataref_type_name(record);
        if (text.starts_with("data["))
            text += " byte" + text.substr(4);
        if (info && !info->type.empty() && info->type != text)
            text.append(" ").append(info->type);
        return text;
    }
    case RecordFact::Writable:
        if (record.get_value().as_dataref() == nullptr)
            return {};
        return record.writable() ? "yes" : "no";
    }
    return {};
}

void SearchParams::set_search_terms(std::string_view text) {
    const SearchTextPieces split = split_search_text(text, regex);
    if (split.cut)
        TWK_WARN("Search text of ", text.size(), " bytes: only its first ", MAX_SEARCH_TEXT_BYTES,
                 " bytes are searched for");
    if (split.too_long != 0)
        TWK_WARN("Left out ", split.too_long, " search terms longer than ", MAX_TERM_BYTES,
                 " bytes");
    if (split.too_many != 0)
        TWK_WARN("Left out ", split.too_many, " search terms past the first ",
                 regex ? MAX_REGEX_TERMS : MAX_SEARCH_TERMS);
    search_term = text;
    const auto clear_terms = [this] {
        include_terms.clear();
        exclude_terms.clear();
        description_include_terms.clear();
        description_exclude_terms.clear();
        fact_include_terms.clear();
        fact_exclude_terms.clear();
    };
    clear_terms();
    invalid_regex = false;
    invalid_regex_reason.clear();
    for (std::string_view piece : split.pieces) {
        const bool exclude = piece.front() == '-';
        if (exclude)
            piece.remove_prefix(1);
        const bool description = piece.starts_with(DESCRIPTION_PREFIX);
        if (description)
            piece.remove_prefix(DESCRIPTION_PREFIX.size());
        const std::optional<RecordFact> fact = take_fact_prefix(piece);
        if (piece.empty())
            continue;
        auto term = SearchTerm::compile(piece, regex, case_sensitive);
        if (!term.ok()) {
            TWK_DEBUG("Search term ", piece, " does not compile: ", term.error_text());
            clear_terms();
            if (!invalid_regex)
                invalid_regex_reason = std::string(piece) + ": " + term.error_text();
            invalid_regex = true;
            continue;
        }
        if (fact)
            (exclude ? fact_exclude_terms : fact_include_terms)
                .push_back({*fact, std::move(term.value())});
        else if (description)
            (exclude ? description_exclude_terms : description_include_terms)
                .push_back(std::move(term.value()));
        else
            (exclude ? exclude_terms : include_terms).push_back(std::move(term.value()));
    }
}

namespace {

bool matches_fact(const FactTerm& fact, const RefRecord& record) {
    const std::string text = record_fact_text(record, fact.fact);
    return fact.term.matches(text, kolv::is_ascii(text));
}

// The filter; the record itself is read only for the change times. Inlined into the loops over
// all names, where a call per name costs a tenth of a pattern search.
TWK_ALWAYS_INLINE inline bool passes(const SearchParams& params, const NameView& view,
                                     const RefRecord& record, TimePoint now) {
    if (params.change_filter != ChangeFilterType::All) {
        const auto changed = params.change_filter == ChangeFilterType::AllChanges
                                 ? record.get_last_updated()
                                 : record.get_last_updated_big();
        if (!changed ||
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *changed).count() > 9999)
            return false;
    }
    // A name a term cannot decide is kept: it may match.
    using Match = SearchTerm::Match;
    for (const SearchTerm& term : params.include_terms)
        if (term.match(view.name, view.ascii) == Match::No)
            return false;
    for (const SearchTerm& term : params.exclude_terms)
        if (term.match(view.name, view.ascii) == Match::Yes)
            return false;
    if (!params.description_include_terms.empty() || !params.description_exclude_terms.empty()) {
        const RefInfo* info = record.get_info();
        const std::string_view text = info ? info->description : std::string_view();
        const bool ascii = kolv::is_ascii(text);
        for (const SearchTerm& term : params.description_include_terms)
            if (term.match(text, ascii) == Match::No)
                return false;
        for (const SearchTerm& term : params.description_exclude_terms)
            if (term.match(text, ascii) == Match::Yes)
                return false;
    }
    for (const FactTerm& fact : params.fact_include_terms)
        if (!matches_fact(fact, record))
            return false;
    for (const FactTerm& fact : params.fact_exclude_terms)
        if (matches_fact(fact, record))
            return false;
    switch (params.datarefs_commands) {
    case CommandDatarefFilterType::All:
        return true;
    case CommandDatarefFilterType::Dataref:
        return view.kind == RefValue::Kind::Dataref;
    case CommandDatarefFilterType::Command:
        return view.kind == RefValue::Kind::Command;
    }
    return true;
}

using Records = std::vector<std::shared_ptr<RefRecord>>;

// How many records ahead a long run over the collection touches reference counts.
constexpr std::size_t PREFETCH_AHEAD = 16;

// A record made by make_shared has its reference count right before it, mostly in the same
// cache line. Every copy and release of a shared record writes that count; over a run of records
// in result order (which is not memory order) fetching ahead lets those cache misses overlap.
void prefetch_count(const Records& records, std::size_t i) {
#if defined(__GNUC__)
    if (i < records.size())
        __builtin_prefetch(records[i].get(), 1);
#else
    (void)records;
    (void)i;
#endif
}

// Sorts records into result order; of equal ones the last stays, as if each had been put
// into a set in turn, replacing its equal.
void sort_unique(Records& records) {
    if (!std::is_sorted(records.begin(), records.end(), RefOrder{}))
        std::stable_sort(records.begin(), records.end(), RefOrder{});
    std::size_t out = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (out > 0 && *records[out - 1] == *records[i]) {
            records[out - 1] = std::move(records[i]);
        } else {
            if (out != i)
                records[out] = std::move(records[i]);
            ++out;
        }
    }
    records.resize(out);
}

// Every term list of the parameters.
std::array<const std::vector<SearchTerm>*, 4> all_terms(const SearchParams& params) {
    return {&params.include_terms, &params.exclude_terms, &params.description_include_terms,
            &params.description_exclude_terms};
}

} // namespace

std::size_t SearchParams::unsure_names() const {
    std::size_t names = 0;
    for (const auto* terms : all_terms(*this))
        for (const SearchTerm& term : *terms)
            names += term.unsure_names();
    return names;
}

std::string SearchParams::unsure_reason() const {
    for (const auto* terms : all_terms(*this))
        for (const SearchTerm& term : *terms)
            if (term.unsure_names() != 0)
                return term.unsure_reason();
    return {};
}

bool SearchParams::filter(const RefRecord& record, TimePoint now) const {
    const NameView view{record.get_name(), record.name_is_ascii(), record.get_value().kind()};
    return passes(*this, view, record, now);
}

// ---- result sets -----------------------------------------------------------------------------

std::shared_ptr<SearchResults> SearchResults::create(SearchParams params,
                                                     const SortedRefs& sorted) {
    return start(std::move(params), sorted, SearchBudget{});
}

namespace {

// Text an include term demands, looked for across all names at once; only the names it occurs
// in are filtered further (and only they meet the engine).
std::optional<SearchTerm::Literal> search_seed(const SearchParams& p) {
    for (const SearchTerm& term : p.include_terms) {
        const auto seed = term.required();
        if (seed && seed->needle.find('\0') == std::string_view::npos)
            return seed;
    }
    return std::nullopt;
}

// When a step next reads the clock. A record costs a few nanoseconds against one literal and
// microseconds against hundreds of terms, so a fixed count of records between looks overshoots
// the budget by that many of the dearest; instead each run is sized, at the cost per record so
// far, to take about half the time left, and the step ends within about a record of its time.
class Pace {
public:
    explicit Pace(std::optional<Clock::duration> time)
        : start_(time ? Clock::now() : TimePoint()),
          deadline_(start_ + time.value_or(Clock::duration())),
          run_(time ? 1 : std::numeric_limits<std::size_t>::max()) {}

    // Records to look at before the next look at the clock.
    std::size_t run() const { return run_; }

    // After done more records looked at: true once the time is up.
    bool over(std::size_t done) {
        looked_ += done;
        const TimePoint now = Clock::now();
        if (now >= deadline_)
            return true;
        const auto spent = static_cast<double>((now - start_).count());
        const auto left = static_cast<double>((deadline_ - now).count());
        // A clock that has not moved yet (a coarse one) says nothing of the cost: twice the run.
        const auto most = static_cast<double>(MAX_RUN);
        const double fit = spent > 0 ? left * static_cast<double>(looked_) / (2 * spent)
                                     : 2 * static_cast<double>(run_);
        run_ = fit >= most ? MAX_RUN : std::max<std::size_t>(1, static_cast<std::size_t>(fit));
        return false;
    }

private:
    // Keeps the looks at the clock few where records are cheap and the budget long.
    static constexpr std::size_t MAX_RUN = 4096;

    TimePoint start_;
    TimePoint deadline_;
    std::size_t run_;
    std::size_t looked_ = 0;
};

} // namespace

std::shared_ptr<SearchResults> SearchResults::start(SearchParams params, const SortedRefs& sorted,
                                                    const SearchBudget& budget) {
    std::shared_ptr<SearchResults> results(new SearchResults(std::move(params)));
    const TimePoint now = Clock::now();
    const SearchParams& p = results->params_;
    results->epoch_ = sorted.index_->epoch;
    const bool filters_nothing =
        p.include_terms.empty() && p.exclude_terms.empty() && p.description_include_terms.empty() &&
        p.description_exclude_terms.empty() && p.fact_include_terms.empty() &&
        p.fact_exclude_terms.empty() && p.change_filter == ChangeFilterType::All &&
        p.datarefs_commands == CommandDatarefFilterType::All;
    if (filters_nothing && !sorted.index_->has_equal_neighbours) {
        // Every record matches, each once: the collection's own list, shared until fed.
        results->all_ = sorted.index_;
        if (results->len() != 0)
            results->last_updated_ = now;
        return results;
    }
    results->scan_ = Scan{sorted.index_, now};
    results->step(budget);
    return results;
}

bool SearchResults::step(const SearchBudget& budget) {
    if (!scan_)
        return true;
    Scan& scan = *scan_;
    const TimePoint now = scan.now;
    const SortedRefs::Index& names = *scan.names;
    const SearchParams& p = params_;
    Records& refs = refs_;
    std::vector<std::uint64_t>& keys = keys_;
    const bool keyed = epoch_ != 0;
    const auto consider = [&](const SortedChunk& chunk, std::size_t i) TWK_ALWAYS_INLINE {
        const Records& records = chunk.records;
        if (!passes(p, chunk.view(i), *records[i], now))
            return;
        // Equal records lie side by side, in one chunk; the later one stays.
        if (chunk.same_as_previous(i) && !refs.empty() && refs.back() == records[i - 1]) {
            refs.back() = records[i];
            if (keyed)
                keys.back() = records[i]->order_key_;
        } else {
            refs.push_back(records[i]);
            if (keyed)
                keys.push_back(records[i]->order_key_);
        }
    };
    // Counted down per record looked at (one at least); the clock is read only now and then.
    std::size_t left = std::max<std::size_t>(budget.records, 1);
    const bool timed = budget.time.has_value();
    Pace pace(budget.time);
    std::size_t until_clock = pace.run();
    const auto spent = [&]() TWK_ALWAYS_INLINE {
        if (--left == 0)
            return true;
        if (!timed || --until_clock != 0)
            return false;
        const bool over = pace.over(pace.run());
        until_clock = pace.run();
        return over;
    };

    const std::optional<SearchTerm::Literal> seed = search_seed(p);
    bool out_of_budget = false;
    for (; !out_of_budget && scan.chunk < names.chunks.size(); ++scan.chunk) {
        const SortedChunk& chunk = *names.chunks[scan.chunk];
        const std::size_t size = chunk.size();
        if (!seed) {
            // Only matches are copied, so only their reference counts are touched.
            // In runs between looks at the clock, each a plain loop.
            std::size_t i = scan.next;
            while (i < size) {
                const std::size_t run = std::min({size - i, left, pace.run()});
                for (const std::size_t end = i + run; i < end; ++i)
                    consider(chunk, i);
                left -= run;
                if (left == 0 || (timed && pace.over(run))) {
                    out_of_budget = i < size || scan.chunk + 1 < names.chunks.size();
                    break;
                }
            }
            scan.next = i;
        } else {
            const std::string_view text = chunk.exact;
            const auto& starts = chunk.starts;
            const auto find = seed->case_sensitive ? find_bytes : find_caseless;
            // Caseless plain text is looked for in ASCII names only; the other names
            // are filtered one by one, in their places in the order.
            const std::span<const std::uint32_t> others =
                seed->case_sensitive ? std::span<const std::uint32_t>() : chunk.non_ascii;
            std::size_t next_other = scan.next_other;
            std::size_t from = scan.from;
            auto start_it = starts.begin() + static_cast<std::ptrdiff_t>(scan.start);
            while (!out_of_budget) {
                const std::size_t hit = find(text, seed->needle, from);
                std::size_t index = size;
                if (hit != std::string_view::npos) {
                    start_it = std::prev(std::upper_bound(start_it, starts.end(), hit));
                    index = static_cast<std::size_t>(start_it - starts.begin());
                }
                while (!out_of_budget && next_other < others.size() && others[next_other] < index) {
                    consider(chunk, others[next_other++]);
                    out_of_budget = spent();
                }
                if (out_of_budget || hit == std::string_view::npos)
                    break;
                if (seed->case_sensitive || chunk.ascii(index))
                    consider(chunk, index);
                from = starts[index + 1];
                out_of_budget = spent();
            }
            scan.next_other = next_other;
            scan.from = from;
            scan.start = static_cast<std::size_t>(start_it - starts.begin());
        }
        if (out_of_budget)
            break;
        scan.next = scan.from = scan.next_other = scan.start = 0;
    }
    const bool done = scan.chunk == names.chunks.size();
    if (!done)
        return false;
    // The collection moved on meanwhile and may have numbered its records anew: the keys taken
    // along the way need not agree, so the set places by name from here on.
    if (names.superseded) {
        epoch_ = 0;
        keys_.clear();
    }
    scan_.reset();
    if (len() != 0)
        last_updated_ = now;
    for (Held& held : std::exchange(held_, {})) {
        if (held.removed)
            remove(held.records);
        else
            take_in(std::move(held.records), held.now);
    }
    return true;
}

std::shared_ptr<SearchResults>
SearchResults::create(SearchParams params, std::span<const std::shared_ptr<RefRecord>> records) {
    std::shared_ptr<SearchResults> results(new SearchResults(std::move(params)));
    const TimePoint now = Clock::now();
    for (const auto& record : records)
        if (results->params_.filter(*record, now))
            results->refs_.push_back(record);
    sort_unique(results->refs_);
    if (!results->refs_.empty())
        results->last_updated_ = now;
    return results;
}

SearchResults::~SearchResults() {
    for (std::size_t i = 0; i < refs_.size(); ++i) {
        prefetch_count(refs_, i + PREFETCH_AHEAD);
        refs_[i].reset();
    }
}

const std::vector<std::shared_ptr<RefRecord>>& SearchResults::get_refs() const {
    return all_ ? all_->records() : refs_;
}

std::size_t SearchResults::len() const {
    return all_ ? all_->size() : refs_.size();
}

void SearchResults::own_records() {
    if (!all_)
        return;
    // With room to take in new records where they belong, without growing the lists at once.
    const std::size_t room = all_->size() + all_->size() / 8 + 16;
    refs_.reserve(room);
    refs_.clear();
    for (const auto& chunk : all_->chunks)
        refs_.insert(refs_.end(), chunk->records.begin(), chunk->records.end());
    if (epoch_ != 0) {
        keys_.reserve(room);
        for (const auto& record : refs_)
            keys_.push_back(record->order_key_);
    }
    all_.reset();
}

bool SearchResults::update_by_keys(Records& batch, TimePoint now) {
    if (epoch_ == 0 || !std::all_of(batch.begin(), batch.end(),
                                    [&](const auto& r) { return r->order_epoch_ == epoch_; }))
        return false;
    // Every record keyed in this epoch is in the collection, and a shared layout the collection
    // still uses holds them all, each once: nothing to take in.
    if (all_ && !all_->superseded)
        return true;
    own_records();
    // In key order, and of equal records only the one fed last.
    std::vector<std::pair<std::uint64_t, std::size_t>> order;
    order.reserve(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i)
        order.emplace_back(batch[i]->order_key_, i);
    std::sort(order.begin(), order.end());
    std::size_t out = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (out > 0 && *batch[order[out - 1].second] == *batch[order[k].second])
            order[out - 1].second = std::max(order[out - 1].second, order[k].second);
        else
            order[out++] = order[k];
    }
    order.resize(out);

    struct Place {
        std::size_t at;
        std::size_t fed;
        bool replaces;
    };
    std::vector<Place> places;
    std::size_t from = 0;
    for (const auto& [key, fed] : order) {
        const auto it =
            std::lower_bound(keys_.begin() + static_cast<std::ptrdiff_t>(from), keys_.end(), key);
        const auto at = static_cast<std::size_t>(it - keys_.begin());
        from = at;
        if (at < refs_.size() && refs_[at] == batch[fed])
            continue;
        // An equal record of the set lies right before or at the place.
        if (at > 0 && *refs_[at - 1] == *batch[fed])
            places.push_back({at - 1, fed, true});
        else if (at < refs_.size() && *refs_[at] == *batch[fed])
            places.push_back({at, fed, true});
        else
            places.push_back({at, fed, false});
    }
    if (places.empty())
        return true;
    std::size_t inserted = 0;
    for (const Place& place : places) {
        if (place.replaces) {
            refs_[place.at] = std::move(batch[place.fed]);
            keys_[place.at] = refs_[place.at]->order_key_;
        } else {
            places[inserted++] = place;
        }
    }
    places.resize(inserted);
    if (inserted == 0)
        return true;
    const std::size_t size = refs_.size() + inserted;
    if (size > refs_.capacity()) {
        // Moved once into the grown lists, in order, instead of grown and then shifted.
        Records grown;
        std::vector<std::uint64_t> grown_keys;
        grown.reserve(size + size / 2);
        grown_keys.reserve(grown.capacity());
        std::size_t next = 0;
        const auto move_up_to = [&](std::size_t end) {
            grown_keys.insert(grown_keys.end(), keys_.begin() + static_cast<std::ptrdiff_t>(next),
                              keys_.begin() + static_cast<std::ptrdiff_t>(end));
            for (; next < end; ++next)
                grown.push_back(std::move(refs_[next]));
        };
        for (const Place& place : places) {
            move_up_to(place.at);
            grown_keys.push_back(batch[place.fed]->order_key_);
            grown.push_back(std::move(batch[place.fed]));
        }
        move_up_to(refs_.size());
        refs_ = std::move(grown);
        keys_ = std::move(grown_keys);
    } else {
        std::size_t end = refs_.size();
        refs_.resize(size);
        keys_.resize(size);
        std::size_t write = size;
        // From the back: each run after an insertion place moves once. Swapped, not moved: the
        // slots behind are empty, and a swap touches no count.
        for (auto place = places.rbegin(); place != places.rend(); ++place) {
            for (std::size_t k = end; k > place->at; --k)
                std::swap(refs_[--write], refs_[k - 1]);
            std::move_backward(keys_.begin() + static_cast<std::ptrdiff_t>(place->at),
                               keys_.begin() + static_cast<std::ptrdiff_t>(end),
                               keys_.begin() +
                                   static_cast<std::ptrdiff_t>(write + (end - place->at)));
            end = place->at;
            --write;
            keys_[write] = batch[place->fed]->order_key_;
            refs_[write] = std::move(batch[place->fed]);
        }
    }
    last_updated_ = now;
    return true;
}

void SearchResults::update(std::span<const std::shared_ptr<RefRecord>> records) {
    const TimePoint now = Clock::now();
    Records batch;
    for (const auto& record : records)
        if (params_.filter(*record, now))
            batch.push_back(record);
    if (scan_) {
        if (!batch.empty())
            held_.push_back({std::move(batch), now, false});
        return;
    }
    take_in(std::move(batch), now);
}

void SearchResults::take_in(Records batch, TimePoint now) {
    if (update_by_keys(batch, now))
        return;
    // Fed records from elsewhere: placed by comparing names, and the keys no longer apply.
    epoch_ = 0;
    own_records();
    keys_.clear();
    sort_unique(batch);
    // Equal records are replaced where they are; the others are noted with their places and
    // then moved in, from the back, in one pass.
    std::vector<std::pair<std::size_t, std::shared_ptr<RefRecord>>> inserts;
    auto it = refs_.begin();
    for (auto& record : batch) {
        it = std::lower_bound(it, refs_.end(), record, RefOrder{});
        if (it != refs_.end() && **it == *record)
            *it = std::move(record);
        else
            inserts.emplace_back(static_cast<std::size_t>(it - refs_.begin()), std::move(record));
    }
    if (inserts.empty())
        return;
    std::size_t end = refs_.size();
    refs_.resize(refs_.size() + inserts.size());
    auto write = refs_.end();
    for (auto ins = inserts.rbegin(); ins != inserts.rend(); ++ins) {
        const auto from = refs_.begin() + static_cast<std::ptrdiff_t>(ins->first);
        write = std::move_backward(from, refs_.begin() + static_cast<std::ptrdiff_t>(end), write);
        *--write = std::move(ins->second);
        end = ins->first;
    }
    last_updated_ = now;
}

void SearchResults::remove(std::span<const std::shared_ptr<RefRecord>> records) {
    if (scan_) {
        held_.push_back({Records(records.begin(), records.end()), Clock::now(), true});
        return;
    }
    std::unordered_set<const RefRecord*> gone;
    for (const auto& record : records)
        gone.insert(record.get());
    const Records& refs = get_refs();
    if (std::none_of(refs.begin(), refs.end(),
                     [&](const auto& record) { return gone.count(record.get()) != 0; }))
        return;
    own_records();
    std::size_t out = 0;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
        if (gone.count(refs_[i].get()) != 0)
            continue;
        if (!keys_.empty())
            keys_[out] = keys_[i];
        refs_[out++] = std::move(refs_[i]);
    }
    refs_.resize(out);
    if (!keys_.empty())
        keys_.resize(out);
    // The count of matches changed, so the owner's list must be rebuilt.
    last_updated_ = Clock::now();
}

} // namespace twk
