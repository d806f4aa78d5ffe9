// The high-score table: its entries, its sort, its file "scores.txt", the
// energy bonus of a won level, and the two screens that show the table.
#include <cmath>
#include <iterator>
#include <utility>

#include "fighters/man.h"
#include "screens/highscore.h"
#include "screens/layout.h"
#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

const char* const scorefile = "scores.txt";
constexpr int tablesize = 20;

}  // namespace

int highscore::Compare(const highscore* other) const {
  if (other == nullptr) return 0;
  return score > other->score ? 1 : -1;
}

// Sorts by descending score with exchanges of neighbours. An entry that does
// not score strictly more than the next one trades places with it and is
// carried on; each pass that exchanged ends the next pass where it stopped.
// Equal scores are exchanged too, so their order changes with every sort.
void game::sortscores() {
  if (highscores.size() < 2) return;
  auto limit = highscores.end();
  for (;;) {
    bool exchanged = false;
    auto current = highscores.begin();
    while (std::next(current) != limit) {
      auto after = std::next(current);
      if ((*current)->Compare(after->get()) < 0) {
        // the current entry moves one place on and stays the current one
        std::swap(*current, *after);
        exchanged = true;
      }
      current = after;
    }
    if (!exchanged) return;
    limit = current;
  }
}

void game::initscores() {
  for (int i = 0; i < tablesize; ++i) {
    auto entry = std::make_shared<highscore>();
    entry->name = "NOBODY";
    entry->score = 0;
    highscores.push_back(entry);
  }
}

// A missing file is written from the table first. Lines the file lacks
// leave their entries as they are; the table keeps the file's order.
void game::readscores() {
  stream s = ReadFile(scorefile);
  if (!s) {
    writescores();
    s = ReadFile(scorefile);
  }
  if (!s) return;
  for (auto& entry : highscores) {
    if (!Eof(s)) entry->name = ReadLine(s);
    if (!Eof(s)) entry->score = ToLong(ReadLine(s));
  }
  CloseStream(s);
}

// Name and score lines in table order; the file is replaced whole or not at all.
void game::writescores() {
  stream s = opensave(scorefile);
  if (!s) return;
  for (const auto& entry : highscores) {
    WriteLine(s, entry->name);
    WriteLine(s, String(entry->score));
  }
  CloseStream(s);
}

// The new entry goes in at the head, the sort carries it to its place, and
// the last entry drops out.
void game::updatescores(const std::string& newname, int64 score) {
  auto entry = std::make_shared<highscore>();
  entry->name = newname;
  entry->score = score;
  highscores.push_front(entry);
  sortscores();
  highscores.pop_back();
}

int64 game::worstscore() {
  sortscores();
  int i = 0;
  for (const auto& entry : highscores) {
    if (++i == tablesize) return entry->score;
  }
  return 0;
}

// (energy / full energy) squared times 100000, in double precision.
int64 game::energybonus() {
  double q = static_cast<double>(men[1]->energy) / static_cast<double>(men[1]->maxenergy);
  return static_cast<int64>(std::pow(q, 2.0) * 100000.0);
}

void game::updatetotalscore() { totalscore = totalscore + (levelscore + energybonus()); }

// The heading from n = 1, then entry i from n = 5 i + 1, one line each.
void game::drawscoretable(int n) {
  setrowcolour(*this, titlerow);
  if (n > 0) drawcentredwhole("HIGH SCORES", 0.525f, 20);
  SetScale(0.15f, 0.15f);
  int i = 1;
  for (const auto& entry : highscores) {
    if (n > 5 * i) {
      float y = static_cast<float>(100 + 30 * i);
      DrawText(String(i) + (i < 10 ? " " : "") + ": " + entry->name, 270, y);
      std::string score = String(entry->score);
      DrawText(score, static_cast<float>(754 - static_cast<int>(TextWidth(score) * 0.15f)), y);
    }
    ++i;
  }
}

// The SCORES screen of the main menu.
void game::blackscores() {
  cleargetchar();
  int n = 0;
  for (;;) {
    Cls();
    varycolor();
    ++n;
    drawscoretable(n);
    SetScale(1, 1);
    Flip(-1);
    Checkappleq();
    if (KeyHit(KEY_ENTER) || KeyHit(KEY_ESCAPE) || KeyHit(KEY_SPACE)) return;
  }
}

// One frame of the table over the running round, after a game has ended.
void game::showhighscores(int t) {
  cleargetchar();
  varycolor();
  drawscoretable(t);
  SetScale(1, 1);
}
