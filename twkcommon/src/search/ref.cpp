// Resolving names through the SDK, reading and writing values, and the value texts of records.
#include "twkcommon/src/search/ref.h"

#include "kolv/src/guard.h"
#include "kolv/src/sim/values.h"
#include "kolv/src/util/unicode.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplog.h"
#include "twkcommon/src/search/format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <random>
#include <system_error>
#include <type_traits>
#include <utility>

namespace twk {

namespace {

// A count beyond this from an array accessor is taken as this many: no buffer of ours grows
// past it, whatever another plug-in reports.
constexpr int MAX_ARRAY_ELEMENTS = static_cast<int>(MAX_ARRAY_READ_ELEMENTS);

// make_dataref drops type bits outside this mask, and to_string prints them as a hexadecimal rest.
constexpr std::uint32_t KNOWN_TYPE_BITS = 0x3F;

float random_update_fraction() {
    // Seeded once, at the first call, from two clocks; later calls go on with the same sequence.
    static std::mt19937 generator(static_cast<std::mt19937::result_type>(
        Clock::now().time_since_epoch().count() ^
        std::chrono::system_clock::now().time_since_epoch().count()));
    // The shift leaves 24 bits, which a float holds exactly, and the factor is 2 to the power -24.
    // The result therefore runs from 0 to 16777215/16777216 and never rounds up to 1, which keeps
    // it a fraction of one cycle.
    return static_cast<float>(generator() >> 8) * (1.0f / 16777216.0f);
}

// Reads an array: the length first, then at most that many elements, and no more than `limit`.
// The buffer ends up holding what the accessor says it copied, never more than was asked for.
template <class T, class Get>
void read_array(kolv::sim::DataRef handle, Get get, std::vector<T>& buf, std::size_t limit) {
    // A null buffer makes the accessor report its length without copying.
    const int reported = get(handle, nullptr, 0, 0);
    // A negative length counts as 0. With a limit of 10, a reported 50 asks for 10 elements.
    const int wanted = std::clamp(reported, 0, static_cast<int>(limit));
    buf.resize(static_cast<std::size_t>(wanted));
    if (wanted == 0)
        return;
    const int copied = get(handle, buf.data(), 0, wanted);
    // The accessor may copy less than it reported, so the buffer shrinks to the true count: 10
    // asked and 7 copied leaves 7. The clamp keeps a count that is too high or negative from
    // changing the size beyond what was asked for.
    buf.resize(static_cast<std::size_t>(std::clamp(copied, 0, wanted)));
}

int get_floats(kolv::sim::DataRef h, float* out, int offset, int max) {
    return kolv::sim::values().get_floats(h, out, offset, max);
}
int get_ints(kolv::sim::DataRef h, std::int32_t* out, int offset, int max) {
    return kolv::sim::values().get_ints(h, out, offset, max);
}
int get_bytes(kolv::sim::DataRef h, std::uint8_t* out, int offset, int max) {
    return kolv::sim::values().get_bytes(h, out, offset, max);
}

// A dataref may offer several types; the first match here fixes the kind its record reads and
// writes from then on. The order has to stay that of DatarefTypeFlags::primary, or the type name
// shown would differ from the value held. Without a known type there is no value, and make_dataref
// makes no record.
std::optional<DatarefValue> read_initial_value(kolv::sim::DataRef handle, DatarefTypeFlags types) {
    if (types.has(DatarefTypeFlags::DOUBLE))
        return DatarefValue{kolv::sim::values().get_double(handle)};
    if (types.has(DatarefTypeFlags::FLOAT))
        return DatarefValue{kolv::sim::values().get_float(handle)};
    if (types.has(DatarefTypeFlags::INT))
        return DatarefValue{static_cast<std::int32_t>(kolv::sim::values().get_int(handle))};
    if (types.has(DatarefTypeFlags::FLOAT_ARRAY)) {
        std::vector<float> values;
        read_array(handle, get_floats, values, ARRAY_PREFIX_ELEMENTS);
        return DatarefValue{std::move(values)};
    }
    if (types.has(DatarefTypeFlags::INT_ARRAY)) {
        std::vector<std::int32_t> values;
        read_array(handle, get_ints, values, ARRAY_PREFIX_ELEMENTS);
        return DatarefValue{std::move(values)};
    }
    if (types.has(DatarefTypeFlags::DATA)) {
        std::vector<std::uint8_t> values;
        read_array(handle, get_bytes, values, ARRAY_PREFIX_ELEMENTS);
        return DatarefValue{std::move(values)};
    }
    return std::nullopt;
}

bool usable_name(std::string_view name) {
    // Names go to the simulator as C strings, so one with a NUL inside would be looked up as its
    // shorter start. The length limit also matters to the record, which keeps the size in 16 bits.
    return name.size() <= MAX_RECORD_NAME_BYTES && name.find('\0') == std::string_view::npos &&
           !kolv::utf8_error(name);
}

// The room asked for behind the next block a TailAllocator hands out, and where it is.
struct Tail {
    std::size_t bytes = 0;
    char* at = nullptr;
};
// Carries the request past std::allocate_shared, which has no argument for extra room. make_record
// sets the bytes, TailAllocator::allocate reads them and notes the address, and the RefRecord
// constructor takes the address and clears it. Each thread has its own, so two records made at
// once do not mix.
thread_local Tail NEXT_TAIL;

// Hands out a shared record's block (the reference counts and the record) with NEXT_TAIL.bytes
// more behind it, for the record's name: one allocation per record, and the name lives exactly
// as long as the record.
template <class T> struct TailAllocator {
    using value_type = T;

    TailAllocator() = default;
    // allocate_shared rebinds the allocator to the type of its own block, which needs this
    // conversion. There is no state to copy, as the request lies in NEXT_TAIL.
    template <class U> TailAllocator(const TailAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t body = n * sizeof(T);
        auto* block = static_cast<char*>(::operator new(body + NEXT_TAIL.bytes));
        // The name's room starts right after the body, which holds the reference counts and the
        // record together.
        NEXT_TAIL.at = block + body;
        return reinterpret_cast<T*>(block);
    }
    // The block is longer than the element count tells, so the size passed in is ignored and the
    // delete without a size is used.
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

    // Without state, any instance may free what another handed out.
    template <class U> bool operator==(const TailAllocator<U>&) const noexcept { return true; }
};

bool big_float_change(float now, float old) {
    // A change is big when it is over one percent of the old value: 100 to 102 is, 100 to 100.5 is
    // not. From 0 any other value is big, since the division gives infinity; 0 to 0, which the
    // array scan can ask about, gives NaN and compares false.
    return std::fabs(now - old) / std::fabs(old) > 0.01f;
}
bool big_double_change(double now, double old) {
    return std::fabs(now - old) / std::fabs(old) > 0.01;
}
bool big_int_change(std::int32_t now, std::int32_t old) {
    // Subtracted as unsigned because a signed difference of two far apart values could overflow,
    // which is undefined.
    const auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                                static_cast<std::uint32_t>(old));
    return std::fabs(static_cast<float>(diff)) / std::fabs(static_cast<float>(old)) > 0.01f;
}

// ---- number texts ---------------------------------------------------------------------------

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // Only the first text is folded, so the second must be given in lower case.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == y;
           });
}

// A decimal number as accepted for floats: sign, digits, fraction, exponent.
struct DecimalText {
    bool negative = false;
    std::string_view integer_digits;
    std::string_view fraction_digits;
    long long exponent = 0;
};

// Checks the whole grammar and keeps the parts that overflows needs. "5.", ".5" and "+1e3" pass;
// ".", "1e" and "1x" do not. Nothing is converted here except the exponent.
std::optional<DecimalText> split_decimal(std::string_view text) {
    DecimalText d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        d.negative = text[i++] == '-';
    const std::size_t int_start = i;
    while (i < text.size() && is_digit(text[i]))
        ++i;
    d.integer_digits = text.substr(int_start, i - int_start);
    if (i < text.size() && text[i] == '.') {
        const std::size_t frac_start = ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        d.fraction_digits = text.substr(frac_start, i - frac_start);
    }
    // A lone sign or point is no number: digits are needed on at least one side of the point.
    if (d.integer_digits.empty() && d.fraction_digits.empty())
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            exp_negative = text[i++] == '-';
        const std::size_t exp_start = i;
        while (i < text.size() && is_digit(text[i])) {
            // The cap keeps a long run of exponent digits from overflowing: ten times 2 to the
            // power 40 still fits a long long, and the cap lies far beyond the exponents of float
            // and double.
            d.exponent = std::min(d.exponent * 10 + (text[i] - '0'), 1LL << 40);
            ++i;
        }
        if (i == exp_start)
            return std::nullopt;
        if (exp_negative)
            d.exponent = -d.exponent;
    }
    if (i != text.size())
        return std::nullopt;
    return d;
}

// Whether a decimal too far from 1 for the type lies above it (overflow) rather than below.
bool overflows(const DecimalText& d) {
    // Works out the power of ten of the first digit that is not zero: "123" has 2, "0.004" has -3.
    // Adding the exponent places the value above or below 1, so "0.0001e50" gives 46, an overflow
    // for float. The text must hold such a digit; it does when from_chars reports a range error,
    // because zero is in range.
    long long order = 0;
    const std::size_t lead = d.integer_digits.find_first_not_of('0');
    if (lead != std::string_view::npos) {
        order = static_cast<long long>(d.integer_digits.size() - lead) - 1;
    } else {
        const std::size_t frac_lead = d.fraction_digits.find_first_not_of('0');
        order = -static_cast<long long>(frac_lead) - 1;
    }
    return order + d.exponent >= 0;
}

template <class F> std::optional<F> parse_float(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        // from_chars refuses a plus sign, so both signs are taken off here and the sign is
        // multiplied back in at the end. That also keeps "-0" a negative zero.
        body.remove_prefix(1);
    }
    const F sign = negative ? F(-1) : F(1);
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
        return sign * std::numeric_limits<F>::infinity();
    if (equals_ignoring_case(body, "nan"))
        return std::copysign(std::numeric_limits<F>::quiet_NaN(), sign);
    // Looks at the text with its sign still on. In "+-5" the body is "-5", which from_chars would
    // accept, but the second sign fails this check.
    const auto decimal = split_decimal(text);
    if (!decimal)
        return std::nullopt;
    F value{};
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    // A number too large or too small for the type is still an answer: "1e400" gives infinity and
    // "-1e-400" a negative zero. from_chars leaves value untouched in this case, so it cannot be
    // used.
    if (res.ec == std::errc::result_out_of_range)
        return sign * (overflows(*decimal) ? std::numeric_limits<F>::infinity() : F(0));
    if (res.ec != std::errc() || res.ptr != body.data() + body.size())
        return std::nullopt;
    // The value was parsed without its sign, so the sign comes back here.
    return sign * value;
}

std::optional<std::int32_t> parse_i32(std::string_view text) {
    const std::size_t first_digit = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // A digit must follow the sign. Without this check "+-5" would lose its plus below and be read
    // as -5.
    if (first_digit >= text.size() || !is_digit(text[first_digit]))
        return std::nullopt;
    // from_chars takes a minus sign but no plus sign.
    const std::string_view body = text[0] == '+' ? text.substr(1) : text;
    std::int32_t value = 0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    // Unlike parse_float, a number out of range is refused: "2147483648" gives nothing, and
    // neither do "1.5" or "12a", where text is left over.
    if (res.ec != std::errc() || res.ptr != body.data() + body.size())
        return std::nullopt;
    return value;
}

std::optional<int> sdk_index(std::optional<std::size_t> index) {
    // No index means offset 0, which byte data relies on; numeric arrays test for a missing index
    // themselves. Nothing comes back for an index that does not fit the simulator's int.
    const std::size_t i = index.value_or(0);
    if (i > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    return static_cast<int>(i);
}

template <class T> std::string element_text(const std::vector<T>& values, std::size_t index) {
    // An index past the held elements gives an empty text, which can happen for an element that
    // the simulator has but the record did not read.
    if (index >= values.size())
        return {};
    if constexpr (std::is_same_v<T, float>)
        return compact_fp_string(values[index]);
    else
        return i32_to_string(values[index]);
}

} // namespace

// ---- names and flags -------------------------------------------------------------------------

const char* ref_source_name(RefSource source) {
    switch (source) {
    case RefSource::Aircraft:
        return "Aircraft";
    case RefSource::TWKInternalList:
        return "TWKInternalList";
    case RefSource::FlyWithLua:
        return "FlyWithLua";
    case RefSource::IgnoreFile:
        return "IgnoreFile";
    case RefSource::DeprecatedFile:
        return "DeprecatedFile";
    case RefSource::ListFile:
        return "ListFile";
    case RefSource::Plugin:
        return "Plugin";
    case RefSource::UserMessage:
        return "UserMessage";
    case RefSource::Xplane:
        return "Xplane";
    case RefSource::Registry:
        return "Registry";
    case RefSource::DeprecatedOverride:
        return "DeprecatedOverride";
    }
    return "";
}

std::uint32_t DatarefTypeFlags::primary() const {
    // Listed from most to least preferred, the same order in which read_initial_value picks the
    // value. A dataref with both INT and FLOAT is thus named and read as a float.
    for (const std::uint32_t bit : {DOUBLE, FLOAT, INT, FLOAT_ARRAY, INT_ARRAY, DATA})
        if (has(bit))
            return bit;
    return UNKNOWN;
}

std::string dataref_type_name(const RefRecord& record, std::optional<std::size_t> length) {
    const auto* dataref = record.get_value().as_dataref();
    if (dataref == nullptr)
        return "";
    // The caller can give the simulator's own length, since the record may hold only the start of
    // a long array and would name that shorter count.
    const std::string n = std::to_string(length.value_or(record.get_array_length()));
    switch (dataref->dr_type.primary()) {
    case DatarefTypeFlags::DOUBLE:
        return "double";
    case DatarefTypeFlags::FLOAT:
        return "float";
    case DatarefTypeFlags::INT:
        return "int";
    case DatarefTypeFlags::FLOAT_ARRAY:
        return "float[" + n + "]";
    case DatarefTypeFlags::INT_ARRAY:
        return "int[" + n + "]";
    case DatarefTypeFlags::DATA:
        return "data[" + n + "]";
    default:
        return "";
    }
}

bool newest_change_first(const std::shared_ptr<RefRecord>& a, const std::shared_ptr<RefRecord>& b) {
    // The comparison is strict, as sorting needs, so equal times count as ties. An empty optional
    // is less than any time, which puts records without a change last.
    return a->get_last_updated() > b->get_last_updated();
}

std::string DatarefTypeFlags::to_string() const {
    static constexpr std::pair<std::uint32_t, const char*> NAMES[] = {
        {INT, "INT"},
        {FLOAT, "FLOAT"},
        {DOUBLE, "DOUBLE"},
        {FLOAT_ARRAY, "FLOAT_ARRAY"},
        {INT_ARRAY, "INT_ARRAY"},
        {DATA, "DATA"},
    };
    if (bits == UNKNOWN)
        return "UNKNOWN";
    std::string out;
    const auto join = [&](const std::string& part) { out += (out.empty() ? "" : " | ") + part; };
    for (const auto& [bit, name] : NAMES)
        if (has(bit))
            join(name);
    // Bits without a name are shown too: INT and FLOAT with 0x40 gives "INT | FLOAT | 0x40".
    if (const std::uint32_t rest = bits & ~KNOWN_TYPE_BITS) {
        char hex[16];
        const auto res = std::to_chars(hex, hex + sizeof hex, rest, 16);
        join("0x" + std::string(hex, res.ptr));
    }
    return out;
}

// ---- commands --------------------------------------------------------------------------------

int command_handler(kolv::sim::CommandRef, int phase, void* refcon) noexcept {
    // Called by the simulator for each phase of a watched command. The paths of the body all
    // return 1, which lets the command go on to the other handlers and the simulator, so watching
    // does not swallow it.
    return kolv::guarded("a command handler", 1, [&] {
        auto* data = static_cast<CommandWatchData*>(refcon);
        // The refcon is the CommandWatchData that the record's own CommandWatch holds, so both
        // pointers stay good while the handler is registered.
        if (data == nullptr || data->rr == nullptr)
            return 1;
        RefRecord& rr = *data->rr;
        auto* command = std::get_if<RefValue::Command>(&rr.value_.v);
        if (command == nullptr)
            return 1;
        if (phase == kolv::sim::COMMAND_BEGIN || phase == kolv::sim::COMMAND_CONTINUE ||
            phase == kolv::sim::COMMAND_END) {
            const TimePoint now = Clock::now();
            // A command has no amount to compare, so every phase counts as a big change, and a
            // held command keeps renewing its time.
            rr.note_change(now, true);
            command->active = phase != kolv::sim::COMMAND_END;
            if (data->activations) {
                // Noted in every phase; the record's flag makes one entry of them. The single
                // phases go on a list of their own, only while someone traces, and without the
                // continue phase, which comes again in each frame of a held command.
                data->activations->note(rr, data->self);
                if (phase != kolv::sim::COMMAND_CONTINUE && data->activations->tracing())
                    data->activations->note_phase(data->self, phase == kolv::sim::COMMAND_BEGIN,
                                                  now);
            }
        }
        return 1;
    });
}

void CommandActivations::note(RefRecord& record, const std::weak_ptr<RefRecord>& self) {
    // The flag stays set until take, so a begin followed by many continue phases leaves one entry.
    if (record.activation_noted_)
        return;
    record.activation_noted_ = true;
    // Held weakly: a record dropped before the next take is passed over there.
    noted_.push_back(self);
}

void CommandActivations::take(std::vector<std::shared_ptr<RefRecord>>& out) {
    // Swapped out first: a handler that runs while the records are handed on notes into a
    // fresh list.
    taking_.clear();
    // Both lists are members so that their memory is used again from one take to the next.
    std::swap(taking_, noted_);
    for (const auto& weak : taking_) {
        if (auto record = weak.lock()) {
            // Cleared as the record is handed on, so that its next run is noted again.
            record->activation_noted_ = false;
            out.push_back(std::move(record));
        }
    }
    // A weak pointer keeps the block of a gone record allocated, name included, because counts and
    // record share one allocation; so none are left here.
    taking_.clear();
}

std::shared_ptr<void> CommandActivations::trace() {
    // Everyone who traces shares one token. Only a weak pointer is kept here, so the token expires
    // when the last holder lets go, with no call to end the trace.
    std::shared_ptr<void> token = tracing_.lock();
    if (!token) {
        // What an earlier trace left untaken is no part of this one.
        phases_.clear();
        token = std::make_shared<char>();
        tracing_ = token;
    }
    return token;
}

void CommandActivations::note_phase(const std::weak_ptr<RefRecord>& self, bool begin,
                                    TimePoint at) {
    // When the list is full, further phases are dropped until take_phases empties it, which bounds
    // the memory if nobody takes them.
    if (phases_.size() < MAX_PHASES)
        phases_.push_back({self, begin, at});
}

void CommandActivations::take_phases(std::vector<CommandPhase>& out) {
    // Moved out first: a handler that runs while they are handed on notes into a fresh list.
    std::vector<CommandPhase> taken = std::exchange(phases_, {});
    // Appends: what out held before stays in front.
    out.insert(out.end(), std::make_move_iterator(taken.begin()),
               std::make_move_iterator(taken.end()));
}

// The data lies in its own allocation, because the simulator keeps its address as the refcon. It
// refers to the record by a plain and a weak pointer; a shared one would make a cycle, since the
// record owns this watch, and neither would ever be freed.
CommandWatch::CommandWatch(const std::shared_ptr<RefRecord>& rr, kolv::sim::CommandRef command,
                           std::shared_ptr<CommandActivations> activations)
    : command_(command), data_(std::make_unique<CommandWatchData>(
                             CommandWatchData{rr.get(), rr, std::move(activations)})) {
    // Comes after data_ is built, as the handler may be called from here on.
    kolv::sim::values().register_handler(command_, command_handler, 1, data_.get());
}

CommandWatch::~CommandWatch() {
    // The SDK finds a handler by command, function, order and refcon together, so these must be
    // the values given at registration. The body runs before data_ is destroyed, so the simulator
    // lets go of the address first.
    kolv::sim::values().unregister_handler(command_, command_handler, 1, data_.get());
}

namespace {
std::function<void()> command_action(const RefValue& value,
                                     void (kolv::sim::Values::*call)(kolv::sim::CommandRef)) {
    const auto* command = value.as_command();
    // A value that is no command gives an action that does nothing rather than an empty function,
    // which would throw when called.
    if (command == nullptr)
        return [] {};
    // Copies the handle and not the record, so the action can be kept and run after the record is
    // gone.
    return [handle = command->command, call] { (kolv::sim::values().*call)(handle); };
}
} // namespace

std::function<void()> RefValue::get_command_begin_action() const {
    // The simulator holds a command from its begin to its end, so whoever runs this action has to
    // run the end action as well.
    return command_action(*this, &kolv::sim::Values::command_begin);
}
std::function<void()> RefValue::get_command_end_action() const {
    return command_action(*this, &kolv::sim::Values::command_end);
}
std::function<void()> RefValue::get_command_once_action() const {
    return command_action(*this, &kolv::sim::Values::command_once);
}

// ---- records ---------------------------------------------------------------------------------

RefRecord::RefRecord(Key, std::string_view name, RefValue value, std::optional<TimePoint> changed,
                     float update_fraction, RefSource source)
    : last_updated_(changed ? ticks(*changed) : NEVER), last_updated_big_(last_updated_),
      value_(std::move(value)), update_fraction_(update_fraction),
      name_size_(static_cast<std::uint16_t>(name.size())), source_(source),
      name_is_ascii_(kolv::is_ascii(name)) {
    // The block's allocator has just put room for the name behind the block; the record lies
    // at the block's end, so the gap is none or a few bytes of the library's own.
    char* const tail = std::exchange(NEXT_TAIL.at, nullptr);
    // Measures from the end of this object to the room for the name. The shared block is laid out
    // by the standard library, so the distance is taken from the addresses and not assumed.
    const auto gap = tail - reinterpret_cast<char*>(this + 1);
    // The distance has to fit the one byte of name_gap_. A record made by any way other than
    // make_record finds no room noted and stops here instead of writing its name over foreign
    // memory.
    if (gap < 0 || gap > std::numeric_limits<std::uint8_t>::max())
        std::terminate();
    name_gap_ = static_cast<std::uint8_t>(gap);
    std::memcpy(tail, name.data(), name.size());
    // This byte is the one make_record asks for on top of the name's size.
    tail[name.size()] = '\0';
}

std::shared_ptr<RefRecord> RefRecord::make_record(std::string_view name, RefValue value,
                                                  std::optional<TimePoint> changed,
                                                  float update_fraction, RefSource source) {
    // Has to be set right before the allocation, since the allocator reads it there. Callers check
    // the name's length first: the constructor cuts the size to 16 bits without a test.
    NEXT_TAIL = {name.size() + 1, nullptr};
    return std::allocate_shared<RefRecord>(TailAllocator<RefRecord>{}, Key{}, name,
                                           std::move(value), changed, update_fraction, source);
}

std::shared_ptr<RefRecord> RefRecord::make_dataref(const std::string& name, RefSource source) {
    // A deprecated name is kept without asking the simulator, so the record exists even when the
    // lookup would fail. It has no handle and no value, and the reading and writing methods return
    // false for it.
    if (source == RefSource::DeprecatedFile) {
        if (name.size() > MAX_RECORD_NAME_BYTES || kolv::utf8_error(name))
            return nullptr;
        return make_record(name, RefValue{RefValue::DatarefDeprecated{}}, Clock::now(),
                           random_update_fraction(), source);
    }
    if (!usable_name(name))
        return nullptr;
    kolv::sim::DataRef handle = kolv::sim::values().find_dataref(name.c_str());
    // No record for a name the simulator does not know; callers must expect null.
    if (handle == nullptr)
        return nullptr;
    const DatarefTypeFlags types{
        static_cast<std::uint32_t>(kolv::sim::values().dataref_types(handle)) & KNOWN_TYPE_BITS};
    std::optional<DatarefValue> value;
    // An ignored dataref must exist, but its value is not read, neither here nor in update_value.
    // The Ignored kind stands in place of the value and also makes set_value refuse.
    if (source == RefSource::IgnoreFile)
        value = DatarefValue{DatarefValue::Ignored{}};
    else
        value = read_initial_value(handle, types);
    if (!value)
        return nullptr;
    // The change time starts as the moment of creation; note_discovery later settles whether
    // finding the name counts as a change.
    return make_record(name, RefValue{RefValue::Dataref{handle, types, std::move(*value)}},
                       Clock::now(), random_update_fraction(), source);
}

std::shared_ptr<RefRecord>
RefRecord::make_command(const std::string& name, RefSource source,
                        std::shared_ptr<CommandActivations> activations) {
    if (!usable_name(name))
        return nullptr;
    kolv::sim::CommandRef handle = kolv::sim::values().find_command(name.c_str());
    if (handle == nullptr)
        return nullptr;
    // Made in two steps, because the watch needs a shared pointer to the finished record. There is
    // no change time until the command runs, and the fraction is 0 as a command has no value to
    // read on a schedule.
    auto record = make_record(name, RefValue{RefValue::Command{handle, false, nullptr}},
                              std::nullopt, 0.0f, source);
    // The record owns the watch, so its destruction also takes the handler out of the simulator.
    std::get<RefValue::Command>(record->value_.v).watch =
        std::make_unique<CommandWatch>(record, handle, std::move(activations));
    return record;
}

std::shared_ptr<void> RefRecord::watch_full_value(const std::shared_ptr<RefRecord>& record) {
    // At 65535 watchers the request is refused; one more would wrap the count to 0 and end the
    // full reads of all the others.
    if (record->full_value_watchers_ == std::numeric_limits<std::uint16_t>::max())
        return nullptr;
    // While the count is above 0, update_value reads the array up to MAX_ARRAY_ELEMENTS and not
    // just its start.
    ++record->full_value_watchers_;
    // The token holds the record only weakly: a window may outlive the collection.
    return std::shared_ptr<void>(nullptr, [weak = std::weak_ptr(record)](void*) {
        // Runs when the last copy of the token goes, although the pointer it carries is null. For
        // that reason a valid token tests as false and cannot be told from a refusal by its
        // pointer.
        if (const auto held = weak.lock())
            --held->full_value_watchers_;
    });
}

void RefRecord::note_change(TimePoint now, bool big) {
    // A small change moves only the first time and flag, a big one both pairs. The time of the
    // last big change is therefore kept while small ones go on.
    last_updated_ = ticks(now);
    changed_ = true;
    if (big) {
        last_updated_big_ = last_updated_;
        changed_big_ = true;
    }
}

void RefRecord::note_discovery(TimePoint now, bool is_change) {
    // A command changes only when it runs.
    if (std::holds_alternative<RefValue::Command>(value_.v))
        return;
    // Without a change the creation time set by make_dataref is wiped to NEVER, so names known
    // from the start do not look freshly changed. With one, the discovery also counts as the last
    // big change.
    appeared_ = is_change;
    last_updated_ = is_change ? ticks(now) : NEVER;
    last_updated_big_ = last_updated_;
}

template <class T, class Big> bool RefRecord::take_scalar(TimePoint now, T fresh, Big big) {
    auto* dataref = std::get_if<RefValue::Dataref>(&value_.v);
    // The stored type must be exactly T: a float offered to a double record is not converted but
    // leaves it as it is and returns false.
    T* stored = dataref == nullptr ? nullptr : std::get_if<T>(&dataref->value.v);
    if (stored == nullptr || fresh == *stored)
        return false;
    // Has to come before the store, because big compares the fresh value with the old one.
    note_change(now, big(fresh, *stored));
    *stored = fresh;
    return true;
}

bool RefRecord::take_value(TimePoint now, float fresh) {
    // For a caller that has already read the value; update_value takes the same way after its own
    // read.
    return take_scalar(now, fresh, big_float_change);
}
bool RefRecord::take_value(TimePoint now, double fresh) {
    return take_scalar(now, fresh, big_double_change);
}
bool RefRecord::take_value(TimePoint now, std::int32_t fresh) {
    return take_scalar(now, fresh, big_int_change);
}

bool RefRecord::update_value(TimePoint now, UpdateStructures& buffers) {
    auto* dataref = std::get_if<RefValue::Dataref>(&value_.v);
    if (dataref == nullptr)
        return false;
    const kolv::sim::DataRef handle = dataref->dataref;
    // Arrays are normally read only at their start, which keeps long ones cheap. When a watcher
    // comes or goes, the next read can differ in length alone, and that too counts as a change.
    const std::size_t limit =
        full_value_watched() ? std::size_t{MAX_ARRAY_ELEMENTS} : ARRAY_PREFIX_ELEMENTS;
    const auto array = [&](auto& stored, const auto& fresh, auto big) {
        if (stored.size() == fresh.size() &&
            std::equal(stored.begin(), stored.end(), fresh.begin()))
            return false;
        // Only elements present in both arrays decide whether a change is big. Going from 1, 2 to
        // 1, 2, 9 is a change, but a small one.
        const std::size_t common = std::min(stored.size(), fresh.size());
        bool big_change = false;
        for (std::size_t i = 0; i < common && !big_change; ++i)
            big_change = big(fresh[i], stored[i]);
        note_change(now, big_change);
        // The buffer is copied and not moved out, so both the record and the shared buffer keep
        // their memory for the next read.
        stored.assign(fresh.begin(), fresh.end());
        return true;
    };
    auto& v = dataref->value.v;
    switch (dataref->value.kind()) {
    case DatarefValue::Kind::Float:
        return take_value(now, kolv::sim::values().get_float(handle));
    case DatarefValue::Kind::Double:
        return take_value(now, kolv::sim::values().get_double(handle));
    case DatarefValue::Kind::Int:
        return take_value(now, static_cast<std::int32_t>(kolv::sim::values().get_int(handle)));
    case DatarefValue::Kind::FloatArray:
        // The buffers belong to the caller and serve one record after another; read_array sets
        // their size anew each time.
        read_array(handle, get_floats, buffers.float_buf, limit);
        return array(std::get<std::vector<float>>(v), buffers.float_buf, big_float_change);
    case DatarefValue::Kind::IntArray:
        read_array(handle, get_ints, buffers.int_buf, limit);
        return array(std::get<std::vector<std::int32_t>>(v), buffers.int_buf, big_int_change);
    case DatarefValue::Kind::Data: {
        // Every change of byte data counts as big.
        read_array(handle, get_bytes, buffers.byte_buf, limit);
        // The comparison always says small, so the helper notes a small change at most. The second
        // note with the same time then raises it to a big one, which also covers a change of
        // length alone.
        const bool changed = array(std::get<std::vector<std::uint8_t>>(v), buffers.byte_buf,
                                   [](std::uint8_t, std::uint8_t) { return false; });
        if (changed)
            note_change(now, true);
        return changed;
    }
    case DatarefValue::Kind::Ignored:
        return false;
    }
    return false;
}

// Writes to the simulator and leaves the record's own value alone; the new one arrives with a
// later read. True means the text was parsed and handed over, not that the simulator took it:
// can_write is not asked here.
bool RefRecord::set_value(std::string_view text, std::optional<std::size_t> index) {
    auto* dataref = std::get_if<RefValue::Dataref>(&value_.v);
    if (dataref == nullptr)
        return false;
    const kolv::sim::DataRef handle = dataref->dataref;
    // Empty only for an index too large for the SDK; a missing index becomes 0, which is why the
    // numeric arrays below test index as well.
    const std::optional<int> offset = sdk_index(index);
    switch (dataref->value.kind()) {
    case DatarefValue::Kind::Float:
        // A scalar has no elements, so an index is refused, even 0.
        if (index)
            return false;
        if (const auto v = parse_float<float>(text)) {
            kolv::sim::values().set_float(handle, *v);
            return true;
        }
        return false;
    case DatarefValue::Kind::Double:
        if (index)
            return false;
        if (const auto v = parse_float<double>(text)) {
            kolv::sim::values().set_double(handle, *v);
            return true;
        }
        return false;
    case DatarefValue::Kind::Int:
        if (index)
            return false;
        if (const auto v = parse_i32(text)) {
            kolv::sim::values().set_int(handle, *v);
            return true;
        }
        return false;
    case DatarefValue::Kind::FloatArray:
        // Writes one element, so the caller must say which; nothing is assumed for a missing
        // index.
        if (!index || !offset)
            return false;
        if (auto v = parse_float<float>(text)) {
            kolv::sim::values().set_floats(handle, &*v, *offset, 1);
            return true;
        }
        return false;
    case DatarefValue::Kind::IntArray: {
        if (!index || !offset)
            return false;
        auto v = parse_i32(text);
        if (!v) {
            kolv::print_line("Setting int array (fail / err).");
            return false;
        }
        kolv::print_line(kolv::concat("Setting int array. Value: ", *v, " to index ", *offset));
        const std::int32_t value = *v;
        kolv::sim::values().set_ints(handle, &value, *offset, 1);
        return true;
    }
    case DatarefValue::Kind::Data: {
        // Bytes are written as they stand, starting at the offset or at 0. No NUL is added and the
        // bytes behind the text are not touched, so a shorter text leaves the end of a longer one
        // in the buffer.
        if (!offset || text.size() > static_cast<std::size_t>(INT_MAX))
            return false;
        kolv::sim::values().set_bytes(handle, reinterpret_cast<const std::uint8_t*>(text.data()),
                                      *offset, static_cast<int>(text.size()));
        return true;
    }
    case DatarefValue::Kind::Ignored:
        return false;
    }
    return false;
}

bool RefRecord::check_parseable_element(std::string_view text) const {
    switch (value_.kind()) {
    case RefValue::Kind::DatarefDeprecated:
        return true;
    case RefValue::Kind::Command:
        return false;
    case RefValue::Kind::Dataref:
        break;
    }
    // The switch has let only datarefs through, so the pointer is not null. Byte data takes any
    // text because set_value does not parse it.
    const auto kind = value_.as_dataref()->value.kind();
    return kind == DatarefValue::Kind::Data || kind == DatarefValue::Kind::Ignored ||
           parsed_element_text(text).has_value();
}

// Gives the text as the record would show it after the write. For a float "1.50" becomes "1.5",
// and "16777217" becomes "16777216", the nearest value a float can hold. Nothing comes back when
// the text does not parse or the kind has no numbers.
std::optional<std::string> RefRecord::parsed_element_text(std::string_view text) const {
    const auto* dataref = value_.as_dataref();
    if (dataref == nullptr)
        return std::nullopt;
    switch (dataref->value.kind()) {
    case DatarefValue::Kind::Float:
    case DatarefValue::Kind::FloatArray:
        if (const auto v = parse_float<float>(text))
            return compact_fp_string(*v);
        return std::nullopt;
    case DatarefValue::Kind::Double:
        if (const auto v = parse_float<double>(text))
            return compact_fp_string(*v);
        return std::nullopt;
    case DatarefValue::Kind::Int:
    case DatarefValue::Kind::IntArray:
        if (const auto v = parse_i32(text))
            return i32_to_string(*v);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::string value_display_string(const DatarefValue& value, std::optional<float> max_width,
                                 const kolv::TextMeasure* font) {
    // The width limit applies to numeric arrays only; scalars and byte data come out whole
    // whatever the width.
    const auto& v = value.v;
    switch (value.kind()) {
    case DatarefValue::Kind::Float:
        return compact_fp_string(std::get<float>(v));
    case DatarefValue::Kind::Double:
        return compact_fp_string(std::get<double>(v));
    case DatarefValue::Kind::Int:
        return i32_to_string(std::get<std::int32_t>(v));
    case DatarefValue::Kind::FloatArray:
        return make_array_string<float>([](float x) { return compact_fp_string(x); },
                                        std::get<std::vector<float>>(v), max_width, font);
    case DatarefValue::Kind::IntArray:
        return make_array_string<std::int32_t>(
            i32_to_string, std::get<std::vector<std::int32_t>>(v), max_width, font);
    case DatarefValue::Kind::Data:
        return printable_from_byte_array(std::get<std::vector<std::uint8_t>>(v));
    case DatarefValue::Kind::Ignored:
        return "ignored";
    }
    return {};
}

std::string RefRecord::get_display_string(std::optional<float> max_width,
                                          const kolv::TextMeasure* font) const {
    // Deprecated names and commands hold no dataref value, so both must be dealt with before
    // as_dataref is followed below.
    if (value_.kind() == RefValue::Kind::DatarefDeprecated)
        return "deprecated";
    if (const auto* command = value_.as_command())
        return command->active ? "active" : "inactive";
    return value_display_string(value_.as_dataref()->value, max_width, font);
}

std::string value_export_string(const DatarefValue& value) {
    // Byte data alone differs from the display text: its padding goes and control bytes are
    // spelled out.
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value.v))
        return exported_from_byte_array(*bytes);
    return value_display_string(value);
}

std::string value_element_string(const DatarefValue& value, std::size_t index) {
    switch (value.kind()) {
    case DatarefValue::Kind::FloatArray:
        return element_text(std::get<std::vector<float>>(value.v), index);
    case DatarefValue::Kind::IntArray:
        return element_text(std::get<std::vector<std::int32_t>>(value.v), index);
    default:
        // Scalars and byte data have no single elements to show, so the index is ignored and the
        // whole text returned.
        return value_display_string(value);
    }
}

std::string RefRecord::get_array_element_edit_string(std::optional<std::size_t> index) const {
    const auto* dataref = value_.as_dataref();
    if (dataref == nullptr)
        return get_display_string();
    // Without an index the first element is meant.
    return value_element_string(dataref->value, index.value_or(0));
}

// Counts what the record holds, which for an array may be less than the simulator has;
// reported_array_length asks for that. A scalar or a command counts as 1, a deprecated or ignored
// name as 0.
std::size_t RefRecord::get_array_length() const {
    switch (value_.kind()) {
    case RefValue::Kind::DatarefDeprecated:
        return 0;
    case RefValue::Kind::Command:
        return 1;
    case RefValue::Kind::Dataref:
        break;
    }
    const auto& v = value_.as_dataref()->value.v;
    switch (value_.as_dataref()->value.kind()) {
    case DatarefValue::Kind::FloatArray:
        return std::get<std::vector<float>>(v).size();
    case DatarefValue::Kind::IntArray:
        return std::get<std::vector<std::int32_t>>(v).size();
    case DatarefValue::Kind::Data:
        return std::get<std::vector<std::uint8_t>>(v).size();
    case DatarefValue::Kind::Ignored:
        return 0;
    default:
        return 1;
    }
}

std::size_t RefRecord::reported_array_length() const {
    const auto* dataref = value_.as_dataref();
    // Past this test only the three array kinds are left, so the default case below is byte data.
    if (dataref == nullptr || !is_array())
        return get_array_length();
    const kolv::sim::DataRef handle = dataref->dataref;
    int reported = 0;
    switch (dataref->value.kind()) {
    case DatarefValue::Kind::FloatArray:
        reported = get_floats(handle, nullptr, 0, 0);
        break;
    case DatarefValue::Kind::IntArray:
        reported = get_ints(handle, nullptr, 0, 0);
        break;
    default:
        reported = get_bytes(handle, nullptr, 0, 0);
        break;
    }
    // A negative answer becomes 0; converted to an unsigned size it would be huge.
    return reported > 0 ? static_cast<std::size_t>(reported) : 0;
}

std::string RefRecord::get_export_string() const {
    const auto* dataref = value_.as_dataref();
    if (dataref == nullptr)
        return get_display_string();
    if (!is_array())
        return value_export_string(dataref->value);
    const std::size_t length = reported_array_length();
    const std::size_t wanted = std::min(length, MAX_ARRAY_READ_ELEMENTS);
    std::string text;
    std::size_t shown = get_array_length();
    // When the record already holds all that may be read, its own value is used and the simulator
    // is not read again. Otherwise a fresh read is made, which can be newer than the value on
    // display.
    if (shown >= wanted) {
        text = value_export_string(dataref->value);
    } else {
        // Read when asked, not kept: the record goes on reading only its start.
        const auto whole = [&](auto get, auto element) {
            // The second argument only picks the element type; its value is not used.
            std::vector<decltype(element)> values;
            read_array(dataref->dataref, get, values, MAX_ARRAY_READ_ELEMENTS);
            // Counts what was really copied, since the note about a cut below must tell the true
            // number.
            shown = values.size();
            return DatarefValue{std::move(values)};
        };
        switch (dataref->value.kind()) {
        case DatarefValue::Kind::FloatArray:
            text = value_export_string(whole(get_floats, 0.0f));
            break;
        case DatarefValue::Kind::IntArray:
            text = value_export_string(whole(get_ints, std::int32_t{0}));
            break;
        default:
            text = value_export_string(whole(get_bytes, std::uint8_t{0}));
            break;
        }
    }
    // If the simulator reports 50 elements and 40 were read, the text ends with " (cut: the first
    // 40 of 50 elements)". For byte data the count is taken before the padding is dropped.
    if (shown < length)
        text += " (cut: the first " + std::to_string(shown) + " of " + std::to_string(length) +
                " elements)";
    return text;
}

bool RefRecord::writable() const {
    const auto* dataref = value_.as_dataref();
    // Asked of the simulator at each call, not remembered. Commands and deprecated names are not
    // writable.
    return dataref != nullptr && kolv::sim::values().can_write(dataref->dataref);
}

bool RefRecord::available() const {
    const auto* dataref = value_.as_dataref();
    // Without a handle there is nothing that could be withdrawn, so commands and deprecated names
    // count as available.
    return dataref == nullptr || kolv::sim::values().is_good(dataref->dataref);
}

bool RefRecord::is_array() const {
    const auto* dataref = value_.as_dataref();
    if (dataref == nullptr)
        return false;
    const auto kind = dataref->value.kind();
    // Byte data counts as an array, an ignored value does not, whatever type its dataref has.
    return kind == DatarefValue::Kind::FloatArray || kind == DatarefValue::Kind::IntArray ||
           kind == DatarefValue::Kind::Data;
}

bool RefRecord::is_data() const {
    const auto* dataref = value_.as_dataref();
    return dataref != nullptr && dataref->value.kind() == DatarefValue::Kind::Data;
}

namespace {
std::optional<Clock::duration> since(const std::optional<TimePoint>& when, TimePoint now) {
    // No change yet stays no duration, so a caller cannot mistake it for a change just now.
    if (!when)
        return std::nullopt;
    return now - *when;
}
} // namespace

std::optional<Clock::duration> RefRecord::time_since_update(TimePoint now) const {
    return since(get_last_updated(), now);
}

std::optional<Clock::duration> RefRecord::time_since_big_update(TimePoint now) const {
    return since(get_last_updated_big(), now);
}

std::string RefRecord::get_name_lowercase() const {
    return kolv::to_lower(get_name());
}

std::strong_ordering compare_names(std::string_view a, bool a_ascii, std::string_view b,
                                   bool b_ascii) {
    if (a_ascii && b_ascii) {
        // The lower-case forms compared byte by byte as they are made, without making them.
        const auto lower = [](char c) {
            // Compared as unsigned bytes, the way std::string compares, so that this path and the
            // one through kolv::to_lower put names in the same order.
            return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        };
        const std::size_t n = std::min(a.size(), b.size());
        // Equal bytes are equal in lower case too: the common start goes by a word at a time.
        std::size_t i = 0;
        // Copied by memcpy because the names need not be aligned. A word that differs only ends
        // the fast part; the byte loop goes over it again, as "Sim" and "sim" differ in bytes but
        // not in lower case. It also takes the last bytes: of 20 common ones, 16 go by words and 4
        // singly.
        for (std::uint64_t x = 0, y = 0; i + sizeof x <= n; i += sizeof x) {
            std::memcpy(&x, a.data() + i, sizeof x);
            std::memcpy(&y, b.data() + i, sizeof y);
            if (x != y)
                break;
        }
        for (; i < n; ++i)
            if (const auto c = lower(a[i]) <=> lower(b[i]); c != 0)
                return c;
        // When one name is the start of the other, the shorter comes first: "sim/a" before
        // "sim/ab".
        if (const auto c = a.size() <=> b.size(); c != 0)
            return c;
    } else if (const auto c = kolv::to_lower(a) <=> kolv::to_lower(b); c != 0) {
        return c;
    }
    // Names that differ only in case are ordered by their bytes, upper case first, so only
    // identical names compare equal and the order does not depend on where a sort began.
    return a <=> b;
}

std::strong_ordering operator<=>(const RefRecord& a, const RefRecord& b) {
    // Only the names count: a dataref and a command of the same name compare equal. The ASCII
    // flags were worked out at creation, which spares a scan of both names in each comparison.
    return compare_names(a.get_name(), a.name_is_ascii_, b.get_name(), b.name_is_ascii_);
}

} // namespace twk
