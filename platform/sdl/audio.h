// The one audio device: its callback feeds the mixer's output to SDL,
// converted when the device runs in another format than the mixer's.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

class audiodevice {
 public:
  // Opens the default device; without one (or with the dummy driver) the
  // game stays silent and the mixer plays out by the clock.
  void open();
  void close();
  bool running() const { return device != 0; }

 private:
  static void SDLCALL callback(void* self, Uint8* out, int length);
  SDL_AudioDeviceID device = 0;
  SDL_AudioStream* stream = nullptr;  // mixer format to device format
  std::vector<std::int16_t> scratch;  // one chunk of mixer output
  int chunkframes = 0;
  Uint8 silence = 0;
  bool initialised = false;
};

}  // namespace platform
