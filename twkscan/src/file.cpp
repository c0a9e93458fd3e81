// Name extraction: a byte classifier, run finding on class bit masks, and one sort at the end.
#include "twkscan/src/file.h"

#include "kolv/src/os/mapped_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

// Everything the vector kernel runs is compiled for its instruction set, so that it inlines.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TWK_SCAN_AVX2 1
#define TWK_VECTOR_CODE __attribute__((target("avx2")))
#include <immintrin.h>
#elif defined(__aarch64__)
#define TWK_SCAN_NEON 1
#define TWK_VECTOR_CODE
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

// The run [start, end) ended at a separator; the slash is looked for only in runs long enough.
inline void take_run(const char* data, std::size_t start, std::size_t end,
                     std::vector<NameSpan>& spans) {
    const std::size_t length = end - start;
    if (length >= MIN_NAME_LENGTH && data[start] != '/' &&
        std::memchr(data + start, '/', length) != nullptr)
        spans.push_back({start, length});
}

} // namespace

void find_name_spans_scalar(std::string_view bytes, std::vector<NameSpan>& spans) {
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
                take_run(data, start, i, spans);
            in_run = false;
        }
    }
    // A run still open at the end has no separator after it and is dropped.
}

#if defined(TWK_SCAN_AVX2) || defined(TWK_SCAN_NEON)

namespace {

constexpr std::size_t CHUNK = 64;
constexpr std::size_t BLOCK = 2 * CHUNK;

// The exact rule on one 64-byte chunk given as bit masks (bit i set: byte i is a name byte),
// for the few chunks that may end a candidate.
class RunFinder {
public:
    RunFinder(const char* data, std::vector<NameSpan>& spans) : data_(data), spans_(spans) {}

    // previous: the chunk just before base, or 0 at the start (as if preceded by separators).
    TWK_VECTOR_CODE inline void chunk(std::uint64_t previous, std::uint64_t names,
                                      std::size_t base) {
        // A run coming in from earlier chunks began after the previous chunk's last separator.
        // A chunk without separators always reaches this function, and leaves run_start_ as it
        // was for the run that passes through it.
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
            take_run(data_, start, base + end, spans_);
        }
    }

private:
    const char* data_;
    std::vector<NameSpan>& spans_;
    std::size_t run_start_ = 0;
};

// Feeds 128-byte blocks to a classifier. Nine name bytes in a row always hold an aligned group
// of four, so a block with no such group, after a block with none in its last eight bytes, ends
// no candidate: in binary data that is most blocks. A first pass over a segment small enough to
// stay in the L1 cache only notes the other blocks, without a branch; a second pass applies the
// exact rule to those. The last partial block is copied into a buffer padded with name bytes: a
// run reaching the end of the data then stays open and is dropped, just as a run with no
// separator after it must be.
template <class Classifier> class BlockScanner {
public:
    BlockScanner(std::string_view bytes, std::vector<NameSpan>& spans)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()),
          runs_(bytes.data(), spans) {}

    TWK_VECTOR_CODE void scan() {
        constexpr std::size_t SEGMENT = 128 * BLOCK;
        std::size_t pending[SEGMENT / BLOCK];
        const std::size_t whole = size_ - size_ % BLOCK;
        for (std::size_t segment = 0; segment < whole; segment += SEGMENT) {
            const std::size_t segment_end = std::min(whole, segment + SEGMENT);
            std::size_t count = 0;
            for (std::size_t base = segment; base < segment_end; base += BLOCK) {
                pending[count] = base;
                count += classifier_.may_end_candidate(classifier_.classify(data_ + base));
            }
            for (std::size_t i = 0; i < count; ++i)
                exact(data_ + pending[i], pending[i]);
        }
        if (whole < size_) {
            alignas(64) unsigned char tail[BLOCK];
            std::memset(tail, 'a', BLOCK);
            std::memcpy(tail, data_ + whole, size_ - whole);
            exact(tail, whole);
        }
    }

private:
    TWK_VECTOR_CODE void exact(const unsigned char* block, std::size_t base) {
        const std::uint64_t previous =
            names_end_ == base ? names_ : base == 0 ? 0 : classifier_.names(data_ + base - CHUNK);
        const std::uint64_t first = classifier_.names(block);
        names_ = classifier_.names(block + CHUNK);
        names_end_ = base + BLOCK;
        runs_.chunk(previous, first, base);
        runs_.chunk(first, names_, base + CHUNK);
    }

    const unsigned char* data_;
    std::size_t size_;
    Classifier classifier_;
    RunFinder runs_;
    // The names of the chunk that ends at names_end_, the last one given to runs_.
    std::uint64_t names_ = 0;
    std::size_t names_end_ = 0;
};

// Both vector kernels classify with two 16-entry tables indexed by the low and the high nibble:
// a byte is a name byte when the two entries share a bit. Bits: 1 for high nibble 2 (+ - . /),
// 2 for 3 (digits), 4 for 4 and 6 (letters but @ and `), 8 for 5 and 7 (letters up to Z and z),
// 16 for 5 (underscore).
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

#if defined(TWK_SCAN_AVX2)

namespace {

// A block as four vectors with 0xFF for each separator byte.
struct Avx2Block {
    __m256i separators[4];
};

class Avx2Classifier {
public:
    TWK_VECTOR_CODE Avx2Classifier()
        : low_table_(_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(LOW_NIBBLE_CLASSES.data())))),
          high_table_(_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(HIGH_NIBBLE_CLASSES.data())))),
          nibble_(_mm256_set1_epi8(0x0F)), last_eight_bytes_(_mm256_set_epi32(-1, -1, 0, 0, 0, 0, 0, 0)),
          groups_(_mm256_setzero_si256()) {}

    TWK_VECTOR_CODE Avx2Block classify(const unsigned char* p) const {
        Avx2Block block;
        for (int i = 0; i < 4; ++i)
            block.separators[i] = separators(p + 32 * i);
        return block;
    }

    // Whether the block, or the end of the one before, holds four name bytes in an aligned group.
    TWK_VECTOR_CODE bool may_end_candidate(const Avx2Block& block) {
        const __m256i zero = _mm256_setzero_si256();
        __m256i any = _mm256_and_si256(groups_, last_eight_bytes_);
        for (int i = 0; i < 4; ++i) {
            groups_ = _mm256_cmpeq_epi32(block.separators[i], zero);
            any = _mm256_or_si256(any, groups_);
        }
        return _mm256_testz_si256(any, any) == 0;
    }

    TWK_VECTOR_CODE std::uint64_t names(const unsigned char* p) const {
        return names(separators(p), separators(p + 32));
    }

private:
    TWK_VECTOR_CODE __m256i separators(const unsigned char* p) const {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        // The shuffle reads only the low nibble, or gives 0 for bytes of 0x80 and above (which
        // the high table makes separators anyway), so the low nibble needs no mask.
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble_);
        const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(low_table_, bytes),
                                                 _mm256_shuffle_epi8(high_table_, high));
        return _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
    }

    TWK_VECTOR_CODE static std::uint64_t names(__m256i low, __m256i high) {
        const auto low_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(low));
        const auto high_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(high));
        return ~(std::uint64_t{low_bits} | std::uint64_t{high_bits} << 32);
    }

    __m256i low_table_;
    __m256i high_table_;
    __m256i nibble_;
    __m256i last_eight_bytes_;
    // The aligned all-name groups of the last vector classified by may_end_candidate.
    __m256i groups_;
};

TWK_VECTOR_CODE void find_name_spans_avx2(std::string_view bytes, std::vector<NameSpan>& spans) {
    BlockScanner<Avx2Classifier>(bytes, spans).scan();
}

} // namespace

NameSpanFinder vector_name_span_finder() {
    static const NameSpanFinder finder =
        __builtin_cpu_supports("avx2") ? &find_name_spans_avx2 : nullptr;
    return finder;
}

#elif defined(TWK_SCAN_NEON)

namespace {

// A block as eight vectors with 0xFF for each separator byte.
struct NeonBlock {
    uint8x16_t separators[8];
};

class NeonClassifier {
public:
    NeonBlock classify(const unsigned char* p) const {
        NeonBlock block;
        for (int i = 0; i < 8; ++i)
            block.separators[i] = separators(p + 16 * i);
        return block;
    }

    // Whether the block, or the end of the one before, holds four name bytes in an aligned group.
    bool may_end_candidate(const NeonBlock& block) {
        static const std::uint32_t LAST_EIGHT_BYTES[4] = {0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
        uint32x4_t any = vandq_u32(groups_, vld1q_u32(LAST_EIGHT_BYTES));
        for (int i = 0; i < 8; ++i) {
            groups_ = vceqzq_u32(vreinterpretq_u32_u8(block.separators[i]));
            any = vorrq_u32(any, groups_);
        }
        return vmaxvq_u32(any) != 0;
    }

    std::uint64_t names(const unsigned char* p) const {
        uint8x16_t parts[4];
        for (int i = 0; i < 4; ++i)
            parts[i] = separators(p + 16 * i);
        return names(parts);
    }

private:
    static uint8x16_t separators(const unsigned char* p) {
        const uint8x16_t low_table = vld1q_u8(LOW_NIBBLE_CLASSES.data());
        const uint8x16_t high_table = vld1q_u8(HIGH_NIBBLE_CLASSES.data());
        const uint8x16_t bytes = vld1q_u8(p);
        const uint8x16_t classes = vandq_u8(vqtbl1q_u8(low_table, vandq_u8(bytes, vdupq_n_u8(0x0F))),
                                            vqtbl1q_u8(high_table, vshrq_n_u8(bytes, 4)));
        return vceqzq_u8(classes);
    }

    // Bit weights, so that pairwise additions fold 64 separator bytes into 64 mask bits.
    static std::uint64_t names(const uint8x16_t* separators) {
        static const std::uint8_t WEIGHTS[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                 1, 2, 4, 8, 16, 32, 64, 128};
        const uint8x16_t weights = vld1q_u8(WEIGHTS);
        const uint8x16_t pairs01 = vpaddq_u8(vandq_u8(separators[0], weights),
                                             vandq_u8(separators[1], weights));
        const uint8x16_t pairs23 = vpaddq_u8(vandq_u8(separators[2], weights),
                                             vandq_u8(separators[3], weights));
        const uint8x16_t quads = vpaddq_u8(pairs01, pairs23);
        const uint8x16_t octets = vpaddq_u8(quads, quads);
        return ~vgetq_lane_u64(vreinterpretq_u64_u8(octets), 0);
    }

    uint32x4_t groups_ = vdupq_n_u32(0);
};

void find_name_spans_neon(std::string_view bytes, std::vector<NameSpan>& spans) {
    BlockScanner<NeonClassifier>(bytes, spans).scan();
}

} // namespace

NameSpanFinder vector_name_span_finder() {
    return &find_name_spans_neon;
}

#else

NameSpanFinder vector_name_span_finder() {
    return nullptr;
}

#endif

namespace {

// A candidate copied out of the scanned bytes, with the eight bytes at the current sort depth
// as a big-endian number (zero past its end: names hold no NUL, so a name sorts before its
// extensions).
struct SortKey {
    std::uint64_t word;
    const char* data;
    std::size_t length;
};

inline std::uint64_t word_at(const SortKey& key, std::size_t depth) {
    if (depth >= key.length)
        return 0;
    std::uint64_t word = 0;
    const std::size_t count = std::min<std::size_t>(8, key.length - depth);
    for (std::size_t i = 0; i < count; ++i)
        word |= std::uint64_t{static_cast<unsigned char>(key.data[depth + i])} << (56 - 8 * i);
    return word;
}

inline bool less_from(const SortKey& a, const SortKey& b, std::size_t depth) {
    return std::string_view(a.data + depth, a.length - depth) <
           std::string_view(b.data + depth, b.length - depth);
}

// Three-way radix quicksort on eight bytes at a time: names share long prefixes ("sim/flig..."),
// which a comparison sort would compare again and again. Every key in [first, last) agrees on
// its first depth bytes and holds the word at depth.
void sort_keys(SortKey* first, SortKey* last, std::size_t depth) {
    while (last - first > 16) {
        const std::uint64_t a = first->word;
        const std::uint64_t b = first[(last - first) / 2].word;
        const std::uint64_t c = last[-1].word;
        const std::uint64_t pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        SortKey* lower = first;
        SortKey* upper = last;
        for (SortKey* at = first; at < upper;) {
            if (at->word < pivot)
                std::swap(*at++, *lower++);
            else if (at->word > pivot)
                std::swap(*at, *--upper);
            else
                ++at;
        }
        sort_keys(first, lower, depth);
        sort_keys(upper, last, depth);
        // The keys equal to the pivot go on with their next eight bytes, unless the pivot's word
        // holds the end of the name: then they are all the same name.
        if ((pivot & 0xFF) == 0)
            return;
        depth += 8;
        first = lower;
        last = upper;
        for (SortKey* key = first; key < last; ++key)
            key->word = word_at(*key, depth);
    }
    for (SortKey* key = first + 1; key < last; ++key)
        for (SortKey* at = key; at > first && less_from(at[0], at[-1], depth); --at)
            std::swap(at[0], at[-1]);
}

} // namespace

std::vector<std::string> extract_dataref_strings(std::string_view bytes) {
    static const NameSpanFinder finder = [] {
        const NameSpanFinder vector_finder = vector_name_span_finder();
        return vector_finder != nullptr ? vector_finder : &find_name_spans_scalar;
    }();
    std::vector<NameSpan> spans;
    finder(bytes, spans);
    // The candidates lie all over the bytes, long out of the cache by now: they are copied once
    // into one buffer, with reads started well ahead, and sorted there.
    std::size_t total = 0;
    for (const NameSpan& span : spans)
        total += span.length;
    std::string copies(total, '\0');
    std::vector<SortKey> keys(spans.size());
    constexpr std::size_t AHEAD = 16;
    for (std::size_t i = 0, at = 0; i < spans.size(); ++i) {
        if (i + AHEAD < spans.size()) {
            const NameSpan& ahead = spans[i + AHEAD];
            __builtin_prefetch(bytes.data() + ahead.offset);
            __builtin_prefetch(bytes.data() + ahead.offset + ahead.length - 1);
        }
        std::memcpy(copies.data() + at, bytes.data() + spans[i].offset, spans[i].length);
        keys[i].data = copies.data() + at;
        keys[i].length = spans[i].length;
        keys[i].word = word_at(keys[i], 0);
        at += spans[i].length;
    }
    sort_keys(keys.data(), keys.data() + keys.size(), 0);
    std::vector<std::string> names;
    for (const SortKey& key : keys) {
        const std::string_view name(key.data, key.length);
        if (names.empty() || names.back() != name)
            names.emplace_back(name);
    }
    return names;
}

kolv::Result<std::vector<std::string>>
scan_file_for_dataref_strings(const std::filesystem::path& path) {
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
