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

// Run finding over 64-byte chunks given as bit masks (bit i set: byte i is a name byte). Nine
// name bytes in a row always hold an aligned group of four, so a chunk with no such group, after
// a chunk with none in its last eight bytes, ends no candidate: in binary data that is almost
// every chunk, and it costs a few shifts and one well-predicted branch.
class RunFinder {
public:
    RunFinder(const char* data, std::vector<NameSpan>& spans) : data_(data), spans_(spans) {}

    TWK_VECTOR_CODE inline void chunk(std::uint64_t names, std::size_t base) {
        std::uint64_t quads = names & (names >> 1);
        quads &= quads >> 2;
        quads &= 0x1111111111111111ULL;
        if ((quads | (quads_ >> 56)) != 0)
            long_runs(names, base);
        names_ = names;
        quads_ = quads;
    }

private:
    // The exact rule for a chunk that may end a candidate, working on the previous chunk's bits
    // and this one's as one 128-bit row.
    TWK_VECTOR_CODE inline void long_runs(std::uint64_t names, std::size_t base) {
        // A run coming in from earlier chunks began after the previous chunk's last separator;
        // when that chunk had none, it passed through here too and run_start_ still holds.
        if (~names_ != 0)
            run_start_ = base - static_cast<unsigned>(__builtin_clzll(~names_));
        using Row = unsigned __int128;
        const Row row = Row{names} << 64 | names_;
        // Bit i of runK: bytes i - K + 1 to i are all name bytes.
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

    const char* data_;
    std::vector<NameSpan>& spans_;
    // The previous chunk's names and aligned groups; before the first chunk, as if preceded by
    // separators.
    std::uint64_t names_ = 0;
    std::uint64_t quads_ = 0;
    // Where a run that started in an earlier chunk began, as of the last chunk that needed it.
    std::size_t run_start_ = 0;
};

// Feeds whole chunks, then the last partial chunk copied into a buffer padded with name bytes:
// a run reaching the end of the data then reaches the chunk's end too, stays open and is
// dropped, just as a run with no separator after it must be.
template <std::uint64_t (*classify)(const unsigned char*)>
TWK_VECTOR_CODE inline void find_name_spans_chunked(std::string_view bytes,
                                                    std::vector<NameSpan>& spans) {
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    RunFinder runs(data, spans);
    std::size_t base = 0;
    for (; base + CHUNK <= size; base += CHUNK)
        runs.chunk(classify(reinterpret_cast<const unsigned char*>(data + base)), base);
    if (base < size) {
        alignas(64) unsigned char tail[CHUNK];
        std::memset(tail, 'a', CHUNK);
        std::memcpy(tail, data + base, size - base);
        runs.chunk(classify(tail), base);
    }
}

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

TWK_VECTOR_CODE inline std::uint32_t avx2_half_mask(const unsigned char* p) {
    const __m256i low_table = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(LOW_NIBBLE_CLASSES.data())));
    const __m256i high_table = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(HIGH_NIBBLE_CLASSES.data())));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i low = _mm256_and_si256(bytes, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(low_table, low),
                                             _mm256_shuffle_epi8(high_table, high));
    const __m256i separators = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(separators));
}

TWK_VECTOR_CODE inline std::uint64_t avx2_name_mask(const unsigned char* p) {
    return std::uint64_t{avx2_half_mask(p)} | std::uint64_t{avx2_half_mask(p + 32)} << 32;
}

TWK_VECTOR_CODE void find_name_spans_avx2(std::string_view bytes, std::vector<NameSpan>& spans) {
    find_name_spans_chunked<avx2_name_mask>(bytes, spans);
}

} // namespace

NameSpanFinder vector_name_span_finder() {
    static const NameSpanFinder finder =
        __builtin_cpu_supports("avx2") ? &find_name_spans_avx2 : nullptr;
    return finder;
}

#elif defined(TWK_SCAN_NEON)

namespace {

inline std::uint64_t neon_name_mask(const unsigned char* p) {
    const uint8x16_t low_table = vld1q_u8(LOW_NIBBLE_CLASSES.data());
    const uint8x16_t high_table = vld1q_u8(HIGH_NIBBLE_CLASSES.data());
    const uint8x16_t nibble = vdupq_n_u8(0x0F);
    // Bit weights, so that pairwise additions fold each 16-byte result into 16 mask bits.
    static const std::uint8_t WEIGHTS[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                             1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t weights = vld1q_u8(WEIGHTS);
    uint8x16_t parts[4];
    for (int i = 0; i < 4; ++i) {
        const uint8x16_t bytes = vld1q_u8(p + 16 * i);
        const uint8x16_t classes = vandq_u8(vqtbl1q_u8(low_table, vandq_u8(bytes, nibble)),
                                            vqtbl1q_u8(high_table, vshrq_n_u8(bytes, 4)));
        parts[i] = vandq_u8(vtstq_u8(classes, classes), weights);
    }
    const uint8x16_t pairs01 = vpaddq_u8(parts[0], parts[1]);
    const uint8x16_t pairs23 = vpaddq_u8(parts[2], parts[3]);
    const uint8x16_t quads = vpaddq_u8(pairs01, pairs23);
    const uint8x16_t octets = vpaddq_u8(quads, quads);
    return vgetq_lane_u64(vreinterpretq_u64_u8(octets), 0);
}

void find_name_spans_neon(std::string_view bytes, std::vector<NameSpan>& spans) {
    find_name_spans_chunked<neon_name_mask>(bytes, spans);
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

std::vector<std::string> extract_dataref_strings(std::string_view bytes) {
    static const NameSpanFinder finder = [] {
        const NameSpanFinder vector_finder = vector_name_span_finder();
        return vector_finder != nullptr ? vector_finder : &find_name_spans_scalar;
    }();
    std::vector<NameSpan> spans;
    finder(bytes, spans);
    std::vector<std::string_view> views;
    views.reserve(spans.size());
    for (const NameSpan& span : spans)
        views.push_back(bytes.substr(span.offset, span.length));
    std::sort(views.begin(), views.end());
    views.erase(std::unique(views.begin(), views.end()), views.end());
    return {views.begin(), views.end()};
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
