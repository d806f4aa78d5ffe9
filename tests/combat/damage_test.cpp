// The combo counter, damage, score and streak announcements of each game
// type, as the blows of hard contacts settle them.
#include <vector>

#include "combat/duel.h"

namespace {

// One blow and what stands after it.
struct step {
  int blowcode;
  int combo;
  float energy1, energy2;
  const char* scritta;
  int64 levelscore;
  int maxcombo;
};

// Each blow is announced first, as the contact does, so a step that sets no
// streak text leaves "BODY BLOW!" in place.
void play(game& g, const std::vector<step>& steps) {
  int n = 0;
  for (const step& s : steps) {
    ++n;
    g.scritta = "BODY BLOW!";
    g.scrittatime = 60;
    g.updateenergy(1, 2, s.blowcode);
    EXPECT_EQ(g.combo, s.combo) << "blow " << n;
    EXPECT_FLOAT_EQ(g.men[1]->energy, s.energy1) << "blow " << n;
    EXPECT_FLOAT_EQ(g.men[2]->energy, s.energy2) << "blow " << n;
    EXPECT_EQ(g.scritta, s.scritta) << "blow " << n;
    EXPECT_EQ(g.scrittatime, 60) << "blow " << n;
    EXPECT_EQ(g.levelscore, s.levelscore) << "blow " << n;
    EXPECT_EQ(g.maxcombo, s.maxcombo) << "blow " << n;
  }
}

}  // namespace

TEST_F(duel, TwoVsStreaksOfBothSides) {
  g.mode = "2vs";
  g.men[2]->power = 1.5f;
  play(g,
       {
           {1, 1, 20.0f, 19.0f, "BODY BLOW!", 1000, 1},
           {1, 2, 20.0f, 17.0f, "2 HIT COMBO!", 5000, 2},
           {1, 3, 20.0f, 14.0f, "3 HIT COMBO!", 14000, 3},
           {10, -1, 18.5f, 14.0f, "BODY BLOW!", 14000, 3},  // player 2 starts a streak
           {10, -2, 15.5f, 14.0f, "2 HIT COMBO!", 14000, 3},
           {10, -3, 11.0f, 14.0f, "3 HIT COMBO!", 14000, 3},
           {1, 1, 11.0f, 13.0f, "BODY BLOW!", 15000, 3},
       });
}

TEST_F(duel, AgainstTheComputerOnlyTheHumanSideBuildsStreaks) {
  for (const char* mode : {"1", "2coop"}) {
    SCOPED_TRACE(mode);
    g.mode = mode;
    g.combo = 0;
    g.levelscore = 0;
    g.maxcombo = 0;
    // a strong computer fighter: power 2.0, double energy
    g.men[1]->energy = 20.0f;
    g.men[2]->power = 2.0f;
    g.men[2]->energy = 40.0f;
    play(g,
         {
             {10, -1, 18.0f, 40.0f, "BODY BLOW!", 0, 0},
             {10, -1, 16.0f, 40.0f, "BODY BLOW!", 0, 0},
             {10, -1, 14.0f, 40.0f, "BODY BLOW!", 0, 0},
             {1, 1, 14.0f, 39.0f, "BODY BLOW!", 1000, 1},
             {1, 2, 14.0f, 37.0f, "2 HIT COMBO!", 5000, 2},
             {10, -1, 12.0f, 37.0f, "BODY BLOW!", 5000, 2},
             {1, 1, 12.0f, 36.0f, "BODY BLOW!", 6000, 2},
         });
  }
}

TEST_F(duel, DoubleBlowEndsTheStreakAndCostsEachTheOthersPower) {
  for (const char* mode : {"2vs", "1"}) {
    SCOPED_TRACE(mode);
    g.mode = mode;
    g.men[1]->energy = 20.0f;
    g.men[2]->energy = 20.0f;
    g.men[1]->power = 1.0f;
    g.men[2]->power = 2.0f;
    g.combo = 3;
    g.levelscore = 14000;
    g.maxcombo = 3;
    play(g,
         {
             {11, 0, 18.0f, 19.0f, "DOUBLE BLOW!", 14000, 3},
             {10, -1, 16.0f, 19.0f, "BODY BLOW!", 14000, 3},
             {11, 0, 14.0f, 18.0f, "DOUBLE BLOW!", 14000, 3},
             {1, 1, 14.0f, 17.0f, "BODY BLOW!", 15000, 3},
         });
  }
}

TEST_F(duel, EnergyIsHeldAtZeroForEveryFighter) {
  addfighter(0, 9000.0f);
  g.men[3]->energy = -1.0f;  // left below 0 by something earlier
  g.men[2]->energy = 0.5f;
  g.combo = 2;
  g.updateenergy(1, 2, 1);  // a blow of 3 on 0.5 of energy
  EXPECT_EQ(g.men[2]->energy, 0.0f);
  EXPECT_EQ(g.men[3]->energy, 0.0f);
  g.men[1]->energy = 0.25f;
  g.updateenergy(1, 2, 11);
  EXPECT_EQ(g.men[1]->energy, 0.0f);
  EXPECT_EQ(g.men[2]->energy, 0.0f);
}

TEST_F(duel, LevelScoreIsCountedInSixtyFourBits) {
  // a streak of 100000 is worth 10^13 points: far beyond 32 bits
  g.combo = 99999;
  g.levelscore = 5;
  g.men[2]->energy = 1e9f;
  g.updateenergy(1, 2, 1);
  EXPECT_EQ(g.combo, 100000);
  EXPECT_EQ(g.levelscore, 5 + int64{10000000000000});
  EXPECT_EQ(g.maxcombo, 100000);
  EXPECT_EQ(g.scritta, "100000 HIT COMBO!");
}
