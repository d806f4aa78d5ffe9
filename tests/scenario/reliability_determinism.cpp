// The same seed and keys give the same game: the whole program run headless
// from its first start (it seeds its random numbers from the clock, which
// the headless backend makes a virtual one), the soak's scripted player
// through the menus and level after level of type 1 for 10,000 round
// frames, each level won with the hidden key pair after 900 frames of
// random keys. Every ball's position, every fighter's energy and
// the scores of every round frame are folded into one hash, with the
// high-score table at the end, and compared with a recorded constant: a
// change to the order of a loop or of a random draw anywhere in the game
// changes it. The unit tests run in the normal and the sanitizer build, so
// both give this value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fighters/man.h"
#include "screens/highscore.h"
#include "soak/autoplay.h"
#include "support/harness.h"

namespace {

constexpr long hashframes = 10000;
constexpr std::uint64_t recordedhash = 0x4c333b39d4579d7cull;

// FNV-1a over the bytes of the values folded in.
class fnv {
 public:
  template <typename T>
  void add(T v) {
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    for (unsigned char c : bytes) {
      value ^= c;
      value *= 0x100000001b3ull;
    }
  }
  std::uint64_t value = 0xcbf29ce484222325ull;
};

void addframe(fnv& h, const game& g) {
  h.add(g.level);
  h.add(g.ticks);
  h.add(g.levelscore);
  h.add(g.totalscore);
  h.add(g.combo);
  for (int f = 1; f <= g.mancount; ++f) {
    const man& m = *g.men[f];
    h.add(m.energy);
    for (int i = 1; i <= m.nballs; ++i) {
      h.add(m.balls[i]->x);
      h.add(m.balls[i]->y);
    }
  }
}

struct gamerun {
  std::uint64_t hash = 0;
  long roundframes = 0;
  int rounds = 0;
  int highestlevel = 0;
};

gamerun playandhash() {
  harness::gamefolder folder(harness::assets::nomusic);
  platform::headlessbackend& screen = harness::fresh();
  auto g = std::make_unique<game>();
  autoplay::player player(*g, 11);
  player.winafter = 900;
  fnv h;
  gamerun run;
  screen.onpresent = [&](int) {
    if (player.roundframes >= hashframes || !player.step()) return;
    addframe(h, *g);
    run.highestlevel = std::max(run.highestlevel, g->level);
    if (player.roundframes == hashframes) platform::requestquit();
  };
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  for (const auto& entry : g->highscores) {
    for (char c : entry->name) h.add(c);
    h.add(entry->score);
  }
  run.hash = h.value;
  run.roundframes = player.roundframes;
  run.rounds = player.rounds;
  return run;
}

TEST(determinism, TenThousandRoundFramesOfAWholeGameHashToTheRecordedValue) {
  const gamerun first = playandhash();
  // the run went through rounds of one to several computer fighters
  EXPECT_EQ(first.roundframes, hashframes);
  EXPECT_GE(first.rounds, 5);
  EXPECT_GE(first.highestlevel, 5);
  EXPECT_EQ(first.hash, recordedhash) << std::hex << "0x" << first.hash << std::dec << " after " << first.rounds
                                      << " rounds, up to level " << first.highestlevel;
  // and a second run in the same process, after the first changed every
  // static the game has, gives it again
  EXPECT_EQ(playandhash().hash, first.hash);
}

}  // namespace
