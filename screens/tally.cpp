// The two screens drawn inside a round of type 1 or 2coop over the running
// arena: the level tally and the game-over screen with the name entry.
#include <array>

#include "fighters/man.h"
#include "screens/layout.h"
#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

// The count-down of the tally runs for s from 300 to 420.
constexpr int countstart = 300;
constexpr int countend = 420;
constexpr double countframes = 120.0;

// value × frames / 120, the product in 64 bits, the quotient in double.
double share(int64 value, int frames) {
  return static_cast<double>(value * frames) / countframes;
}

// ⌊value × (420 − s) / 120⌋: what is left of value at s.
int64 countdown(int64 value, int s) { return static_cast<int64>(share(value, countend - s)); }

// ⌊from × (420 − s) / 120 + to × (s − 300) / 120⌋: from counted up to to
// at s, the two shares summed in double.
int64 countup(int64 from, int64 to, int s) {
  return static_cast<int64>(share(from, countend - s) + share(to, s - countstart));
}

struct tallyrow {
  const char* label;
  float y;
  int labelafter;  // the label shows when s is above this
  int valueafter;  // the value shows when s is above this
};

constexpr std::array<tallyrow, 4> tallyrows = {{
    {"MAX COMBO: ", 240, 60, 90},
    {"COMBO SCORE: ", 340, 120, 150},
    {"ENERGY BONUS: ", 440, 180, 210},
    {"TOTAL SCORE: ", 540, 240, 270},
}};
constexpr float labelx = 100.0f;
constexpr float valuex = 724.0f;
constexpr int maxnamelength = 15;

}  // namespace

void game::levelcompleted(int t) {
  cleargetchar();
  int64 bonus = energybonus();
  varycolor();
  int s = t + 1;
  int64 comboscore = levelscore;
  int64 shownbonus = bonus;
  int64 total = startscore;
  if (s >= countstart && s <= countend) {
    comboscore = countdown(levelscore, s);
    shownbonus = countdown(bonus, s);
    total = countup(startscore, totalscore, s);
  } else if (s > countend) {
    comboscore = 0;
    shownbonus = 0;
    total = totalscore;
  }
  std::array<int64, 4> values = {maxcombo, comboscore, shownbonus, total};

  setrowcolour(*this, titlerow);
  drawcentredwhole("LEVEL " + String(level) + " COMPLETED", 0.525f, 50);
  SetScale(0.375f, 0.375f);
  for (std::size_t i = 0; i < tallyrows.size(); ++i) {
    const tallyrow& row = tallyrows[i];
    if (s > row.labelafter) DrawText(row.label, labelx, row.y);
    if (s > row.valueafter) DrawText(String(values[i]), valuex, row.y);
  }
  SetScale(1, 1);
}

void game::gameover(int t) {
  // nothing typed during the fight reaches the name
  if (t <= 2) cleargetchar();
  // at most one character a frame
  int k = GetChar();
  if (k == KEY_BACKSPACE || k == KEY_DELETE) {
    if (namelength > 1) --namelength;
  } else if (namelength <= maxnamelength) {
    std::string c = converttochar(k);
    if (c != "nope") {
      namechars[namelength] = c;
      ++namelength;
    }
  }
  std::string typed;
  for (int i = 1; i < namelength; ++i) typed += namechars[i];
  name = Upper(typed);

  varycolor();
  int s = t + 1;
  setrowcolour(*this, titlerow);
  drawcentredwhole("GAME OVER", 0.975f, 20);
  if (s > 60) drawcentredwhole("SCORE: " + String(totalscore), 0.6f, 200);
  // the table is asked (and sorted) only for a total above 0
  if (totalscore > 0 && totalscore > worstscore()) {
    if (s > 120) {
      drawcentredwhole("ENTER YOUR NAME:", 0.3f, 450);
      drawcentredwhole(name, 0.6f, 542);
    }
  }
  SetScale(1, 1);
}
