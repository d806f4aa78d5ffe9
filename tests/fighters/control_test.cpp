// Keyboard control: each held key pushes the head by 3 * speed * the float
// of one third, added in double precision, unless the head already moves at
// twice the speed that way; right before left, down before up.
#include <vector>

#include "fighters/rig.h"
#include "platform/platform.h"

namespace {

using namespace platform;

// The push added in double precision and stored back as a float.
float pushed(float v, int speed, int sense) {
  return static_cast<float>(v + sense * 3.0 * speed * static_cast<double>(0.33333334f));
}

struct keycase {
  const char* name;
  std::vector<int> keys;
  float vx, vy;
  float wantvx, wantvy;
};

}  // namespace

TEST_F(rig, ArrowKeysPushTheHeadOfFighterOneAgainstTheirCaps) {
  g.playerspeed = 4;
  const keycase cases[] = {
      {"no key", {}, 7.9f, -3.0f, 7.9f, -3.0f},
      {"right below the cap", {KEY_RIGHT}, 7.9f, 0.0f, pushed(7.9f, 4, 1), 0.0f},
      {"right at the cap", {KEY_RIGHT}, 8.0f, 0.0f, 8.0f, 0.0f},
      {"left at the cap", {KEY_LEFT}, -8.0f, 0.0f, -8.0f, 0.0f},
      {"left below the cap", {KEY_LEFT}, -7.5f, 0.0f, -11.5f, 0.0f},
      {"right then left", {KEY_RIGHT, KEY_LEFT}, 8.0f, 0.0f, 4.0f, 0.0f},
      {"down below the cap", {KEY_DOWN}, 0.0f, 7.9f, 0.0f, pushed(7.9f, 4, 1)},
      {"up at the cap", {KEY_UP}, 0.0f, -8.0f, 0.0f, -8.0f},
      {"up below the cap", {KEY_UP}, 0.0f, -7.9f, 0.0f, pushed(-7.9f, 4, -1)},
      {"up and right", {KEY_UP, KEY_RIGHT}, 1.0f, 1.0f, pushed(1.0f, 4, 1), pushed(1.0f, 4, -1)},
      {"down then up", {KEY_DOWN, KEY_UP}, 0.0f, 0.0f, 0.0f, pushed(pushed(0.0f, 4, 1), 4, -1)},
  };
  for (const keycase& c : cases) {
    keyboard::reset();
    for (int key : c.keys) keyboard::press(key);
    ball& head = ballof(1, headball);
    head.vx = c.vx;
    head.vy = c.vy;
    g.moveplayer1();
    EXPECT_EQ(head.vx, c.wantvx) << c.name;
    EXPECT_EQ(head.vy, c.wantvy) << c.name;
  }
}

TEST_F(rig, ThePushIsAddedInDoublePrecision) {
  // 7.9 + 4.00000012 rounds up from double and down from float arithmetic.
  g.playerspeed = 4;
  keyboard::press(KEY_RIGHT);
  ballof(1, headball).vx = 7.9f;
  g.moveplayer1();
  EXPECT_EQ(ballof(1, headball).vx, 11.900000572204590f);
  EXPECT_NE(ballof(1, headball).vx, 7.9f + 3.0f * 4.0f * 0.33333334f);
}

TEST_F(rig, WasdSteersFighterTwoAndOnlyItsHead) {
  g.playerspeed = 3;
  for (int key : {KEY_D, KEY_S}) keyboard::press(key);
  for (int key : {KEY_RIGHT, KEY_DOWN}) keyboard::press(key);  // fighter 1's keys: not for 2
  const float neckvx = ballof(2, neckball).vx;
  g.moveplayer2();
  EXPECT_EQ(ballof(2, headball).vx, pushed(0.0f, 3, 1));
  EXPECT_EQ(ballof(2, headball).vy, pushed(0.0f, 3, 1));
  EXPECT_EQ(ballof(2, neckball).vx, neckvx);
  EXPECT_EQ(ballof(1, headball).vx, 0.0f);

  keyboard::reset();
  keyboard::press(KEY_A);
  keyboard::press(KEY_W);
  g.moveplayer2();
  EXPECT_EQ(ballof(2, headball).vx, pushed(pushed(0.0f, 3, 1), 3, -1));
  EXPECT_EQ(ballof(2, headball).vy, pushed(pushed(0.0f, 3, 1), 3, -1));
}
