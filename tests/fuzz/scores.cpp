// Fuzzes the high-score reader: any bytes as "scores.txt". It never fails,
// the table always holds 20 entries, and what is written reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend.h"
#include "scratch.h"
#include "screens/highscore.h"
#include "shell/game.h"

namespace {

using fuzzscratch::inscratch;

bool sametable(const game& a, const game& b) {
  if (a.highscores.size() != b.highscores.size()) return false;
  auto j = b.highscores.begin();
  for (auto i = a.highscores.begin(); i != a.highscores.end(); ++i, ++j) {
    if ((*i)->name != (*j)->name || (*i)->score != (*j)->score) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // every input saves the file; a sync to disk each time would cap the rate
  platform::files::skipsync(true);
  inscratch scratch;
  {
    std::ofstream out("scores.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  game g;
  g.initscores();
  g.readscores();
  if (g.highscores.size() != 20) std::abort();
  g.writescores();
  game h;
  h.initscores();
  h.readscores();
  if (!sametable(g, h)) std::abort();
  // the sort and an insertion keep 20 entries, in descending order
  g.updatescores("FUZZ", 1000);
  if (g.highscores.size() != 20) std::abort();
  for (auto i = g.highscores.begin(); std::next(i) != g.highscores.end(); ++i) {
    if ((*i)->score < (*std::next(i))->score) std::abort();
  }
  return 0;
}
