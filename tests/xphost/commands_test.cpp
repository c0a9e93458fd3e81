// Commands: handler chains around the simulator's own handling, and phases of held commands.
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"

#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registers handlers on a command of a bare host, triggers it through the XPLM calls and compares
// the order of calls. Handlers and the simulator's own action append a label and the phase number
// to one shared trace: 0 for begin, 1 for continue, 2 for end. The fixture empties that trace
// before each test.
struct Trace {
    std::vector<std::string> calls;
    int stop_at_before = 0;
};
// Global because the handlers are plain C callbacks.
Trace TRACE;

// Returns 0 to stop the command when stop_at_before is set, otherwise 1 to pass it on.
int before_handler(XPLMCommandRef, XPLMCommandPhase phase, void* refcon) {
    TRACE.calls.push_back(std::string(static_cast<const char*>(refcon)) + std::to_string(phase));
    return TRACE.stop_at_before ? 0 : 1;
}
int after_handler(XPLMCommandRef, XPLMCommandPhase phase, void* refcon) {
    TRACE.calls.push_back(std::string(static_cast<const char*>(refcon)) + std::to_string(phase));
    return 1;
}

class Commands : public ::testing::Test {
protected:
    Commands() {
        TRACE = {};
        cmd = XPLMCreateCommand("test/cmd", "A test command");
        host.commands().set_sim_handler(
            cmd, [](XPLMCommandPhase p) { TRACE.calls.push_back("sim" + std::to_string(p)); });
    }
    // Built before the constructor body runs, which already needs a host for XPLMCreateCommand.
    xphost::Host host{xphost_test::bare_host()};
    XPLMCommandRef cmd = nullptr;
};

TEST_F(Commands, BeforeHandlersThenSimulatorThenAfterHandlers) {
    static char a[] = "a", b[] = "b";
    // Registered first yet called last: the before flag decides the place, not the order of
    // registration.
    XPLMRegisterCommandHandler(cmd, after_handler, 0, b);
    XPLMRegisterCommandHandler(cmd, before_handler, 1, a);
    XPLMCommandOnce(cmd);
    EXPECT_EQ(TRACE.calls, (std::vector<std::string>{"a0", "sim0", "b0", "a2", "sim2", "b2"}));
    EXPECT_EQ(XPLMFindCommand("test/cmd"), cmd);
    EXPECT_EQ(XPLMCreateCommand("test/cmd", "other"), cmd);
    EXPECT_EQ(XPLMFindCommand("test/CMD"), nullptr);
}

TEST_F(Commands, ABeforeHandlerReturningZeroStopsTheCommand) {
    static char a[] = "a", b[] = "b";
    XPLMRegisterCommandHandler(cmd, before_handler, 1, a);
    XPLMRegisterCommandHandler(cmd, after_handler, 0, b);
    TRACE.stop_at_before = 1;
    XPLMCommandOnce(cmd);
    // The end phase is stopped as well, so neither the simulator nor b sees any part of the
    // command.
    EXPECT_EQ(TRACE.calls, (std::vector<std::string>{"a0", "a2"}));
    EXPECT_EQ(host.commands().sim_phase_count(cmd, xplm_CommandBegin), 0);
}

TEST_F(Commands, AHeldCommandContinuesOncePerFrameUntilItEnds) {
    XPLMCommandBegin(cmd);
    host.run_frames(3);
    XPLMCommandEnd(cmd);
    host.run_frames(2);
    EXPECT_EQ(TRACE.calls, (std::vector<std::string>{"sim0", "sim1", "sim1", "sim1", "sim2"}));
    // An end without a begin does nothing.
    XPLMCommandEnd(cmd);
    EXPECT_EQ(TRACE.calls.size(), 5u);
}

int self_removing(XPLMCommandRef c, XPLMCommandPhase phase, void*) {
    TRACE.calls.push_back("self" + std::to_string(phase));
    // Function, before flag and refcon repeat those of the registration, which together identify
    // the handler.
    XPLMUnregisterCommandHandler(c, self_removing, 1, nullptr);
    return 1;
}

TEST_F(Commands, AHandlerMayUnregisterItselfWhileRunning) {
    XPLMRegisterCommandHandler(cmd, self_removing, 1, nullptr);
    XPLMCommandOnce(cmd);
    // Returning 1 still lets the begin phase reach the simulator; by the end phase the handler is
    // gone.
    EXPECT_EQ(TRACE.calls, (std::vector<std::string>{"self0", "sim0", "sim2"}));
    // Null and foreign handles are ignored.
    int junk = 0;
    XPLMCommandOnce(&junk);
    XPLMCommandOnce(nullptr);
}

} // namespace
