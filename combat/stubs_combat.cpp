// Placeholder bodies until this folder's real code lands; each is replaced
// by the file that owns it.
#include "shell/game.h"
#include "fighters/man.h"
#include "combat/dotburst.h"

void game::updateenergy(int, int, int) {}
void game::handledotbursts(float) {}
void game::checkcoll() {}
void game::collision(ball&, ball&, man&, man&) {}
void game::startburst(float, float, float, float, int, int, float, int, int) {}
void dotburst::varycolor() {}
void dotburst::init(float, float, float, float, int, int, float, class game*, int, int) {}
void dotburst::draw(float) {}
void dotburst::update() {}
void ball::spillblood(double) {}
void ball::decreasered() {}
void man::decreasered() {}
