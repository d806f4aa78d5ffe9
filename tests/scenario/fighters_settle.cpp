// Fighters fall into shape: a round of type 1 played by the whole frame
// loop under the headless backend, and the six fighters of level 8 of
// 2coop run by the simulation alone; after 300 frames every fighter stands
// with its joints near their rest length, inside the arena, with no
// position or speed that is not a number.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "fighters/man.h"
#include "platform/backend.h"
#include "support/harness.h"
#include "support/scene.h"

namespace {

constexpr int settleframes = 300;

// What is wrong with the fighters' shapes, empty when nothing is.
std::string misshapen(const game& g) {
  std::ostringstream out;
  for (int f = 1; f <= g.mancount; f++) {
    const man& m = *g.men[f];
    if (!scene::finite(m)) out << "fighter " << f << " has a position that is not finite; ";
    if (!scene::inside(g, m)) out << "fighter " << f << " has a ball outside the arena; ";
    const double stretch = scene::worststretch(m);
    if (stretch > 0.10) out << "fighter " << f << " has a joint " << stretch * 100 << " % off; ";
  }
  return out.str();
}

}  // namespace

TEST(fighterssettle, ARoundOfTypeOneStandsInShapeAfterThreeHundredFrames) {
  harness::gamefolder folder(harness::assets::none);
  platform::headlessbackend& screen = harness::fresh();
  auto g = std::make_unique<game>();
  int first = -1;
  int checked = 0;
  std::string problems;
  harness::roundsetup setup{"1", 1, [&](game& round) {
                              first = screen.frame();
                              screen.onpresent = [&](int frame) {
                                if (frame - first + 1 != settleframes) return;
                                checked = round.mancount;
                                problems = misshapen(round);
                                platform::keyboard::press(platform::KEY_ESCAPE);
                              };
                            }};
  EXPECT_EQ(harness::playround(*g, setup), 3);
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(problems, "");
}

TEST(fighterssettle, SixFightersOfLevelEightOfTwoCoopSettleUnderTheSimulation) {
  platform::useheadless();
  game g;
  scene::round(g, "2coop", 8);
  ASSERT_EQ(g.mancount, 6);
  for (int frame = 0; frame < settleframes; frame++) scene::simulate(g);
  EXPECT_EQ(misshapen(g), "");
}
