// Records' simulator calls made through the SDK; linked only where the SDK's symbols exist.
#include "twkcommon/src/search/records_sdk.h"

namespace twk {

namespace {

// Passes the record code's calls on to the simulator one for one, so that code written against
// RecordsSdk can be linked without the SDK's symbols. The class holds no state: handles, values
// and registrations live in the host, and arguments and results go through as they are, except
// that int answers become bool and array writes cast const away. The single object behind
// xplm_records_sdk() serves its callers.
class XplmRecordsSdk final : public RecordsSdk {
public:
    XPLMDataRef find_dataref(const char* name) override { return XPLMFindDataRef(name); }
    int dataref_types(XPLMDataRef ref) override { return XPLMGetDataRefTypes(ref); }
    bool can_write(XPLMDataRef ref) override { return XPLMCanWriteDataRef(ref) != 0; }
    bool is_good(XPLMDataRef ref) override { return XPLMIsDataRefGood(ref) != 0; }
    int get_int(XPLMDataRef ref) override { return XPLMGetDatai(ref); }
    float get_float(XPLMDataRef ref) override { return XPLMGetDataf(ref); }
    double get_double(XPLMDataRef ref) override { return XPLMGetDatad(ref); }
    // The result is the number of elements copied, which falls short of max at the array's end:
    // offset 8 and max 4 on ten floats give 2. With a null out the SDK copies nothing and returns
    // the array's length.
    int get_floats(XPLMDataRef ref, float* out, int offset, int max) override {
        return XPLMGetDatavf(ref, out, offset, max);
    }
    int get_ints(XPLMDataRef ref, std::int32_t* out, int offset, int max) override {
        return XPLMGetDatavi(ref, out, offset, max);
    }
    int get_bytes(XPLMDataRef ref, std::uint8_t* out, int offset, int max) override {
        return XPLMGetDatab(ref, out, offset, max);
    }
    void set_int(XPLMDataRef ref, int value) override { XPLMSetDatai(ref, value); }
    void set_float(XPLMDataRef ref, float value) override { XPLMSetDataf(ref, value); }
    void set_double(XPLMDataRef ref, double value) override { XPLMSetDatad(ref, value); }
    // The SDK's array writes take non-const buffers but only read them.
    void set_floats(XPLMDataRef ref, const float* values, int offset, int count) override {
        XPLMSetDatavf(ref, const_cast<float*>(values), offset, count);
    }
    void set_ints(XPLMDataRef ref, const std::int32_t* values, int offset, int count) override {
        XPLMSetDatavi(ref, const_cast<std::int32_t*>(values), offset, count);
    }
    void set_bytes(XPLMDataRef ref, const std::uint8_t* values, int offset, int count) override {
        XPLMSetDatab(ref, const_cast<std::uint8_t*>(values), offset, count);
    }
    XPLMCommandRef find_command(const char* name) override { return XPLMFindCommand(name); }
    void register_handler(XPLMCommandRef command, XPLMCommandCallback_f handler, int before,
                          void* refcon) override {
        XPLMRegisterCommandHandler(command, handler, before, refcon);
    }
    // The SDK finds a registration by all four values, so they must be the ones given to
    // register_handler.
    void unregister_handler(XPLMCommandRef command, XPLMCommandCallback_f handler, int before,
                            void* refcon) override {
        XPLMUnregisterCommandHandler(command, handler, before, refcon);
    }
    // A begin needs its command_end, or the command stays held down; command_once does both.
    void command_begin(XPLMCommandRef command) override { XPLMCommandBegin(command); }
    void command_end(XPLMCommandRef command) override { XPLMCommandEnd(command); }
    void command_once(XPLMCommandRef command) override { XPLMCommandOnce(command); }
    float elapsed_time() override { return XPLMGetElapsedTime(); }
    int cycle_number() override { return XPLMGetCycleNumber(); }
};

} // namespace

// Built on the first call and the same object from then on, so callers may keep the reference
// while the library is loaded.
RecordsSdk& xplm_records_sdk() {
    static XplmRecordsSdk sdk;
    return sdk;
}

} // namespace twk
