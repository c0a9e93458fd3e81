// The stand-in SDK of the load checks: xplm.h's functions, answered by plain stubs.
#pragma once

#include "xplm/xplm.h"

#include <stdio.h>

#if defined(_WIN32) && defined(TWK_XPLM_IMPLEMENTATION)
#define TWK_STUBS_API __declspec(dllexport)
#elif defined(_WIN32)
#define TWK_STUBS_API __declspec(dllimport)
#else
#define TWK_STUBS_API
#endif

// The folder the path calls point into (UTF-8, no trailing separator).
TWK_STUBS_API void xplm_stubs_set_world(const char* world);

typedef int (*TwkStartFn)(char*, char*, char*);
typedef int (*TwkEnableFn)(void);
typedef void (*TwkVoidFn)(void);

// Runs a loaded plug-in's start, enable, disable and stop as the simulator would, saying on
// standard output how far it got; 0 when every step succeeded.
static inline int twk_run_plugin(TwkStartFn start, TwkEnableFn enable, TwkVoidFn disable,
                                 TwkVoidFn stop) {
    if (!start || !enable || !disable || !stop) {
        printf("missing entry point\n");
        return 1;
    }
    char name[256] = "", signature[256] = "", description[256] = "";
    if (!start(name, signature, description)) {
        printf("XPluginStart returned 0\n");
        return 1;
    }
    printf("started: %s (%s)\n", name, signature);
    if (!enable()) {
        printf("XPluginEnable returned 0\n");
        return 1;
    }
    disable();
    stop();
    return 0;
}
