// The wrapper around host callbacks: what escapes is logged once and the safe value returned.
#include "kolv/src/guard.h"

#include "kolv/src/sim/services.h"
#include "kolv/src/xplog.h"
#include "xphost/src/host.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Runs bodies that return or throw through kolv::guarded and kolv::guarded_or, then checks the
// value handed back and the lines in the host's log. The log sink is installed once for the suite,
// before the first host is built, while every test has a host of its own to count lines in.
class Guard : public ::testing::Test {
protected:
    // Once: a second installation logs that a sink is already there.
    static void SetUpTestSuite() {
        kolv::init_xplog("Tarnwick", kolv::sim::xplm_services().log_writer());
    }
    // The level is not tied to a host and outlives a test, so it is set again for each.
    void SetUp() override { kolv::set_log_level(kolv::LogLevel::Trace); }
    std::size_t lines() const { return host.log_lines().size(); }
    bool log_contains(const std::string& text) const { return host.log_contains(text); }

    xphost::Host host{xphost::HostOptions::bare()};
};

TEST_F(Guard, ReturnsWhatTheBodyReturnsAndLogsNothing) {
    EXPECT_EQ(kolv::guarded("a callback", -1, [] { return 7; }), 7);
    EXPECT_EQ(lines(), 0u);
}

TEST_F(Guard, AnExceptionIsLoggedOnceWithTheNameAndTheSafeValueReturned) {
    // The body does nothing but throw, so its return type is spelled out: it would be deduced as
    // void.
    EXPECT_EQ(kolv::guarded("the flight loop", -1.0f,
                            []() -> float { throw std::runtime_error("broken"); }),
              -1.0f);
    EXPECT_EQ(lines(), 1u);
    EXPECT_TRUE(log_contains("Unexpected error in the flight loop: broken"));
}

TEST_F(Guard, SomethingThatIsNotAnExceptionIsLoggedWithoutText) {
    kolv::guarded("a menu action", [] { throw 42; });
    ASSERT_EQ(lines(), 1u);
    // The whole line is compared: with no text to show, nothing follows the name.
    EXPECT_EQ(host.log_lines()[0], "Tarnwick:ERROR - Unexpected error in a menu action");
}

TEST_F(Guard, AnErrorHandlerThatThrowsIsLoggedAndTheDefaultReturned) {
    const int result = kolv::guarded_or([]() -> int { throw std::runtime_error("first"); },
                                        [](const char*) -> int { throw std::logic_error("x"); });
    // With no safe value passed in, the result is the return type's zero.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(log_contains("Unexpected error in an error handler: x"));
}

TEST_F(Guard, TheErrorHandlerGetsTheText) {
    std::string seen;
    kolv::guarded_or([] { throw std::runtime_error("why"); },
                     [&](const char* text) { seen = text != nullptr ? text : "(none)"; });
    EXPECT_EQ(seen, "why");
}

#if !defined(NDEBUG)
TEST(MainThreadDeathTest, AnSdkCallFromAnotherThreadStopsADebugBuild) {
    kolv::note_main_thread();
    kolv::assert_main_thread();
    // Without the join, the thread's destructor would end the process itself, with another message
    // than the one expected.
    EXPECT_DEATH(std::thread([] { kolv::assert_main_thread(); }).join(),
                 "off the simulator's main thread");
}
#endif

} // namespace
