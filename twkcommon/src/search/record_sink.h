// What a collection tells of its records to whoever follows them, such as a result set.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <memory>
#include <span>

namespace twk {

class RecordSink {
public:
    virtual ~RecordSink() = default;
    // New and changed records, and commands that ran, once a frame.
    virtual void update(std::span<const std::shared_ptr<RefRecord>> records) = 0;
    // Records that left the collection.
    virtual void remove(std::span<const std::shared_ptr<RefRecord>> records) = 0;

protected:
    RecordSink() = default;
    RecordSink(const RecordSink&) = default;
    RecordSink& operator=(const RecordSink&) = default;
};

} // namespace twk
