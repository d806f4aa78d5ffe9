// Placeholder bodies until this folder's real code lands; each is replaced
// by the file that owns it.
#include "shell/game.h"

void game::readprefs() {}
void game::initprefs() {}
void game::resetoptions() {}
void game::writeprefs() {}
void game::options() {}
