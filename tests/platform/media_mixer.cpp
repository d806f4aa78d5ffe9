// The mixer: its core called directly (sums, volumes, clamping, ends,
// stops, stale handles, the pool), and channels playing out on the headless
// clock when no device is attached.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/mixer.h"
#include "platform/platform.h"

namespace {

using namespace platform;

// A sound of frames frames holding left and right throughout.
soundref constant(std::int64_t frames, std::int16_t left, std::int16_t right) {
  auto snd = std::make_shared<sound>();
  for (std::int64_t i = 0; i < frames; ++i) {
    snd->samples.push_back(left);
    snd->samples.push_back(right);
  }
  return snd;
}

// A sound whose frame i holds i on both sides.
soundref ramp(std::int64_t frames) {
  auto snd = std::make_shared<sound>();
  for (std::int64_t i = 0; i < frames; ++i) {
    snd->samples.push_back(static_cast<std::int16_t>(i));
    snd->samples.push_back(static_cast<std::int16_t>(i));
  }
  return snd;
}

channel play(const soundref& snd, float volume = 1.0f) {
  channel ch = CueSound(snd);
  SetChannelVolume(ch, volume);
  ResumeChannel(ch);
  return ch;
}

std::vector<std::int16_t> mixed(int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 12345);
  mixer::mix(out.data(), frames);
  return out;
}

class mixing : public ::testing::Test {
 protected:
  void SetUp() override { hb = &useheadless(); }
  void TearDown() override {
    mixer::attachdevice(false);
    mixer::reset();
  }
  headlessbackend* hb = nullptr;
};

TEST_F(mixing, channels_add_at_their_volumes) {
  play(constant(100, 1000, -2000), 0.5f);
  play(constant(100, 3000, 4000), 0.25f);
  auto out = mixed(10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(out[i * 2], 500 + 750);
    EXPECT_EQ(out[i * 2 + 1], -1000 + 1000);
  }
}

TEST_F(mixing, silence_without_channels_and_volume_held_to_0_1) {
  auto out = mixed(600);
  for (auto v : out) ASSERT_EQ(v, 0);

  struct volumecase {
    float volume;
    std::int16_t expected;
  };
  for (const volumecase& c : {volumecase{2.0f, 1000}, volumecase{-1.0f, 0}, volumecase{std::nanf(""), 0},
                              volumecase{1.0f, 1000}, volumecase{0.0f, 0}}) {
    SCOPED_TRACE(c.volume);
    mixer::reset();
    play(constant(10, 1000, 1000), c.volume);
    EXPECT_EQ(mixed(1)[0], c.expected);
  }
}

TEST_F(mixing, sums_clamp_at_full_scale) {
  play(constant(10, 30000, -30000));
  play(constant(10, 30000, -30000));
  auto out = mixed(1);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
}

// A channel is mixed from its first frame, across the mixer's blocks, and
// ends at its last; then it no longer plays and adds nothing.
TEST_F(mixing, a_channel_plays_to_its_end) {
  channel ch = play(ramp(1000));
  auto out = mixed(700);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[699 * 2], 699);
  EXPECT_TRUE(ChannelPlaying(ch));
  out = mixed(700);
  EXPECT_EQ(out[0], 700);
  EXPECT_EQ(out[299 * 2 + 1], 999);
  EXPECT_EQ(out[300 * 2], 0);
  EXPECT_EQ(out[699 * 2], 0);
  EXPECT_FALSE(ChannelPlaying(ch));
  ResumeChannel(ch);
  EXPECT_FALSE(ChannelPlaying(ch));
  EXPECT_EQ(mixed(1)[0], 0);
}

TEST_F(mixing, a_paused_channel_waits_and_a_stopped_one_is_done) {
  channel ch = CueSound(ramp(100));
  ASSERT_NE(ch, 0);
  // cued but paused: it has not played out, so it counts as playing
  EXPECT_TRUE(ChannelPlaying(ch));
  EXPECT_EQ(mixed(50)[98], 0);
  ResumeChannel(ch);
  auto out = mixed(10);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[9 * 2], 9);
  StopChannel(ch);
  EXPECT_FALSE(ChannelPlaying(ch));
  EXPECT_EQ(mixed(1)[0], 0);
  ResumeChannel(ch);
  EXPECT_FALSE(ChannelPlaying(ch));
  EXPECT_EQ(mixed(1)[0], 0);
}

// A handle whose slot was reused names nothing: it neither reads nor
// touches the new channel. Handles never issued are harmless too.
TEST_F(mixing, stale_handles_are_harmless) {
  channel old = play(constant(10, 100, 100));
  StopChannel(old);
  channel fresh = play(constant(10, 200, 200));
  ASSERT_NE(fresh, old);
  EXPECT_FALSE(ChannelPlaying(old));
  SetChannelVolume(old, 0.0f);
  StopChannel(old);
  EXPECT_TRUE(ChannelPlaying(fresh));
  EXPECT_EQ(mixed(1)[0], 200);

  for (channel bogus : {0, -1, 1, 127, 128, 1 << 30}) {
    SCOPED_TRACE(bogus);
    EXPECT_FALSE(ChannelPlaying(bogus));
    SetChannelVolume(bogus, 0.5f);
    ResumeChannel(bogus);
  }
  EXPECT_TRUE(ChannelPlaying(fresh));

  mixer::reset();
  EXPECT_FALSE(ChannelPlaying(fresh));
  channel after = CueSound(constant(10, 1, 1));
  EXPECT_NE(after, fresh);
  EXPECT_FALSE(ChannelPlaying(fresh));
}

TEST_F(mixing, empty_sounds_get_no_channel) {
  EXPECT_EQ(CueSound(nullptr), 0);
  EXPECT_EQ(CueSound(std::make_shared<sound>()), 0);
  EXPECT_FALSE(ChannelPlaying(0));
}

// With every channel busy with an effect, a new cue takes the one cued
// longest ago.
TEST_F(mixing, a_full_pool_takes_the_oldest_channel) {
  std::vector<channel> chans;
  for (int i = 0; i < 64; ++i) chans.push_back(play(constant(1000, 1, 1)));
  for (channel ch : chans) ASSERT_TRUE(ChannelPlaying(ch));
  EXPECT_EQ(mixed(1)[0], 64);
  channel extra = play(constant(1000, 100, 100));
  EXPECT_FALSE(ChannelPlaying(chans[0]));
  for (int i = 1; i < 64; ++i) EXPECT_TRUE(ChannelPlaying(chans[i])) << i;
  EXPECT_TRUE(ChannelPlaying(extra));
  EXPECT_EQ(mixed(1)[0], 63 + 100);
  // the next goes to the next oldest
  channel another = play(constant(1000, 1000, 1000));
  EXPECT_FALSE(ChannelPlaying(chans[1]));
  EXPECT_TRUE(ChannelPlaying(another));
  EXPECT_TRUE(ChannelPlaying(extra));
}

// Without a device, playing channels advance by the backend's clock:
// ms * 44100 / 1000 frames, the remainder carried.
TEST_F(mixing, without_a_device_channels_play_out_by_the_clock) {
  ASSERT_FALSE(mixer::deviceattached());
  channel second = play(constant(44100, 1, 1));
  channel paused = CueSound(constant(44100, 1, 1));
  hb->clock += 999;
  EXPECT_TRUE(ChannelPlaying(second));
  EXPECT_TRUE(ChannelPlaying(paused));
  hb->clock += 1;
  EXPECT_FALSE(ChannelPlaying(second));
  EXPECT_TRUE(ChannelPlaying(paused));

  // a paused channel has not moved: resumed now, it needs its full second
  ResumeChannel(paused);
  hb->clock += 999;
  EXPECT_TRUE(ChannelPlaying(paused));
  hb->clock += 1;
  EXPECT_FALSE(ChannelPlaying(paused));

  // 89 frames: 2 ms are 88.2 frames, 3 ms 132.3
  channel shortone = play(constant(89, 1, 1));
  hb->clock += 1;
  EXPECT_TRUE(ChannelPlaying(shortone));
  hb->clock += 1;
  EXPECT_TRUE(ChannelPlaying(shortone));
  hb->clock += 1;
  EXPECT_FALSE(ChannelPlaying(shortone));
}

// The playing position by the clock is the one the mixer continues from.
TEST_F(mixing, the_clock_moves_the_mixing_position) {
  channel ch = play(ramp(10000));
  hb->clock += 100;  // 4410 frames
  EXPECT_TRUE(ChannelPlaying(ch));
  EXPECT_EQ(mixed(1)[0], 4410);
}

// With a device attached only mix() moves channels.
TEST_F(mixing, with_a_device_only_mixing_advances) {
  mixer::attachdevice(true);
  EXPECT_TRUE(mixer::deviceattached());
  channel ch = play(ramp(100));
  hb->clock += 60000;
  EXPECT_TRUE(ChannelPlaying(ch));
  EXPECT_EQ(mixed(1)[0], 0);
  mixed(99);
  EXPECT_FALSE(ChannelPlaying(ch));
}

}  // namespace
