// The OpenGL entry points the toolkit draws with, resolved by name at start so the plug-in never
// links an OpenGL library; a call to an entry point that was not found does nothing.
#pragma once

#include <functional>

namespace kolv::gl {

using GLenum = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLboolean = unsigned char;

inline constexpr GLenum LINES = 0x0001;
inline constexpr GLenum LINE_STRIP = 0x0003;
inline constexpr GLenum TRIANGLES = 0x0004;
inline constexpr GLenum TRIANGLE_FAN = 0x0006;
inline constexpr GLenum SRC_ALPHA = 0x0302;
inline constexpr GLenum ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr GLenum SCISSOR_BOX = 0x0C10;
inline constexpr GLenum SCISSOR_TEST = 0x0C11;
inline constexpr GLenum TEXTURE_2D = 0x0DE1;
inline constexpr GLenum UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum RGBA = 0x1908;
inline constexpr GLenum NEAREST = 0x2600;
inline constexpr GLenum LINEAR = 0x2601;
inline constexpr GLenum TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum CLAMP_TO_EDGE = 0x812F;

// Finds an entry point by name; null when there is none.
using SymbolLookup = std::function<void*(const char* name)>;

// Resolves every entry point through the process's dynamic loader, logging each name that
// cannot be found. Called once early in start, on the main thread.
void load_gl_functions();
// The same through a lookup of the caller's.
void load_gl_functions(const SymbolLookup& lookup);

void begin(GLenum mode);
void end();
void vertex3f(GLfloat x, GLfloat y, GLfloat z);
void color3f(GLfloat r, GLfloat g, GLfloat b);
void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void tex_coord2f(GLfloat s, GLfloat t);
void translatef(GLfloat x, GLfloat y, GLfloat z);
void line_width(GLfloat width);
void blend_func(GLenum source, GLenum destination);
void enable(GLenum capability);
void disable(GLenum capability);
void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
// The scissor state a clip must put back; false and nothing written when unresolved.
bool is_enabled(GLenum capability);
void get_integerv(GLenum name, GLint* values);
void tex_image2d(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
                 GLint border, GLenum format, GLenum type, const void* pixels);
void tex_parameteri(GLenum target, GLenum name, GLint value);
void delete_textures(GLsizei count, const GLuint* textures);

} // namespace kolv::gl
