// Values and commands through the SDK; linked only where the SDK's symbols exist.
#include "kolv/src/sim/values.h"

#include "xplm/xplm.h"

#include <cstddef>
#include <type_traits>

namespace kolv::sim {

// These handles pass between the interface and the SDK unconverted, so the types have to be
// identical.
static_assert(std::is_same_v<DataRef, XPLMDataRef> && std::is_same_v<CommandRef, XPLMCommandRef>);
static_assert(std::is_same_v<PluginId, XPLMPluginID> && NO_PLUGIN == XPLM_NO_PLUGIN_ID &&
              SIMULATOR_PLUGIN == XPLM_PLUGIN_XPLANE);
// The type constants are bits of a mask. dataref_types returns the SDK's mask as it is, so a
// caller testing it with these constants needs the same bits.
static_assert(TYPE_UNKNOWN == xplmType_Unknown && TYPE_INT == xplmType_Int &&
              TYPE_FLOAT == xplmType_Float && TYPE_DOUBLE == xplmType_Double &&
              TYPE_FLOAT_ARRAY == xplmType_FloatArray && TYPE_INT_ARRAY == xplmType_IntArray &&
              TYPE_DATA == xplmType_Data);
// The SDK passes the phase straight to the registered callback, which compares it with these
// constants; no code in between translates it.
static_assert(COMMAND_BEGIN == xplm_CommandBegin && COMMAND_CONTINUE == xplm_CommandContinue &&
              COMMAND_END == xplm_CommandEnd);
static_assert(std::is_same_v<CommandCallback, XPLMCommandCallback_f>);
// The info function from registry_calls makes the SDK write directly into a DatarefInfo. Size and
// field offsets must therefore match the SDK's struct, or the fields would be read from the wrong
// places.
static_assert(sizeof(DatarefInfo) == sizeof(XPLMDataRefInfo_t) &&
              offsetof(DatarefInfo, name) == offsetof(XPLMDataRefInfo_t, name) &&
              offsetof(DatarefInfo, type) == offsetof(XPLMDataRefInfo_t, type) &&
              offsetof(DatarefInfo, writable) == offsetof(XPLMDataRefInfo_t, writable) &&
              offsetof(DatarefInfo, owner) == offsetof(XPLMDataRefInfo_t, owner));
static_assert(MSG_PLANE_CRASHED == XPLM_MSG_PLANE_CRASHED &&
              MSG_PLANE_LOADED == XPLM_MSG_PLANE_LOADED &&
              MSG_LIVERY_LOADED == XPLM_MSG_LIVERY_LOADED &&
              MSG_ENTERED_VR == XPLM_MSG_ENTERED_VR && MSG_EXITING_VR == XPLM_MSG_EXITING_VR &&
              MSG_DATAREFS_ADDED == XPLM_MSG_DATAREFS_ADDED);

namespace {

class XplmValues final : public Values {
public:
    // Gives null when no dataref has this name, so the result needs a check before it is used.
    DataRef find_dataref(const char* name) override { return XPLMFindDataRef(name); }
    // Several bits can be set at once, since one dataref may offer its value as more than one
    // type; test with a bitwise and, not with equality.
    int dataref_types(DataRef ref) override { return XPLMGetDataRefTypes(ref); }
    bool can_write(DataRef ref) override { return XPLMCanWriteDataRef(ref) != 0; }
    bool is_good(DataRef ref) override { return XPLMIsDataRefGood(ref) != 0; }
    int get_int(DataRef ref) override { return XPLMGetDatai(ref); }
    float get_float(DataRef ref) override { return XPLMGetDataf(ref); }
    double get_double(DataRef ref) override { return XPLMGetDatad(ref); }
    // Returns how many elements were copied, which can be fewer than max when the array ends
    // first; elements of out beyond that count are not filled. The int and byte reads below work
    // the same way.
    int get_floats(DataRef ref, float* out, int offset, int max) override {
        return XPLMGetDatavf(ref, out, offset, max);
    }
    int get_ints(DataRef ref, std::int32_t* out, int offset, int max) override {
        return XPLMGetDatavi(ref, out, offset, max);
    }
    int get_bytes(DataRef ref, std::uint8_t* out, int offset, int max) override {
        return XPLMGetDatab(ref, out, offset, max);
    }
    void set_int(DataRef ref, int value) override { XPLMSetDatai(ref, value); }
    void set_float(DataRef ref, float value) override { XPLMSetDataf(ref, value); }
    void set_double(DataRef ref, double value) override { XPLMSetDatad(ref, value); }
    // The SDK's array writes take non-const buffers but only read them.
    void set_floats(DataRef ref, const float* values, int offset, int count) override {
        XPLMSetDatavf(ref, const_cast<float*>(values), offset, count);
    }
    void set_ints(DataRef ref, const std::int32_t* values, int offset, int count) override {
        XPLMSetDatavi(ref, const_cast<std::int32_t*>(values), offset, count);
    }
    void set_bytes(DataRef ref, const std::uint8_t* values, int offset, int count) override {
        XPLMSetDatab(ref, const_cast<std::uint8_t*>(values), offset, count);
    }
    CommandRef find_command(const char* name) override { return XPLMFindCommand(name); }
    // The SDK identifies a registration by all four arguments together, so unregister_handler must
    // get the same command, handler, before and refcon to remove it.
    void register_handler(CommandRef command, CommandCallback handler, int before,
                          void* refcon) override {
        XPLMRegisterCommandHandler(command, handler, before, refcon);
    }
    void unregister_handler(CommandRef command, CommandCallback handler, int before,
                            void* refcon) override {
        XPLMUnregisterCommandHandler(command, handler, before, refcon);
    }
    // Holds the command down until command_end, so each begin needs its matching end. command_once
    // does both at once.
    void command_begin(CommandRef command) override { XPLMCommandBegin(command); }
    void command_end(CommandRef command) override { XPLMCommandEnd(command); }
    void command_once(CommandRef command) override { XPLMCommandOnce(command); }
    // Looks the registry functions up by name at run time, because a host may lack them; linking
    // to them directly could keep the plugin from loading there.
    std::optional<RegistryCalls> registry_calls() override {
        RegistryCalls calls;
        calls.count = reinterpret_cast<int (*)()>(XPLMFindSymbol("XPLMCountDataRefs"));
        // The DataRef pointer in this signature fits the SDK's function because the assertion
        // above proves both handle types equal.
        calls.by_index = reinterpret_cast<void (*)(int, int, DataRef*)>(
            XPLMFindSymbol("XPLMGetDataRefsByIndex"));
        calls.info =
            reinterpret_cast<void (*)(DataRef, DatarefInfo*)>(XPLMFindSymbol("XPLMGetDataRefInfo"));
        // All three or none: a caller that gets a value may call each pointer without testing it.
        if (!calls.count || !calls.by_index || !calls.info)
            return std::nullopt;
        return calls;
    }
    float elapsed_time() override { return XPLMGetElapsedTime(); }
    int cycle_number() override { return XPLMGetCycleNumber(); }
};

} // namespace

Values& xplm_values() {
    static XplmValues v;
    return v;
}

} // namespace kolv::sim
