// The ten wall pictures: square JPEGs that tile without a seam, keep clear
// of black (they load masked, and black would turn transparent), stay
// bright enough under the wall tint, and differ from one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/assetfiles.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using assetfiles::gamepath;
using assetfiles::pixels;
using assetfiles::readjpeg;

std::string wallfile(int n) { return "images/walls/" + std::to_string(n) + ".jpg"; }

// Mean difference over the channels of two pixels.
double difference(const pixels& p, int x0, int y0, int x1, int y1) {
  const std::uint8_t* a = p.at(x0, y0);
  const std::uint8_t* b = p.at(x1, y1);
  return (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
}

// How much the picture changes across each pair of neighbouring columns
// (or rows): the mean over the line, for every pair inside the picture,
// and for the pair that meets when the picture is tiled (last and first).
struct seams {
  std::vector<double> inside;
  double wrapped = 0;
};
seams across(const pixels& p, bool columns) {
  seams s;
  const int n = columns ? p.width : p.height, along = columns ? p.height : p.width;
  auto pair = [&](int a, int b) {
    double sum = 0;
    for (int k = 0; k < along; ++k) sum += columns ? difference(p, a, k, b, k) : difference(p, k, a, k, b);
    return sum / along;
  };
  for (int i = 0; i + 1 < n; ++i) s.inside.push_back(pair(i, i + 1));
  s.wrapped = pair(n - 1, 0);
  return s;
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * (v.size() - 1))];
}

class wallpicture : public ::testing::TestWithParam<int> {};

TEST_P(wallpicture, squarepictureofapoweroftwo) {
  pixels p = readjpeg(gamepath(wallfile(GetParam())));
  ASSERT_GT(p.width, 0) << "libjpeg cannot read it";
  EXPECT_EQ(p.width, p.height);
  EXPECT_GE(p.width, 256);
  EXPECT_LE(p.width, 1024);
  EXPECT_EQ(p.width & (p.width - 1), 0);
}

TEST_P(wallpicture, oppositeedgesmeetlikeneighbouringlines) {
  pixels p = readjpeg(gamepath(wallfile(GetParam())));
  ASSERT_GT(p.width, 0);
  // the step from the last line to the first is no larger than most steps inside
  for (bool columns : {true, false}) {
    seams s = across(p, columns);
    EXPECT_LE(s.wrapped, percentile(s.inside, 0.95) + 3.0) << (columns ? "left and right" : "top and bottom");
  }
}

TEST_P(wallpicture, clearofblackandbrightenoughunderthetint) {
  pixels p = readjpeg(gamepath(wallfile(GetParam())));
  ASSERT_GT(p.width, 0);
  int darkest = 255;
  double sum = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* c = p.at(x, y);
      darkest = std::min({darkest, static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2])});
      sum += p.luminance(x, y);
    }
  EXPECT_GE(darkest, 8);
  EXPECT_GE(sum / (p.width * p.height), 60.0);
}

TEST_P(wallpicture, platformloadsitmaskedwithoutholes) {
  pixels file = readjpeg(gamepath(wallfile(GetParam())));
  platform::useheadless();
  platform::picture pic = platform::LoadImage(gamepath(wallfile(GetParam())), 7);
  ASSERT_EQ(platform::ImageWidth(pic), file.width);
  ASSERT_EQ(platform::ImageHeight(pic), file.height);
  ASSERT_EQ(pic->rgba.size(), static_cast<std::size_t>(file.width) * file.height * 4);
  int holes = 0;
  for (std::size_t i = 3; i < pic->rgba.size(); i += 4) holes += pic->rgba[i] != 255;
  EXPECT_EQ(holes, 0);
}

INSTANTIATE_TEST_SUITE_P(walls, wallpicture, ::testing::Range(0, 10));

TEST(wallset, tenpicturesthatlookdifferent) {
  // each picture shrunk to 8 by 8 average colours; every pair differs clearly
  std::vector<std::vector<double>> thumbs;
  for (int n = 0; n < 10; ++n) {
    pixels p = readjpeg(gamepath(wallfile(n)));
    ASSERT_GT(p.width, 0);
    std::vector<double> t(8 * 8 * 3, 0.0);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        for (int c = 0; c < 3; ++c) t[((y * 8 / p.height) * 8 + x * 8 / p.width) * 3 + c] += p.at(x, y)[c];
    for (double& v : t) v /= (p.width / 8.0) * (p.height / 8.0);
    thumbs.push_back(t);
  }
  for (int a = 0; a < 10; ++a)
    for (int b = a + 1; b < 10; ++b) {
      double d = 0;
      for (std::size_t k = 0; k < thumbs[a].size(); ++k) d += std::fabs(thumbs[a][k] - thumbs[b][k]);
      EXPECT_GE(d / thumbs[a].size(), 8.0) << "walls " << a << " and " << b;
    }
}

}  // namespace
