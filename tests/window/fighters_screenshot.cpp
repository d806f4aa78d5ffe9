// Rounds of type 1 in a real window: the game's start-up (without the
// splash) in a folder that links the build's assets, then game::play
// through the SDL backend until a chosen frame, whose picture is read back
// before it is presented. The picture of the 300th frame of an untouched
// round is kept beside the test program as fighters_round.png and checked:
// the wall round the arena, and both fighters drawn where they stand. A
// second round holds the Left arrow key from the start.
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fighters/man.h"
#include "platform/platform.h"
#include "platform/sdl/sdlbackend.h"
#include "shell/game.h"
#include "shell/helpers.h"
#include "support/relaybackend.h"
#include "window_support.h"

namespace {

namespace fs = std::filesystem;

// The SDL backend with a look at each present: at the chosen frame the
// picture is read back, the round's state noted, and Escape held, so the
// round ends in the same pass.
class watchedbackend : public relaybackend {
 public:
  watchedbackend(int frame, std::function<void()> atshot)
      : relaybackend(platform::makesdlbackend()), shotframe(frame), shot(std::move(atshot)) {}

  void present(int sync) override {
    if (++presents == shotframe) {
      picture = platform::sdltest::readpicture();
      shot();
      platform::keyboard::press(platform::KEY_ESCAPE);
    }
    relaybackend::present(sync);
  }

  std::vector<std::uint8_t> picture;
  int presents = 0;

 private:
  int shotframe;
  std::function<void()> shot;
};

// A temporary folder linking the build's images and sounds, current while
// it lives, so the game's own files stay out of the build's game folder.
class gamefolder {
 public:
  gamefolder() : previous(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "quillfray-window-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      folder = pattern;
      fs::create_directory_symlink(fs::path(QF_GAME_DIR) / "images", folder / "images");
      fs::create_directory_symlink(fs::path(QF_GAME_DIR) / "sounds", folder / "sounds");
      fs::current_path(folder);
    }
  }
  ~gamefolder() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }

 private:
  fs::path previous;
  fs::path folder;
};

bool savepng(const std::string& path, const std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 1024;
  image.height = 768;
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

fs::path testfolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A round of type 1 run until its picture of the given frame is taken;
// atshot sees the round at that moment, beforeplay after start-up.
std::vector<std::uint8_t> playuntil(int frame, const std::function<void(game&)>& beforeplay,
                                    const std::function<void(const game&)>& atshot) {
  windowtest::forgetdisplay();
  gamefolder folder;
  auto g = std::make_unique<game>();
  auto owned = std::make_unique<watchedbackend>(frame, [&] { atshot(*g); });
  watchedbackend& screen = *owned;
  platform::usebackend(std::move(owned));
  platform::keyboard::reset();
  platform::resetquit();
  g->startup();
  g->mode = "1";
  g->level = 1;
  g->musicvolume = 0;
  beforeplay(*g);
  EXPECT_EQ(g->play(), 3);
  platform::keyboard::reset();
  std::vector<std::uint8_t> picture = std::move(screen.picture);
  platform::usebackend(platform::makesdlbackend());  // closes the window
  windowtest::forgetdisplay();
  return picture;
}

bool hasassets() { return fs::exists(fs::path(QF_GAME_DIR) / "images" / "quad280.png"); }

}  // namespace

TEST(fightersscreenshot, aroundoftypeoneshowsitsfightersinfrontofthewall) {
  if (!hasassets()) GTEST_SKIP() << "the build has no assets in " << QF_GAME_DIR;
  // the screen points of every fighter's balls at the shot, and the arena
  std::vector<std::array<float, 2>> centres;
  std::array<int, 4> arena{};
  float zoom = 0.0f;
  std::string where;
  const std::vector<std::uint8_t> picture = playuntil(300, [](game&) {}, [&](const game& g) {
    zoom = g.zoom;
    for (int f = 1; f <= g.mancount; f++) {
      const ball& hip = *g.men[f]->balls[hipball];
      where += " fighter " + std::to_string(f) + " hip (" + std::to_string(hip.x) + ", " +
               std::to_string(hip.y) + ")";
    }
    arena = {helpers::round(zoomarizex(g.minx, g.zoomx, g.zoom)),
             helpers::round(zoomarizey(g.miny, g.zoomy, g.zoom)),
             helpers::round(zoomarizex(g.maxx, g.zoomx, g.zoom)),
             helpers::round(zoomarizey(g.maxy, g.zoomy, g.zoom))};
    for (int f = 1; f <= g.mancount; f++) {
      for (int i = 1; i <= 26; i++) {
        const ball& b = *g.men[f]->balls[i];
        centres.push_back({zoomarizex(b.x, g.zoomx, g.zoom), zoomarizey(b.y, g.zoomy, g.zoom)});
      }
    }
  });
  ASSERT_EQ(picture.size(), 1024u * 768u * 4u);
  ASSERT_EQ(centres.size(), 2u * 26u);

  const std::string path = (testfolder() / "fighters_round.png").string();
  EXPECT_TRUE(savepng(path, picture)) << path;
  std::printf("screenshot: %s, zoom %g,%s\n", path.c_str(), zoom, where.c_str());

  windowtest::frame shot{picture};
  // every ball's centre is drawn over the black inside of the arena
  int lit = 0;
  for (const auto& c : centres) {
    int x = static_cast<int>(std::lround(c[0])), y = static_cast<int>(std::lround(c[1]));
    if (x >= 0 && x < 1024 && y >= 0 && y < 768) lit += shot.lit(x, y);
  }
  EXPECT_GE(lit, 2 * 26 - 4) << "fighters at zoom " << zoom;
  // the wall shows round the arena: lit pixels outside its rectangle
  int wall = 0, outside = 0;
  for (int y = 0; y < 768; y += 4) {
    for (int x = 0; x < 1024; x += 4) {
      if (x >= arena[0] && x <= arena[2] && y >= arena[1] && y <= arena[3]) continue;
      outside++;
      wall += shot.lit(x, y);
    }
  }
  ASSERT_GT(outside, 0) << "the arena fills the screen";
  EXPECT_GT(wall, outside / 10);
}

TEST(fightersscreenshot, theleftarrowkeycarriesfighteronetotheleftwall) {
  if (!hasassets()) GTEST_SKIP() << "the build has no assets in " << QF_GAME_DIR;
  float hipx = 0.0f, wall = 0.0f;
  // SDL's scancode of the Left arrow key, held through the whole round; the
  // computer fighter starts to fighter 1's right, so the way left is clear
  constexpr int leftarrow = 80;
  playuntil(300, [](game&) { platform::sdltest::pushkey(leftarrow, true); },
            [&](const game& g) {
              hipx = g.men[1]->balls[hipball]->x;
              wall = g.minx;
            });
  // fighter 1 starts round x 0 and the arena's left wall stands at -768;
  // the round is played in real time, so the frame is taken late enough
  // for the slowest walk seen (150 frames fell short once in three runs)
  EXPECT_LT(hipx, wall + 200.0f);
}
