// The SDK's C functions (all but menus, windows and graphics), each forwarding to the current Host.
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/flight_loops.h"
#include "xphost/src/sim/library.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/world.h"

#include <cstring>
#include <string>

using xphost::Host;
using xphost::with_host;

namespace {
// The C functions are given no buffer length, so the size is fixed by agreement: a caller's buffer
// must have room for PATH_BUFFER_SIZE characters.
void copy_path(char* out, const std::string& text) {
    xphost::copy_to_buffer(out, text, xphost::PATH_BUFFER_SIZE);
}

// A string_view must not be built from a null pointer, so a null name from a plug-in is treated as
// an empty one. The view does not copy the text and is valid only while the caller's string is.
std::string_view text_or_empty(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}
} // namespace

// ---- Data access ----

XPLM_API XPLMDataRef XPLMFindDataRef(const char* name) {
    // The first argument is the fallback result. Its type is spelled out because a bare nullptr
    // would be deduced as std::nullptr_t and not as the handle type.
    return with_host<XPLMDataRef>(nullptr,
                                  [&](Host& h) { return h.datarefs().find(text_or_empty(name)); });
}
XPLM_API int XPLMCanWriteDataRef(XPLMDataRef ref) {
    // The C interface has no bool, so the answer is converted to an int of 0 or 1, the same type
    // as the fallback.
    return with_host(0, [&](Host& h) { return int(h.datarefs().can_write(ref)); });
}
XPLM_API int XPLMIsDataRefGood(XPLMDataRef ref) {
    return with_host(0, [&](Host& h) { return int(h.datarefs().is_good(ref)); });
}
XPLM_API XPLMDataTypeID XPLMGetDataRefTypes(XPLMDataRef ref) {
    return with_host(0, [&](Host& h) { return h.datarefs().types(ref); });
}
XPLM_API int XPLMGetDatai(XPLMDataRef ref) {
    return with_host(0, [&](Host& h) { return h.datarefs().get_datai(ref); });
}
XPLM_API void XPLMSetDatai(XPLMDataRef ref, int value) {
    with_host([&](Host& h) { h.datarefs().set_datai(ref, value); });
}
XPLM_API float XPLMGetDataf(XPLMDataRef ref) {
    // The fallback is written 0.0f so that the deduced result type is float; a plain 0 would stand
    // for an int.
    return with_host(0.0f, [&](Host& h) { return h.datarefs().get_dataf(ref); });
}
XPLM_API void XPLMSetDataf(XPLMDataRef ref, float value) {
    with_host([&](Host& h) { h.datarefs().set_dataf(ref, value); });
}
XPLM_API double XPLMGetDatad(XPLMDataRef ref) {
    return with_host(0.0, [&](Host& h) { return h.datarefs().get_datad(ref); });
}
XPLM_API void XPLMSetDatad(XPLMDataRef ref, double value) {
    with_host([&](Host& h) { h.datarefs().set_datad(ref, value); });
}
XPLM_API int XPLMGetDatavi(XPLMDataRef ref, int* out, int offset, int max) {
    // The pointer, offset and limit are passed on unchecked; how a null `out` or an offset past
    // the end is handled is decided by the datarefs object alone.
    return with_host(0, [&](Host& h) { return h.datarefs().get_datavi(ref, out, offset, max); });
}
XPLM_API void XPLMSetDatavi(XPLMDataRef ref, int* in, int offset, int count) {
    with_host([&](Host& h) { h.datarefs().set_datavi(ref, in, offset, count); });
}
XPLM_API int XPLMGetDatavf(XPLMDataRef ref, float* out, int offset, int max) {
    return with_host(0, [&](Host& h) { return h.datarefs().get_datavf(ref, out, offset, max); });
}
XPLM_API void XPLMSetDatavf(XPLMDataRef ref, float* in, int offset, int count) {
    with_host([&](Host& h) { h.datarefs().set_datavf(ref, in, offset, count); });
}
XPLM_API int XPLMGetDatab(XPLMDataRef ref, void* out, int offset, int max) {
    // The byte form takes a void pointer, so unlike the int and float arrays the compiler cannot
    // notice a buffer of the wrong element type.
    return with_host(0, [&](Host& h) { return h.datarefs().get_datab(ref, out, offset, max); });
}
XPLM_API void XPLMSetDatab(XPLMDataRef ref, void* in, int offset, int count) {
    with_host([&](Host& h) { h.datarefs().set_datab(ref, in, offset, count); });
}
XPLM_API XPLMDataRef XPLMRegisterDataAccessor(
    const char* name, XPLMDataTypeID type, int writable, XPLMGetDatai_f ri, XPLMSetDatai_f wi,
    XPLMGetDataf_f rf, XPLMSetDataf_f wf, XPLMGetDatad_f rd, XPLMSetDatad_f wd, XPLMGetDatavi_f rvi,
    XPLMSetDatavi_f wvi, XPLMGetDatavf_f rvf, XPLMSetDatavf_f wvf, XPLMGetDatab_f rb,
    XPLMSetDatab_f wb, void* read_refcon, void* write_refcon) {
    return with_host<XPLMDataRef>(nullptr, [&](Host& h) {
        // The callbacks come in pairs, reader before writer, for int, float, double, int array,
        // float array and bytes. Their order must match the declaration. The two refcons at the
        // end are both void pointers, so swapping them would compile and give each callback the
        // other's data.
        return h.datarefs().register_accessor(name, type, writable, ri, wi, rf, wf, rd, wd, rvi,
                                              wvi, rvf, wvf, rb, wb, read_refcon, write_refcon);
    });
}
XPLM_API void XPLMUnregisterDataAccessor(XPLMDataRef ref) {
    with_host([&](Host& h) { h.datarefs().unregister(ref); });
}

// ---- Commands ----

XPLM_API XPLMCommandRef XPLMFindCommand(const char* name) {
    return with_host<XPLMCommandRef>(
        nullptr, [&](Host& h) { return h.commands().find(text_or_empty(name)); });
}
XPLM_API XPLMCommandRef XPLMCreateCommand(const char* name, const char* description) {
    return with_host<XPLMCommandRef>(nullptr, [&](Host& h) {
        // Both texts are copied into strings before being handed over, where a lookup by name
        // passes only a view. A null name or description becomes an empty string.
        return h.commands().create(std::string(text_or_empty(name)),
                                   std::string(text_or_empty(description)));
    });
}
XPLM_API void XPLMCommandBegin(XPLMCommandRef ref) {
    // Begin and end are forwarded as separate calls, so the plug-in itself decides how long the
    // command is held between them.
    with_host([&](Host& h) { h.commands().begin(ref); });
}
XPLM_API void XPLMCommandEnd(XPLMCommandRef ref) {
    with_host([&](Host& h) { h.commands().end(ref); });
}
XPLM_API void XPLMCommandOnce(XPLMCommandRef ref) {
    with_host([&](Host& h) { h.commands().once(ref); });
}
XPLM_API void XPLMRegisterCommandHandler(XPLMCommandRef ref, XPLMCommandCallback_f handler,
                                         int before, void* refcon) {
    with_host([&](Host& h) { h.commands().register_handler(ref, handler, before, refcon); });
}
XPLM_API void XPLMUnregisterCommandHandler(XPLMCommandRef ref, XPLMCommandCallback_f handler,
                                           int before, void* refcon) {
    // The same four values as for registering are passed on, so one function registered with
    // different refcons or phases can be told apart.
    with_host([&](Host& h) { h.commands().unregister_handler(ref, handler, before, refcon); });
}

// ---- Utilities ----

XPLM_API void XPLMGetSystemPath(char* out) {
    // The path goes through copy_path, so the plug-in receives its own copy and the host's string
    // is never exposed.
    with_host([&](Host& h) { copy_path(out, h.world().system_path()); });
}
XPLM_API void XPLMGetPrefsPath(char* out) {
    with_host([&](Host& h) { copy_path(out, h.world().prefs_path()); });
}
XPLM_API const char* XPLMGetDirectorySeparator(void) {
    // The array is static because the caller gets a pointer to it, which must stay valid after the
    // return. The added zero turns the single character into a C string.
    static constexpr char SEPARATOR[] = {xphost::NATIVE_SEPARATOR, '\0'};
    return SEPARATOR;
}
// The one call plug-ins make from their own threads too: the log takes lines from anywhere.
XPLM_API void XPLMDebugString(const char* text) {
    // The current host is looked up directly here and not through with_host. If there is none, the
    // text is dropped.
    if (Host* h = Host::current())
        h->debug_string(text_or_empty(text));
}
XPLM_API void XPLMGetVersions(int* xplane, int* xplm, XPLMHostApplicationID* host_id) {
    // The three results go back through pointers, which are forwarded as given; nothing here tests
    // them for null.
    with_host([&](Host& h) { h.get_versions(xplane, xplm, host_id); });
}

// ---- Processing ----

XPLM_API float XPLMGetElapsedTime(void) {
    return with_host(0.0f, [](Host& h) { return h.elapsed_time(); });
}
XPLM_API int XPLMGetCycleNumber(void) {
    return with_host(0, [](Host& h) { return h.cycle_number(); });
}
XPLM_API XPLMFlightLoopID XPLMCreateFlightLoop(XPLMCreateFlightLoop_t* params) {
    // The parameter structure is passed on by pointer and not examined here, so reading its fields
    // is left entirely to the flight loops object.
    return with_host<XPLMFlightLoopID>(nullptr,
                                       [&](Host& h) { return h.flight_loops().create(params); });
}
XPLM_API void XPLMDestroyFlightLoop(XPLMFlightLoopID id) {
    with_host([&](Host& h) { h.flight_loops().destroy(id); });
}
XPLM_API void XPLMScheduleFlightLoop(XPLMFlightLoopID id, float interval, int relative) {
    // `relative` stays an int on its way through, unlike the flags of XPLMEnableFeature, which are
    // reduced to a bool first.
    with_host([&](Host& h) { h.flight_loops().schedule(id, interval, relative); });
}

// ---- Plug-ins ----

XPLM_API XPLMPluginID XPLMGetMyID(void) {
    // The fallback is the SDK's own "no plug-in" value. A plain 0 would be wrong, as 0 is a valid
    // id and belongs to the simulator itself.
    return with_host(XPLM_NO_PLUGIN_ID, [](Host& h) { return h.current_plugin(); });
}
XPLM_API int XPLMCountPlugins(void) {
    return with_host(0, [](Host& h) { return h.plugins().count(); });
}
XPLM_API XPLMPluginID XPLMGetNthPlugin(int index) {
    return with_host(XPLM_NO_PLUGIN_ID, [&](Host& h) { return h.plugins().nth(index); });
}
XPLM_API XPLMPluginID XPLMFindPluginByPath(const char* path) {
    // A null path is searched for as an empty one, as in the lookup by signature below.
    return with_host(XPLM_NO_PLUGIN_ID,
                     [&](Host& h) { return h.plugins().find_by_path(text_or_empty(path)); });
}
XPLM_API XPLMPluginID XPLMFindPluginBySignature(const char* signature) {
    return with_host(XPLM_NO_PLUGIN_ID, [&](Host& h) {
        return h.plugins().find_by_signature(text_or_empty(signature));
    });
}
XPLM_API void XPLMGetPluginInfo(XPLMPluginID id, char* name, char* path, char* signature,
                                char* description) {
    // Four text buffers arrive without any lengths, so they must already be large enough for what
    // get_info writes.
    with_host([&](Host& h) { h.plugins().get_info(id, name, path, signature, description); });
}
XPLM_API int XPLMIsPluginEnabled(XPLMPluginID id) {
    return with_host(0, [&](Host& h) { return int(h.plugins().is_enabled(id)); });
}
XPLM_API int XPLMEnablePlugin(XPLMPluginID id) {
    // The caller learns the outcome as 0 or 1; disabling, in contrast, returns nothing.
    return with_host(0, [&](Host& h) { return int(h.plugins().enable(id)); });
}
XPLM_API void XPLMDisablePlugin(XPLMPluginID id) {
    with_host([&](Host& h) { h.plugins().disable(id); });
}
XPLM_API void XPLMReloadPlugins(void) {
    with_host([](Host& h) { h.plugins().request_reload(); });
}
XPLM_API void XPLMSendMessageToPlugin(XPLMPluginID id, int message, void* param) {
    // `param` is an untyped pointer whose meaning depends on the message. It is handed over as it
    // is, neither copied nor freed here.
    with_host([&](Host& h) { h.plugins().send_message(id, message, param); });
}
XPLM_API int XPLMHasFeature(const char* name) {
    return with_host(0, [&](Host& h) { return int(h.plugins().has_feature(text_or_empty(name))); });
}
XPLM_API int XPLMIsFeatureEnabled(const char* name) {
    return with_host(
        0, [&](Host& h) { return int(h.plugins().is_feature_enabled(text_or_empty(name))); });
}
XPLM_API void XPLMEnableFeature(const char* name, int enable) {
    // Any value but 0 switches the feature on, so 1, 2 and -1 all count as enabled.
    with_host([&](Host& h) { h.plugins().enable_feature(text_or_empty(name), enable != 0); });
}

// ---- Planes and scenery ----

XPLM_API void XPLMSetUsersAircraft(const char* path) {
    with_host([&](Host& h) { h.world().set_users_aircraft(text_or_empty(path)); });
}
XPLM_API void XPLMGetNthAircraftModel(int index, char* file_name, char* path) {
    // As with the plug-in information, both buffers come without a length and are passed straight
    // on.
    with_host([&](Host& h) { h.world().get_aircraft_model(index, file_name, path); });
}
XPLM_API void XPLMReloadScenery(void) {
    with_host([](Host& h) { h.world().reload_scenery(); });
}
