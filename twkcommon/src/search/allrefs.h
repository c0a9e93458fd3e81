// The collection of every record: batches of names in, rate-spread value reads, last-run files.
#pragma once

#include "kolv/src/util/result.h"
#include "twkcommon/src/search/name_table.h"
#include "twkcommon/src/search/record_sink.h"
#include "twkcommon/src/search/ref.h"
#include "twkcommon/src/search/sorted_refs.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace twk {

// Names longer than this are no names a real simulator or plug-in uses; refused with a log line.
inline constexpr std::size_t MAX_NAME_BYTES = 4096;
// Names queued for after a read pass, at most; more are dropped with a log line.
inline constexpr std::size_t MAX_PENDING_NAMES = 65536;
// The names of all records together, each with a NUL, at most: the search layout places them
// by 32-bit offsets. More are refused with a log line.
inline constexpr std::size_t MAX_ALL_NAME_BYTES = 0xFFFF'FFFF;
// A name found inside a longer candidate is at least as long as any candidate.
inline constexpr std::size_t MIN_GLUED_NAME_BYTES = 9;
// First segments kept for finding glued names, at most: names sent by a hostile peer must not
// grow the set without end.
inline constexpr std::size_t MAX_FIRST_SEGMENTS = 65536;

class RefRecords {
public:
    explicit RefRecords(std::size_t max_name_bytes = MAX_ALL_NAME_BYTES)
        : max_name_bytes_(max_name_bytes) {}

    // Reads per second of each record's value; 0 reads every record in every frame.
    void set_update_rate(float rate) { update_rate_ = rate; }
    float get_update_rate() const { return update_rate_; }

    // Every record, in the order created.
    const std::vector<std::shared_ptr<RefRecord>>& get_refs() const { return refs_; }
    // Every record in result order, the input a search of all records is quickest with.
    const SortedRefs& get_sorted_refs() const { return sorted_refs_; }

    // Where the handlers of the commands of this collection note their runs.
    const std::shared_ptr<CommandActivations>& command_activations() const { return activations_; }

    // The sink (a result set) hears of new, changed and removed records from the next update
    // on, while it exists.
    void add_search_results(std::weak_ptr<RecordSink> results);

    // Resolves each name not yet known as a dataref and as a command; the first source of a
    // name stays, except that a name known only from a list file (the last run's) takes the
    // source that finds it again. path is the file the names came from, as the windows name
    // it, or empty. Returns the records created. Names longer than MAX_NAME_BYTES are refused, and
    // so are the names that would take all names past the collection's limit.
    // Resolving reads values, and another plug-in may add names from inside a read: names
    // given while the collection reads are queued and resolved once the read pass is over.
    std::vector<std::shared_ptr<RefRecord>> add(std::span<const std::string> names,
                                                RefSource source, std::string_view path = {});

    // Names found from now on appear after the first scan: each new record's discovery is a
    // change (RefRecord::note_discovery). Before, a name found is no change.
    void set_first_scan_done() { first_scan_done_ = true; }
    bool first_scan_done() const { return first_scan_done_; }

    // Reads the values due in this frame and passes new and changed records and the commands
    // that ran to the result sets. A record is due when one of its cycles (its update fraction
    // plus a whole number, over the rate) began since the previous update, so each is read
    // min(rate, frame rate) times a second.
    void update();
    // The same at a given clock reading, simulator elapsed time (seconds) and, when known, the
    // simulator's frame number. A second update in the same frame, or without a frame number
    // at the same elapsed time, reads every record; a new frame whose elapsed time did not move
    // (the host's clock is coarse after days) reads none.
    void update(TimePoint now, double elapsed_time, std::optional<int> frame = std::nullopt);

    // Resolves every deprecated name again through the simulator.
    void load_deprecated_datarefs();

    // Writes the last-run files: every dataref name to one, every command name to the other,
    // sorted byte-wise, one per line; names holding a line break are left out. A failed save
    // leaves the previous files as they were.
    kolv::Result<void> save_to_file(const std::filesystem::path& dataref_path,
                                    const std::filesystem::path& command_path) const;

private:
    // A record whose value update reads. Scalars keep the record's value here as well (float
    // and int convert to double exactly), so that an unchanged read touches neither the record
    // nor its cache lines. The collection's records therefore take new values only from update:
    // a direct update_value would leave seen behind.
    // What every read uses comes first, the record (its place in refs_) only for changes and
    // arrays.
    struct ReadSlot {
        kolv::sim::DataRef handle;
        double seen;
        std::uint32_t record;
        DatarefValue::Kind kind;
    };
    // The records one call made, in order, and their names, which the sorted layout does not
    // hold yet.
    struct Batch {
        std::vector<std::shared_ptr<RefRecord>> records;
        std::unordered_set<std::string_view> names;
        std::size_t name_bytes = 0;

        void add(std::shared_ptr<RefRecord> record);
    };

    struct PendingNames {
        std::vector<std::string> names;
        RefSource source;
        const char* path;
    };
    // Marks a read pass (an update, or the first reads of an add) while it lives.
    class ReadPass {
    public:
        explicit ReadPass(RefRecords& refs) : refs_(refs) { ++refs_.read_depth_; }
        ~ReadPass() { --refs_.read_depth_; }
        ReadPass(const ReadPass&) = delete;
        ReadPass& operator=(const ReadPass&) = delete;

    private:
        RefRecords& refs_;
    };

    enum class Added { Made, Known, OverLimit, Unresolved };
    // Resolves one name not yet known into the batch; a known one from a list file takes this
    // source and path.
    Added add_name(std::string_view name, RefSource source, const char* path, Batch& batch);
    // Where, inside a candidate, a known first segment followed by a slash starts, leaving a
    // rest long enough to be a name: a name in a binary may follow other name bytes directly.
    std::vector<std::size_t> glued_name_starts(std::string_view candidate) const;
    void add_now(std::span<const std::string> names, RefSource source, const char* path,
                 Batch& batch);
    void queue_names(std::span<const std::string> names, RefSource source, const char* path);
    // Resolves the names queued during read passes, including those queued meanwhile, for a
    // bounded number of rounds; what is left waits for the next update.
    void add_pending(Batch& batch);
    // Puts the records made into the lists, the read schedule and the sorted layout.
    void take(const std::vector<std::shared_ptr<RefRecord>>& records);
    void read_values(TimePoint now, double elapsed_time, std::optional<int> frame);
    // The read slots whose fraction lies in this frame's slice of the cycle, in order: above
    // last up to current, or, when the cycle wrapped once, above last or up to current.
    std::span<const std::uint32_t> due_slots(float last, float current, bool wrapped);

    std::vector<std::shared_ptr<RefRecord>> refs_;
    // The first segments of the names resolved so far, for names glued to what precedes them.
    std::set<std::string, std::less<>> first_segments_{"sim", "laminar"};
    std::size_t longest_first_segment_ = 7;
    std::vector<ReadSlot> read_slots_;
    // The update fraction of each read slot, apart so that the due scan is a dense pass.
    std::vector<float> read_fractions_;
    // Every record in result order, with the names laid out.
    SortedRefs sorted_refs_;
    // The names of refs_, for telling a known name.
    NameTable known_;
    // The records of refs_ from here on are new since the last update.
    std::size_t first_new_ = 0;
    std::size_t max_name_bytes_;
    std::vector<std::weak_ptr<RecordSink>> search_results_;
    UpdateStructures update_buffers_;
    std::shared_ptr<CommandActivations> activations_ = std::make_shared<CommandActivations>();
    std::vector<PendingNames> pending_;
    std::size_t pending_count_ = 0;
    int read_depth_ = 0;
    // Some record came from a list file, so a later source may take it over.
    bool has_list_file_names_ = false;
    bool first_scan_done_ = false;
    std::vector<std::shared_ptr<RefRecord>> changed_;
    std::vector<std::shared_ptr<RefRecord>> frame_records_;
    std::vector<std::uint32_t> due_;
    double last_update_time_ = 0.0;
    std::optional<int> last_frame_;
    float update_rate_ = 0.0f;
};

} // namespace twk
