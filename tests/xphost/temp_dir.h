// Test helpers: the shared temporary folder and a bare host.
#pragma once

#include "tests/support/temp_dir.h"
#include "xphost/src/host.h"

namespace xphost_test {

using twk_test::TempDir;

// A host without the world's lists (and, without a world folder, without files).
inline xphost::HostOptions bare_host() {
    xphost::HostOptions o;
    o.load_world_lists = false;
    return o;
}

} // namespace xphost_test
