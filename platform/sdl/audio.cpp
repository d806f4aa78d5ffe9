// The audio device and its callback.
#include "platform/sdl/audio.h"

#include <cstring>
#include <string>

#include "platform/mixer.h"

namespace platform {

void audiodevice::open() {
  if (device) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  initialised = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  // the dummy driver plays nothing; the disk driver writes what is mixed to
  // the file SDL_DISKAUDIOFILE names, in real time, and is kept
  if (!driver || std::string(driver) == "dummy") {
    close();
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = mixer::rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = callback;
  want.userdata = this;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                                   SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device) {
    close();
    return;
  }
  silence = have.silence;
  // the mixer makes chunks of about one device buffer; everything the
  // callback needs is made here, so it never allocates
  chunkframes = have.samples > 0 ? have.samples : 1024;
  scratch.assign(static_cast<std::size_t>(chunkframes) * 2, 0);
  if (have.freq != mixer::rate || have.format != AUDIO_S16SYS || have.channels != 2) {
    stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, mixer::rate, have.format, have.channels, have.freq);
    if (!stream) {
      close();
      return;
    }
  }
  SDL_PauseAudioDevice(device, 0);
  mixer::attachdevice(true);
}

void audiodevice::close() {
  if (device) {
    // closing waits for a callback that is running to return
    SDL_CloseAudioDevice(device);
    device = 0;
    mixer::attachdevice(false);
  }
  if (stream) {
    SDL_FreeAudioStream(stream);
    stream = nullptr;
  }
  if (initialised) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised = false;
  }
}

// Only the mixer runs here (it locks briefly and never allocates); a device
// in another format gets the mixer's output through the converting stream.
void SDLCALL audiodevice::callback(void* userdata, Uint8* out, int length) {
  auto* self = static_cast<audiodevice*>(userdata);
  if (!self->stream) {
    mixer::mix(reinterpret_cast<std::int16_t*>(out), length / 4);
    return;
  }
  while (SDL_AudioStreamAvailable(self->stream) < length) {
    mixer::mix(self->scratch.data(), self->chunkframes);
    if (SDL_AudioStreamPut(self->stream, self->scratch.data(), self->chunkframes * 4) != 0) break;
  }
  int got = SDL_AudioStreamGet(self->stream, out, length);
  if (got < 0) got = 0;
  if (got < length) std::memset(out + got, self->silence, static_cast<std::size_t>(length - got));
}

}  // namespace platform
