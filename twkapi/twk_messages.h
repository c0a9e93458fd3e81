/* The messages another plug-in sends Tarnwick with XPLMSendMessageToPlugin; C and C++. */
#pragma once

#include <stdint.h>

/* The signature to find Tarnwick by (XPLMFindPluginBySignature). */
#define TWK_PLUGIN_SIGNATURE "com.hollin.tarnwick"

enum {
    /* Adds one dataref name; the parameter is the NUL-terminated UTF-8 name. The second number
       is the one senders use for DataRefEditor. */
    TWK_MSG_ADD_DATAREF = 0x01000000,
    TWK_MSG_ADD_DATAREF_DRE = 0x01000099,
    /* "TWKS": a search answered during the call; the parameter is a TWKSearchRequest. */
    TWK_MSG_SEARCH = 0x54574B53
};

/* TWKSearchRequest.flags bits; other bits are ignored. At least one of the first two is set,
   and at most one of the two change filters. */
enum {
    TWK_SEARCH_DATAREFS = 0x1,
    TWK_SEARCH_COMMANDS = 0x2,
    TWK_SEARCH_CASE_SENSITIVE = 0x100,
    TWK_SEARCH_CHANGED = 0x200,
    TWK_SEARCH_BIG_CHANGES = 0x400,
    TWK_SEARCH_REGEX = 0x800
};

/* result_count of a request that was refused (wrong size, bad flags or terms). */
#define TWK_SEARCH_REJECTED (-2)

/* The sender's parameter block of a search, in its native layout. */
typedef struct TWKSearchRequest {
    /* sizeof(TWKSearchRequest). */
    int32_t size;
    uint32_t flags;
    void* refcon;
    /* Called once per matching name; the name is valid only during the call. May be null. */
    void (*callback)(void* refcon, const char* name);
    /* The terms as typed in a search window, NUL-terminated UTF-8. */
    const char* search_terms;
    /* Written back: the number of matches, or TWK_SEARCH_REJECTED. */
    int32_t result_count;
} TWKSearchRequest;
