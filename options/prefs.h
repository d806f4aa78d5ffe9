// The fourteen settings in the order of the lines of "prefs.qfp": the
// field, whether it is held to a range, the range and the default.
#pragma once

#include <array>

#include "shell/game.h"

struct prefline {
  int game::*field;
  bool ranged;
  int low;
  int high;
  bool reset;  // false for the reserved line 2, which a reset leaves alone
  int standard;
};

constexpr std::array<prefline, 14> preflines = {{
    {&game::prefsflag, false, 0, 0, true, 1},
    {&game::prefs2, false, 0, 0, false, 0},
    {&game::playerspeed, true, 1, 10, true, 4},
    {&game::flexibility, true, 1, 20, true, 5},
    {&game::prefs5, true, 1, 7, true, 1},
    {&game::blowpower, true, 1, 10, true, 5},
    {&game::plasma, true, 0, 1, true, 1},
    {&game::slowmotion, true, 0, 10, true, 3},
    {&game::fullscreen, true, 0, 1, true, 0},
    {&game::soundvolume, true, 0, 10, true, 6},
    {&game::musicvolume, true, 0, 10, true, 6},
    {&game::gravity, true, 0, 10, true, 1},
    {&game::ailevel, true, 1, 10, true, 1},
    {&game::blood, true, 0, 30, true, 10},
}};

// The line of a field in the table; every option field has one.
constexpr const prefline& prefof(int game::*field) {
  for (const prefline& line : preflines) {
    if (line.field == field) return line;
  }
  return preflines[0];
}

// Holds a field with a range to it.
inline void holdtorange(game& g, const prefline& line) {
  if (!line.ranged) return;
  int& value = g.*line.field;
  if (value < line.low) value = line.low;
  if (value > line.high) value = line.high;
}
