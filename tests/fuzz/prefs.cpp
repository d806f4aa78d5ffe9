// Fuzzes the preferences reader: any bytes as "prefs.qfp". It never fails,
// and every option with a range ends inside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "options/prefs.h"
#include "platform/backend.h"
#include "scratch.h"
#include "shell/game.h"

using fuzzscratch::inscratch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // every input saves the file; a sync to disk each time would cap the rate
  platform::files::skipsync(true);
  inscratch scratch;
  {
    std::ofstream out("prefs.qfp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  game g;
  g.initprefs();
  g.readprefs();
  for (const prefline& line : preflines) {
    if (!line.ranged) continue;
    int value = g.*line.field;
    if (value < line.low || value > line.high) std::abort();
  }
  // what is written reads back the same
  g.writeprefs();
  game h;
  h.initprefs();
  h.readprefs();
  for (const prefline& line : preflines) {
    if (g.*line.field != h.*line.field) std::abort();
  }
  return 0;
}
