// A first start played through the menus as a player does: the splash
// screen, the start screen, the options menu (two values changed, the menu
// left, the preferences file read back), the CONTROLS screen, the score
// table, and QUIT, which ends the program with status 0. About 10 s.
#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>

#include "play_harness.h"
#include "play_screens.h"

namespace {

using namespace playtest;

std::string lines(std::initializer_list<const char*> values) {
  std::string bytes;
  for (const char* v : values) bytes += std::string(v) + "\r\n";
  return bytes;
}

const std::string defaultprefs =
    lines({"1", "0", "4", "5", "1", "5", "1", "3", "0", "6", "6", "1", "1", "10"});

std::string defaultscores() {
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += "NOBODY\r\n0\r\n";
  return bytes;
}

// The file once it holds the bytes, or what it held when the time ran out.
std::string waitforfile(session& s, const std::string& name, const std::string& want) {
  auto began = steady::now();
  std::string got = s.readfile(name);
  while (got != want && msince(began) < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    got = s.readfile(name);
  }
  return got;
}

TEST(playmenus, afirststartshowseverymenuandkeepstheoptionschanged) {
  QF_NEED_PLAY();
  session s("menus");
  ASSERT_FALSE(fs::exists(s.folder() / "prefs.qfp"));
  ASSERT_FALSE(fs::exists(s.folder() / "scores.txt"));
  s.start();
  ASSERT_TRUE(s.waitfor("the splash screen", looks::splash));
  s.keep("splash");
  ASSERT_TRUE(s.waitfor("the start screen", looks::startscreen)) << looks::describe(s.last());
  s.keep("start");
  // start-up wrote both files from the defaults, as they were missing
  EXPECT_EQ(s.readfile("prefs.qfp"), defaultprefs);
  EXPECT_EQ(s.readfile("scores.txt"), defaultscores());

  // OPTIONS: GRAVITY 1 -> 2, AI LEVEL 1 -> 3; nothing is written until the
  // menu is left
  ASSERT_TRUE(choose(s, 2));
  ASSERT_TRUE(
      s.waitfor("GRAVITY selected", [](const shot& x) { return looks::optionselected(x, 1); }));
  s.keep("options");
  s.press("Right");
  for (int i = 0; i < 4; ++i) s.press("Down");
  ASSERT_TRUE(
      s.waitfor("AI LEVEL selected", [](const shot& x) { return looks::optionselected(x, 5); }));
  s.press("Right");
  s.press("Right");
  s.press("Up");
  ASSERT_TRUE(
      s.waitfor("BLOWPOWER selected", [](const shot& x) { return looks::optionselected(x, 4); }));
  EXPECT_EQ(s.readfile("prefs.qfp"), defaultprefs);
  s.press("Escape");
  ASSERT_TRUE(s.waitfor("the start screen after OPTIONS", looks::startscreen));
  EXPECT_EQ(
      waitforfile(s, "prefs.qfp",
                  lines({"1", "0", "4", "5", "1", "5", "1", "3", "0", "6", "6", "2", "3", "10"})),
      lines({"1", "0", "4", "5", "1", "5", "1", "3", "0", "6", "6", "2", "3", "10"}));

  // CONTROLS, left with Escape
  ASSERT_TRUE(choose(s, 3));
  ASSERT_TRUE(s.waitfor("the CONTROLS screen", looks::help)) << looks::describe(s.last());
  s.keep("help");
  s.press("Escape");
  ASSERT_TRUE(s.waitfor("the start screen after CONTROLS", looks::startscreen));

  // SCORES: the twenty entries appear one every 5 frames; left with Space
  ASSERT_TRUE(choose(s, 4));
  ASSERT_TRUE(s.waitfor("the score table with entry 20", [](const shot& x) {
    return looks::scores(x) && x.litcount({265, 700, 430, 735}) > 200;
  })) << looks::describe(s.last());
  s.keep("scores");
  s.press("space");
  ASSERT_TRUE(s.waitfor("the start screen after SCORES", looks::startscreen));

  // QUIT
  ASSERT_TRUE(choose(s, 5));
  EXPECT_EQ(s.waitexit(5000), std::optional<int>(0)) << s.output();
  EXPECT_EQ(s.readfile("scores.txt"), defaultscores());
}

}  // namespace
