// The picture through a change of the drawable's size, and on a driver
// whose textures are smaller than the screen. Another X client resizes the
// program's window, as a window manager does, or as a new desktop size
// resizes a full-screen window: SDL sees it as it would see either. The
// window's back buffer is spoilt after every swap throughout, so only the
// offscreen picture can keep the frame.
#include <chrono>
#include <string>
#include <thread>
#include <tuple>

#include "platform/platform.h"
#include "window_support.h"

using namespace platform;
using windowtest::rgba;

namespace {

// Whether done() holds within five seconds, asked again and again.
template <typename F>
bool within5s(F done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The display and the size its window is changed to, with the box the
// picture then fills (left, top, width, height in the drawable).
struct place {
  const char* name;
  int depth;  // 0 a window, else full screen
  int width, height;
  int boxx, boxy, boxw, boxh;
  int barx, bary;  // a pixel of a black bar
};

// When the size changes: while keys are read in the middle of a frame, or
// between two presents of a frame that is not drawn again (the pause).
struct moment {
  const char* name;
  bool midframe;
};

// How the picture is copied: by a blit, or drawn as without one.
struct copyway {
  const char* name;
  bool blit;
};

using sizecase = std::tuple<place, moment, copyway>;

const place places[] = {
    // 1024 by 768 to 800 by 700: 50 black rows above and below
    {"window", 0, 800, 700, 0, 50, 800, 600, 400, 20},
    // the 1280 by 1024 desktop to 1100 by 700: black columns either side
    {"fullscreen", 32, 1100, 700, 83, 0, 933, 700, 40, 350},
};
const moment moments[] = {{"midframe", true}, {"presentagain", false}};
const copyway copyways[] = {{"blit", true}, {"drawn", false}};

// Each part of a case by its name in the test program's messages.
void PrintTo(const place& p, std::ostream* out) { *out << p.name; }
void PrintTo(const moment& m, std::ostream* out) { *out << m.name; }
void PrintTo(const copyway& c, std::ostream* out) { *out << c.name; }

// A blue ground, a red rectangle about (250, 200), a green one about (750, 525).
void drawground() {
  SetBlend(ALPHABLEND);
  SetColor(0, 0, 255);
  DrawRect(0, 0, 1024, 768);
  SetColor(255, 0, 0);
  DrawRect(100, 100, 300, 200);
}
void drawgreen() {
  SetColor(0, 255, 0);
  DrawRect(600, 400, 300, 250);
}

struct spot {
  int x, y;
  rgba color;
};
const spot spots[] = {{250, 200, {255, 0, 0, 0}}, {750, 525, {0, 255, 0, 0}},
                      {50, 700, {0, 0, 255, 0}},  {980, 40, {0, 0, 255, 0}}};

void expectcolor(rgba got, rgba want, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 3) << what << " channel " << i;
}

class resizing : public ::testing::TestWithParam<sizecase> {
 protected:
  void SetUp() override {
    windowtest::forgetdisplay();
    usebackend(makesdlbackend());
    sdltest::keepnothing(true);
    sdltest::useblit(std::get<2>(GetParam()).blit);
    Graphics(1024, 768, std::get<0>(GetParam()).depth, 60, 0);
    sdltest::unpaced(true);
    resetdrawing();
    Flip(1);
  }
  void TearDown() override {
    sdltest::keepnothing(false);
    sdltest::useblit(true);
    windowtest::forgetdisplay();
  }
};

// The frame drawn before the size changed is kept, scaled: in the picture
// the game draws into from then on, and in the window's new box.
TEST_P(resizing, thepicturekeepsthroughanewsize) {
  const place& p = std::get<0>(GetParam());
  Cls();
  drawground();
  if (std::get<1>(GetParam()).midframe) {
    ASSERT_TRUE(windowtest::resizewindow(p.width, p.height));
    // keys read mid-frame take in the window's events
    ASSERT_TRUE(within5s([&] {
      KeyDown(KEY_SPACE);
      int w = 0, h = 0;
      return sdltest::sizepending(w, h) && w == p.width && h == p.height;
    })) << "the window's new size did not come";
    drawgreen();
    Flip(1);
  } else {
    drawgreen();
    Flip(1);
    ASSERT_TRUE(windowtest::resizewindow(p.width, p.height));
    ASSERT_TRUE(within5s([&] {
      Flip(1);
      int w = 0, h = 0, pw = 0, ph = 0;
      sdltest::sizes(w, h, pw, ph);
      return w == p.width && h == p.height;
    })) << "no present took the window's new size";
    Flip(1);
  }
  int w = 0, h = 0, pw = 0, ph = 0;
  sdltest::sizes(w, h, pw, ph);
  EXPECT_EQ(pw, p.boxw);
  EXPECT_EQ(ph, p.boxh);

  auto picture = windowtest::readframe();
  for (const spot& s : spots) {
    expectcolor(picture.at(s.x, s.y), s.color,
                "picture at " + std::to_string(s.x) + "," + std::to_string(s.y));
  }
  auto drawable = sdltest::readdrawable(w, h);
  ASSERT_EQ(w, p.width);
  ASSERT_EQ(h, p.height);
  auto at = [&](int x, int y) {
    const std::uint8_t* px = &drawable[(static_cast<std::size_t>(y) * w + x) * 4];
    return rgba{px[0], px[1], px[2], 0};
  };
  for (const spot& s : spots) {
    int x = p.boxx + static_cast<int>((s.x + 0.5f) * p.boxw / 1024);
    int y = p.boxy + static_cast<int>((s.y + 0.5f) * p.boxh / 768);
    expectcolor(at(x, y), s.color, "window at " + std::to_string(x) + "," + std::to_string(y));
  }
  expectcolor(at(p.barx, p.bary), {0, 0, 0, 0}, "the bar");
}

INSTANTIATE_TEST_SUITE_P(sizes, resizing,
                         ::testing::Combine(::testing::ValuesIn(places),
                                            ::testing::ValuesIn(moments),
                                            ::testing::ValuesIn(copyways)),
                         [](const ::testing::TestParamInfo<sizecase>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name + "_" + std::get<2>(info.param).name;
                         });

}  // namespace

// A driver whose largest texture, renderbuffer and viewport are capped:
// where the box is larger than it can draw, the picture is made at the
// largest 4:3 size it can (its viewport holds the guard band of 32 game
// pixels on each side too) and scaled up into the box.
struct capcase {
  const char* name;
  int depth, cap;
  int picturew, pictureh;
  int boxy, boxw, boxh;  // the box in the drawable, top first
};

TEST(cappedlimits, thepictureismadeasitfitsandscaledupintothebox) {
  const capcase cases[] = {
      // 512 by 384 would want a viewport of 544 by 416
      {"full screen, limits of 512", 32, 512, 480, 360, 32, 1280, 960},
      {"a window, limits of 700", 0, 700, 656, 492, 0, 1024, 768},
      {"full screen, limits above the box", 32, 4096, 1280, 960, 32, 1280, 960},
  };
  for (const capcase& c : cases) {
    SCOPED_TRACE(c.name);
    windowtest::forgetdisplay();
    usebackend(makesdlbackend());
    sdltest::keepnothing(true);
    sdltest::caplimits(c.cap);
    Graphics(1024, 768, c.depth, 60, 0);
    sdltest::unpaced(true);
    Flip(1);
    int w = 0, h = 0, pw = 0, ph = 0;
    sdltest::sizes(w, h, pw, ph);
    EXPECT_EQ(pw, c.picturew);
    EXPECT_EQ(ph, c.pictureh);

    // white, red in the lower right quarter, a green picture at (100, 500) twice its size
    resetdrawing();
    SetBlend(ALPHABLEND);
    Cls();
    DrawRect(0, 0, 1024, 768);
    auto green = windowtest::solidpicture(64, 64, {0, 255, 0, 255});
    SetScale(2, 2);
    DrawImage(green, 100, 500);
    SetScale(1, 1);
    SetColor(255, 0, 0);
    SetViewport(512, 384, 512, 384);
    DrawRect(0, 0, 1024, 768);
    Flip(1);

    auto drawable = sdltest::readdrawable(w, h);
    ASSERT_EQ(static_cast<int>(drawable.size()), w * h * 4);
    auto at = [&](int gx, int gy) {
      int x = (w - c.boxw) / 2 + gx * c.boxw / 1024, y = c.boxy + gy * c.boxh / 768;
      const std::uint8_t* p = &drawable[(static_cast<std::size_t>(y) * w + x) * 4];
      return rgba{p[0], p[1], p[2], 0};
    };
    expectcolor(at(256, 192), {255, 255, 255, 0}, "white");
    expectcolor(at(5, 5), {255, 255, 255, 0}, "white by the corner");
    expectcolor(at(768, 576), {255, 0, 0, 0}, "red");
    expectcolor(at(1018, 762), {255, 0, 0, 0}, "red by the corner");
    expectcolor(at(164, 564), {0, 255, 0, 0}, "the picture");
    if (c.boxy > 0) {
      const std::uint8_t* bar = &drawable[(static_cast<std::size_t>(c.boxy - 1) * w + w / 2) * 4];
      expectcolor({bar[0], bar[1], bar[2], 0}, {0, 0, 0, 0}, "the bar");
    }
    auto picture = windowtest::readframe();
    expectcolor(picture.at(0, 0), {255, 255, 255, 0}, "the picture's corner");
    expectcolor(picture.at(1023, 767), {255, 0, 0, 0}, "the picture's far corner");
    sdltest::caplimits(0);
    sdltest::keepnothing(false);
  }
  windowtest::forgetdisplay();
}
