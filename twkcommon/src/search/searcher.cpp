// Term compilation with PCRE2, plain-text shortcuts, the filter and result-set maintenance.
#include "twkcommon/src/search/searcher.h"

#include "kolv/src/util/unicode.h"
#include "kolv/src/xplog.h"

#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_set>

namespace twk {

namespace {

// Backtracking steps one match may take. Names are short, so a sensible pattern stays far
// below; a pattern that explodes on a name gives up quickly.
constexpr std::uint32_t MATCH_LIMIT = 100'000;
// After this many names on which a term ran into the limit, the term matches nothing more:
// a pattern that explodes on every name must not cost the limit on every name.
constexpr int MAX_LIMIT_HITS = 8;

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

struct SearchTerm::Pattern {
    pcre2_code* code = nullptr;
    pcre2_match_data* match_data = nullptr;
    pcre2_match_context* context = nullptr;
    // Shared by every copy of the term; the search runs on one thread.
    int limit_hits = 0;

    Pattern() = default;
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    ~Pattern() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(match_data);
        pcre2_code_free(code);
    }

    bool matches(std::string_view subject) {
        if (limit_hits >= MAX_LIMIT_HITS)
            return false;
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                   subject.size(), 0, PCRE2_NO_UTF_CHECK, match_data, context);
        if (rc >= 0)
            return true;
        if (rc != PCRE2_ERROR_NOMATCH)
            ++limit_hits;
        return false;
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
    pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);
    compiled->match_data = pcre2_match_data_create(1, nullptr);
    compiled->context = pcre2_match_context_create(nullptr);
    if (compiled->match_data == nullptr || compiled->context == nullptr)
        return kolv::make_error("out of memory");
    pcre2_set_match_limit(compiled->context, MATCH_LIMIT);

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
    }
    return term;
}

bool SearchTerm::matches(std::string_view name, std::string_view name_lowercase,
                         bool name_is_ascii) const {
    switch (shortcut_) {
    case Shortcut::Exact:
        return name.find(needle_) != std::string_view::npos;
    case Shortcut::AsciiCaseless:
        if (name_is_ascii)
            return name_lowercase.find(needle_) != std::string_view::npos;
        break;
    case Shortcut::None:
        break;
    }
    return pattern_->matches(name);
}

bool SearchTerm::matches(const RefRecord& record) const {
    return matches(record.get_name(), record.get_name_lowercase(), record.name_is_ascii());
}

std::optional<SearchTerm::Literal> SearchTerm::literal() const {
    if (shortcut_ == Shortcut::None)
        return std::nullopt;
    return Literal{needle_, shortcut_ == Shortcut::Exact};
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
    include_terms.clear();
    exclude_terms.clear();
    invalid_regex = false;
    for (std::string_view piece : split.pieces) {
        const bool exclude = piece.front() == '-';
        if (exclude)
            piece.remove_prefix(1);
        if (piece.empty())
            continue;
        auto term = SearchTerm::compile(piece, regex, case_sensitive);
        if (!term.ok()) {
            TWK_DEBUG("Search term ", piece, " does not compile: ", term.error_text());
            include_terms.clear();
            exclude_terms.clear();
            invalid_regex = true;
            continue;
        }
        (exclude ? exclude_terms : include_terms).push_back(std::move(term.value()));
    }
}

namespace {

// What the filter reads of a record, wherever it is kept.
struct NameView {
    std::string_view name;
    std::string_view lower;
    bool ascii;
    RefValue::Kind kind;
};

// The filter; the record itself is read only for the change times.
bool passes(const SearchParams& params, const NameView& view, const RefRecord& record,
            TimePoint now) {
    if (params.change_filter != ChangeFilterType::All) {
        const auto changed = params.change_filter == ChangeFilterType::AllChanges
                                 ? record.get_last_updated()
                                 : record.get_last_updated_big();
        if (!changed ||
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *changed).count() > 9999)
            return false;
    }
    for (const SearchTerm& term : params.include_terms)
        if (!term.matches(view.name, view.lower, view.ascii))
            return false;
    for (const SearchTerm& term : params.exclude_terms)
        if (term.matches(view.name, view.lower, view.ascii))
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

} // namespace

bool SearchParams::filter(const RefRecord& record, TimePoint now) const {
    const NameView view{record.get_name(), record.get_name_lowercase(), record.name_is_ascii(),
                        record.get_value().kind()};
    return passes(*this, view, record, now);
}

// ---- the sorted collection --------------------------------------------------------------------

struct SortedRefs::Names {
    static constexpr std::uint8_t ASCII = 1;
    static constexpr std::uint8_t SAME_AS_PREVIOUS = 2;

    // Every name followed by a NUL; starts has one entry more than there are names.
    std::string exact;
    std::string lower;
    std::vector<std::size_t> exact_starts;
    std::vector<std::size_t> lower_starts;
    std::vector<std::uint8_t> flags;
    std::vector<RefValue::Kind> kinds;
    std::vector<std::size_t> non_ascii;
    // Whether some record is equal to the one before it.
    bool has_equal_neighbours = false;

    static std::string_view slice(const std::string& text, const std::vector<std::size_t>& starts,
                                  std::size_t i) {
        return std::string_view(text).substr(starts[i], starts[i + 1] - starts[i] - 1);
    }
    NameView view(std::size_t i) const {
        return {slice(exact, exact_starts, i), slice(lower, lower_starts, i),
                (flags[i] & ASCII) != 0, kinds[i]};
    }
};

void SortedRefs::insert(std::vector<std::shared_ptr<RefRecord>> records) {
    if (records.empty())
        return;
    names_.reset();
    // Stable, so that a dataref stays before the command of the same name created after it.
    std::stable_sort(records.begin(), records.end(), RefOrder{});
    Records merged;
    merged.reserve(records_.size() + records.size());
    std::merge(std::make_move_iterator(records_.begin()), std::make_move_iterator(records_.end()),
               std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()),
               std::back_inserter(merged), RefOrder{});
    records_ = std::move(merged);
}

void SortedRefs::remove_if(const std::function<bool(const RefRecord&)>& drop) {
    names_.reset();
    std::erase_if(records_, [&](const auto& record) { return drop(*record); });
}

const SortedRefs::Names& SortedRefs::names() const {
    if (names_)
        return *names_;
    auto names = std::make_shared<Names>();
    const std::size_t n = records_.size();
    names->exact_starts.reserve(n + 1);
    names->lower_starts.reserve(n + 1);
    names->flags.reserve(n);
    names->kinds.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RefRecord& record = *records_[i];
        names->exact_starts.push_back(names->exact.size());
        names->lower_starts.push_back(names->lower.size());
        names->exact.append(record.get_name()).push_back('\0');
        names->lower.append(record.get_name_lowercase()).push_back('\0');
        std::uint8_t flags = 0;
        if (record.name_is_ascii())
            flags |= Names::ASCII;
        else
            names->non_ascii.push_back(i);
        if (i > 0 && records_[i - 1]->get_name() == record.get_name()) {
            flags |= Names::SAME_AS_PREVIOUS;
            names->has_equal_neighbours = true;
        }
        names->flags.push_back(flags);
        names->kinds.push_back(record.get_value().kind());
    }
    names->exact_starts.push_back(names->exact.size());
    names->lower_starts.push_back(names->lower.size());
    names_ = std::move(names);
    return *names_;
}

// ---- result sets -----------------------------------------------------------------------------

std::shared_ptr<SearchResults> SearchResults::create(SearchParams params,
                                                     const SortedRefs& sorted) {
    std::shared_ptr<SearchResults> results(new SearchResults(std::move(params)));
    const TimePoint now = Clock::now();
    const SortedRefs::Names& names = sorted.names();
    const Records& records = sorted.records();
    const SearchParams& p = results->params_;
    Records& refs = results->refs_;
    const auto consider = [&](std::size_t i) {
        if (!passes(p, names.view(i), *records[i], now))
            return;
        // Equal records lie side by side; the later one stays.
        if ((names.flags[i] & SortedRefs::Names::SAME_AS_PREVIOUS) != 0 && !refs.empty() &&
            refs.back() == records[i - 1])
            refs.back() = records[i];
        else
            refs.push_back(records[i]);
    };

    // A plain-text include term is looked for across all names at once; only the names it
    // occurs in are filtered further.
    std::optional<SearchTerm::Literal> seed;
    for (const SearchTerm& term : p.include_terms) {
        seed = term.literal();
        if (seed && seed->needle.find('\0') == std::string_view::npos)
            break;
        seed.reset();
    }
    const bool filters_nothing = p.include_terms.empty() && p.exclude_terms.empty() &&
                                 p.change_filter == ChangeFilterType::All &&
                                 p.datarefs_commands == CommandDatarefFilterType::All;
    if (filters_nothing && !names.has_equal_neighbours) {
        // Every record matches, each once: one plain copy, the cheapest way to take them all.
        refs = records;
    } else if (!seed) {
        refs.reserve(filters_nothing ? records.size() : 0);
        for (std::size_t i = 0; i < records.size(); ++i) {
            prefetch_count(records, i + PREFETCH_AHEAD);
            consider(i);
        }
    } else {
        const std::string_view text = seed->case_sensitive ? names.exact : names.lower;
        const auto& starts = seed->case_sensitive ? names.exact_starts : names.lower_starts;
        // Caseless plain text is looked for in lower-case ASCII names only; the other names
        // are filtered one by one, in their places in the order.
        const std::span<const std::size_t> others =
            seed->case_sensitive ? std::span<const std::size_t>() : names.non_ascii;
        std::size_t next_other = 0;
        std::size_t from = 0;
        auto start_it = starts.begin();
        while (true) {
            const std::size_t hit = text.find(seed->needle, from);
            std::size_t index = records.size();
            if (hit != std::string_view::npos) {
                start_it = std::prev(std::upper_bound(start_it, starts.end(), hit));
                index = static_cast<std::size_t>(start_it - starts.begin());
            }
            while (next_other < others.size() && others[next_other] < index)
                consider(others[next_other++]);
            if (hit == std::string_view::npos)
                break;
            if (seed->case_sensitive || (names.flags[index] & SortedRefs::Names::ASCII) != 0)
                consider(index);
            from = starts[index + 1];
        }
    }
    if (!refs.empty())
        results->last_updated_ = now;
    return results;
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

void SearchResults::update(std::span<const std::shared_ptr<RefRecord>> records) {
    const TimePoint now = Clock::now();
    Records batch;
    for (const auto& record : records)
        if (params_.filter(*record, now))
            batch.push_back(record);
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
    std::unordered_set<const RefRecord*> gone;
    for (const auto& record : records)
        gone.insert(record.get());
    const std::size_t before = refs_.size();
    std::erase_if(refs_, [&](const auto& record) { return gone.count(record.get()) != 0; });
    // The count of matches changed, so the owner's list must be rebuilt.
    if (refs_.size() != before)
        last_updated_ = Clock::now();
}

} // namespace twk
