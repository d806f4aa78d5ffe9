// Placeholder until the announcement drawing lands.
#include "shell/game.h"

void game::doscritta() {}
