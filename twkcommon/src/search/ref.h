// One dataref or command record: resolution, live value, change times and value texts.
#pragma once

#include "kolv/src/sim/sim.h"
#include "kolv/src/text_measure.h"
#include "twkcommon/src/search/clock.h"
#include "twkcommon/src/search/ref_info.h"

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace twk {

// Where a name was found; the order is fixed and the display text is the enumerator's name.
enum class RefSource : std::uint8_t {
    Aircraft,
    TWKInternalList,
    FlyWithLua,
    IgnoreFile,
    DeprecatedFile,
    ListFile,
    Plugin,
    UserMessage,
    Xplane,
    DeprecatedOverride,
    // The simulator's own registry of every dataref (SDK 4).
    Registry,
};

const char* ref_source_name(RefSource source);

// The type bits the simulator reports for a dataref.
struct DatarefTypeFlags {
    static constexpr std::uint32_t UNKNOWN = 0;
    static constexpr std::uint32_t INT = 1;
    static constexpr std::uint32_t FLOAT = 2;
    static constexpr std::uint32_t DOUBLE = 4;
    static constexpr std::uint32_t FLOAT_ARRAY = 8;
    static constexpr std::uint32_t INT_ARRAY = 16;
    static constexpr std::uint32_t DATA = 32;

    std::uint32_t bits = UNKNOWN;

    bool has(std::uint32_t flag) const { return (bits & flag) != 0; }
    // The one type a value is read as: the first of double, float, int, float array, int array
    // and data that is set; UNKNOWN for none.
    std::uint32_t primary() const;
    // For debug output: "INT | FLOAT", "UNKNOWN", unknown high bits as hexadecimal.
    std::string to_string() const;
};

struct DatarefValue {
    struct Ignored {};
    // In the order of the alternatives of v.
    enum class Kind { Float, Double, Int, FloatArray, IntArray, Data, Ignored };

    std::variant<float, double, std::int32_t, std::vector<float>, std::vector<std::int32_t>,
                 std::vector<std::uint8_t>, Ignored>
        v;

    Kind kind() const { return static_cast<Kind>(v.index()); }
};

// The text rows and windows show for a value; a maximum width (measured with font) limits array
// texts. Without a font it needs nothing but the value, so any thread may format a copy.
std::string value_display_string(const DatarefValue& value,
                                 std::optional<float> max_width = std::nullopt,
                                 const kolv::TextMeasure* font = nullptr);
// The whole value as the clipboard and recordings get it: the display text, except that byte
// data loses its NUL padding and shows other control bytes escaped (exported_from_byte_array).
std::string value_export_string(const DatarefValue& value);
// One element of an array as an editor shows it, empty past the end; other values whole.
std::string value_element_string(const DatarefValue& value, std::size_t index);

class RefRecord;
class CommandActivations;

// The handler of every watched command: notes begin, continue and end on the record and lets
// the command go on to the simulator.
int command_handler(kolv::sim::CommandRef command, int phase, void* refcon) noexcept;

// The block whose address is the command handler's reference; it never moves while registered.
struct CommandWatchData {
    RefRecord* rr;
    // The same record as activations hold it: they must not keep it alive.
    std::weak_ptr<RefRecord> self;
    // Told of every run of the handler, when the record belongs to a collection.
    std::shared_ptr<CommandActivations> activations;
};

// Keeps a command handler registered (before the simulator's own handling) for as long as it
// lives; its record owns it, so the handler never sees a record that is gone.
class CommandWatch {
public:
    CommandWatch(const std::shared_ptr<RefRecord>& rr, kolv::sim::CommandRef command,
                 std::shared_ptr<CommandActivations> activations);
    ~CommandWatch();
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

private:
    kolv::sim::CommandRef command_;
    std::unique_ptr<CommandWatchData> data_;
};

struct RefValue {
    struct Dataref {
        kolv::sim::DataRef dataref = nullptr;
        DatarefTypeFlags dr_type;
        DatarefValue value;
    };
    struct DatarefDeprecated {};
    struct Command {
        kolv::sim::CommandRef command = nullptr;
        bool active = false;
        std::unique_ptr<CommandWatch> watch;
    };
    // In the order of the alternatives of v.
    enum class Kind { Dataref, DatarefDeprecated, Command };

    std::variant<Dataref, DatarefDeprecated, Command> v;

    Kind kind() const { return static_cast<Kind>(v.index()); }
    const Dataref* as_dataref() const { return std::get_if<Dataref>(&v); }
    const Command* as_command() const { return std::get_if<Command>(&v); }

    // Begin, end or trigger the command; for any other value the action does nothing.
    std::function<void()> get_command_begin_action() const;
    std::function<void()> get_command_end_action() const;
    std::function<void()> get_command_once_action() const;
};

// Scratch buffers reused by every value read.
struct UpdateStructures {
    std::vector<float> float_buf;
    std::vector<std::int32_t> int_buf;
    std::vector<std::uint8_t> byte_buf;
};

// Arrays longer than this are read only up to it unless someone watches the full value: enough
// to see changes of any array the simulator has, and a fixed cost per read whatever another
// plug-in claims.
inline constexpr std::size_t ARRAY_PREFIX_ELEMENTS = 4096;
// The most elements of an array ever read, watched or not, whatever another plug-in reports.
inline constexpr std::size_t MAX_ARRAY_READ_ELEMENTS = std::size_t{1} << 24;

// A record keeps its name's length in 16 bits; longer names give no record.
inline constexpr std::size_t MAX_RECORD_NAME_BYTES = std::numeric_limits<std::uint16_t>::max();

// A hundred thousand of these are alive at once, so the record is packed: its name lives in the
// same heap block, right behind it, and change times are clock ticks with a sentinel.
class RefRecord {
    struct Key {};

public:
    // No record (null) for a name with a NUL byte or invalid UTF-8, one longer than
    // MAX_RECORD_NAME_BYTES, one the simulator does not know, or a dataref without a readable
    // type. Deprecated names need no lookup.
    static std::shared_ptr<RefRecord> make_dataref(const std::string& name, RefSource source);
    // The record comes with its command handler registered; each run of the handler is noted
    // in `activations` when given.
    static std::shared_ptr<RefRecord>
    make_command(const std::string& name, RefSource source,
                 std::shared_ptr<CommandActivations> activations = nullptr);

    RefRecord(Key, std::string_view name, RefValue value, std::optional<TimePoint> changed,
              float update_fraction, RefSource source);
    RefRecord(const RefRecord&) = delete;
    RefRecord& operator=(const RefRecord&) = delete;

    // Reads the value again; true when it changed.
    bool update_value(TimePoint now, UpdateStructures& buffers);
    // What update_value does with a scalar the caller has read; false also when the record
    // holds no value of that type.
    bool take_value(TimePoint now, float fresh);
    bool take_value(TimePoint now, double fresh);
    bool take_value(TimePoint now, std::int32_t fresh);
    // Writes the text, parsed for the value's type, to the simulator; true when sent.
    bool set_value(std::string_view text, std::optional<std::size_t> index);
    bool check_parseable_element(std::string_view text) const;
    // A number typed for an element (or the scalar) as the editors show it once read back,
    // so that a write can be checked; none for text that is no number of the value's type.
    std::optional<std::string> parsed_element_text(std::string_view text) const;

    // The value text; a maximum width limits array texts, measured with font.
    std::string get_display_string(std::optional<float> max_width = std::nullopt,
                                   const kolv::TextMeasure* font = nullptr) const;
    std::string get_array_element_edit_string(std::optional<std::size_t> index) const;
    // The elements the record holds: an unwatched long array holds only its start.
    std::size_t get_array_length() const;
    // The length the simulator gives now, asked anew; get_array_length for a scalar.
    std::size_t reported_array_length() const;
    // The whole value for the clipboard, as value_export_string writes it: an array read anew up
    // to MAX_ARRAY_READ_ELEMENTS when the record holds less, and one longer than that says where
    // its text was cut; records without a value give their display text.
    std::string get_export_string() const;

    bool writable() const;
    // False for a dataref whose publisher withdrew it (asked anew); true for every other record.
    bool available() const;
    bool is_array() const;
    bool is_data() const;
    bool is_ignored() const { return source_ == RefSource::IgnoreFile; }

    // While the returned token lives (a window shows the whole value), reads of the record's
    // array take all of it; otherwise at most ARRAY_PREFIX_ELEMENTS. The next read applies the
    // change. The token holds the record only weakly.
    static std::shared_ptr<void> watch_full_value(const std::shared_ptr<RefRecord>& record);
    bool full_value_watched() const { return full_value_watchers_ > 0; }

    std::optional<Clock::duration> time_since_update(TimePoint now) const;
    std::optional<Clock::duration> time_since_big_update(TimePoint now) const;
    std::optional<TimePoint> get_last_updated() const { return time_of(last_updated_); }
    std::optional<TimePoint> get_last_updated_big() const { return time_of(last_updated_big_); }
    // Whether the value changed (bigly) after the first read, which is no change.
    bool changed_since_first_read() const { return changed_; }
    bool changed_big_since_first_read() const { return changed_big_; }
    // How a collection takes a new record: found by the first scan, it has no change yet;
    // found later (a plug-in loaded), its discovery is a change at `now`, and it says so. A
    // command changes only when it runs.
    void note_discovery(TimePoint now, bool is_change);
    bool appeared_later() const { return appeared_; }

    // Followed by a NUL in memory, so that data() is also a C string.
    std::string_view get_name() const {
        return {reinterpret_cast<const char*>(this + 1) + name_gap_, name_size_};
    }
    // Derived on each call: the collection's search layout keeps the lower-case names.
    std::string get_name_lowercase() const;
    bool name_is_ascii() const { return name_is_ascii_; }
    const RefValue& get_value() const { return value_; }
    RefSource get_source() const { return source_; }
    // The file the name was found in, as the windows name it; empty when no file is known.
    std::string_view get_source_path() const {
        return source_path_ == nullptr ? std::string_view() : std::string_view(source_path_);
    }
    // The collection sets where a name was found; path is a text of REF_INFO_POOL or null.
    void set_source(RefSource source, const char* path) {
        source_ = source;
        source_path_ = path;
    }
    float get_update_fraction() const { return update_fraction_; }
    // What the lists and the registry say about the name; null when they say nothing.
    const RefInfo* get_info() const { return info_; }
    void set_info(const RefInfo* info) { info_ = info; }

    // Result order: the lower-case name, then the exact name, both byte-wise. Records are equal
    // only when their exact names are.
    friend bool operator==(const RefRecord& a, const RefRecord& b) {
        return a.get_name() == b.get_name();
    }
    friend std::strong_ordering operator<=>(const RefRecord& a, const RefRecord& b);

private:
    friend int command_handler(kolv::sim::CommandRef, int, void*) noexcept;
    friend class CommandActivations;
    friend class SortedRefs;
    friend class SearchResults;

    // A change time as kept: clock ticks, NEVER for none.
    static constexpr Clock::rep NEVER = std::numeric_limits<Clock::rep>::min();
    static Clock::rep ticks(TimePoint t) { return t.time_since_epoch().count(); }
    static std::optional<TimePoint> time_of(Clock::rep t) {
        if (t == NEVER)
            return std::nullopt;
        return TimePoint(Clock::duration(t));
    }
    // A shared record whose heap block also holds its name.
    static std::shared_ptr<RefRecord> make_record(std::string_view name, RefValue value,
                                                  std::optional<TimePoint> changed,
                                                  float update_fraction, RefSource source);
    template <class T, class Big> bool take_scalar(TimePoint now, T fresh, Big big);
    void note_change(TimePoint now, bool big);

    // The place in result order within the collection that gave it (epoch not 0): keys of one
    // epoch compare as the records do.
    std::uint64_t order_key_ = 0;
    Clock::rep last_updated_;
    Clock::rep last_updated_big_;
    RefValue value_;
    const RefInfo* info_ = nullptr;
    // Kept by REF_INFO_POOL; null when the source is no file.
    const char* source_path_ = nullptr;
    std::uint32_t order_epoch_ = 0;
    float update_fraction_;
    std::uint16_t name_size_;
    // Windows that show the whole value; far fewer than fit.
    std::uint16_t full_value_watchers_ = 0;
    RefSource source_;
    // Where the name starts behind the record, within its heap block.
    std::uint8_t name_gap_;
    bool name_is_ascii_;
    // Already in its collection's list of activated commands.
    bool activation_noted_ : 1 = false;
    bool changed_ : 1 = false;
    bool changed_big_ : 1 = false;
    bool appeared_ : 1 = false;
};

// One begin or end of a command run, as its handler saw it.
struct CommandPhase {
    std::weak_ptr<RefRecord> record;
    bool begin;
    TimePoint at;
};

// The command records whose handler ran since they were last taken, each noted once however
// often it ran. The handler may run inside any call to the host, so noting only appends.
class CommandActivations {
public:
    // Phases kept between two takes, at most; a trace that is not taken loses the rest.
    static constexpr std::size_t MAX_PHASES = 65536;

    void note(RefRecord& record, const std::weak_ptr<RefRecord>& self);
    // Appends the records noted since the last call, in the order first noted; records that are
    // gone since are left out.
    void take(std::vector<std::shared_ptr<RefRecord>>& out);

    // While a returned token lives, every begin and end is kept for take_phases.
    std::shared_ptr<void> trace();
    bool tracing() const { return !tracing_.expired(); }
    void note_phase(const std::weak_ptr<RefRecord>& self, bool begin, TimePoint at);
    // Appends the phases noted since the last call, in the order they came.
    void take_phases(std::vector<CommandPhase>& out);

private:
    std::vector<std::weak_ptr<RefRecord>> noted_;
    std::vector<std::weak_ptr<RefRecord>> taking_;
    std::weak_ptr<void> tracing_;
    std::vector<CommandPhase> phases_;
};

// The type line's name: the first of double, float, int, float[N], int[N], data[N] that the
// record offers, N the given length or the elements the record holds; empty for a deprecated
// record or one without any of those bits.
std::string dataref_type_name(const RefRecord& record,
                              std::optional<std::size_t> length = std::nullopt);

// Result order of names: the lower-case forms, then the names themselves, both byte-wise.
std::strong_ordering compare_names(std::string_view a, bool a_ascii, std::string_view b,
                                   bool b_ascii);

// Result order of shared records, for sorted containers.
struct RefOrder {
    bool operator()(const std::shared_ptr<RefRecord>& a,
                    const std::shared_ptr<RefRecord>& b) const {
        return *a < *b;
    }
};

// The order of "newest change first": by last change time, the latest first; records that
// never changed last. For a stable sort, so that equal ones keep result order.
bool newest_change_first(const std::shared_ptr<RefRecord>& a, const std::shared_ptr<RefRecord>& b);

} // namespace twk
