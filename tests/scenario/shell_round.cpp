// The frame loop of a round as the platform sees it: slow motion and its
// pacing, pause, the first frame, and what a round leaves behind.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

// Moves every ball of a fighter sideways.
void shift(man& m, float dx) {
  for (int i = 1; i <= m.nballs; ++i) {
    m.balls[i]->x += dx;
    m.balls[i]->oldx += dx;
  }
}

// What one round frame was: its step and how long it lasted.
struct roundframe {
  float factor = 0;
  int ms = 0;
};

TEST(roundloop, OneContactSlowsThe31FramesAfterItAndPacesItAndThe30After) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  auto g = std::make_unique<game>();
  std::map<int, roundframe> frames;  // by tick
  std::map<int, int> presented;      // clock at each round frame's present, by tick
  b.onpresent = [&](int) {
    game& G = *g;
    // the tick of the frame just presented
    int tick = G.ticks - 1;
    if (tick == 0) {
      // two players far apart, who never touch: only the test makes contacts
      shift(*G.men[1], -500);
      shift(*G.men[2], 300);
      G.slowmotion = 3;
      G.slowtime = -1.0f;
    }
    frames[tick].factor = G.timefactor;
    presented[tick] = b.clock;
    // a contact in frame 9
    if (tick == 9) G.slowtime = 30.0f;
    if (tick == 60) keyboard::press(KEY_ESCAPE);
  };
  auto prepare = [](game& G) { G.slowmotion = 0; };
  EXPECT_EQ(harness::playround(*g, {"2vs", 1, prepare}), 3);
  const float slow = static_cast<float>(1.0 / (1.0 + 3 / 2.5));
  for (int tick = 1; tick < 60; ++tick) {
    bool slowed = tick >= 10 && tick <= 40;
    bool paced = tick >= 9 && tick <= 39;
    EXPECT_EQ(frames[tick].factor, slowed ? slow : 1.0f) << tick;
    // the time from one present to the next is the frame's own pacing
    EXPECT_EQ(presented[tick + 1] - presented[tick], paced ? 34 : 16) << tick;
  }
}

TEST(roundloop, PauseHoldsTheRoundAndTheNextFrameDoesNotWait) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  // a Flip of 5 ms, so a normal frame waits 11 ms in pacing
  b.flipms = 5;
  auto g = std::make_unique<game>();
  std::map<int, int> presented;   // clock at each round frame's present, by tick
  std::map<int, int> lastframe;   // lastframetime seen at that present
  std::vector<int> pausedticks;
  b.record(0, 400);
  b.onpresent = [&](int frame) {
    game& G = *g;
    int tick = G.ticks - 1;
    if (b.findframe(frame)->sync == -1) {
      // a paused frame: the round stands still; P again after ten of them
      pausedticks.push_back(G.ticks);
      if (pausedticks.size() == 10) keyboard::press(KEY_P);
      return;
    }
    presented[tick] = b.clock;
    lastframe[tick] = G.lastframetime;
    keyboard::release(KEY_P);
    // P pressed in frame 20 pauses frame 21
    if (tick == 20) keyboard::press(KEY_P);
    if (tick == 30) keyboard::press(KEY_ESCAPE);
  };
  EXPECT_EQ(harness::playround(*g, {"2vs", 1, nullptr}), 3);
  EXPECT_EQ(pausedticks, std::vector<int>(10, 22));
  // a normal frame: its own present, then a wait to 16 ms
  EXPECT_EQ(lastframe[25], presented[24] + 11);
  EXPECT_EQ(presented[25] - presented[24], 16);
  // the paused frame: ten paused presents and its own, and no wait after it
  EXPECT_EQ(presented[21] - presented[20], 11 + 10 * 5 + 5);
  EXPECT_EQ(lastframe[22], presented[21]);
  // nothing made up in the frame after it
  EXPECT_EQ(presented[22] - presented[21], 5);
  EXPECT_EQ(lastframe[23], presented[22] + 11);
}

TEST(roundloop, EscapeHeldInTheFirstFrameEndsTheRoundThere) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  auto g = std::make_unique<game>();
  auto prepare = [](game& G) {
    G.scritta = "";
    G.scrittatime = 0;
    keyboard::press(KEY_ESCAPE);
  };
  EXPECT_EQ(harness::playround(*g, {"1", 1, prepare}), 3);
  EXPECT_EQ(b.frame(), 1);
  EXPECT_EQ(g->ticks, 1);
  EXPECT_EQ(g->scritta, "");
}

TEST(roundloop, ARoundPresentsInStepWithTheDisplayAndReturnsItsResult) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  b.record(0, 3);
  auto g = std::make_unique<game>();
  b.onpresent = [&](int) {
    if (g->ticks == 100) {
      keyboard::press(KEY_0 + 7);
      keyboard::press(KEY_0 + 3);
    }
    if (g->state == "tell result") keyboard::press(KEY_SPACE);
  };
  EXPECT_EQ(harness::playround(*g, {"2vs", 1, nullptr}), 1);
  EXPECT_EQ(g->exitcode, 1);
  for (const auto& f : b.frames()) EXPECT_EQ(f.sync, 1);
  // knocked out in the frame that began at tick 100; Space, held from the
  // next frame, ends the bout in that frame
  EXPECT_EQ(g->ticks, 102);
}

}  // namespace
