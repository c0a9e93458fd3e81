// The stand-in dataref and command calls: floats, float arrays and commands kept in tables.
#include "tests/tool_windows/fake_refs.h"

#include "twkcommon/src/search/records_sdk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace {

// One dataref. A handle is the address of such an entry; a float lives in value, an array in
// values, and types says which was defined.
struct FakeRef {
    std::string name;
    XPLMDataTypeID types = 0;
    bool writable = true;
    float value = 0.0f;
    std::vector<float> values;
};

// Deques, so the handles (element addresses) never move.
std::deque<FakeRef>& refs() {
    static std::deque<FakeRef> r;
    return r;
}
// Points into refs(), whose elements stay in place when more are added at the end.
std::unordered_map<std::string, FakeRef*>& by_name() {
    static std::unordered_map<std::string, FakeRef*> m;
    return m;
}
std::deque<std::string>& commands() {
    static std::deque<std::string> c;
    return c;
}
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

FakeRef* find(const std::string& name) {
    const auto found = by_name().find(name);
    return found == by_name().end() ? nullptr : found->second;
}
void define(FakeRef ref) {
    // Stored first, so the index can point at the stored entry. Defining a name again redirects
    // the name to the new entry, while handles to the old one keep reading the old one.
    refs().push_back(std::move(ref));
    by_name()[refs().back().name] = &refs().back();
}
FakeRef* ref(XPLMDataRef handle) {
    return static_cast<FakeRef*>(handle);
}

} // namespace

namespace fake_refs {

// Handles and command pointers found earlier dangle after this, so records made from them must not
// be used again.
void reset() {
    refs().clear();
    by_name().clear();
    commands().clear();
    calls().clear();
}
void define_float(const std::string& name, float value, bool writable) {
    define({name, xplmType_Float, writable, value, {}});
}
void define_float_array(const std::string& name, std::vector<float> values, bool writable) {
    define({name, xplmType_FloatArray, writable, 0.0f, std::move(values)});
}
void define_command(const std::string& name) {
    commands().push_back(name);
}
// Sets the value even of a dataref defined as not writable, as the host's own change would; an
// unknown name is ignored.
void set_float(const std::string& name, float value) {
    if (auto* r = find(name))
        r->value = value;
}
std::vector<std::string> command_calls() {
    return calls();
}

} // namespace fake_refs

// Records reach these stand-ins through the SDK's own calls.
const twk::RecordsSdkScope RECORDS{twk::xplm_records_sdk()};

// An unknown name gives null. The name itself must not be null, as a std::string is made from it.
XPLM_API XPLMDataRef XPLMFindDataRef(const char* name) {
    return find(name);
}
XPLM_API int XPLMCanWriteDataRef(XPLMDataRef handle) {
    return handle != nullptr && ref(handle)->writable ? 1 : 0;
}
XPLM_API int XPLMIsDataRefGood(XPLMDataRef handle) {
    // Datarefs are not withdrawn one by one here, so a handle found since the last reset is good.
    return handle != nullptr ? 1 : 0;
}
XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef handle) {
    return handle != nullptr ? ref(handle)->types : 0;
}
// The tables hold floats and float arrays, so the int, double and byte calls answer zero and their
// setters do nothing.
XPLM_API int XPLMGetDatai(XPLMDataRef) {
    return 0;
}
XPLM_API void XPLMSetDatai(XPLMDataRef, int) {}
XPLM_API float XPLMGetDataf(XPLMDataRef handle) {
    return handle != nullptr ? ref(handle)->value : 0.0f;
}
XPLM_API void XPLMSetDataf(XPLMDataRef handle, float value) {
    // A write to a read-only dataref is dropped without a sign; set_float() is the way past that.
    if (handle != nullptr && ref(handle)->writable)
        ref(handle)->value = value;
}
XPLM_API double XPLMGetDatad(XPLMDataRef) {
    return 0.0;
}
XPLM_API void XPLMSetDatad(XPLMDataRef, double) {}
XPLM_API int XPLMGetDatavi(XPLMDataRef, int*, int, int) {
    return 0;
}
XPLM_API void XPLMSetDatavi(XPLMDataRef, int*, int, int) {}
XPLM_API int XPLMGetDatavf(XPLMDataRef handle, float* out, int offset, int max) {
    if (handle == nullptr)
        return 0;
    const auto& values = ref(handle)->values;
    // A null buffer asks for the array's size.
    if (out == nullptr)
        return static_cast<int>(values.size());
    // With 5 values, offset 3 and max 10, this gives 2. A negative max counts as 0, since
    // std::clamp needs its upper bound not below the lower.
    const int count = std::clamp(static_cast<int>(values.size()) - offset, 0, std::max(max, 0));
    std::copy_n(values.begin() + offset, count, out);
    return count;
}
XPLM_API void XPLMSetDatavf(XPLMDataRef, float*, int, int) {}
XPLM_API int XPLMGetDatab(XPLMDataRef, void*, int, int) {
    return 0;
}
XPLM_API void XPLMSetDatab(XPLMDataRef, void*, int, int) {}

XPLM_API XPLMCommandRef XPLMFindCommand(const char* name) {
    for (auto& command : commands())
        if (command == name)
            return &command;
    return nullptr;
}
XPLM_API void XPLMCommandBegin(XPLMCommandRef command) {
    calls().push_back("begin " + *static_cast<std::string*>(command));
}
XPLM_API void XPLMCommandEnd(XPLMCommandRef command) {
    calls().push_back("end " + *static_cast<std::string*>(command));
}
// Logged as one "once" entry, not as a begin and an end.
XPLM_API void XPLMCommandOnce(XPLMCommandRef command) {
    calls().push_back("once " + *static_cast<std::string*>(command));
}
// Handlers are not kept: driving a command adds to the log and runs nothing.
XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef, XPLMCommandCallback_f, int, void*) {}
XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef, XPLMCommandCallback_f, int, void*) {}
XPLM_API float XPLMGetElapsedTime() {
    // Time stands still at 0, and so does the cycle number below.
    return 0.0f;
}
XPLM_API int XPLMGetCycleNumber() {
    return 0;
}
