// Games of types 1 and 2coop played through the type loop: the hidden key
// pair 7+3 wins every level, the tally counts, level 20 leads to the name
// entry and the score file; Escape there changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "screens/highscore.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

void hold(int key) {
  if (!KeyDown(key)) keyboard::press(key);
}

void release(int key) { keyboard::release(key); }

// A fresh press of a key, held or not.
void press(int key) {
  keyboard::release(key);
  keyboard::press(key);
}

constexpr int key7 = KEY_0 + 7;
constexpr int key3 = KEY_0 + 3;

// Holds 7+3 from the frame that announces "FIGHT!" (its first frame starts
// at tick 100), so every computer fighter is out before a blow can count.
void winatfight(game& g) {
  if (g.state == "game" && g.ticks == 100) {
    hold(key7);
    hold(key3);
  }
  if (g.state != "game") {
    release(key7);
    release(key3);
  }
}

int statetime(const game& g) { return g.ticks - g.statetime; }

TEST(typeone, TwentyLevelsWonWithTheKeyPairEndInTheNameEntryAndTheScoreFile) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  auto g = std::make_unique<game>();
  harness::skipsplash(b);
  b.tap(3, KEY_ENTER);  // PLAY
  b.tap(5, KEY_ENTER);  // 1 PLAYER
  std::vector<std::string> levels, results;
  std::vector<std::string> tally;
  int tallyframe = -1;
  bool typed = false;
  b.onpresent = [&](int frame) {
    game& G = *g;
    // back on the start screen after the game: end the program
    if (G.level > 20) {
      release(KEY_ENTER);
      press(KEY_ESCAPE);
      return;
    }
    if (G.state == "game") {
      release(KEY_ENTER);
      if (G.ticks == 2) levels.push_back(G.scritta);
    }
    winatfight(G);
    if (G.state == "tell result" && statetime(G) == 0) results.push_back(G.scritta);
    if (G.state == "level completed") {
      int t = statetime(G);
      // level 1: let the tally count to its end and read it
      if (G.level == 1 && t == 425) {
        b.record(frame + 1, frame + 1);
        tallyframe = frame + 1;
      }
      if (frame == tallyframe) {
        for (const auto* d : harness::texts(*b.findframe(frame))) tally.push_back(d->string);
      }
      if (G.level != 1 || t > 425) hold(KEY_ENTER);
    }
    if (G.state == "game over") {
      int t = statetime(G);
      if (t < 30) release(KEY_ENTER);
      if (t == 5 && !typed) {
        for (int c : std::vector<int>{'a', 'b', KEY_BACKSPACE, 'c', '~', 'd'}) keyboard::type(c);
        typed = true;
      }
      if (t == 30) hold(KEY_ENTER);
    }
  };
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);

  ASSERT_EQ(levels.size(), 20u);
  for (int level = 1; level <= 20; ++level) {
    EXPECT_EQ(levels[static_cast<std::size_t>(level - 1)], "   LEVEL " + std::to_string(level) + "   ");
  }
  EXPECT_EQ(results, std::vector<std::string>(20, "  YOU WIN!  "));
  // no blow counted: each level won earns the full energy bonus
  const std::vector<std::string> counted = {"LEVEL 1 COMPLETED", "MAX COMBO: ", "0", "COMBO SCORE: ", "0",
                                            "ENERGY BONUS: ", "0", "TOTAL SCORE: ", "100000"};
  EXPECT_EQ(tally, counted);
  EXPECT_EQ(g->totalscore, 2000000);
  EXPECT_EQ(g->level, 21);
  EXPECT_EQ(g->name, "ACD");
  std::string expected = "ACD\r\n2000000\r\n";
  for (int i = 0; i < 19; ++i) expected += "NOBODY\r\n0\r\n";
  EXPECT_EQ(folder.read("scores.txt"), expected);
}

TEST(typeone, EscapeInGameOverChangesNoFile) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  auto g = std::make_unique<game>();
  std::string before;
  b.onpresent = [&](int) {
    game& G = *g;
    if (before.empty()) before = folder.read("scores.txt");
    winatfight(G);
    if (G.state == "level completed") hold(KEY_ENTER);
    if (G.state == "game over") {
      release(KEY_ENTER);
      if (statetime(G) == 30) hold(KEY_ESCAPE);
    }
  };
  int r = harness::playround(*g, {"1", 20, nullptr});
  EXPECT_EQ(r, 3);
  EXPECT_EQ(g->totalscore, 100000);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(folder.read("scores.txt"), before);
  for (const auto& entry : g->highscores) EXPECT_EQ(entry->score, 0);
}

TEST(typeone, ALostLevelEndsTheGame) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  auto g = std::make_unique<game>();
  harness::skipsplash(b);
  b.tap(3, KEY_ENTER);
  b.tap(5, KEY_ENTER);
  int rounds = 0;
  b.onpresent = [&](int) {
    game& G = *g;
    if (G.level > 1) {
      press(KEY_ESCAPE);
      return;
    }
    if (G.state == "game" && G.ticks == 1) ++rounds;
    if (G.state == "game" && G.ticks == 30) G.men[1]->energy = 0.0f;
    // Space and Enter leave the result only after 100 frames; Space never leaves game over
    if (G.state == "tell result" || G.state == "game over") hold(KEY_SPACE);
    if (G.state == "game over" && statetime(G) == 40) hold(KEY_ENTER);
  };
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(g->level, 2);
  EXPECT_EQ(g->result, 2);
  // a total of 0 earns no place: the table is as it was
  for (const auto& entry : g->highscores) EXPECT_EQ(entry->name, "NOBODY");
}

TEST(twocoop, LevelsGiveSixFightersAndTheKeyPairEmptiesPlayerTwoToo) {
  struct row {
    int level;
    int strong;
  };
  for (row r : std::vector<row>{{8, 0}, {18, 1}}) {
    harness::gamefolder folder;
    headlessbackend& b = harness::fresh();
    auto g = std::make_unique<game>();
    int fighters = 0;
    std::vector<float> sizes;
    std::vector<int> strong;
    int result = -1;
    std::vector<int> dead;
    b.onpresent = [&](int) {
      game& G = *g;
      if (G.ticks == 1) {
        fighters = G.mancount;
        for (int i = 1; i <= G.mancount; ++i) {
          sizes.push_back(G.men[i]->size);
          strong.push_back(G.men[i]->strong);
        }
      }
      winatfight(G);
      if (G.state == "tell result" && result < 0) {
        result = G.result;
        for (int i = 1; i <= G.mancount; ++i) dead.push_back(G.men[i]->dead);
        hold(KEY_ESCAPE);
      }
    };
    EXPECT_EQ(harness::playround(*g, {"2coop", r.level, nullptr}), 3);
    EXPECT_EQ(fighters, 6);
    EXPECT_EQ(sizes, std::vector<float>(6, 2.0f));
    EXPECT_EQ(strong, (std::vector<int>{0, 0, r.strong, r.strong, r.strong, r.strong}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dead, (std::vector<int>{0, 1, 1, 1, 1, 1}));
  }
}

}  // namespace
