// Placeholder bodies until this folder's real code lands; each is replaced
// by the file that owns it.
#include "shell/game.h"
#include "fighters/man.h"

void man::drawplayer(float, float) {}
// Only one definition of a method may be linked, so these bodies cannot share a program with
// fighters/motion.cpp or fighters/solver.cpp.
void man::move(float) {}
void man::applygravity(int) {}
void man::bordercollision(float, float) {}
void man::updatev(float) {}
void man::updateold() {}
// The empty braces leave all four members at their 0.0f initialisers, so adding the result moves
// neither ball.
jointshift man::partialshiftballs(const ball&, const ball&) { return {}; }
void man::shiftballs(float) {}
tensionshift man::partialtensionballs(const ball&, const ball&, const ball&, float, float, float, int) { return {}; }
void man::tensionballs(float, int) {}
void man::playerAI(int, int, float, float, float, float) {}
void man::shiftandtensions(float, int) {}
void man::Drawjoint(float, int, const colour&) {}
void ball::updatev(float) {}
void ball::updateold() {}
void ball::draw(float, const colour&) {}
void ball::Drawsquare(float, const colour&) {}
void ball::move(float) {}
void ball::applygravity(int) {}
// 0 means no border was touched; man::bordercollision in fighters/motion.cpp changes direction
// only on a code above 0.
int ball::bordercollision(float, float) { return 0; }
int game::closest(man&) { return 1; }
void game::moveplayer1() {}
void game::moveplayer2() {}
