// Placeholder media functions until the decoders and the mixer land.
#include "platform/mixer.h"

namespace platform {
// Stands in for loading and playback without touching files or a device: loaders return fresh
// default-made objects, never null, and queries answer zero or false.
void AutoImageFlags(int) {}
picture LoadImage(const std::string&, int) { return std::make_shared<image>(); }
void MidHandleImage(const picture&) {}
int ImageWidth(const picture&) { return 0; }
int ImageHeight(const picture&) { return 0; }
imagefont LoadImageFont(const std::string&, int, int) { return std::make_shared<font>(); }
soundref LoadSound(const std::string&, int) { return std::make_shared<sound>(); }
channel CueSound(const soundref&) { return 0; }
void SetChannelVolume(channel, float) {}
void ResumeChannel(channel) {}
void StopChannel(channel) {}
bool ChannelPlaying(channel) { return false; }
namespace mixer {
// Two samples per frame, so 256 frames zero 512 values; out must have room for them.
void mix(std::int16_t* out, int frames) { for (int i = 0; i < frames * 2; ++i) out[i] = 0; }
void attachdevice(bool) {}
bool deviceattached() { return false; }
void reset() {}
}  // namespace mixer
const std::vector<std::weak_ptr<image>>& loadedimages() {
  // Static because callers get a reference that must outlive the call.
  static std::vector<std::weak_ptr<image>> none;
  return none;
}
}  // namespace platform
