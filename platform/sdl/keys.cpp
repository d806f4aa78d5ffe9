// Physical keys to the game's key codes, and typed text to character codes.
#include "platform/sdl/keys.h"

#include <SDL_scancode.h>

#include "platform/platform.h"

namespace platform {

int keycodeof(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return KEY_A + (scancode - SDL_SCANCODE_A);
  }
  // SDL numbers the digit row 1 to 9, then 0
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return KEY_0 + 1 + (scancode - SDL_SCANCODE_1);
  }
  switch (scancode) {
    case SDL_SCANCODE_0: return KEY_0;
    case SDL_SCANCODE_BACKSPACE: return KEY_BACKSPACE;
    case SDL_SCANCODE_RETURN: return KEY_ENTER;
    case SDL_SCANCODE_KP_ENTER: return KEY_ENTER;
    case SDL_SCANCODE_ESCAPE: return KEY_ESCAPE;
    case SDL_SCANCODE_SPACE: return KEY_SPACE;
    case SDL_SCANCODE_LEFT: return KEY_LEFT;
    case SDL_SCANCODE_UP: return KEY_UP;
    case SDL_SCANCODE_RIGHT: return KEY_RIGHT;
    case SDL_SCANCODE_DOWN: return KEY_DOWN;
    case SDL_SCANCODE_DELETE: return KEY_DELETE;
    default: return 0;
  }
}

// One code per character: a lead byte and its continuation bytes make one
// character; a byte that fits no sequence counts as a character of its own.
std::vector<int> typedcodes(const std::string& utf8) {
  std::vector<int> codes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      codes.push_back(lead >= 32 && lead <= 126 ? lead : 128);
      ++i;
      continue;
    }
    std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead >= 0xF8) length = 1;
    std::size_t n = 1;
    while (n < length && i + n < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) {
      ++n;
    }
    codes.push_back(128);
    i += n;
  }
  return codes;
}

}  // namespace platform
