// The pixel work behind the atlas: padded cells, the mip filter and the
// shelf packer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/atlas.h"

using namespace platform::atlas;

namespace {

std::vector<std::uint8_t> gradient(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 10);
      p[1] = static_cast<std::uint8_t>(y * 10);
      p[2] = 7;
      p[3] = 255;
    }
  }
  return rgba;
}

const std::uint8_t* at(const pixels& p, int x, int y) {
  return &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
}

TEST(atlascells, acellrepeatsthepictureedgeintoitspadding) {
  auto source = gradient(5, 3);
  pixels cell = makecell(source.data(), 5, 3);
  EXPECT_EQ(cell.width % cellalign, 0);
  EXPECT_EQ(cell.height % cellalign, 0);
  EXPECT_GE(cell.width, 5 + 2 * cellpad);
  // the picture itself
  EXPECT_EQ(at(cell, cellpad + 4, cellpad + 2)[0], 40);
  EXPECT_EQ(at(cell, cellpad + 4, cellpad + 2)[1], 20);
  // corners and edges beyond it take the nearest picture pixel
  EXPECT_EQ(at(cell, 0, 0)[0], 0);
  EXPECT_EQ(at(cell, 0, 0)[1], 0);
  EXPECT_EQ(at(cell, cell.width - 1, cell.height - 1)[0], 40);
  EXPECT_EQ(at(cell, cell.width - 1, cell.height - 1)[1], 20);
  EXPECT_EQ(at(cell, cellpad + 2, 0)[0], 20);
  EXPECT_EQ(at(cell, cellpad + 2, 0)[1], 0);
}

// Transparent black around an opaque pixel must not darken it in the
// smaller levels: colour is averaged by alpha.
TEST(atlascells, halvingweighscolourbyalpha) {
  pixels p{2, 2, {200, 100, 50, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  pixels half = halve(p);
  ASSERT_EQ(half.width, 1);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(at(half, 0, 0)[0], 200);
  EXPECT_EQ(at(half, 0, 0)[1], 100);
  EXPECT_EQ(at(half, 0, 0)[2], 50);
  EXPECT_EQ(at(half, 0, 0)[3], 64);

  pixels clear{2, 1, {10, 20, 30, 0, 30, 40, 50, 0}};
  pixels halfclear = halve(clear);
  EXPECT_EQ(at(halfclear, 0, 0)[0], 20);
  EXPECT_EQ(at(halfclear, 0, 0)[3], 0);
}

TEST(atlascells, mipchainsendatonepixelorthelevelsasked) {
  auto source = gradient(40, 10);
  auto chain = mipchain(pixels{40, 10, source}, 20);
  ASSERT_EQ(static_cast<int>(chain.size()), fulllevels(40, 10));
  EXPECT_EQ(fulllevels(40, 10), 6);  // 40 20 10 5 2 1
  EXPECT_EQ(chain[1].width, 20);
  EXPECT_EQ(chain[3].height, 1);
  EXPECT_EQ(chain.back().width, 1);
  EXPECT_EQ(chain.back().height, 1);
  EXPECT_EQ(mipchain(pixels{40, 10, source}, 3).size(), 3u);
}

TEST(atlascells, theshelfpackerplacescellswithoutoverlap) {
  shelfpacker packer(256, 256);
  struct placed {
    int x, y, w, h;
  };
  std::vector<placed> cells;
  const int sizes[][2] = {{96, 128}, {96, 96}, {64, 64}, {128, 64}, {64, 64}, {64, 32}, {32, 32}};
  for (const auto& s : sizes) {
    int x = 0, y = 0;
    ASSERT_TRUE(packer.place(s[0], s[1], x, y)) << s[0] << "x" << s[1];
    cells.push_back({x, y, s[0], s[1]});
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const placed& a = cells[i];
    EXPECT_LE(a.x + a.w, 256);
    EXPECT_LE(a.y + a.h, 256);
    for (std::size_t j = i + 1; j < cells.size(); ++j) {
      const placed& b = cells[j];
      bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  int x = 0, y = 0;
  EXPECT_FALSE(packer.place(257, 32, x, y));
  EXPECT_FALSE(packer.place(256, 200, x, y));
}

}  // namespace

// A font's coverage: one channel, cut from a wider atlas by its stride, and
// halved as a plain average.
TEST(atlascells, coveragecellscutfromawideratlasandhalvebyaverage) {
  const int stride = 7;
  std::vector<std::uint8_t> atlas(stride * 3, 0);
  // a 2 by 2 glyph at (3, 1) in the atlas
  atlas[1 * stride + 3] = 10;
  atlas[1 * stride + 4] = 20;
  atlas[2 * stride + 3] = 30;
  atlas[2 * stride + 4] = 41;
  pixels cell = makecell(&atlas[1 * stride + 3], 2, 2, 1, stride);
  ASSERT_EQ(cell.channels, 1);
  ASSERT_EQ(cell.rgba.size(), static_cast<std::size_t>(cell.width) * cell.height);
  auto value = [&](const pixels& p, int x, int y) { return p.rgba[static_cast<std::size_t>(y) * p.width + x]; };
  EXPECT_EQ(value(cell, cellpad, cellpad), 10);
  EXPECT_EQ(value(cell, cellpad + 1, cellpad + 1), 41);
  // the edge repeated: left of the glyph its first column, below it its last row
  EXPECT_EQ(value(cell, 0, cellpad), 10);
  EXPECT_EQ(value(cell, cellpad + 1, cell.height - 1), 41);

  pixels glyph{2, 2, {10, 20, 30, 41}, 1};
  pixels half = halve(glyph);
  ASSERT_EQ(half.channels, 1);
  ASSERT_EQ(half.rgba.size(), 1u);
  EXPECT_EQ(half.rgba[0], 25);  // (10 + 20 + 30 + 41 + 2) / 4
  auto chain = mipchain(cell, atlaslevels);
  EXPECT_EQ(static_cast<int>(chain.size()), atlaslevels);
  EXPECT_EQ(chain.back().rgba.size(), static_cast<std::size_t>(chain.back().width) * chain.back().height);
}
