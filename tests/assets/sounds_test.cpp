// The two sound effects: short, punchy 16-bit PCM at 44100 Hz, below full
// scale, ending in silence, decoded whole by the platform, and clearly
// different: the blow low and heavy, the block higher and lighter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assets/assetfiles.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using assetfiles::casename;
using assetfiles::gamepath;
using assetfiles::pcm;
using assetfiles::readwav;

class soundeffect : public ::testing::TestWithParam<const char*> {};

TEST_P(soundeffect, shortpunchypcmbelowfullscale) {
  pcm s = readwav(gamepath(GetParam()));
  ASSERT_EQ(s.format, 1) << "PCM";
  ASSERT_EQ(s.bits, 16);
  ASSERT_EQ(s.rate, 44100);
  ASSERT_TRUE(s.channels == 1 || s.channels == 2);
  EXPECT_GT(s.seconds(), 0.05);
  EXPECT_LT(s.seconds(), 0.5);
  EXPECT_LT(s.peak(), 32767);
  EXPECT_GT(s.peak(), 8000) << "not silent";
  // punchy: the loudest moment comes within the first 50 ms
  const std::size_t early = static_cast<std::size_t>(0.05 * s.rate) * s.channels;
  int earlypeak = 0;
  for (std::size_t i = 0; i < early && i < s.samples.size(); ++i)
    earlypeak = std::max(earlypeak, std::abs(static_cast<int>(s.samples[i])));
  EXPECT_EQ(earlypeak, s.peak());
  // no click at the end: the last 5 ms are near silence
  const std::size_t tail = static_cast<std::size_t>(0.005 * s.rate) * s.channels;
  int tailpeak = 0;
  for (std::size_t i = s.samples.size() - tail; i < s.samples.size(); ++i)
    tailpeak = std::max(tailpeak, std::abs(static_cast<int>(s.samples[i])));
  EXPECT_LT(tailpeak, 1000);
}

TEST_P(soundeffect, platformdecodesitwhole) {
  pcm s = readwav(gamepath(GetParam()));
  ASSERT_GT(s.channels, 0);
  platform::useheadless();
  platform::soundref snd = platform::LoadSound(gamepath(GetParam()), 0);
  ASSERT_TRUE(snd);
  EXPECT_EQ(snd->frames(), static_cast<std::int64_t>(s.samples.size() / s.channels));
}

INSTANTIATE_TEST_SUITE_P(sounds, soundeffect, ::testing::Values("sounds/blow.wav", "sounds/block.wav"),
                         [](const auto& info) { return casename(info.param); });

// Sign changes per second of the first channel: higher for brighter sounds.
double crossings(const pcm& s) {
  int n = 0;
  for (std::size_t i = s.channels; i < s.samples.size(); i += s.channels)
    n += (s.samples[i] >= 0) != (s.samples[i - s.channels] >= 0);
  return n / s.seconds();
}

TEST(soundeffects, blowisheavierandlowerthanblock) {
  pcm blow = readwav(gamepath("sounds/blow.wav"));
  pcm block = readwav(gamepath("sounds/block.wav"));
  ASSERT_GT(blow.samples.size(), 0u);
  ASSERT_GT(block.samples.size(), 0u);
  EXPECT_GT(crossings(block), 1.5 * crossings(blow));
  EXPECT_GT(blow.rms(), block.rms());
}

}  // namespace
