// The four music tracks: stereo Ogg Vorbis at 44100 Hz, 60 to 150 seconds
// each, peaks below full scale, loudness within 3 dB of each other, music
// all the way through, and the same length through the platform's decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "assets/assetfiles.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using assetfiles::gamepath;
using assetfiles::pcm;

std::string trackfile(int n) { return "music/tt" + std::to_string(n) + ".ogg"; }

// The four tracks decoded once by vorbisfile for all the tests here.
class musictracks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tracks = new std::vector<pcm>();
    for (int n = 1; n <= 4; ++n) tracks->push_back(assetfiles::readogg(gamepath(trackfile(n))));
  }
  static void TearDownTestSuite() {
    delete tracks;
    tracks = nullptr;
  }
  static std::vector<pcm>* tracks;
};
std::vector<pcm>* musictracks::tracks = nullptr;

TEST_F(musictracks, stereoat44100betweenoneandtwoandahalfminutes) {
  std::set<long> lengths;
  for (int n = 0; n < 4; ++n) {
    const pcm& t = (*tracks)[n];
    ASSERT_EQ(t.channels, 2) << "track " << n + 1;
    ASSERT_EQ(t.rate, 44100) << "track " << n + 1;
    EXPECT_GE(t.seconds(), 60.0) << "track " << n + 1;
    EXPECT_LE(t.seconds(), 150.0) << "track " << n + 1;
    lengths.insert(std::lround(t.seconds() * 10));
  }
  // each its own tempo and form, so no two end together
  EXPECT_EQ(lengths.size(), 4u);
}

TEST_F(musictracks, peaksbelowfullscale) {
  // at least half a decibel of headroom after decoding
  const int ceiling = static_cast<int>(32767 * std::pow(10.0, -0.5 / 20));
  for (int n = 0; n < 4; ++n) EXPECT_LT((*tracks)[n].peak(), ceiling) << "track " << n + 1;
}

TEST_F(musictracks, loudnesswithinthreedecibels) {
  double quietest = 1e9, loudest = 0;
  for (const pcm& t : *tracks) {
    ASSERT_GT(t.rms(), 0.0);
    quietest = std::min(quietest, t.rms());
    loudest = std::max(loudest, t.rms());
  }
  EXPECT_LE(20 * std::log10(loudest / quietest), 3.0);
  // and loud enough to be music, not a murmur: above -26 dBFS
  EXPECT_GT(20 * std::log10(quietest / 32768), -26.0);
}

TEST_F(musictracks, musicallthewaythrough) {
  // every five seconds but the fading end holds sound above -40 dBFS
  for (int n = 0; n < 4; ++n) {
    const pcm& t = (*tracks)[n];
    const std::size_t window = static_cast<std::size_t>(5 * t.rate) * t.channels;
    for (std::size_t at = 0; at + window + 3 * window / 5 < t.samples.size(); at += window) {
      double sum = 0;
      for (std::size_t i = at; i < at + window; ++i) sum += static_cast<double>(t.samples[i]) * t.samples[i];
      double db = 10 * std::log10(sum / window / (32768.0 * 32768.0) + 1e-20);
      EXPECT_GT(db, -40.0) << "track " << n + 1 << " at " << at / t.channels / t.rate << " s";
    }
  }
}

TEST_F(musictracks, platformdecodesthesamelength) {
  platform::useheadless();
  for (int n = 0; n < 4; ++n) {
    platform::soundref snd = platform::LoadSound(gamepath(trackfile(n + 1)), 0);
    ASSERT_TRUE(snd);
    auto frames = static_cast<std::int64_t>((*tracks)[n].samples.size() / 2);
    EXPECT_EQ(snd->frames(), frames) << "track " << n + 1;
  }
}

}  // namespace
