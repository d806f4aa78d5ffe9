// The software mixer: a fixed pool of channels, each a sound with a
// position, a volume and a paused or playing state. The mixing core is a
// plain function; the SDL backend's audio callback calls it under the lock,
// and tests call it directly. Without a device, channels play out by the
// clock, so ChannelPlaying keeps its meaning.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend.h"

namespace platform {
namespace mixer {

constexpr int rate = 44100;  // output frames per second, stereo 16-bit

// Mixes frames of interleaved stereo 16-bit output: zero, add each playing
// channel times its volume, clamp, mark a channel done at its end. A
// streamed sound is decoded here as it plays. Takes the lock itself; never
// allocates, but for what vorbisfile allocates inside a decoder.
void mix(std::int16_t* out, int frames);

// Tells the mixer whether a device pulls samples through mix(). Without one,
// playing channels advance by the backend's clock whenever they are asked
// about, and streamed sounds are not decoded.
void attachdevice(bool attached);
bool deviceattached();

// Forgets every channel (tests, and a fresh headless backend).
void reset();

}  // namespace mixer

// Every picture loaded so far, so a backend can place them in one atlas
// when its display opens.
const std::vector<std::weak_ptr<image>>& loadedimages();

}  // namespace platform
