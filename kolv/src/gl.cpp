// Resolving the OpenGL entry points by name and calling them through the resolved pointers.
#include "kolv/src/gl.h"

#include "kolv/src/xplog.h"

#include <initializer_list>

#if defined(_WIN32)
#include <windows.h>
// 32-bit Windows exports the OpenGL functions with the stdcall convention. The pointer types must
// carry it, or each call would leave the stack unbalanced.
#define KOLV_GL_API __stdcall
#else
#include <dlfcn.h>
#define KOLV_GL_API
#endif

namespace kolv::gl {
namespace {

// One slot per entry point, null until loaded, so a wrapper used before loading does nothing. Each
// signature must match the OpenGL function exactly, because resolve casts an untyped address to
// the slot's type and the compiler cannot check it.
struct Functions {
    void(KOLV_GL_API* begin)(GLenum) = nullptr;
    void(KOLV_GL_API* end)() = nullptr;
    void(KOLV_GL_API* vertex3f)(GLfloat, GLfloat, GLfloat) = nullptr;
    void(KOLV_GL_API* color3f)(GLfloat, GLfloat, GLfloat) = nullptr;
    void(KOLV_GL_API* color4f)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void(KOLV_GL_API* tex_coord2f)(GLfloat, GLfloat) = nullptr;
    void(KOLV_GL_API* translatef)(GLfloat, GLfloat, GLfloat) = nullptr;
    void(KOLV_GL_API* line_width)(GLfloat) = nullptr;
    void(KOLV_GL_API* blend_func)(GLenum, GLenum) = nullptr;
    void(KOLV_GL_API* enable)(GLenum) = nullptr;
    void(KOLV_GL_API* disable)(GLenum) = nullptr;
    void(KOLV_GL_API* scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    GLboolean(KOLV_GL_API* is_enabled)(GLenum) = nullptr;
    void(KOLV_GL_API* get_integerv)(GLenum, GLint*) = nullptr;
    void(KOLV_GL_API* tex_image2d)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                   const void*) = nullptr;
    void(KOLV_GL_API* tex_parameteri)(GLenum, GLenum, GLint) = nullptr;
    void(KOLV_GL_API* delete_textures)(GLsizei, const GLuint*) = nullptr;
};

// Written once at start, then only read; everything runs on the main thread.
Functions GL_FUNCTIONS;

void* dynamic_lookup(const char* name) {
#if defined(_WIN32)
    // wglGetProcAddress knows only extension and post-1.1 functions; the rest live in the DLL.
    void* found = reinterpret_cast<void*>(wglGetProcAddress(name));
    // Every name loaded below dates from OpenGL 1.1 or earlier, so this fallback is the usual
    // route on Windows.
    if (found == nullptr) {
        // GetModuleHandleA finds the DLL only if the process has already loaded it, and takes no
        // reference, so there is nothing to free.
        if (HMODULE module = GetModuleHandleA("opengl32.dll"))
            found = reinterpret_cast<void*>(GetProcAddress(module, name));
    }
    return found;
#else
    // RTLD_DEFAULT searches the libraries already loaded with global visibility, which is how the
    // OpenGL library in the process is found without linking one.
    return dlsym(RTLD_DEFAULT, name);
#endif
}

// Tries the name, then its alternatives; every name that is not found is logged.
template <class F>
void resolve(F& slot, const SymbolLookup& lookup, std::initializer_list<const char*> names) {
    // Cleared first, so loading again through a lookup that lacks the name leaves null instead of
    // the pointer from the earlier load.
    slot = nullptr;
    for (const char* name : names) {
        void* found = lookup(name);
        if (found != nullptr) {
            // F is deduced from the slot, so the cast takes the signature declared in Functions.
            slot = reinterpret_cast<F>(found);
            return;
        }
        TWK_ERROR("When loading OpenGL function ", name, ", a null pointer was returned");
    }
}

} // namespace

void load_gl_functions() {
    load_gl_functions(dynamic_lookup);
}

// Fills the shared table that the wrappers below read. A new entry point needs a slot in
// Functions, a line here and a wrapper; without the line its slot stays null and the wrapper
// silently does nothing.
void load_gl_functions(const SymbolLookup& lookup) {
    Functions& f = GL_FUNCTIONS;
    resolve(f.begin, lookup, {"glBegin"});
    resolve(f.end, lookup, {"glEnd"});
    resolve(f.vertex3f, lookup, {"glVertex3f"});
    resolve(f.color3f, lookup, {"glColor3f"});
    resolve(f.color4f, lookup, {"glColor4f"});
    resolve(f.tex_coord2f, lookup, {"glTexCoord2f"});
    resolve(f.translatef, lookup, {"glTranslatef"});
    resolve(f.line_width, lookup, {"glLineWidth"});
    resolve(f.blend_func, lookup, {"glBlendFunc"});
    resolve(f.enable, lookup, {"glEnable"});
    resolve(f.disable, lookup, {"glDisable"});
    resolve(f.scissor, lookup, {"glScissor"});
    resolve(f.is_enabled, lookup, {"glIsEnabled"});
    resolve(f.get_integerv, lookup, {"glGetIntegerv"});
    resolve(f.tex_image2d, lookup, {"glTexImage2D"});
    resolve(f.tex_parameteri, lookup, {"glTexParameteri"});
    resolve(f.delete_textures, lookup, {"glDeleteTextures"});
}

namespace {
// Drops any result, so it suits only functions returning void; is_enabled has to make its own null
// check.
template <class F, class... A> void call(F function, A... args) {
    if (function != nullptr)
        function(args...);
}
} // namespace

// Between begin and end OpenGL accepts only vertex data such as vertex3f, color3f and tex_coord2f.
// State changes such as enable, scissor or blend_func belong outside the pair.
void begin(GLenum mode) {
    call(GL_FUNCTIONS.begin, mode);
}
void end() {
    call(GL_FUNCTIONS.end);
}
void vertex3f(GLfloat x, GLfloat y, GLfloat z) {
    call(GL_FUNCTIONS.vertex3f, x, y, z);
}
void color3f(GLfloat r, GLfloat g, GLfloat b) {
    call(GL_FUNCTIONS.color3f, r, g, b);
}
void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    call(GL_FUNCTIONS.color4f, r, g, b, a);
}
void tex_coord2f(GLfloat s, GLfloat t) {
    call(GL_FUNCTIONS.tex_coord2f, s, t);
}
void translatef(GLfloat x, GLfloat y, GLfloat z) {
    call(GL_FUNCTIONS.translatef, x, y, z);
}
void line_width(GLfloat width) {
    call(GL_FUNCTIONS.line_width, width);
}
void blend_func(GLenum source, GLenum destination) {
    call(GL_FUNCTIONS.blend_func, source, destination);
}
void enable(GLenum capability) {
    call(GL_FUNCTIONS.enable, capability);
}
void disable(GLenum capability) {
    call(GL_FUNCTIONS.disable, capability);
}
void scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    call(GL_FUNCTIONS.scissor, x, y, width, height);
}
bool is_enabled(GLenum capability) {
    // The null test comes first and short-circuits the call, so an unresolved function reads as a
    // disabled capability.
    return GL_FUNCTIONS.is_enabled != nullptr && GL_FUNCTIONS.is_enabled(capability) != 0;
}
void get_integerv(GLenum name, GLint* values) {
    // The caller supplies room for as many values as the name yields, for example four for
    // SCISSOR_BOX: x, y, width and height.
    call(GL_FUNCTIONS.get_integerv, name, values);
}
void tex_image2d(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
                 GLint border, GLenum format, GLenum type, const void* pixels) {
    call(GL_FUNCTIONS.tex_image2d, target, level, internal_format, width, height, border, format,
         type, pixels);
}
void tex_parameteri(GLenum target, GLenum name, GLint value) {
    call(GL_FUNCTIONS.tex_parameteri, target, name, value);
}
void delete_textures(GLsizei count, const GLuint* textures) {
    // OpenGL ignores the name 0 and names that have no texture.
    call(GL_FUNCTIONS.delete_textures, count, textures);
}

} // namespace kolv::gl
