// The OpenGL 2.1 entry points past 1.1, fetched from the driver once a
// context exists, and those of framebuffer objects. OpenGL 1.1 functions
// are called directly.
#pragma once

#include <SDL_opengl.h>

namespace platform {
namespace gl {

#define QF_GL_FUNCTIONS(X)                                      \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                            \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                      \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                            \
  X(PFNGLBUFFERDATAPROC, BufferData)                            \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                      \
  X(PFNGLCREATESHADERPROC, CreateShader)                        \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                        \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                      \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                          \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                \
  X(PFNGLDELETESHADERPROC, DeleteShader)                        \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                      \
  X(PFNGLATTACHSHADERPROC, AttachShader)                        \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)            \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                          \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                        \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)              \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                            \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                      \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)            \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                              \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                              \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                            \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)          \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)  \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)

// Framebuffer objects: the same entry points and values whether the driver
// offers them as ARB_framebuffer_object (no suffix) or as
// EXT_framebuffer_object (suffix EXT).
#define QF_GL_FRAMEBUFFER_FUNCTIONS(X)                          \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                  \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)            \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                  \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)        \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)

#define QF_GL_DECLARE(type, name) extern type name;
QF_GL_FUNCTIONS(QF_GL_DECLARE)
QF_GL_FRAMEBUFFER_FUNCTIONS(QF_GL_DECLARE)
#undef QF_GL_DECLARE
// Copies between framebuffers: part of ARB_framebuffer_object, and of
// EXT_framebuffer_blit beside the EXT one; null where the driver lacks it.
extern PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;

// Fetches every entry point; on failure names the first one missing.
bool load(const char*& missing);

// Whether the context names the extension in its list.
bool hasextension(const char* name);

// Fetches the framebuffer entry points of ARB_framebuffer_object, or with
// ext those of EXT_framebuffer_object (and the blit where offered); on
// failure names the first one missing.
bool loadframebuffers(bool ext, const char*& missing);

}  // namespace gl
}  // namespace platform
