// Every toolkit test runs with the in-memory screen and log sink installed and the recording GL
// resolved.
#include "kolv/src/gl.h"
#include "kolv/src/xplog.h"
#include "tests/support/log_capture.h"
#include "tests/support_gl/memory_screen.h"

#include <gtest/gtest.h>

namespace {

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        memory_screen::install();
        memory_screen::install_datarefs();
        kolv::init_xplog("Tarnwick", twk_test::capture_log_line);
        kolv::gl::load_gl_functions();
    }
};

[[maybe_unused]] const auto* const ENVIRONMENT =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

} // namespace
