// The stand-in SDK of the load checks: xplm.h's functions, answered by plain stubs.
#pragma once

#include "xplm/xplm.h"

#if defined(_WIN32) && defined(TWK_XPLM_IMPLEMENTATION)
#define TWK_STUBS_API __declspec(dllexport)
#elif defined(_WIN32)
#define TWK_STUBS_API __declspec(dllimport)
#else
#define TWK_STUBS_API
#endif

// The folder the path calls point into (UTF-8, no trailing separator).
TWK_STUBS_API void xplm_stubs_set_world(const char* world);
