// Spark and blood bursts: their start, life of 51 updates, fall and colour
// walk, the ring of 100, how they are drawn and in what order, the drawing
// state they leave, and the bleeding of a struck ball.
#include <cmath>
#include <vector>

#include "combat/duel.h"
#include "shell/helpers.h"

using platform::drawrecord;

namespace {

// The draws of frame 0, made by the given code.
std::vector<drawrecord> drawn(platform::headlessbackend& screen, const std::function<void()>& draw) {
  // The window holds just the current frame, so a test can call this helper more than once. The
  // frame number is read before Flip, because the lookup afterwards needs the frame in which
  // draw() ran.
  screen.record(screen.frame(), screen.frame());
  const int frame = screen.frame();
  draw();
  platform::Flip(1);
  const platform::framerecord* f = screen.findframe(frame);
  // A frame that was not recorded gives an empty list, the same result as a frame without draws.
  return f ? f->draws : std::vector<drawrecord>{};
}

}  // namespace

TEST_F(duel, InitDrawsTheColoursThenTwoNumbersPerDot) {
  dotburst b;
  // Steps that differ in sign, set before init, let the last check show that init leaves them
  // alone.
  b.colorstep = {-2, 2, -2, 2};
  platform::SeedRnd(1234);
  b.init(10.0f, 20.0f, 0.5f, -0.25f, 5, 1, 2.0f, &g, 0, 8);

  // The same seed replays the sequence init used, so the draws below must come in init's order:
  // three colours, then angle and radius for each dot. One draw more, fewer or swapped in init
  // shifts the values that follow.
  platform::SeedRnd(1234);
  for (int c = 0; c <= 2; ++c) EXPECT_EQ(b.color[c], platform::Rand(0, 255));
  for (int i = 1; i <= 5; ++i) {
    const float a = platform::RndFloat() * 360.0f;
    // One random number sets both distance and speed. With strength 2 and radius 8, r = 0.25 puts
    // the dot 2 from the centre at speed 0.25 * 4 - 2 = -1, and r = 1 puts it at 8 with speed 2.
    const float r = platform::RndFloat();
    const float s = r * 2.0f * 2.0f - 2.0f;
    EXPECT_FLOAT_EQ(b.x[i], static_cast<float>(10.0f + platform::Cos(a) * 8 * r)) << i;
    EXPECT_FLOAT_EQ(b.y[i], static_cast<float>(20.0f + platform::Sin(a) * 8 * r)) << i;
    EXPECT_FLOAT_EQ(b.vx[i], static_cast<float>(s * platform::Cos(a) + 0.5f)) << i;
    EXPECT_FLOAT_EQ(b.vy[i], static_cast<float>(s * platform::Sin(a) - 0.25f)) << i;
  }
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.life, 1.0f);
  EXPECT_EQ(b.size, 3.0f);
  EXPECT_EQ(b.count, 5);
  EXPECT_EQ(b.game, &g);
  EXPECT_EQ(b.colorstep, (std::array<int, 4>{-2, 2, -2, 2}));  // kept from its last walk
}

// The speed is r * 6 - 3 along the dot's own angle. At r = 0.7 a dot starts 7 out and leaves at
// 1.2; at r = 0.3 it starts 3 out with -1.2 and crosses the centre. The sign of the dot product of
// position and velocity tells the two apart.
TEST_F(duel, DotsInTheOuterHalfFlyOutwardsAndTheInnerHalfInwards) {
  dotburst b;
  b.init(0.0f, 0.0f, 0.0f, 0.0f, 300, 0, 3.0f, &g, 0, 10);
  for (int i = 1; i <= b.count; ++i) {
    const float dist = std::hypot(b.x[i], b.y[i]);
    const float outward = b.x[i] * b.vx[i] + b.y[i] * b.vy[i];
    ASSERT_LE(dist, 10.0f + 1e-4f);
    ASSERT_LE(std::hypot(b.vx[i], b.vy[i]), 3.0f + 1e-4f);
    // At half the radius the speed is about 0 and its sign is down to rounding, so dots that close
    // to 5 are not judged.
    if (std::fabs(dist - 5.0f) > 1e-3f) {
      ASSERT_EQ(outward > 0.0f, dist > 5.0f) << i;
    }
  }
}

// The limit must hold for the stored count, since the number of draws follows from it: a request
// for 1000 dots ends as 300 draws, one per dot.
TEST_F(duel, CountAboveThreeHundredIsHeldToThreeHundred) {
  dotburst b;
  b.init(0.0f, 0.0f, 0.0f, 0.0f, 1000, 1, 2.0f, &g, 0, 0);
  EXPECT_EQ(b.count, maxdots);
  b.update();
  const auto draws = drawn(screen, [&] { b.draw(1.0f); });
  EXPECT_EQ(draws.size(), 300u);
}

TEST_F(duel, ABurstIsActiveForExactly51Updates) {
  for (int plasma : {0, 1}) {
    dotburst b;
    b.init(0.0f, 0.0f, 0.0f, 0.0f, 10, plasma, 2.0f, &g, 0, 4);
    // Life starts at 1 and loses 0.02 per update. In exact arithmetic 50 updates would reach 0,
    // but the single precision steps leave a tiny positive rest, so the burst needs a 51st update
    // to end, at about -0.02.
    for (int n = 1; n <= 50; ++n) {
      b.update();
      ASSERT_EQ(b.active, 1) << "update " << n;
    }
    EXPECT_GT(b.life, 0.0f);  // a little above 0 in single precision
    EXPECT_LT(b.life, 1e-3f);
    b.update();
    EXPECT_EQ(b.active, 0);
    EXPECT_NEAR(b.life, -0.02f, 1e-3f);
  }
}

// Position is moved before velocity changes. The first update gives y = 50 - 2 = 48 and then vy =
// -2 + 0.04 = -1.96; the second gives 48 - 1.96 = 46.04. Swapping the two steps would already show
// in the first y.
TEST_F(duel, DotsMoveThenFall) {
  dotburst b;
  b.init(100.0f, 50.0f, 1.5f, -2.0f, 1, 0, 0.0f, &g, 0, 0);
  b.update();
  EXPECT_FLOAT_EQ(b.x[1], 101.5f);
  EXPECT_FLOAT_EQ(b.y[1], 48.0f);  // gravity acts from the next update
  EXPECT_FLOAT_EQ(b.vy[1], -1.96f);
  b.update();
  EXPECT_FLOAT_EQ(b.y[1], 46.04f);
}

// A step that would leave 0 to 255 is reversed and taken the other way in the same call. 255 goes
// to 253 and 0 to 2, and 254, whose next value would be 256, goes to 252.
TEST_F(duel, TheColourWalkBouncesOffBothEnds) {
  dotburst b;
  b.color = {255, 0, 254};
  b.colorstep = {2, -2, 2, 2};
  b.varycolor();
  EXPECT_EQ(b.color[0], 253);
  EXPECT_EQ(b.color[1], 2);
  EXPECT_EQ(b.color[2], 252);
  int turns = 0;
  int last = b.colorstep[0];
  for (int n = 0; n < 20000; ++n) {
    b.varycolor();
    for (int c = 0; c <= 2; ++c) {
      ASSERT_GE(b.color[c], 0);
      ASSERT_LE(b.color[c], 255);
      ASSERT_EQ(std::abs(b.colorstep[c]), 2);
    }
    // Turns near 0 or 255 may be forced by the limits, so a change of sign counts when the colour
    // is from 4 to 251. One percent of 20000 steps is about 200, and the bounds below leave wide
    // room for chance.
    if (b.colorstep[0] != last && b.color[0] > 3 && b.color[0] < 252) ++turns;
    last = b.colorstep[0];
  }
  // about 1 % of the steps turn back in mid-range
  EXPECT_GT(turns, 50);
  EXPECT_LT(turns, 400);
}

// startburst fills the entry nextburst points at and then moves the pointer on. The entries run
// from 1 to 100, so 100 is followed by 1. Nothing waits for an old burst to finish: its dots are
// replaced at once.
TEST_F(duel, TheRingWrapsFrom100To1AndRestartsALiveBurst) {
  g.nextburst = 100;
  g.startburst(1.0f, 2.0f, 0.0f, 0.0f, 5, 1, 2.0f, 0, 0);
  EXPECT_EQ(g.bursts[100]->active, 1);
  EXPECT_EQ(g.bursts[100]->count, 5);
  EXPECT_EQ(g.nextburst, 1);

  dotburst& first = *g.bursts[1];
  first.init(0.0f, 0.0f, 0.0f, 0.0f, 7, 1, 2.0f, &g, 0, 0);
  // Ten updates bring life down to about 0.8, so the life of 1 found after startburst must come
  // from a fresh start.
  for (int n = 0; n < 10; ++n) first.update();
  ASSERT_EQ(first.active, 1);
  g.startburst(3.0f, 4.0f, 0.0f, 0.0f, 3, 0, 3.0f, 1, 0);
  EXPECT_EQ(first.active, 1);
  EXPECT_EQ(first.life, 1.0f);
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(first.plasma, 0);
  EXPECT_EQ(first.strong, 1);
  EXPECT_FLOAT_EQ(first.x[1], 3.0f);
  EXPECT_EQ(g.nextburst, 2);
}

// Index order alone would put the sparks of burst 1 first. Instead the blood bursts 2 and 4 come
// out in index order, three drops and one square, and then the two sparks of burst 1. The dead
// burst 3 would add four more sparks if it were drawn.
TEST_F(duel, BurstsAreMovedAndDrawnBloodFirstThenSparks) {
  g.bursts[1]->init(0.0f, 0.0f, 0.0f, 0.0f, 2, 1, 2.0f, &g, 0, 0);
  g.bursts[2]->init(0.0f, 0.0f, 0.0f, 0.0f, 3, 0, 3.0f, &g, 0, 0);
  g.bursts[3]->init(0.0f, 0.0f, 0.0f, 0.0f, 4, 1, 2.0f, &g, 0, 0);
  g.bursts[3]->active = 0;
  g.bursts[4]->init(0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 3.0f, &g, 1, 0);
  const auto draws = drawn(screen, [&] { g.handledotbursts(1.0f); });

  std::vector<std::string> order;
  for (const drawrecord& d : draws) order.push_back(d.kind == drawrecord::rect ? "rect" : d.path);
  EXPECT_EQ(order, (std::vector<std::string>{"blood", "blood", "blood", "rect", "spark", "spark"}));
  // An alpha of 0.98 rather than 1 shows that a burst is updated before it is drawn.
  for (const drawrecord& d : draws) EXPECT_FLOAT_EQ(d.state.alpha, 0.98f);
  for (int i : {1, 2, 4}) EXPECT_FLOAT_EQ(g.bursts[i]->life, 0.98f);
  EXPECT_EQ(g.bursts[3]->life, 1.0f);  // not alive: not moved
}

TEST_F(duel, TheUpdateThatEndsABurstStillDrawsItAtAlphaZero) {
  g.bursts[7]->init(0.0f, 0.0f, 0.0f, 0.0f, 2, 1, 2.0f, &g, 0, 0);
  // Fifty updates leave the burst just alive, so the next handledotbursts makes the 51st. Life is
  // then about -0.02 but the recorded alpha is 0, and the following call finds the burst inactive.
  for (int n = 0; n < 50; ++n) g.bursts[7]->update();
  auto draws = drawn(screen, [&] { g.handledotbursts(1.0f); });
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].state.alpha, 0.0f);
  EXPECT_EQ(g.bursts[7]->active, 0);
  draws = drawn(screen, [&] { g.handledotbursts(1.0f); });
  EXPECT_TRUE(draws.empty());
}

TEST_F(duel, DrawingStateAfterABurst) {
  struct kind {
    int plasma, strong;
  };
  for (const kind k : {kind{1, 0}, kind{1, 1}, kind{0, 0}, kind{0, 1}}) {
    dotburst b;
    b.init(0.0f, 0.0f, 0.0f, 0.0f, 3, k.plasma, 2.0f, &g, k.strong, 0);
    b.update();
    // The rectangle after the burst is a probe: its record carries the drawing state the burst
    // left behind. Three dots and the probe make four draws.
    const auto draws = drawn(screen, [&] {
      b.draw(0.5f);
      platform::DrawRect(0.0f, 0.0f, 1.0f, 1.0f);
    });
    ASSERT_EQ(draws.size(), 4u);
    const platform::drawstate& after = draws.back().state;
    EXPECT_EQ(after.alpha, 1.0f) << k.plasma << k.strong;
    EXPECT_EQ(after.blend, platform::ALPHABLEND) << k.plasma << k.strong;
    EXPECT_EQ(after.scalex, 1.0f) << k.plasma << k.strong;
    EXPECT_EQ(after.scaley, 1.0f) << k.plasma << k.strong;
    // the colour stays as the burst set it
    const std::array<int, 3> colour = {after.r, after.g, after.b};
    if (k.plasma == 1) {
      EXPECT_EQ(colour, b.color);
      EXPECT_EQ(draws[0].state.blend, platform::ADDITIVEBLEND);
    } else if (k.strong == 1) {
      EXPECT_EQ(colour, (std::array<int, 3>{255, 255, 0}));
    } else {
      EXPECT_EQ(colour, (std::array<int, 3>{222, 0, 0}));
    }
  }
}

TEST_F(duel, SparksAreCentredOnTheirDotsAtTheZoom) {
  g.zoomx = 100.0f;
  g.zoomy = -50.0f;
  dotburst b;
  b.init(40.0f, 30.0f, 0.0f, 0.0f, 1, 1, 0.0f, &g, 0, 0);
  b.x[1] = 40.0f;
  b.y[1] = 30.0f;
  const auto draws = drawn(screen, [&] { b.draw(0.5f); });
  ASSERT_EQ(draws.size(), 1u);
  const drawrecord& d = draws[0];
  EXPECT_EQ(d.path, "spark");
  EXPECT_FLOAT_EQ(d.state.scalex, 0.5f);
  EXPECT_FLOAT_EQ(d.state.scaley, 0.5f);
  EXPECT_EQ(d.state.blend, platform::ADDITIVEBLEND);
  // the 32-pixel picture, handle at its corner, is moved back 16 world units
  EXPECT_FLOAT_EQ(d.x, zoomarizex(24.0f, 100.0f, 0.5f));
  EXPECT_FLOAT_EQ(d.y, zoomarizey(14.0f, -50.0f, 0.5f));
}

// Drop and square come out equally large. The drop's scale is 3 * 2 * 0.5 / 300 = 0.01, which
// makes the 300-pixel picture 3 pixels wide, the same as the square's side at zoom 0.5.
TEST_F(duel, BloodIsDropsOrAStrongFightersSquares) {
  g.zoomx = 10.0f;
  g.zoomy = 20.0f;
  for (int strong : {0, 1}) {
    dotburst b;
    b.init(0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0.0f, &g, strong, 0);
    b.x[1] = -30.0f;
    b.y[1] = 60.0f;
    const auto draws = drawn(screen, [&] { b.draw(0.5f); });
    ASSERT_EQ(draws.size(), 1u);
    const drawrecord& d = draws[0];
    EXPECT_EQ(d.state.blend, platform::MASKBLEND);  // blood keeps the blend it finds
    EXPECT_FLOAT_EQ(d.x, zoomarizex(-30.0f, 10.0f, 0.5f));
    EXPECT_FLOAT_EQ(d.y, zoomarizey(60.0f, 20.0f, 0.5f));
    if (strong == 0) {
      EXPECT_EQ(d.path, "blood");
      EXPECT_FLOAT_EQ(d.state.scalex, 3.0f * 2.0f * 0.5f / 300.0f);
      EXPECT_EQ(d.state.r, 222);
    } else {
      EXPECT_EQ(d.kind, drawrecord::rect);
      EXPECT_FLOAT_EQ(d.x2, 3.0f);  // 6 x zoom pixels
      EXPECT_FLOAT_EQ(d.y2, 3.0f);
      EXPECT_EQ(d.state.scalex, 1.0f);
      EXPECT_EQ(d.state.g, 255);
    }
    // Drawing a burst ends with ALPHABLEND set, so the second round would not find the mask blend
    // it expects without this.
    platform::SetBlend(platform::MASKBLEND);
  }
}

// decreasered lowers red first and then bleeds from the new value. From 60 the bursts come at 59
// down to 51, with 10 * 9 / 5 = 18 dots down to 10 * 1 / 5 = 2, and the last three frames add
// none. A moved nextburst is the sign that a burst was started.
TEST_F(duel, AStruckBallBleedsNineShrinkingBursts) {
  ball& chest = place(2, 14, 30.0f, 40.0f, 70.0f, -35.0f);
  chest.red = 60;
  std::vector<int> counts;
  for (int frame = 0; frame < 12; ++frame) {
    const int next = g.nextburst;
    chest.decreasered();
    if (g.nextburst != next) {
      const dotburst& b = *g.bursts[next];
      counts.push_back(b.count);
      EXPECT_EQ(b.plasma, 0);
      for (int i = 1; i <= b.count; ++i) {
        // at the ball, within its half-length, moving with a 35th of its velocity
        ASSERT_LE(std::hypot(b.x[i] - 30.0f, b.y[i] - 40.0f), 8.0f + 1e-3f);
        ASSERT_LE(std::hypot(b.vx[i] - 2.0f, b.vy[i] + 1.0f), 3.0f + 1e-3f);
      }
    }
  }
  EXPECT_EQ(counts, (std::vector<int>{18, 16, 14, 12, 10, 8, 6, 4, 2}));
  EXPECT_EQ(chest.red, 48);

  g.blood = 0;
  chest.red = 60;
  const int next = g.nextburst;
  for (int frame = 0; frame < 12; ++frame) chest.decreasered();
  EXPECT_EQ(g.nextburst, next + 9);  // nine bursts without dots
}

TEST_F(duel, BleedingCountsFollowTheBloodOption) {
  ball& b = ballof(1, 6);
  for (int blood = 0; blood <= 30; ++blood) {
    for (int red = 51; red <= 59; ++red) {
      g.blood = blood;
      b.red = red + 1;
      const int next = g.nextburst;
      b.decreasered();
      // The product is formed before the integer division. Blood 7 at red 53 gives 21 / 5 = 4
      // dots, where dividing first would give 0.
      ASSERT_EQ(g.bursts[next]->count, blood * (red - 50) / 5) << blood << " " << red;
    }
  }
}

// The limit is strict: 50 fades to 49 without taking a ring entry, and 0 stays at 0 instead of
// going negative.
TEST_F(duel, TheGlowFadesWithoutBloodAtFiftyAndBelow) {
  ball& b = ballof(1, 6);
  for (int red : {50, 1, 0}) {
    b.red = red;
    b.decreasered();
    EXPECT_EQ(b.red, red > 0 ? red - 1 : 0);
    EXPECT_EQ(g.nextburst, 1);
  }
}

// The other balls start at 10, too low to bleed, so the two bursts belong to balls 3 and 7. Their
// heights tell which ball came first.
TEST_F(duel, AFighterCountsDownEveryBallInOrder) {
  man& m = *g.men[1];
  for (int i = 1; i <= m.nballs; ++i) m.balls[i]->red = 10;
  ballof(1, 7).red = 60;
  ballof(1, 3).red = 60;
  m.strong = 1;
  m.decreasered();
  for (int i = 1; i <= m.nballs; ++i) EXPECT_EQ(m.balls[i]->red, i == 3 || i == 7 ? 59 : 9) << i;
  // ball 3 bleeds before ball 7, a strong fighter's blood
  EXPECT_EQ(g.nextburst, 3);
  EXPECT_NEAR(g.bursts[1]->y[1], ballof(1, 3).y, 8.0f);
  EXPECT_NEAR(g.bursts[2]->y[1], ballof(1, 7).y, 8.0f);
  EXPECT_EQ(g.bursts[1]->strong, 1);
}
