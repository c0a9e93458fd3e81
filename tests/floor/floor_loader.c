// A minimal simulator for the old-system check: loads the plug-in file with dlopen, runs start,
// enable, disable and stop in a world folder with the stand-in SDK, and prints the plug-in's log.
// Built against the old C library, run in an old userland.
#include "tests/floor/xplm_stubs.h"

#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s PLUGIN.xpl WORLD UNWIND_PROBE.so\n", argv[0]);
        return 2;
    }
    xplm_stubs_set_world(argv[2]);
    // Lazy binding: the check is about the C library the file needs, which dlopen verifies
    // whole; an SDK call that start does not make needs no stub.
    void* plugin = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
    if (plugin == NULL) {
        printf("dlopen failed: %s\n", dlerror());
        return 1;
    }
    if (twk_run_plugin((TwkStartFn)dlsym(plugin, "XPluginStart"),
                       (TwkEnableFn)dlsym(plugin, "XPluginEnable"),
                       (TwkVoidFn)dlsym(plugin, "XPluginDisable"),
                       (TwkVoidFn)dlsym(plugin, "XPluginStop")) != 0)
        return 1;
    dlclose(plugin);

    // The unwinder the plug-in links in, exercised by a module built the same way.
    void* probe = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
    if (probe == NULL) {
        printf("dlopen failed: %s\n", dlerror());
        return 1;
    }
    int (*caught)(void) = (int (*)(void))dlsym(probe, "twk_floor_probe_caught");
    printf("exception caught inside the module: %s\n", caught && caught() ? "yes" : "no");
    dlclose(probe);
    return 0;
}
