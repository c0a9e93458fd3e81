// The Windows load check: loads the plug-in with LoadLibraryW as the simulator does, binds it to
// the stand-in XPLM_64.dll, runs start, enable, disable and stop in a world folder (its path may
// hold any letters) and prints the plug-in's log.
#include "tests/floor/xplm_stubs.h"

#include <stdio.h>
#include <windows.h>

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
    if (twk_run_plugin((TwkStartFn)(void*)GetProcAddress(plugin, "XPluginStart"),
                       (TwkEnableFn)(void*)GetProcAddress(plugin, "XPluginEnable"),
                       (TwkVoidFn)(void*)GetProcAddress(plugin, "XPluginDisable"),
                       (TwkVoidFn)(void*)GetProcAddress(plugin, "XPluginStop")) != 0)
        return 1;
    FreeLibrary(plugin);
    return 0;
}
