// The collection of every record: batches of names in, rate-spread value reads, last-run files.
#pragma once

#include "kolv/src/util/result.h"
#include "twkcommon/src/search/ref.h"
#include "twkcommon/src/search/searcher.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace twk {

class RefRecords {
public:
    // Reads per second of each record's value; 0 reads every record in every frame.
    void set_update_rate(float rate) { update_rate_ = rate; }
    float get_update_rate() const { return update_rate_; }

    // Every record, in the order created.
    const std::vector<std::shared_ptr<RefRecord>>& get_refs() const { return refs_; }
    // Every record in result order, the input SearchResults::create is quickest with.
    const SortedRefs& get_sorted_refs() const { return sorted_refs_; }

    // The set hears of new and changed records from the next update on, while it exists.
    void add_search_results(std::weak_ptr<SearchResults> results);

    // Resolves each name not yet known as a dataref and as a command; the first source of a
    // name stays. Returns the records created.
    std::vector<std::shared_ptr<RefRecord>> add(std::span<const std::string> names,
                                                RefSource source);

    // Reads the values due in this frame and passes new and changed records to the result sets.
    void update();
    // The same at a given clock reading and simulator elapsed time (seconds).
    void update(TimePoint now, float elapsed_time);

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
    // What every read uses comes first, the record only for changes and arrays.
    struct ReadSlot {
        XPLMDataRef handle;
        double seen;
        DatarefValue::Kind kind;
        std::shared_ptr<RefRecord> record;
    };

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    void append(std::shared_ptr<RefRecord> record,
                std::vector<std::shared_ptr<RefRecord>>& created);
    // The read slots whose fraction lies in this frame's slice of the cycle, in order.
    std::span<const std::uint32_t> due_slots(float last, float current);

    std::vector<std::shared_ptr<RefRecord>> refs_;
    std::vector<ReadSlot> read_slots_;
    // The update fraction of each read slot, apart so that the due scan is a dense pass.
    std::vector<float> read_fractions_;
    SortedRefs sorted_refs_;
    std::unordered_set<std::string, NameHash, std::equal_to<>> ref_names_loaded_;
    std::vector<std::shared_ptr<RefRecord>> new_refs_this_frame_;
    std::vector<std::weak_ptr<SearchResults>> search_results_;
    UpdateStructures update_buffers_;
    std::vector<std::shared_ptr<RefRecord>> frame_records_;
    std::vector<std::uint32_t> due_;
    float last_update_time_ = 0.0f;
    float update_rate_ = 0.0f;
};

} // namespace twk
