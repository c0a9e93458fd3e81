// Aircraft beyond the user's: the world has only the user's aircraft, so the multiplayer and AI
// calls act on that one and the plug-in that acquires the (empty) set of other planes.
#pragma once

#include "xplm/xplm.h"

#include <string>
#include <vector>

namespace xphost {

class Host;

class Planes {
public:
    explicit Planes(Host& host);

    // One aircraft in all, one active; the controller is the plug-in holding the planes, or
    // XPLM_NO_PLUGIN_ID.
    void count_aircraft(int* total, int* active, XPLMPluginID* controller) const;
    // As the current plug-in: 1 when it now holds the planes (or already did). Otherwise 0, and
    // `callback` runs (as the asking plug-in) once the holder releases them.
    int acquire(XPLMPlanesAvailable_f callback, void* refcon);
    // The holder lets go; the first waiting plug-in is told.
    void release();
    // Only the holder may; the count stays 1, since there is no other aircraft.
    void set_active_count(int count);
    // Index 0 is the user's aircraft (as XPLMSetUsersAircraft); there are no others.
    void set_aircraft_model(int index, const char* path);
    // The user's aircraft is never flown by the AI; other indices name no aircraft.
    void disable_ai(int index);
    bool ai_disabled() const { return ai_disabled_; }
    // The world's flight path is scripted, so a placement is logged and not flown.
    void place_at_airport(const char* code);
    void place_at_location(double latitude, double longitude, float elevation, float heading,
                           float speed);
    XPLMPluginID controller() const { return controller_; }
    // Forgets what plug-in `id` left behind; returns how many such things there were.
    int drop_plugin(XPLMPluginID id);

private:
    struct Waiter {
        XPLMPlanesAvailable_f callback;
        void* refcon;
        XPLMPluginID owner;
    };

    Host& host_;
    XPLMPluginID controller_ = XPLM_NO_PLUGIN_ID;
    std::vector<Waiter> waiting_;
    bool ai_disabled_ = false;
};

// The flat-earth model of local coordinates: the origin is the south-west corner of the
// one-degree tile under the user's aircraft; +x east, +y up, +z south, in metres.
struct GeoPoint {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
};
struct LocalPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
LocalPoint world_to_local(const GeoPoint& point, const GeoPoint& origin);
GeoPoint local_to_world(const LocalPoint& point, const GeoPoint& origin);
// The origin from the user's position datarefs.
GeoPoint local_origin(Host& host);
// XPLMWorldToLocal and XPLMLocalToWorld about that origin; null outputs are skipped.
void world_to_local(Host& host, const GeoPoint& point, double* x, double* y, double* z);
void local_to_world(Host& host, const LocalPoint& point, double* latitude, double* longitude,
                    double* altitude);

} // namespace xphost
