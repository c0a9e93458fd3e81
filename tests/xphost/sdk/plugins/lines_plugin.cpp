// A plug-in that lays out text the way many status overlays do: lines one font height apart,
// as XPLMGetFontDimensions gives it, in the fixed and the proportional font side by side.
#include "xplm/xplm.h"

#include <cstdio>
#include <cstring>

static const int LINES = 5;

static void draw_column(XPLMFontID font, int left, int top) {
    float white[3] = {1.0f, 1.0f, 1.0f};
    int line_height = 0;
    XPLMGetFontDimensions(font, NULL, &line_height, NULL);
    for (int i = 0; i < LINES; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "Line %d: ALT %d", i + 1, 1000 * (i + 1));
        XPLMDrawString(white, left, top - (i + 1) * line_height, text, NULL, font);
    }
}

static int draw_lines(XPLMDrawingPhase, int, void*) {
    XPLMDrawTranslucentDarkBox(100, 500, 500, 400);
    draw_column(xplmFont_Basic, 110, 490);
    draw_column(xplmFont_Proportional, 310, 490);
    return 1;
}

PLUGIN_API int XPluginStart(char* name, char* sig, char* desc) {
    std::strcpy(name, "Style Lines");
    std::strcpy(sig, "stylecheck.lines");
    std::strcpy(desc, "Draws lines of text a font height apart.");
    XPLMRegisterDrawCallback(draw_lines, xplm_Phase_Window, 0, NULL);
    return 1;
}

PLUGIN_API void XPluginStop(void) {
    XPLMUnregisterDrawCallback(draw_lines, xplm_Phase_Window, 0, NULL);
}

PLUGIN_API int XPluginEnable(void) {
    return 1;
}
PLUGIN_API void XPluginDisable(void) {}
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int, void*) {}
