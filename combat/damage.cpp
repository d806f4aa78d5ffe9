// Settling the blows of one hard contact: the signed combo counter, the
// energy taken from the struck fighters, the level score, the highest combo
// and the streak announcements.
#include <algorithm>

#include "fighters/man.h"
#include "shell/game.h"

using namespace platform;

namespace {

void announce(game& g, const std::string& text) {
  g.scritta = text;
  g.scrittatime = 60;
}

std::string combotext(int size) { return String(size) + " HIT COMBO!"; }

}  // namespace

void game::updateenergy(int a, int b, int blowcode) {
  man& A = *men[a];
  man& B = *men[b];

  // 1. against the computer only the human side builds streaks: a computer
  // fighter's blow always counts as the first of its streak
  if ((mode == "1" || mode == "2coop") && combo < 0) combo = 0;

  if (blowcode == 11) {
    // 2. head against head: the streak ends and each pays the other's power
    combo = 0;
    announce(*this, "DOUBLE BLOW!");
    A.energy -= 1.0f * B.power;
    B.energy -= 1.0f * A.power;
  } else if (blowcode == 10) {
    // 3. B struck A: B's side's streak grows, or starts at -1
    if (combo <= 0) {
      combo -= 1;
    } else {
      combo = -1;
    }
    if (combo <= -2) announce(*this, combotext(-combo));
    A.energy -= static_cast<float>(-combo) * B.power;
  } else if (blowcode == 1) {
    // 4. A struck B: the damage and the score grow with the streak; the
    // score is the square of the combo times 1000, in 64 bits
    if (combo >= 0) {
      combo += 1;
    } else {
      combo = 1;
    }
    if (combo >= 2) announce(*this, combotext(combo));
    B.energy -= static_cast<float>(combo) * A.power;
    levelscore += static_cast<int64>(combo) * combo * 1000;
    maxcombo = std::max(maxcombo, combo);
  }

  // 5. energy is held at 0
  for (int i = 1; i <= mancount; ++i) {
    if (men[i]->energy < 0.0f) men[i]->energy = 0.0f;
  }
}
