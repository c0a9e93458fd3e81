// A minimal stand-in for the host's dataref and command calls, so records can be made in tests
// that draw with the recording GL.
#pragma once

#include "xplm/xplm.h"

#include <string>
#include <vector>

namespace fake_refs {

// Forgets every dataref, command and call.
void reset();
void define_float(const std::string& name, float value, bool writable = true);
void define_float_array(const std::string& name, std::vector<float> values, bool writable = true);
void define_command(const std::string& name);
void set_float(const std::string& name, float value);

// "begin name" and "end name", in the order the commands were driven.
std::vector<std::string> command_calls();

} // namespace fake_refs
