// The OpenGL entry points past 1.1, fetched through SDL.
#include "platform/sdl/gl.h"

#include <SDL.h>

namespace platform {
namespace gl {

// Expands the header's function list twice, first to define each pointer as null, then to look
// each one up by name in list order.
#define QF_GL_DEFINE(type, name) type name = nullptr;
QF_GL_FUNCTIONS(QF_GL_DEFINE)
#undef QF_GL_DEFINE

bool load(const char*& missing) {
// A failed lookup returns at once, leaving later pointers unfetched; missing is written only then.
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

}  // namespace gl
}  // namespace platform
