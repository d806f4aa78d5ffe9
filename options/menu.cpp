// The options menu: eleven option rows and RESET OPTIONS. Up and Down
// choose a row, Left and Right change its value by one within its range;
// leaving writes the preferences file.
#include <array>

#include "options/prefs.h"
#include "screens/layout.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

struct optionrow {
  const char* label;
  int game::*field;  // none on RESET OPTIONS
  const char* suffix;
};

constexpr std::array<optionrow, 12> optionrows = {{
    {"GRAVITY  ", &game::gravity, ""},
    {"PLAYERS SPEED  ", &game::playerspeed, ""},
    {"FLEXIBILITY  ", &game::flexibility, ""},
    {"BLOWPOWER  ", &game::blowpower, ""},
    {"AI LEVEL  ", &game::ailevel, ""},
    {"SLOW MOTION  ", &game::slowmotion, ""},
    {"BLOOD  ", &game::blood, ""},
    {"PLASMA EFFECTS  ", &game::plasma, ""},
    {"FULLSCREEN  ", &game::fullscreen, "  [AT RESTART]"},
    {"SOUNDS VOLUME  ", &game::soundvolume, ""},
    {"MUSIC VOLUME  ", &game::musicvolume, ""},
    {"RESET OPTIONS", nullptr, ""},
}};
constexpr int resetrow = 12;
constexpr float rowscale = 0.1875f;

// The text of row r (1 to 12) as drawn.
std::string rowtext(const game& g, int r) {
  const optionrow& row = optionrows[static_cast<std::size_t>(r - 1)];
  if (row.field == nullptr) return row.label;
  return row.label + String(g.*row.field) + row.suffix;
}

}  // namespace

void game::options() {
  // the press that chose OPTIONS does not act here
  cleargetchar();
  int selected = 1;
  const int rows = static_cast<int>(optionrows.size());
  for (;;) {
    Cls();
    varycolor();
    setrowcolour(*this, titlerow);
    drawcentred("QUILLFRAY", 0.6075f, 20);
    SetScale(rowscale, rowscale);
    for (int r = 1; r <= rows; ++r) {
      if (r == selected) {
        setrowcolour(*this, selectedrow);
      } else {
        SetColor(itemgrey, itemgrey, itemgrey);
      }
      std::string text = rowtext(*this, r);
      DrawText(text, centredx(text, rowscale), static_cast<float>(170 + 40 * r));
    }
    SetScale(1, 1);

    // held Enter or Space on RESET OPTIONS resets in every frame it is down
    if (selected == resetrow && (KeyDown(KEY_ENTER) || KeyDown(KEY_SPACE))) resetoptions();
    // only the selected option row polls Left and Right, one step each a frame
    if (selected < resetrow) {
      int& value = this->*optionrows[static_cast<std::size_t>(selected - 1)].field;
      if (KeyHit(KEY_LEFT)) --value;
      if (KeyHit(KEY_RIGHT)) ++value;
    }
    // every ranged value, prefs5 too, back inside its range
    for (const optionrow& row : optionrows) {
      if (row.field != nullptr) holdtorange(*this, prefof(row.field));
    }
    holdtorange(*this, prefof(&game::prefs5));

    int up = KeyHit(KEY_UP) != 0 ? 1 : 0;
    int down = KeyHit(KEY_DOWN) != 0 ? 1 : 0;
    selected = (selected - 1 - up + down + rows) % rows + 1;

    Flip(-1);
    Checkappleq();
    if ((KeyHit(KEY_ENTER) || KeyHit(KEY_SPACE)) && selected != resetrow) break;
    if (KeyHit(KEY_ESCAPE)) break;
  }
  writeprefs();
}
