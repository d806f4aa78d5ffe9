// The asset folder as a whole: every file the game loads is there, all of
// them together stay under 8 MB, the font is Roboto Condensed Bold and
// rasterises through the platform, and the generator makes the same bytes
// again.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/assetfiles.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using assetfiles::gamepath;

std::vector<std::string> shippedfiles() {
  std::vector<std::string> files = {
      "images/quad280.png", "images/ballimage280.png", "images/headimage.png",
      "images/205275.png",  "images/spark.png",        "images/bloodimage.png",
      "images/font.ttf",    "images/font-licence.txt", "sounds/blow.wav",
      "sounds/block.wav"};
  for (int n = 0; n <= 9; ++n) files.push_back("images/walls/" + std::to_string(n) + ".jpg");
  for (int n = 1; n <= 4; ++n) files.push_back("music/tt" + std::to_string(n) + ".ogg");
  return files;
}

// Files the generator writes (the font and its licence are copied by the build).
std::vector<std::string> generatedfiles() {
  std::vector<std::string> files;
  for (const std::string& f : shippedfiles())
    if (f.rfind("images/font", 0) != 0) files.push_back(f);
  return files;
}

TEST(assetfolder, everyfilethegameloadsispresent) {
  for (const std::string& f : shippedfiles()) {
    std::error_code ec;
    EXPECT_TRUE(fs::is_regular_file(gamepath(f), ec)) << f;
    EXPECT_GT(fs::file_size(gamepath(f), ec), 0u) << f;
  }
}

TEST(assetfolder, alltogetherunder8megabytes) {
  std::uintmax_t total = 0;
  for (const char* folder : {"images", "sounds", "music"})
    for (const auto& entry : fs::recursive_directory_iterator(gamepath(folder)))
      if (entry.is_regular_file()) total += entry.file_size();
  EXPECT_LT(total, 8u * 1024 * 1024);
  EXPECT_GT(total, 0u);
}

TEST(gamefont, robotocondensedbold) {
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, gamepath("images/font.ttf").c_str(), 0, &face), 0);
  EXPECT_STREQ(face->family_name, "Roboto Condensed");
  EXPECT_STREQ(face->style_name, "Bold");
  EXPECT_TRUE(FT_IS_SCALABLE(face));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

TEST(gamefont, platformrasterisesthecapitalsanddigits) {
  platform::useheadless();
  platform::imagefont f = platform::LoadImageFont(gamepath("images/font.ttf"), 200, 4);
  ASSERT_TRUE(f);
  EXPECT_GT(f->lineheight, 0);
  for (int c = 'A'; c <= 'Z'; ++c) {
    EXPECT_TRUE(f->present[c]) << static_cast<char>(c);
    EXPECT_GT(f->glyphs[c].width, 0) << static_cast<char>(c);
  }
  for (int c = '0'; c <= '9'; ++c) EXPECT_TRUE(f->present[c]) << static_cast<char>(c);
}

TEST(assetgenerator, makesthesamebytesagain) {
  // the generator of this build lies beside its game folder
  const fs::path generator = fs::path(QF_GAME_DIR).parent_path() / "tools" / "assetgen";
  if (!fs::exists(generator)) GTEST_SKIP() << "no generator at " << generator;
  fs::path out = fs::temp_directory_path() / ("quillfray-assets-" + std::to_string(::getpid()));
  fs::remove_all(out);
  std::string command = "'" + generator.string() + "' '" + out.string() + "' '" + gamepath("images/font.ttf") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const std::string& f : generatedfiles())
    EXPECT_TRUE(assetfiles::readbytes((out / f).string()) == assetfiles::readbytes(gamepath(f))) << f;
  fs::remove_all(out);
}

}  // namespace
