// Publishing the plug-in's own datarefs through the host's accessor registration.
#include "twkplugin/src/twk_datarefs.h"

#include "kolv/src/sim/services.h"
#include "kolv/src/sim/values.h"

#include <string>
#include <utility>

namespace twk {

namespace {

// refcon is the address of the value that publish handed to the host.
int read_int(void* refcon) {
    return *static_cast<std::int32_t*>(refcon);
}
void write_int(void* refcon, int value) {
    *static_cast<std::int32_t*>(refcon) = value;
}

} // namespace

// The value exists before the host is given its address, and is freed again if the host refuses.
kolv::Result<PublishedInt> PublishedInt::publish(std::string_view name) {
    // c_str() would end at the null, so "a\0b" would be published as "a".
    if (name.find('\0') != std::string_view::npos)
        return kolv::make_error("Null byte in dataref name");
    const std::string c_name(name);
    if (kolv::sim::values().find_dataref(c_name.c_str()) != nullptr)
        return kolv::make_error("DataRef already exists");
    auto value = std::make_unique<std::int32_t>(0);
    kolv::sim::DataRef ref =
        kolv::sim::services().publish_int(c_name.c_str(), read_int, write_int, value.get());
    if (ref == nullptr)
        return kolv::make_error("The simulator refused to publish " + c_name);
    return PublishedInt(std::move(value), ref);
}

// Clearing the source's handle keeps its destructor from unpublishing the dataref that now belongs
// here.
PublishedInt::PublishedInt(PublishedInt&& other) noexcept
    : value_(std::move(other.value_)), ref_(std::exchange(other.ref_, nullptr)) {}

PublishedInt& PublishedInt::operator=(PublishedInt&& other) noexcept {
    if (this != &other) {
        // The old dataref goes first, while the integer its callbacks point to still exists.
        unpublish();
        value_ = std::move(other.value_);
        ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
}

// The body runs before value_ is destroyed, which keeps that same order.
PublishedInt::~PublishedInt() {
    unpublish();
}

void PublishedInt::unpublish() {
    if (ref_ != nullptr)
        kolv::sim::services().unpublish(ref_);
    // Makes a second call do nothing.
    ref_ = nullptr;
}

kolv::Result<TWKDatarefs> TWKDatarefs::create() {
    auto debug = PublishedInt::publish(DEBUG_DATAREF_NAME);
    if (!debug)
        return debug.error();
    return TWKDatarefs{std::move(debug.value())};
}

} // namespace twk
