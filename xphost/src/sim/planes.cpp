// Aircraft beyond the user's: the world has only the user's aircraft, so the multiplayer and AI
// calls act on that one and the plug-in that acquires the (empty) set of other planes.
#include "xphost/src/sim/planes.h"

#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugin_callback.h"
#include "xphost/src/sim/world.h"

#include <cmath>
#include <numbers>

namespace xphost {

namespace {
// Answers the multi-aircraft calls for a world with one aircraft, and converts between geographic
// and local coordinates. acquire gives the one controller slot to a plug-in or queues its
// callback; release empties the slot and calls the first waiter, which has to call acquire itself
// to become the controller. The conversions stand apart from this: local_origin picks the origin,
// and both directions use the same scales about it, so one undoes the other as long as the origin
// is the same.
constexpr double EARTH_RADIUS = 6378137.0;
constexpr double RADIANS = std::numbers::pi / 180.0;

// A degree of longitude shrinks with the cosine of the latitude: about 111319 m at the equator,
// half that at 60 degrees. The origin's latitude is used, not the point's, so both directions
// share one scale.
double metres_per_degree_east(const GeoPoint& origin) {
    return EARTH_RADIUS * RADIANS * std::cos(origin.latitude * RADIANS);
}

void put(double* out, double value) {
    if (out)
        *out = value;
}
} // namespace

Planes::Planes(Host& host) : host_(host) {}

void Planes::count_aircraft(int* total, int* active, XPLMPluginID* controller) const {
    if (total)
        *total = 1;
    if (active)
        *active = 1;
    if (controller)
        *controller = controller_;
}

int Planes::acquire(XPLMPlanesAvailable_f callback, void* refcon) {
    const XPLMPluginID me = host_.current_plugin();
    if (controller_ == XPLM_NO_PLUGIN_ID || controller_ == me) {
        controller_ = me;
        return 1;
    }
    // Without a callback the refusal leaves nothing behind; with one, each refused request queues
    // its own entry.
    if (callback)
        waiting_.push_back({callback, refcon, me});
    return 0;
}

void Planes::release() {
    if (controller_ != host_.current_plugin())
        return;
    // Emptied before the callback runs, so that acquire succeeds from inside it.
    controller_ = XPLM_NO_PLUGIN_ID;
    if (waiting_.empty())
        return;
    // Copied and taken off the queue first, because the callback may change waiting_. The other
    // waiters stay queued for a later release.
    const Waiter next = waiting_.front();
    waiting_.erase(waiting_.begin());
    call_plugin(host_, next.owner, "planes-available callback",
                [&] { next.callback(next.refcon); });
}

void Planes::set_active_count(int count) {
    if (controller_ == host_.current_plugin() && count != 1)
        host_.log("xphost: XPLMSetActiveAircraftCount " + std::to_string(count) +
                  ": this world has only the user's aircraft");
}

void Planes::set_aircraft_model(int index, const char* path) {
    if (index == 0 && path)
        host_.world().set_users_aircraft(path);
    else
        host_.log("xphost: XPLMSetAircraftModel " + std::to_string(index) +
                  ": this world has only the user's aircraft");
}

void Planes::disable_ai(int index) {
    if (index == 0)
        ai_disabled_ = true;
}

void Planes::place_at_airport(const char* code) {
    host_.log(std::string("xphost: user placed at airport ") + (code ? code : ""));
}

void Planes::place_at_location(double latitude, double longitude, float elevation, float heading,
                               float speed) {
    host_.log("xphost: user placed at " + std::to_string(latitude) + " " +
              std::to_string(longitude) + " elevation " + std::to_string(elevation) + " heading " +
              std::to_string(heading) + " speed " + std::to_string(speed));
}

int Planes::drop_plugin(XPLMPluginID id) {
    // Queued callbacks must go with their plug-in, or a later release would call into it. Two
    // queued callbacks count 2, and holding the planes adds 1.
    int dropped =
        static_cast<int>(std::erase_if(waiting_, [id](const Waiter& w) { return w.owner == id; }));
    if (controller_ == id) {
        controller_ = XPLM_NO_PLUGIN_ID;
        ++dropped;
    }
    return dropped;
}

LocalPoint world_to_local(const GeoPoint& p, const GeoPoint& origin) {
    // North is negative z: from an origin at latitude 47, a point at 47.5 has z of about -55660.
    return {(p.longitude - origin.longitude) * metres_per_degree_east(origin),
            p.altitude - origin.altitude, -(p.latitude - origin.latitude) * EARTH_RADIUS * RADIANS};
}

GeoPoint local_to_world(const LocalPoint& p, const GeoPoint& origin) {
    return {origin.latitude - p.z / (EARTH_RADIUS * RADIANS),
            origin.longitude + p.x / metres_per_degree_east(origin), origin.altitude + p.y};
}

GeoPoint local_origin(Host& host) {
    Datarefs& refs = host.datarefs();
    const double lat = refs.get_datad(refs.find("sim/flightmodel/position/latitude"));
    const double lon = refs.get_datad(refs.find("sim/flightmodel/position/longitude"));
    // floor and not truncation keeps the origin south-west of the aircraft in every hemisphere:
    // -122.3 gives -123, 47.6 gives 47. The origin moves when the aircraft crosses a whole degree,
    // so local coordinates from before then do not fit it.
    return {std::floor(lat), std::floor(lon), 0.0};
}

void world_to_local(Host& host, const GeoPoint& point, double* x, double* y, double* z) {
    const LocalPoint p = world_to_local(point, local_origin(host));
    put(x, p.x);
    put(y, p.y);
    put(z, p.z);
}

void local_to_world(Host& host, const LocalPoint& point, double* latitude, double* longitude,
                    double* altitude) {
    const GeoPoint p = local_to_world(point, local_origin(host));
    put(latitude, p.latitude);
    put(longitude, p.longitude);
    put(altitude, p.altitude);
}

} // namespace xphost
