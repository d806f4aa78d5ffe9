// The computer opponent: its two draws per call in their order, the walk
// rule's distance and sectors, the spin sense, the predicted nearness, the
// strike table, the push along the direction, and the choice of target.
#include <cmath>
#include <functional>

#include "fighters/rig.h"
#include "platform/platform.h"

namespace {

using platform::Rand;
using platform::SeedRnd;

// A seed whose first two draws, Rand(0, 100) then Rand(1, 1024), pass want.
int seedfor(const std::function<bool(int r1, int r2)>& want) {
  for (int seed = 1; seed < 10000000; seed++) {
    SeedRnd(seed);
    int r1 = Rand(0, 100);
    int r2 = Rand(1, 1024);
    if (want(r1, r2)) return seed;
  }
  ADD_FAILURE() << "no seed found";
  return 0;
}

// Walk rule fires, strike rule fires at every AI level.
bool walkandstrike(int r1, int r2) { return r1 <= 10 && r2 <= 2; }
// Neither rule fires below AI level 10.
bool neither(int r1, int r2) { return r1 > 10 && r2 > 512; }

}  // namespace

// Fighter 2 is the computer fighter, standing with its hip on the origin
// (head at (0, -80), chest at (0, -48)); the target is handed by value.
class opponent : public rig {
 protected:
  opponent() {
    scene::stand(ai(), 0.0f, 0.0f);
    g.playerspeed = 4;
  }
  man& ai() { return fighter(2); }
  ball& head() { return ballof(2, headball); }
  void chest(float x, float y) {
    ballof(2, chestball).x = x;
    ballof(2, chestball).y = y;
  }
  // playerAI with the random generator seeded; returns the new direction.
  int think(int seed, int ailevel, float tx, float ty, float tvx = 0.0f, float tvy = 0.0f) {
    SeedRnd(seed);
    ai().playerAI(ailevel, g.playerspeed, tx, ty, tvx, tvy);
    return ai().direction;
  }
};

TEST_F(opponent, EveryCallDrawsExactlyTwoNumbersInOrder) {
  const int seed = seedfor(walkandstrike);
  SeedRnd(seed);
  Rand(0, 100);
  Rand(1, 1024);
  const int third = Rand(0, 1000000);
  // far, near, out of sight: the draws do not depend on what the rules see
  for (float tx : {5000.0f, 100.0f, 260.0f}) {
    think(seed, 1, tx, -80.0f);
    EXPECT_EQ(Rand(0, 1000000), third) << tx;
  }
}

TEST_F(opponent, TheWalkRuleAimsAtAFarTargetBySector) {
  const int seed = seedfor(walkandstrike);
  struct sectorcase {
    float degrees;
    int want;
  } cases[] = {{0, right},     {10, right},    {350, right},    {30, upright},
               {90, up},       {135, upleft},  {180, left},     {200, left},
               {225, downleft}, {270, down},   {300, downright}, {337, downright}};
  for (const sectorcase& c : cases) {
    ai().direction = 0;
    float tx = static_cast<float>(1000.0 * platform::Cos(c.degrees));
    float ty = static_cast<float>(-1000.0 * platform::Sin(c.degrees));
    EXPECT_EQ(think(seed, 1, tx, ty), c.want) << c.degrees;
  }
}

TEST_F(opponent, TheWalkRuleNeedsMoreThanFourHundredApartAndADrawOfTenOrLess) {
  const int fires = seedfor([](int r1, int r2) { return r1 == 10 && r2 > 2; });
  const int misses = seedfor([](int r1, int r2) { return r1 == 11 && r2 > 2; });
  ai().direction = up;
  EXPECT_EQ(think(fires, 1, 400.0f, 0.0f), up);  // exactly 400: not farther
  EXPECT_EQ(think(fires, 1, 400.01f, 0.0f), right);
  ai().direction = up;
  EXPECT_EQ(think(misses, 1, 1000.0f, 0.0f), up);
}

TEST_F(opponent, AnAngleOnASectorBoundKeepsTheDirection) {
  const int seed = seedfor(walkandstrike);
  // the float angle comes out exactly 22.5 (and -22.5, that is 337.5) for
  // the y of the first float whose angle rounds to it
  float dy = 414.0f;
  while (static_cast<float>(platform::ATan2(dy, 1000.0)) < 22.5f) dy = std::nextafter(dy, 1000.0f);
  ASSERT_EQ(static_cast<float>(platform::ATan2(dy, 1000.0)), 22.5f);
  for (float ty : {-dy, dy}) {
    ai().direction = downleft;
    EXPECT_EQ(think(seed, 1, 1000.0f, ty), downleft) << ty;
  }
  ai().direction = downleft;
  EXPECT_EQ(think(seed, 1, 1000.0f, -(dy + 0.01f)), upright);
}

TEST_F(opponent, TheStrikeRuleTurnsTheChestQuadrantAQuarterTurn) {
  const int seed = seedfor(neither);
  struct strikecase {
    float chestx, chesty;
    float targetx;  // level with the head: right gives spin -1, left +1
    int want;
  } cases[] = {
      {3, -48, 100, upleft},    {-3, -48, 100, downleft}, {3, 10, 100, upright},
      {-3, 10, 100, downright}, {3, -48, -100, downright}, {-3, -48, -100, upright},
      {3, 10, -100, downleft},  {-3, 10, -100, upleft},
  };
  for (const strikecase& c : cases) {
    scene::stand(ai(), 0.0f, 0.0f);
    chest(c.chestx, c.chesty);
    ai().direction = 0;
    EXPECT_EQ(think(seed, 10, c.targetx, -80.0f), c.want)
        << c.chestx << ", " << c.chesty << ", " << c.targetx;
  }
}

TEST_F(opponent, NoStrikeWithoutSpinOrWithTheChestOnAnAxisOrAboveTheChance) {
  const int always = seedfor(neither);
  chest(3.0f, -48.0f);
  ai().direction = 0;
  // the target below the head, in line with the hip: spin 0
  EXPECT_EQ(think(always, 10, 0.0f, 100.0f), 0);
  // 2 to the power 1 in 1024: a draw of 2 strikes at AI level 1, 3 does not
  const int two = seedfor([](int r1, int r2) { return r1 > 10 && r2 == 2; });
  const int three = seedfor([](int r1, int r2) { return r1 > 10 && r2 == 3; });
  EXPECT_EQ(think(three, 1, 100.0f, -80.0f), 0);
  EXPECT_EQ(think(two, 1, 100.0f, -80.0f), upleft);
  // every ball on one vertical line: the chest sits exactly on the centre's x
  for (int i = 1; i <= ai().nballs; i++) ballof(2, i).x = 0.0f;
  ai().direction = 0;
  EXPECT_EQ(think(always, 10, 100.0f, -80.0f), 0);
}

TEST_F(opponent, NearnessLooksEighteenFramesAheadWithTheBodysMeanVelocity) {
  const int seed = seedfor(neither);
  chest(3.0f, -48.0f);
  struct nearcase {
    const char* name;
    float bodyvx, hipvx;  // every ball's vx, then the hip's
    float tx, tvx;
    bool near;
  } cases[] = {
      {"coming left at 5: 245 three frames ahead", 0, 0, 260, -5, true},
      {"at rest 260 away", 0, 0, 260, 0, false},
      {"the own body moving right at 5", 5, 5, 260, 0, true},
      {"the hip alone moving: 18 frames of 5 / 26", 0, 5, 260, 0, false},
      {"249 after 18 frames", 0, 0, 267, -1, true},
      {"252 after 18 frames", 0, 0, 270, -1, false},
  };
  for (const nearcase& c : cases) {
    for (int i = 1; i <= ai().nballs; i++) {
      ballof(2, i).vx = c.bodyvx;
      ballof(2, i).vy = 0.0f;
    }
    ballof(2, hipball).vx = c.hipvx;
    ai().direction = 0;
    EXPECT_EQ(think(seed, 10, c.tx, 0.0f, c.tvx, 0.0f), c.near ? upleft : 0) << c.name;
  }
}

TEST_F(opponent, TheHeadIsPushedAlongTheDirectionEveryFrameXFirstEachAgainstItsCap) {
  const int seed = seedfor(neither);
  struct pushcase {
    int direction;
    float vx, vy;
    float wantvx, wantvy;
  } cases[] = {
      {up, 0, -8.0f, 0, -8.0f},
      {up, 0, -7.9f, 0, -7.9f - 4.0f},
      {down, 1, 1, 1, 5},
      {left, 1, 1, -3, 1},
      {right, 7.9f, 0, 7.9f + 4.0f, 0},
      {downright, 8, 1, 8, 5},
      {upleft, -1, -1, -5, -5},
      {upright, 1, -8, 5, -8},
      {downleft, -8, 7.99f, -8, 7.99f + 4.0f},
      {0, 1, 1, 1, 1},
      {9, 1, 1, 1, 1},
  };
  for (const pushcase& c : cases) {
    ai().direction = c.direction;
    head().vx = c.vx;
    head().vy = c.vy;
    // far out of reach, straight below: no rule changes the direction
    think(seed, 1, 0.0f, 5000.0f);
    EXPECT_EQ(ai().direction, c.direction);
    EXPECT_EQ(head().vx, c.wantvx) << c.direction;
    EXPECT_EQ(head().vy, c.wantvy) << c.direction;
  }
}

TEST_F(rig, ClosestPicksTheNearerHipButNeverOneThatIsOut) {
  scene::direct(g, 3);
  man& ai = fighter(3);
  auto hips = [&](float d1, float d2) {
    ballof(3, hipball).x = 0.0f;
    ballof(3, hipball).y = 0.0f;
    ballof(1, hipball).x = d1;
    ballof(1, hipball).y = 0.0f;
    ballof(2, hipball).x = 0.0f;
    ballof(2, hipball).y = d2;
  };
  struct closestcase {
    float d1, d2;
    int dead1, dead2;
    int want;
  } cases[] = {
      {100, 200, 0, 0, 1}, {200, 100, 0, 0, 2}, {150, -150, 0, 0, 2}, {100, 200, 1, 0, 2},
      {200, 100, 0, 1, 1}, {100, 200, 1, 1, 1}, {200, 100, 1, 1, 1},
  };
  for (const closestcase& c : cases) {
    hips(c.d1, c.d2);
    fighter(1).dead = c.dead1;
    fighter(2).dead = c.dead2;
    EXPECT_EQ(g.closest(ai), c.want) << c.d1 << " " << c.d2 << " " << c.dead1 << c.dead2;
  }
}
