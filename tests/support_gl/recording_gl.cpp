// Our own OpenGL entry points, recording each call with the in-memory screen's graphics calls. Test
// executables export them, so the plug-in's loader finds them by name as it would find the real
// ones.
#include "tests/support_gl/recording_gl.h"

#include <mutex>
#include <sstream>

namespace {

// Guards the call list and the scissor state. It is not recursive: a function that holds it must
// let go before it calls record().
std::mutex LOCK;
std::vector<twk_test::GlCall> CALLS;
// The scissor state the recorded calls left, for the clip stack's queries.
bool SCISSOR_ENABLED = false;
// x, y, width and height as glScissor last gave them; clearing the recording leaves them as they
// are.
int SCISSOR_BOX[4] = {0, 0, 0, 0};

void record(const char* function, std::vector<double> args,
            std::vector<unsigned char> pixels = {}) {
    std::lock_guard guard(LOCK);
    CALLS.push_back(twk_test::GlCall{function, std::move(args), std::move(pixels)});
}

} // namespace

// C linkage keeps the plain name and default visibility keeps the symbol exported, even in a build
// that hides symbols; a lookup by name needs both.
#define TWK_GL_EXPORT extern "C" __attribute__((visibility("default")))

// Enum arguments are recorded as their numbers, so glBegin(GL_QUADS) reads "glBegin(7)".
TWK_GL_EXPORT void glBegin(unsigned mode) {
    record("glBegin", {double(mode)});
}
TWK_GL_EXPORT void glEnd() {
    record("glEnd", {});
}
TWK_GL_EXPORT void glVertex3f(float x, float y, float z) {
    record("glVertex3f", {x, y, z});
}
TWK_GL_EXPORT void glColor3f(float r, float g, float b) {
    record("glColor3f", {r, g, b});
}
TWK_GL_EXPORT void glColor4f(float r, float g, float b, float a) {
    record("glColor4f", {r, g, b, a});
}
TWK_GL_EXPORT void glTexCoord2f(float s, float t) {
    record("glTexCoord2f", {s, t});
}
TWK_GL_EXPORT void glTranslatef(float x, float y, float z) {
    record("glTranslatef", {x, y, z});
}
TWK_GL_EXPORT void glLineWidth(float width) {
    record("glLineWidth", {width});
}
TWK_GL_EXPORT void glBlendFunc(unsigned source, unsigned destination) {
    record("glBlendFunc", {static_cast<double>(source), static_cast<double>(destination)});
}
TWK_GL_EXPORT void glEnable(unsigned cap) {
    // GL_SCISSOR_TEST, the one capability whose state is kept. The guard's block ends before
    // record() takes the same lock; holding it longer would deadlock.
    if (cap == 0x0C11) {
        std::lock_guard guard(LOCK);
        SCISSOR_ENABLED = true;
    }
    record("glEnable", {double(cap)});
}
TWK_GL_EXPORT void glDisable(unsigned cap) {
    if (cap == 0x0C11) {
        std::lock_guard guard(LOCK);
        SCISSOR_ENABLED = false;
    }
    record("glDisable", {double(cap)});
}
TWK_GL_EXPORT void glScissor(int x, int y, int width, int height) {
    {
        std::lock_guard guard(LOCK);
        SCISSOR_BOX[0] = x;
        SCISSOR_BOX[1] = y;
        SCISSOR_BOX[2] = width;
        SCISSOR_BOX[3] = height;
    }
    record("glScissor", {double(x), double(y), double(width), double(height)});
}
// Queries are answered from the recorded state and not recorded themselves.
TWK_GL_EXPORT unsigned char glIsEnabled(unsigned cap) {
    std::lock_guard guard(LOCK);
    // Capabilities other than the scissor test are reported as off, even after glEnable.
    return cap == 0x0C11 && SCISSOR_ENABLED ? 1 : 0;
}
TWK_GL_EXPORT void glGetIntegerv(unsigned name, int* values) {
    std::lock_guard guard(LOCK);
    // GL_SCISSOR_BOX; for other names the caller's values stay untouched.
    if (name == 0x0C10 && values != nullptr)
        for (int i = 0; i < 4; ++i)
            values[i] = SCISSOR_BOX[i];
}
TWK_GL_EXPORT void glTexImage2D(unsigned target, int level, int internal_format, int width,
                                int height, int border, unsigned format, unsigned type,
                                const void* pixels) {
    std::vector<unsigned char> bytes;
    // The pixels are copied because the caller may free them after the call. Four bytes are read
    // for each pixel whatever the format says, so a 2 x 3 image must supply 24 bytes. Null pixels,
    // which reserve a texture without filling it, give an empty list.
    if (pixels != nullptr && width > 0 && height > 0) {
        const auto* p = static_cast<const unsigned char*>(pixels);
        bytes.assign(p, p + std::size_t(width) * std::size_t(height) * 4);
    }
    record("glTexImage2D",
           {double(target), double(level), double(internal_format), double(width), double(height),
            double(border), double(format), double(type)},
           std::move(bytes));
}
TWK_GL_EXPORT void glTexParameteri(unsigned target, unsigned name, int value) {
    record("glTexParameteri", {double(target), double(name), double(value)});
}
TWK_GL_EXPORT void glDeleteTextures(int count, const unsigned* textures) {
    std::vector<double> args{double(count)};
    // The ids follow the count: deleting 5 and 6 reads "glDeleteTextures(2, 5, 6)". With a null
    // array the count stands alone.
    for (int i = 0; textures != nullptr && i < count; ++i)
        args.push_back(double(textures[i]));
    record("glDeleteTextures", std::move(args));
}

namespace twk_test {

// Numbers print with the stream's default six significant digits, so 0.1f, widened to a double,
// still reads "0.1", while 1234567 reads "1.23457e+06".
std::string GlCall::text() const {
    std::ostringstream os;
    os << function << '(';
    for (std::size_t i = 0; i < args.size(); ++i)
        os << (i > 0 ? ", " : "") << args[i];
    os << ')';
    return os.str();
}

std::vector<GlCall> recorded_gl_calls() {
    std::lock_guard guard(LOCK);
    return CALLS;
}

std::vector<std::string> recorded_gl_texts() {
    std::vector<std::string> texts;
    // Walks a copy, so the lock is not held while the texts are made.
    for (const GlCall& call : recorded_gl_calls())
        texts.push_back(call.text());
    return texts;
}

// Shares the list with the GL entry points, which keeps host calls and GL calls in the order they
// were made.
void record_gl_call(const char* function, std::vector<double> args) {
    record(function, std::move(args));
}

void clear_recorded_gl_calls() {
    std::lock_guard guard(LOCK);
    CALLS.clear();
    SCISSOR_ENABLED = false;
}

} // namespace twk_test
