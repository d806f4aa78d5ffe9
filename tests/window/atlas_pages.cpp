// The pictures loaded before the display opens: the small ones share one
// page made to their measure, the large ones follow the first frame, and a
// placed picture keeps no pixels of its own but still draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl/atlas.h"
#include "platform/sdl/sdlbackend.h"
#include "window_support.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

fs::path images() { return fs::path(QF_GAME_DIR) / "images"; }

}  // namespace

TEST(atlaspages, picturesloadedbeforethedisplayfillapagemadetotheirmeasure) {
  if (!fs::exists(images() / "ballimage280.png")) GTEST_SKIP() << "no assets in " << QF_GAME_DIR;
  AutoImageFlags(7);
  std::vector<picture> small;
  for (const char* name : {"quad280.png", "ballimage280.png", "headimage.png", "205275.png",
                           "spark.png", "bloodimage.png"}) {
    small.push_back(LoadImage((images() / name).string(), -1));
    ASSERT_GT(ImageWidth(small.back()), 0) << name;
  }
  picture wall = LoadImage((images() / "walls" / "0.jpg").string(), -1);
  ASSERT_EQ(ImageWidth(wall), 512);

  windowtest::forgetdisplay();
  windowtest::opendisplay();
  // one RGBA page with its mip levels, no bigger than 1024 by 1024
  EXPECT_LE(sdltest::texturebytes(), 1024L * 1024 * 4 * 4 / 3 + 4096);
  for (const picture& pic : small) {
    EXPECT_TRUE(pic->uploaded) << pic->path;
    EXPECT_TRUE(pic->rgba.empty()) << pic->path;
  }
  EXPECT_FALSE(wall->uploaded);

  // the first frame goes up; the wall is placed after it, undrawn
  Cls();
  Flip(-1);
  EXPECT_TRUE(wall->uploaded);
  EXPECT_TRUE(wall->rgba.empty());

  // without pixels of their own both still draw, and a second frame draws
  // them again
  for (int pass = 0; pass < 2; ++pass) {
    resetdrawing();
    Cls();
    DrawImage(wall, 0, 0);
    MidHandleImage(small[1]);
    DrawImage(small[1], 800, 400);
    windowtest::frame shot = windowtest::readframe();
    EXPECT_TRUE(shot.lit(100, 100)) << "wall, pass " << pass;
    EXPECT_TRUE(shot.lit(800, 400)) << "ball, pass " << pass;
    EXPECT_FALSE(shot.lit(900, 100)) << "nothing drawn there, pass " << pass;
    Flip(-1);
  }
}

// A font's page holds one channel of coverage, lifted to white when drawn.
TEST(atlaspages, aglyphpageisonechannel) {
  windowtest::forgetdisplay();
  windowtest::opendisplay();
  long before = sdltest::texturebytes();
  auto f = LoadImageFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 200, 4);
  ASSERT_TRUE(f);
  resetdrawing();
  SetImageFont(f);
  Cls();
  SetColor(255, 255, 255);
  DrawText("I", 100, 100);
  windowtest::frame shot = windowtest::readframe();
  long page = sdltest::texturebytes() - before;
  // a byte a texel: the padded cells and their mip levels in well under
  // the four bytes a texel of RGBA would take for the cells alone
  long cells = 0;
  for (int c = 32; c < 127; ++c) {
    const glyph& g = f->glyphs[c];
    if (g.width > 0 && g.height > 0) cells += static_cast<long>(atlas::cellside(g.width)) * atlas::cellside(g.height);
  }
  EXPECT_GT(page, cells);
  EXPECT_LT(page, cells * 3);
  // the stem of the I is white
  auto box = shot.litbox();
  ASSERT_GT(box[2], box[0]);
  windowtest::rgba mid = shot.at((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
  EXPECT_EQ(mid, (windowtest::rgba{255, 255, 255, mid[3]}));
  Flip(-1);
}
