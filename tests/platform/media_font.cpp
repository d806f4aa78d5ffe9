// The image font: metrics and atlas of a real TrueType font, and a font that
// fails to load as an empty one.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/decode.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using namespace platform;

const char* const dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class imagefonts : public ::testing::Test {
 protected:
  void SetUp() override {
    hb = &useheadless();
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  headlessbackend* hb = nullptr;
};

TEST_F(imagefonts, metrics_at_200_pixels) {
  imagefont f = LoadImageFont(dejavu, 200, 4);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->size, 200);
  // the line box is taller than the size and holds the ascent
  EXPECT_GE(f->lineheight, 200);
  EXPECT_LT(f->lineheight, 300);
  EXPECT_GT(f->ascent, 100);
  EXPECT_LT(f->ascent, f->lineheight);
  for (int c = 32; c <= 126; ++c) EXPECT_TRUE(f->present[c]) << c;
  EXPECT_FALSE(f->present[31]);
  EXPECT_FALSE(f->present[127]);

  const glyph& a = f->glyphs[int('A')];
  const glyph& i = f->glyphs[int('I')];
  EXPECT_GT(a.advance, i.advance);
  EXPECT_GT(i.advance, 0);
  EXPECT_GT(f->glyphs[int(' ')].advance, 0);
  EXPECT_EQ(f->glyphs[int(' ')].width, 0);
  // a capital stands on the baseline and reaches up to about the cap height
  EXPECT_NEAR(a.top + a.height, f->ascent, 1);
  EXPECT_GT(a.top, 0);
  EXPECT_GE(a.left, 0);

  SetImageFont(f);
  EXPECT_EQ(TextWidth("AI"), a.advance + i.advance);
  EXPECT_EQ(TextHeight("AI"), f->lineheight);
}

// Every glyph's rectangle lies inside the atlas with its padding and no two
// overlap.
TEST_F(imagefonts, atlas_holds_every_glyph_apart) {
  imagefont f = LoadImageFont(dejavu, 40, 4);
  ASSERT_GT(f->atlaswidth, 0);
  ASSERT_EQ(f->atlas.size(), static_cast<std::size_t>(f->atlaswidth) * f->atlasheight);
  struct box {
    int x0, y0, x1, y1;
  };
  std::vector<box> boxes;
  for (int c = 33; c <= 126; ++c) {
    const glyph& g = f->glyphs[c];
    ASSERT_GT(g.width, 0) << c;
    boxes.push_back({g.atlasx, g.atlasy, g.atlasx + g.width, g.atlasy + g.height});
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const box& b = boxes[i];
    EXPECT_GE(b.x0, 1);
    EXPECT_GE(b.y0, 1);
    EXPECT_LE(b.x1, f->atlaswidth - 1);
    EXPECT_LE(b.y1, f->atlasheight - 1);
    for (std::size_t j = 0; j < i; ++j) {
      const box& o = boxes[j];
      // one texel of padding at least between any two
      bool apart = b.x0 > o.x1 || o.x0 > b.x1 || b.y0 > o.y1 || o.y0 > b.y1;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  auto at = [&](int x, int y) { return f->atlas[static_cast<std::size_t>(y) * f->atlaswidth + x]; };
  // the bar of an I is solid: its middle column is covered in the middle row
  const glyph& i = f->glyphs[int('I')];
  EXPECT_GT(at(i.atlasx + i.width / 2, i.atlasy + i.height / 2), 200);
  // smoothed: some texels are partly covered
  int partial = 0;
  for (auto v : f->atlas) partial += v > 0 && v < 255;
  EXPECT_GT(partial, 0);
}

TEST_F(imagefonts, failed_font_is_empty) {
  std::string garbage = (std::filesystem::path(::testing::TempDir()) / "media_font_garbage.ttf").string();
  std::ofstream(garbage, std::ios::binary) << std::string(500, 'x');
  hb->loadcost[garbage] = 3;
  int clock = hb->clock;
  for (const std::string& path : {std::string("/nonexistent/font.ttf"), garbage}) {
    SCOPED_TRACE(path);
    imagefont f = LoadImageFont(path, 200, 4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lineheight, 0);
    for (bool p : f->present) EXPECT_FALSE(p);
    SetImageFont(f);
    EXPECT_EQ(TextWidth("AI"), 0);
  }
  EXPECT_EQ(hb->clock, clock + 3);
  std::filesystem::remove(garbage);

  // sizes out of range refuse a good font
  std::vector<std::uint8_t> data;
  ASSERT_TRUE(readasset(dejavu, data));
  font f;
  EXPECT_FALSE(decodefont(data.data(), data.size(), 0, f));
  EXPECT_FALSE(decodefont(data.data(), data.size(), -5, f));
  EXPECT_EQ(f.lineheight, 0);
  EXPECT_TRUE(decodefont(data.data(), data.size(), 12, f));
  EXPECT_GT(f.lineheight, 0);
}

}  // namespace
