// SLOW (about 45 s): a whole game of type 1 played in the window. The
// hidden key pair 7+3 wins level 1, the arrow keys steer fighter 1 to the
// four walls while the result and the tally show, 7+3 wins levels 2 to 7,
// level 8 is lost, and the name typed on the game-over screen heads the
// score table and scores.txt.
//
// A fighter left idle is almost never beaten: at AI level 10 and blow
// power 10 the computer lands two or three blows (of the 20 it needs) in
// 6000 frames. So level 8 is lost with the second hidden key pair, 2+9,
// held: with the constraints off the fighters fall apart into loose balls,
// and four computer fighters beat one player within about 1400 frames.
// Should the player win a level that way after all, the next one is played
// the same way.
#include <sstream>
#include <string>
#include <vector>

#include "play_harness.h"
#include "play_screens.h"

namespace {

using namespace playtest;

std::vector<std::string> splitlines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(bytes);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The right edge of the name of entry i of the score table (x 270 on,
// line y 100 + 30 i, scale 0.15), in the colour of the heading.
int nameright(const shot& s, int entry, color heading) {
  int top = 100 + 30 * entry;
  return s.bounds({265, top + 4, 600, top + 30}, [heading](color c) { return c == heading; }).right;
}

TEST(playoneplayer, slow_agameoftypeoneplayedtoitsnameinthescoretable) {
  QF_NEED_PLAY();
  session s("oneplayer");
  // players speed 4, flexibility 5, blow power 10, slow motion 0 (no hit
  // stops), gravity 0, AI level 10
  s.writefile("prefs.qfp",
              "1\r\n0\r\n4\r\n5\r\n1\r\n10\r\n1\r\n0\r\n0\r\n6\r\n6\r\n0\r\n10\r\n10\r\n");
  ASSERT_TRUE(tostartscreen(s));
  ASSERT_TRUE(choose(s, 1));
  ASSERT_TRUE(s.waitfor("the game-type screen", looks::gametype));
  s.keep("gametype");
  ASSERT_TRUE(choosetype(s, 1));
  ASSERT_TRUE(s.waitfor("the level announcement", looks::announcement))
      << looks::describe(s.last());
  s.keep("announcement");

  ASSERT_TRUE(s.waitfor("fighter 1 faded in",
                        [](const shot& x) { return looks::player1(x).pixels > 400; }));
  s.keep("fighters");

  // level 1 won with 7+3, held until the tally: "  YOU WIN!  ", then the
  // tally, left with Enter
  s.keydown({"7", "3"});

  // The player's keys still act while the result and the tally show. With
  // the computer fighter out the camera frames fighter 1 alone, so the
  // arena's wall comes into view on the side it is steered to (gravity 0:
  // up and down too).
  using looks::edge;
  ASSERT_TRUE(steerto(s, {"Left"}, {edge::left}, {edge::right}, "fighter 1 at the left wall"));
  s.keep("steeredleft");
  ASSERT_TRUE(steerto(s, {"Right"}, {edge::right}, {edge::left}, "fighter 1 at the right wall"));
  ASSERT_TRUE(steerto(s, {"Up"}, {edge::top}, {edge::bottom}, "fighter 1 at the ceiling"));
  ASSERT_TRUE(steerto(s, {"Down"}, {edge::bottom}, {edge::top}, "fighter 1 on the floor"));
  ASSERT_TRUE(s.waitfor("the level tally", looks::tally)) << looks::describe(s.last());
  s.keyup({"7", "3"});
  ASSERT_TRUE(s.waitfor("the tally's four rows", [](const shot& x) {
    return looks::tally(x) &&
           looks::sametext(x, {0, 30, shot::width, 215}, {100, 540, 600, 620}) > 3000;
  }));
  s.keep("tally");
  ASSERT_TRUE(
      s.holduntil({"Return"}, "the tally to go", [](const shot& x) { return !looks::tally(x); }));
  for (int level = 2; level <= 7; ++level) ASSERT_TRUE(winlevel(s)) << "level " << level;

  // level 8 lost, or a later one should a level be won after all
  bool lost = false;
  for (int level = 8; level <= 10 && !lost; ++level) {
    ASSERT_TRUE(s.waitfor("the level announcement", looks::announcement)) << "level " << level;
    s.keydown({"2", "9"});
    ASSERT_TRUE(s.waitfor(
        "the round decided", [](const shot& x) { return looks::gameover(x) || looks::tally(x); },
        120000))
        << "level " << level;
    s.keyup({"2", "9"});
    lost = looks::gameover(s.last());
    if (!lost) {
      ASSERT_TRUE(s.holduntil({"Return"}, "the tally to go",
                              [](const shot& x) { return !looks::tally(x); }));
    }
  }
  ASSERT_TRUE(lost) << "levels 8 to 10 were all won";

  // the prompt shows 120 frames in (the total is above every score of the
  // table); the name typed shows in capitals
  ASSERT_TRUE(s.waitfor("the name prompt", [](const shot& x) {
    return looks::gameover(x) &&
           looks::sametext(x, {0, 30, shot::width, 215}, {0, 455, shot::width, 515}) > 1000;
  }));
  EXPECT_FALSE(looks::nameshown(s.last()));
  s.keep("gameover");
  s.type("playtest");
  ASSERT_TRUE(s.waitfor("the name", looks::nameshown));
  s.keep("name");

  // Enter: the score goes into the table and its file is written
  ASSERT_TRUE(s.holduntil({"Return"}, "the score table", looks::roundscores));
  ASSERT_TRUE(s.waituntil("scores.txt headed by PLAYTEST", [&] {
    return s.readfile("scores.txt").rfind("PLAYTEST\r\n", 0) == 0;
  }));
  std::vector<std::string> file = splitlines(s.readfile("scores.txt"));
  ASSERT_EQ(file.size(), 40u);
  EXPECT_EQ(file[0], "PLAYTEST");
  EXPECT_GT(std::stoll(file[1]), 0);
  for (std::size_t i = 2; i < 40; i += 2) {
    EXPECT_EQ(file[i], "NOBODY");
    EXPECT_EQ(file[i + 1], "0");
  }
  // entry 1 "1 : PLAYTEST" runs further right than entry 2 "2 : NOBODY"
  ASSERT_TRUE(s.waitfor("the table's twenty entries",
                        [](const shot& x) { return looks::roundscoresto(x, 20); }));
  s.keep("highscores");
  color heading = s.last().text({0, 30, shot::width, 128}).value;
  EXPECT_GT(nameright(s.last(), 1, heading), nameright(s.last(), 2, heading) + 15);

  // Enter ends the round and the game: the start screen, where Escape ends
  // the program
  ASSERT_TRUE(s.holduntil({"Return"}, "the start screen", looks::startscreen));
  EXPECT_TRUE(endbyescape(s));
}

}  // namespace
