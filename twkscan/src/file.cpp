// Name extraction: a byte classifier, run finding on bit masks, repeats dropped by hash, one sort.
#include "twkscan/src/file.h"

#include "kolv/src/os/mapped_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>

// Everything a vector kernel runs is compiled for its instruction set, so that it inlines.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TWK_SCAN_X86 1
#define TWK_AVX2_CODE __attribute__((target("avx2")))
#define TWK_AVX512_CODE __attribute__((target("avx512f,avx512bw")))
#include <immintrin.h>
#elif defined(__aarch64__)
#define TWK_SCAN_NEON 1
#include <arm_neon.h>
#endif

namespace twk {

namespace {

constexpr std::size_t MIN_NAME_LENGTH = 9;

constexpr bool is_name_byte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.' || c == '/' || c == '_';
}

constexpr std::array<bool, 256> NAME_BYTE = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = is_name_byte(static_cast<unsigned char>(c));
    return table;
}();

// A candidate copied out for sorting, with the eight bytes at the current sort depth as a
// big-endian number (zero past its end: names hold no NUL, so a name sorts before its
// extensions).
struct SortKey {
    std::uint64_t word;
    std::size_t offset;
    std::size_t length;
};

// hash 0 marks an empty slot; offset is where the name is in the candidate buffer. Eight bytes,
// so that more of the set stays in the cache.
struct Slot {
    std::uint32_t hash;
    std::uint32_t offset;
};

// The buffers extraction works in and a small file is read into, kept by each thread for its next
// file, so that a folder of small files allocates them once. After a large file they are let go.
struct ExtractBuffers {
    // Files up to this size are read, larger ones mapped.
    static constexpr std::size_t SMALL_FILE = std::size_t{1} << 20;

    std::string file;
    std::string bytes;
    std::vector<SortKey> keys;
    std::vector<SortKey> scratch;
    std::vector<Slot> slots;

    static ExtractBuffers& of_this_thread() {
        thread_local ExtractBuffers buffers;
        return buffers;
    }

    void release_if_large() {
        constexpr std::size_t KEPT = 4 * SMALL_FILE;
        if (file.capacity() + bytes.capacity() +
                (keys.capacity() + scratch.capacity()) * sizeof(SortKey) +
                slots.capacity() * sizeof(Slot) >
            KEPT)
            *this = {};
    }
};

// Extraction's candidates, copied into one buffer, each followed by a NUL, while their bytes are
// still in the cache. Binaries repeat names a great deal, and a repeat caught by the hash set
// here costs a hash and a compare instead of a copy and its share of the sort. A new name costs
// a cache miss in the set, though, which a file of mostly distinct names does not win back: when
// fewer than one in eight of the candidates so far were repeats, the rest are copied as they
// come and the sort drops their repeats.
class Candidates {
public:
    // seed: any number; hashes depend on it, so that no file can be made to collide.
    Candidates(std::uint64_t seed, ExtractBuffers& buffers)
        : bytes(buffers.bytes), keys(buffers.keys), seed_(seed), slots_(buffers.slots) {
        bytes.clear();
        keys.clear();
        slots_.assign(MIN_SLOTS, Slot{});
    }

    // While repeats are dropped, a candidate goes through the set in three steps some candidates
    // apart, so that the cache misses of many overlap instead of following one another: its slot
    // is fetched, then the name that slot holds, then it is looked up for good. The candidate's
    // bytes stay where they were found until then.
    void add(const char* name, std::size_t length) {
        if (slots_.empty()) {
            copy(name, length);
            return;
        }
        const std::uint32_t hash = hash_name(name, length);
        __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
        waiting_[added_ % WAITING] = {name, length, hash};
        ++added_;
        if (added_ > STEP) {
            const Candidate& ahead = waiting_[(added_ - 1 - STEP) % WAITING];
            const std::size_t at = find(ahead.hash);
            if (slots_[at].hash != 0) {
                __builtin_prefetch(bytes.data() + slots_[at].offset);
                __builtin_prefetch(bytes.data() + slots_[at].offset + ahead.length);
            }
        }
        if (added_ > 2 * STEP)
            take(added_ - 1 - 2 * STEP);
    }

    // Takes in the candidates still waiting; called once after the last add.
    void flush() {
        while (taken_ < added_)
            take(taken_);
    }

    // Whether every candidate copied is a different name: true while repeats are dropped here.
    bool distinct() const { return !slots_.empty(); }

    std::string& bytes;
    std::vector<SortKey>& keys;

private:
    struct Candidate {
        const char* name;
        std::size_t length;
        std::uint32_t hash;
    };
    static constexpr std::size_t MIN_SLOTS = 1024;
    // Candidates between the steps of one; enough to cover a miss to memory.
    static constexpr std::size_t STEP = 16;
    static constexpr std::size_t WAITING = 4 * STEP;
    static constexpr std::size_t FIRST_CHECK = 4096;

    // The waiting candidate number index (counted from the first) is looked up; once in a while
    // the share of repeats is checked. Candidates are taken in the order they came.
    void take(std::size_t index) {
        taken_ = index + 1;
        insert(waiting_[index % WAITING]);
        if (taken_ >= next_check_ && !slots_.empty()) {
            next_check_ *= 2;
            if (8 * (taken_ - keys.size()) < taken_)
                stop_dropping();
        }
    }

    // From here on repeats are left to the sort, and the candidates still waiting are copied.
    void stop_dropping() {
        slots_.clear();
        for (; taken_ < added_; ++taken_)
            copy(waiting_[taken_ % WAITING].name, waiting_[taken_ % WAITING].length);
    }

    static std::uint64_t mix(std::uint64_t h) {
        h *= 0x9E3779B97F4A7C15ULL;
        return h ^ (h >> 32);
    }

    // Every candidate is longer than eight bytes, so its last word is always one load.
    std::uint32_t hash_name(const char* name, std::size_t length) const {
        std::uint64_t h = seed_ ^ length;
        std::uint64_t word;
        for (std::size_t i = 0; i + 8 < length; i += 8) {
            std::memcpy(&word, name + i, 8);
            h = mix(h ^ word);
        }
        std::memcpy(&word, name + length - 8, 8);
        const auto hash = static_cast<std::uint32_t>(mix(mix(h ^ word) ^ 0xC2B2AE3D27D4EB4FULL));
        return hash + (hash == 0);
    }

    // The first slot from the hash's own on that is empty or holds the same hash.
    std::size_t find(std::uint32_t hash) const {
        std::size_t at = hash & (slots_.size() - 1);
        while (slots_[at].hash != 0 && slots_[at].hash != hash)
            at = (at + 1) & (slots_.size() - 1);
        return at;
    }

    void copy(const char* name, std::size_t length) {
        keys.push_back({0, bytes.size(), length});
        bytes.append(name, length);
        bytes.push_back('\0');
    }

    // A name held has its NUL where the candidate ends; a shorter one differs before (names
    // hold no NUL), and the buffer's own end comes after every NUL.
    void insert(const Candidate& candidate) {
        // Offsets in the set are 32 bits: past that, repeats are left to the sort.
        if (bytes.size() + candidate.length >= UINT32_MAX)
            stop_dropping();
        if (slots_.empty()) {
            copy(candidate.name, candidate.length);
            return;
        }
        std::size_t at = candidate.hash & (slots_.size() - 1);
        for (; slots_[at].hash != 0; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.hash == candidate.hash && slot.offset + candidate.length < bytes.size() &&
                std::memcmp(bytes.data() + slot.offset, candidate.name, candidate.length) == 0 &&
                bytes[slot.offset + candidate.length] == '\0')
                return;
        }
        slots_[at] = {candidate.hash, static_cast<std::uint32_t>(bytes.size())};
        copy(candidate.name, candidate.length);
        if (2 * keys.size() > slots_.size())
            grow();
    }

    // Twice the slots; the load stays at most a half, where linear probing stays short.
    void grow() {
        std::vector<Slot> old(2 * slots_.size());
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.hash == 0)
                continue;
            std::size_t at = slot.hash & (slots_.size() - 1);
            while (slots_[at].hash != 0)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }

    std::uint64_t seed_;
    // Empty once repeats are left to the sort.
    std::vector<Slot>& slots_;
    Candidate waiting_[WAITING];
    std::size_t added_ = 0;
    std::size_t taken_ = 0;
    std::size_t next_check_ = FIRST_CHECK;
};

// Where the kernels put what they find.
inline void add_candidate(std::vector<NameSpan>& spans, const char*, std::size_t start,
                          std::size_t length) {
    spans.push_back({start, length});
}

inline void add_candidate(Candidates& candidates, const char* data, std::size_t start,
                          std::size_t length) {
    candidates.add(data + start, length);
}

// The run [start, end) ended at a separator; the slash is looked for only in runs long enough.
template <class Out>
inline void take_run(const char* data, std::size_t start, std::size_t end, Out& out) {
    const std::size_t length = end - start;
    if (length >= MIN_NAME_LENGTH && data[start] != '/' &&
        std::memchr(data + start, '/', length) != nullptr)
        add_candidate(out, data, start, length);
}

template <class Out> void find_candidates_scalar(std::string_view bytes, Out& out) {
    const char* data = bytes.data();
    bool in_run = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (NAME_BYTE[static_cast<unsigned char>(data[i])]) {
            if (!in_run)
                start = i;
            in_run = true;
        } else {
            if (in_run)
                take_run(data, start, i, out);
            in_run = false;
        }
    }
    // A run still open at the end has no separator after it and is dropped.
}

template <class Out> using CandidateFinder = void (*)(std::string_view bytes, Out& out);

template <class Out> struct VectorKernel {
    const char* name;
    CandidateFinder<Out> find;
};

} // namespace

void find_name_spans_scalar(std::string_view bytes, std::vector<NameSpan>& spans) {
    find_candidates_scalar(bytes, spans);
}

#if defined(TWK_SCAN_X86) || defined(TWK_SCAN_NEON)

namespace {

constexpr std::size_t CHUNK = 64;

// The exact rule on one 64-byte chunk given as a bit mask (bit i set: byte i is a name byte).
template <class Out> class RunFinder {
public:
    RunFinder(const char* data, Out& out) : data_(data), out_(out) {}

    // previous: the chunk just before base, or 0 at the start (as if preceded by separators).
    // Chunks must come in order, and every chunk that may end a candidate must come.
    void chunk(std::uint64_t previous, std::uint64_t names, std::size_t base) {
        // A run coming in from earlier chunks began after the previous chunk's last separator.
        // A chunk without separators always comes here, and leaves run_start_ as it was for
        // the run that passes through it.
        if (~previous != 0)
            run_start_ = base - static_cast<unsigned>(__builtin_clzll(~previous));
        // Both chunks as one row; bit i of runK: bytes i - K + 1 to i are all name bytes.
        using Row = unsigned __int128;
        const Row row = Row{names} << 64 | previous;
        const Row run2 = row & (row << 1);
        const Row run4 = run2 & (run2 << 2);
        const Row run8 = run4 & (run4 << 4);
        const Row run9 = run8 & (row << 8);
        const std::uint64_t separators = ~names;
        std::uint64_t long_run_ends = separators & static_cast<std::uint64_t>((run9 << 1) >> 64);
        while (long_run_ends != 0) {
            const unsigned end = static_cast<unsigned>(__builtin_ctzll(long_run_ends));
            long_run_ends &= long_run_ends - 1;
            const std::uint64_t before = separators & ((1ULL << end) - 1);
            const std::size_t start =
                before == 0 ? run_start_
                            : base + 64 - static_cast<unsigned>(__builtin_clzll(before));
            take_run(data_, start, base + end, out_);
        }
    }

private:
    const char* data_;
    Out& out_;
    std::size_t run_start_ = 0;
};

// A chunk that may end a candidate, with the masks the exact rule needs.
struct PendingChunk {
    std::size_t base;
    std::uint64_t previous;
    std::uint64_t names;
};

// Runs a classifier over 64-byte chunks. Nine name bytes in a row always hold an aligned group
// of four, so a chunk with no such group, after a chunk with none in its last eight bytes, ends
// no candidate: in binary data that is most chunks. A first pass over a segment small enough to
// stay in the L1 cache notes the other chunks without a branch (a mispredicted one costs more
// than the whole test); a second pass applies the exact rule to them. The last partial chunk is
// copied into a buffer padded with name bytes: a run reaching the end of the data then stays
// open and is dropped, just as a run with no separator after it must be.
template <class Classifier, class Out>
[[gnu::always_inline]] inline void find_candidates_chunked(std::string_view bytes, Out& out) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const Classifier classifier;
    RunFinder<Out> runs(bytes.data(), out);
    alignas(64) unsigned char tail[CHUNK];
    std::memset(tail, 'a', CHUNK);
    if (size % CHUNK != 0)
        std::memcpy(tail, data + size - size % CHUNK, size % CHUNK);
    constexpr std::size_t SEGMENT = 256 * CHUNK;
    PendingChunk pending[SEGMENT / CHUNK];
    std::uint64_t previous = 0;
    std::uint64_t previous_groups = 0;
    for (std::size_t segment = 0; segment < size; segment += SEGMENT) {
        const std::size_t segment_end = std::min(size, segment + SEGMENT);
        std::size_t count = 0;
        for (std::size_t base = segment; base < segment_end; base += CHUNK) {
            const std::uint64_t names = classifier.names(base + CHUNK <= size ? data + base : tail);
            std::uint64_t groups = names & (names >> 1);
            groups &= groups >> 2;
            groups &= 0x1111111111111111ULL;
            pending[count] = {base, previous, names};
            count += (groups | (previous_groups >> 56)) != 0;
            previous = names;
            previous_groups = groups;
        }
        for (std::size_t i = 0; i < count; ++i)
            runs.chunk(pending[i].previous, pending[i].names, pending[i].base);
    }
}

// The vector kernels classify with two 16-entry tables indexed by the low and the high nibble:
// a byte is a name byte when the two entries share a bit. Bits: 1 for high nibble 2 (+ - . /),
// 2 for 3 (digits), 4 for 4 and 6 (letters but @ and `), 8 for 5 and 7 (letters up to Z and z),
// 16 for 5 (underscore). Bytes of 0x80 and above get 0 from the high table.
constexpr std::array<std::uint8_t, 16> LOW_NIBBLE_CLASSES = [] {
    std::array<std::uint8_t, 16> table{};
    for (unsigned low = 0; low < 16; ++low)
        table[low] = static_cast<std::uint8_t>(((low == 0xB || low >= 0xD) ? 1 : 0) |
                                               (low <= 9 ? 2 : 0) | (low >= 1 ? 4 : 0) |
                                               (low <= 0xA ? 8 : 0) | (low == 0xF ? 16 : 0));
    return table;
}();
constexpr std::array<std::uint8_t, 16> HIGH_NIBBLE_CLASSES = {0, 0, 1, 2, 4, 8 | 16, 4, 8,
                                                              0, 0, 0, 0, 0, 0,      0, 0};

constexpr bool nibble_tables_agree() {
    for (int c = 0; c < 256; ++c)
        if (((LOW_NIBBLE_CLASSES[c & 15] & HIGH_NIBBLE_CLASSES[c >> 4]) != 0) !=
            is_name_byte(static_cast<unsigned char>(c)))
            return false;
    return true;
}
static_assert(nibble_tables_agree());

} // namespace

#endif

#if defined(TWK_SCAN_X86)

namespace {

// The x86 shuffles read only the low nibble of each index byte (or give 0 when its top bit is
// set, for separators anyway), so the low nibble needs no mask.
class Avx2Classifier {
public:
    TWK_AVX2_CODE Avx2Classifier()
        : low_table_(_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(LOW_NIBBLE_CLASSES.data())))),
          high_table_(_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(HIGH_NIBBLE_CLASSES.data())))),
          nibble_(_mm256_set1_epi8(0x0F)) {}

    TWK_AVX2_CODE std::uint64_t names(const unsigned char* p) const {
        return std::uint64_t{half(p)} | std::uint64_t{half(p + 32)} << 32;
    }

private:
    TWK_AVX2_CODE std::uint32_t half(const unsigned char* p) const {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble_);
        const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(low_table_, bytes),
                                                 _mm256_shuffle_epi8(high_table_, high));
        const __m256i separators = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
        return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(separators));
    }

    __m256i low_table_;
    __m256i high_table_;
    __m256i nibble_;
};

// A table in each 16-byte lane of a 512-bit register (loaded whole: GCC 12's broadcast
// intrinsic trips -Wuninitialized).
constexpr std::array<std::uint8_t, 64> in_every_lane(const std::array<std::uint8_t, 16>& table) {
    std::array<std::uint8_t, 64> lanes{};
    for (std::size_t i = 0; i < lanes.size(); ++i)
        lanes[i] = table[i % 16];
    return lanes;
}

constexpr auto LOW_NIBBLE_CLASSES_512 = in_every_lane(LOW_NIBBLE_CLASSES);
constexpr auto HIGH_NIBBLE_CLASSES_512 = in_every_lane(HIGH_NIBBLE_CLASSES);

class Avx512Classifier {
public:
    TWK_AVX512_CODE Avx512Classifier()
        : low_table_(_mm512_loadu_si512(LOW_NIBBLE_CLASSES_512.data())),
          high_table_(_mm512_loadu_si512(HIGH_NIBBLE_CLASSES_512.data())),
          nibble_(_mm512_set1_epi8(0x0F)) {}

    TWK_AVX512_CODE std::uint64_t names(const unsigned char* p) const {
        const __m512i bytes = _mm512_loadu_si512(p);
        const __m512i high = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble_);
        return _mm512_test_epi8_mask(_mm512_shuffle_epi8(low_table_, bytes),
                                     _mm512_shuffle_epi8(high_table_, high));
    }

private:
    __m512i low_table_;
    __m512i high_table_;
    __m512i nibble_;
};

template <class Out> TWK_AVX2_CODE void find_candidates_avx2(std::string_view bytes, Out& out) {
    find_candidates_chunked<Avx2Classifier>(bytes, out);
}

template <class Out> TWK_AVX512_CODE void find_candidates_avx512(std::string_view bytes, Out& out) {
    find_candidates_chunked<Avx512Classifier>(bytes, out);
}

template <class Out> std::vector<VectorKernel<Out>> vector_kernels() {
    std::vector<VectorKernel<Out>> kernels;
    if (__builtin_cpu_supports("avx512bw"))
        kernels.push_back({"avx512", &find_candidates_avx512<Out>});
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back({"avx2", &find_candidates_avx2<Out>});
    return kernels;
}

} // namespace

#elif defined(TWK_SCAN_NEON)

namespace {

class NeonClassifier {
public:
    NeonClassifier()
        : low_table_(vld1q_u8(LOW_NIBBLE_CLASSES.data())),
          high_table_(vld1q_u8(HIGH_NIBBLE_CLASSES.data())), nibble_(vdupq_n_u8(0x0F)) {}

    std::uint64_t names(const unsigned char* p) const {
        // Bit weights, so that pairwise additions fold each 16-byte result into 16 mask bits.
        static const std::uint8_t WEIGHTS[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                 1, 2, 4, 8, 16, 32, 64, 128};
        const uint8x16_t weights = vld1q_u8(WEIGHTS);
        uint8x16_t parts[4];
        for (int i = 0; i < 4; ++i) {
            const uint8x16_t bytes = vld1q_u8(p + 16 * i);
            const uint8x16_t classes = vandq_u8(vqtbl1q_u8(low_table_, vandq_u8(bytes, nibble_)),
                                                vqtbl1q_u8(high_table_, vshrq_n_u8(bytes, 4)));
            parts[i] = vandq_u8(vtstq_u8(classes, classes), weights);
        }
        const uint8x16_t pairs01 = vpaddq_u8(parts[0], parts[1]);
        const uint8x16_t pairs23 = vpaddq_u8(parts[2], parts[3]);
        const uint8x16_t quads = vpaddq_u8(pairs01, pairs23);
        const uint8x16_t octets = vpaddq_u8(quads, quads);
        return vgetq_lane_u64(vreinterpretq_u64_u8(octets), 0);
    }

private:
    uint8x16_t low_table_;
    uint8x16_t high_table_;
    uint8x16_t nibble_;
};

template <class Out> void find_candidates_neon(std::string_view bytes, Out& out) {
    find_candidates_chunked<NeonClassifier>(bytes, out);
}

template <class Out> std::vector<VectorKernel<Out>> vector_kernels() {
    return {{"neon", &find_candidates_neon<Out>}};
}

} // namespace

#else

namespace {

template <class Out> std::vector<VectorKernel<Out>> vector_kernels() {
    return {};
}

} // namespace

#endif

std::vector<NameSpanKernel> vector_name_span_kernels() {
    std::vector<NameSpanKernel> kernels;
    for (const auto& kernel : vector_kernels<std::vector<NameSpan>>())
        kernels.push_back({kernel.name, kernel.find});
    return kernels;
}

namespace {

// The candidate buffer has eight spare bytes at its end, so a word is always one load.
inline std::uint64_t word_at(const char* bytes, const SortKey& key, std::size_t depth) {
    if (depth >= key.length)
        return 0;
    std::uint64_t word;
    std::memcpy(&word, bytes + key.offset + depth, 8);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    const std::size_t left = key.length - depth;
    return left >= 8 ? word : word & ~(~std::uint64_t{0} >> (8 * left));
}

inline std::uint64_t median_of_three(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Whether a sorts before b, both agreeing on their first depth bytes and holding their words
// at depth.
inline bool less_from(const char* bytes, const SortKey& a, const SortKey& b, std::size_t depth) {
    if (a.word != b.word)
        return a.word < b.word;
    return (a.word & 0xFF) != 0 && std::string_view(bytes + a.offset + depth, a.length - depth) <
                                       std::string_view(bytes + b.offset + depth, b.length - depth);
}

// Three-way radix quicksort on eight bytes at a time: names share long prefixes ("sim/flig..."),
// which a comparison sort would compare again and again. Every key in [first, last) agrees on
// the first depth bytes and holds the word at depth. The partition goes through a scratch
// array without a data-dependent branch: with names, the branches of an in-place partition
// are a coin toss. Only the two smaller parts are sorted by recursion, so the stack stays
// shallow; names that defeat the pivots get budget partitions at one depth before std::sort
// takes over.
void sort_keys(const char* bytes, SortKey* first, SortKey* last, SortKey* scratch,
               std::size_t depth, int budget) {
    constexpr std::ptrdiff_t SMALL = 16;
    while (last - first > SMALL) {
        if (budget == 0) {
            std::sort(first, last, [bytes, depth](const SortKey& a, const SortKey& b) {
                return less_from(bytes, a, b, depth);
            });
            return;
        }
        const std::size_t count = static_cast<std::size_t>(last - first);
        const std::size_t step = count / 8;
        const std::uint64_t pivot = median_of_three(
            median_of_three(first[0].word, first[step].word, first[2 * step].word),
            median_of_three(first[3 * step].word, first[4 * step].word, first[5 * step].word),
            median_of_three(first[6 * step].word, first[7 * step].word, last[-1].word));
        std::size_t below = 0;
        std::size_t above = 0;
        for (const SortKey* key = first; key < last; ++key) {
            below += key->word < pivot;
            above += key->word > pivot;
        }
        // Names sharing a long prefix agree on whole words level after level: then there is
        // nothing to move.
        if (below != 0 || above != 0) {
            std::size_t next[3] = {0, below, count - above};
            for (const SortKey* key = first; key < last; ++key)
                scratch[next[(key->word >= pivot) + (key->word > pivot)]++] = *key;
            std::copy(scratch, scratch + count, first);
        }
        SortKey* const lower = first + below;
        SortKey* const upper = last - above;
        // The keys equal to the pivot go on with their next eight bytes, unless the pivot's
        // word holds the end of the name: then they are all the same name and sorted.
        SortKey* const equal_end = (pivot & 0xFF) == 0 ? lower : upper;
        constexpr std::ptrdiff_t AHEAD = 32;
        for (SortKey* key = lower; key < equal_end; ++key) {
            if (equal_end - key > AHEAD)
                __builtin_prefetch(bytes + key[AHEAD].offset + depth + 8);
            key->word = word_at(bytes, *key, depth + 8);
        }
        struct Part {
            SortKey* first;
            SortKey* last;
            std::size_t depth;
        };
        Part parts[3] = {
            {first, lower, depth}, {lower, equal_end, depth + 8}, {upper, last, depth}};
        std::sort(std::begin(parts), std::end(parts),
                  [](const Part& a, const Part& b) { return a.last - a.first < b.last - b.first; });
        for (const Part& part : {parts[0], parts[1]})
            sort_keys(bytes, part.first, part.last, scratch + (part.first - first), part.depth,
                      budget);
        // Going on deeper is progress however little the part shrank; at the same depth it is
        // what the budget is for.
        if (parts[2].depth == depth)
            --budget;
        scratch += parts[2].first - first;
        first = parts[2].first;
        last = parts[2].last;
        depth = parts[2].depth;
    }
    for (SortKey* key = first; key != last; ++key)
        for (SortKey* at = key; at != first && less_from(bytes, at[0], at[-1], depth); --at)
            std::swap(at[0], at[-1]);
}

} // namespace

std::vector<std::string> extract_dataref_strings(std::string_view bytes) {
    static const CandidateFinder<Candidates> finder = [] {
        const auto kernels = vector_kernels<Candidates>();
        return kernels.empty() ? &find_candidates_scalar<Candidates> : kernels.front().find;
    }();
    ExtractBuffers& buffers = ExtractBuffers::of_this_thread();
    Candidates candidates(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
        buffers);
    finder(bytes, candidates);
    candidates.flush();
    candidates.bytes.append(8, '\0');
    const char* const copied = candidates.bytes.data();
    std::vector<SortKey>& keys = candidates.keys;
    for (SortKey& key : keys)
        key.word = word_at(copied, key, 0);
    std::vector<SortKey>& scratch = buffers.scratch;
    scratch.resize(keys.size());
    sort_keys(copied, keys.data(), keys.data() + keys.size(), scratch.data(), 0,
              2 * std::bit_width(keys.size()) + 16);
    std::vector<std::string> names;
    names.reserve(keys.size());
    const bool distinct = candidates.distinct();
    // Far enough ahead for a miss to memory; both ends, as a name often crosses a cache line.
    constexpr std::size_t AHEAD = 32;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + AHEAD < keys.size()) {
            __builtin_prefetch(copied + keys[i + AHEAD].offset);
            __builtin_prefetch(copied + keys[i + AHEAD].offset + keys[i + AHEAD].length);
        }
        const std::string_view name(copied + keys[i].offset, keys[i].length);
        if (distinct || names.empty() || names.back() != name)
            names.emplace_back(name);
    }
    buffers.release_if_large();
    return names;
}

kolv::Result<std::vector<std::string>>
scan_file_for_dataref_strings(const std::filesystem::path& path) {
    std::string& file = ExtractBuffers::of_this_thread().file;
    auto small = kolv::read_small_file(path, ExtractBuffers::SMALL_FILE, file);
    if (!small)
        return small.error();
    if (*small)
        return extract_dataref_strings(file);
    auto mapped = kolv::MappedFile::open(path);
    if (!mapped)
        return mapped.error();
    std::vector<std::string> names;
    auto read = mapped->read_guarded([&] { names = extract_dataref_strings(mapped->view()); });
    if (!read)
        return read.error();
    return names;
}

} // namespace twk
