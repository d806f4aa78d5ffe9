// Gravity, movement, velocities from displacement and the arena borders:
// the strict tests in their order, the code they return and the direction
// of the highest-numbered ball that touched.
#include <cmath>

#include "fighters/rig.h"

namespace {

// The arena of the rig (k = 3.4): x within +-1740.8, y within +-1305.6.
struct bordercase {
  const char* name;
  // Start state, written into the ball before the call; the want fields hold the position and
  // velocity expected after it.
  float x, y, vx, vy;
  float wantx, wanty, wantvx, wantvy;
  // 0 for no touch, 1 floor, 2 ceiling, 3 right wall, 4 left wall.
  int code;
};

}  // namespace

TEST_F(rig, GravityAddsPointZeroFourTimesTheOptionToVy) {
  for (int option : {0, 1, 10}) {
    ball b;
    b.vx = 1.0f;
    b.vy = 2.5f;
    b.applygravity(option);
    EXPECT_EQ(b.vy, 2.5f + 0.04f * static_cast<float>(option)) << option;
    EXPECT_EQ(b.vx, 1.0f);
  }
  ball b;
  b.applygravity(10);
  EXPECT_FLOAT_EQ(b.vy, 0.4f);
}

TEST_F(rig, SlowMotionMovesLessButKeepsTheVelocity) {
  ball b;
  b.x = 10.0f;
  b.y = -4.0f;
  b.vx = 3.0f;
  b.vy = -2.0f;
  // Must come before the move: updatev measures the displacement from the position stored here.
  b.updateold();
  const float tf = 0.45454547f;
  b.move(tf);
  EXPECT_EQ(b.x, 10.0f + 3.0f * tf);
  EXPECT_EQ(b.y, -4.0f + -2.0f * tf);
  b.updatev(tf);
  EXPECT_FLOAT_EQ(b.vx, 3.0f);
  EXPECT_FLOAT_EQ(b.vy, -2.0f);
  // Dividing by the same tf undoes the scaling: x moves 3 * 0.4545 = 1.3636, and 1.3636 / 0.4545
  // gives 3 again.
  EXPECT_EQ(b.vx, (b.x - 10.0f) / tf);
}

TEST_F(rig, VelocityIsTheDisplacementSinceTheOldPosition) {
  man& m = fighter(1);
  m.updateold();
  // A different shift for each ball, so a velocity taken from the wrong ball would show.
  for (int i = 1; i <= m.nballs; i++) m.balls[i]->x += static_cast<float>(i);
  m.updatev(1.0f);
  for (int i = 1; i <= m.nballs; i++) {
    EXPECT_EQ(m.balls[i]->vx, static_cast<float>(i)) << i;
    EXPECT_EQ(m.balls[i]->vy, 0.0f) << i;
  }
}

TEST_F(rig, BordersAreStrictRunInOrderAndReturnTheLastCode) {
  const float r = 8.0f;
  // Limits for the ball's centre, one radius inside the arena: right is 1740.8 - 8 = 1732.8.
  const float right = g.maxx - r, leftx = g.minx + r, floor = g.maxy - r, ceiling = g.miny + r;
  // A touch puts the ball back on the limit, halves both components and turns the one facing the
  // border. In the bottom-right corner (8, 8) becomes (-4, 4) at the wall, then (-2, -2) at the
  // floor, whose code 1 replaces the wall's 3.
  const bordercase cases[] = {
      {"inside", 0, 0, 3, 4, 0, 0, 3, 4, 0},
      {"exactly at the right wall", right, 0, 3, 4, right, 0, 3, 4, 0},
      {"exactly on the floor", 0, floor, 3, 4, 0, floor, 3, 4, 0},
      {"beyond the right wall", right + 5, 0, 6, 4, right, 0, -3, 2, 3},
      {"beyond the left wall", leftx - 5, 0, -6, 4, leftx, 0, 3, 2, 4},
      {"below the floor", 0, floor + 5, 6, 4, 0, floor, 3, -2, 1},
      {"above the ceiling", 0, ceiling - 5, 6, -4, 0, ceiling, 3, 2, 2},
      // both walls' tests halve each component once more
      {"bottom-right corner", right + 1, floor + 1, 8, 8, right, floor, -2, -2, 1},
      {"top-left corner", leftx - 1, ceiling - 1, -8, -8, leftx, ceiling, 2, 2, 2},
  };
  for (const bordercase& c : cases) {
    // The same ball serves every case, so all four values are set afresh.
    ball& b = ballof(1, 3);
    b.x = c.x;
    b.y = c.y;
    b.vx = c.vx;
    b.vy = c.vy;
    EXPECT_EQ(b.bordercollision(1.0f, 1.0f), c.code) << c.name;
    EXPECT_EQ(b.x, c.wantx) << c.name;
    EXPECT_EQ(b.y, c.wanty) << c.name;
    EXPECT_EQ(b.vx, c.wantvx) << c.name;
    EXPECT_EQ(b.vy, c.wantvy) << c.name;
  }
}

TEST_F(rig, TheHeadKeepsItsOwnRadiusFromTheFloor) {
  ball& head = ballof(1, headball);
  head.x = 0.0f;
  // 10 from the floor touches with the head's radius of 18, but would not with the 8 of ball 3.
  head.y = g.maxy - 10.0f;
  EXPECT_EQ(head.bordercollision(1.0f, 1.0f), 1);
  EXPECT_EQ(head.y, g.maxy - 18.0f);
}

TEST_F(rig, TheHighestNumberedBallThatTouchedSetsTheDirection) {
  man& m = fighter(1);
  // A preset value, to show that a pass without a touch leaves the direction alone.
  m.direction = downleft;
  m.bordercollision(1.0f, 1.0f);  // standing clear of every border
  EXPECT_EQ(m.direction, downleft);

  ballof(1, 5).x = g.maxx + 100.0f;   // right wall: left
  ballof(1, 20).y = g.miny - 100.0f;  // ceiling: down
  m.bordercollision(1.0f, 1.0f);
  EXPECT_EQ(m.direction, down);

  ballof(1, 20).y = 0.0f;
  ballof(1, 26).x = g.minx - 100.0f;  // left wall: right
  // Pushed out again because the previous call put it back on the limit. It is moved after ball
  // 26, yet 26 decides: the number counts, not the order of these lines.
  ballof(1, 5).x = g.maxx + 100.0f;
  m.bordercollision(1.0f, 1.0f);
  EXPECT_EQ(m.direction, right);
}
