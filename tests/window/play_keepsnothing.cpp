// The program on a stand-in for a driver that keeps nothing of the window's
// back buffer after a swap (it fills it with magenta when the display opens
// and after every swap): the splash's first frame shows the logo on black,
// and a paused round shows the round's last frame for as long as it lasts.
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "play_harness.h"
#include "play_screens.h"

namespace {

using namespace playtest;

void sleepms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Pixels of the stand-in's magenta.
int loud(const shot& s) {
  return s.count(wholescreen, [](color c) { return c == color{255, 0, 255}; });
}

// The logo's box and the band of the line of small text below it.
constexpr box logo{409, 196, 614, 471};
constexpr box smallline{380, 495, 644, 550};

int litoutsidesplash(const shot& s) {
  return s.litcount(wholescreen) - s.litcount(logo) - s.litcount(smallline);
}

TEST(playkeepsnothing, thesplashandapausedroundshowthegamesownpicture) {
  QF_NEED_PLAY();
  session s("keepsnothing");
  std::filesystem::copy_file(QF_KEEPSNOTHING_PROGRAM, s.folder() / "quillfray",
                             std::filesystem::copy_options::overwrite_existing);
  // slow motion 0 (no hit stops), the other options at their defaults
  s.writefile("prefs.qfp",
              "1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n1\r\n0\r\n0\r\n6\r\n6\r\n1\r\n1\r\n10\r\n");
  ASSERT_TRUE(s.start());

  // the first picture the window shows: the splash's first frame, which is
  // drawn without clearing, over the black of a new picture
  ASSERT_TRUE(s.waitfor(
      "the first frame", [](const shot& x) { return x.litcount(wholescreen) > 0; }, windowms));
  s.keep("firstframe");
  EXPECT_TRUE(looks::splash(s.last())) << looks::describe(s.last());
  EXPECT_EQ(loud(s.last()), 0);
  EXPECT_EQ(litoutsidesplash(s.last()), 0);

  ASSERT_TRUE(s.waitfor("the start screen", looks::startscreen));
  ASSERT_TRUE(choose(s, 1));
  ASSERT_TRUE(choosetype(s, 1));
  ASSERT_TRUE(s.waitfor("fighter 1 faded in",
                        [](const shot& x) { return looks::player1(x).pixels > 400; }));

  // P pauses the round: once the picture stands still the pause holds, and
  // 0.7 s later (the span this checks, not a wait) the same picture is
  // still there
  ASSERT_TRUE(pauseround(s));
  shot paused = s.last();
  s.keep("paused");
  sleepms(700);
  shot later = s.screenshot();
  ASSERT_FALSE(later.empty());
  for (const shot* x : {&paused, &later}) {
    EXPECT_TRUE(looks::round(*x)) << looks::describe(*x);
    // a spoilt buffer shown would be magenta all over
    EXPECT_LT(loud(*x), 1000);
  }
  EXPECT_EQ(later.changed(paused, wholescreen), 0);

  // P again: the round goes on
  s.press("p");
  EXPECT_TRUE(s.waitfor("the round to go on", [&paused](const shot& x) {
    return looks::round(x) && x.changed(paused, wholescreen) > 100;
  }));

  s.closewindow();
  EXPECT_EQ(s.waitexit("the end of the program after the close request"), std::optional<int>(0))
      << s.output();
}

}  // namespace
