// The fighter, burst and splash pictures: the sizes their drawing scales
// by, balls that fill their square, light greys that take the fighter's
// tint, a head that shows which way it faces, and the same pixels through
// the platform's loader as in the file.
#include <gtest/gtest.h>

#include <string>

#include "assets/assetfiles.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using assetfiles::casename;
using assetfiles::gamepath;
using assetfiles::pixels;
using assetfiles::readpng;

struct picturecase {
  const char* file;
  int width, height;
  bool keepsalpha;  // masked loading changes no pixel: no opaque pure black
};

void PrintTo(const picturecase& c, std::ostream* out) { *out << c.file; }

class picturefile : public ::testing::TestWithParam<picturecase> {};

TEST_P(picturefile, decodesatitssizethroughlibpngandtheplatform) {
  const picturecase& c = GetParam();
  pixels file = readpng(gamepath(c.file));
  ASSERT_EQ(file.width, c.width);
  ASSERT_EQ(file.height, c.height);

  platform::useheadless();
  platform::picture pic = platform::LoadImage(gamepath(c.file), 7);
  ASSERT_EQ(platform::ImageWidth(pic), c.width);
  ASSERT_EQ(platform::ImageHeight(pic), c.height);
  ASSERT_EQ(pic->rgba.size(), file.rgba.size());
  if (!c.keepsalpha) return;
  int changed = 0;
  for (std::size_t i = 3; i < file.rgba.size(); i += 4) changed += pic->rgba[i] != file.rgba[i];
  EXPECT_EQ(changed, 0) << "masked loading made pixels transparent";
}

INSTANTIATE_TEST_SUITE_P(pictures, picturefile,
                         ::testing::Values(picturecase{"images/ballimage280.png", 300, 300, true},
                                           picturecase{"images/headimage.png", 300, 300, true},
                                           picturecase{"images/quad280.png", 280, 70, true},
                                           picturecase{"images/bloodimage.png", 300, 300, true},
                                           picturecase{"images/spark.png", 12, 12, true},
                                           picturecase{"images/205275.png", 205, 275, false}),
                         [](const auto& info) { return casename(info.param.file); });

// Share of pixels at least half covered.
double opaqueshare(const pixels& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += p.alpha(x, y) >= 128;
  return static_cast<double>(n) / (p.width * p.height);
}

class ballpicture : public ::testing::TestWithParam<const char*> {};

TEST_P(ballpicture, discfillsthesquareandtouchesallfoursides) {
  pixels p = readpng(gamepath(GetParam()));
  ASSERT_EQ(p.width, 300);
  EXPECT_NEAR(opaqueshare(p), 3.14159265 / 4, 0.01);
  EXPECT_EQ(p.alpha(150, 150), 255);
  for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 299}, {299, 299}}) EXPECT_EQ(p.alpha(x, y), 0) << x << "," << y;
  for (auto [x, y] : {std::pair{150, 0}, {0, 150}, {299, 150}, {150, 299}}) EXPECT_GE(p.alpha(x, y), 200) << x << "," << y;
}

TEST_P(ballpicture, greysthatstaylightundertheirtint) {
  pixels p = readpng(gamepath(GetParam()));
  ASSERT_GT(p.width, 0);
  double sum = 0;
  int n = 0, coloured = 0;
  float brightest = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (p.alpha(x, y) < 128) continue;
      const std::uint8_t* c = p.at(x, y);
      coloured += c[0] != c[1] || c[1] != c[2];
      sum += p.luminance(x, y);
      brightest = std::max(brightest, p.luminance(x, y));
      ++n;
    }
  EXPECT_EQ(coloured, 0);
  EXPECT_GE(sum / n, 130.0);
  EXPECT_GE(brightest, 250.0f) << "a white highlight";
}

INSTANTIATE_TEST_SUITE_P(pictures, ballpicture, ::testing::Values("images/ballimage280.png", "images/headimage.png"),
                         [](const auto& info) { return casename(info.param); });

// Dark pixels of the disc: count and mean row.
std::pair<int, double> darkpixels(const pixels& p) {
  int n = 0;
  double rows = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.alpha(x, y) >= 128 && p.luminance(x, y) < 70) {
        ++n;
        rows += y;
      }
  return {n, n ? rows / n : 0.0};
}

TEST(headpicture, darkvisorliesontheupperside) {
  // drawn turned so its top points away from the neck: the visor marks the face
  auto [n, row] = darkpixels(readpng(gamepath("images/headimage.png")));
  EXPECT_GE(n, 300 * 300 * 0.05);
  EXPECT_LT(row, 150.0);
  // the plain ball has no such band
  EXPECT_EQ(darkpixels(readpng(gamepath("images/ballimage280.png"))).first, 0);
}

TEST(barpicture, roundedbarfillingitslengthandheight) {
  pixels p = readpng(gamepath("images/quad280.png"));
  ASSERT_EQ(p.width, 280);
  ASSERT_EQ(p.height, 70);
  for (int x = 35; x < 245; ++x) {
    ASSERT_EQ(p.alpha(x, 35), 255) << x;
    ASSERT_GE(p.alpha(x, 0), 128) << x;
    ASSERT_GE(p.alpha(x, 69), 128) << x;
  }
  // round ends: the corners are clear, the ends' middles covered
  for (auto [x, y] : {std::pair{0, 0}, {279, 0}, {0, 69}, {279, 69}}) EXPECT_EQ(p.alpha(x, y), 0);
  EXPECT_GE(p.alpha(0, 35), 128);
  EXPECT_GE(p.alpha(279, 35), 128);
  // lit from above: the highlight runs along the upper half, and the bar is light
  int brightest = 0;
  for (int y = 1; y < 70; ++y)
    if (p.luminance(140, y) > p.luminance(140, brightest)) brightest = y;
  EXPECT_LT(brightest, 35);
  EXPECT_GE(p.luminance(140, 35), 150.0f);
}

TEST(sparkpicture, softwhitedotfadingtoitsborder) {
  pixels p = readpng(gamepath("images/spark.png"));
  ASSERT_EQ(p.width, p.height);
  ASSERT_GE(p.width, 8);
  ASSERT_LE(p.width, 12);
  int c = p.width / 2;
  EXPECT_GE(p.alpha(c, c), 200);
  for (auto [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.width - 1}, {p.width - 1, p.width - 1}})
    EXPECT_LE(p.alpha(x, y), 10);
  // alpha falls from the middle outward along the middle row
  for (int x = c; x + 1 < p.width; ++x) EXPECT_GE(p.alpha(x, c), p.alpha(x + 1, c)) << x;
  // white where it shows, so the burst's colour tints it whole
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (p.alpha(x, y) > 0) {
        EXPECT_GE(p.luminance(x, y), 200.0f) << x << "," << y;
      }
    }
}

TEST(bloodpicture, lightdropcentredonitspicture) {
  pixels p = readpng(gamepath("images/bloodimage.png"));
  ASSERT_EQ(p.width, 300);
  ASSERT_EQ(p.height, 300);
  EXPECT_EQ(p.alpha(150, 150), 255);
  EXPECT_EQ(p.alpha(0, 0), 0);
  EXPECT_EQ(p.alpha(299, 299), 0);
  double share = opaqueshare(p);
  EXPECT_GT(share, 0.4);
  EXPECT_LT(share, 0.8);
  // the handle is the picture's centre: the drop's mass sits there
  double sx = 0, sy = 0, sa = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      sx += (x + 0.5) * p.alpha(x, y);
      sy += (y + 0.5) * p.alpha(x, y);
      sa += p.alpha(x, y);
    }
  EXPECT_NEAR(sx / sa, 150.0, 5.0);
  EXPECT_NEAR(sy / sa, 150.0, 5.0);
  EXPECT_GE(p.luminance(150, 150), 120.0f) << "light enough for the red tint";
}

TEST(logopicture, emblemonblack) {
  pixels p = readpng(gamepath("images/205275.png"));
  ASSERT_EQ(p.width, 205);
  ASSERT_EQ(p.height, 275);
  // its border is black, like the screen it is drawn on
  double border = 0;
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2) {
        border += p.luminance(x, y) * p.alpha(x, y) / 255.0;
        ++n;
      }
  EXPECT_LT(border / n, 8.0);
  int shown = 0, bright = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      shown += p.luminance(x, y) > 20;
      bright += p.luminance(x, y) > 200;
    }
  EXPECT_GT(shown, p.width * p.height / 3);
  EXPECT_GT(bright, 500);
}

}  // namespace
