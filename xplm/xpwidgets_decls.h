// Our declarations of the SDK 4.1 widgets library (widget tree, standard widgets, UI graphics,
// widget utilities), written to match its C ABI; the host provides its functions.
#pragma once

#include "xplm/xplm_decls.h"

// Mirrors the host's widget interface as constants, plain structs and imported functions, so the
// values, field order and signatures are a binary contract that cannot be changed on this side
// alone. Widgets are opaque handles arranged in a tree; their behaviour lives in callbacks taking
// a message and two pointer-sized parameters, and their state in properties keyed by integer. The
// standard classes add their own messages and properties to the shared ones. The drawing functions
// take coordinates and a style instead of a widget, and the utilities build trees from a table or
// serve as message handlers.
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
    // Private properties start here, well above the highest class property below (1802), so the
    // two cannot collide.
    xpProperty_UserStart = 10000,
};
// A plain int, not the enum type, so private values such as xpProperty_UserStart + 1 (10001) pass
// without a cast in C++.
typedef int XPWidgetPropertyID;

// Mouse messages carry a pointer to this struct in inParam1, so a handler casts the integer back
// before reading it.
typedef struct {
    int x;
    int y;
    int button;
    int delta;
} XPMouseState_t;

typedef struct {
    char key;
    XPLMKeyFlags flags;
    // Where plain char is signed, a code above 127 reads as negative; cast to unsigned char before
    // comparing it with a larger constant.
    char vkey;
} XPKeyState_t;

// Holds differences, not positions: moving a widget from left 100 to left 130 without resizing
// gives dx 30 and dwidth 0.
typedef struct {
    int dx;
    int dy;
    int dwidth;
    int dheight;
} XPWidgetGeometryChange_t;

// Decides who sees a message after the target: nobody else, its parents in turn until one handles
// it, or its whole subtree. The last two modes change how many of the target's own callbacks run.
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

// A nonzero return marks the message as handled, which normally stops older callbacks on the same
// widget from seeing it. What the two parameters hold, an integer or a pointer, depends on the
// message.
typedef int (*XPWidgetFunc_t)(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                              intptr_t inParam2);

// ---- The widget tree -----------------------------------------------------------------------

WIDGET_API XPWidgetID XPCreateWidget(int inLeft, int inTop, int inRight, int inBottom,
                                     int inVisible, const char* inDescriptor, int inIsRoot,
                                     XPWidgetID inContainer, XPWidgetClass inClass);
// Takes a callback where XPCreateWidget takes a class. Y grows upward, so top must exceed bottom:
// a widget 300 high with bottom 100 has top 400.
WIDGET_API XPWidgetID XPCreateCustomWidget(int inLeft, int inTop, int inRight, int inBottom,
                                           int inVisible, const char* inDescriptor, int inIsRoot,
                                           XPWidgetID inContainer, XPWidgetFunc_t inCallback);
// With inDestroyChildren zero the direct children survive without a parent, so the caller still
// needs their IDs to destroy them later.
WIDGET_API void XPDestroyWidget(XPWidgetID inWidget, int inDestroyChildren);
WIDGET_API int XPSendMessageToWidget(XPWidgetID inWidget, XPWidgetMessage inMessage,
                                     XPDispatchMode inMode, intptr_t inParam1, intptr_t inParam2);
WIDGET_API void XPPlaceWidgetWithin(XPWidgetID inSubWidget, XPWidgetID inContainer);
WIDGET_API int XPCountChildWidgets(XPWidgetID inWidget);
// Indexes run from 0 to XPCountChildWidgets minus 1.
WIDGET_API XPWidgetID XPGetNthChildWidget(XPWidgetID inWidget, int inIndex);
WIDGET_API XPWidgetID XPGetParentWidget(XPWidgetID inWidget);
WIDGET_API void XPShowWidget(XPWidgetID inWidget);
WIDGET_API void XPHideWidget(XPWidgetID inWidget);
WIDGET_API int XPIsWidgetVisible(XPWidgetID inWidget);
WIDGET_API XPWidgetID XPFindRootWidget(XPWidgetID inWidget);
WIDGET_API void XPBringRootWidgetToFront(XPWidgetID inWidget);
WIDGET_API int XPIsWidgetInFront(XPWidgetID inWidget);
WIDGET_API void XPGetWidgetGeometry(XPWidgetID inWidget, int* outLeft, int* outTop, int* outRight,
                                    int* outBottom);
WIDGET_API void XPSetWidgetGeometry(XPWidgetID inWidget, int inLeft, int inTop, int inRight,
                                    int inBottom);
WIDGET_API XPWidgetID XPGetWidgetForLocation(XPWidgetID inContainer, int inXOffset, int inYOffset,
                                             int inRecursive, int inVisibleOnly);
WIDGET_API void XPGetWidgetExposedGeometry(XPWidgetID inWidgetID, int* outLeft, int* outTop,
                                           int* outRight, int* outBottom);
WIDGET_API void XPSetWidgetDescriptor(XPWidgetID inWidget, const char* inDescriptor);
// The return value is the full descriptor length, even when the buffer is shorter. In that case
// the text is cut without a terminating null, so compare the result with inMaxDescLength before
// using the buffer as a string.
WIDGET_API int XPGetWidgetDescriptor(XPWidgetID inWidget, char* outDescriptor, int inMaxDescLength);
WIDGET_API XPLMWindowID XPGetWidgetUnderlyingWindow(XPWidgetID inWidget);
WIDGET_API void XPSetWidgetProperty(XPWidgetID inWidget, XPWidgetPropertyID inProperty,
                                    intptr_t inValue);
// A property that was never set reads as 0; inExists tells that apart from a stored 0.
WIDGET_API intptr_t XPGetWidgetProperty(XPWidgetID inWidget, XPWidgetPropertyID inProperty,
                                        int* inExists);
// A widget may refuse focus, so check the returned ID, which names the widget that ended up with
// it.
WIDGET_API XPWidgetID XPSetKeyboardFocus(XPWidgetID inWidget);
WIDGET_API void XPLoseKeyboardFocus(XPWidgetID inWidget);
WIDGET_API XPWidgetID XPGetWidgetWithFocus(void);
// The new callback runs ahead of those already attached, so it can override them by returning
// nonzero.
WIDGET_API void XPAddWidgetCallback(XPWidgetID inWidget, XPWidgetFunc_t inNewCallback);
WIDGET_API XPWidgetFunc_t XPGetWidgetClassFunc(XPWidgetClass inWidgetClass);

// ---- Standard widgets ----------------------------------------------------------------------

#define xpWidgetClass_MainWindow 1
enum {
    xpMainWindowStyle_MainWindow = 0,
    xpMainWindowStyle_Translucent = 1,
};
// The value 1200 is also xpProperty_SubWindowType below, so a property number only has meaning
// together with the widget's class.
enum {
    xpProperty_MainWindowType = 1100,
    xpProperty_MainWindowHasCloseBoxes = 1200,
};
enum { xpMessage_CloseButtonPushed = 1200 };

#define xpWidgetClass_SubWindow 2
// These values differ from the xpWindow_ styles used for drawing: Screen is 2 here but 4 there,
// where 2 means a sub window.
enum {
    xpSubWindowStyle_SubWindow = 0,
    xpSubWindowStyle_Screen = 2,
    xpSubWindowStyle_ListView = 3,
};
enum { xpProperty_SubWindowType = 1200 };

#define xpWidgetClass_Button 3
enum {
    xpPushButton = 0,
    xpRadioButton = 1,
    xpWindowCloseBox = 3,
    xpLittleDownArrow = 5,
    xpLittleUpArrow = 6,
};
// Behaviour is independent of the look set by xpProperty_ButtonType; a check box combines
// xpRadioButton with xpButtonBehaviorCheckBox.
enum {
    xpButtonBehaviorPushButton = 0,
    xpButtonBehaviorCheckBox = 1,
    xpButtonBehaviorRadioButton = 2,
};
enum {
    xpProperty_ButtonType = 1300,
    xpProperty_ButtonBehavior = 1301,
    xpProperty_ButtonState = 1302,
};
enum {
    xpMsg_PushButtonPressed = 1300,
    xpMsg_ButtonStateChanged = 1301,
};

#define xpWidgetClass_TextField 4
enum {
    xpTextEntryField = 0,
    xpTextTransparent = 3,
    xpTextTranslucent = 4,
};
// Selection positions count characters from zero; equal start and end mean an insertion point with
// nothing selected.
enum {
    xpProperty_EditFieldSelStart = 1400,
    xpProperty_EditFieldSelEnd = 1401,
    xpProperty_EditFieldSelDragStart = 1402,
    xpProperty_TextFieldType = 1403,
    xpProperty_PasswordMode = 1404,
    xpProperty_MaxCharacters = 1405,
    xpProperty_ScrollPosition = 1406,
    xpProperty_Font = 1407,
    xpProperty_ActiveEditSide = 1408,
};
enum { xpMsg_TextFieldChanged = 1400 };

#define xpWidgetClass_ScrollBar 5
enum {
    xpScrollBarTypeScrollBar = 0,
    xpScrollBarTypeSlider = 1,
};
enum {
    xpProperty_ScrollBarSliderPosition = 1500,
    xpProperty_ScrollBarMin = 1501,
    xpProperty_ScrollBarMax = 1502,
    xpProperty_ScrollBarPageAmount = 1503,
    xpProperty_ScrollBarType = 1504,
    xpProperty_ScrollBarSlop = 1505,
};
enum { xpMsg_ScrollBarSliderPositionChanged = 1500 };

#define xpWidgetClass_Caption 6
enum { xpProperty_CaptionLit = 1600 };

#define xpWidgetClass_GeneralGraphics 7
enum {
    xpShip = 4,
    xpILSGlideScope = 5,
    xpMarkerLeft = 6,
    xp_Airport = 7,
    xpNDB = 8,
    xpVOR = 9,
    xpRadioTower = 10,
    xpAircraftCarrier = 11,
    xpFire = 12,
    xpMarkerRight = 13,
    xpCustomObject = 14,
    xpCoolingTower = 15,
    xpSmokeStack = 16,
    xpBuilding = 17,
    xpPowerLine = 18,
    xpVORWithCompassRose = 19,
    xpOilPlatform = 21,
    xpOilPlatformSmall = 22,
    xpWayPoint = 23,
};
enum { xpProperty_GeneralGraphicsType = 1700 };

#define xpWidgetClass_Progress 8
// The bar fills by the position's share of the range: min 0, max 200 and position 50 fill a
// quarter.
enum {
    xpProperty_ProgressPosition = 1800,
    xpProperty_ProgressMin = 1801,
    xpProperty_ProgressMax = 1802,
};

// ---- UI graphics ---------------------------------------------------------------------------

enum {
    xpWindow_Help = 0,
    xpWindow_MainWindow = 1,
    xpWindow_SubWindow = 2,
    xpWindow_Screen = 4,
    xpWindow_ListView = 5,
};
typedef int XPWindowStyle;

// Numbered separately from the general graphics types above: a ship is 26 here but 4 there, so the
// two sets cannot be swapped.
enum {
    xpElement_TextField = 6,
    xpElement_CheckBox = 9,
    xpElement_CheckBoxLit = 10,
    xpElement_WindowCloseBox = 14,
    xpElement_WindowCloseBoxPressed = 15,
    xpElement_PushButton = 16,
    xpElement_PushButtonLit = 17,
    xpElement_OilPlatform = 24,
    xpElement_OilPlatformSmall = 25,
    xpElement_Ship = 26,
    xpElement_ILSGlideScope = 27,
    xpElement_MarkerLeft = 28,
    xpElement_Airport = 29,
    xpElement_Waypoint = 30,
    xpElement_NDB = 31,
    xpElement_VOR = 32,
    xpElement_RadioTower = 33,
    xpElement_AircraftCarrier = 34,
    xpElement_Fire = 35,
    xpElement_MarkerRight = 36,
    xpElement_CustomObject = 37,
    xpElement_CoolingTower = 38,
    xpElement_SmokeStack = 39,
    xpElement_Building = 40,
    xpElement_PowerLine = 41,
    xpElement_CopyButtons = 45,
    xpElement_CopyButtonsWithEditingGrid = 46,
    xpElement_EditingGrid = 47,
    xpElement_ScrollBar = 48,
    xpElement_VORWithCompassRose = 49,
    xpElement_Zoomer = 51,
    xpElement_TextFieldMiddle = 52,
    xpElement_LittleDownArrow = 53,
    xpElement_LittleUpArrow = 54,
    xpElement_WindowDragBar = 61,
    xpElement_WindowDragBarSmooth = 62,
};
typedef int XPElementStyle;

enum {
    xpTrack_ScrollBar = 0,
    xpTrack_Slider = 1,
    xpTrack_Progress = 2,
};
typedef int XPTrackStyle;

// The corners are lower left, then upper right, unlike the left, top, right, bottom order of the
// widget calls.
WIDGET_API void XPDrawWindow(int inX1, int inY1, int inX2, int inY2, XPWindowStyle inStyle);
WIDGET_API void XPGetWindowDefaultDimensions(XPWindowStyle inStyle, int* outWidth, int* outHeight);
WIDGET_API void XPDrawElement(int inX1, int inY1, int inX2, int inY2, XPElementStyle inStyle,
                              int inLit);
WIDGET_API void XPGetElementDefaultDimensions(XPElementStyle inStyle, int* outWidth, int* outHeight,
                                              int* outCanBeLit);
WIDGET_API void XPDrawTrack(int inX1, int inY1, int inX2, int inY2, int inMin, int inMax,
                            int inValue, XPTrackStyle inTrackStyle, int inLit);
// Gives only the thickness; the track's length is the caller's choice.
WIDGET_API void XPGetTrackDefaultDimensions(XPTrackStyle inStyle, int* outWidth, int* outCanBeLit);
// The five sizes follow one another along the track, from down button to up button, so adding them
// up in order locates the part under a click.
WIDGET_API void XPGetTrackMetrics(int inX1, int inY1, int inX2, int inY2, int inMin, int inMax,
                                  int inValue, XPTrackStyle inTrackStyle, int* outIsVertical,
                                  int* outDownBtnSize, int* outDownPageSize, int* outThumbSize,
                                  int* outUpPageSize, int* outUpBtnSize);

// ---- Widget utilities ----------------------------------------------------------------------

typedef struct {
    int left;
    int top;
    int right;
    int bottom;
    int visible;
    const char* descriptor;
    int isRoot;
    // Either the row number of the parent in the same table or one of the two constants below.
    // With a window in row 0, its buttons use 0; list the parent first so that its ID exists when
    // the children are made.
    int containerIndex;
    XPWidgetClass widgetClass;
} XPWidgetCreate_t;

#define NO_PARENT -1
#define PARAM_PARENT -2
// Works only on a true array. Given a pointer on a 64-bit build, it divides 8 by the 48-byte
// struct and yields 0.
#define WIDGET_COUNT(x) ((sizeof(x) / sizeof(XPWidgetCreate_t)))

// ioWidgets needs room for inCount IDs, stored in table order. inParamParent is the parent for
// rows marked PARAM_PARENT.
WIDGET_API void XPUCreateWidgets(const XPWidgetCreate_t* inWidgetDefs, int inCount,
                                 XPWidgetID inParamParent, XPWidgetID* ioWidgets);
WIDGET_API void XPUMoveWidgetBy(XPWidgetID inWidget, int inDeltaX, int inDeltaY);
// Matches XPWidgetFunc_t exactly, so it can be attached directly as a callback. The three helpers
// below take extra arguments and have to be called from inside one.
WIDGET_API int XPUFixedLayout(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                              intptr_t inParam2);
WIDGET_API int XPUSelectIfNeeded(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                                 intptr_t inParam2, int inEatClick);
WIDGET_API int XPUDefocusKeyboard(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                                  intptr_t inParam2, int inEatClick);
// The rectangle is the area where a drag may start, such as a title bar, in global coordinates.
// Forward the mouse down, drag and up messages alike, since the drag spans all three.
WIDGET_API int XPUDragWidget(XPWidgetMessage inMessage, XPWidgetID inWidget, intptr_t inParam1,
                             intptr_t inParam2, int inLeft, int inTop, int inRight, int inBottom);
