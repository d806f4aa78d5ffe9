// The option values, their defaults, and the preferences file "prefs.qfp":
// fourteen lines of integers in the order of the table in options/prefs.h.
#include "options/prefs.h"

#include "shell/helpers.h"

using namespace platform;

namespace {
const char* const preffile = "prefs.qfp";
}  // namespace

void game::initprefs() {
  prefs2 = 0;
  resetoptions();
}

void game::resetoptions() {
  for (const prefline& line : preflines) {
    if (line.reset) this->*line.field = line.standard;
  }
}

// A missing file is written from the present values first. A line the file
// lacks leaves its field as it is; every value read is held to its range.
void game::readprefs() {
  stream s = ReadFile(preffile);
  if (!s) {
    writeprefs();
    s = ReadFile(preffile);
  }
  if (!s) return;
  for (const prefline& line : preflines) {
    if (!Eof(s)) this->*line.field = ToInt(ReadLine(s));
  }
  for (const prefline& line : preflines) holdtorange(*this, line);
  CloseStream(s);
}

// The file is replaced whole or not at all.
void game::writeprefs() {
  stream s = opensave(preffile);
  if (!s) return;
  for (const prefline& line : preflines) WriteLine(s, String(this->*line.field));
  CloseStream(s);
}
