// A plug-in written the way many HUD-style ones are: a draw callback in the window phase with a
// dark box and bitmap-font text, a hot key that toggles it and a key sniffer counting keys.
#include "xplm/xplm.h"

#include <cstring>

// A callback in the window phase draws a box with text and a number as long as g_visible is set,
// and the F8 hot key flips that flag. A key sniffer counts key presses on the side without taking
// them. The flag and the count are plain statics, published to others through two read-only
// integer accessors whose handles are kept for XPluginStop.
static int g_visible = 1;
static int g_keys_seen = 0;
static XPLMHotKeyID g_toggle = NULL;
static XPLMDataRef g_visible_ref = NULL;
static XPLMDataRef g_keys_ref = NULL;

static int draw_overlay(XPLMDrawingPhase, int, void*) {
    if (!g_visible)
        return 1;
    float white[3] = {1.0f, 1.0f, 1.0f};
    XPLMDrawTranslucentDarkBox(100, 700, 500, 600);
    char label[] = "STYLE OVERLAY";
    XPLMDrawString(white, 110, 670, label, NULL, xplmFont_Proportional);
    // Three digits, one decimal and a forced sign turn 42.5 into +042.5.
    XPLMDrawNumber(white, 110, 630, 42.5, 3, 1, 1, xplmFont_Basic);
    return 1;
}

static void toggle(void*) {
    g_visible = !g_visible;
    XPLMDebugString(g_visible ? "Style Overlay: shown\n" : "Style Overlay: hidden\n");
}

static int sniff(char, XPLMKeyFlags flags, char, void*) {
    // A key press and its release are separate events; testing the down flag leaves the release
    // uncounted.
    if (flags & xplm_DownFlag)
        ++g_keys_seen;
    // 1 passes the key on. This sniffer runs before the windows, so 0 would eat keys, F8 among
    // them, before they reach a window or the hot key.
    return 1;
}

static int read_visible(void*) {
    return g_visible;
}
static int read_keys(void*) {
    return g_keys_seen;
}

PLUGIN_API int XPluginStart(char* name, char* sig, char* desc) {
    std::strcpy(name, "Style Overlay");
    std::strcpy(sig, "stylecheck.overlay");
    std::strcpy(desc, "Draws a text overlay; F8 toggles it.");
    // The 0 registers it to run after the phase; the unregister call must repeat the same phase,
    // flag and refcon to match.
    XPLMRegisterDrawCallback(draw_overlay, xplm_Phase_Window, 0, NULL);
    XPLMRegisterKeySniffer(sniff, 1, NULL);
    g_toggle =
        XPLMRegisterHotKey(XPLM_VK_F8, xplm_DownFlag, "Toggle the style overlay", toggle, NULL);
    g_visible_ref = XPLMRegisterDataAccessor("stylecheck/overlay/visible", xplmType_Int, 0,
                                             read_visible, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                                             NULL, NULL, NULL, NULL, NULL, NULL);
    g_keys_ref = XPLMRegisterDataAccessor("stylecheck/overlay/keys_seen", xplmType_Int, 0,
                                          read_keys, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                                          NULL, NULL, NULL, NULL, NULL);
    return 1;
}

PLUGIN_API void XPluginStop(void) {
    XPLMUnregisterDrawCallback(draw_overlay, xplm_Phase_Window, 0, NULL);
    XPLMUnregisterKeySniffer(sniff, 1, NULL);
    XPLMUnregisterHotKey(g_toggle);
    XPLMUnregisterDataAccessor(g_visible_ref);
    XPLMUnregisterDataAccessor(g_keys_ref);
}

PLUGIN_API int XPluginEnable(void) {
    return 1;
}
PLUGIN_API void XPluginDisable(void) {}
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int, void*) {}
