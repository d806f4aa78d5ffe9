// The round's state machine, driven frame by frame with energies and held
// keys set directly, and the opening announcements.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "screens/highscore.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

// Drives only the tick counter and changemodes, so energies, keys and scores change just where a
// test sets them or the state machine does. Each test calls start first, because g is null until
// then.
class statemachine : public ::testing::Test {
 protected:
  harness::gamefolder folder{harness::assets::none};
  std::unique_ptr<game> g;

  // May be called again within a test: the old game is replaced and the keyboard reset, so keys
  // are pressed after start. The fixed seed repeats the same random numbers each time.
  void start(const std::string& mode, int level = 1) {
    harness::fresh();
    SeedRnd(3);
    g = std::make_unique<game>();
    g->initscores();
    g->mode = mode;
    g->level = level;
    g->initplay();
  }

  // The tick counter and the state machine of one frame.
  void frame() {
    // Raised before changemodes, so a state entered in this frame has a statetime equal to ticks.
    ++g->ticks;
    g->changemodes();
  }

  // Frames until the state changes, at most limit.
  int framesuntilchange(int limit) {
    // A copy, because changemodes overwrites the state. The return value counts frames from 1, so
    // a state entered at tick T and left at T + 100 gives 100; -1 means it outlasted the limit.
    std::string before = g->state;
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (g->state != before) return n;
    }
    return -1;
  }

  // Fighters count from 1. Only the energy is set here; the result follows in the next frame.
  void knockout(int fighter) { g->men[fighter]->energy = 0.0f; }
};

TEST_F(statemachine, TwoVsBothOutInOneFrameGoesToPlayerTwo) {
  start("2vs");
  knockout(1);
  knockout(2);
  frame();
  EXPECT_EQ(g->result, 2);
  EXPECT_EQ(g->scritta, "PLAYER 2 WINS!");
  EXPECT_EQ(g->scrittatime, 100);
  EXPECT_EQ(g->state, "tell result");
  EXPECT_EQ(g->statetime, g->ticks);
}

TEST_F(statemachine, TwoVsEndsOnSpaceInTheKnockOutFrameOrAfter400Frames) {
  start("2vs");
  knockout(2);
  // Held during the knock-out frame, so one changemodes call both decides the result and ends the
  // round, and "tell result" is never seen between frames.
  keyboard::press(KEY_SPACE);
  frame();
  EXPECT_EQ(g->result, 1);
  EXPECT_EQ(g->scritta, "PLAYER 1 WINS!");
  EXPECT_EQ(g->state, "end");

  start("2vs");
  keyboard::reset();
  // Energy below zero is brought back to exactly 0 in the frame that sets the fighter out.
  g->men[2]->energy = -3.0f;
  frame();
  EXPECT_EQ(g->men[2]->energy, 0.0f);
  EXPECT_EQ(g->men[2]->dead, 1);
  EXPECT_EQ(framesuntilchange(1000), 400);
  EXPECT_EQ(g->state, "end");
}

TEST_F(statemachine, TypeOneLastEnemyAndPlayerOutTogetherIsALossWithTheScoreCounted) {
  start("1", 3);
  g->levelscore = 7000;
  g->totalscore = 100;
  for (int i = 1; i <= g->mancount; ++i) knockout(i);
  frame();
  EXPECT_EQ(g->result, 2);
  EXPECT_EQ(g->scritta, "  YOU LOSE!  ");
  // the win step ran first: level score plus a bonus of 0 at energy 0
  EXPECT_EQ(g->totalscore, 7100);
  EXPECT_EQ(framesuntilchange(200), 100);
  EXPECT_EQ(g->state, "game over");
}

TEST_F(statemachine, TypeOneWinCountsTheBonusOnceAndTalliesAfter100Frames) {
  start("1", 3);
  g->levelscore = 1000;
  knockout(2);
  frame();
  // At level 3 fighters 2 and 3 are both enemies, so one of them out decides nothing yet.
  EXPECT_EQ(g->result, 0);
  knockout(3);
  frame();
  EXPECT_EQ(g->result, 1);
  EXPECT_EQ(g->scritta, "  YOU WIN!  ");
  // 1000 is the level score and the other 100000 the bonus for fighter 1's untouched energy. The
  // same total 100 frames later shows that neither is added again.
  EXPECT_EQ(g->totalscore, 101000);
  // a fighter out after the round is decided is not set out
  knockout(1);
  EXPECT_EQ(framesuntilchange(200), 100);
  EXPECT_EQ(g->men[1]->dead, 0);
  EXPECT_EQ(g->result, 1);
  EXPECT_EQ(g->totalscore, 101000);
  EXPECT_EQ(g->state, "level completed");
}

TEST_F(statemachine, TwoCoopLosesOnlyWithBothPlayersOut) {
  start("2coop", 1);
  knockout(1);
  frame();
  EXPECT_EQ(g->result, 0);
  EXPECT_EQ(g->state, "game");
  knockout(2);
  frame();
  EXPECT_EQ(g->result, 2);
  EXPECT_EQ(g->scritta, "  YOU LOSE!  ");

  start("2coop", 1);
  // In this mode fighters 1 and 2 are the players, so at level 1 fighter 3 is the last enemy.
  knockout(3);
  frame();
  EXPECT_EQ(g->result, 1);
}

TEST_F(statemachine, EnterHeldWhenTheResultEndsLeavesTheTallyInItsFirstFrame) {
  start("1", 4);
  knockout(2);
  knockout(3);
  frame();
  keyboard::press(KEY_ENTER);
  // Enter does not shorten the 100 frames of the result. The tally has no such wait, so the call
  // that enters it also leaves it, and "level completed" is never seen here.
  EXPECT_EQ(framesuntilchange(200), 100);
  EXPECT_EQ(g->state, "end");
  EXPECT_EQ(g->statetime, g->ticks);
}

TEST_F(statemachine, LevelTwentyLeadsToTheNameEntryAndTheTable) {
  start("1", 20);
  knockout(2);
  frame();
  for (int i = 0; i < 100; ++i) frame();
  ASSERT_EQ(g->state, "level completed");
  keyboard::press(KEY_SPACE);
  frame();
  EXPECT_EQ(g->state, "game over");
  keyboard::release(KEY_SPACE);
  keyboard::press(KEY_SPACE);
  // Space never leaves the game-over screen
  EXPECT_EQ(framesuntilchange(100), -1);
  keyboard::release(KEY_SPACE);
  int64 total = g->totalscore;
  ASSERT_GT(total, 0);
  std::string name = g->name;
  keyboard::press(KEY_ENTER);
  int t = g->ticks - g->statetime;
  int n = framesuntilchange(100);
  // Enter counts once more than 20 frames have passed since statetime: at t = 5 that takes 16 more
  // frames, at t = 20 one, and beyond that the next frame does it.
  EXPECT_EQ(n, t > 20 ? 1 : 21 - t);
  EXPECT_EQ(g->state, "highscores");
  EXPECT_EQ(g->highscores.front()->score, total);
  EXPECT_EQ(g->highscores.size(), 20u);
  // The file already holds the new score when the table appears, not only when the program ends.
  EXPECT_NE(folder.read("scores.txt").find(String(total)), std::string::npos);
  // Enter still held: taken once t is above 20
  EXPECT_EQ(framesuntilchange(100), 21);
  EXPECT_EQ(g->state, "end");
  EXPECT_EQ(g->exitcode, 0);
}

TEST_F(statemachine, EnterHeldBeforeGameOverCountsAtT21) {
  start("1", 1);
  knockout(1);
  frame();
  keyboard::press(KEY_ENTER);
  EXPECT_EQ(framesuntilchange(200), 100);
  EXPECT_EQ(g->state, "game over");
  EXPECT_EQ(framesuntilchange(100), 21);
  EXPECT_EQ(g->state, "highscores");
}

TEST_F(statemachine, EscapeInGameOverChangesNeitherTableNorFile) {
  start("1", 1);
  g->writescores();
  std::string before = folder.read("scores.txt");
  g->totalscore = 5000;
  knockout(1);
  frame();
  // 100 frames bring the game-over screen and 50 more pass on it, so Escape comes well after the
  // wait that applies to Enter.
  for (int i = 0; i < 150; ++i) frame();
  ASSERT_EQ(g->state, "game over");
  keyboard::press(KEY_ESCAPE);
  frame();
  EXPECT_EQ(g->state, "end");
  EXPECT_EQ(g->exitcode, 3);
  EXPECT_EQ(folder.read("scores.txt"), before);
  // The table starts with zeros only, so a stored 5000 would show.
  for (const auto& entry : g->highscores) EXPECT_EQ(entry->score, 0);
}

TEST_F(statemachine, EscapeInTheFirstFrameEndsTheRound) {
  for (const char* mode : {"1", "2vs", "2coop"}) {
    start(mode, 1);
    keyboard::press(KEY_ESCAPE);
    // Called without frame(), so the ticks are still as initplay left them.
    g->changemodes();
    EXPECT_EQ(g->state, "end") << mode;
    EXPECT_EQ(g->exitcode, 3) << mode;
    EXPECT_EQ(g->result, 0) << mode;
  }
}

TEST_F(statemachine, TheInRoundTableIgnoresKeysUntilT21) {
  start("1", 1);
  g->state = "highscores";
  // The wait is measured from statetime, so it has to be set along with the state.
  g->statetime = g->ticks;
  keyboard::press(KEY_SPACE);
  EXPECT_EQ(framesuntilchange(100), 21);
}

TEST(openingannouncements, LevelOrBoutsAtTick1AndFightAt100) {
  struct row {
    std::string mode;
    int level, wins1, wins2;
    std::string text;
  };
  for (const row& r : std::vector<row>{{"1", 7, 0, 0, "   LEVEL 7   "},
                                       {"2coop", 12, 0, 0, "   LEVEL 12   "},
                                       {"2vs", 1, 0, 0, "  0 - 0  "},
                                       {"2vs", 1, 3, 1, "  3 - 1  "},
                                       {"2vs", 1, 10, 3, "  10 - 3  "}}) {
    game g;
    g.mode = r.mode;
    g.level = r.level;
    // Indexed by player number; entry 0 is a filler.
    g.wins = {0, r.wins1, r.wins2};
    // A leftover text and time, so that a call which should change nothing can be told from one
    // that writes.
    g.scritta = "HEAD BLOW!";
    g.scrittatime = 5;
    g.ticks = 0;
    g.FIGHT();
    EXPECT_EQ(g.scritta, "HEAD BLOW!");
    g.ticks = 1;
    g.FIGHT();
    EXPECT_EQ(g.scritta, r.text);
    EXPECT_EQ(g.scrittatime, 80);
    g.ticks = 99;
    // Differs from the 80 an announcement sets, so a repeat at tick 99 would be noticed.
    g.scrittatime = 3;
    g.FIGHT();
    EXPECT_EQ(g.scrittatime, 3);
    g.ticks = 100;
    g.FIGHT();
    EXPECT_EQ(g.scritta, "FIGHT!");
    EXPECT_EQ(g.scrittatime, 80);
  }
}

}  // namespace
