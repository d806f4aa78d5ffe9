// A whole round of type 1 played with scripted keys under the headless
// backend: the player's blows and the computer's land by the rules of the
// combo counter, energy and score, the announcements follow them, and with
// a fixed seed and script the run is the same every time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fighters/man.h"
#include "support/harness.h"

namespace {

constexpr int hashframe = 1999;  // the hash is taken after 2000 frames
// The hash of the recorded run: any change to the order of a loop or of a
// random draw anywhere in a round's simulation changes it.
constexpr std::uint64_t recordedhash = 0x548f30d24a87056cull;

// What one scripted round did.
struct roundrun {
  std::uint64_t hash = 0;
  int playerblows = 0;
  int enemyblows = 0;
  int doubleblows = 0;
  int maxcombo = 0;
  int64 levelscore = 0;
  int64 scoresum = 0;  // the score the blows seen should have earned
  int returned = 0;
  std::vector<std::string> broken;  // every rule seen broken, with its frame
};

// FNV-1a over the bits of every ball's position and every fighter's energy.
class fnv {
 public:
  void add(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      value ^= (bits >> (8 * i)) & 0xffu;
      value *= 0x100000001b3ull;
    }
  }
  std::uint64_t value = 0xcbf29ce484222325ull;
};

std::uint64_t hashround(const game& g) {
  fnv h;
  for (int f = 1; f <= g.mancount; ++f) {
    const man& m = *g.men[f];
    h.add(m.energy);
    for (int i = 1; i <= m.nballs; ++i) {
      h.add(m.balls[i]->x);
      h.add(m.balls[i]->y);
    }
  }
  return h.value;
}

// The player swings its head right and left through the computer fighter,
// up on the way right and down on the way left, once a second; no hidden
// key pair is ever held.
void script(platform::headlessbackend& screen) {
  for (int start = 60; start < 2000; start += 60) {
    screen.hold(start, start + 29, platform::KEY_RIGHT);
    screen.hold(start + 30, start + 59, platform::KEY_LEFT);
    screen.hold(start + 15, start + 24, platform::KEY_UP);
    screen.hold(start + 45, start + 54, platform::KEY_DOWN);
  }
  // leave whatever screen the round has reached
  screen.hold(2005, 2010, platform::KEY_ESCAPE);
}

bool isblowtext(const std::string& s) { return s == "BODY BLOW!" || s == "HEAD BLOW!"; }

// Checks between two frames what the frame's blows did. With two fighters
// a frame holds at most one hard contact, so at most one settling of blows.
class referee {
 public:
  referee(game& g, roundrun& run) : g(g), run(run) {}

  void frame(int n) {
    const man& player = *g.men[1];
    const man& enemy = *g.men[2];
    if (n == 0) remember();
    const float lost1 = energy1 - player.energy;
    const float lost2 = energy2 - enemy.energy;
    const int64 earned = g.levelscore - score;

    if (player.energy < 0.0f || enemy.energy < 0.0f) fail(n, "energy below 0");
    if (n == 1 && g.scritta != "   LEVEL 1   ") fail(n, "no level announcement");
    if (n == 100 && g.scritta != "FIGHT!") fail(n, "no FIGHT!");
    const bool blow = lost1 > 0.0f || lost2 > 0.0f;
    // blows count from tick 101, in the frame after "FIGHT!"
    if (blow && n <= 100) fail(n, "a blow before FIGHT!");
    if (blow && result != 0) fail(n, "a blow after the result");
    // the result, once set in this frame, replaces the blow's announcement
    const bool decided = result == 0 && g.result != 0;
    if (decided) {
      const char* expected = g.result == 1 ? "  YOU WIN!  " : "  YOU LOSE!  ";
      if (g.scritta != expected) fail(n, "result announced as '" + g.scritta + "'");
    }

    if (lost1 > 0.0f && lost2 > 0.0f) {
      ++run.doubleblows;
      if (g.combo != 0) fail(n, "a double blow leaves a combo");
      if (!decided && g.scritta != "DOUBLE BLOW!") fail(n, "double blow announced as '" + g.scritta + "'");
      if (earned != 0) fail(n, "a double blow scores");
      checkloss(n, lost1, player.energy, enemy.power, 1);
      checkloss(n, lost2, enemy.energy, player.power, 1);
    } else if (lost2 > 0.0f) {
      ++run.playerblows;
      run.maxcombo = std::max(run.maxcombo, g.combo);
      run.scoresum += int64{g.combo} * g.combo * 1000;
      if (g.combo < 1) fail(n, "a player's blow without a streak");
      if (earned != int64{g.combo} * g.combo * 1000) fail(n, "the score is not combo squared x 1000");
      if (!decided) {
        const bool texted = g.combo == 1 ? isblowtext(g.scritta)
                                         : g.scritta == std::to_string(g.combo) + " HIT COMBO!";
        if (!texted || g.scrittatime != 60) fail(n, "player's blow announced as '" + g.scritta + "'");
      }
      checkloss(n, lost2, enemy.energy, player.power, g.combo);
    } else if (lost1 > 0.0f) {
      ++run.enemyblows;
      if (g.combo != -1) fail(n, "a computer fighter's blow is not a streak of 1");
      if (earned != 0) fail(n, "a computer fighter's blow scores");
      if (!decided && !isblowtext(g.scritta)) fail(n, "computer's blow announced as '" + g.scritta + "'");
      checkloss(n, lost1, player.energy, enemy.power, 1);
    } else if (earned != 0) {
      fail(n, "score without a blow");
    }
    if (n == hashframe) run.hash = hashround(g);
    remember();
  }

 private:
  // A blow costs the streak's size times the striker's power, the energy
  // held at 0.
  void checkloss(int n, float lost, float left, float power, int streak) {
    const float cost = static_cast<float>(streak) * power;
    if (left > 0.0f ? lost != cost : lost > cost) {
      std::ostringstream s;
      s << "lost " << lost << " for a streak of " << streak;
      fail(n, s.str());
    }
  }

  void remember() {
    energy1 = g.men[1]->energy;
    energy2 = g.men[2]->energy;
    score = g.levelscore;
    result = g.result;
  }

  void fail(int n, const std::string& what) {
    run.broken.push_back("frame " + std::to_string(n) + ": " + what);
  }

  game& g;
  roundrun& run;
  float energy1 = 0.0f;
  float energy2 = 0.0f;
  int64 score = 0;
  int result = 0;
};

roundrun playscripted() {
  harness::gamefolder folder(harness::assets::nomusic);
  platform::headlessbackend& screen = harness::fresh();
  script(screen);
  auto g = std::make_unique<game>();
  roundrun run;
  referee watch(*g, run);
  screen.onpresent = [&](int frame) {
    if (g->state != "end" && frame <= hashframe) watch.frame(frame);
  };
  run.returned = harness::playround(*g, {"1", 1, [](game& gg) {
                                           gg.resetoptions();
                                           platform::SeedRnd(20240601);
                                         }});
  run.levelscore = g->levelscore;
  return run;
}

}  // namespace

TEST(combatround, ScriptedBlowsLandByTheRules) {
  const roundrun run = playscripted();
  SCOPED_TRACE("player's blows " + std::to_string(run.playerblows) + ", computer's " +
               std::to_string(run.enemyblows) + ", double " + std::to_string(run.doubleblows) +
               ", best combo " + std::to_string(run.maxcombo));
  for (const std::string& b : run.broken) ADD_FAILURE() << b;
  EXPECT_EQ(run.returned, 3);  // left with Escape after the hash
  EXPECT_GE(run.playerblows, 3);
  EXPECT_GE(run.enemyblows, 1);
  EXPECT_GE(run.maxcombo, 2);
  EXPECT_EQ(run.levelscore, run.scoresum);
}

TEST(combatround, TheSameSeedAndScriptGiveTheSameRound) {
  const roundrun first = playscripted();
  const roundrun second = playscripted();
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.hash, recordedhash) << std::hex << "0x" << first.hash;
}
