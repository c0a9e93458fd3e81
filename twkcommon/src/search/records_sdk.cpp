// Which simulator records talk to, and the one that has nothing.
#include "twkcommon/src/search/records_sdk.h"

#include "kolv/src/guard.h"

#include <utility>

namespace twk {

namespace {

// Decides which simulator the records call: one pointer holds the installed one, and records_sdk
// falls back to a stand-still object while that pointer is null. The fallback finds no dataref and
// no command, so records cannot be made through it, and its reads give zero lengths and values.
// Callers therefore need no null test.
class NoSimulator final : public RecordsSdk {
public:
    XPLMDataRef find_dataref(const char*) override { return nullptr; }
    int dataref_types(XPLMDataRef) override { return xplmType_Unknown; }
    bool can_write(XPLMDataRef) override { return false; }
    bool is_good(XPLMDataRef) override { return false; }
    int get_int(XPLMDataRef) override { return 0; }
    float get_float(XPLMDataRef) override { return 0.0f; }
    double get_double(XPLMDataRef) override { return 0.0; }
    int get_floats(XPLMDataRef, float*, int, int) override { return 0; }
    int get_ints(XPLMDataRef, std::int32_t*, int, int) override { return 0; }
    int get_bytes(XPLMDataRef, std::uint8_t*, int, int) override { return 0; }
    void set_int(XPLMDataRef, int) override {}
    void set_float(XPLMDataRef, float) override {}
    void set_double(XPLMDataRef, double) override {}
    void set_floats(XPLMDataRef, const float*, int, int) override {}
    void set_ints(XPLMDataRef, const std::int32_t*, int, int) override {}
    void set_bytes(XPLMDataRef, const std::uint8_t*, int, int) override {}
    XPLMCommandRef find_command(const char*) override { return nullptr; }
    void register_handler(XPLMCommandRef, XPLMCommandCallback_f, int, void*) override {}
    void unregister_handler(XPLMCommandRef, XPLMCommandCallback_f, int, void*) override {}
    void command_begin(XPLMCommandRef) override {}
    void command_end(XPLMCommandRef) override {}
    void command_once(XPLMCommandRef) override {}
    float elapsed_time() override { return 0.0f; }
    int cycle_number() override { return 0; }
};

NoSimulator NO_SIMULATOR;
// Not owned: whoever installs an object keeps it alive and puts the earlier one back.
RecordsSdk* INSTALLED = nullptr;

} // namespace

RecordsSdk& records_sdk() {
    // INSTALLED is a plain pointer without a lock, so its use is tied to the main thread.
    kolv::assert_main_thread();
    return INSTALLED != nullptr ? *INSTALLED : NO_SIMULATOR;
}

RecordsSdk* install_records_sdk(RecordsSdk* sdk) {
    // The old pointer goes back to the caller, which lets RecordsSdkScope nest and restore in
    // reverse order.
    return std::exchange(INSTALLED, sdk);
}

} // namespace twk
