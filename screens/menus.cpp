// The start screen, the choice of game type and the help screen: each a
// loop of its own that draws a whole frame per pass.
#include <array>

#include "screens/layout.h"
#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

const char* const title = "QUILLFRAY";
constexpr float titlescale = 0.6075f;
constexpr float titley = 20.0f;

struct startitem {
  const char* text;
  int code;
  float y;
};

constexpr std::array<startitem, 5> startitems = {{
    {"PLAY", 1, 180},
    {"OPTIONS", 2, 260},
    {"CONTROLS", 4, 340},
    {"SCORES", 5, 420},
    {"QUIT", 6, 500},
}};
constexpr float startscale = 0.45f;

struct typeitem {
  const char* text;
  const char* mode;
  float y;
};

constexpr std::array<typeitem, 3> typeitems = {{
    {"1 PLAYER", "1", 260},
    {"2 PLAYERS VS", "2vs", 340},
    {"2 PLAYERS CO-OP", "2coop", 420},
}};
constexpr float typescale = 0.3f;

struct helpline {
  const char* text;
  float scale;
  float y;
};

constexpr std::array<helpline, 15> helplines = {{
    {"QUILLFRAY", 0.6075f, 20},
    {"PLAYER 1: ARROW KEYS   PLAYER 2: W,A,S,D", 0.225f, 175},
    {"PAUSE: P          QUIT: ESC", 0.225f, 250},
    {"IF EVERYTHING ELSE FAILS, READ THE INSTRUCTIONS:", 0.15f, 320},
    {"TO DEAL DAMAGE, YOU MUST HIT A DAMAGEABLE PART OF OPPONENT WITH A DAMAGING PART", 0.105f, 400},
    {"DAMAGING PARTS ARE ARMS, LEGS AND HEAD", 0.105f, 430},
    {"DAMAGEABLE PARTS ARE BODY (EXCLUDED ARMS AND LEGS) AND HEAD", 0.105f, 460},
    {"HEAD IS BOTH DAMAGING AND DAMAGEABLE", 0.105f, 490},
    {"EVERY TIME YOU LAND A SUCCESFUL BLOW YOUR COMBO COUNTER INCREASES BY 1", 0.105f, 520},
    {"EVERY BLOW DEALS A DAMAGE EQUAL TO THE COMBO COUNTER", 0.105f, 550},
    {"YOUR COMBO COUNTER IS RESET TO 1 IF YOU GET HIT", 0.105f, 580},
    {"THROUGH COMBOS YOU WILL DO MORE DAMAGE AND ALSO GET A HIGHER SCORE", 0.105f, 610},
    {"THE REMAINING ENERGY OF EACH PLAYER IS INDICATED ON THE WRISTBANDS", 0.105f, 640},
    {"IT IS GENERALLY A BAD IDEA TO RUSH AGAINST THE OPPONENT", 0.105f, 670},
    {"IT IS A GOOD IDEA TO TRY TO HIT YOUR OPPONENT'S HEAD WITH YOUR LEGS", 0.105f, 700},
}};

// Grey, or the selected row's colour for the selected item.
void itemcolour(const game& g, bool selected) {
  if (selected) {
    setrowcolour(g, selectedrow);
  } else {
    SetColor(itemgrey, itemgrey, itemgrey);
  }
}

// A press of Up moves up, of Down down, both cancel; the list wraps round.
int moveselection(int selected, int count) {
  int up = KeyHit(KEY_UP) != 0 ? 1 : 0;
  int down = KeyHit(KEY_DOWN) != 0 ? 1 : 0;
  return (selected - up + down + count) % count;
}

}  // namespace

int game::startscreen() {
  cleargetchar();
  int selected = 0;
  const int count = static_cast<int>(startitems.size());
  for (;;) {
    Cls();
    varycolor();
    setrowcolour(*this, titlerow);
    drawcentred(title, titlescale, titley);
    for (int i = 0; i < count; ++i) {
      itemcolour(*this, i == selected);
      drawcentred(startitems[i].text, startscale, startitems[i].y);
    }
    SetScale(1, 1);
    selected = moveselection(selected, count);
    Flip(-1);
    Checkappleq();
    if (KeyHit(KEY_ESCAPE)) End();
    // a move made this frame counts
    if (KeyHit(KEY_ENTER) || KeyHit(KEY_SPACE)) return startitems[selected].code;
  }
}

void game::choseplayers() {
  // the Enter or Space that chose PLAY does not carry over
  FlushKeys();
  int selected = 0;
  const int count = static_cast<int>(typeitems.size());
  for (;;) {
    Cls();
    varycolor();
    for (int i = 0; i < count; ++i) {
      itemcolour(*this, i == selected);
      drawcentred(typeitems[i].text, typescale, typeitems[i].y);
    }
    SetScale(1, 1);
    selected = moveselection(selected, count);
    Flip(-1);
    Checkappleq();
    bool done = false;
    if (KeyHit(KEY_ENTER) || KeyHit(KEY_SPACE)) {
      mode = typeitems[selected].mode;
      done = true;
    }
    // Escape decides over Enter or Space in the same frame
    if (KeyHit(KEY_ESCAPE)) {
      mode = "goback";
      done = true;
    }
    if (done) return;
  }
}

void game::help() {
  cleargetchar();
  for (;;) {
    Cls();
    varycolor();
    setrowcolour(*this, titlerow);
    for (const helpline& line : helplines) drawcentred(line.text, line.scale, line.y);
    SetScale(1, 1);
    Flip(-1);
    Checkappleq();
    if (KeyHit(KEY_ENTER) || KeyHit(KEY_SPACE) || KeyHit(KEY_ESCAPE)) return;
  }
}
