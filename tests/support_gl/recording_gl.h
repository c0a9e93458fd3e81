// A recording stand-in for OpenGL and the host's graphics calls: drawing code is tested by the
// calls it makes, without a GL context or a host.
#pragma once

#include <string>
#include <vector>

namespace twk_test {

struct GlCall {
    // "glVertex3f", "XPLMSetGraphicsState", ...
    std::string function;
    // Every argument but pointers, in order, as numbers.
    std::vector<double> args;
    // The bytes of glTexImage2D's pixels (width x height x 4), empty for every other call.
    std::vector<unsigned char> pixels;

    // "glVertex3f(1, 2, 0)": for readable comparisons in tests.
    std::string text() const;
};

std::vector<GlCall> recorded_gl_calls();
// The recorded calls as text(), one per call.
std::vector<std::string> recorded_gl_texts();
// Records a call made some other way than through GL (the in-memory screen's graphics calls).
void record_gl_call(const char* function, std::vector<double> args);
// Also turns the recorded scissor test off.
void clear_recorded_gl_calls();

} // namespace twk_test
