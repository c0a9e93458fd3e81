// Opens an address in the user's default browser.
#pragma once

#include "kolv/src/util/result.h"

#include <string>

namespace twk {

// Hands the address to the system (xdg-open, open, or the shell on Windows) and returns once
// it is on its way; the browser's own start is not waited for.
kolv::Result<void> open_in_browser(const std::string& url);

} // namespace twk
