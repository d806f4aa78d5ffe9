// What the SDL backend puts on the screen: blends, the transform of a
// picture about its handle, clipping, lines, rectangles and text. Each
// test runs three times: read from the offscreen picture the frame is
// drawn into, and read from the window's back buffer once the picture is
// put there (by a blit, and drawn as where the driver has no blit), on a
// stand-in for a driver that keeps nothing of that buffer after a swap
// (filled with magenta after every one).
#include <cmath>
#include <string>

#include "platform/platform.h"
#include "window_support.h"

using namespace platform;
using windowtest::rgba;

namespace {

struct bufferway {
  const char* name;
  bool spoilt;  // the window's buffer spoilt after each swap, read from there
  bool blit;    // the picture put there by a blit
};

// The case by its name in the test program's messages.
void PrintTo(const bufferway& way, std::ostream* out) { *out << way.name; }

class drawing : public windowtest::fixture, public ::testing::WithParamInterface<bufferway> {
 protected:
  void SetUp() override {
    windowtest::fixture::SetUp();
    sdltest::keepnothing(GetParam().spoilt);
    sdltest::useblit(GetParam().blit);
    // a swap first, so the window's buffer is spoilt before the drawing
    Flip(1);
  }
  void TearDown() override {
    sdltest::keepnothing(false);
    sdltest::useblit(true);
  }

  // The picture drawn so far, through the window when the buffer is spoilt.
  windowtest::frame readframe() {
    if (!GetParam().spoilt) return windowtest::readframe();
    int width = 0, height = 0;
    windowtest::frame f{sdltest::readdrawable(width, height)};
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    return f;
  }
};

INSTANTIATE_TEST_SUITE_P(buffer, drawing,
                         ::testing::Values(bufferway{"kept", false, true},
                                           bufferway{"spoilt", true, true},
                                           bufferway{"spoiltdrawn", true, false}),
                         [](const ::testing::TestParamInfo<bufferway>& info) {
                           return std::string(info.param.name);
                         });

void expectnear(rgba got, rgba want, int tolerance, const char* what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
  }
}

// A grey ground (100) under a white picture of a given alpha, tinted
// (200, 100, 50), drawn with each blend.
struct blendcase {
  const char* name;
  int blend;
  int picturealpha;
  float alpha;
  rgba want;
};

TEST_P(drawing, blendsmixthepicturewiththeground) {
  const blendcase cases[] = {
      {"mask keeps alpha 0.5 and up, opaque", MASKBLEND, 128, 1.0f, {200, 100, 50, 0}},
      {"mask leaves out alpha below 0.5", MASKBLEND, 127, 1.0f, {100, 100, 100, 0}},
      {"mask counts SetAlpha too", MASKBLEND, 255, 0.4f, {100, 100, 100, 0}},
      {"alpha is source over", ALPHABLEND, 255, 0.25f, {125, 100, 87, 0}},
      {"alpha of the picture and SetAlpha multiply", ALPHABLEND, 128, 0.5f, {125, 100, 87, 0}},
      {"additive adds source times alpha", ADDITIVEBLEND, 255, 0.5f, {200, 150, 125, 0}},
      {"additive is held at 255", ADDITIVEBLEND, 255, 1.0f, {255, 200, 150, 0}},
  };
  for (const blendcase& c : cases) {
    Cls();
    SetBlend(MASKBLEND);
    SetAlpha(1.0f);
    SetColor(100, 100, 100);
    DrawRect(0, 0, 200, 200);
    auto pic = windowtest::solidpicture(100, 100, {255, 255, 255, c.picturealpha});
    SetBlend(c.blend);
    SetAlpha(c.alpha);
    SetColor(200, 100, 50);
    DrawImage(pic, 50, 50);
    auto f = readframe();
    expectnear(f.at(100, 100), c.want, 2, c.name);
    expectnear(f.at(20, 20), {100, 100, 100, 0}, 0, c.name);
  }
}

// A 40 by 20 picture, red on its right half and blue on its left, handle at
// its centre, drawn at (500, 400) scaled by 2 and turned 90 degrees: its x
// axis points down the screen, so red lies below the centre, and it covers
// 40 pixels across and 80 down.
TEST_P(drawing, scaleandrotationturnthepictureaboutitshandle) {
  auto pic = windowtest::paintedpicture(40, 20, [](int x, int) -> rgba {
    return x >= 20 ? rgba{255, 0, 0, 255} : rgba{0, 0, 255, 255};
  });
  MidHandleImage(pic);
  SetBlend(ALPHABLEND);
  SetScale(2, 2);
  SetRotation(90);
  DrawImage(pic, 500, 400);
  auto f = readframe();
  EXPECT_EQ(f.litbox(), (std::array<int, 4>{480, 360, 520, 440}));
  expectnear(f.at(500, 420), {255, 0, 0, 0}, 0, "below the handle");
  expectnear(f.at(500, 380), {0, 0, 255, 0}, 0, "above the handle");

  // ATan2(dy, dx) turns the x axis onto (dx, dy): here (-1, 0), so red is left
  Cls();
  SetScale(1, 1);
  SetRotation(static_cast<float>(ATan2(0, -1)));
  DrawImage(pic, 500, 400);
  f = readframe();
  EXPECT_EQ(f.litbox(), (std::array<int, 4>{480, 390, 520, 410}));
  expectnear(f.at(490, 400), {255, 0, 0, 0}, 0, "turned half round");
}

TEST_P(drawing, scaleshrinksaboutthetopleftcornerbydefault) {
  auto pic = windowtest::solidpicture(64, 32, {255, 255, 255, 255});
  SetBlend(ALPHABLEND);
  SetScale(0.5f, 1.5f);
  DrawImage(pic, 300, 200);
  EXPECT_EQ(readframe().litbox(), (std::array<int, 4>{300, 200, 332, 248}));
}

TEST_P(drawing, viewportclipseverykindofdrawing) {
  auto pic = windowtest::solidpicture(300, 300, {255, 255, 255, 255});
  SetBlend(ALPHABLEND);
  SetViewport(100, 120, 50, 40);
  DrawImage(pic, 0, 0);
  auto f = readframe();
  EXPECT_EQ(f.litbox(), (std::array<int, 4>{100, 120, 150, 160}));

  Cls();
  DrawRect(0, 0, 1024, 768);
  DrawLine(0, 130, 1023, 130);
  f = readframe();
  EXPECT_EQ(f.litbox(), (std::array<int, 4>{100, 120, 150, 160}));

  // back to the whole screen
  Cls();
  SetViewport(0, 0, 1024, 768);
  DrawRect(0, 0, 1024, 768);
  f = readframe();
  EXPECT_EQ(f.litbox(), (std::array<int, 4>{0, 0, 1024, 768}));
}

TEST_P(drawing, linesdrawbothendpixels) {
  struct linecase {
    float x1, y1, x2, y2;
    std::array<int, 4> box;
  };
  const linecase cases[] = {
      {10, 10, 20, 10, {10, 10, 21, 11}},   // left to right
      {20, 30, 10, 30, {10, 30, 21, 31}},   // right to left
      {40, 50, 40, 70, {40, 50, 41, 71}},   // downwards
      {60, 60, 60, 60, {60, 60, 61, 61}},   // a single pixel
      {100, 100, 120, 120, {100, 100, 121, 121}},  // diagonal
  };
  SetBlend(MASKBLEND);
  for (const linecase& c : cases) {
    Cls();
    DrawLine(c.x1, c.y1, c.x2, c.y2);
    auto f = readframe();
    EXPECT_EQ(f.litbox(), c.box) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    EXPECT_TRUE(f.lit(static_cast<int>(c.x1), static_cast<int>(c.y1)));
    EXPECT_TRUE(f.lit(static_cast<int>(c.x2), static_cast<int>(c.y2)));
  }
}

TEST_P(drawing, rectanglesfillfromtheirtopleftcorner) {
  struct rectcase {
    float x, y, w, h;
  };
  // a wide one, and small squares that may go to the screen as point sprites
  const rectcase cases[] = {{30, 40, 100, 5}, {200, 300, 6, 6}, {500.5f, 300, 3, 3}, {700, 10, 1, 1}};
  SetBlend(ALPHABLEND);
  SetColor(0, 255, 0);
  for (const rectcase& c : cases) {
    Cls();
    DrawRect(c.x, c.y, c.w, c.h);
    auto f = readframe();
    int left = static_cast<int>(std::ceil(c.x - 0.5f)), top = static_cast<int>(std::ceil(c.y - 0.5f));
    EXPECT_EQ(f.litbox(), (std::array<int, 4>{left, top, left + static_cast<int>(c.w),
                                              top + static_cast<int>(c.h)}))
        << c.x << "," << c.y;
    expectnear(f.at(left, top), {0, 255, 0, 0}, 0, "inside");
  }
}

// Small unrotated squares go to the screen as point sprites; they must
// cover the same pixels, in the same colours, as quads would.
TEST_P(drawing, dotsaspointslookthesameasquads) {
  auto dot = windowtest::paintedpicture(6, 6, [](int x, int y) -> rgba {
    return {40 * x, 40 * y, 200, 255};
  }, 2);
  MidHandleImage(dot);
  auto drawdots = [&] {
    Cls();
    SetBlend(ALPHABLEND);
    for (int i = 0; i < 40; ++i) {
      float s = 0.5f + 0.1f * (i % 10);
      SetScale(s, s);
      DrawImage(dot, 20.0f + i * 23.37f, 50.0f + (i % 7) * 11.61f);
      DrawRect(20.0f + i * 23.37f, 200.0f + (i % 5) * 9.3f, 6, 6);
    }
    return readframe();
  };
  sdltest::usepoints(true);
  auto points = drawdots();
  sdltest::usepoints(false);
  auto quads = drawdots();
  sdltest::usepoints(true);
  int differing = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      rgba a = points.at(x, y), b = quads.at(x, y);
      for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > 8) {
          ++differing;
          break;
        }
      }
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_NE(points.litbox()[2], 0);
}

// Text stands with its top-left corner at the point and scales about it:
// each glyph's box is its offset from the pen and the line's top, times the scale.
TEST_P(drawing, textstandsatitstopleftcornerandscalesaboutit) {
  auto f = LoadImageFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 200, 4);
  ASSERT_TRUE(f && f->present[static_cast<int>('H')]);
  SetImageFont(f);
  SetBlend(ALPHABLEND);
  const glyph& h = f->glyphs[static_cast<int>('H')];
  for (float scale : {0.5f, 0.25f}) {
    Cls();
    SetScale(scale, scale);
    DrawText("HH", 100, 150);
    auto box = readframe().litbox();
    float left = 100 + h.left * scale, top = 150 + h.top * scale;
    float right = 100 + (h.advance + h.left + h.width) * scale, bottom = top + h.height * scale;
    EXPECT_NEAR(box[0], left, 1.5) << scale;
    EXPECT_NEAR(box[1], top, 1.5) << scale;
    EXPECT_NEAR(box[2], right, 1.5) << scale;
    EXPECT_NEAR(box[3], bottom, 1.5) << scale;
  }
  // the width measured is the width drawn, at scale 1
  Cls();
  SetScale(1, 1);
  SetColor(255, 255, 255);
  DrawText("H", 0, 0);
  auto box = readframe().litbox();
  EXPECT_LE(box[2], TextWidth("H") + 1);
  EXPECT_LE(box[3], TextHeight("H") + 1);
}

TEST_P(drawing, textistintedbycolourandalpha) {
  auto f = LoadImageFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 200, 4);
  SetImageFont(f);
  SetBlend(ALPHABLEND);
  SetColor(255, 128, 0);
  SetAlpha(0.5f);
  DrawText("I", 100, 100);
  const glyph& i = f->glyphs[static_cast<int>('I')];
  // the middle of the stem is fully covered
  auto c = readframe().at(100 + i.left + i.width / 2, 100 + i.top + i.height / 2);
  expectnear(c, {128, 64, 0, 0}, 2, "stem");
}

// A frame presented again without drawing (the pause) is the frame drawn
// last, pixel for pixel, however the window's buffer was left by the swaps.
TEST_P(drawing, presentingagainwithoutdrawingkeepstheframe) {
  auto pic = windowtest::paintedpicture(64, 48, [](int x, int y) -> rgba {
    return {4 * x, 5 * y, 128, 255};
  });
  SetBlend(ALPHABLEND);
  SetColor(0, 0, 255);
  DrawRect(0, 0, 1024, 768);
  SetColor(255, 255, 255);
  SetScale(3, 3);
  DrawImage(pic, 400, 300);
  auto drawn = readframe();
  Flip(1);
  Flip(1);
  auto kept = readframe();
  EXPECT_TRUE(drawn.pixels == kept.pixels);
  expectnear(kept.at(10, 10), {0, 0, 255, 0}, 0, "the ground");
  expectnear(kept.at(400 + 3 * 10, 300 + 3 * 20), {40, 100, 128, 0}, 0, "the picture");
}

// A picture of size 0 (one that failed to load) draws nothing.
TEST_P(drawing, anemptypicturedrawsnothing) {
  auto empty = std::make_shared<image>();
  SetBlend(ALPHABLEND);
  DrawImage(empty, 100, 100);
  EXPECT_EQ(readframe().litbox(), (std::array<int, 4>{0, 0, 0, 0}));
}

// Pictures share atlas pages; far scaled down, a picture's mip levels must
// not take colour from its neighbours.
TEST_P(drawing, mipmapsinanatlasdonotbleed) {
  auto red = windowtest::solidpicture(256, 256, {255, 0, 0, 255}, 6);
  auto green = windowtest::solidpicture(256, 256, {0, 255, 0, 255}, 6);
  SetBlend(ALPHABLEND);
  DrawImage(green, 600, 0);
  SetScale(1.0f / 24, 1.0f / 24);
  DrawImage(red, 100.3f, 100.7f);
  auto f = readframe();
  for (int y = 101; y < 110; ++y) {
    for (int x = 101; x < 110; ++x) {
      rgba c = f.at(x, y);
      EXPECT_EQ(c[1], 0) << x << "," << y;
      EXPECT_NEAR(c[0], 255, 1) << x << "," << y;
    }
  }
}

}  // namespace
