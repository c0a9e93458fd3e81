// The Windows load check: loads the plug-in with LoadLibraryW as the simulator does, binds it to
// the stand-in XPLM_64.dll, runs start, enable, disable and stop in a world folder (its path may
// hold any letters) and prints the plug-in's log.
#include "tests/floor/xplm_stubs.h"

#include <stdio.h>
#include <windows.h>

typedef int (*StartFn)(char*, char*, char*);
typedef int (*EnableFn)(void);
typedef void (*VoidFn)(void);

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: win_loader PLUGIN.xpl WORLD\n");
        return 2;
    }
    char world[1024];
    if (WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, world, sizeof world, NULL, NULL) == 0) {
        printf("world path does not fit\n");
        return 1;
    }
    xplm_stubs_set_world(world);
    HMODULE plugin = LoadLibraryW(argv[1]);
    if (plugin == NULL) {
        printf("LoadLibraryW failed: error %lu\n", GetLastError());
        return 1;
    }
    StartFn start = (StartFn)(void*)GetProcAddress(plugin, "XPluginStart");
    EnableFn enable = (EnableFn)(void*)GetProcAddress(plugin, "XPluginEnable");
    VoidFn disable = (VoidFn)(void*)GetProcAddress(plugin, "XPluginDisable");
    VoidFn stop = (VoidFn)(void*)GetProcAddress(plugin, "XPluginStop");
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
    FreeLibrary(plugin);
    return 0;
}
