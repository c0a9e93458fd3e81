// The rest of the SDK's C functions the host simulates (camera, shared data, dataref lists, draw
// callbacks, the old window and text calls, keys, coordinates, planes, legacy flight loops,
// utilities), each forwarding to the current Host.
#include "xphost/src/desktop/desktop_windows.h"
#include "xphost/src/desktop/drawing.h"
#include "xphost/src/desktop/keyboard.h"
#include "xphost/src/desktop/legacy_display.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/flight_loops.h"
#include "xphost/src/sim/navigation.h"
#include "xphost/src/sim/planes.h"
#include "xphost/src/sim/plugins.h"
#include "xphost/src/sim/registry.h"
#include "xphost/src/sim/shared_data.h"
#include "xphost/src/sim/utilities.h"

#include <cstring>
#include <string_view>

using namespace xphost;

namespace {
// Building a string_view from a null pointer is undefined behaviour, so null becomes an empty
// view. The view copies nothing and lasts only as long as the plug-in's text; a callee that keeps
// the name has to copy it, as SharedData::share does.
std::string_view text_or_empty(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}

} // namespace

// ---- Camera ----

XPLM_API void XPLMControlCamera(XPLMCameraControlDuration duration, XPLMCameraControl_f callback,
                                void* refcon) {
    with_host([&](Host& h) { h.camera().control(duration, callback, refcon); });
}
// release() is told nothing about who asks, so the call cannot say whose control is to end.
XPLM_API void XPLMDontControlCamera(void) {
    with_host([](Host& h) { h.camera().release(); });
}
XPLM_API int XPLMIsCameraBeingControlled(XPLMCameraControlDuration* duration) {
    // The first argument of with_host is the answer for the case without a Host, so the camera
    // then counts as uncontrolled and duration is left unwritten.
    return with_host(0, [&](Host& h) { return h.camera().is_controlled(duration); });
}
XPLM_API void XPLMReadCameraPosition(XPLMCameraPosition_t* position) {
    with_host([&](Host& h) { h.camera().read_position(position); });
}

// ---- Shared data and the list of datarefs ----

XPLM_API int XPLMShareData(const char* name, XPLMDataTypeID type, XPLMDataChanged_f callback,
                           void* refcon) {
    // A null name arrives as an empty one, which share() refuses with 0. The fallback is 0 too, so
    // a plug-in cannot tell a refusal from a missing Host.
    return with_host(0, [&](Host& h) {
        return h.shared_data().share(text_or_empty(name), type, callback, refcon);
    });
}
// Callback and refcon together identify the registration, so a plug-in has to pass the same pair
// it shared with.
XPLM_API int XPLMUnshareData(const char* name, XPLMDataTypeID type, XPLMDataChanged_f callback,
                             void* refcon) {
    return with_host(0, [&](Host& h) {
        return h.shared_data().unshare(text_or_empty(name), type, callback, refcon);
    });
}
XPLM_API int XPLMCountDataRefs(void) {
    return with_host(0, [](Host& h) { return h.datarefs().count(); });
}
// The caller provides room for count references; offset and count go on as given, with no
// comparison to XPLMCountDataRefs here.
XPLM_API void XPLMGetDataRefsByIndex(int offset, int count, XPLMDataRef* out) {
    with_host([&](Host& h) { h.datarefs().refs_by_index(offset, count, out); });
}
XPLM_API void XPLMGetDataRefInfo(XPLMDataRef ref, XPLMDataRefInfo_t* info) {
    with_host([&](Host& h) { h.datarefs().get_info(ref, info); });
}

// ---- Draw callbacks ----

XPLM_API int XPLMRegisterDrawCallback(XPLMDrawCallback_f callback, XPLMDrawingPhase phase,
                                      int before, void* refcon) {
    return with_host(
        0, [&](Host& h) { return h.drawing().register_callback(callback, phase, before, refcon); });
}
// All four values from the registration are passed again, because the callback alone would not
// tell apart two registrations in different phases or with different refcons.
XPLM_API int XPLMUnregisterDrawCallback(XPLMDrawCallback_f callback, XPLMDrawingPhase phase,
                                        int before, void* refcon) {
    return with_host(0, [&](Host& h) {
        return h.drawing().unregister_callback(callback, phase, before, refcon);
    });
}

// ---- The old window call, monitors, OS geometry ----

XPLM_API XPLMWindowID XPLMCreateWindow(int left, int top, int right, int bottom, int visible,
                                       XPLMDrawWindow_f draw, XPLMHandleKey_f key,
                                       XPLMHandleMouseClick_f mouse, void* refcon) {
    // A plain nullptr has the type std::nullptr_t, so the handle type is spelled out for the
    // fallback.
    return with_host<XPLMWindowID>(nullptr, [&](Host& h) {
        return create_legacy_window(h, left, top, right, bottom, visible, draw, key, mouse, refcon);
    });
}
XPLM_API void XPLMGetAllMonitorBoundsGlobal(XPLMReceiveMonitorBoundsGlobal_f callback,
                                            void* refcon) {
    // Global and OS bounds come from the same function, so a plug-in sees the same numbers in
    // both. If the host ever scales its desktop, this call and the next one have to part.
    with_host([&](Host& h) { all_monitor_bounds(h, callback, refcon); });
}
XPLM_API void XPLMGetAllMonitorBoundsOS(XPLMReceiveMonitorBoundsOS_f callback, void* refcon) {
    with_host([&](Host& h) { all_monitor_bounds(h, callback, refcon); });
}
XPLM_API void XPLMGetMouseLocation(int* x, int* y) {
    with_host([&](Host& h) { h.windows().get_mouse_location(x, y); });
}
// The values pass through without conversion to OS pixels, as they do in the setter below, so
// bounds set with one call are in the same units as bounds read with the other.
XPLM_API void XPLMGetWindowGeometryOS(XPLMWindowID id, int* left, int* top, int* right,
                                      int* bottom) {
    with_host([&](Host& h) { h.windows().get_geometry(id, left, top, right, bottom); });
}
XPLM_API void XPLMSetWindowGeometryOS(XPLMWindowID id, int left, int top, int right, int bottom) {
    with_host([&](Host& h) { h.windows().set_geometry(id, left, top, right, bottom); });
}

// ---- Key sniffers and hot keys ----

XPLM_API int XPLMRegisterKeySniffer(XPLMKeySniffer_f callback, int before_windows, void* refcon) {
    return with_host(0, [&](Host& h) {
        return h.keyboard().register_sniffer(callback, before_windows, refcon);
    });
}
XPLM_API int XPLMUnregisterKeySniffer(XPLMKeySniffer_f callback, int before_windows, void* refcon) {
    return with_host(0, [&](Host& h) {
        return h.keyboard().unregister_sniffer(callback, before_windows, refcon);
    });
}
// The returned handle is what the calls below need to query, rebind or remove the hot key. Without
// a Host it is null.
XPLM_API XPLMHotKeyID XPLMRegisterHotKey(char virtual_key, XPLMKeyFlags flags,
                                         const char* description, XPLMHotKey_f callback,
                                         void* refcon) {
    return with_host<XPLMHotKeyID>(nullptr, [&](Host& h) {
        return h.keyboard().register_hot_key(virtual_key, flags, description, callback, refcon);
    });
}
XPLM_API void XPLMUnregisterHotKey(XPLMHotKeyID id) {
    with_host([&](Host& h) { h.keyboard().unregister_hot_key(id); });
}
XPLM_API int XPLMCountHotKeys(void) {
    return with_host(0, [](Host& h) { return h.keyboard().count_hot_keys(); });
}
// Meant for a walk from 0 up to XPLMCountHotKeys() minus 1; the index is not checked here.
XPLM_API XPLMHotKeyID XPLMGetNthHotKey(int index) {
    return with_host<XPLMHotKeyID>(nullptr,
                                   [&](Host& h) { return h.keyboard().nth_hot_key(index); });
}
// No size comes with description, so the caller has to bring a buffer large enough for the text.
// Without a Host none of the outputs are written.
XPLM_API void XPLMGetHotKeyInfo(XPLMHotKeyID id, char* virtual_key, XPLMKeyFlags* flags,
                                char* description, XPLMPluginID* plugin) {
    with_host(
        [&](Host& h) { h.keyboard().hot_key_info(id, virtual_key, flags, description, plugin); });
}
XPLM_API void XPLMSetHotKeyCombination(XPLMHotKeyID id, char virtual_key, XPLMKeyFlags flags) {
    with_host([&](Host& h) { h.keyboard().set_hot_key_combination(id, virtual_key, flags); });
}

// ---- Graphics: text, boxes, textures, coordinates ----

XPLM_API int XPLMGetTexture(XPLMTextureID) {
    // OpenGL reserves texture name 0 and does not hand it out for generated textures, so it cannot
    // be mistaken for a real one.
    return with_host(0, [](Host& h) {
        // The name is written out because __func__ inside a lambda names the lambda's call
        // operator, not the exported function.
        note_neutral(h, "XPLMGetTexture", SIM_TEXTURES);
        return 0;
    });
}
// The braces build the position in the order latitude, longitude, altitude. All three are doubles,
// so a swapped pair would compile and give a wrong point without warning.
XPLM_API void XPLMWorldToLocal(double latitude, double longitude, double altitude, double* x,
                               double* y, double* z) {
    with_host([&](Host& h) { world_to_local(h, {latitude, longitude, altitude}, x, y, z); });
}
// The inverse of XPLMWorldToLocal. A change to one mapping has to be made in the other too, or a
// round trip no longer returns to its start.
XPLM_API void XPLMLocalToWorld(double x, double y, double z, double* latitude, double* longitude,
                               double* altitude) {
    with_host([&](Host& h) { local_to_world(h, {x, y, z}, latitude, longitude, altitude); });
}
// The drawing and font calls from here to XPLMMeasureString use free functions that take no Host,
// so they skip with_host.
XPLM_API void XPLMDrawTranslucentDarkBox(int left, int top, int right, int bottom) {
    draw_translucent_dark_box(left, top, right, bottom);
}
// wrap_width is a pointer because it is optional: null asks for no wrapping, which XPLMDrawNumber
// relies on.
XPLM_API void XPLMDrawString(float* rgb, int x, int y, char* text, int* wrap_width,
                             XPLMFontID font) {
    draw_string(rgb, x, y, text, wrap_width, font);
}
XPLM_API void XPLMDrawNumber(float* rgb, int x, int y, double value, int digits, int decimals,
                             int show_sign, XPLMFontID font) {
    // format_number returns a temporary string that lives until the end of this full expression,
    // so the pointer from c_str() holds for the whole draw_string call; storing that pointer in a
    // variable first would leave it dangling. Any nonzero show_sign counts as on.
    draw_string(rgb, x, y, format_number(value, digits, decimals, show_sign != 0).c_str(), nullptr,
                font);
}
XPLM_API void XPLMGetFontDimensions(XPLMFontID font, int* width, int* height, int* digits_only) {
    font_dimensions(font, width, height, digits_only);
}
XPLM_API float XPLMMeasureString(XPLMFontID font, const char* text, int char_count) {
    return measure_string(font, text, char_count);
}

// ---- Planes ----

XPLM_API void XPLMPlaceUserAtAirport(const char* code) {
    with_host([&](Host& h) { h.planes().place_at_airport(code); });
}
XPLM_API void XPLMPlaceUserAtLocation(double latitude, double longitude, float elevation,
                                      float heading, float speed) {
    with_host([&](Host& h) {
        h.planes().place_at_location(latitude, longitude, elevation, heading, speed);
    });
}
XPLM_API void XPLMCountAircraft(int* total, int* active, XPLMPluginID* controller) {
    with_host([&](Host& h) { h.planes().count_aircraft(total, active, controller); });
}
// The list of aircraft paths is ignored; only the callback and its refcon take part in acquiring
// the planes.
XPLM_API int XPLMAcquirePlanes(char**, XPLMPlanesAvailable_f callback, void* refcon) {
    return with_host(0, [&](Host& h) { return h.planes().acquire(callback, refcon); });
}
XPLM_API void XPLMReleasePlanes(void) {
    with_host([](Host& h) { h.planes().release(); });
}
XPLM_API void XPLMSetActiveAircraftCount(int count) {
    with_host([&](Host& h) { h.planes().set_active_count(count); });
}
XPLM_API void XPLMSetAircraftModel(int index, const char* path) {
    with_host([&](Host& h) { h.planes().set_aircraft_model(index, path); });
}
XPLM_API void XPLMDisableAIForPlane(int index) {
    with_host([&](Host& h) { h.planes().disable_ai(index); });
}
XPLM_API void XPLMDrawAircraft(int, float, float, float, float, float, float, int,
                               XPLMPlaneDrawState_t*) {
    with_host([](Host& h) { note_neutral(h, "XPLMDrawAircraft", SCENE_3D); });
}
// The state behind h.planes() is left as it is; the log line is the only effect.
XPLM_API void XPLMReinitUsersPlane(void) {
    with_host([](Host& h) { h.log("xphost: user aircraft reinitialised"); });
}

// ---- Plug-in features ----

XPLM_API void XPLMEnumerateFeatures(XPLMFeatureEnumerator_f callback, void* refcon) {
    with_host([&](Host& h) {
        // The callback gets a pointer into a string it does not own, so a plug-in that wants to
        // keep a name must copy it during the call. With a null callback the loop runs without
        // calling anything.
        for (const std::string& name : h.plugins().features())
            if (callback)
                callback(name.c_str(), refcon);
    });
}

// ---- Legacy flight loops ----

XPLM_API void XPLMRegisterFlightLoopCallback(XPLMFlightLoop_f callback, float interval,
                                             void* refcon) {
    // This older form hands out no ID, so callback and refcon have to find the loop again. The two
    // functions below need the same pair that was registered here.
    with_host([&](Host& h) { h.flight_loops().register_callback(callback, interval, refcon); });
}
XPLM_API void XPLMUnregisterFlightLoopCallback(XPLMFlightLoop_f callback, void* refcon) {
    with_host([&](Host& h) { h.flight_loops().unregister_callback(callback, refcon); });
}
XPLM_API void XPLMSetFlightLoopCallbackInterval(XPLMFlightLoop_f callback, float interval,
                                                int relative, void* refcon) {
    with_host([&](Host& h) {
        h.flight_loops().set_callback_interval(callback, interval, relative, refcon);
    });
}

// ---- Utilities ----

XPLM_API void XPLMSimulateKeyPress(int key_type, int key) {
    with_host([&](Host& h) { h.keyboard().simulate_key_press(key_type, key); });
}
XPLM_API void XPLMSpeakString(const char* text) {
    // Nothing is spoken; the text goes to the log. The view becomes a std::string first so that it
    // can be appended to the literal. Null text leaves just the prefix.
    with_host([&](Host& h) { h.log("xphost: speak: " + std::string(text_or_empty(text))); });
}
XPLM_API void XPLMCommandKeyStroke(XPLMCommandKeyID key) {
    with_host([&](Host& h) { h.keyboard().command_key_stroke(key); });
}
// The button is ignored. Press and release are noted under separate names, so the notes show which
// of them a plug-in used.
XPLM_API void XPLMCommandButtonPress(XPLMCommandButtonID) {
    with_host([](Host& h) { note_neutral(h, "XPLMCommandButtonPress", JOYSTICK); });
}
XPLM_API void XPLMCommandButtonRelease(XPLMCommandButtonID) {
    with_host([](Host& h) { note_neutral(h, "XPLMCommandButtonRelease", JOYSTICK); });
}
XPLM_API const char* XPLMGetVirtualKeyDescription(char virtual_key) {
    return virtual_key_description(virtual_key);
}
// The pointer is not const, so a plug-in should expect its own buffer to be changed and pass
// writable memory, not a string literal.
XPLM_API char* XPLMExtractFileAndPath(char* full_path) {
    return extract_file_and_path(full_path);
}
// first, total and returned let a plug-in read a long folder in pieces: with 250 entries and 100
// returned, the next call starts at 100.
XPLM_API int XPLMGetDirectoryContents(const char* folder, int first, char* names, int names_size,
                                      char** indices, int index_count, int* total, int* returned) {
    return get_directory_contents(folder, first, names, names_size, indices, index_count, total,
                                  returned);
}
// The lambda gives 1 and the fallback is 0, so the answer says whether there is a current Host and
// nothing more.
XPLM_API int XPLMInitialized(void) {
    return with_host(0, [](Host&) { return 1; });
}
// Fixed, whatever the language of the desktop, and the same with or without a Host.
XPLM_API XPLMLanguageCode XPLMGetLanguage(void) {
    return xplm_Language_English;
}
XPLM_API void* XPLMFindSymbol(const char* name) {
    // The free find_symbol is an argument and so runs in either case; its result is the answer
    // when there is no Host. With one, the registry's result is returned instead, even if it is
    // null.
    return with_host(find_symbol(name), [&](Host& h) { return h.registry().find_symbol(name); });
}
// The callback is not kept, so a plug-in that installs one will not be called through it.
XPLM_API void XPLMSetErrorCallback(XPLMError_f) {
    with_host([](Host& h) { note_neutral(h, "XPLMSetErrorCallback", API_ERROR_CHECKS); });
}
