// Both players at one keyboard. Type 2vs: the arrow keys move fighter 1 and
// W, A, S, D fighter 2, and a won bout leads to the next with its count
// (about 15 s). Type 2coop: seven levels won with the hidden key pair 7+3
// lead to level 8, the first with six fighters (SLOW, about 20 s).
#include <string>

#include "play_harness.h"
#include "play_screens.h"

namespace {

using namespace playtest;

// The announcement's text from x below 160 to above 864: "PLAYER 1 WINS!".
bool wideannouncement(const shot& x) {
  shot::flat t = x.text({100, 300, 924, 470});
  return looks::announcement(x) && t.where.left < 160 && t.where.right > 864;
}

// A short one in the middle: a bout's count such as "  1 - 0  ".
bool boutcount(const shot& x) {
  shot::flat t = x.text({100, 300, 924, 470});
  return t.pixels > 3000 && t.where.left > 250 && t.where.right < 774;
}

TEST(playversus, bothplayerskeysmovetheirfightersandawonboutleadstothenext) {
  QF_NEED_PLAY();
  session s("versus");
  // slow motion 0, the other options at their defaults
  s.writefile("prefs.qfp",
              "1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n1\r\n0\r\n0\r\n6\r\n6\r\n1\r\n1\r\n10\r\n");
  ASSERT_TRUE(tostartscreen(s));
  ASSERT_TRUE(choose(s, 1));
  ASSERT_TRUE(choosetype(s, 2));
  ASSERT_TRUE(s.waitfor("the first bout's count", boutcount)) << looks::describe(s.last());
  s.keep("bout");
  // The camera frames both fighters. Both pushed left: the left wall in
  // view, the right edge inside the arena. Then one fighter held at the
  // left wall while the other crosses to the right one brings the right
  // wall into view, and so on: each key of both players moves its fighter.
  using looks::edge;
  ASSERT_TRUE(
      steerto(s, {"Left", "a"}, {edge::left}, {edge::right}, "both fighters at the left wall"));
  s.keep("left");
  ASSERT_TRUE(
      steerto(s, {"Left", "d"}, {edge::left, edge::right}, {}, "fighter 2 at the right wall (D)"));
  s.keep("apart");
  ASSERT_TRUE(steerto(s, {"d", "Right"}, {edge::right}, {edge::left},
                      "fighter 1 at the right wall too (Right)"));
  ASSERT_TRUE(steerto(s, {"d", "Left"}, {edge::left, edge::right}, {},
                      "fighter 1 back at the left wall (Left)"));
  ASSERT_TRUE(steerto(s, {"Left", "a"}, {edge::left}, {edge::right},
                      "fighter 2 back at the left wall (A)"));

  // 7+3 empties fighter 2: "PLAYER 1 WINS!"; Enter ends the bout and the
  // next one opens with "  1 - 0  "
  ASSERT_TRUE(s.holduntil({"7", "3"}, "PLAYER 1 WINS!", wideannouncement))
      << looks::describe(s.last());
  s.keep("won");
  ASSERT_TRUE(s.holduntil({"Return"}, "the next bout's count", boutcount));
  s.keep("nextbout");

  // Escape leaves the game for the start screen, where Escape ends the program
  ASSERT_TRUE(s.holduntil({"Escape"}, "the start screen", looks::startscreen));
  EXPECT_TRUE(endbyescape(s));
}

TEST(playcoop, slow_sevenlevelswonleadtolevel8) {
  QF_NEED_PLAY();
  session s("coop");
  ASSERT_TRUE(tostartscreen(s));
  ASSERT_TRUE(choose(s, 1));
  ASSERT_TRUE(choosetype(s, 3));
  for (int level = 1; level <= 7; ++level) ASSERT_TRUE(winlevel(s)) << "level " << level;
  // seven tallies seen, so this is level 8: "   LEVEL 8   ", then its six
  // fighters fade in (counting them in the picture is not reliable: they
  // overlap, and the balls of one fighter part on the screen)
  ASSERT_TRUE(s.waitfor("the level 8 announcement", looks::announcement))
      << looks::describe(s.last());
  s.keep("level8");
  ASSERT_TRUE(s.waitfor("both players faded in", [](const shot& x) {
    return looks::player1(x).pixels > 200 && looks::player2coop(x).pixels > 50;
  })) << looks::describe(s.last());
  s.keep("level8fighters");
  ASSERT_TRUE(s.holduntil({"Escape"}, "the start screen", looks::startscreen));
  EXPECT_TRUE(endbyescape(s));
}

}  // namespace
