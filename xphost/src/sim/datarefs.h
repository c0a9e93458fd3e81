// Datarefs: the simulator's own typed storage and the accessors plug-ins register.
#pragma once

#include "xplm/xplm.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xphost {

class Host;

// How the simulator's own datarefs store values.
enum class DataType { Int, Float, Double, IntArray, FloatArray, Bytes };

// Per-type callbacks of a dataref that someone else implements (a plug-in through
// XPLMRegisterDataAccessor, or a test). A missing callback reads 0 and ignores writes. Array
// readers follow the SDK contract only if their author did: the host passes their counts on.
struct Accessors {
    std::function<int()> read_int;
    std::function<void(int)> write_int;
    std::function<float()> read_float;
    std::function<void(float)> write_float;
    std::function<double()> read_double;
    std::function<void(double)> write_double;
    std::function<int(int* out, int offset, int max)> read_ints;
    std::function<void(const int* in, int offset, int count)> write_ints;
    std::function<int(float* out, int offset, int max)> read_floats;
    std::function<void(const float* in, int offset, int count)> write_floats;
    std::function<int(void* out, int offset, int max)> read_bytes;
    std::function<void(const void* in, int offset, int count)> write_bytes;
};

// A dataref's value as the host stores it, for its own datarefs and for shared ones.
struct ValueStorage {
    int int_value = 0;
    float float_value = 0.0f;
    double double_value = 0.0;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::uint8_t> bytes;
};
// Accessors over `storage`; `on_write`, when set, runs after every write. Arrays grow on writes up
// to `max_size` elements (0: writes stay inside them).
Accessors storage_accessors(ValueStorage& storage, std::function<void()> on_write = {},
                            size_t max_size = 0);

class Datarefs {
public:
    explicit Datarefs(Host& host);
    ~Datarefs();
    Datarefs(const Datarefs&) = delete;
    Datarefs& operator=(const Datarefs&) = delete;

    // ---- The simulator's own datarefs ----
    // Defines (or redefines the storage of) a host-owned dataref; arrays start zeroed with
    // `array_size` elements. Returns its handle, valid for the host's lifetime.
    XPLMDataRef define(const std::string& name, DataType type, bool writable, int array_size = 0);
    // The simulator writing its own values: ignores the writable flag. Array puts grow the
    // array when offset + size exceeds it; resize() changes the length either way.
    void put_int(XPLMDataRef ref, int value);
    void put_float(XPLMDataRef ref, float value);
    void put_double(XPLMDataRef ref, double value);
    void put_ints(XPLMDataRef ref, std::span<const int> values, int offset = 0);
    void put_floats(XPLMDataRef ref, std::span<const float> values, int offset = 0);
    void put_bytes(XPLMDataRef ref, std::span<const std::uint8_t> values, int offset = 0);
    void resize(XPLMDataRef ref, int array_size);

    // A dataref implemented by callbacks, owned by plug-in `owner` (0 = the host or a test);
    // callbacks run as that plug-in. Null when the name is already published.
    XPLMDataRef define_accessor(const std::string& name, XPLMDataTypeID types, bool writable,
                                Accessors accessors, XPLMPluginID owner = XPLM_PLUGIN_XPLANE);

    // ---- The SDK calls, with the simulator's semantics ----
    XPLMDataRef find(std::string_view name) const;
    bool can_write(XPLMDataRef ref) const;
    bool is_good(XPLMDataRef ref) const;
    XPLMDataTypeID types(XPLMDataRef ref) const;
    int get_datai(XPLMDataRef ref);
    void set_datai(XPLMDataRef ref, int value);
    float get_dataf(XPLMDataRef ref);
    void set_dataf(XPLMDataRef ref, float value);
    double get_datad(XPLMDataRef ref);
    void set_datad(XPLMDataRef ref, double value);
    int get_datavi(XPLMDataRef ref, int* out, int offset, int max);
    void set_datavi(XPLMDataRef ref, const int* in, int offset, int count);
    int get_datavf(XPLMDataRef ref, float* out, int offset, int max);
    void set_datavf(XPLMDataRef ref, const float* in, int offset, int count);
    int get_datab(XPLMDataRef ref, void* out, int offset, int max);
    void set_datab(XPLMDataRef ref, const void* in, int offset, int count);

    // XPLMRegisterDataAccessor as the current plug-in.
    XPLMDataRef register_accessor(const char* name, XPLMDataTypeID types, int writable,
                                  XPLMGetDatai_f read_int, XPLMSetDatai_f write_int,
                                  XPLMGetDataf_f read_float, XPLMSetDataf_f write_float,
                                  XPLMGetDatad_f read_double, XPLMSetDatad_f write_double,
                                  XPLMGetDatavi_f read_ints, XPLMSetDatavi_f write_ints,
                                  XPLMGetDatavf_f read_floats, XPLMSetDatavf_f write_floats,
                                  XPLMGetDatab_f read_bytes, XPLMSetDatab_f write_bytes,
                                  void* read_refcon, void* write_refcon);
    // The handle stays valid memory but is no longer good or findable.
    void unregister(XPLMDataRef ref);

    // XPLMCountDataRefs and its friends: every dataref ever made, in the order made, so that an
    // index stays valid and new ones come after the ones a plug-in has seen. Indices outside
    // give null; info is filled only for a block of the known size.
    int count() const;
    void refs_by_index(int offset, int count, XPLMDataRef* out) const;
    void get_info(XPLMDataRef ref, XPLMDataRefInfo_t* out) const;

    // Every published name, sorted.
    std::vector<std::string> names() const;
    // Forgets every accessor plug-in `id` left behind; the number of them.
    int drop_plugin(XPLMPluginID id);

    struct Entry;

private:
    // Null for anything that is not one of our handles (a plug-in may pass any pointer).
    Entry* entry(XPLMDataRef ref) const;
    // As entry(), but also null once unregistered.
    Entry* live(XPLMDataRef ref) const;
    Entry& slot(const std::string& name);
    XPLMDataRef handle_of(std::size_t index) const;
    template <class F, class... Args> auto call(const Entry& e, const F& fn, Args... args);

    Host& host_;
    // Entries never move or die before the host: plug-ins keep handles across unregistering.
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
    // Every entry in the order made; a handle carries its index there, so a read checks the
    // host's tag and the bounds.
    std::vector<Entry*> order_;
    std::uintptr_t tag_;
};

} // namespace xphost
