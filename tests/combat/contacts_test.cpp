// Contacts as scripted two-fighter set-ups: which overlaps are hard or soft,
// every step of a hard contact, the tie-break of the loop order, the
// cool-downs, the hit stop and the zero guards.
#include <cmath>
#include <vector>

#include "combat/duel.h"
#include "support/scene.h"

namespace {

float distance(const ball& a, const ball& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Every value a contact could change.
std::vector<double> snapshot(const game& g) {
  // The values are listed in a fixed order and compared exactly, so two snapshots are equal just
  // when no listed value moved. Both fighters' balls, the three cool-down tables and the ring's
  // active flags are in it.
  std::vector<double> v;
  for (int f = 1; f <= g.mancount; ++f) {
    const man& m = *g.men[f];
    v.push_back(m.energy);
    for (int i = 1; i <= m.nballs; ++i) {
      const ball& b = *m.balls[i];
      for (double x : {double(b.x), double(b.y), double(b.vx), double(b.vy), double(b.red)}) v.push_back(x);
    }
  }
  for (const auto* t : {&g.hitdelay, &g.touchdelay, &g.sparkdelay}) {
    for (const auto& row : *t) v.insert(v.end(), row.begin(), row.end());
  }
  for (double x : {double(g.nextburst), double(g.slowtime), double(g.scrittatime), double(g.combo),
                   double(g.levelscore)}) {
    v.push_back(x);
  }
  for (int i = 1; i <= burstcount; ++i) v.push_back(g.bursts[i]->active);
  return v;
}

}  // namespace

// The radii are 8 and 8, and the centres lie 16 apart: the overlap test is strict, so touching is
// not a contact. The unequal velocities would show up in the snapshot if even a soft contact took
// place.
TEST_F(duel, BallsExactlyTheSumOfTheirRadiiApartDoNotTouch) {
  for (int side : {0, 1}) {  // opponents, then team-mates
    g.men[2]->side = side;
    place(1, 20, 0.0f, 0.0f, 1.0f, 2.0f);
    place(2, 14, 16.0f, 0.0f, -3.0f, 4.0f);
    const auto before = snapshot(g);
    const int clock = screen.clock;
    // This tests the one pair directly. checkcoll would also work on the cool-downs, which are
    // part of the snapshot.
    collide(20, 14);
    EXPECT_EQ(snapshot(g), before) << "side " << side;
    EXPECT_EQ(screen.clock, clock);
    EXPECT_EQ(heard(), 0);
  }
}

// The overlap is 16 - 10 = 6, and with the extra 0.1 each ball moves 6.1 / 2 = 3.05 outwards: from
// 0 to -3.05 and from 10 to 13.05. The spark stays at 5, midway between the centres.
TEST_F(duel, FistOnFistIsAHardContactWithoutABlow) {
  ball& a = place(1, 20, 0.0f, 0.0f);
  ball& b = place(2, 24, 10.0f, 0.0f);
  const int clock = screen.clock;
  g.checkcoll();

  EXPECT_EQ(g.touchdelay[1][2], 2);
  EXPECT_EQ(g.sparkdelay[1][2], 10);
  EXPECT_EQ(g.hitdelay[1][2], -1);
  EXPECT_EQ(g.hitdelay[2][1], -1);
  // a spark of 20 dots between the centres, and an entry skipped after it
  const dotburst& spark = *g.bursts[1];
  EXPECT_EQ(spark.active, 1);
  EXPECT_EQ(spark.plasma, 1);
  EXPECT_EQ(spark.count, 20);
  EXPECT_FLOAT_EQ(spark.x[1], 5.0f);
  EXPECT_FLOAT_EQ(spark.y[1], 0.0f);
  EXPECT_EQ(g.bursts[2]->active, 0);
  EXPECT_EQ(g.nextburst, 3);
  EXPECT_EQ(heard(), blocklevel);
  EXPECT_FLOAT_EQ(g.slowtime, 30.0f);
  EXPECT_EQ(screen.clock, clock);  // no blow, no hit stop
  // pushed 0.1 beyond touching and knocked back, 250 each at equal masses
  EXPECT_FLOAT_EQ(a.x, -3.05f);
  EXPECT_FLOAT_EQ(b.x, 13.05f);
  EXPECT_FLOAT_EQ(a.vx, -250.0f);
  EXPECT_FLOAT_EQ(b.vx, 250.0f);
  EXPECT_NEAR(a.vy, 0.0f, 1e-5f);
  // no blow
  EXPECT_EQ(a.red + b.red, 0);
  EXPECT_EQ(g.scrittatime, 0);
  EXPECT_EQ(g.combo, 0);
  EXPECT_FLOAT_EQ(g.men[1]->energy, 20.0f);
  EXPECT_FLOAT_EQ(g.men[2]->energy, 20.0f);
}

// The balls part at 100 times blowpower, and each takes the other's share of the total mass. With
// masses 4 and 12 at power 5, A gets 500 * 12 / 16 = 375 and B gets 500 * 4 / 16 = 125.
TEST_F(duel, KnockBackSharesTheImpulseByMass) {
  struct row {
    float massa, massb;
    int blowpower;
    float va, vb;
  };
  for (const row& r : {row{4, 4, 5, -250, 250}, row{4, 12, 5, -375, 125}, row{12, 4, 5, -125, 375},
                       row{4, 4, 10, -500, 500}, row{4, 4, 1, -50, 50}}) {
    // The hard contact of the previous row leaves its touch cool-down running, which would make
    // this one soft.
    g.touchdelay[1][2] = -1;
    g.blowpower = r.blowpower;
    ball& a = place(1, 20, 0.0f, 0.0f);
    ball& b = place(2, 24, 10.0f, 0.0f);
    a.mass = r.massa;
    b.mass = r.massb;
    collide(20, 24);
    EXPECT_FLOAT_EQ(a.vx, r.va) << r.massa << " " << r.massb << " " << r.blowpower;
    EXPECT_FLOAT_EQ(b.vx, r.vb) << r.massa << " " << r.massb << " " << r.blowpower;
    // the push-apart does not weigh the masses
    EXPECT_FLOAT_EQ(distance(a, b), 16.1f);
  }
}

TEST_F(duel, EffectVolumeIsTenthsOfTheOption) {
  for (int volume : {10, 5, 1, 0}) {
    // Both cool-downs have to be cleared: the first lets the contact be hard again, the second
    // lets the block sound play.
    g.touchdelay[1][2] = -1;
    g.sparkdelay[1][2] = -1;
    g.soundvolume = volume;
    place(1, 20, 0.0f, 0.0f);
    place(2, 24, 10.0f, 0.0f);
    collide(20, 24);
    // The tolerance of 1 allows for rounding when the level is scaled.
    EXPECT_NEAR(heard(), blocklevel * volume / 10, 1) << volume;
  }
}

// One moment of a round: the tick count, the result so far, and whether a blow counts then.
struct blowwindow {
  int ticks, result;
  bool lands;
};

// duel is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class blowwindowtest : public duel, public ::testing::WithParamInterface<blowwindow> {};

// A fist on a chest is a blow only from tick 101 until the result; before
// and after, the contact is hard all the same.
TEST_P(blowwindowtest, FistOnChest) {
  const blowwindow w = GetParam();
  g.ticks = w.ticks;
  g.result = w.result;
  g.scritta = "";
  ball& fist = place(1, 20, 0.0f, 0.0f);
  ball& chest = place(2, 14, 10.0f, 0.0f);
  const int clock = screen.clock;
  g.checkcoll();

  EXPECT_EQ(g.bursts[1]->plasma, 1);  // the spark, blow or not
  EXPECT_EQ(g.bursts[1]->active, 1);
  EXPECT_FLOAT_EQ(g.slowtime, 30.0f);
  EXPECT_FLOAT_EQ(fist.vx, -250.0f);
  EXPECT_FLOAT_EQ(chest.vx, 250.0f);
  // The ring ends at 3 in both cases. Entry 1 takes the spark, and entry 2 takes the blood of a
  // blow or is passed over unused when there is none.
  EXPECT_EQ(g.nextburst, 3);
  EXPECT_EQ(fist.red, 0);
  if (w.lands) {
    EXPECT_EQ(chest.red, 60);
    EXPECT_EQ(g.scritta, "BODY BLOW!");
    EXPECT_EQ(g.scrittatime, 60);
    EXPECT_EQ(g.hitdelay[1][2], 10);
    EXPECT_EQ(screen.clock, clock + 200);
    // The blow sound is heard in place of the block sound, not on top of it.
    EXPECT_EQ(heard(), blowlevel);
    EXPECT_EQ(g.combo, 1);
    EXPECT_EQ(g.levelscore, 1000);
    EXPECT_FLOAT_EQ(g.men[2]->energy, 19.0f);
    // blood at the chest as it stands after the push, 10 dots per step of the option
    const dotburst& blood = *g.bursts[2];
    EXPECT_EQ(blood.active, 1);
    EXPECT_EQ(blood.plasma, 0);
    EXPECT_EQ(blood.strong, 0);
    EXPECT_EQ(blood.count, 100);
    for (int i = 1; i <= blood.count; ++i) {
      ASSERT_LE(std::hypot(blood.x[i] - chest.x, blood.y[i] - chest.y), 8.0f + 1e-3f);
    }
  } else {
    EXPECT_EQ(chest.red, 0);
    EXPECT_EQ(g.scritta, "");
    EXPECT_EQ(g.hitdelay[1][2], -1);
    EXPECT_EQ(screen.clock, clock);
    EXPECT_EQ(heard(), blocklevel);
    EXPECT_EQ(g.combo, 0);
    EXPECT_FLOAT_EQ(g.men[2]->energy, 20.0f);
    EXPECT_EQ(g.bursts[2]->active, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ticksandresult, blowwindowtest,
                         ::testing::Values(blowwindow{0, 0, false}, blowwindow{100, 0, false},
                                           blowwindow{101, 0, true}, blowwindow{5000, 0, true},
                                           blowwindow{500, 1, false}, blowwindow{500, 2, false}),
                         [](const auto& info) {
                           return "tick" + std::to_string(info.param.ticks) + "result" +
                                  std::to_string(info.param.result);
                         });

// Both heads strike and both are struck, so each fighter loses 1 energy, both cool-downs start and
// the clock stops twice, 200 each time. Neither side gains from it: combo and score stay at 0.
TEST_F(duel, HeadAgainstHeadIsADoubleBlow) {
  ball& a = place(1, headball, 0.0f, 0.0f);
  // The head radii add up to 36, so at distance 30 the overlap is 6 and each head is pushed 3.05,
  // which takes B from 30 to 33.05.
  ball& b = place(2, headball, 30.0f, 0.0f);
  const int clock = screen.clock;
  g.checkcoll();

  EXPECT_EQ(g.scritta, "DOUBLE BLOW!");
  EXPECT_EQ(g.scrittatime, 60);
  EXPECT_EQ(a.red, 60);
  EXPECT_EQ(b.red, 60);
  EXPECT_EQ(screen.clock, clock + 400);  // two hit stops
  EXPECT_EQ(g.hitdelay[1][2], 10);
  EXPECT_EQ(g.hitdelay[2][1], 10);
  EXPECT_EQ(g.combo, 0);
  EXPECT_EQ(g.levelscore, 0);
  EXPECT_FLOAT_EQ(g.men[1]->energy, 19.0f);
  EXPECT_FLOAT_EQ(g.men[2]->energy, 19.0f);
  EXPECT_EQ(heard(), blowlevel);
  // one blood burst, at B's head
  EXPECT_FLOAT_EQ(b.x, 33.05f);
  const dotburst& blood = *g.bursts[2];
  EXPECT_EQ(blood.plasma, 0);
  EXPECT_EQ(blood.active, 1);
  for (int i = 1; i <= blood.count; ++i) {
    ASSERT_LE(std::hypot(blood.x[i] - b.x, blood.y[i] - b.y), 8.0f + 1e-3f);
  }
  EXPECT_EQ(g.bursts[3]->active, 0);
  EXPECT_EQ(g.nextburst, 3);
}

TEST_F(duel, HeadAgainstHeadWithOneCoolDownRunningIsOneBlow) {
  // The table is indexed by striker, then victim. This entry blocks A's blow on B, while [2][1]
  // leaves B free to strike A.
  g.hitdelay[1][2] = 5;  // A may not strike B yet
  ball& a = place(1, headball, 0.0f, 0.0f);
  ball& b = place(2, headball, 30.0f, 0.0f);
  const int clock = screen.clock;
  g.checkcoll();

  EXPECT_EQ(g.scritta, "HEAD BLOW!");
  EXPECT_EQ(a.red, 60);
  EXPECT_EQ(b.red, 0);
  EXPECT_EQ(screen.clock, clock + 200);
  // combo goes below 0 when the second fighter lands the blow; in the fist on chest test the first
  // fighter's blow brings it to 1.
  EXPECT_EQ(g.combo, -1);
  EXPECT_FLOAT_EQ(g.men[1]->energy, 19.0f);
  EXPECT_FLOAT_EQ(g.men[2]->energy, 20.0f);
  const dotburst& blood = *g.bursts[2];
  for (int i = 1; i <= blood.count; ++i) {
    ASSERT_LE(std::hypot(blood.x[i] - a.x, blood.y[i] - a.y), 8.0f + 1e-3f);
  }
}

// The contact is the double blow of two heads, so a stop shows as 400. A slowtime of 0 counts as
// not running, but 0.5 already prevents the stop. With slow motion on, slowtime is set to 30
// whether or not the clock stopped; with it off, slowtime keeps its value.
TEST_F(duel, HitStopOnlyWhileSlowMotionIsOnAndNotRunning) {
  struct row {
    int slowmotion;
    float slowtime;
    int stopped;
    float slowtimeafter;
  };
  for (const row& r : {row{3, -1.0f, 400, 30.0f}, row{3, 0.0f, 400, 30.0f}, row{1, 0.5f, 0, 30.0f},
                       row{10, 12.0f, 0, 30.0f}, row{0, -1.0f, 0, -1.0f}, row{0, 7.0f, 0, 7.0f}}) {
    // The touch cool-down must be clear for a hard contact, and both hit cool-downs for a double
    // blow; otherwise the row before would decide the result of this one.
    g.touchdelay[1][2] = -1;
    g.hitdelay[1][2] = -1;
    g.hitdelay[2][1] = -1;
    g.slowmotion = r.slowmotion;
    g.slowtime = r.slowtime;
    place(1, headball, 0.0f, 0.0f);
    place(2, headball, 30.0f, 0.0f);
    const int clock = screen.clock;
    collide(headball, headball);
    EXPECT_EQ(screen.clock - clock, r.stopped) << r.slowmotion << " " << r.slowtime;
    EXPECT_FLOAT_EQ(g.slowtime, r.slowtimeafter) << r.slowmotion << " " << r.slowtime;
  }
}

// The loop runs over A's balls in rising order, so ball 4 is tested before ball 20. The hard
// contact it finds starts the touch cool-down for this pair of fighters, and a later overlap in
// the same call is then soft. The two pairs lie 500 apart so that they cannot touch each other.
TEST_F(duel, OnlyTheFirstOverlappingPairInLoopOrderIsHard) {
  // pair (4, 20): B's fist on A's thigh; pair (20, 14): A's fist on B's
  // chest, later in the loop, a soft contact whatever it could have been
  ball& thigh = place(1, 4, 0.0f, 0.0f);
  place(2, 20, 10.0f, 0.0f);
  ball& fist = place(1, 20, 0.0f, 500.0f, 3.0f, 0.0f);
  ball& chest = place(2, 14, 10.0f, 500.0f, -1.0f, 0.0f);
  g.checkcoll();

  EXPECT_EQ(thigh.red, 60);
  EXPECT_EQ(chest.red, 0);
  EXPECT_EQ(g.hitdelay[2][1], 10);
  EXPECT_EQ(g.hitdelay[1][2], -1);
  EXPECT_EQ(g.combo, -1);
  EXPECT_FLOAT_EQ(g.men[1]->energy, 19.0f);
  EXPECT_FLOAT_EQ(g.men[2]->energy, 20.0f);
  EXPECT_EQ(heard(), blowlevel);  // one sound: the blow
  // the soft pair: pushed apart, velocities along the line swapped
  EXPECT_FLOAT_EQ(distance(fist, chest), 16.1f);
  EXPECT_FLOAT_EQ(fist.vx, -1.0f);
  EXPECT_FLOAT_EQ(chest.vx, 3.0f);
}

// One reason for a contact to be soft. The other fields keep the values that would allow a hard
// one.
struct softcase {
  const char* what;
  int sideb, deada, deadb, touchdelay;
};

class softtest : public duel, public ::testing::WithParamInterface<softcase> {};

// Equal masses swap their speeds along the line between the centres: 2 and -2 become -2 and 2. No
// cool-down, spark, sound or energy loss follows, which is what sets this apart from a hard
// contact.
TEST_P(softtest, OverlapIsPushedApartAndSwapsVelocities) {
  const softcase c = GetParam();
  g.mode = "2coop";
  g.men[2]->side = c.sideb;
  g.men[1]->dead = c.deada;
  g.men[2]->dead = c.deadb;
  // checkcoll counts cool-downs down before it tests the pairs, so a start value of 2 is still 1
  // when the balls meet. A value of 1 would reach 0 and let the contact be hard.
  g.touchdelay[1][2] = c.touchdelay;
  ball& fist = place(1, 20, 0.0f, 0.0f, 2.0f, 1.0f);
  ball& chest = place(2, 14, 10.0f, 0.0f, -2.0f, 5.0f);
  const int clock = screen.clock;
  g.checkcoll();

  EXPECT_FLOAT_EQ(fist.x, -3.05f);
  EXPECT_FLOAT_EQ(chest.x, 13.05f);
  EXPECT_FLOAT_EQ(fist.vx, -2.0f);
  EXPECT_FLOAT_EQ(chest.vx, 2.0f);
  EXPECT_NEAR(fist.vy, 1.0f, 1e-5f);  // across the line nothing changes
  EXPECT_NEAR(chest.vy, 5.0f, 1e-5f);
  EXPECT_EQ(fist.red + chest.red, 0);
  EXPECT_EQ(g.nextburst, 1);
  EXPECT_EQ(g.sparkdelay[1][2], -1);
  EXPECT_FLOAT_EQ(g.slowtime, -1.0f);
  EXPECT_EQ(screen.clock, clock);
  EXPECT_EQ(heard(), 0);
  EXPECT_FLOAT_EQ(g.men[2]->energy, 20.0f);
}

INSTANTIATE_TEST_SUITE_P(kinds, softtest,
                         ::testing::Values(softcase{"team-mates", 1, 0, 0, 0},
                                           softcase{"A out", 0, 1, 0, 0},
                                           softcase{"B out", 0, 0, 1, 0},
                                           softcase{"touch cool-down", 0, 0, 0, 2}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "touch cool-down" becomes "touch_cool_down".
                           std::string n = info.param.what;
                           for (char& ch : n) {
                             if (ch == ' ' || ch == '-') ch = '_';
                           }
                           return n;
                         });

// The speed along the line is vn = -4. A ends at 1.5 * -4 = -6 and B at -4 + 0.5 * 4 = -2.
// Momentum is kept: 12 * -4 = -48 before, and 4 * -6 + 12 * -2 = -48 after.
TEST_F(duel, SoftContactWeighsTheMasses) {
  g.men[2]->side = 1;
  ball& a = place(1, 20, 0.0f, 0.0f, 0.0f, 0.0f);
  ball& b = place(2, 14, 10.0f, 0.0f, -4.0f, 0.0f);
  b.mass = 12.0f;
  collide(20, 14);
  // w = 2 * 12 / 16 = 1.5: the light ball takes 1.5 vn, the heavy one 0.5 vn
  EXPECT_FLOAT_EQ(a.vx, -6.0f);
  EXPECT_FLOAT_EQ(b.vx, -2.0f);
}

// With distance 0 there is no line between the centres, and dividing by it would give values that
// are not finite. The substitute direction is diagonal, so the final gap of 16.1 splits into about
// 11.4 to the right and 11.4 upwards.
TEST_F(duel, CoincidingCentresSeparateWithFiniteValues) {
  for (int side : {0, 1}) {  // hard, then soft
    g.men[2]->side = side;
    g.touchdelay[1][2] = -1;
    ball& a = place(1, 20, 5.0f, 5.0f);
    ball& b = place(2, 24, 5.0f, 5.0f);
    collide(20, 24);
    for (float v : {a.x, a.y, a.vx, a.vy, b.x, b.y, b.vx, b.vy}) ASSERT_TRUE(std::isfinite(v)) << side;
    EXPECT_NEAR(distance(a, b), 16.1f, 1e-4f);
    // the guards give the direction (1, -1)
    EXPECT_GT(b.x, a.x);
    EXPECT_LT(b.y, a.y);
    EXPECT_NEAR(b.x - a.x, a.y - b.y, 1e-4f);
  }
}

// A hard contact sets touchdelay to 2. The next call lowers it to 1 and the contact is soft; the
// one after reaches 0 and it is hard again. Without plasma the spark cool-down never starts, so
// nothing holds back the block sound.
TEST_F(duel, PlasmaOffPlaysTheBlockSoundAtEveryOtherFrame) {
  g.plasma = 0;
  for (int frame = 0; frame < 6; ++frame) {
    // The contact pushes the balls apart, so they are put back into overlap for each frame.
    place(1, 20, 0.0f, 0.0f);
    place(2, 24, 10.0f, 0.0f);
    g.checkcoll();
    const bool hard = frame % 2 == 0;
    EXPECT_EQ(g.touchdelay[1][2], hard ? 2 : 1) << frame;
    EXPECT_EQ(heard(), hard ? blocklevel : 0) << frame;
    EXPECT_EQ(g.sparkdelay[1][2], -1) << frame;
  }
  // no spark was started, yet every hard contact moved the ring on
  for (int i = 1; i <= burstcount; ++i) EXPECT_EQ(g.bursts[i]->active, 0);
  // The frames 0, 2 and 4 were hard, and each moved the ring by one: from 1 to 4.
  EXPECT_EQ(g.nextburst, 4);
}

// The blow at frame 0 sets the hit cool-down to 10, and ten calls bring it to 0 at frame 10. That
// frame is even, so the touch cool-down is free as well and the second blow lands. The even frames
// between are hard contacts without a blow.
TEST_F(duel, TheSameStrikerLandsOneBlowOnTheSameVictimInTenFrames) {
  for (int frame = 0; frame <= 12; ++frame) {
    place(1, 20, 0.0f, 0.0f);
    ball& chest = place(2, 14, 10.0f, 0.0f);
    // The glow is cleared so that 60 can only come from a blow in this frame.
    chest.red = 0;
    const int next = g.nextburst;
    g.checkcoll();
    const bool hard = frame % 2 == 0;
    const bool blow = frame == 0 || frame == 10;
    EXPECT_EQ(chest.red, blow ? 60 : 0) << frame;
    // the spark cool-down runs as long: block sound and spark wait for it too
    EXPECT_EQ(heard(), blow ? blowlevel : 0) << frame;
    // A blow frame takes one entry for the spark and one for the blood. A hard frame with the
    // spark still cooling down moves the ring by one.
    EXPECT_EQ(g.nextburst - next, blow ? 2 : hard ? 1 : 0) << frame;
  }
}

// The burst is started with 10 * 0 = 0 dots, so it draws nothing but still occupies its entry and
// runs as active.
TEST_F(duel, BloodOptionZeroStillTakesABurst) {
  g.blood = 0;
  place(1, 20, 0.0f, 0.0f);
  place(2, 14, 10.0f, 0.0f);
  g.checkcoll();
  EXPECT_EQ(ballof(2, 14).red, 60);
  EXPECT_EQ(g.bursts[2]->active, 1);
  EXPECT_EQ(g.bursts[2]->plasma, 0);
  EXPECT_EQ(g.bursts[2]->count, 0);
  EXPECT_EQ(g.nextburst, 3);
}

TEST_F(duel, StrongFightersBleedYellowFromTheirHalfLength) {
  g.men[2]->strong = 1;
  ballof(2, 14).halflength = 17.9f;  // truncated to 17
  place(1, 20, 0.0f, 0.0f);
  place(2, 14, 10.0f, 0.0f);
  g.checkcoll();
  const dotburst& blood = *g.bursts[2];
  EXPECT_EQ(blood.strong, 1);
  const ball& chest = ballof(2, 14);
  float farthest = 0.0f;
  for (int i = 1; i <= blood.count; ++i) {
    farthest = std::max(farthest, std::hypot(blood.x[i] - chest.x, blood.y[i] - chest.y));
  }
  // The half-length is the largest distance at which a dot can start. Truncation makes it 17, so a
  // dot at 17.5 would mean that the fraction was kept.
  EXPECT_LE(farthest, 17.0f + 1e-3f);
  // Distances are spread evenly from 0 to 17, so the chance that all 100 dots stay within 12 is
  // (12 / 17) to the power 100, practically nil.
  EXPECT_GT(farthest, 12.0f);  // 100 dots reach well beyond 8
}

// Each call lowers a cool-down by one until it rests at -1. The diagonal entries, a fighter
// against himself, are counted down too. Row and column 0 belong to no fighter, so [0][0] keeps
// its 0.
TEST_F(duel, CoolDownsCountDownToMinusOneAndRest) {
  g.hitdelay[1][2] = 2;
  g.sparkdelay[2][1] = 1;
  g.touchdelay[2][2] = 0;
  g.hitdelay[3][3] = 7;  // beyond the fighters of the round: never touched
  // Each row gives the three cool-downs set above after one more call, in the order hit, spark,
  // touch.
  const std::vector<std::vector<int>> expected = {{1, 0, -1}, {0, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
  for (const auto& e : expected) {
    g.checkcoll();
    EXPECT_EQ(g.hitdelay[1][2], e[0]);
    EXPECT_EQ(g.sparkdelay[2][1], e[1]);
    EXPECT_EQ(g.touchdelay[2][2], e[2]);
    EXPECT_EQ(g.touchdelay[1][1], -1);
  }
  EXPECT_EQ(g.hitdelay[3][3], 7);
  EXPECT_EQ(g.hitdelay[0][0], 0);
}

TEST_F(duel, EveryPairOfFightersIsTested) {
  // three fighters: 1 and 3 opponents, 2 a team-mate of 3
  man& third = addfighter(0, 9000.0f);
  g.men[2]->side = 0;
  ball& a = place(1, 20, 0.0f, 0.0f);
  ball& c = place(3, 14, 10.0f, 0.0f);
  // This pair lies 500 away from the other, so the hard contact between 1 and 3 cannot disturb it.
  ball& b = place(2, 4, 500.0f, 0.0f, 1.0f, 0.0f);
  ball& d = place(3, 5, 510.0f, 0.0f, -1.0f, 0.0f);
  g.checkcoll();
  EXPECT_EQ(c.red, 60);
  EXPECT_EQ(g.touchdelay[1][3], 2);
  EXPECT_FLOAT_EQ(third.energy, 19.0f);
  EXPECT_FLOAT_EQ(a.vx, -250.0f);
  EXPECT_FLOAT_EQ(b.vx, -1.0f);  // 2 and 3 touched softly
  EXPECT_FLOAT_EQ(d.vx, 1.0f);
  // A soft contact starts no touch cool-down, and the one started between 1 and 3 does not spread
  // to other pairs.
  EXPECT_EQ(g.touchdelay[2][3], -1);
}

namespace {

// The contact pass as written out in full: the cool-downs, then every ball
// of every fighter against every ball of every higher-numbered fighter.
void exhaustivepass(game& g) {
  for (int i = 1; i <= g.mancount; ++i) {
    for (int j = 1; j <= g.mancount; ++j) {
      for (auto* t : {&g.hitdelay, &g.sparkdelay, &g.touchdelay}) {
        if ((*t)[i][j] >= 0) --(*t)[i][j];
      }
    }
  }
  for (int i = 1; i <= g.mancount; ++i) {
    for (int j = i + 1; j <= g.mancount; ++j) {
      man& A = *g.men[i];
      man& B = *g.men[j];
      for (int p = 1; p <= A.nballs; ++p) {
        for (int q = 1; q <= B.nballs; ++q) g.collision(*A.balls[p], *B.balls[q], A, B);
      }
    }
  }
}

struct contactscene {
  const char* name;
  std::vector<float> hips;  // the fighters' hip x, standing in their rest shape
  float speed;              // every ball's x speed toward the middle
  int dead;                 // a fighter that is out, or 0
  bool touching;            // whether any balls come to overlap
};

// A round of fighters standing at the hips given, moving toward the middle,
// blows counting; the same set-up every time it is made.
void makescene(game& g, const contactscene& c) {
  platform::SeedRnd(7);
  scene::direct(g, static_cast<int>(c.hips.size()));
  for (int i = 1; i <= burstcount; ++i) g.bursts[i] = std::make_unique<dotburst>();
  g.ticks = 200;
  g.result = 0;
  g.soundvolume = 0;
  g.slowmotion = 0;
  for (int f = 1; f <= g.mancount; ++f) {
    man& m = *g.men[f];
    scene::stand(m, c.hips[f - 1], scene::standingy(g, m));
    for (int i = 1; i <= m.nballs; ++i) m.balls[i]->vx = c.hips[f - 1] < 0.0f ? c.speed : -c.speed;
  }
  if (c.dead != 0) g.men[c.dead]->dead = 1;
}

// One frame of the fighters' motion, with no random draws.
void move(game& g) {
  for (int f = 1; f <= g.mancount; ++f) {
    man& m = *g.men[f];
    m.updateold();
    m.applygravity(g.gravity);
    m.move(1.0f);
    m.shiftandtensions(1.0f, g.flexibility);
    m.updatev(1.0f);
    m.bordercollision(1.0f, 1.0f);
  }
}

}  // namespace

// The contact pass skips only pairs that cannot overlap: frame by frame it
// leaves every ball, energy, cool-down, burst and score as the pass over
// every pair does, in crowded and in spread scenes.
TEST(contactpass, GivesWhatTheExhaustivePassGives) {
  platform::useheadless();
  const contactscene scenes[] = {
      {"pile of six", {-10.0f, -6.0f, -2.0f, 2.0f, 6.0f, 10.0f}, 0.0f, 0, true},
      {"pile of six, one out", {-10.0f, -6.0f, -2.0f, 2.0f, 6.0f, 10.0f}, 1.0f, 4, true},
      {"three pairs touching", {-500.0f, -470.0f, -20.0f, 20.0f, 460.0f, 500.0f}, 2.0f, 0, true},
      {"six spread, closing in", {-750.0f, -450.0f, -150.0f, 150.0f, 450.0f, 750.0f}, 6.0f, 0,
       true},
      {"six far apart", {-1500.0f, -900.0f, -300.0f, 300.0f, 900.0f, 1500.0f}, 0.0f, 0, false},
      {"two charging", {-200.0f, 200.0f}, 8.0f, 0, true},
  };
  for (const contactscene& c : scenes) {
    game fast, full;
    makescene(fast, c);
    makescene(full, c);
    int contacts = 0;
    for (int frame = 0; frame < 60; ++frame) {
      move(fast);
      move(full);
      const std::vector<double> moved = snapshot(full);
      // the bursts draw from the shared generator: the same draws for both
      platform::SeedRnd(frame);
      fast.checkcoll();
      platform::SeedRnd(frame);
      exhaustivepass(full);
      const std::vector<double> got = snapshot(fast);
      ASSERT_EQ(got, snapshot(full)) << c.name << ", frame " << frame;
      // balls pushed apart, or cool-downs set
      contacts += got != moved && frame > 0;
    }
    EXPECT_EQ(contacts > 0, c.touching) << c.name << ": " << contacts << " frames with contacts";
  }
}
