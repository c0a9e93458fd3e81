// Our declarations of the SDK's widgets library, written to match its C ABI; the host provides
// its functions. This one: the widget types and messages every widget header uses.
#pragma once

#include "xplm/defs.h"
#include <stdint.h>

// Gives the widget headers their shared vocabulary: an opaque widget handle, the property and
// message codes, and the callback type that receives the messages. A message travels as a code, a
// widget and two pointer-sized parameters whose meaning depends on the code; mouse, key and
// geometry records pass through them as pointers cast to intptr_t. Codes from 10000 up are left to
// plug-ins. WIDGET_API is XPLM_API, so linkage follows the same build switches as the core calls.
#define WIDGET_API XPLM_API

// ---- Definitions ---------------------------------------------------------------------------

typedef void* XPWidgetID;

enum {
    xpProperty_Refcon = 0,
    xpProperty_Dragging = 1,
    xpProperty_DragXOff = 2,
    xpProperty_DragYOff = 3,
    xpProperty_Hilited = 4,
    xpProperty_Object = 5,
    xpProperty_Clip = 6,
    xpProperty_Enabled = 7,
    xpProperty_UserStart = 10000,
};
typedef int XPWidgetPropertyID;

typedef struct {
    int x;
    int y;
    int button;
    int delta;
} XPMouseState_t;

typedef struct {
    char key;
    XPLMKeyFlags flags;
    char vkey;
} XPKeyState_t;

typedef struct {
    int dx;
    int dy;
    int dwidth;
    int dheight;
} XPWidgetGeometryChange_t;

// The mode decides who sees a message: the target alone, the target and then its parents until one
// handles it, or the target and its children.
enum {
    xpMode_Direct = 0,
    xpMode_UpChain = 1,
    xpMode_Recursive = 2,
    xpMode_DirectAllCallbacks = 3,
    xpMode_Once = 4,
};
typedef int XPDispatchMode;

typedef int XPWidgetClass;
#define xpWidgetClass_None 0

enum {
    xpMsg_None = 0,
    xpMsg_Create = 1,
    xpMsg_Destroy = 2,
    xpMsg_Paint = 3,
    xpMsg_Draw = 4,
    xpMsg_KeyPress = 5,
    xpMsg_KeyTakeFocus = 6,
    xpMsg_KeyLoseFocus = 7,
    xpMsg_MouseDown = 8,
    xpMsg_MouseDrag = 9,
    xpMsg_MouseUp = 10,
    xpMsg_Reshape = 11,
    xpMsg_ExposedChanged = 12,
    xpMsg_AcceptChild = 13,
    xpMsg_LoseChild = 14,
    xpMsg_AcceptParent = 15,
    xpMsg_Shown = 16,
    xpMsg_Hidden = 17,
    xpMsg_DescriptorChanged = 18,
    xpMsg_PropertyChanged = 19,
    xpMsg_MouseWheel = 20,
    xpMsg_CursorAdjust = 21,
    xpMsg_UserStart = 10000,
};
typedef int XPWidgetMessage;

// Returning 1 marks the message as handled, 0 lets an older callback or the next widget have it.
typedef int (*XPWidgetFunc_t)(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                              intptr_t inParam2);
