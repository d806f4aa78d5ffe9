// Drawing a fighter, read back from the headless backend's recorded frame:
// the back-to-front order, the pictures, positions, scales and rotations,
// the wristbands, the hit tint, the fade-in, the strong fighter's squares,
// a fighter that is out, and the drawing state left behind.
#include <cmath>
#include <string>
#include <vector>

#include "fighters/rig.h"
#include "platform/platform.h"
#include "shell/helpers.h"

namespace {

using platform::drawrecord;

// Equality over all three channels lets a colour be checked in one EXPECT_EQ, and the stream
// operator below makes a failure print the triple.
struct rgb {
  int r, g, b;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

rgb colourof(const drawrecord& d) { return {d.state.r, d.state.g, d.state.b}; }

std::ostream& operator<<(std::ostream& out, const rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace

class drawing : public rig {
 protected:
  // The zoom is not 1 and both camera offsets are nonzero, so a position that ignores either comes
  // out wrong. The factor 0.5 in the expected scales of the tests below is this zoom.
  drawing() {
    g.zoom = 0.5f;
    g.zoomx = 40.0f;
    g.zoomy = -30.0f;
  }

  // g.zoom is read at the moment of the call, so a test that changes it first gets its draws at
  // the new zoom.
  std::vector<drawrecord> draw(int n, float alpha = 1.0f) {
    return drawn([&] { fighter(n).drawplayer(alpha, g.zoom); });
  }

  // The screen point the camera puts a world point at.
  float sx(float x) const { return zoomarizex(x, g.zoomx, g.zoom); }
  float sy(float y) const { return zoomarizey(y, g.zoomy, g.zoom); }

  // The draw of joint j, found by its place in the draw order.
  drawrecord jointdraw(const std::vector<drawrecord>& draws, int j) {
    // Entry 51 is drawn first and entry 1 last, so entry i is record 51 - i: entry 50 is draws[1].
    // A positive entry is a ball and any other is the joint of the negated number, which makes 0
    // joint 0. This holds only while every entry yields a record, so it cannot be used for a
    // fighter that is out or for a strong one without its bar picture.
    for (int i = 51, k = 0; i >= 1; i--, k++) {
      if (draworder[i] <= 0 && -draworder[i] == j) return draws.at(static_cast<std::size_t>(k));
    }
    return draws.at(0);
  }
  drawrecord balldraw(const std::vector<drawrecord>& draws, int number) {
    for (int i = 51, k = 0; i >= 1; i--, k++) {
      if (draworder[i] == number) return draws.at(static_cast<std::size_t>(k));
    }
    // A number that is not in the order yields the first record, and at() throws if nothing was
    // drawn at all.
    return draws.at(0);
  }
};

TEST_F(drawing, BallsAndJointsAreDrawnBackToFrontInTheDrawOrder) {
  const std::vector<drawrecord> draws = draw(1);
  // 26 balls and 25 joints. This has to stop the test on failure, because the loop below indexes
  // the records unchecked.
  ASSERT_EQ(draws.size(), 51u);
  man& m = fighter(1);
  for (int i = 51, k = 0; i >= 1; i--, k++) {
    const drawrecord& d = draws[static_cast<std::size_t>(k)];
    const int v = draworder[i];
    float wantx, wanty;
    std::string picture;
    if (v > 0) {
      wantx = sx(m.balls[v]->x);
      wanty = sy(m.balls[v]->y);
      picture = v == headball ? "head" : "ball";
    } else {
      // A joint names its two end balls, and its picture is centred midway between them on the
      // screen.
      const ball& a = *m.balls[m.joints[-v][0]];
      const ball& b = *m.balls[m.joints[-v][1]];
      wantx = (sx(a.x) + sx(b.x)) / 2.0f;
      wanty = (sy(a.y) + sy(b.y)) / 2.0f;
      picture = "quad";
    }
    EXPECT_EQ(d.path, picture) << "entry " << i;
    EXPECT_FLOAT_EQ(d.x, wantx) << "entry " << i;
    EXPECT_FLOAT_EQ(d.y, wanty) << "entry " << i;
  }
  // the back: joints 19, 15, 10, 5, 4 and the hip; the front: balls 2, 1, 25 and joint 23
  const float hipx = sx(m.balls[hipball]->x);
  // The loop above takes its expectations from draworder itself, so it would follow a change to
  // that table. These fixed places pin the table's contents: records 5, 49 and 50 are entries 46,
  // 2 and 1.
  EXPECT_EQ(draws[5].path, "ball");
  EXPECT_FLOAT_EQ(draws[5].x, hipx);
  EXPECT_FLOAT_EQ(draws[49].x, sx(m.balls[25]->x));
  EXPECT_FLOAT_EQ(draws[50].x, (sx(m.balls[1]->x) + sx(m.balls[25]->x)) / 2.0f);
}

TEST_F(drawing, BallsAndJointsAreScaledAndTurnedToTheirSize) {
  man& m = fighter(1);
  // lay joint 15 (14-17) along (3, 4) * 4 and the head straight above the neck
  ballof(1, 17).x = ballof(1, chestball).x + 12.0f;
  ballof(1, 17).y = ballof(1, chestball).y + 16.0f;
  const std::vector<drawrecord> draws = draw(1);
  const drawrecord joint = jointdraw(draws, 15);
  // The offsets 12 and 16 give a length of 20, which is 10 pixels at zoom 0.5, divided by the
  // bar's width of 280. The height comes from jointwidth in the same way, over 70.
  EXPECT_FLOAT_EQ(joint.state.scalex, 20.0f * 0.5f * (1.0f / 280.0f));
  EXPECT_FLOAT_EQ(joint.state.scaley, m.jointwidth * 0.5f * (1.0f / 70.0f));
  EXPECT_FLOAT_EQ(joint.state.rotation, static_cast<float>(platform::ATan2(16.0, 12.0)));
  const drawrecord knee = balldraw(draws, 3);
  // A ball is scaled by its diameter: 16 units at zoom 0.5 are 8 pixels of a 300 pixel picture.
  // The head follows the same rule with radius 18, giving 18 / 300.
  EXPECT_FLOAT_EQ(knee.state.scalex, 2.0f * 8.0f * 0.5f / 300.0f);
  EXPECT_FLOAT_EQ(knee.state.scaley, 2.0f * 8.0f * 0.5f / 300.0f);
  EXPECT_EQ(knee.state.rotation, 0.0f);
  const drawrecord head = balldraw(draws, headball);
  EXPECT_FLOAT_EQ(head.state.scalex, 2.0f * 18.0f * 0.5f / 300.0f);
  EXPECT_NEAR(head.state.rotation, 0.0f, 1e-4f);  // -90 + 90
}

// The rotation is the angle from neck to head plus 90, with y growing downward. A head to the left
// is at 180, so it is drawn at 270: the sum is not wrapped to a negative angle.
TEST_F(drawing, TheHeadFacesAwayFromTheNeck) {
  struct headcase {
    float dx, dy;  // head relative to neck
    float rotation;
  } cases[] = {{0, -16, 0}, {16, 0, 90}, {0, 16, 180}, {-16, 0, 270}};
  for (const headcase& c : cases) {
    ballof(1, headball).x = ballof(1, neckball).x + c.dx;
    ballof(1, headball).y = ballof(1, neckball).y + c.dy;
    const drawrecord head = balldraw(draw(1), headball);
    EXPECT_NEAR(head.state.rotation, c.rotation, 1e-4f) << c.dx << ", " << c.dy;
  }
}

// Joints 18 and 22 blend from the body colour to a full tint by the share of energy lost, and
// fractions are dropped. At 5 of 20 the share is 0.75: red is 175 + 80 * 0.75 = 235, and the
// others are 175 * 0.25 = 43.75, hence 43. A strong fighter's tint is yellow instead of red.
TEST_F(drawing, WristbandsShiftTowardRedAsEnergyFalls) {
  struct bandcase {
    float energy;
    int strong;
    rgb band;
  } cases[] = {
      {20.0f, 0, {175, 175, 175}}, {10.0f, 0, {215, 87, 87}}, {0.0f, 0, {255, 0, 0}},
      {0.0f, 1, {255, 255, 0}},    {5.0f, 0, {235, 43, 43}},
  };
  for (const bandcase& c : cases) {
    man& m = fighter(1);
    m.strong = c.strong;
    m.maxenergy = 20.0f;
    m.energy = c.energy;
    // The channels sit at indices 1 to 3, so the leading 0 is only a filler.
    m.color = {0, 175, 175, 175};
    const std::vector<drawrecord> draws = draw(1);
    EXPECT_EQ(colourof(jointdraw(draws, 18)), c.band) << c.energy;
    EXPECT_EQ(colourof(jointdraw(draws, 22)), c.band) << c.energy;
    // Other joints must keep the body colour, so the band colour may not carry over into them.
    for (int j : {0, 17, 19, 23}) {
      EXPECT_EQ(colourof(jointdraw(draws, j)), (rgb{175, 175, 175})) << c.energy << " joint " << j;
    }
  }
}

// The tint grows with the ball's red count and is full at 60. Its end colour is 222, 0, 0, not the
// wristbands' 255, 0, 0. At 30 the colour is halfway, 198.5 and 87.5, expected as 199 and 88. The
// counts 1 and 59 check the rounding next to both ends.
TEST_F(drawing, StruckBallsGlowTowardTheTint) {
  struct tintcase {
    int red;
    int strong;
    rgb colour;
  } cases[] = {
      {0, 0, {175, 175, 175}}, {30, 0, {199, 88, 88}}, {60, 0, {222, 0, 0}},
      {60, 1, {255, 255, 0}},  {1, 0, {176, 173, 173}}, {59, 0, {221, 3, 3}},
  };
  for (const tintcase& c : cases) {
    man& m = fighter(1);
    m.strong = c.strong;
    m.color = {0, 175, 175, 175};
    ballof(1, 3).red = c.red;
    const std::vector<drawrecord> draws = draw(1);
    EXPECT_EQ(colourof(balldraw(draws, 3)), c.colour) << c.red << " strong " << c.strong;
    // The glow belongs to a single ball, so a neighbour with no count stays in the body colour.
    EXPECT_EQ(colourof(balldraw(draws, 4)), (rgb{175, 175, 175}));
  }
}

TEST_F(drawing, TheFighterFadesInAndLeavesTheStateAsItFoundIt) {
  struct fadecase {
    float alpha;  // ticks / 120
    float drawn;
  } cases[] = {{0.0f, 0.0f}, {60.0f / 120.0f, 0.5f}, {1.0f, 1.0f}, {300.0f / 120.0f, 1.0f}};
  for (const fadecase& c : cases) {
    const std::vector<drawrecord> draws = draw(1, c.alpha);
    for (const drawrecord& d : draws) ASSERT_EQ(d.state.alpha, c.drawn) << c.alpha;
    // Alpha, scale and rotation must be neutral again after every fade value, or they would leak
    // into whatever is drawn next. The colour is not restored: it stays as the last draw set it.
    const platform::drawstate& now = platform::currentdrawing();
    EXPECT_EQ(now.alpha, 1.0f);
    EXPECT_EQ(now.scalex, 1.0f);
    EXPECT_EQ(now.scaley, 1.0f);
    EXPECT_EQ(now.rotation, 0.0f);
    // the walk ends with joint 23 in the body colour
    EXPECT_EQ((rgb{now.r, now.g, now.b}), (rgb{175, 175, 175}));
  }
}

TEST_F(drawing, AFighterThatIsOutIsDrawnWithoutJoints) {
  man& m = fighter(1);
  m.dead = 1;
  m.energy = 0.0f;
  ballof(1, 20).red = 60;
  const std::vector<drawrecord> draws = draw(1, 0.5f);
  // Only the 26 balls remain, so records no longer line up with the draw order and balldraw cannot
  // find the fist. It is found by its colour below, and the count of 1 also shows that no other
  // ball is tinted.
  ASSERT_EQ(draws.size(), 26u);
  for (const drawrecord& d : draws) {
    EXPECT_NE(d.path, "quad");
    EXPECT_EQ(d.state.alpha, 0.5f);
  }
  // still tinted by the hit glow; the walk ends with ball 25, so white
  int fist = 0;
  for (const drawrecord& d : draws) fist += colourof(d) == rgb{222, 0, 0};
  EXPECT_EQ(fist, 1);
  const platform::drawstate& now = platform::currentdrawing();
  EXPECT_EQ((rgb{now.r, now.g, now.b}), (rgb{255, 255, 255}));
}

TEST_F(drawing, AStrongFightersHeadFistsAndFeetAreSquaresAlongTheirLimb) {
  man& m = fighter(2);
  m.strong = 1;
  m.color = {0, 70, 70, 90};
  ballof(2, headball).x = ballof(2, neckball).x + 16.0f;  // head to the right of the neck
  ballof(2, headball).y = ballof(2, neckball).y;
  const std::vector<drawrecord> draws = draw(2);
  ASSERT_EQ(draws.size(), 51u);
  int squares = 0, heads = 0;
  for (const drawrecord& d : draws) {
    heads += d.path == "head";
    squares += d.path == "quad";
  }
  EXPECT_EQ(heads, 0);
  // The 25 joints plus the five balls listed below, which include the head.
  EXPECT_EQ(squares, 25 + 5);
  for (int number : {16, 20, 24, 25, 26}) {
    const drawrecord d = balldraw(draws, number);
    const float side = 2.0f * 0.886f * ballof(2, number).radius;
    EXPECT_EQ(d.path, "quad") << number;
    // The bar is four times as wide as it is high, so a square needs a vertical scale four times
    // the horizontal one. For a radius of 8 the side is 14.176, or 7.088 pixels here: 7.088 / 280
    // across and 7.088 / 70 down.
    EXPECT_FLOAT_EQ(d.state.scalex, side * 0.5f / 280.0f) << number;
    EXPECT_FLOAT_EQ(d.state.scaley, side * 0.5f / 70.0f) << number;
    EXPECT_FLOAT_EQ(d.x, sx(ballof(2, number).x)) << number;
    EXPECT_EQ(colourof(d), (rgb{70, 70, 90})) << number;
  }
  // A square head takes the plain angle from the neck, without the 90 added for the round head
  // picture, so a head to the right is at 0 rather than 90.
  EXPECT_NEAR(balldraw(draws, headball).state.rotation, 0.0f, 1e-4f);  // along the neck
  const ball& fist = ballof(2, 20);
  const ball& forearm = ballof(2, 19);
  EXPECT_FLOAT_EQ(balldraw(draws, 20).state.rotation,
                  static_cast<float>(platform::ATan2(fist.y - forearm.y, fist.x - forearm.x)));
  EXPECT_EQ(balldraw(draws, 3).path, "ball");
}

// On the screen a square is side * zoom pixels wide and as many high, with
// the game's own bar picture and with bars of other heights; the joints
// keep their factors. A bar that failed to load draws no squares and no
// joints, only the balls.
TEST_F(drawing, AStrongFightersSquaresAreAsHighAsTheyAreWide) {
  platform::picture gamebar = platform::LoadImage(std::string(QF_GAME_DIR) + "/images/quad280.png", -1);
  platform::MidHandleImage(gamebar);
  // The expected joint factors 1 / 280 and 1 / 70 rest on this size, so the real file is checked
  // before it is used.
  ASSERT_EQ(platform::ImageWidth(gamebar), 280);
  ASSERT_EQ(platform::ImageHeight(gamebar), 70);
  struct barcase {
    const char* name;
    platform::picture bar;
  } cases[] = {
      {"the game's bar", gamebar},
      {"280 by 280", picture("quad", 280, 280)},
      {"280 by 35", picture("quad", 280, 35)},
      {"280 by 97", picture("quad", 280, 97)},
  };
  for (const barcase& c : cases) {
    SCOPED_TRACE(c.name);
    g.quadimage = c.bar;
    man& m = fighter(2);
    m.strong = 1;
    for (float zoom : {0.5f, 1.3f}) {
      g.zoom = zoom;
      const std::vector<drawrecord> draws = draw(2);
      ASSERT_EQ(draws.size(), 51u);
      for (int number : {16, 20, 24, 25, 26}) {
        const drawrecord d = balldraw(draws, number);
        const float side = 2.0f * 0.886f * ballof(2, number).radius * zoom;
        EXPECT_EQ(d.path, c.bar->path) << number;
        // Picture size times scale is the size in pixels, which must equal the side whatever the
        // bar's shape. With a bar 35 high the vertical scale has to be double that for 70. Here
        // side already includes the zoom.
        EXPECT_FLOAT_EQ(static_cast<float>(d.width) * d.state.scalex, side) << number << " at zoom " << zoom;
        EXPECT_FLOAT_EQ(static_cast<float>(d.height) * d.state.scaley, side) << number << " at zoom " << zoom;
      }
      const drawrecord joint = jointdraw(draws, 15);
      EXPECT_FLOAT_EQ(joint.state.scaley, m.jointwidth * zoom * (1.0f / 70.0f));
    }
  }

  g.quadimage = platform::LoadImage(std::string(QF_GAME_DIR) + "/images/missing.png", -1);
  fighter(2).strong = 1;
  const std::vector<drawrecord> draws = draw(2);
  // The five balls that would be squares are left out rather than drawn round, which leaves 21.
  EXPECT_EQ(draws.size(), 26u - 5u);
  for (const drawrecord& d : draws) EXPECT_TRUE(d.path == "ball") << d.path;
  EXPECT_EQ(platform::currentdrawing().scaley, 1.0f);
}

TEST_F(drawing, AJointOfZeroLengthHasNoLengthAndNoRotation) {
  ballof(1, 26).x = ballof(1, 11).x;
  ballof(1, 26).y = ballof(1, 11).y;
  // Ball 26 now lies on ball 11, the other end of joint 24. The joint is still recorded, with its
  // width reduced to 0 and its thickness kept, so the lookup by draw order still works.
  const drawrecord foot = jointdraw(draw(1), 24);
  EXPECT_EQ(foot.state.scalex, 0.0f);
  EXPECT_EQ(foot.state.rotation, 0.0f);
  EXPECT_GT(foot.state.scaley, 0.0f);
}
