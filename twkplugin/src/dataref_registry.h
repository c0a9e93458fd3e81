// The simulator's own registry of datarefs (X-Plane 12.0.4 and later), read a slice per frame,
// and the listed and owner metadata that records carry.
#pragma once

#include "kolv/src/sim/values.h"
#include "twkcommon/src/search/ref.h"
#include "twkcommon/src/search/ref_info.h"
#include "twkcommon/src/search/sorted_refs.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace twk {

class RefRecords;

// The name of a plug-in the host lists; none for any other id (a registry entry may carry any
// number).
std::optional<std::string> loaded_plugin_name(kolv::sim::PluginId id);
// The name of the plug-in that registered a dataref, as the simulator's registry tells it; none
// without a registry or for an owner the host does not list.
std::optional<std::string> registered_owner(kolv::sim::DataRef handle);

// Gives the dataref records of the name in a collection's sorted records this owner, unless they
// have one.
void attach_owner(const SortedRefs& sorted, std::string_view name, std::string_view owner);

class DatarefRegistry {
public:
    // Handles asked for per call, and the time one frame may spend.
    static constexpr int CHUNK = 256;
    static constexpr Clock::duration SLICE = std::chrono::milliseconds(2);

    explicit DatarefRegistry(kolv::sim::RegistryCalls calls) : calls_(calls) {}

    // Asks the host for the message that datarefs were added, where it has the feature.
    static void enable_notifications();

    // Reading begins (after the initial scan, so ignore and deprecated lists come first) and
    // goes on up to the registry's count as it was then.
    void start();
    // New datarefs exist: the indices above those read are read next. The message's count is
    // not trusted; the registry is asked again.
    void note_added();
    bool reading() const { return started_ && next_ < target_; }

    // One frame's share: reads indices until the slice is used up and adds their names as
    // Registry records, each with its owner's name. Returns the number of indices read.
    int run_slice(RefRecords& refs, Clock::duration slice = SLICE);

private:
    struct Found {
        std::string name;
        const RefInfo* owner = nullptr;
    };
    // Owner ids to names for one pass; null for an id that names no plug-in.
    const RefInfo* owner_info(kolv::sim::PluginId owner);
    void finish_pass();

    kolv::sim::RegistryCalls calls_;
    bool started_ = false;
    int next_ = 0;
    int target_ = 0;
    std::unordered_map<kolv::sim::PluginId, const RefInfo*> owners_;
    std::vector<kolv::sim::DataRef> handles_;
    // Problems met in the current pass, logged once when it ends.
    std::size_t read_ = 0;
    std::size_t created_ = 0;
    std::size_t missing_handles_ = 0;
    std::size_t null_names_ = 0;
    std::size_t invalid_names_ = 0;
    std::size_t unknown_owners_ = 0;
};

// Gives every record the metadata DataRefs.txt lists for its name, keeping an owner it has.
// Run once a frame, it looks only at records created since the last run.
class ListedInfoAttacher {
public:
    // A new table: every record is looked at again.
    void set_listed(std::shared_ptr<const ListedInfo> listed);
    void run(const std::vector<std::shared_ptr<RefRecord>>& refs);

private:
    std::shared_ptr<const ListedInfo> listed_;
    std::size_t checked_ = 0;
    // The last record looked at: when it is no longer at its place (records were removed), all
    // are looked at again.
    std::weak_ptr<RefRecord> last_checked_;
};

} // namespace twk
