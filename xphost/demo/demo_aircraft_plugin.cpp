// A demo plug-in whose own datarefs and command only a scan of its binary finds.
#include "xplm/xplm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Gives a host something to exercise: a plug-in that publishes five datarefs and one command over
// a small block of global state. XPluginStart registers the accessors and the command handler,
// after which the host drives everything through those callbacks; writes to the tanks and the
// name, and runs of the command, change STATE, and later reads see it. The handles are kept in
// globals because XPluginStop needs them to undo the registrations. Starting values come from the
// member initialisers and are not restored when the plug-in stops.
struct DemoState {
    float tank_levels[4] = {120.0f, 120.0f, 40.0f, 40.0f};
    char config_name[32] = "demo config";
    int beacon_cycles = 0;
};

DemoState STATE;
XPLMDataRef REFS[5] = {};
XPLMCommandRef CYCLE_BEACON = nullptr;

// Turns the clock into a sawtooth from 0 up to but not including 1, repeating every 1.5 seconds:
// at 2.25 seconds the remainder is 0.75 and the result 0.5.
float read_beacon_phase(void*) {
    return std::fmod(XPLMGetElapsedTime(), 1.5f) / 1.5f;
}

int read_tank_levels(void*, float* out, int offset, int max) {
    constexpr int size = 4;
    if (!out)
        return size;
    if (offset < 0 || offset >= size || max <= 0)
        return 0;
    // Clips the request to what is left after offset: offset 2 with max 10 gives min(10, 2), so
    // two values are copied and 2 is returned.
    const int n = std::min(max, size - offset);
    std::copy_n(STATE.tank_levels + offset, n, out);
    return n;
}

void write_tank_levels(void*, float* in, int offset, int count) {
    if (!in || offset < 0 || offset >= 4 || count <= 0)
        return;
    // The array never grows, so the tail of a long write is dropped: three values at offset 3
    // change only the last tank.
    std::copy_n(in, std::min(count, 4 - offset), STATE.tank_levels + offset);
}

int read_config_name(void*, void* out, int offset, int max) {
    constexpr int size = sizeof STATE.config_name;
    // The length reported is the whole 32-byte buffer, not the length of the text in it.
    if (!out)
        return size;
    if (offset < 0 || offset >= size || max <= 0)
        return 0;
    const int n = std::min(max, size - offset);
    std::memcpy(out, STATE.config_name + offset, static_cast<size_t>(n));
    return n;
}

void write_config_name(void*, void* in, int offset, int count) {
    constexpr int size = sizeof STATE.config_name;
    if (!in || offset < 0 || offset >= size || count <= 0)
        return;
    std::memcpy(STATE.config_name + offset, in,
                static_cast<size_t>(std::min(count, size - offset)));
    // A write may fill the buffer to its end, so the last byte is put back to zero and at most 31
    // characters of text survive.
    STATE.config_name[size - 1] = '\0';
}

int read_engine_count(void*) {
    return 2;
}
float read_engine_count_f(void*) {
    return 2.0f;
}
double read_engine_count_d(void*) {
    return 2.0;
}
int read_beacon_cycles(void*) {
    return STATE.beacon_cycles;
}

int cycle_beacon(XPLMCommandRef, XPLMCommandPhase phase, void*) {
    // Only the begin phase counts, so holding the command down for many frames still adds one.
    if (phase == xplm_CommandBegin)
        ++STATE.beacon_cycles;
    // Returning 1 lets the command go on to the simulator and to later handlers; 0 would end it
    // here.
    return 1;
}

} // namespace

PLUGIN_API int XPluginStart(char* name, char* signature, char* description) {
    std::strcpy(name, "Demo aircraft systems");
    std::strcpy(signature, "com.hollin.xphost.demo_aircraft");
    std::strcpy(description, "Publishes the demo aircraft's own datarefs and command.");
    REFS[0] =
        XPLMRegisterDataAccessor("demo/aircraft/beacon_phase", xplmType_Float, 0, nullptr, nullptr,
                                 read_beacon_phase, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    REFS[1] = XPLMRegisterDataAccessor("demo/aircraft/tank_levels", xplmType_FloatArray, 1, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, read_tank_levels, write_tank_levels, nullptr,
                                       nullptr, nullptr, nullptr);
    REFS[2] =
        XPLMRegisterDataAccessor("demo/aircraft/config_name", xplmType_Data, 1, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, read_config_name, write_config_name, nullptr, nullptr);
    // One dataref offered as three types needs a reader for each type bit, and all three have to
    // report the same value.
    REFS[3] = XPLMRegisterDataAccessor(
        "demo/aircraft/engine_count", xplmType_Int | xplmType_Float | xplmType_Double, 0,
        read_engine_count, nullptr, read_engine_count_f, nullptr, read_engine_count_d, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    REFS[4] =
        XPLMRegisterDataAccessor("demo/aircraft/beacon_cycles", xplmType_Int, 0, read_beacon_cycles,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CYCLE_BEACON = XPLMCreateCommand("demo/aircraft/cycle_beacon", "Cycles the demo beacon");
    XPLMRegisterCommandHandler(CYCLE_BEACON, cycle_beacon, 1, nullptr);
    XPLMDebugString("Demo aircraft systems: started\n");
    return 1;
}

PLUGIN_API void XPluginStop(void) {
    // The callback, the before flag and the refcon must equal those used at registration, since
    // they identify the handler to remove.
    XPLMUnregisterCommandHandler(CYCLE_BEACON, cycle_beacon, 1, nullptr);
    for (XPLMDataRef& ref : REFS) {
        XPLMUnregisterDataAccessor(ref);
        ref = nullptr;
    }
}

PLUGIN_API int XPluginEnable(void) {
    return 1;
}
PLUGIN_API void XPluginDisable(void) {}
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int, void*) {}
