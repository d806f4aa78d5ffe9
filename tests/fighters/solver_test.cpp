// The constraint solver: the joint and tension corrections, the Jacobi
// passes that sum them, the 32 rounds, and the cases that switch it off.
#include <cmath>
#include <utility>

#include "fighters/rig.h"
#include "platform/platform.h"
#include "shell/helpers.h"

namespace {

ball at(float x, float y, float mass = 4.0f) {
  ball b;
  b.x = x;
  b.y = y;
  b.mass = mass;
  b.halflength = 8.0f;
  return b;
}

// Every ball's position, in ball order.
std::vector<float> positions(const man& m) {
  std::vector<float> v;
  for (int i = 1; i <= m.nballs; i++) {
    v.push_back(m.balls[i]->x);
    v.push_back(m.balls[i]->y);
  }
  return v;
}

}  // namespace

TEST_F(rig, AJointFourUnitsTooLongPullsEachEqualEndOneUnit) {
  man& m = fighter(1);
  jointshift s = m.partialshiftballs(at(20.0f, 0.0f), at(0.0f, 0.0f));  // rest length 16
  EXPECT_FLOAT_EQ(s.ax, -1.0f);
  EXPECT_FLOAT_EQ(s.bx, 1.0f);
  EXPECT_EQ(s.ay, 0.0f);
  EXPECT_EQ(s.by, 0.0f);

  // too short pushes apart, along the joint's own direction
  s = m.partialshiftballs(at(0.0f, 0.0f), at(6.0f, 8.0f));  // 10 long, 6 short
  EXPECT_FLOAT_EQ(s.ax, -0.6f * 1.5f);
  EXPECT_FLOAT_EQ(s.ay, -0.8f * 1.5f);
  EXPECT_FLOAT_EQ(s.bx, 0.6f * 1.5f);
  EXPECT_FLOAT_EQ(s.by, 0.8f * 1.5f);
}

TEST_F(rig, TheLighterEndOfAJointMovesFarther) {
  // e = 4: a (mass 1) moves e * mb / (ma + mb) / 2 = 1.6, b (mass 4) 0.4
  jointshift s = fighter(1).partialshiftballs(at(20.0f, 0.0f, 1.0f), at(0.0f, 0.0f, 4.0f));
  EXPECT_FLOAT_EQ(s.ax, -1.6f);
  EXPECT_FLOAT_EQ(s.bx, 0.4f);
}

TEST_F(rig, AJointCorrectionIsTheMassRuleBitForBitForEqualAndUnequalMasses) {
  // the rule as written, each end's divisor 1 + its mass over the other's
  auto rule = [](const ball& a, const ball& b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    float d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    float e = d - (a.halflength + b.halflength);
    jointshift s;
    s.ax = -e / (1.0f + a.mass / b.mass) * (dx / d) * 0.5f;
    s.ay = -e / (1.0f + a.mass / b.mass) * (dy / d) * 0.5f;
    s.bx = e / (1.0f + b.mass / a.mass) * (dx / d) * 0.5f;
    s.by = e / (1.0f + b.mass / a.mass) * (dy / d) * 0.5f;
    return s;
  };
  struct masscase {
    float ma, mb;
  } cases[] = {{4.0f, 4.0f}, {1.0f, 1.0f},   {0.3f, 0.3f},  {1e-40f, 1e-40f}, {3e38f, 3e38f},
               {1.0f, 4.0f}, {9.0f, 2.0f},   {0.0f, 0.0f},  {0.0f, 4.0f},     {HUGE_VALF, HUGE_VALF}};
  for (const masscase& mc : cases) {
    ball a = at(13.7f, -2.1f, mc.ma), b = at(-0.3f, 5.9f, mc.mb);
    jointshift got = fighter(1).partialshiftballs(a, b), want = rule(a, b);
    for (auto [g, w] : {std::pair{got.ax, want.ax}, {got.ay, want.ay}, {got.bx, want.bx},
                        {got.by, want.by}}) {
      if (std::isnan(w)) {
        EXPECT_TRUE(std::isnan(g)) << mc.ma << " " << mc.mb;
      } else {
        EXPECT_EQ(g, w) << mc.ma << " " << mc.mb;
      }
    }
  }
}

TEST_F(rig, BallsOnOnePointGetNoJointCorrection) {
  jointshift s = fighter(1).partialshiftballs(at(5.0f, 5.0f), at(5.0f, 5.0f));
  for (float v : {s.ax, s.ay, s.bx, s.by}) EXPECT_EQ(v, 0.0f);
}

TEST_F(rig, AJointPassShortensAnIsolatedJointByTwoAndSkipsCoincidingBalls) {
  man& m = fighter(1);
  // Joint 23 (1-25) is the only joint of ball 25; ball 1 is held by joint 0
  // too, which stays at its rest length, so the 4 units come off as 1 + 1.
  ball& one = ballof(1, 1);
  ball& two = ballof(1, 2);
  ball& foot = ballof(1, 25);
  float ux = (one.x - two.x) / 16.0f, uy = (one.y - two.y) / 16.0f;
  foot.x = one.x + 20.0f * ux;
  foot.y = one.y + 20.0f * uy;
  // Joint 24 (11-26) made of two balls on one point: no correction for it.
  ballof(1, 26).x = ballof(1, 11).x;
  ballof(1, 26).y = ballof(1, 11).y;
  float eleven = ballof(1, 11).x;
  m.shiftballs(1.0f);
  EXPECT_NEAR(std::hypot(foot.x - one.x, foot.y - one.y), 18.0f, 1e-3f);
  EXPECT_NEAR(ballof(1, 26).x - eleven, 0.0f, 1e-4f);
  // ball 1 moved 1 toward the foot; joint 0 now 1 too long for the next pass
  EXPECT_NEAR(std::hypot(one.x - two.x, one.y - two.y), 17.0f, 1e-3f);
}

TEST_F(rig, AJointPassComputesEveryCorrectionFromTheStartOfThePass) {
  // A straight chain 1-2-3 with both joints 4 too long. From the start
  // positions the middle ball gets -1 + 1 = 0 and the ends 1 each; a
  // sequential pass would leave 2 at 20.25 and 3 at 38.75.
  man& m = fighter(1);
  for (int i = 1; i <= m.nballs; i++) {
    ballof(1, i).x = 1000.0f * static_cast<float>(i);
    ballof(1, i).y = 0.0f;
  }
  ballof(1, 1).x = 0.0f;
  ballof(1, 2).x = 20.0f;
  ballof(1, 3).x = 40.0f;
  // the other joints of balls 1 and 3 (1-25 and 3-4) at their rest length
  ballof(1, 25).x = 0.0f;
  ballof(1, 25).y = 16.0f;
  ballof(1, 4).x = 40.0f;
  ballof(1, 4).y = 16.0f;
  m.shiftballs(1.0f);
  EXPECT_EQ(ballof(1, 1).x, 1.0f);
  EXPECT_EQ(ballof(1, 2).x, 20.0f);
  EXPECT_EQ(ballof(1, 3).x, 39.0f);
  for (int i : {1, 2, 3}) EXPECT_EQ(ballof(1, i).y, 0.0f);
}

TEST_F(rig, TensionStrengthOverFlexibilityIsCappedAtPointSeven) {
  // A right angle at b (err 90 against the straight rest angle) with unit
  // segments: each end moves k = 90 * s / 400 per unit of segment.
  struct strengthcase {
    float strength;
    int flexibility;
    float s;
  } cases[] = {{1.0f, 5, 0.7f},  {0.4f, 5, 0.32f}, {0.1f, 5, 0.08f}, {0.175f, 1, 0.7f},
               {1.0f, 20, 0.2f}, {0.0f, 5, 0.0f},  {0.05f, 1, 0.2f}};
  ball a = at(0.0f, 0.0f), b = at(1.0f, 0.0f), c = at(1.0f, 1.0f);
  for (const strengthcase& sc : cases) {
    tensionshift t =
        fighter(1).partialtensionballs(a, b, c, 180.0f, sc.strength, 1.0f, sc.flexibility);
    float k = std::hypot(t.ax, t.ay);
    EXPECT_NEAR(k, 90.0f * sc.s / 400.0f, 1e-6f) << sc.strength << " / " << sc.flexibility;
    EXPECT_NEAR(t.ax + t.bx + t.cx, 0.0f, 1e-6f);
    EXPECT_NEAR(t.ay + t.by + t.cy, 0.0f, 1e-6f);
  }
}

TEST_F(rig, RestAnglesAreReachedTheShortWayRound) {
  struct anglecase {
    const char* name;
    float cx, cy;  // a at (-1, 0), b at the origin
    float rest;
    float err;     // the angle error the correction is made from
  } cases[] = {
      {"collinear at 180", 1.0f, 0.0f, 180.0f, 0.0f},
      {"straight against 200", 1.0f, 0.0f, 200.0f, -20.0f},
      {"straight against -90", 1.0f, 0.0f, -90.0f, -90.0f},  // 180 - 270
      {"right angle at -90", 0.0f, 1.0f, -90.0f, 0.0f},       // at b: 270
      {"right angle at 90", 0.0f, -1.0f, 90.0f, 0.0f},
      {"folded back against 200", -1.0f, 0.0f, 200.0f, 160.0f},  // at b: 0
  };
  ball a = at(-1.0f, 0.0f), b = at(0.0f, 0.0f);
  for (const anglecase& ac : cases) {
    ball c = at(ac.cx, ac.cy);
    tensionshift t = fighter(1).partialtensionballs(a, b, c, ac.rest, 1.0f, 1.0f, 5);
    // a's push is k * (dy1, -dx1) = k * (0, -1) with k = err * 0.7 / 400
    EXPECT_NEAR(t.ax, 0.0f, 1e-6f) << ac.name;
    EXPECT_NEAR(t.ay, -ac.err * 0.7f / 400.0f, 2e-5f) << ac.name;
  }
}

TEST_F(rig, ATensionPassSumsEveryTensionFromTheStartPositions) {
  man& m = fighter(1);
  for (int i = 1; i <= m.nballs; i++) {
    ballof(1, i).x = static_cast<float>((i * 37) % 50);
    ballof(1, i).y = static_cast<float>((i * 53) % 40);
  }
  std::vector<float> want = positions(m);
  std::vector<float> sumx(27, 0.0f), sumy(27, 0.0f);
  for (int j = 0; j < m.ntensions; j++) {
    const ball& a = ballof(1, m.tensions[j][0]);
    const ball& b = ballof(1, m.tensions[j][1]);
    const ball& c = ballof(1, m.tensions[j][2]);
    tensionshift t = m.partialtensionballs(a, b, c, m.tensionangles[j], m.tensionstrengths[j],
                                           0.5f, 3);
    sumx[a.number] += t.ax;
    sumy[a.number] += t.ay;
    sumx[b.number] += t.bx;
    sumy[b.number] += t.by;
    sumx[c.number] += t.cx;
    sumy[c.number] += t.cy;
  }
  for (int i = 1; i <= m.nballs; i++) {
    want[2 * (i - 1)] += sumx[i];
    want[2 * (i - 1) + 1] += sumy[i];
  }
  m.tensionballs(0.5f, 3);
  EXPECT_EQ(positions(m), want);
}

TEST_F(rig, AFighterInItsRestShapeIsLeftInPlaceByTheSolver) {
  man& m = fighter(1);
  const std::vector<float> before = positions(m);
  m.shiftandtensions(1.0f, 5);
  const std::vector<float> after = positions(m);
  for (std::size_t i = 0; i < before.size(); i++) EXPECT_NEAR(after[i], before[i], 1e-3f) << i;
}

TEST_F(rig, TheSolverIsThirtyTwoTensionPassesEachFollowedByAJointPass) {
  man& m = fighter(1);
  man& twin = fighter(2);
  for (int i = 1; i <= m.nballs; i++) {  // the same crumpled shape for both
    ballof(1, i).x = static_cast<float>((i * 37) % 50);
    ballof(1, i).y = static_cast<float>((i * 53) % 40);
    ballof(2, i).x = ballof(1, i).x;
    ballof(2, i).y = ballof(1, i).y;
  }
  const std::vector<float> crumpled = positions(m);
  m.shiftandtensions(0.5f, 3);
  for (int round = 0; round < 32; round++) {
    twin.tensionballs(0.5f, 3);
    twin.shiftballs(0.5f);
  }
  EXPECT_EQ(positions(m), positions(twin));
  EXPECT_NE(positions(m), crumpled);
}

TEST_F(rig, NoConstraintsForAFighterThatIsOutNorWhileTwoAndNineAreHeld) {
  man& m = fighter(1);
  ballof(1, 25).x += 30.0f;
  const std::vector<float> stretched = positions(m);

  m.dead = 1;
  m.shiftandtensions(1.0f, 5);
  EXPECT_EQ(positions(m), stretched);
  m.dead = 0;

  platform::keyboard::press(platform::KEY_2);
  platform::keyboard::press(platform::KEY_9);
  m.shiftandtensions(1.0f, 5);
  EXPECT_EQ(positions(m), stretched);

  platform::keyboard::release(platform::KEY_9);  // one key alone does nothing
  m.shiftandtensions(1.0f, 5);
  EXPECT_NE(positions(m), stretched);
}
