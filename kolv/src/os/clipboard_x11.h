// The X11 clipboard with its waits made explicit, for the tests that run it against a real server.
#pragma once

#ifdef __linux__

#include "kolv/src/os/clipboard.h"

#include <chrono>
#include <cstddef>

namespace kolv {

struct X11ClipboardOptions {
    // How long the caller waits for an answer (the selection owner's first reply, then each
    // further piece of a long transfer) before the operation fails.
    std::chrono::milliseconds answer_wait{100};
    // How long the first use waits for the connection to the display.
    std::chrono::milliseconds connect_wait{500};
    // The longest a whole transfer may hold up the caller, however steadily it progresses.
    std::chrono::milliseconds transfer_limit{1000};
    // Longer texts are cut to this many bytes, with a log line.
    std::size_t max_text_bytes = std::size_t{16} << 20;
};

std::shared_ptr<Clipboard> make_x11_clipboard(const X11ClipboardOptions& options);

} // namespace kolv

#endif
