// The sorted collection: records put in their places on every change, names laid out in order.
#include "twkcommon/src/search/sorted_refs.h"
#include "twkcommon/src/search/sorted_index.h"

#include "kolv/src/util/unicode.h"

#include <cstring>
#include <utility>

namespace twk {

namespace {

// Order keys are spread this far apart when numbered, leaving room for records put between.
constexpr std::uint64_t KEY_SPACING = std::uint64_t{1} << 32;
// Keys spread anew around records put where no key was left lie at least this far apart.
constexpr std::uint64_t RESPREAD_SPACING = std::uint64_t{1} << 24;

std::uint32_t next_epoch() {
    static std::uint32_t last = 0;
    return ++last;
}

// The first place in [lo, hi) where the predicate holds, or hi; it holds from some place on.
template <class Holds> std::size_t first_holding(std::size_t lo, std::size_t hi, Holds holds) {
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (holds(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The same over [0, size), galloping outward from a place near the answer: places looked up in
// order cost a few probes each.
template <class Holds>
std::size_t first_holding_near(std::size_t size, std::size_t hint, Holds holds) {
    // Nothing below lo holds, everything from hi on does.
    std::size_t lo = 0;
    std::size_t hi = std::min(hint, size);
    std::size_t step = 1;
    if (hi < size && !holds(hi)) {
        do {
            lo = hi + 1;
            hi = lo + step - 1;
            step *= 2;
        } while (hi < size && !holds(hi));
        hi = std::min(hi, size);
    } else {
        while (hi > 0) {
            const std::size_t probe = hi > step ? hi - step : 0;
            if (!holds(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
            step *= 2;
        }
    }
    return first_holding(lo, hi, holds);
}

} // namespace

// ---- one chunk --------------------------------------------------------------------------------

std::size_t SortedChunk::bound_near(std::string_view name, bool name_ascii, std::size_t hint,
                                    bool upper) const {
    return first_holding_near(size(), hint,
                              [&](std::size_t i) { return !before(name, name_ascii, i, upper); });
}

void SortedChunk::derive_from_flags() {
    non_ascii.clear();
    has_equal_neighbours = false;
    for (std::size_t i = 0; i < size(); ++i) {
        if (!ascii(i))
            non_ascii.push_back(static_cast<std::uint32_t>(i));
        has_equal_neighbours = has_equal_neighbours || same_as_previous(i);
    }
    non_ascii.shrink_to_fit();
}

void SortedChunk::insert(std::span<std::shared_ptr<RefRecord>> added, std::span<std::size_t> at,
                         std::span<const bool> same) {
    const std::size_t n = size();
    const std::size_t m = added.size();
    std::size_t bytes = 0;
    for (const auto& record : added)
        bytes += record->get_name().size() + 1;
    const std::size_t old_bytes = exact.size();
    reserve(n + m, old_bytes + bytes);
    records.resize(n + m);
    flags.resize(n + m);
    starts.resize(n + m + 1);
    exact.resize(old_bytes + bytes);
    starts[n + m] = static_cast<std::uint32_t>(old_bytes + bytes);
    std::size_t end = n;
    for (std::size_t k = m; k-- > 0;) {
        const std::size_t p = at[k];
        const std::string_view name = added[k]->get_name();
        // Bytes of the added records up to k, before and after it.
        const std::size_t shift = bytes;
        bytes -= name.size() + 1;
        const std::size_t run_start = starts[p];
        std::memmove(exact.data() + run_start + shift, exact.data() + run_start,
                     starts[end] - run_start);
        for (std::size_t i = end; i-- > p;)
            starts[i + k + 1] = static_cast<std::uint32_t>(starts[i] + shift);
        std::move_backward(records.begin() + static_cast<std::ptrdiff_t>(p),
                           records.begin() + static_cast<std::ptrdiff_t>(end),
                           records.begin() + static_cast<std::ptrdiff_t>(end + k + 1));
        std::copy_backward(flags.begin() + static_cast<std::ptrdiff_t>(p),
                           flags.begin() + static_cast<std::ptrdiff_t>(end),
                           flags.begin() + static_cast<std::ptrdiff_t>(end + k + 1));
        const std::size_t place = p + k;
        const std::size_t start = run_start + bytes;
        std::memcpy(exact.data() + start, name.data(), name.size());
        exact[start + name.size()] = '\0';
        starts[place] = static_cast<std::uint32_t>(start);
        flags[place] = flags_of(*added[k], same[k]);
        records[place] = std::move(added[k]);
        at[k] = place;
        end = p;
    }
    derive_from_flags();
}

// ---- the chunks together ----------------------------------------------------------------------

const SortedRefs::Index::Records& SortedRefs::Index::records() const {
    if (!flat_made_) {
        flat_.reserve(size());
        for (const auto& chunk : chunks)
            flat_.insert(flat_.end(), chunk->records.begin(), chunk->records.end());
        flat_made_ = true;
    }
    return flat_;
}

std::size_t SortedRefs::Index::chunk_of(std::string_view name, bool name_ascii, std::size_t hint,
                                        bool upper) const {
    // The bound lies in the first chunk whose last record is not before it.
    return first_holding_near(chunks.size(), hint, [&](std::size_t c) {
        const Chunk& chunk = *chunks[c];
        return !chunk.before(name, name_ascii, chunk.size() - 1, upper);
    });
}

RefRecord& SortedRefs::Index::at(std::size_t place) const {
    const auto c = static_cast<std::size_t>(std::upper_bound(firsts.begin(), firsts.end(), place) -
                                            firsts.begin() - 1);
    return *chunks[c]->records[place - firsts[c]];
}

SortedChunk& SortedRefs::Index::own_chunk(std::size_t c) {
    if (chunks[c].use_count() > 1)
        chunks[c] = std::make_shared<Chunk>(*chunks[c]);
    return *chunks[c];
}

void SortedRefs::Index::split(std::size_t c) {
    const std::shared_ptr<Chunk> whole = std::move(chunks[c]);
    std::vector<std::shared_ptr<Chunk>> pieces;
    for (std::size_t i = 0; i < whole->size(); ++i) {
        // A piece ends at its size, though never inside a run of equal records.
        if (pieces.empty() ||
            (pieces.back()->size() >= chunk_records && !whole->same_as_previous(i))) {
            pieces.push_back(std::make_shared<Chunk>());
            const std::size_t count = std::min(chunk_records, whole->size() - i);
            pieces.back()->reserve(count, whole->starts[i + count] - whole->starts[i]);
        }
        pieces.back()->push(std::move(whole->records[i]), whole->exact_name(i), whole->flags[i]);
    }
    for (const auto& piece : pieces)
        piece->derive_from_flags();
    chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(c));
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(c), pieces.begin(), pieces.end());
}

void SortedRefs::Index::derive_from_chunks() {
    firsts.resize(chunks.size() + 1);
    has_equal_neighbours = false;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        firsts[c + 1] = firsts[c] + chunks[c]->size();
        has_equal_neighbours = has_equal_neighbours || chunks[c]->has_equal_neighbours;
    }
    drop_flat();
}

void SortedRefs::Index::drop_flat() {
    flat_ = {};
    flat_made_ = false;
}

void SortedRefs::Index::append(std::shared_ptr<RefRecord> record, std::uint8_t record_flags) {
    if (chunks.empty() ||
        (chunks.back()->size() >= chunk_records && (record_flags & Chunk::SAME_AS_PREVIOUS) == 0))
        chunks.push_back(std::make_shared<Chunk>());
    name_bytes += record->get_name().size() + 1;
    const std::string_view name = record->get_name();
    chunks.back()->push(std::move(record), name, record_flags);
}

void SortedRefs::Index::finish_appends() {
    for (const auto& chunk : chunks)
        chunk->derive_from_flags();
    derive_from_chunks();
}

std::vector<std::size_t> SortedRefs::Index::insert(Records& added) {
    const std::size_t m = added.size();
    std::vector<std::size_t> places(m);
    if (m == 0)
        return places;
    if (chunks.empty()) {
        chunks.push_back(std::make_shared<Chunk>());
        derive_from_chunks();
    }
    // Each record's chunk and place in it. A place at the start of a chunk is taken as the end
    // of the chunk before, so that a record equal to the last one there stays in its chunk.
    std::vector<std::size_t> in(m);
    std::vector<std::size_t> at(m);
    std::unique_ptr<bool[]> same(new bool[m]);
    // The first is looked for from the middle, each next one from where the one before went.
    std::size_t c = chunks.size() / 2;
    std::size_t hint = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const std::string_view name = added[k]->get_name();
        const bool ascii = added[k]->name_is_ascii();
        std::size_t found = size() == 0 ? 0 : chunk_of(name, ascii, c, true);
        std::size_t place = 0;
        if (found == chunks.size()) {
            --found;
            place = chunks[found]->size();
        } else if (size() != 0) {
            place = chunks[found]->bound_near(name, ascii, found == c ? hint : 0, true);
        }
        if (place == 0 && found > 0) {
            --found;
            place = chunks[found]->size();
        }
        c = found;
        hint = place;
        in[k] = found;
        at[k] = place;
        if (k > 0 && in[k - 1] == found && at[k - 1] == place)
            same[k] = added[k - 1]->get_name() == name;
        else
            same[k] = place > 0 && chunks[found]->exact_name(place - 1) == name;
        name_bytes += name.size() + 1;
    }
    // Chunk by chunk, each moving its own bytes; places among all follow from the records put
    // into the chunks before.
    std::vector<std::size_t> grown;
    std::size_t before = 0;
    for (std::size_t k = 0; k < m;) {
        const std::size_t chunk = in[k];
        std::size_t end = k + 1;
        while (end < m && in[end] == chunk)
            ++end;
        const std::size_t count = end - k;
        own_chunk(chunk).insert(std::span(added).subspan(k, count), std::span(at).subspan(k, count),
                                std::span<const bool>(same.get() + k, count));
        for (std::size_t j = k; j < end; ++j)
            places[j] = firsts[chunk] + before + at[j];
        before += count;
        if (chunks[chunk]->size() > 2 * chunk_records)
            grown.push_back(chunk);
        k = end;
    }
    if (!grown.empty()) {
        // From the back, so that the chunks still to cut keep their numbers.
        for (auto chunk = grown.rbegin(); chunk != grown.rend(); ++chunk)
            split(*chunk);
        derive_from_chunks();
        return places;
    }
    // Only the counts moved: the chunks themselves are not visited.
    std::size_t added_before = 0;
    for (std::size_t k = 0, chunk = in[0]; chunk < chunks.size(); ++chunk) {
        const std::size_t from = k;
        while (k < m && in[k] == chunk)
            ++k;
        added_before += k - from;
        firsts[chunk + 1] += added_before;
        has_equal_neighbours =
            has_equal_neighbours || (k != from && chunks[chunk]->has_equal_neighbours);
    }
    drop_flat();
    return places;
}

void SortedRefs::Index::assign_keys(const std::vector<std::size_t>& fresh) {
    const std::size_t n = size();
    if (epoch == 0) {
        // The first keys: all records numbered.
        epoch = next_epoch();
        std::uint64_t next_key = 0;
        for (const auto& chunk : chunks)
            for (const auto& record : chunk->records) {
                next_key += KEY_SPACING;
                record->order_key_ = next_key;
                record->order_epoch_ = epoch;
            }
        return;
    }
    const auto key = [&](std::size_t i) -> std::uint64_t& { return at(i).order_key_; };
    // Records taken in have no epoch until they get their keys.
    const auto keyless = [&](std::size_t i) { return at(i).order_epoch_ == 0; };
    // Once some keys moved, they and every record keyed after have a new epoch: a set's keys of
    // the records that moved are the old ones.
    std::uint32_t moved = 0;
    for (std::size_t k = 0; k < fresh.size();) {
        std::size_t run = k + 1;
        while (run < fresh.size() && fresh[run] == fresh[run - 1] + 1)
            ++run;
        std::size_t lo = fresh[k];
        std::size_t hi = fresh[run - 1] + 1;
        k = run;
        // Already keyed among the neighbours of a run before.
        if (!keyless(lo))
            continue;
        const auto room = [&](std::uint64_t& low, std::uint64_t& high) {
            low = lo > 0 ? key(lo - 1) : 0;
            high = hi < n ? key(hi) : low + (hi - lo + 1) * KEY_SPACING;
            return high > low ? (high - low) / (hi - lo + 1) : 0;
        };
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::uint64_t step = room(low, high);
        if (step == 0) {
            // No room between the neighbours: the keys of the neighbourhood are spread anew,
            // widened until they lie far enough apart to take many more records.
            for (std::size_t grow = hi - lo; step < RESPREAD_SPACING; grow *= 2) {
                lo = lo > grow ? lo - grow : 0;
                hi = std::min(n, hi + grow);
                while (lo > 0 && keyless(lo - 1))
                    --lo;
                while (hi < n && keyless(hi))
                    ++hi;
                step = room(low, high);
            }
            if (moved == 0)
                moved = next_epoch();
        }
        const std::uint32_t keyed_in = moved != 0 ? moved : epoch;
        for (std::size_t i = lo; i < hi; ++i) {
            RefRecord& record = at(i);
            record.order_key_ = low + step * (i - lo + 1);
            record.order_epoch_ = keyed_in;
        }
    }
    if (moved != 0)
        epoch = moved;
}

// ---- the collection's view --------------------------------------------------------------------

SortedRefs::SortedRefs(std::size_t chunk_records) : index_(std::make_shared<Index>()) {
    index_->chunk_records = std::max<std::size_t>(chunk_records, 1);
}

const std::vector<std::shared_ptr<RefRecord>>& SortedRefs::records() const {
    return index_->records();
}

std::size_t SortedRefs::size() const {
    return index_->size();
}

std::size_t SortedRefs::name_bytes() const {
    return index_->name_bytes;
}

std::span<const std::shared_ptr<RefRecord>> SortedRefs::find(std::string_view name) const {
    const Index& index = *index_;
    if (index.size() == 0)
        return {};
    const bool ascii = kolv::is_ascii(name);
    const std::size_t c = index.chunk_of(name, ascii, hint_chunk_, false);
    if (c == index.chunks.size())
        return {};
    const SortedChunk& chunk = *index.chunks[c];
    hint_ = chunk.bound_near(name, ascii, c == hint_chunk_ ? hint_ : 0, false);
    hint_chunk_ = c;
    std::size_t end = hint_;
    while (end < chunk.size() && chunk.exact_name(end) == name)
        ++end;
    return {chunk.records.data() + hint_, end - hint_};
}

std::size_t SortedRefs::layout_bytes() const {
    const Index& index = *index_;
    std::size_t bytes = index.chunks.capacity() * sizeof(std::shared_ptr<SortedChunk>) +
                        index.firsts.capacity() * sizeof(std::size_t) +
                        index.chunks.size() * sizeof(SortedChunk);
    for (const auto& chunk : index.chunks)
        bytes += chunk->records.capacity() * sizeof(std::shared_ptr<RefRecord>) +
                 chunk->exact.capacity() +
                 (chunk->starts.capacity() + chunk->non_ascii.capacity()) * sizeof(std::uint32_t) +
                 chunk->flags.capacity();
    return bytes;
}

void SortedRefs::insert(std::vector<std::shared_ptr<RefRecord>> records) {
    if (records.empty())
        return;
    // Stable, so that a dataref stays before the command of the same name created after it.
    std::stable_sort(records.begin(), records.end(), RefOrder{});
    // A record keyed by another collection keeps its key; this one then orders by name alone.
    keyed_ = keyed_ && std::all_of(records.begin(), records.end(),
                                   [](const auto& r) { return r->order_epoch_ == 0; });
    // A layout a result set shares stays as it is; the collection goes on with a copy of its
    // list of chunks, and copies a chunk only to change it.
    if (index_.use_count() > 1) {
        const Index& shared = *index_;
        auto copy = std::make_shared<Index>();
        copy->chunk_records = shared.chunk_records;
        copy->chunks = shared.chunks;
        copy->firsts = shared.firsts;
        copy->name_bytes = shared.name_bytes;
        copy->epoch = shared.epoch;
        copy->has_equal_neighbours = shared.has_equal_neighbours;
        index_->superseded = true;
        index_ = std::move(copy);
    }
    const std::vector<std::size_t> places = index_->insert(records);
    if (keyed_)
        index_->assign_keys(places);
    else
        index_->epoch = 0;
}

void SortedRefs::remove_if(const std::function<bool(const RefRecord&)>& drop) {
    const Index& old = *index_;
    auto kept = std::make_shared<Index>();
    kept->chunk_records = old.chunk_records;
    kept->epoch = old.epoch;
    // Equal records lie side by side, so a record stays equal to the one before it only while
    // that one stays.
    bool previous_kept = false;
    for (const auto& chunk : old.chunks) {
        for (std::size_t i = 0; i < chunk->size(); ++i) {
            if (drop(*chunk->records[i])) {
                // Out of the collection: no set may place it by its key any more.
                if (keyed_)
                    chunk->records[i]->order_epoch_ = 0;
                previous_kept = false;
                continue;
            }
            auto record_flags = chunk->flags[i];
            if (!previous_kept)
                record_flags &= static_cast<std::uint8_t>(~SortedChunk::SAME_AS_PREVIOUS);
            kept->append(chunk->records[i], record_flags);
            previous_kept = true;
        }
    }
    kept->finish_appends();
    index_->superseded = true;
    index_ = std::move(kept);
}

} // namespace twk
