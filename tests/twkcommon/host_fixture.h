// A fresh stand-in host per test, records talking to it through the SDK, with helpers to publish
// datarefs and commands.
#pragma once

#include "kolv/src/sim/xplm_scope.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"

#include <gtest/gtest.h>

#include <string>

namespace twk_test {

class HostFixture : public ::testing::Test {
protected:
    xphost::Host host{xphost::HostOptions::bare()};
    kolv::sim::XplmScope sdk;

    xphost::Datarefs& datarefs() { return host.datarefs(); }
    xphost::Commands& commands() { return host.commands(); }

    XPLMDataRef define_float(const std::string& name, float value = 0.0f, bool writable = true) {
        XPLMDataRef ref = datarefs().define(name, xphost::DataType::Float, writable);
        datarefs().put_float(ref, value);
        return ref;
    }
    XPLMDataRef define_int(const std::string& name, int value = 0, bool writable = true) {
        XPLMDataRef ref = datarefs().define(name, xphost::DataType::Int, writable);
        datarefs().put_int(ref, value);
        return ref;
    }
    XPLMCommandRef define_command(const std::string& name) {
        return commands().create(name, "test command");
    }
};

} // namespace twk_test
