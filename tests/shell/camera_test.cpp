// The camera framing every fighter, the slide of a fighter that is out, and
// the colour table's walk.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "shell/game.h"

using namespace platform;

namespace {

struct spot {
  float x, y;
};

// A game whose fighters stand each with every ball on one spot.
std::unique_ptr<game> standing(const std::vector<spot>& spots) {
  useheadless();
  auto g = std::make_unique<game>();
  g->mancount = static_cast<int>(spots.size());
  for (int i = 1; i <= g->mancount; ++i) {
    g->men[i] = std::make_unique<man>();
    g->men[i]->number = i;
    g->men[i]->game = g.get();
    g->men[i]->init(g->mancount);
    for (int b = 1; b <= 26; ++b) {
      g->men[i]->balls[b]->x = spots[i - 1].x;
      g->men[i]->balls[b]->y = spots[i - 1].y;
    }
  }
  return g;
}

TEST(camera, FramesTheBoxOfTheFightersPlusItsMargin) {
  struct row {
    std::vector<spot> spots;
    float zoomx, zoomy, zoom;
  };
  const std::vector<row> rows = {
      // a heap: both terms give 768/333 = 1024/444, the largest zoom
      {{{10, 20}, {10, 20}}, 10, 20, 768.0f / 333.0f},
      // 1000 apart at one height: the width decides
      {{{-500, 0}, {500, 0}}, 0, 0, 1024.0f / 1444.0f},
      // 1000 apart one above the other: the height decides
      {{{0, -300}, {0, 700}}, 0, 200, 768.0f / 1333.0f},
      {{{-100, 50}, {300, -50}, {100, 150}}, 100, 50, 1024.0f / 844.0f},
  };
  for (const row& r : rows) {
    auto g = standing(r.spots);
    g->makezoom();
    EXPECT_FLOAT_EQ(g->zoomx, r.zoomx);
    EXPECT_FLOAT_EQ(g->zoomy, r.zoomy);
    EXPECT_FLOAT_EQ(g->zoom, r.zoom);
  }
}

TEST(camera, CentreIsTheMeanOfTheBalls) {
  auto g = standing({{0, 0}});
  for (int b = 1; b <= 26; ++b) g->men[1]->balls[b]->x = static_cast<float>(b);
  g->makezoom();
  EXPECT_FLOAT_EQ(g->zoomx, 13.5f);
}

TEST(camera, AFighterThatIsOutSlidesToFighterOneWithin101Frames) {
  auto g = standing({{0, 0}, {1000, 0}});
  g->men[2]->dead = 1;
  g->makezoom();
  // weight 0.99: framed at 990
  EXPECT_FLOAT_EQ(g->zoomx, 495.0f);
  for (int frame = 2; frame <= 100; ++frame) g->makezoom();
  EXPECT_GT(g->men[2]->camweight, 0.0f);
  EXPECT_LT(g->men[2]->camweight, 0.001f);
  g->makezoom();
  EXPECT_EQ(g->men[2]->camweight, 0.0f);
  EXPECT_FLOAT_EQ(g->zoomx, 0.0f);
  EXPECT_FLOAT_EQ(g->zoom, 768.0f / 333.0f);
}

TEST(camera, FighterOneOutStaysFramedAtItsOwnCentre) {
  auto g = standing({{-400, 0}, {400, 0}});
  g->men[1]->dead = 1;
  for (int frame = 0; frame < 200; ++frame) g->makezoom();
  EXPECT_FLOAT_EQ(g->zoomx, 0.0f);
  EXPECT_FLOAT_EQ(g->zoom, 1024.0f / 1244.0f);
}

TEST(camera, DeadupdateLowersOnlyTheOut) {
  man m;
  m.camweight = 1.0f;
  m.deadupdate();
  EXPECT_EQ(m.camweight, 1.0f);
  m.dead = 1;
  m.deadupdate();
  EXPECT_EQ(m.camweight, 1.0f - 0.01f);
  m.camweight = 0.005f;
  m.deadupdate();
  EXPECT_EQ(m.camweight, 0.0f);
}

TEST(colourtable, ClimbsTogetherFromBlackBy2) {
  useheadless();
  SeedRnd(1234);
  game g;
  for (auto& row : g.colorstep) row.fill(2.0f);
  g.varycolor();
  // whatever the draws, a channel at 0 always turns up
  for (int r = 1; r <= 11; ++r) {
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(g.colors[r][c], 2) << r << "," << c;
  }
  // row 0 and channel 0 are never walked
  EXPECT_EQ(g.colors[0][1], 0);
  EXPECT_EQ(g.colors[1][0], 0);
}

TEST(colourtable, TurnsAtTheBoundsAndStaysEvenInside) {
  useheadless();
  SeedRnd(99);
  game g;
  for (auto& row : g.colorstep) row.fill(2.0f);
  g.colors[1][1] = 254;
  g.colors[1][2] = 0;
  g.colorstep[1][2] = -2.0f;
  g.varycolor();
  EXPECT_EQ(g.colors[1][1], 252);
  EXPECT_EQ(g.colors[1][2], 2);
  g.colors = {};
  int turns = 0;
  for (int step = 0; step < 20000; ++step) {
    float before = g.colorstep[5][2];
    int value = g.colors[5][2];
    g.varycolor();
    if (g.colorstep[5][2] != before && value >= 2 && value <= 253) ++turns;
    for (int r = 1; r <= 11; ++r) {
      for (int c = 1; c <= 3; ++c) {
        ASSERT_GE(g.colors[r][c], 0);
        ASSERT_LE(g.colors[r][c], 254);
        ASSERT_EQ(g.colors[r][c] % 2, 0);
      }
    }
  }
  // a turn inside the bounds has a chance of 1 in 100 a step
  EXPECT_GT(turns, 100);
  EXPECT_LT(turns, 300);
}

TEST(colourtable, DrawsOneRandomRealPerChannelInRowOrder) {
  useheadless();
  SeedRnd(7);
  game g;
  for (auto& row : g.colorstep) row.fill(2.0f);
  g.varycolor();
  g.varycolor();
  SeedRnd(7);
  for (int i = 0; i < 2 * 11 * 3; ++i) Rnd(0, 1000);
  double next = Rnd(0, 1000);
  SeedRnd(7);
  game h;
  for (auto& row : h.colorstep) row.fill(2.0f);
  h.varycolor();
  h.varycolor();
  EXPECT_EQ(Rnd(0, 1000), next);
}

}  // namespace
