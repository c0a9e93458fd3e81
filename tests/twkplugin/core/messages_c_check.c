/* The public message header compiled as C, as a plug-in written in C includes it. */
#include "twkapi/twk_messages.h"

#include <stddef.h>

size_t twk_c_search_request_size(void);
size_t twk_c_search_request_size(void) {
    return sizeof(TWKSearchRequest);
}

size_t twk_c_result_count_offset(void);
size_t twk_c_result_count_offset(void) {
    return offsetof(TWKSearchRequest, result_count);
}
