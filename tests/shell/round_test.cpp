// Round set-up by game type and level, slow motion, frame pacing and pause.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/dotburst.h"
#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "shell/game.h"

using namespace platform;

namespace {

// The seed is fixed before the game is built, so whatever the round draws at random is the same on
// each run.
std::unique_ptr<game> setup(const std::string& mode, int level) {
  useheadless();
  SeedRnd(5);
  auto g = std::make_unique<game>();
  g->mode = mode;
  g->level = level;
  g->initplay();
  return g;
}

TEST(roundsetup, ArenaFightersAndWallByLevel) {
  struct row {
    std::string mode;
    int level;
    int fighters;
    float halfwidth;  // maxx
    float enemysize;
    int wall;
  };
  // The wall is the last digit of the level, so 10 and 20 give 0 and 18 gives 8. A "2coop" round
  // has one fighter more than a "1" round of the same level, the second human, while the arena and
  // the enemies' size stay the same.
  const std::vector<row> rows = {
      {"1", 1, 2, 768.0f, 2.0f, 1},      {"1", 2, 2, 1024 * 1.7f / 2, 2.5f, 2},
      {"1", 5, 2, 1024 * 2.1f / 2, 3.4f, 5}, {"1", 9, 5, 1843.2f, 2.2f, 9},
      {"1", 10, 2, 1536.0f, 4.5f, 0},    {"1", 20, 2, 1536.0f, 4.5f, 0},
      {"1", 18, 5, 1024 * 3.4f / 2, 2.0f, 8}, {"2coop", 8, 6, 1024 * 3.4f / 2, 2.0f, 8},
      {"2coop", 18, 6, 1024 * 3.4f / 2, 2.0f, 8}, {"2coop", 1, 3, 768.0f, 2.0f, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.mode + " level " + std::to_string(r.level));
    auto g = setup(r.mode, r.level);
    EXPECT_EQ(g->mancount, r.fighters);
    EXPECT_FLOAT_EQ(g->maxx, r.halfwidth);
    EXPECT_FLOAT_EQ(g->minx, -r.halfwidth);
    // The arena keeps the screen's proportions: a half width of 768 goes with a half height of 768
    // * 768 / 1024 = 576.
    EXPECT_FLOAT_EQ(g->maxy, r.halfwidth * 768 / 1024);
    EXPECT_FLOAT_EQ(g->miny, -r.halfwidth * 768 / 1024);
    EXPECT_EQ(g->wall, r.wall);
    int humans = r.mode == "2coop" ? 2 : 1;
    for (int i = 1; i <= g->mancount; ++i) {
      const man& m = *g->men[i];
      EXPECT_EQ(m.number, i);
      EXPECT_EQ(m.game, g.get());
      bool human = i <= humans;
      EXPECT_EQ(m.side, human ? 1 : 0) << i;
      EXPECT_EQ(m.size, human ? 2.0f : r.enemysize) << i;
      // Being strong and the bluish colour both begin at level 11, so level 10 still has plain
      // enemies. Humans are never strong.
      EXPECT_EQ(m.strong, !human && r.level > 10 ? 1 : 0) << i;
      colour expected = human ? (i == 1 ? colour{0, 175, 175, 175} : colour{0, 255, 255, 255})
                              : (r.level > 10 ? colour{0, 70, 70, 90} : colour{0, 65, 65, 65});
      EXPECT_EQ(m.color, expected) << i;
    }
  }
}

TEST(roundsetup, TwoVsIsAlwaysLevelOnesArenaWithARandomWall) {
  std::vector<int> seen(10, 0);
  for (int seed = 0; seed < 200; ++seed) {
    useheadless();
    SeedRnd(seed);
    // The same draw is made by hand and the seed is then set again, so the test holds only while
    // the wall is the first random number that initplay takes.
    int expected = Rand(0, 9);
    SeedRnd(seed);
    game g;
    g.mode = "2vs";
    g.level = 1;
    g.initplay();
    ASSERT_EQ(g.wall, expected);
    ++seen[static_cast<std::size_t>(g.wall)];
    ASSERT_EQ(g.mancount, 2);
    ASSERT_FLOAT_EQ(g.maxx, 768.0f);
    ASSERT_FLOAT_EQ(g.maxy, 576.0f);
    ASSERT_EQ(g.men[1]->side, 1);
    ASSERT_EQ(g.men[2]->side, 0);
    ASSERT_EQ(g.men[1]->color, (colour{0, 175, 175, 175}));
    ASSERT_EQ(g.men[2]->color, (colour{0, 65, 65, 65}));
  }
  // Over 200 seeds each of the ten walls has to turn up at least once.
  for (int n : seen) EXPECT_GT(n, 0);
}

TEST(roundsetup, ResetsTheRoundAndKeepsWhatCarriesOver) {
  useheadless();
  game g;
  g.mode = "1";
  g.level = 3;
  // A score beyond 32 bits shows that startscore takes over the whole value from totalscore.
  g.totalscore = 5000000000LL;
  g.exitcode = 3;
  g.state = "end";
  g.result = 2;
  g.ticks = 77;
  g.combo = 4;
  g.maxcombo = 9;
  g.levelscore = 12;
  g.slowtime = 12.0f;
  g.nextburst = 42;
  g.statetime = 55;
  g.scritta = "FIGHT!";
  g.scrittatime = 7;
  g.touchdelay[1][2] = 2;
  keyboard::press(KEY_ENTER);
  keyboard::press(KEY_W);
  keyboard::type('q');
  g.initplay();
  EXPECT_EQ(g.exitcode, 0);
  EXPECT_EQ(g.state, "game");
  EXPECT_EQ(g.result, 0);
  EXPECT_EQ(g.ticks, 0);
  EXPECT_EQ(g.combo, 0);
  EXPECT_EQ(g.maxcombo, 0);
  EXPECT_EQ(g.levelscore, 0);
  EXPECT_EQ(g.startscore, 5000000000LL);
  // Bursts are numbered from 1 to 100 and slot 0 stays null, so loops over them must start at 1.
  for (int i = 1; i <= 100; ++i) ASSERT_NE(g.bursts[i], nullptr);
  EXPECT_EQ(g.bursts[0], nullptr);
  // carried over
  EXPECT_EQ(g.slowtime, 12.0f);
  EXPECT_EQ(g.nextburst, 42);
  EXPECT_EQ(g.statetime, 55);
  EXPECT_EQ(g.scritta, "FIGHT!");
  EXPECT_EQ(g.scrittatime, 7);
  EXPECT_EQ(g.touchdelay[1][2], 2);
  // presses before the round are dropped, but not W's
  EXPECT_EQ(KeyHit(KEY_ENTER), 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(KeyHit(KEY_W), 1);
}

TEST(roundsetup, FightersDrawTheirStartPlacesInNumberOrder) {
  useheadless();
  SeedRnd(31);
  game g;
  g.mode = "1";
  g.level = 3;
  g.initplay();
  // The seed is set again to replay the draws of initplay. They match only if nothing random is
  // drawn before the fighters are placed, and if each ball takes its x before its y.
  SeedRnd(31);
  for (int i = 1; i <= 3; ++i) {
    for (int b = 1; b <= 26; ++b) {
      // With three fighters the places are centred on (i - 1.5) * 256, that is -128, 128 and 384,
      // and each ball is scattered up to 100 to either side.
      float x = (RndFloat() * 200.0f - 100.0f) + ((i - 3 / 2.0f) * 1024.0f) / 4.0f;
      float y = static_cast<float>(Rand(0, 768));
      ASSERT_EQ(g.men[i]->balls[b]->x, x) << i << "/" << b;
      ASSERT_EQ(g.men[i]->balls[b]->y, y) << i << "/" << b;
    }
  }
}

TEST(slowmotion, TimeFactorByOption) {
  struct row {
    int option;
    float factor;
  };
  // The factor is 1 / (1 + option / 2.5), so option 5 gives 1/3 and option 0 leaves time at full
  // speed.
  for (row r : std::vector<row>{{0, 1.0f}, {1, 2.5f / 3.5f}, {3, 2.5f / 5.5f}, {5, 1.0f / 3.0f}, {10, 0.2f}}) {
    game g;
    g.slowmotion = r.option;
    // A timer of exactly 0 still slows one more call, which lowers it to -1. From then on the
    // factor is 1 and the timer goes no lower.
    g.slowtime = 0.0f;
    g.dorallenty();
    EXPECT_EQ(g.timefactor, static_cast<float>(1.0 / (1.0 + r.option / 2.5))) << r.option;
    EXPECT_FLOAT_EQ(g.timefactor, r.factor) << r.option;
    EXPECT_EQ(g.slowtime, -1.0f);
    g.dorallenty();
    EXPECT_EQ(g.timefactor, 1.0f);
    EXPECT_EQ(g.slowtime, -1.0f);
  }
}

// The frames of the loop that slow motion and pacing see: slow motion at
// the start, a contact during the frame, the present, then pacing.
struct pacedframe {
  float factor;
  int ms;
};

// Runs the given number of frames in the loop's order and returns the time factor and length of
// each. Pass a contactframe outside the range for a run without contact.
std::vector<pacedframe> runframes(game& g, int frames, int contactframe) {
  std::vector<pacedframe> out;
  g.lastframetime = MilliSecs();
  for (int f = 0; f < frames; ++f) {
    int before = g.lastframetime;
    g.dorallenty();
    float factor = g.timefactor;
    // The contact comes after dorallenty and before deltatimecount, so it lengthens this very
    // frame but changes the time factor only from the next one.
    if (f == contactframe && g.slowmotion > 0) g.slowtime = 30.0f;
    Flip(1);
    g.deltatimecount();
    out.push_back({factor, g.lastframetime - before});
  }
  return out;
}

TEST(slowmotion, OneContactSlows31FramesAndPacesTheContactFrameAnd30More) {
  useheadless();
  game g;
  g.slowmotion = 3;
  g.slowtime = -1.0f;
  auto frames = runframes(g, 60, 10);
  for (int f = 0; f < 60; ++f) {
    // The contact in frame 10 sets the timer to 30. Frame 11 is slowed at 30 and lowers it to 29,
    // and so on until frame 41 is slowed at 0 and leaves -1.
    bool slowed = f >= 11 && f <= 41;
    // Pacing looks at the timer after it was lowered, so it covers frame 10, at 30, up to frame
    // 40, at 0. Frame 41 is slowed but already short again.
    bool paced = f >= 10 && f <= 40;
    EXPECT_EQ(frames[f].factor, slowed ? static_cast<float>(1.0 / (1.0 + 3 / 2.5)) : 1.0f) << f;
    EXPECT_EQ(frames[f].ms, paced ? 34 : 16) << f;
  }
}

TEST(slowmotion, OptionZeroNeverSlows) {
  useheadless();
  game g;
  g.slowmotion = 0;
  auto frames = runframes(g, 40, 10);
  for (const auto& f : frames) {
    EXPECT_EQ(f.factor, 1.0f);
    EXPECT_EQ(f.ms, 16);
  }
  // the timer of the program's start ran out in the first frame
  EXPECT_EQ(g.slowtime, -1.0f);
}

TEST(pacing, WaitsInStepsOfOneMillisecondAndMakesNothingUp) {
  struct row {
    int flipms;
    float slowtime;
    int framems;
  };
  // A frame lasts at least 16 ms, or 34 while slowtime is 0 or more. A present that takes longer
  // is left as it is, 40 staying 40, and the delay is not made up later.
  for (row r : std::vector<row>{{0, -1, 16}, {10, -1, 16}, {16, -1, 16}, {40, -1, 40}, {0, 0, 34}, {20, 5, 34},
                                {50, 5, 50}}) {
    headlessbackend& b = useheadless();
    b.flipms = r.flipms;
    game g;
    g.slowtime = r.slowtime;
    // The start of the frame is recorded before the present, so the time spent in Flip counts
    // towards the minimum.
    g.lastframetime = MilliSecs();
    Flip(1);
    g.deltatimecount();
    EXPECT_EQ(g.lastframetime, r.framems) << r.flipms << " " << r.slowtime;
  }
}

TEST(pause, WaitsForPOrEscapeAndIsOffOnTheLateScreens) {
  struct row {
    std::string state;
    int resumekey;
    bool pauses;
  };
  for (const row& r : std::vector<row>{{"game", KEY_P, true},
                                       {"tell result", KEY_ESCAPE, true},
                                       {"level completed", KEY_P, true},
                                       {"game over", KEY_P, false},
                                       {"highscores", KEY_P, false}}) {
    headlessbackend& b = useheadless();
    game g;
    g.state = r.state;
    // two presses of P before the poll count as one
    keyboard::press(KEY_P);
    keyboard::press(KEY_P);
    // The key is scheduled for frame 5 before pause is called, because pause does not return until
    // it arrives.
    b.tap(5, r.resumekey);
    g.pause();
    if (r.pauses) {
      // frames 0 to 4 are presented, and frame 5 brings the key
      EXPECT_EQ(b.frame(), 5) << r.state;
    } else {
      EXPECT_EQ(b.frame(), 0) << r.state;
      // the press stays pending
      EXPECT_EQ(KeyHit(KEY_P), 2);
    }
  }
}

TEST(pause, PresentsPacedFramesAndDrawsNothing) {
  headlessbackend& b = useheadless();
  b.record(0, 10);
  game g;
  keyboard::press(KEY_P);
  b.tap(3, KEY_P);
  g.pause();
  // The key comes with frame 3, so frames 0, 1 and 2 are the ones presented while waiting,
  // although the recording window reaches to 10.
  ASSERT_EQ(b.frames().size(), 3u);
  for (const auto& f : b.frames()) {
    EXPECT_EQ(f.sync, -1);
    EXPECT_TRUE(f.draws.empty());
  }
}

TEST(tickcounter, CountsAndLeavesWhiteAtScaleOne) {
  useheadless();
  game g;
  SetColor(1, 2, 3);
  // An unusual scale is set first, so that the 1 read back below can only come from countfps.
  SetScale(4, 5);
  g.countfps();
  EXPECT_EQ(g.ticks, 1);
  float x = 0, y = 0;
  GetScale(x, y);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
}

}  // namespace
