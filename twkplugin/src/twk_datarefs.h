// The datarefs this plug-in publishes for other plug-ins and tools.
#pragma once

#include "kolv/src/sim/sim.h"
#include "kolv/src/util/result.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace twk {

inline constexpr const char* DEBUG_DATAREF_NAME = "hollin/tarnwick/debug";

// A writable integer dataref whose value lives here; unpublished when this goes.
class PublishedInt {
public:
    // Fails with "DataRef already exists" when the host knows the name already.
    static kolv::Result<PublishedInt> publish(std::string_view name);

    PublishedInt(PublishedInt&& other) noexcept;
    PublishedInt& operator=(PublishedInt&& other) noexcept;
    PublishedInt(const PublishedInt&) = delete;
    PublishedInt& operator=(const PublishedInt&) = delete;
    ~PublishedInt();

    std::int32_t get() const { return *value_; }

private:
    PublishedInt(std::unique_ptr<std::int32_t> value, kolv::sim::DataRef ref)
        : value_(std::move(value)), ref_(ref) {}
    void unpublish();

    // The host's callbacks hold this address, so it never moves.
    std::unique_ptr<std::int32_t> value_;
    kolv::sim::DataRef ref_ = nullptr;
};

class TWKDatarefs {
public:
    // Publishes "hollin/tarnwick/debug", starting at 0.
    static kolv::Result<TWKDatarefs> create();

    PublishedInt debug;
};

} // namespace twk
