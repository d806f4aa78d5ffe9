// Fuzzes the WAV reader and the conversion to the mixer's rate. A decoded
// sound is whole stereo frames, no longer than the longest sound kept; a
// refused one is empty.
#include <cstdint>
#include <cstdlib>

#include "platform/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::sound snd;
  bool ok = platform::decodewav(data, size, snd);
  if (snd.samples.size() % 2 != 0 || snd.frames() > platform::maxsoundframes) std::abort();
  if (ok == snd.samples.empty()) std::abort();
  return 0;
}
