// The central object: its construction, start-up, the splash screen, the
// main menu loop and the loops of the game types.
#include "shell/game.h"

#include "combat/dotburst.h"
#include "fighters/man.h"
#include "screens/highscore.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

// The splash screen's line of small text, and how long the splash stays.
const char* const splashline = "QUILLFRAY 1.0";
constexpr int splashms = 2000;

}  // namespace

// Every field takes its value at creation from its initialiser in game.h.
game::game() = default;
game::~game() = default;

void game::allgame() {
  startup();
  splash();
  // the main menu finds scale 1 and the white of the splash text
  SetScale(1, 1);
  mainmenu();
}

// Start-up, up to the splash screen, in its fixed order.
void game::startup() {
  AppTitle("Quillfray");
  for (auto& row : colorstep) row.fill(2.0f);
  // masked, filtered and mip-mapped
  AutoImageFlags(7);
  quadimage = LoadImage("images/quad280.png", -1);
  MidHandleImage(quadimage);
  ballimage = LoadImage("images/ballimage280.png", -1);
  MidHandleImage(ballimage);
  headimage = LoadImage("images/headimage.png", -1);
  MidHandleImage(headimage);
  blowsound = LoadSound("sounds/blow.wav", 0);
  blocksound = LoadSound("sounds/block.wav", 0);
  logoimage = LoadImage("images/205275.png", -1);
  sparkimage = LoadImage("images/spark.png", -1);
  bloodimage = LoadImage("images/bloodimage.png", -1);
  MidHandleImage(bloodimage);
  for (int n = 0; n <= 9; ++n) walls[n] = LoadImage("images/walls/" + String(n) + ".jpg", -1);
  initscores();
  readscores();
  initprefs();
  readprefs();
  SeedRnd(MilliSecs());
  // the track before the first one played: 1, 2 or 3, so track 1 never opens a run
  track = static_cast<int>(Rnd(1, 4));
  Graphics(1024, 768, fullscreen == 1 ? 32 : 0, 60, 0);
  SetImageFont(LoadImageFont("images/font.ttf", 200, 4));
  SetBlend(ALPHABLEND);
  if (fullscreen == 1) HideMouse();
}

namespace {

// The logo and the line of small text, centred for the scale 0.1875.
void drawsplash(const picture& logo) {
  DrawImage(logo, 409, 196);
  SetColor(255, 255, 255);
  SetScale(0.1875f, 0.1875f);
  DrawText(splashline, (1024 - TextWidth(splashline) * 2.5f * 0.075f) / 2, 500);
}

}  // namespace

// The first frame goes up on the freshly opened display before the music
// loads; the splash then stays until 2000 ms after that frame, or while
// Space, Enter or Escape is held.
void game::splash() {
  drawsplash(logoimage);
  Flip(-1);
  Checkappleq();
  int t0 = MilliSecs();
  for (int n = 1; n <= 4; ++n) music[n] = LoadSound("music/tt" + String(n) + ".ogg", 0);
  for (;;) {
    Cls();
    SetScale(1, 1);
    drawsplash(logoimage);
    int t = MilliSecs();
    Flip(-1);
    Checkappleq();
    if (t - t0 > splashms) break;
    if (KeyDown(KEY_SPACE) || KeyDown(KEY_ENTER) || KeyDown(KEY_ESCAPE)) break;
  }
}

namespace {

// The codes the start screen returns.
constexpr int codeplay = 1;
constexpr int codeoptions = 2;
constexpr int codecontrols = 4;
constexpr int codescores = 5;
constexpr int codequit = 6;

}  // namespace

void game::mainmenu() {
  for (;;) {
    int code = startscreen();
    if (code == codeplay) {
      choseplayers();
      if (mode == "2vs") {
        playtype2vs();
      } else if (mode == "1") {
        playtypelevels();
      } else if (mode == "2coop") {
        playtypelevels();
      }
    } else if (code == codeoptions) {
      options();
    } else if (code == codecontrols) {
      help();
    } else if (code == codescores) {
      blackscores();
    } else if (code == codequit) {
      return;
    }
  }
}

// Bouts until Escape; each won bout counts for its player.
void game::playtype2vs() {
  level = 1;
  wins[1] = 0;
  wins[2] = 0;
  int r = 0;
  do {
    initmusic();
    r = play();
    stopmusic();
    if (r == 1) ++wins[1];
    if (r == 2) ++wins[2];
  } while (r != 3);
}

// Types 1 and 2coop: level after level while won, and never past level 20.
void game::playtypelevels() {
  level = 1;
  totalscore = 0;
  int r = 0;
  do {
    initmusic();
    r = play();
    stopmusic();
    if (level >= 20) r = 2;
    ++level;
  } while (r != 2 && r != 3);
}
