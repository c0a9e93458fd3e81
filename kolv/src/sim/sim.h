// The simulator's handles, numbers and message codes as the plug-in uses them: what the SDK
// defines, under names of our own, so that only the real implementation includes the SDK.
// xplm_sim.cpp checks every value against the SDK's.
#pragma once

namespace kolv::sim {

// Opaque handles, as the SDK hands them out.
using DataRef = void*;
using CommandRef = void*;
using WindowId = void*;
using MenuId = void*;
using FlightLoopId = void*;
using PluginId = int;

inline constexpr PluginId NO_PLUGIN = -1;
// The simulator itself in the plug-in list.
inline constexpr PluginId SIMULATOR_PLUGIN = 0;

// Dataref type bits.
inline constexpr int TYPE_UNKNOWN = 0;
inline constexpr int TYPE_INT = 1;
inline constexpr int TYPE_FLOAT = 2;
inline constexpr int TYPE_DOUBLE = 4;
inline constexpr int TYPE_FLOAT_ARRAY = 8;
inline constexpr int TYPE_INT_ARRAY = 16;
inline constexpr int TYPE_DATA = 32;

// Command phases.
inline constexpr int COMMAND_BEGIN = 0;
inline constexpr int COMMAND_CONTINUE = 1;
inline constexpr int COMMAND_END = 2;

using CommandCallback = int (*)(CommandRef command, int phase, void* refcon);

// What the simulator's dataref registry says of one dataref; laid out as the SDK's record.
struct DatarefInfo {
    int struct_size;
    const char* name;
    int type;
    int writable;
    PluginId owner;
};

// Messages the simulator sends every plug-in.
inline constexpr int MSG_PLANE_CRASHED = 101;
inline constexpr int MSG_PLANE_LOADED = 102;
inline constexpr int MSG_LIVERY_LOADED = 108;
inline constexpr int MSG_ENTERED_VR = 109;
inline constexpr int MSG_EXITING_VR = 110;
inline constexpr int MSG_DATAREFS_ADDED = 114;

// Installs one part of a simulator (install: the part's install function) for the life of the
// scope, then puts back the one before.
template <class Part, Part* (*install)(Part*)> class InstalledScope {
public:
    explicit InstalledScope(Part& part) : previous_(install(&part)) {}
    ~InstalledScope() { install(previous_); }
    InstalledScope(const InstalledScope&) = delete;
    InstalledScope& operator=(const InstalledScope&) = delete;

private:
    Part* previous_;
};

} // namespace kolv::sim
