// Placeholder bodies until this folder's real code lands; each is replaced
// by the file that owns it.
#include "shell/game.h"
#include "screens/highscore.h"

void game::blackscores() {}
void game::updatetotalscore() {}
void game::showhighscores(int) {}
int64 game::worstscore() { return 0; }
void game::updatescores(const std::string&, int64) {}
void game::gameover(int) {}
void game::levelcompleted(int) {}
void game::initscores() {}
void game::writescores() {}
void game::readscores() {}
void game::help() {}
int game::startscreen() { return 6; }
void game::choseplayers() {}
void game::drawscoretable(int) {}
int highscore::Compare(const highscore*) const { return 0; }
