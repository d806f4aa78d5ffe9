// The music tracks in turn: the first track of a run, the wrap from 4 to 1,
// a track that ends in a round, and volume 0.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

// A silent track of the given length.
soundref track(int ms) {
  auto s = std::make_shared<sound>();
  s->samples.assign(static_cast<std::size_t>(44100LL * ms / 1000) * 2, 0);
  return s;
}

void loadtracks(game& g, int ms) {
  for (int n = 1; n <= 4; ++n) g.music[n] = track(ms);
}

TEST(music, TracksRunInTurnAndWrapFrom4To1) {
  useheadless();
  game g;
  loadtracks(g, 60000);
  g.musicvolume = 6;
  g.track = 3;
  std::vector<int> order;
  for (int round = 0; round < 6; ++round) {
    g.initmusic();
    EXPECT_TRUE(ChannelPlaying(g.musicchannel));
    order.push_back(g.track);
    g.stopmusic();
    EXPECT_FALSE(ChannelPlaying(g.musicchannel));
  }
  EXPECT_EQ(order, (std::vector<int>{4, 1, 2, 3, 4, 1}));
}

TEST(music, ATrackThatEndsIsFollowedWithinOneFrame) {
  headlessbackend& b = useheadless();
  game g;
  loadtracks(g, 100);
  g.musicvolume = 10;
  g.track = 4;
  g.initmusic();
  EXPECT_EQ(g.track, 1);
  channel first = g.musicchannel;
  int frames = 0;
  while (g.track == 1 && frames < 100) {
    g.continuemusic();
    Flip(1);
    ++frames;
  }
  EXPECT_EQ(g.track, 2);
  EXPECT_NE(g.musicchannel, first);
  EXPECT_FALSE(ChannelPlaying(first));
  // 100 ms at 16 ms a frame: it ends during the 7th frame and the 8th starts the next
  EXPECT_EQ(frames, 8);
  EXPECT_GE(b.clock, 100);
  g.continuemusic();
  EXPECT_EQ(g.track, 2);
}

TEST(music, VolumeZeroStartsNoneAndKeepsTheTrack) {
  useheadless();
  game g;
  loadtracks(g, 100);
  g.musicvolume = 0;
  g.track = 2;
  g.initmusic();
  g.continuemusic();
  EXPECT_EQ(g.track, 2);
  EXPECT_EQ(g.musicchannel, 0);
  g.stopmusic();
  // raised later: the next round plays the track after the last started
  g.musicvolume = 1;
  g.initmusic();
  EXPECT_EQ(g.track, 3);
  // a stopped channel stays the music channel, and is not followed
  g.stopmusic();
  g.musicvolume = 0;
  g.continuemusic();
  EXPECT_EQ(g.track, 3);
}

TEST(music, TheFirstTrackOfARunIs2To4NeverOne) {
  harness::gamefolder folder(harness::assets::none);
  std::set<int> first;
  for (int clock = 0; clock < 300; ++clock) {
    headlessbackend& b = harness::fresh();
    // start-up seeds the generator with the clock
    b.clock = clock * 7919;
    game g;
    g.startup();
    ASSERT_GE(g.track, 1);
    ASSERT_LE(g.track, 3);
    loadtracks(g, 1000);
    g.musicvolume = 6;
    g.initmusic();
    first.insert(g.track);
  }
  EXPECT_EQ(first, (std::set<int>{2, 3, 4}));
}

}  // namespace
