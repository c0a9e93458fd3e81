// Term compilation with PCRE2, plain-text shortcuts, the filter and result-set maintenance.
#include "twkcommon/src/search/searcher.h"

#include "kolv/src/util/unicode.h"
#include "kolv/src/xplog.h"

#include <pcre2.h>

#include <algorithm>
#include <unordered_set>

namespace twk {

namespace {

// Backtracking steps one match may take. Names are short, so a sensible pattern stays far
// below; a pattern that explodes on a name gives up quickly.
constexpr std::uint32_t MATCH_LIMIT = 100'000;
// After this many names on which a term ran into the limit, the term matches nothing more:
// a pattern that explodes on every name must not cost the limit on every name.
constexpr int MAX_LIMIT_HITS = 8;
// Up to this many new matches per update are inserted one by one; more are merged.
constexpr std::size_t INSERT_ONE_BY_ONE = 8;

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

bool SearchTerm::matches(const RefRecord& record) const {
    switch (shortcut_) {
    case Shortcut::Exact:
        return record.get_name().find(needle_) != std::string::npos;
    case Shortcut::AsciiCaseless:
        if (record.name_is_ascii())
            return record.get_name_lowercase().find(needle_) != std::string::npos;
        break;
    case Shortcut::None:
        break;
    }
    return pattern_->matches(record.get_name());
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

void SearchParams::set_search_terms(std::string_view text) {
    search_term = text;
    include_terms.clear();
    exclude_terms.clear();
    invalid_regex = false;
    for (std::string_view piece : kolv::split_white_space(text)) {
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

bool SearchParams::filter(const RefRecord& record, TimePoint now) const {
    if (change_filter != ChangeFilterType::All) {
        const auto changed = change_filter == ChangeFilterType::AllChanges
                                 ? record.get_last_updated()
                                 : record.get_last_updated_big();
        if (!changed ||
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *changed).count() > 9999)
            return false;
    }
    for (const SearchTerm& term : include_terms)
        if (!term.matches(record))
            return false;
    for (const SearchTerm& term : exclude_terms)
        if (term.matches(record))
            return false;
    switch (datarefs_commands) {
    case CommandDatarefFilterType::All:
        return true;
    case CommandDatarefFilterType::Dataref:
        return record.get_value().kind() == RefValue::Kind::Dataref;
    case CommandDatarefFilterType::Command:
        return record.get_value().kind() == RefValue::Kind::Command;
    }
    return true;
}

// ---- result sets -----------------------------------------------------------------------------

std::shared_ptr<SearchResults>
SearchResults::create(SearchParams params, std::span<const std::shared_ptr<RefRecord>> records) {
    std::shared_ptr<SearchResults> results(new SearchResults(std::move(params)));
    const TimePoint now = Clock::now();
    auto& refs = results->refs_;
    for (const auto& record : records) {
        if (!results->params_.filter(*record, now))
            continue;
        // Input in result order appends; anything else is inserted where it belongs.
        if (refs.empty() || *refs.back() < *record)
            refs.push_back(record);
        else if (*refs.back() == *record)
            refs.back() = record;
        else
            results->insert(record);
    }
    if (!refs.empty())
        results->last_updated_ = now;
    return results;
}

void SearchResults::insert(const std::shared_ptr<RefRecord>& record) {
    const auto it = std::lower_bound(refs_.begin(), refs_.end(), record, RefOrder{});
    if (it != refs_.end() && **it == *record)
        *it = record;
    else
        refs_.insert(it, record);
}

void SearchResults::merge(std::vector<std::shared_ptr<RefRecord>>& batch) {
    // Of equal records in the batch the last one wins, as if inserted one by one.
    std::stable_sort(batch.begin(), batch.end(), RefOrder{});
    std::vector<std::shared_ptr<RefRecord>> unique;
    unique.reserve(batch.size());
    for (auto& record : batch) {
        if (!unique.empty() && *unique.back() == *record)
            unique.back() = std::move(record);
        else
            unique.push_back(std::move(record));
    }
    std::vector<std::shared_ptr<RefRecord>> merged;
    merged.reserve(refs_.size() + unique.size());
    auto old_it = refs_.begin();
    for (auto& record : unique) {
        while (old_it != refs_.end() && **old_it < *record)
            merged.push_back(std::move(*old_it++));
        if (old_it != refs_.end() && **old_it == *record)
            ++old_it;
        merged.push_back(std::move(record));
    }
    std::move(old_it, refs_.end(), std::back_inserter(merged));
    refs_ = std::move(merged);
}

void SearchResults::update(std::span<const std::shared_ptr<RefRecord>> records) {
    const TimePoint now = Clock::now();
    const std::size_t before = refs_.size();
    std::vector<std::shared_ptr<RefRecord>> batch;
    for (const auto& record : records)
        if (params_.filter(*record, now))
            batch.push_back(record);
    if (batch.size() <= INSERT_ONE_BY_ONE)
        for (const auto& record : batch)
            insert(record);
    else
        merge(batch);
    if (refs_.size() != before)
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
