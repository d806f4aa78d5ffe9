// How many GL draw calls a frame costs: one per run of the same kind,
// texture and blend, a new one on a viewport change, and at most 16 for a
// frame that mixes them all as a round does.
#include "platform/platform.h"
#include "window_support.h"

using namespace platform;

namespace {

class batches : public windowtest::fixture {};

// Pictures share an atlas page with the white texel of lines and
// rectangles, so a whole fighter is one draw call; the long run of a
// burst's dots after it is a second one, of point sprites.
TEST_F(batches, picturesandshapesofoneblendshareadrawcall) {
  auto ball = windowtest::solidpicture(28, 28, {255, 255, 255, 255}, 7);
  auto bar = windowtest::solidpicture(28, 8, {255, 255, 255, 255}, 7);
  auto head = windowtest::solidpicture(40, 40, {255, 255, 255, 255}, 7);
  MidHandleImage(ball);
  MidHandleImage(bar);
  MidHandleImage(head);
  auto fighter = [&] {
    SetBlend(ALPHABLEND);
    for (int i = 0; i < 25; ++i) {
      SetRotation(i * 14.0f);
      SetScale(1.2f, 0.8f);
      DrawImage(bar, 105 + i * 10, 210);
      SetRotation(0);
      SetScale(0.5f, 0.5f);
      DrawImage(ball, 100 + i * 10, 200);
      SetScale(1, 1);
      DrawRect(100 + i * 10, 300, 4, 4);
      DrawLine(100, 400 + i, 300, 400 + i);
    }
    DrawImage(head, 300, 150);
  };
  fighter();
  Flip(1);
  EXPECT_EQ(lastframedrawcalls(), 1);

  fighter();
  for (int i = 0; i < 200; ++i) DrawRect(100 + i * 3, 500, 6, 6);
  Flip(1);
  EXPECT_EQ(lastframedrawcalls(), 2);

  sdltest::usepoints(false);
  fighter();
  for (int i = 0; i < 200; ++i) DrawRect(100 + i * 3, 500, 6, 6);
  Flip(1);
  sdltest::usepoints(true);
  EXPECT_EQ(lastframedrawcalls(), 1);
}

TEST_F(batches, blendchangesandviewportchangesopennewdrawcalls) {
  auto dot = windowtest::solidpicture(6, 6, {255, 255, 255, 255}, 7);
  // blend only matters when something is drawn with it
  SetBlend(ALPHABLEND);
  DrawRect(0, 0, 100, 100);
  SetBlend(ADDITIVEBLEND);
  SetBlend(ALPHABLEND);
  DrawRect(0, 0, 100, 100);
  SetBlend(ADDITIVEBLEND);
  DrawRect(0, 0, 100, 100);
  SetViewport(0, 0, 50, 50);
  DrawRect(0, 0, 100, 100);
  SetViewport(0, 0, 1024, 768);
  DrawRect(0, 0, 100, 100);
  Flip(1);
  EXPECT_EQ(lastframedrawcalls(), 4);
  Flip(1);
  EXPECT_EQ(lastframedrawcalls(), 0);
}

// A frame as a round draws it: the wall in four strips under the mask
// blend, the grid, the fighters, announcements, blood and sparks.
TEST_F(batches, aroundframestayswithinsixteendrawcalls) {
  auto wall = windowtest::paintedpicture(800, 600, [](int x, int y) -> windowtest::rgba {
    return {x % 256, y % 256, 128, (x / 40 + y / 40) % 2 ? 255 : 0};
  }, 7);
  auto ball = windowtest::solidpicture(64, 64, {200, 200, 200, 255}, 7);
  auto spark = windowtest::solidpicture(8, 8, {255, 255, 100, 255}, 7);
  auto blood = windowtest::solidpicture(8, 8, {200, 0, 0, 255}, 7);
  MidHandleImage(ball);
  MidHandleImage(blood);
  auto f = LoadImageFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 200, 4);
  SetImageFont(f);
  for (int frame = 0; frame < 2; ++frame) {
    Cls();
    SetBlend(MASKBLEND);
    const int strips[4][4] = {{0, 600, 1024, 168}, {900, 0, 124, 768}, {0, 0, 1024, 40}, {0, 0, 60, 768}};
    for (const auto& s : strips) {
      SetViewport(s[0], s[1], s[2], s[3]);
      SetScale(0.25f, 0.25f);
      for (int i = 0; i < 10; ++i) DrawImage(wall, s[0] + (i % 5) * 200.0f, s[1] + (i / 5) * 150.0f);
    }
    SetViewport(0, 0, 1024, 768);
    SetScale(1, 1);
    for (int i = 0; i < 40; ++i) {
      SetColor(i * 6, 40, 40);
      DrawLine(60, 40 + i * 14, 900, 40 + i * 14);
    }
    SetBlend(ALPHABLEND);
    SetColor(255, 255, 255);
    for (int i = 0; i < 300; ++i) {
      SetRotation(i * 7.0f);
      SetScale(0.3f + (i % 4) * 0.1f, 0.3f);
      DrawImage(ball, 100 + (i % 30) * 25.0f, 100 + (i / 30) * 40.0f);
    }
    SetRotation(0);
    SetScale(0.2f, 0.2f);
    for (int i = 0; i < 10; ++i) DrawText("COMBO", 100, 50 + i * 60.0f);
    for (int burst = 0; burst < 10; ++burst) {
      SetBlend(ALPHABLEND);
      for (int i = 0; i < 150; ++i) {
        SetScale(0.75f, 0.75f);
        DrawImage(blood, 200 + i * 3.0f, 300 + burst * 20.0f);
      }
      SetBlend(ALPHABLEND);
    }
    for (int burst = 0; burst < 10; ++burst) {
      SetBlend(ADDITIVEBLEND);
      SetScale(0.75f, 0.75f);
      for (int i = 0; i < 150; ++i) DrawImage(spark, 200 + i * 3.0f, 500 + burst * 20.0f);
      SetBlend(ALPHABLEND);
    }
    SetScale(1, 1);
    Flip(1);
    EXPECT_GT(lastframedrawcalls(), 0);
    EXPECT_LE(lastframedrawcalls(), 16) << "frame " << frame;
  }
}

}  // namespace
