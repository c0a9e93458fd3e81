// What the plug-in-in-host tests and the hostile benchmark share: a plug-in object of its own
// beside the started one, and a peer array that claims the largest size there is.
#pragma once

#include "twkplugin/src/plugin.h"
#include "twkplugin/src/prefs.h"
#include "twkplugin/src/threaded_scanner.h"
#include "xphost/src/sim/datarefs.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace twk_test {

// No files, no watcher and nothing saved; make it as the started plug-in (inside call_as).
inline std::shared_ptr<twk::TWKPlugin> make_plugin_object() {
    return twk::TWKPlugin::create({.prefs_path = {},
                                   .prefs = std::make_shared<twk::TWKPrefs>(),
                                   .datarefs = std::nullopt,
                                   .refs = std::make_shared<twk::RefRecords>(),
                                   .scanner = std::make_shared<twk::ThreadedScanner>(),
                                   .file_watcher = nullptr,
                                   .file_events = std::nullopt});
}

// A float array that claims 2^31 - 1 elements and fills whatever is asked for with value.
inline xphost::Accessors claims_largest_float_array(float value) {
    xphost::Accessors claims;
    claims.read_floats = [value](float* out, int, int max) {
        if (out == nullptr)
            return std::numeric_limits<int>::max();
        std::fill(out, out + max, value);
        return max;
    };
    return claims;
}

} // namespace twk_test
