// The OpenGL entry points past 1.1, fetched through SDL.
#include "platform/sdl/gl.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace platform {
namespace gl {

// Each entry of the list becomes one null pointer, so GenBuffers expands to "PFNGLGENBUFFERSPROC
// GenBuffers = nullptr;". Calling through one before its loader has succeeded is a null call.
#define QF_GL_DEFINE(type, name) type name = nullptr;
QF_GL_FUNCTIONS(QF_GL_DEFINE)
QF_GL_FRAMEBUFFER_FUNCTIONS(QF_GL_DEFINE)
#undef QF_GL_DEFINE
PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;

bool load(const char*& missing) {
// The name is pasted into a literal, "gl" "GenBuffers" giving "glGenBuffers", so missing stays
// valid for good. A failure returns at once, leaving the later pointers as they were.
#define QF_GL_LOAD(type, name)                                            \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));      \
  if (!name) {                                                            \
    missing = "gl" #name;                                                 \
    return false;                                                         \
  }
  QF_GL_FUNCTIONS(QF_GL_LOAD)
#undef QF_GL_LOAD
  return true;
}

// A whole word of the list: one name can begin another.
bool hasextension(const char* name) {
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  std::size_t length = std::strlen(name);
  for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length) {
    // The test for the list's start comes first, so at[-1] is never read before the string.
    bool starts = at == list || at[-1] == ' ';
    bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

bool loadframebuffers(bool ext, const char*& missing) {
  // Static because missing points into its buffer after the return; the next call overwrites it.
  static std::string wanted;
  const char* suffix = ext ? "EXT" : "";
#define QF_GL_LOAD(type, name)                                            \
  wanted = std::string("gl" #name) + suffix;                              \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(wanted.c_str()));  \
  if (!name) {                                                            \
    missing = wanted.c_str();                                             \
    return false;                                                         \
  }
  QF_GL_FRAMEBUFFER_FUNCTIONS(QF_GL_LOAD)
#undef QF_GL_LOAD
  BlitFramebuffer = nullptr;
  // A missing blit is no failure: the pointer stays null and the renderer draws the picture
  // instead. The extension is checked first because a driver may return an address for a function
  // it does not support.
  if (!ext || hasextension("GL_EXT_framebuffer_blit")) {
    wanted = std::string("glBlitFramebuffer") + suffix;
    BlitFramebuffer =
        reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress(wanted.c_str()));
  }
  return true;
}

}  // namespace gl
}  // namespace platform
