// Freezes: values held by writing them again every frame, and how often something else
// overwrote them in between.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace twk {

// Reads a dataref's value in the kind given, an array or data up to max_elements; none when the
// handle is no longer good. Counts the host returns are never trusted beyond the buffer.
std::optional<DatarefValue> read_dataref_value(kolv::sim::DataRef handle, DatarefValue::Kind kind,
                                               std::size_t max_elements);
// Writes the whole value (arrays and data from index 0).
void write_dataref_value(kolv::sim::DataRef handle, const DatarefValue& value);

class Freezes {
public:
    // Arrays are held up to this many elements, the most a record reads without a watcher.
    static constexpr std::size_t MAX_ELEMENTS = ARRAY_PREFIX_ELEMENTS;

    struct Freeze {
        std::shared_ptr<RefRecord> record;
        DatarefValue held;
        // The plug-in that registered the dataref, when the simulator's registry knows it.
        std::string owner;
        // The moments (frame clock seconds), within the last second, at which the value read was
        // not the one written.
        std::deque<double> overwrites;
        // Why the freeze ended by itself; the freeze stays listed so that its window can say so.
        std::optional<std::string> ended;
    };

    // Holds the value the dataref has now. False, with nothing held, for a record that is not a
    // writable dataref with a value or one whose handle is gone.
    bool freeze(const std::shared_ptr<RefRecord>& record);
    void unfreeze(const RefRecord& record);
    // The value the dataref holds now becomes the held one, when it is frozen: what the user
    // wrote is what it stays at, and no overwrite.
    void hold_current(const RefRecord& record);
    // The freeze of a record, an ended one included; null when there is none.
    const Freeze* find(const RefRecord& record) const;
    bool is_frozen(const RefRecord& record) const;

    // Once per frame, at the frame clock's seconds: each value is read; one that differs from
    // what we wrote counts as overwritten; then the held value is written again. A dataref that
    // is gone ends its freeze.
    void run_frame(double seconds);
    // How often the value was overwritten in the last second.
    static std::size_t overwrites_per_second(const Freeze& freeze) {
        return freeze.overwrites.size();
    }
    // What a window says of a freeze: held, overwritten, or ended.
    static std::string status_text(const Freeze& freeze);
    // Who registered an overwritten dataref, when that is known; empty otherwise. The registry
    // knows the owner, which need not be the plug-in that writes.
    static std::string owner_text(const Freeze& freeze);

    // The freezes that still write, in the order made.
    std::vector<std::shared_ptr<const Freeze>> active() const;
    // Ends every freeze, as the plug-in's stop does.
    void clear() { freezes_.clear(); }

private:
    std::vector<std::shared_ptr<Freeze>> freezes_;
};

} // namespace twk
