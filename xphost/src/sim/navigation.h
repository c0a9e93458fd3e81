// The answers of the calls for worlds this host does not have: navigation database, flight
// plans, instances, objects, probes, maps, sound, weather and avionics devices. Each notes its
// first call in the log and answers "none": not found, zero, empty text, or a null handle that
// every later call accepts.
#pragma once

#include "xplm/xplm.h"

namespace xphost {

class Host;

// The log's words for the missing worlds.
inline constexpr const char* NAVIGATION = "navigation database";
inline constexpr const char* FLIGHT_PLANS = "flight management system";
inline constexpr const char* SCENERY_OBJECTS = "scenery objects or instances";
inline constexpr const char* TERRAIN = "terrain to probe";
inline constexpr const char* MAPS = "maps";
inline constexpr const char* SOUND = "sound system";
inline constexpr const char* WEATHER = "weather system";
inline constexpr const char* AVIONICS = "avionics devices";
inline constexpr const char* DATA_FILES = "situations or replays";
inline constexpr const char* MAGNETIC_MODEL = "magnetic model (variation is 0)";
inline constexpr const char* JOYSTICK = "joystick button assignments";
inline constexpr const char* API_ERROR_CHECKS = "API error reports (misuse is logged instead)";
inline constexpr const char* SIM_TEXTURES = "simulator textures";
inline constexpr const char* SCENE_3D = "3-D scene to draw aircraft in";

// Notes the call; the answer is the caller's.
void note_neutral(Host& host, const char* function, const char* what);

void no_nav_aid_info(XPLMNavType* type, float* latitude, float* longitude, float* height,
                     int* frequency, float* heading, char* id, char* name, char* reg);
void no_fms_entry(XPLMNavType* type, char* id, XPLMNavRef* ref, int* altitude, float* latitude,
                  float* longitude);
unsigned int no_flight_plan(char* buffer, unsigned int size);
XPLMProbeResult no_terrain(XPLMProbeInfo_t* info);
void no_weather(XPLMWeatherInfo_t* info);
void no_metar(XPLMFixedString150_t* metar);
void no_geometry(int* left, int* top, int* right, int* bottom);
void no_map_point(float* x, float* y);
void no_map_location(double* latitude, double* longitude);

} // namespace xphost
