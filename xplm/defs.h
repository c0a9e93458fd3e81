// Our declarations of the simulator's SDK 4.1, written to match its C ABI (names, signatures and
// struct layouts) exactly, one file per SDK header. This one: the export macros, plug-in ids,
// key flags and key codes, and the entry points every plug-in implements.
#pragma once

#ifdef __cplusplus
// C linkage keeps the names unmangled, so the simulator can look up the entry points by name. A C
// compiler needs no marker, so there the macro is empty.
#define TWK_XPLM_EXTERN_C extern "C"
#else
#define TWK_XPLM_EXTERN_C
#endif

#if defined(_WIN32) && defined(TWK_XPLM_IMPLEMENTATION)
// Compiling a stand-in XPLM_64.dll: the SDK functions are its exports.
#define PLUGIN_API TWK_XPLM_EXTERN_C __declspec(dllexport)
// The same prototypes become exports here, so TWK_XPLM_IMPLEMENTATION has to be defined before the
// first SDK header is included.
#define XPLM_API TWK_XPLM_EXTERN_C __declspec(dllexport)
#elif defined(_WIN32)
#define PLUGIN_API TWK_XPLM_EXTERN_C __declspec(dllexport)
// A plug-in exports its own entry points but imports the SDK's functions, hence the two different
// attributes.
#define XPLM_API TWK_XPLM_EXTERN_C __declspec(dllimport)
#else
#define PLUGIN_API TWK_XPLM_EXTERN_C __attribute__((visibility("default")))
// Default visibility keeps these names reachable even in a build that hides symbols by default.
#define XPLM_API TWK_XPLM_EXTERN_C __attribute__((visibility("default")))
#endif

// ---- Definitions -------------------------------------------------------------------------

typedef int XPLMPluginID;
#define XPLM_NO_PLUGIN_ID (-1)
// The simulator itself is id 0, so compare an id with XPLM_NO_PLUGIN_ID and don't test it for
// zero.
#define XPLM_PLUGIN_XPLANE (0)
#define kXPLM_Version (410)

enum {
    // Each flag is its own bit: shift and control held on a key press give 1 + 4 + 8 = 13. Test
    // with & and not with ==.
    xplm_ShiftFlag = 1,
    xplm_OptionAltFlag = 2,
    xplm_ControlFlag = 4,
    xplm_DownFlag = 8,
    xplm_UpFlag = 16,
};
typedef int XPLMKeyFlags;

// Character codes, for the key argument and not the virtual one. The sets overlap but differ: left
// is 28 here and 0x25, or 37, as a virtual key.
#define XPLM_KEY_RETURN 13
#define XPLM_KEY_ESCAPE 27
#define XPLM_KEY_TAB 9
#define XPLM_KEY_DELETE 8
#define XPLM_KEY_LEFT 28
#define XPLM_KEY_RIGHT 29
#define XPLM_KEY_UP 30
#define XPLM_KEY_DOWN 31

#define XPLM_VK_BACK 0x08
#define XPLM_VK_TAB 0x09
#define XPLM_VK_CLEAR 0x0C
#define XPLM_VK_RETURN 0x0D
#define XPLM_VK_ESCAPE 0x1B
#define XPLM_VK_SPACE 0x20
#define XPLM_VK_PRIOR 0x21
#define XPLM_VK_NEXT 0x22
#define XPLM_VK_END 0x23
#define XPLM_VK_HOME 0x24
#define XPLM_VK_LEFT 0x25
#define XPLM_VK_UP 0x26
#define XPLM_VK_RIGHT 0x27
#define XPLM_VK_DOWN 0x28
#define XPLM_VK_SELECT 0x29
#define XPLM_VK_PRINT 0x2A
#define XPLM_VK_EXECUTE 0x2B
#define XPLM_VK_SNAPSHOT 0x2C
#define XPLM_VK_INSERT 0x2D
#define XPLM_VK_DELETE 0x2E
#define XPLM_VK_HELP 0x2F
#define XPLM_VK_0 0x30
#define XPLM_VK_1 0x31
#define XPLM_VK_2 0x32
#define XPLM_VK_3 0x33
#define XPLM_VK_4 0x34
#define XPLM_VK_5 0x35
#define XPLM_VK_6 0x36
#define XPLM_VK_7 0x37
#define XPLM_VK_8 0x38
#define XPLM_VK_9 0x39
// Digits and letters equal their ASCII codes, but in upper case only: 'a' is 0x61, which is
// XPLM_VK_NUMPAD1.
#define XPLM_VK_A 0x41
#define XPLM_VK_B 0x42
#define XPLM_VK_C 0x43
#define XPLM_VK_D 0x44
#define XPLM_VK_E 0x45
#define XPLM_VK_F 0x46
#define XPLM_VK_G 0x47
#define XPLM_VK_H 0x48
#define XPLM_VK_I 0x49
#define XPLM_VK_J 0x4A
#define XPLM_VK_K 0x4B
#define XPLM_VK_L 0x4C
#define XPLM_VK_M 0x4D
#define XPLM_VK_N 0x4E
#define XPLM_VK_O 0x4F
#define XPLM_VK_P 0x50
#define XPLM_VK_Q 0x51
#define XPLM_VK_R 0x52
#define XPLM_VK_S 0x53
#define XPLM_VK_T 0x54
#define XPLM_VK_U 0x55
#define XPLM_VK_V 0x56
#define XPLM_VK_W 0x57
#define XPLM_VK_X 0x58
#define XPLM_VK_Y 0x59
#define XPLM_VK_Z 0x5A
#define XPLM_VK_NUMPAD0 0x60
#define XPLM_VK_NUMPAD1 0x61
#define XPLM_VK_NUMPAD2 0x62
#define XPLM_VK_NUMPAD3 0x63
#define XPLM_VK_NUMPAD4 0x64
#define XPLM_VK_NUMPAD5 0x65
#define XPLM_VK_NUMPAD6 0x66
#define XPLM_VK_NUMPAD7 0x67
#define XPLM_VK_NUMPAD8 0x68
#define XPLM_VK_NUMPAD9 0x69
#define XPLM_VK_MULTIPLY 0x6A
#define XPLM_VK_ADD 0x6B
#define XPLM_VK_SEPARATOR 0x6C
#define XPLM_VK_SUBTRACT 0x6D
#define XPLM_VK_DECIMAL 0x6E
#define XPLM_VK_DIVIDE 0x6F
#define XPLM_VK_F1 0x70
#define XPLM_VK_F2 0x71
#define XPLM_VK_F3 0x72
#define XPLM_VK_F4 0x73
#define XPLM_VK_F5 0x74
#define XPLM_VK_F6 0x75
#define XPLM_VK_F7 0x76
#define XPLM_VK_F8 0x77
#define XPLM_VK_F9 0x78
#define XPLM_VK_F10 0x79
#define XPLM_VK_F11 0x7A
#define XPLM_VK_F12 0x7B
// Callbacks pass virtual keys as plain char. Where char is signed, 0xB0 arrives as 176 - 256 =
// -80, so cast to unsigned char before comparing with the codes from here on.
#define XPLM_VK_EQUAL 0xB0
#define XPLM_VK_MINUS 0xB1
#define XPLM_VK_RBRACE 0xB2
#define XPLM_VK_LBRACE 0xB3
#define XPLM_VK_QUOTE 0xB4
#define XPLM_VK_SEMICOLON 0xB5
#define XPLM_VK_BACKSLASH 0xB6
#define XPLM_VK_COMMA 0xB7
#define XPLM_VK_SLASH 0xB8
#define XPLM_VK_PERIOD 0xB9
#define XPLM_VK_BACKQUOTE 0xBA
#define XPLM_VK_ENTER 0xBB
#define XPLM_VK_NUMPAD_ENT 0xBC
#define XPLM_VK_NUMPAD_EQ 0xBD

// ---- Plug-in entry points (implemented by the plug-in) -------------------------------------

PLUGIN_API int XPluginStart(char* outName, char* outSignature, char* outDescription);
PLUGIN_API void XPluginStop(void);
// Return 1 when ready, 0 on failure. Enable and disable can alternate several times between one
// start and its stop, so each must undo the other.
PLUGIN_API int XPluginEnable(void);
PLUGIN_API void XPluginDisable(void);
// What inParam holds depends on inMessage: some messages pass a pointer, others a small number
// stored in the pointer itself, so check the message before dereferencing.
PLUGIN_API void XPluginReceiveMessage(XPLMPluginID inFromWho, int inMessage, void* inParam);
