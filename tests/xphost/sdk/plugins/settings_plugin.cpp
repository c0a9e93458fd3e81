// A plug-in written the way many with a settings dialog are: a menu item opens a widgets window
// with a caption, a text field and a button; the button stores the text in a dataref.
#include "xplm/standard_widgets.h"
#include "xplm/widgets.h"
#include "xplm/xplm.h"

#include <cstdio>
#include <cstring>

// A menu item and a command both lead to open_dialog, which builds the widget window on first use
// and later just shows it again. Pressing the button copies the field's text into g_callsign, and
// the data accessor hands that buffer out to whoever reads the dataref. The widget handles are
// shared between the function that builds the dialog and the handler that answers its messages, so
// they are set before the handler is attached.
static XPWidgetID g_window = NULL;
static XPWidgetID g_field = NULL;
static XPWidgetID g_apply = NULL;
static XPLMMenuID g_menu = NULL;
static XPLMDataRef g_callsign_ref = NULL;
static XPLMCommandRef g_open = NULL;
static char g_callsign[32] = "NONE";

static int read_callsign(void*, void* out, int offset, int max) {
    const int size = static_cast<int>(std::strlen(g_callsign));
    // A null buffer asks for the length alone: "NONE" answers 4, without the terminator.
    if (!out)
        return size;
    if (offset < 0 || offset >= size || max <= 0)
        return 0;
    // The smaller of what is left and what the caller has room for: with "NONE", offset 1 and max
    // 2, three bytes are left and two are copied, "ON". No terminator is added.
    const int n = size - offset < max ? size - offset : max;
    std::memcpy(out, g_callsign + offset, static_cast<size_t>(n));
    return n;
}

static int dialog_handler(XPWidgetMessage message, XPWidgetID, intptr_t p1, intptr_t) {
    if (message == xpMessage_CloseButtonPushed) {
        // The window is hidden, not destroyed, so g_window stays set and the next open shows the
        // same widgets.
        XPHideWidget(g_window);
        XPLMDebugString("Style Settings: closed\n");
        return 1;
    }
    // The button's message travels up to its parent window, which is why one handler there is
    // enough; p1 says which button was pressed.
    if (message == xpMsg_PushButtonPressed && reinterpret_cast<XPWidgetID>(p1) == g_apply) {
        XPGetWidgetDescriptor(g_field, g_callsign, sizeof g_callsign);
        char line[96];
        std::snprintf(line, sizeof line, "Style Settings: callsign set to %s\n", g_callsign);
        XPLMDebugString(line);
        return 1;
    }
    return 0;
}

static void open_dialog() {
    if (g_window) {
        XPShowWidget(g_window);
        return;
    }
    g_window =
        XPCreateWidget(100, 500, 400, 350, 1, "Style Settings", 1, NULL, xpWidgetClass_MainWindow);
    XPSetWidgetProperty(g_window, xpProperty_MainWindowHasCloseBoxes, 1);
    XPCreateWidget(110, 470, 190, 450, 1, "Callsign:", 0, g_window, xpWidgetClass_Caption);
    g_field =
        XPCreateWidget(190, 470, 390, 450, 1, g_callsign, 0, g_window, xpWidgetClass_TextField);
    XPSetWidgetProperty(g_field, xpProperty_TextFieldType, xpTextEntryField);
    XPSetWidgetProperty(g_field, xpProperty_MaxCharacters, 8);
    g_apply = XPCreateWidget(290, 430, 390, 410, 1, "Apply", 0, g_window, xpWidgetClass_Button);
    XPSetWidgetProperty(g_apply, xpProperty_ButtonType, xpPushButton);
    XPAddWidgetCallback(g_window, dialog_handler);
}

static void menu_handler(void*, void*) {
    open_dialog();
}

static int open_command(XPLMCommandRef, XPLMCommandPhase phase, void*) {
    // A command also sends continue and end phases, so acting on begin opens the dialog once per
    // press.
    if (phase == xplm_CommandBegin)
        open_dialog();
    return 0;
}

PLUGIN_API int XPluginStart(char* name, char* sig, char* desc) {
    std::strcpy(name, "Style Settings");
    std::strcpy(sig, "stylecheck.settings");
    std::strcpy(desc, "A settings dialog made of widgets.");
    int item = XPLMAppendMenuItem(XPLMFindPluginsMenu(), "Style Settings", NULL, 0);
    // The submenu hangs on the item appended above, so that item's index is needed first.
    g_menu = XPLMCreateMenu("Style Settings", XPLMFindPluginsMenu(), item, menu_handler, NULL);
    XPLMAppendMenuItem(g_menu, "Open settings", NULL, 0);
    g_callsign_ref = XPLMRegisterDataAccessor("stylecheck/settings/callsign", xplmType_Data, 0,
                                              NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                                              NULL, read_callsign, NULL, NULL, NULL);
    g_open = XPLMCreateCommand("stylecheck/settings/open", "Open the style settings");
    XPLMRegisterCommandHandler(g_open, open_command, 1, NULL);
    return 1;
}

PLUGIN_API void XPluginStop(void) {
    // The dialog may never have been opened. The 1 destroys the child widgets too, so the field
    // and button need no call of their own.
    if (g_window)
        XPDestroyWidget(g_window, 1);
    g_window = NULL;
    XPLMUnregisterCommandHandler(g_open, open_command, 1, NULL);
    XPLMUnregisterDataAccessor(g_callsign_ref);
    XPLMDestroyMenu(g_menu);
}

PLUGIN_API int XPluginEnable(void) {
    return 1;
}
PLUGIN_API void XPluginDisable(void) {}
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID, int, void*) {}
