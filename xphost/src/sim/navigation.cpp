// The answers of the calls for worlds this host does not have: navigation database, flight
// plans, instances, objects, probes, maps, sound, weather and avionics devices.
#include "xphost/src/sim/navigation.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/utilities.h"

#include <algorithm>
#include <cstring>

namespace xphost {

namespace {
template <class T> void zero(T* out) {
    if (out)
        *out = T{};
}
void empty_text(char* out) {
    if (out)
        *out = '\0';
}
// Zeroes a block after its size field, and only as much of it as the caller says it holds.
template <class T> void zero_after_size(T* block) {
    if (!block || block->structSize <= static_cast<int>(sizeof(int)))
        return;
    const size_t size = std::min(static_cast<size_t>(block->structSize), sizeof *block);
    std::memset(reinterpret_cast<char*>(block) + sizeof(int), 0, size - sizeof(int));
}
} // namespace

void note_neutral(Host& host, const char* function, const char* what) {
    host.neutral().note(function, what);
}

void no_nav_aid_info(XPLMNavType* type, float* latitude, float* longitude, float* height,
                     int* frequency, float* heading, char* id, char* name, char* reg) {
    if (type)
        *type = xplm_Nav_Unknown;
    zero(latitude);
    zero(longitude);
    zero(height);
    zero(frequency);
    zero(heading);
    empty_text(id);
    empty_text(name);
    empty_text(reg);
}

void no_fms_entry(XPLMNavType* type, char* id, XPLMNavRef* ref, int* altitude, float* latitude,
                  float* longitude) {
    if (type)
        *type = xplm_Nav_Unknown;
    if (ref)
        *ref = XPLM_NAV_NOT_FOUND;
    empty_text(id);
    zero(altitude);
    zero(latitude);
    zero(longitude);
}

unsigned int no_flight_plan(char* buffer, unsigned int size) {
    if (buffer && size > 0)
        *buffer = '\0';
    return 0;
}

XPLMProbeResult no_terrain(XPLMProbeInfo_t* info) {
    zero_after_size(info);
    return xplm_ProbeMissed;
}

void no_weather(XPLMWeatherInfo_t* info) {
    zero_after_size(info);
}

void no_metar(XPLMFixedString150_t* metar) {
    if (metar)
        metar->buffer[0] = '\0';
}

void no_geometry(int* left, int* top, int* right, int* bottom) {
    zero(left);
    zero(top);
    zero(right);
    zero(bottom);
}

void no_map_point(float* x, float* y) {
    zero(x);
    zero(y);
}

void no_map_location(double* latitude, double* longitude) {
    zero(latitude);
    zero(longitude);
}

} // namespace xphost
