// A first start played through the menus as a player does: the splash
// screen, the start screen, the options menu (two values changed, the menu
// left, the preferences file read back), the CONTROLS screen, the score
// table, and QUIT, which ends the program with status 0. About 10 s.
#include <initializer_list>
#include <optional>
#include <string>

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

// Whether the program's file holds the bytes, once it does.
bool waitforfile(session& s, const std::string& name, const std::string& want) {
  std::string what = name + " as the options menu left it";
  return s.waituntil(what.c_str(), [&] { return s.readfile(name) == want; });
}

// A press of an arrow key in the options menu, and the row it leads to
// seen: the menu counts presses of a key made within one frame as one.
bool moveto(session& s, const char* key, int row, const char* what) {
  s.press(key);
  return s.waitfor(what, [row](const shot& x) { return looks::optionselected(x, row); });
}

TEST(playmenus, afirststartshowseverymenuandkeepstheoptionschanged) {
  QF_NEED_PLAY();
  session s("menus");
  ASSERT_FALSE(fs::exists(s.folder() / "prefs.qfp"));
  ASSERT_FALSE(fs::exists(s.folder() / "scores.txt"));
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.waitfor("the splash screen", looks::splash, windowms));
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
  // a press of Right acts on the row selected as its frame begins, so one
  // made with the Down after it still changes GRAVITY; the two presses of
  // Right on AI LEVEL are frames apart, as Up and Down are seen between them
  s.press("Right");
  ASSERT_TRUE(moveto(s, "Down", 2, "row 2 selected"));
  ASSERT_TRUE(moveto(s, "Down", 3, "row 3 selected"));
  ASSERT_TRUE(moveto(s, "Down", 4, "BLOWPOWER selected"));
  ASSERT_TRUE(moveto(s, "Down", 5, "AI LEVEL selected"));
  s.press("Right");
  ASSERT_TRUE(moveto(s, "Up", 4, "BLOWPOWER selected after the first Right"));
  ASSERT_TRUE(moveto(s, "Down", 5, "AI LEVEL selected again"));
  s.press("Right");
  ASSERT_TRUE(moveto(s, "Up", 4, "BLOWPOWER selected after the second Right"));
  EXPECT_EQ(s.readfile("prefs.qfp"), defaultprefs);
  s.press("Escape");
  ASSERT_TRUE(s.waitfor("the start screen after OPTIONS", looks::startscreen));
  const std::string changed =
      lines({"1", "0", "4", "5", "1", "5", "1", "3", "0", "6", "6", "2", "3", "10"});
  EXPECT_TRUE(waitforfile(s, "prefs.qfp", changed)) << s.readfile("prefs.qfp");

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
  EXPECT_EQ(s.waitexit("the end of the program after QUIT"), std::optional<int>(0)) << s.output();
  EXPECT_EQ(s.readfile("scores.txt"), defaultscores());
}

}  // namespace
