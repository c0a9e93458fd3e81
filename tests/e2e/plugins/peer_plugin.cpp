// A plug-in beside Tarnwick in the end-to-end worlds: an array long enough to scroll, arrays longer
// than a record reads unwatched, and a dataref that two commands withdraw and publish again, as
// an aircraft's plug-in does when it is unloaded and loaded.
#include "xplm/xplm.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Passed by address as the refcon of both accessor callbacks, so one read and one write function
// serve every array here. The instances are globals, which keeps that address valid for as long as
// an accessor is registered.
struct FloatArray {
    std::vector<float> values;
};

FloatArray SCROLLED;
FloatArray LONG_ARRAY;
FloatArray PREFIX_ARRAY;
float VANISHING = 42.5f;
XPLMDataRef ARRAYS[3] = {};
// Null exactly while the dataref is withdrawn; publishing and withdrawing both test it, so
// repeating either command changes nothing.
XPLMDataRef VANISHING_REF = nullptr;
XPLMCommandRef WITHDRAW = nullptr;
XPLMCommandRef PUBLISH = nullptr;

int read_floats(void* refcon, float* out, int offset, int max) {
    const auto& values = static_cast<FloatArray*>(refcon)->values;
    const int size = static_cast<int>(values.size());
    // A null buffer is the SDK's way of asking for the length, so offset and max are ignored here.
    if (!out)
        return size;
    if (offset < 0 || offset >= size || max <= 0)
        return 0;
    // Clips the read to what is left: with 16 values, offset 10 and max 20 copy 6.
    const int n = std::min(max, size - offset);
    std::copy_n(values.begin() + offset, n, out);
    return n;
}

void write_floats(void* refcon, float* in, int offset, int count) {
    auto& values = static_cast<FloatArray*>(refcon)->values;
    const int size = static_cast<int>(values.size());
    if (!in || offset < 0 || offset >= size || count <= 0)
        return;
    // Writes are clipped in the same way and never resize the array: 16 values, offset 14 and
    // count 5 store only 2.
    std::copy_n(in, std::min(count, size - offset), values.begin() + offset);
}

float read_vanishing(void*) {
    return VANISHING;
}
void write_vanishing(void*, float value) {
    VANISHING = value;
}

XPLMDataRef register_array(const char* name, FloatArray& array, int writable) {
    return XPLMRegisterDataAccessor(name, xplmType_FloatArray, writable, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, read_floats,
                                    write_floats, nullptr, nullptr, &array, &array);
}

void publish_vanishing() {
    if (VANISHING_REF)
        return;
    VANISHING_REF = XPLMRegisterDataAccessor(
        "twk_e2e/vanishing", xplmType_Float, 1, nullptr, nullptr, read_vanishing, write_vanishing,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Only the accessor goes away. VANISHING keeps its value, so publishing again shows the last one
// written, or 42.5 if there was none.
void withdraw_vanishing() {
    if (VANISHING_REF)
        XPLMUnregisterDataAccessor(VANISHING_REF);
    VANISHING_REF = nullptr;
}

int on_withdraw(XPLMCommandRef, XPLMCommandPhase phase, void*) {
    // The SDK also calls handlers for the continue and end phases; acting on begin alone gives one
    // withdrawal per press.
    if (phase == xplm_CommandBegin) {
        withdraw_vanishing();
        XPLMDebugString("Peer: withdrawn\n");
    }
    return 0;
}

int on_publish(XPLMCommandRef, XPLMCommandPhase phase, void*) {
    if (phase == xplm_CommandBegin) {
        publish_vanishing();
        XPLMDebugString("Peer: published\n");
    }
    return 0;
}

} // namespace

PLUGIN_API int XPluginStart(char* name, char* signature, char* description) {
    std::strcpy(name, "Peer");
    std::strcpy(signature, "com.hollin.tarnwick.e2e_peer");
    std::strcpy(description, "Datarefs for the end-to-end tests.");
    // Arrays are filled before they are registered, so the first read already sees full length and
    // contents. This one runs from 0 to 3.75 in steps of 0.25.
    SCROLLED.values.resize(16);
    for (std::size_t i = 0; i < SCROLLED.values.size(); ++i)
        SCROLLED.values[i] = 0.25f * static_cast<float>(i);
    LONG_ARRAY.values.resize(10000);
    for (std::size_t i = 0; i < LONG_ARRAY.values.size(); ++i)
        LONG_ARRAY.values[i] = static_cast<float>(i);
    // New elements are value-initialised, so all 4096 read as 0.
    PREFIX_ARRAY.values.resize(4096);
    ARRAYS[0] = register_array("twk_e2e/scrolled_array", SCROLLED, 1);
    ARRAYS[1] = register_array("twk_e2e/long_array", LONG_ARRAY, 0);
    ARRAYS[2] = register_array("twk_e2e/prefix_array", PREFIX_ARRAY, 0);
    publish_vanishing();
    WITHDRAW = XPLMCreateCommand("twk_e2e/withdraw", "Withdraws twk_e2e/vanishing");
    PUBLISH = XPLMCreateCommand("twk_e2e/publish", "Publishes twk_e2e/vanishing again");
    XPLMRegisterCommandHandler(WITHDRAW, on_withdraw, 1, nullptr);
    XPLMRegisterCommandHandler(PUBLISH, on_publish, 1, nullptr);
    return 1;
}

PLUGIN_API void XPluginStop(void) {
    // Unregistering has to repeat the callback, before flag and refcon used at registration, or
    // the SDK finds no match.
    XPLMUnregisterCommandHandler(WITHDRAW, on_withdraw, 1, nullptr);
    XPLMUnregisterCommandHandler(PUBLISH, on_publish, 1, nullptr);
    for (XPLMDataRef& ref : ARRAYS) {
        XPLMUnregisterDataAccessor(ref);
        ref = nullptr;
    }
    // Does nothing if a command has already withdrawn the dataref.
    withdraw_vanishing();
}

PLUGIN_API int XPluginEnable(void) {
    return 1;
}
PLUGIN_API void XPluginDisable(void) {}
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int, void*) {}
