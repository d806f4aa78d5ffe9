// A round: its set-up from the game type and the level, and the frame loop
// with slow motion, the tick counter, pause and frame pacing.
#include <array>

#include "combat/dotburst.h"
#include "fighters/man.h"
#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

// Per level (entry 0 unused): the arena scale k, the fighters of type 1
// (player included) and the size of every computer fighter. Levels 11 to 20
// repeat 1 to 10 with strong computer fighters.
constexpr std::array<float, 21> arenascale = {
    0, 1.5f, 1.7f, 1.9f, 2.1f, 2.1f, 2.6f, 2.8f, 3.4f, 3.6f, 3.0f,
    1.5f, 1.7f, 1.9f, 2.1f, 2.1f, 2.6f, 2.8f, 3.4f, 3.6f, 3.0f};
constexpr std::array<int, 21> fightercount = {
    0, 2, 2, 3, 3, 2, 4, 4, 5, 5, 2,
    2, 2, 3, 3, 2, 4, 4, 5, 5, 2};
constexpr std::array<float, 21> enemysize = {
    0, 2.0f, 2.5f, 2.0f, 2.4f, 3.4f, 2.0f, 2.3f, 2.0f, 2.2f, 4.5f,
    2.0f, 2.5f, 2.0f, 2.4f, 3.4f, 2.0f, 2.3f, 2.0f, 2.2f, 4.5f};

// Body colours handed to the fighters as copies.
constexpr colour enemycolor = {0, 65, 65, 65};
constexpr colour playercolor = {0, 175, 175, 175};
constexpr colour player2color = {0, 255, 255, 255};

constexpr float humansize = 2.0f;
// Frame pacing: at most 63 frames a second, 30 while slow motion runs.
constexpr float framems = 1000.0f / 63.0f;
constexpr float slowframems = 100.0f / 3.0f;

}  // namespace

void game::initplay() {
  exitcode = 0;
  // presses made before the round do not act in it
  cleargetchar();
  state = "game";
  maxcombo = 0;
  startscore = totalscore;
  levelscore = 0;
  combo = 0;
  lastframetime = MilliSecs();
  result = 0;
  ticks = 0;
  for (int i = 1; i <= burstcount; ++i) bursts[i] = std::make_unique<dotburst>();

  // the arena and the number of fighters
  float k = 0.0f;
  if (mode == "2vs") {
    wall = Rand(0, 9);
    k = arenascale[1];
    mancount = 2;
  } else {
    wall = level % 10;
    k = arenascale[level];
    mancount = fightercount[level] + (mode == "2coop" ? 1 : 0);
  }
  maxx = 1024 * k / 2;
  minx = -1024 * k / 2;
  miny = -768 * k / 2;
  maxy = 768 * k / 2;

  int n = mancount;
  for (int i = 1; i <= n; ++i) {
    men[i] = std::make_unique<man>();
    men[i]->number = i;
    men[i]->game = this;
  }

  // sizes, strength and sides; the first computer fighter is 2 in type 1
  // and 3 in type 2coop
  if (mode == "2vs") {
    men[1]->size = humansize;
    men[2]->size = humansize;
    men[1]->side = 1;
    men[2]->side = 0;
  } else {
    int firstenemy = mode == "2coop" ? 3 : 2;
    for (int i = 1; i < firstenemy; ++i) {
      men[i]->size = humansize;
      men[i]->side = 1;
    }
    for (int i = firstenemy; i <= n; ++i) {
      men[i]->size = enemysize[level];
      if (level > 10) men[i]->strong = 1;
    }
  }

  // colours and the bodies; a strong fighter takes its own colour in init
  if (mode == "2vs") {
    men[1]->init(2);
    men[2]->init(2);
    men[1]->color = playercolor;
    men[2]->color = enemycolor;
  } else {
    for (int i = 1; i <= n; ++i) {
      men[i]->color = enemycolor;
      men[i]->init(n);
    }
    men[1]->color = playercolor;
    if (mode == "2coop") men[2]->color = player2color;
  }
}

// The keys of the human fighters unless their side has lost, and the
// computer opponent of every computer fighter that is not out.
void game::control() {
  int n = mancount;
  if (mode == "2coop") {
    if (result != 2) {
      moveplayer1();
      moveplayer2();
    }
    for (int i = 3; i <= n; ++i) {
      // asked for every computer fighter, out or not
      int t = closest(*men[i]);
      if (men[i]->dead == 0) {
        ball& hip = men[t]->hip();
        men[i]->playerAI(ailevel, playerspeed, hip.x, hip.y, hip.vx, hip.vy);
      }
    }
  } else if (mode == "1") {
    if (result != 2) moveplayer1();
    for (int i = 2; i <= n; ++i) {
      if (men[i]->dead == 0) {
        ball& hip = men[1]->hip();
        men[i]->playerAI(ailevel, playerspeed, hip.x, hip.y, hip.vx, hip.vy);
      }
    }
  } else if (mode == "2vs") {
    if (result != 2) moveplayer1();
    if (result != 1) moveplayer2();
  }
}

// One round: set-up, then one simulation step and one picture per pass
// until the state machine says "end".
int game::play() {
  initplay();
  int n = mancount;
  for (;;) {
    continuemusic();
    // first hidden key pair: 7+3 empty every fighter but the first
    if (KeyDown(KEY_7) && KeyDown(KEY_3)) {
      for (int i = 2; i <= n; ++i) men[i]->energy = 0.0f;
    }
    dorallenty();
    for (int i = 1; i <= n; ++i) men[i]->updateold();
    makezoom();
    dobackground3();
    FIGHT();
    doscritta();
    control();
    // each fighter whole before the next, so higher numbers draw in front
    for (int i = 1; i <= n; ++i) {
      man& m = *men[i];
      m.applygravity(gravity);
      m.move(timefactor);
      m.shiftandtensions(timefactor, flexibility);
      m.updatev(timefactor);
      m.bordercollision(timefactor, zoom);
      m.drawplayer(static_cast<float>(ticks) / 120.0f, zoom);
      m.decreasered();
    }
    handledotbursts(zoom);
    varycolor();
    checkcoll();
    countfps();
    pause();
    changemodes();
    Flip(1);
    deltatimecount();
    Checkappleq();
    if (state == "end") break;
  }
  if (exitcode != 3) exitcode = result;
  return exitcode;
}

// Slow motion: a frame that begins with the timer at 0 or above runs with
// the step 1 / (1 + option / 2.5) and lowers the timer by one.
void game::dorallenty() {
  timefactor = 1.0f;
  if (slowtime >= 0.0f) {
    slowtime = slowtime - 1.0f;
    timefactor = static_cast<float>(1.0 / (1.0 + slowmotion / 2.5));
  }
}

// The tick counter; pause and the state machine find white and scale 1.
void game::countfps() {
  ++ticks;
  SetColor(255, 255, 255);
  SetScale(1, 1);
}

// P pauses until P, or else Escape; the frame drawn stays on the screen.
void game::pause() {
  if (state == "game over" || state == "highscores") return;
  if (KeyHit(KEY_P) == 0) return;
  do {
    Flip(-1);
    Checkappleq();
  } while (KeyHit(KEY_P) == 0 && KeyHit(KEY_ESCAPE) == 0);
}

// Waits, in steps of 1 ms, until 1000/63 ms (100/3 ms in slow motion) have
// passed since the previous frame; time already gone is not made up.
void game::deltatimecount() {
  float limit = slowtime < 0.0f ? framems : slowframems;
  while (static_cast<float>(MilliSecs() - lastframetime) < limit) Delay(1);
  lastframetime = MilliSecs();
}
