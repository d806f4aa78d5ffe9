// Bouts of type 2vs through the type loop: the bout text counts the wins,
// a knock-out of both counts for player 2, and Escape leaves the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

void hold(int key) {
  if (!KeyDown(key)) keyboard::press(key);
}

TEST(twovs, BoutTextsCountTheWinsAndBothOutGoesToPlayerTwo) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  auto g = std::make_unique<game>();
  harness::skipsplash(b);
  b.tap(3, KEY_ENTER);  // PLAY
  b.tap(4, KEY_DOWN);   // 2 PLAYERS VS
  b.tap(6, KEY_ENTER);
  int bout = 0;
  bool leaving = false;
  std::vector<std::string> texts, results;
  b.onpresent = [&](int) {
    game& G = *g;
    if (leaving) {
      // the start screen: end the program
      keyboard::release(KEY_ESCAPE);
      keyboard::press(KEY_ESCAPE);
      return;
    }
    if (G.state == "game") {
      keyboard::release(KEY_ENTER);
      if (G.ticks == 1) ++bout;
      if (G.ticks == 2) texts.push_back(G.scritta);
      // bout 1: the key pair empties player 2
      if (bout == 1 && G.ticks == 100) {
        hold(KEY_0 + 7);
        hold(KEY_0 + 3);
      }
      // bout 2: both out in one frame
      if (bout == 2 && G.ticks == 50) {
        G.men[1]->energy = 0.0f;
        G.men[2]->energy = 0.0f;
      }
      if (bout == 3 && G.ticks == 10) {
        hold(KEY_ESCAPE);
        leaving = true;
      }
    }
    if (G.state == "tell result") {
      keyboard::release(KEY_0 + 7);
      keyboard::release(KEY_0 + 3);
      if (results.size() < static_cast<std::size_t>(bout)) results.push_back(G.scritta);
      hold(KEY_ENTER);
    }
  };
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  EXPECT_EQ(texts, (std::vector<std::string>{"  0 - 0  ", "  1 - 0  ", "  1 - 1  "}));
  EXPECT_EQ(results, (std::vector<std::string>{"PLAYER 1 WINS!", "PLAYER 2 WINS!"}));
  EXPECT_EQ(g->wins[1], 1);
  EXPECT_EQ(g->wins[2], 1);
  EXPECT_EQ(g->level, 1);
}

TEST(twovs, ANewGameStartsTheWinsAtZero) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  auto g = std::make_unique<game>();
  g->wins = {0, 4, 2};
  g->mode = "2vs";
  std::string first;
  b.onpresent = [&](int) {
    if (g->ticks == 2) {
      first = g->scritta;
      hold(KEY_ESCAPE);
    }
  };
  g->startup();
  g->playtype2vs();
  EXPECT_EQ(first, "  0 - 0  ");
  EXPECT_EQ(g->wins[1], 0);
  EXPECT_EQ(g->wins[2], 0);
}

}  // namespace
