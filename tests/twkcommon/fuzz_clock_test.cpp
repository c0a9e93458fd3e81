// The search fuzz target must give one answer whenever it runs. A clock that moves half a second at
// every read carries the records made at the first input across the end of a change's ten
// seconds while the inputs run, so a target that reads it more than once for one input
// disagrees with itself and aborts.
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace std::chrono_literals;

twk::TimePoint moving() {
    static const twk::TimePoint start = std::chrono::steady_clock::now();
    static long reads = 0;
    return start + ++reads * 500ms;
}

void run_inputs() {
    twk::Clock::set_source(&moving);
    // Both change filters, datarefs or everything, with and without a term, for a minute of
    // the moving clock's time and more.
    for (int round = 0; round < 8; ++round)
        for (const std::uint8_t switches : {0x04, 0x08, 0x14, 0x18})
            for (const std::string terms : {"", "x/", "-sim"}) {
                const std::string input = std::string(1, static_cast<char>(switches)) + terms;
                LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()),
                                       input.size());
            }
}

TEST(SearchFuzzClock, OneAnswerWhileTheClockCrossesTheChangeWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            run_inputs();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
