// The round's state machine and its opening announcements.
#include "fighters/man.h"
#include "shell/game.h"

using namespace platform;

namespace {

// Frames an opening and a result announcement stay.
constexpr int openingframes = 80;
constexpr int resultframes = 100;

}  // namespace

// The level (or the bouts won) from the second frame, "FIGHT!" in the 101st.
void game::FIGHT() {
  if (ticks == 1 && (mode == "1" || mode == "2coop")) {
    scritta = "   LEVEL " + String(level) + "   ";
    scrittatime = openingframes;
  }
  if (ticks == 1 && mode == "2vs") {
    scritta = "  " + String(wins[1]) + " - " + String(wins[2]) + "  ";
    scrittatime = openingframes;
  }
  if (ticks == 100) {
    scritta = "FIGHT!";
    scrittatime = openingframes;
  }
}

// Every fighter at energy 0 or below is out, its energy held at 0.
void game::knockout() {
  for (int i = 1; i <= mancount; ++i) {
    if (men[i]->energy <= 0.0f) {
      men[i]->energy = 0.0f;
      men[i]->dead = 1;
    }
  }
}

// A decided round: its result, the announcement and the state it enters.
void game::decide(int outcome, const std::string& text) {
  result = outcome;
  scritta = text;
  scrittatime = resultframes;
  statetime = ticks;
  state = "tell result";
}

// Types 1 and 2coop: the human side wins when every computer fighter from
// firstenemy on is out (the level score and bonus then count at once), and
// loses when its last fighter is out; both in one frame count as lost.
void game::decidelevel(int firstenemy) {
  knockout();
  bool enemiesout = true;
  for (int i = firstenemy; i <= mancount; ++i) enemiesout = enemiesout && men[i]->dead == 1;
  if (enemiesout) {
    updatetotalscore();
    decide(1, "  YOU WIN!  ");
  }
  bool humansout = true;
  for (int i = 1; i < firstenemy; ++i) humansout = humansout && men[i]->dead == 1;
  if (humansout) decide(2, "  YOU LOSE!  ");
}

// The state machine, once per frame as the last step before the frame is
// presented. Its steps run in turn, each seeing what the ones before it
// left, so several transitions can happen in one frame.
void game::changemodes() {
  if (mode == "2vs" && result == 0) {
    knockout();
    if (men[2]->dead == 1) decide(1, "PLAYER 1 WINS!");
    // both out in one frame: player 2 wins
    if (men[1]->dead == 1) decide(2, "PLAYER 2 WINS!");
  }
  if (mode == "1" && result == 0) decidelevel(2);
  if (mode == "2coop" && result == 0) decidelevel(3);

  int t = ticks - statetime;
  // read once, so every step of this frame sees the same Enter and Space
  bool enter = KeyDown(KEY_ENTER) != 0;
  bool space = KeyDown(KEY_SPACE) != 0;
  bool levels = mode == "1" || mode == "2coop";
  if (state == "tell result" && mode == "2vs" && (space || enter || t >= 400)) {
    state = "end";
    statetime = ticks;
  }
  if (state == "tell result" && levels && result == 1 && t >= 100) {
    state = "level completed";
    statetime = ticks;
  }
  if (state == "tell result" && levels && result == 2 && t >= 100) {
    state = "game over";
    statetime = ticks;
  }
  t = ticks - statetime;
  if (state == "level completed") {
    levelcompleted(t);
    if (enter || space) {
      state = level == 20 ? "game over" : "end";
      statetime = ticks;
    }
  }
  t = ticks - statetime;
  if (state == "game over") {
    gameover(t);
    // Space does not leave the name entry
    if (enter && t > 20) {
      state = "highscores";
      statetime = ticks;
      updatescores(name, totalscore);
      writescores();
    }
  }
  t = ticks - statetime;
  if (state == "highscores") {
    showhighscores(t);
    if (t > 20 && (enter || space)) state = "end";
  }
  if (KeyDown(KEY_ESCAPE)) {
    exitcode = 3;
    state = "end";
  }
}
