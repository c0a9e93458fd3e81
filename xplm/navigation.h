// Our declarations of the SDK's navigation: nav aids, the FMS and the GPS.
#pragma once

#include "xplm/defs.h"

// ---- Navigation ----------------------------------------------------------------------------

enum {
    xplm_Nav_Unknown = 0,
    xplm_Nav_Airport = 1,
    xplm_Nav_NDB = 2,
    xplm_Nav_VOR = 4,
    xplm_Nav_ILS = 8,
    xplm_Nav_Localizer = 16,
    xplm_Nav_GlideSlope = 32,
    xplm_Nav_OuterMarker = 64,
    xplm_Nav_MiddleMarker = 128,
    xplm_Nav_InnerMarker = 256,
    xplm_Nav_Fix = 512,
    xplm_Nav_DME = 1024,
    xplm_Nav_LatLon = 2048,
    xplm_Nav_TACAN = 4096,
};
typedef int XPLMNavType;

typedef int XPLMNavRef;
#define XPLM_NAV_NOT_FOUND -1

enum {
    xplm_Fpl_Pilot_Primary = 0,
    xplm_Fpl_CoPilot_Primary = 1,
    xplm_Fpl_Pilot_Approach = 2,
    xplm_Fpl_CoPilot_Approach = 3,
    xplm_Fpl_Pilot_Temporary = 4,
    xplm_Fpl_CoPilot_Temporary = 5,
};
typedef int XPLMNavFlightPlan;

XPLM_API XPLMNavRef XPLMGetFirstNavAid(void);
XPLM_API XPLMNavRef XPLMGetNextNavAid(XPLMNavRef inNavAidRef);
XPLM_API XPLMNavRef XPLMFindFirstNavAidOfType(XPLMNavType inType);
XPLM_API XPLMNavRef XPLMFindLastNavAidOfType(XPLMNavType inType);
XPLM_API XPLMNavRef XPLMFindNavAid(const char* inNameFragment, const char* inIDFragment,
                                   float* inLat, float* inLon, int* inFrequency,
                                   XPLMNavType inType);
XPLM_API void XPLMGetNavAidInfo(XPLMNavRef inRef, XPLMNavType* outType, float* outLatitude,
                                float* outLongitude, float* outHeight, int* outFrequency,
                                float* outHeading, char* outID, char* outName, char* outReg);
XPLM_API int XPLMCountFMSEntries(void);
XPLM_API int XPLMGetDisplayedFMSEntry(void);
XPLM_API int XPLMGetDestinationFMSEntry(void);
XPLM_API void XPLMSetDisplayedFMSEntry(int inIndex);
XPLM_API void XPLMSetDestinationFMSEntry(int inIndex);
XPLM_API void XPLMGetFMSEntryInfo(int inIndex, XPLMNavType* outType, char* outID,
                                  XPLMNavRef* outRef, int* outAltitude, float* outLat,
                                  float* outLon);
XPLM_API void XPLMSetFMSEntryInfo(int inIndex, XPLMNavRef inRef, int inAltitude);
XPLM_API void XPLMSetFMSEntryLatLon(int inIndex, float inLat, float inLon, int inAltitude);
XPLM_API void XPLMClearFMSEntry(int inIndex);
XPLM_API int XPLMCountFMSFlightPlanEntries(XPLMNavFlightPlan inFlightPlan);
XPLM_API int XPLMGetDisplayedFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan);
XPLM_API int XPLMGetDestinationFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan);
XPLM_API void XPLMSetDisplayedFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan, int inIndex);
XPLM_API void XPLMSetDestinationFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan, int inIndex);
XPLM_API void XPLMSetDirectToFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan, int inIndex);
XPLM_API void XPLMGetFMSFlightPlanEntryInfo(XPLMNavFlightPlan inFlightPlan, int inIndex,
                                            XPLMNavType* outType, char* outID, XPLMNavRef* outRef,
                                            int* outAltitude, float* outLat, float* outLon);
XPLM_API void XPLMSetFMSFlightPlanEntryInfo(XPLMNavFlightPlan inFlightPlan, int inIndex,
                                            XPLMNavRef inRef, int inAltitude);
XPLM_API void XPLMSetFMSFlightPlanEntryLatLon(XPLMNavFlightPlan inFlightPlan, int inIndex,
                                              float inLat, float inLon, int inAltitude);
XPLM_API void XPLMSetFMSFlightPlanEntryLatLonWithId(XPLMNavFlightPlan inFlightPlan, int inIndex,
                                                    float inLat, float inLon, int inAltitude,
                                                    const char* inId, unsigned int inIdLength);
XPLM_API void XPLMClearFMSFlightPlanEntry(XPLMNavFlightPlan inFlightPlan, int inIndex);
XPLM_API void XPLMLoadFMSFlightPlan(int inDevice, const char* inBuffer, unsigned int inBufferLen);
XPLM_API unsigned int XPLMSaveFMSFlightPlan(int inDevice, char* inBuffer, unsigned int inBufferLen);
XPLM_API XPLMNavType XPLMGetGPSDestinationType(void);
XPLM_API XPLMNavRef XPLMGetGPSDestination(void);
