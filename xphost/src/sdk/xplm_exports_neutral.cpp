// The SDK's C functions for worlds the host does not have (navigation, flight plans, instances,
// objects, probes, maps, sound, weather, avionics): each notes its first call and answers "none".
#include "xphost/src/host.h"
#include "xphost/src/sim/navigation.h"
#include "xphost/src/sim/utilities.h"

using xphost::Host;
using xphost::with_host;
using namespace xphost;

namespace {
// FMOD's answer for a channel that does not exist.
constexpr FMOD_RESULT FMOD_ERR_INVALID_HANDLE = 30;

// Callers take __func__ in the exported function's own body, so the name handed on here is the SDK
// name the plug-in called. Two arguments select this overload and three select the template below,
// which comes back here to make its note.
void neutral(const char* function, const char* what) {
    with_host([&](Host& h) { note_neutral(h, function, what); });
}
// R is deduced from the answer; a bare nullptr would make it std::nullptr_t, which is why callers
// spell out the handle type. The answer is an argument and so is worked out before the note is
// made: a helper called there deals with the plug-in's buffer first, whether or not there is a
// Host.
template <class R> R neutral(const char* function, const char* what, R answer) {
    neutral(function, what);
    return answer;
}
} // namespace

// ---- Navigation ----

XPLM_API XPLMNavRef XPLMGetFirstNavAid(void) {
    // With no first entry, a plug-in that walks the database from here stops before its loop
    // starts.
    return neutral(__func__, NAVIGATION, XPLM_NAV_NOT_FOUND);
}
// The reference passed in is ignored, so a walk also ends here when it starts from one the plug-in
// kept or made up.
XPLM_API XPLMNavRef XPLMGetNextNavAid(XPLMNavRef) {
    return neutral(__func__, NAVIGATION, XPLM_NAV_NOT_FOUND);
}
XPLM_API XPLMNavRef XPLMFindFirstNavAidOfType(XPLMNavType) {
    return neutral(__func__, NAVIGATION, XPLM_NAV_NOT_FOUND);
}
XPLM_API XPLMNavRef XPLMFindLastNavAidOfType(XPLMNavType) {
    return neutral(__func__, NAVIGATION, XPLM_NAV_NOT_FOUND);
}
// The latitude, longitude and frequency pointers are search input in the SDK, so there is nothing
// to write back through them on a miss.
XPLM_API XPLMNavRef XPLMFindNavAid(const char*, const char*, float*, float*, int*, XPLMNavType) {
    return neutral(__func__, NAVIGATION, XPLM_NAV_NOT_FOUND);
}
// Without a return value, this can answer only through its pointers. All nine go to
// no_nav_aid_info unchecked, so that helper has to cope with whichever ones a plug-in leaves null.
XPLM_API void XPLMGetNavAidInfo(XPLMNavRef, XPLMNavType* type, float* latitude, float* longitude,
                                float* height, int* frequency, float* heading, char* id, char* name,
                                char* reg) {
    neutral(__func__, NAVIGATION);
    no_nav_aid_info(type, latitude, longitude, height, frequency, heading, id, name, reg);
}
XPLM_API XPLMNavType XPLMGetGPSDestinationType(void) {
    // The braces turn the enum constant into XPLMNavType, so R is the declared return type and not
    // the enum.
    return neutral(__func__, NAVIGATION, XPLMNavType{xplm_Nav_Unknown});
}
XPLM_API XPLMNavRef XPLMGetGPSDestination(void) {
    return neutral(__func__, NAVIGATION, XPLM_NAV_NOT_FOUND);
}

// ---- Flight plans ----

XPLM_API int XPLMCountFMSEntries(void) {
    // A count of 0 keeps a plug-in's loop over entry indices from running at all.
    return neutral(__func__, FLIGHT_PLANS, 0);
}
// 0 is also an index in the SDK; it names an entry only together with a count above 0, which
// XPLMCountFMSEntries does not give.
XPLM_API int XPLMGetDisplayedFMSEntry(void) {
    return neutral(__func__, FLIGHT_PLANS, 0);
}
XPLM_API int XPLMGetDestinationFMSEntry(void) {
    return neutral(__func__, FLIGHT_PLANS, 0);
}
// The index is dropped, not stored: after setting 3, XPLMGetDisplayedFMSEntry still gives 0.
XPLM_API void XPLMSetDisplayedFMSEntry(int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMSetDestinationFMSEntry(int) {
    neutral(__func__, FLIGHT_PLANS);
}
// The index is ignored, so one in range and one out of range get the same reply.
// XPLMGetFMSFlightPlanEntryInfo uses the same helper, which keeps the older and newer entry
// queries in step.
XPLM_API void XPLMGetFMSEntryInfo(int, XPLMNavType* type, char* id, XPLMNavRef* ref, int* altitude,
                                  float* latitude, float* longitude) {
    neutral(__func__, FLIGHT_PLANS);
    no_fms_entry(type, id, ref, altitude, latitude, longitude);
}
XPLM_API void XPLMSetFMSEntryInfo(int, XPLMNavRef, int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMSetFMSEntryLatLon(int, float, float, int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMClearFMSEntry(int) {
    neutral(__func__, FLIGHT_PLANS);
}
// Which plan is asked for makes no difference; the functions below that take an XPLMNavFlightPlan
// ignore it as well.
XPLM_API int XPLMCountFMSFlightPlanEntries(XPLMNavFlightPlan) {
    return neutral(__func__, FLIGHT_PLANS, 0);
}
XPLM_API int XPLMGetDisplayedFMSFlightPlanEntry(XPLMNavFlightPlan) {
    return neutral(__func__, FLIGHT_PLANS, 0);
}
XPLM_API int XPLMGetDestinationFMSFlightPlanEntry(XPLMNavFlightPlan) {
    return neutral(__func__, FLIGHT_PLANS, 0);
}
XPLM_API void XPLMSetDisplayedFMSFlightPlanEntry(XPLMNavFlightPlan, int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMSetDestinationFMSFlightPlanEntry(XPLMNavFlightPlan, int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMSetDirectToFMSFlightPlanEntry(XPLMNavFlightPlan, int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMGetFMSFlightPlanEntryInfo(XPLMNavFlightPlan, int, XPLMNavType* type, char* id,
                                            XPLMNavRef* ref, int* altitude, float* latitude,
                                            float* longitude) {
    neutral(__func__, FLIGHT_PLANS);
    no_fms_entry(type, id, ref, altitude, latitude, longitude);
}
XPLM_API void XPLMSetFMSFlightPlanEntryInfo(XPLMNavFlightPlan, int, XPLMNavRef, int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMSetFMSFlightPlanEntryLatLon(XPLMNavFlightPlan, int, float, float, int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMSetFMSFlightPlanEntryLatLonWithId(XPLMNavFlightPlan, int, float, float, int,
                                                    const char*, unsigned int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API void XPLMClearFMSFlightPlanEntry(XPLMNavFlightPlan, int) {
    neutral(__func__, FLIGHT_PLANS);
}
// Neither the text nor its length is read, and failure cannot be reported: a plug-in that loads a
// plan and then counts its entries gets 0.
XPLM_API void XPLMLoadFMSFlightPlan(int, const char*, unsigned int) {
    neutral(__func__, FLIGHT_PLANS);
}
XPLM_API unsigned int XPLMSaveFMSFlightPlan(int, char* buffer, unsigned int size) {
    // The helper's result is what the plug-in gets back. Being an argument, it handles the buffer
    // before the call is noted.
    return neutral(__func__, FLIGHT_PLANS, no_flight_plan(buffer, size));
}

// ---- Instances and objects ----

XPLM_API XPLMInstanceRef XPLMCreateInstance(XPLMObjectRef, const char**) {
    // Null is how a plug-in learns that no instance was made. The instance calls below ignore
    // their reference, so passing this null back makes no difference to them.
    return neutral<XPLMInstanceRef>(__func__, SCENERY_OBJECTS, nullptr);
}
XPLM_API void XPLMDestroyInstance(XPLMInstanceRef) {
    neutral(__func__, SCENERY_OBJECTS);
}
XPLM_API void XPLMInstanceSetPosition(XPLMInstanceRef, const XPLMDrawInfo_t*, const float*) {
    neutral(__func__, SCENERY_OBJECTS);
}
XPLM_API void XPLMInstanceSetAutoShift(XPLMInstanceRef) {
    neutral(__func__, SCENERY_OBJECTS);
}
// Here the plug-in learns of the failure at once, unlike in the asynchronous form, where only the
// callback can tell it.
XPLM_API XPLMObjectRef XPLMLoadObject(const char*) {
    return neutral<XPLMObjectRef>(__func__, SCENERY_OBJECTS, nullptr);
}
// There is no return value, so the callback is the only way to learn that the load failed. It goes
// with its refcon to the Host's neutral state instead of being called from here; without that step
// a plug-in would be left waiting for an answer.
XPLM_API void XPLMLoadObjectAsync(const char*, XPLMObjectLoaded_f callback, void* refcon) {
    // Written out instead of using neutral() because the second step needs the Host too; one
    // with_host call serves both.
    with_host([&](Host& h) {
        note_neutral(h, __func__, SCENERY_OBJECTS);
        h.neutral().fail_object_load(callback, refcon);
    });
}
XPLM_API void XPLMDrawObjects(XPLMObjectRef, int, XPLMDrawInfo_t*, int, int) {
    neutral(__func__, SCENERY_OBJECTS);
}
XPLM_API void XPLMUnloadObject(XPLMObjectRef) {
    neutral(__func__, SCENERY_OBJECTS);
}
// 0 is the number of matches, which agrees with the enumerator not being called.
XPLM_API int XPLMLookupObjects(const char*, float, float, XPLMLibraryEnumerator_f, void*) {
    return neutral(__func__, SCENERY_OBJECTS, 0);
}

// ---- Probes and magnetic variation ----

XPLM_API XPLMProbeRef XPLMCreateProbe(XPLMProbeType) {
    return neutral<XPLMProbeRef>(__func__, TERRAIN, nullptr);
}
XPLM_API void XPLMDestroyProbe(XPLMProbeRef) {
    neutral(__func__, TERRAIN);
}
// no_terrain both receives info and supplies the result code, so the two parts of the answer are
// decided in one place.
XPLM_API XPLMProbeResult XPLMProbeTerrainXYZ(XPLMProbeRef, float, float, float,
                                             XPLMProbeInfo_t* info) {
    return neutral(__func__, TERRAIN, no_terrain(info));
}
// Zero variation at every place is what lets the two conversions below return their input: a true
// heading of 90 is 90 magnetic, and converting back gives 90 again. Change one of the three and
// the others have to follow.
XPLM_API float XPLMGetMagneticVariation(double, double) {
    return neutral(__func__, MAGNETIC_MODEL, 0.0f);
}
XPLM_API float XPLMDegTrueToDegMagnetic(float heading) {
    return neutral(__func__, MAGNETIC_MODEL, heading);
}
XPLM_API float XPLMDegMagneticToDegTrue(float heading) {
    return neutral(__func__, MAGNETIC_MODEL, heading);
}

// ---- Maps ----

XPLM_API XPLMMapLayerID XPLMCreateMapLayer(XPLMCreateMapLayer_t*) {
    // The description is not read, so the callbacks in it are not kept.
    return neutral<XPLMMapLayerID>(__func__, MAPS, nullptr);
}
// 0 says that no layer was destroyed, which fits XPLMCreateMapLayer handing out none.
XPLM_API int XPLMDestroyMapLayer(XPLMMapLayerID) {
    return neutral(__func__, MAPS, 0);
}
// The hook is not stored. This agrees with XPLMMapExists, which gives 0 for whatever map name it
// gets.
XPLM_API void XPLMRegisterMapCreationHook(XPLMMapCreatedCallback_f, void*) {
    neutral(__func__, MAPS);
}
XPLM_API int XPLMMapExists(const char*) {
    return neutral(__func__, MAPS, 0);
}
XPLM_API void XPLMDrawMapIconFromSheet(XPLMMapLayerID, const char*, int, int, int, int, float,
                                       float, XPLMMapOrientation, float, float) {
    neutral(__func__, MAPS);
}
XPLM_API void XPLMDrawMapLabel(XPLMMapLayerID, const char*, float, float, XPLMMapOrientation,
                               float) {
    neutral(__func__, MAPS);
}
// Map coordinates are floats and world coordinates doubles, hence one helper here and another in
// XPLMMapUnproject.
XPLM_API void XPLMMapProject(XPLMMapProjectionID, double, double, float* x, float* y) {
    neutral(__func__, MAPS);
    no_map_point(x, y);
}
XPLM_API void XPLMMapUnproject(XPLMMapProjectionID, float, float, double* latitude,
                               double* longitude) {
    neutral(__func__, MAPS);
    no_map_location(latitude, longitude);
}
XPLM_API float XPLMMapScaleMeter(XPLMMapProjectionID, float, float) {
    return neutral(__func__, MAPS, 0.0f);
}
XPLM_API float XPLMMapGetNorthHeading(XPLMMapProjectionID, float, float) {
    return neutral(__func__, MAPS, 0.0f);
}

// ---- Sound ----

XPLM_API FMOD_STUDIO_SYSTEM* XPLMGetFMODStudio(void) {
    return neutral<FMOD_STUDIO_SYSTEM*>(__func__, SOUND, nullptr);
}
XPLM_API FMOD_CHANNELGROUP* XPLMGetFMODChannelGroup(XPLMAudioBus) {
    return neutral<FMOD_CHANNELGROUP*>(__func__, SOUND, nullptr);
}
// The samples are not read and the completion callback is not called, so the null channel is the
// only sign that nothing will play.
XPLM_API FMOD_CHANNEL* XPLMPlayPCMOnBus(void*, uint32_t, FMOD_SOUND_FORMAT, int, int, int,
                                        XPLMAudioBus, XPLMPCMComplete_f, void*) {
    return neutral<FMOD_CHANNEL*>(__func__, SOUND, nullptr);
}
// XPLMPlayPCMOnBus gives out no channel, so whatever arrives here is unknown to the host. The
// error code says so, where 0 would be FMOD_OK and claim success. The channel calls below answer
// alike.
XPLM_API FMOD_RESULT XPLMStopAudio(FMOD_CHANNEL*) {
    return neutral(__func__, SOUND, FMOD_ERR_INVALID_HANDLE);
}
XPLM_API FMOD_RESULT XPLMSetAudioPosition(FMOD_CHANNEL*, FMOD_VECTOR*, FMOD_VECTOR*) {
    return neutral(__func__, SOUND, FMOD_ERR_INVALID_HANDLE);
}
XPLM_API FMOD_RESULT XPLMSetAudioFadeDistance(FMOD_CHANNEL*, float, float) {
    return neutral(__func__, SOUND, FMOD_ERR_INVALID_HANDLE);
}
XPLM_API FMOD_RESULT XPLMSetAudioVolume(FMOD_CHANNEL*, float) {
    return neutral(__func__, SOUND, FMOD_ERR_INVALID_HANDLE);
}
XPLM_API FMOD_RESULT XPLMSetAudioPitch(FMOD_CHANNEL*, float) {
    return neutral(__func__, SOUND, FMOD_ERR_INVALID_HANDLE);
}
XPLM_API FMOD_RESULT XPLMSetAudioCone(FMOD_CHANNEL*, float, float, float, FMOD_VECTOR*) {
    return neutral(__func__, SOUND, FMOD_ERR_INVALID_HANDLE);
}

// ---- Weather ----

XPLM_API void XPLMGetMETARForAirport(const char*, XPLMFixedString150_t* metar) {
    neutral(__func__, WEATHER);
    no_metar(metar);
}
// The location is ignored: no_weather deals with info and the return value is 0 wherever the
// plug-in asks. Nothing about the struct is checked on the way.
XPLM_API int XPLMGetWeatherAtLocation(double, double, double, XPLMWeatherInfo_t* info) {
    neutral(__func__, WEATHER);
    no_weather(info);
    return 0;
}
// Begin and end keep no state here, so unpaired, nested or reordered calls make no difference.
XPLM_API void XPLMBeginWeatherUpdate(void) {
    neutral(__func__, WEATHER);
}
XPLM_API void XPLMEndWeatherUpdate(int, int) {
    neutral(__func__, WEATHER);
}
// The struct is not read, so weather set here does not show up in XPLMGetWeatherAtLocation.
XPLM_API void XPLMSetWeatherAtLocation(double, double, double, XPLMWeatherInfo_t*) {
    neutral(__func__, WEATHER);
}
XPLM_API void XPLMEraseWeatherAtLocation(double, double) {
    neutral(__func__, WEATHER);
}
XPLM_API void XPLMSetWeatherAtAirport(const char*, XPLMWeatherInfo_t*) {
    neutral(__func__, WEATHER);
}
XPLM_API void XPLMEraseWeatherAtAirport(const char*) {
    neutral(__func__, WEATHER);
}

// ---- Avionics devices ----

XPLM_API XPLMAvionicsID XPLMRegisterAvionicsCallbacksEx(XPLMCustomizeAvionics_t*) {
    return neutral<XPLMAvionicsID>(__func__, AVIONICS, nullptr);
}
XPLM_API XPLMAvionicsID XPLMGetAvionicsHandle(XPLMDeviceID) {
    return neutral<XPLMAvionicsID>(__func__, AVIONICS, nullptr);
}
XPLM_API void XPLMUnregisterAvionicsCallbacks(XPLMAvionicsID) {
    neutral(__func__, AVIONICS);
}
XPLM_API XPLMAvionicsID XPLMCreateAvionicsEx(XPLMCreateAvionics_t*) {
    return neutral<XPLMAvionicsID>(__func__, AVIONICS, nullptr);
}
XPLM_API void XPLMDestroyAvionics(XPLMAvionicsID) {
    neutral(__func__, AVIONICS);
}
XPLM_API int XPLMIsAvionicsBound(XPLMAvionicsID) {
    return neutral(__func__, AVIONICS, 0);
}
// The setting is dropped: after 0.8 is set, XPLMGetAvionicsBrightnessRheo still gives 0.0.
XPLM_API void XPLMSetAvionicsBrightnessRheo(XPLMAvionicsID, float) {
    neutral(__func__, AVIONICS);
}
XPLM_API float XPLMGetAvionicsBrightnessRheo(XPLMAvionicsID) {
    return neutral(__func__, AVIONICS, 0.0f);
}
XPLM_API float XPLMGetAvionicsBusVoltsRatio(XPLMAvionicsID) {
    return neutral(__func__, AVIONICS, 0.0f);
}
// x and y take the first two slots of no_geometry and null fills the others, so that helper must
// go on accepting null pointers. The 0 means that the cursor is not over the device.
XPLM_API int XPLMIsCursorOverAvionics(XPLMAvionicsID, int* x, int* y) {
    neutral(__func__, AVIONICS);
    no_geometry(x, y, nullptr, nullptr);
    return 0;
}
XPLM_API void XPLMAvionicsNeedsDrawing(XPLMAvionicsID) {
    neutral(__func__, AVIONICS);
}
// A request to show the popup is not remembered, so XPLMIsAvionicsPopupVisible goes on giving 0.
// Popping out and taking the keyboard focus work the same way.
XPLM_API void XPLMSetAvionicsPopupVisible(XPLMAvionicsID, int) {
    neutral(__func__, AVIONICS);
}
XPLM_API int XPLMIsAvionicsPopupVisible(XPLMAvionicsID) {
    return neutral(__func__, AVIONICS, 0);
}
XPLM_API void XPLMPopOutAvionics(XPLMAvionicsID) {
    neutral(__func__, AVIONICS);
}
XPLM_API int XPLMIsAvionicsPoppedOut(XPLMAvionicsID) {
    return neutral(__func__, AVIONICS, 0);
}
XPLM_API void XPLMTakeAvionicsKeyboardFocus(XPLMAvionicsID) {
    neutral(__func__, AVIONICS);
}
XPLM_API int XPLMHasAvionicsKeyboardFocus(XPLMAvionicsID) {
    return neutral(__func__, AVIONICS, 0);
}
// The OS variant below uses the same helper, so a plug-in that compares the two geometries finds
// no difference.
XPLM_API void XPLMGetAvionicsGeometry(XPLMAvionicsID, int* left, int* top, int* right,
                                      int* bottom) {
    neutral(__func__, AVIONICS);
    no_geometry(left, top, right, bottom);
}
XPLM_API void XPLMSetAvionicsGeometry(XPLMAvionicsID, int, int, int, int) {
    neutral(__func__, AVIONICS);
}
XPLM_API void XPLMGetAvionicsGeometryOS(XPLMAvionicsID, int* left, int* top, int* right,
                                        int* bottom) {
    neutral(__func__, AVIONICS);
    no_geometry(left, top, right, bottom);
}
XPLM_API void XPLMSetAvionicsGeometryOS(XPLMAvionicsID, int, int, int, int) {
    neutral(__func__, AVIONICS);
}

// ---- Situations and replays ----

XPLM_API int XPLMLoadDataFile(XPLMDataFileType, const char*) {
    // 0 reports failure, for loading as for saving; the path is not looked at and no file is
    // opened.
    return neutral(__func__, DATA_FILES, 0);
}
XPLM_API int XPLMSaveDataFile(XPLMDataFileType, const char*) {
    return neutral(__func__, DATA_FILES, 0);
}
