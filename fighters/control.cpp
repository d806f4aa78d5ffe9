// Keyboard control: a player steers a fighter only by pushing its head.
#include "fighters/man.h"
#include "shell/game.h"

using namespace platform;

namespace {

// The four keys of one player, in the order they are handled.
struct steeringkeys {
  int right, left, down, up;
};

constexpr steeringkeys arrowkeys = {KEY_RIGHT, KEY_LEFT, KEY_DOWN, KEY_UP};
constexpr steeringkeys wasdkeys = {KEY_D, KEY_A, KEY_S, KEY_W};

// Each held key pushes the head's velocity by 3 * speed * (the float of one
// third), added in double precision, unless the component is already at
// twice the speed that way: the test comes first, so one push may pass it.
void pushhead(ball& head, int playerspeed, const steeringkeys& keys) {
  double push = 3.0 * playerspeed * static_cast<double>(0.33333334f);
  double cap = 2.0 * playerspeed;
  if (KeyDown(keys.right) && head.vx < cap) head.vx = static_cast<float>(head.vx + push);
  if (KeyDown(keys.left) && head.vx > -cap) head.vx = static_cast<float>(head.vx - push);
  if (KeyDown(keys.down) && head.vy < cap) head.vy = static_cast<float>(head.vy + push);
  if (KeyDown(keys.up) && head.vy > -cap) head.vy = static_cast<float>(head.vy - push);
}

}  // namespace

// Fighter 1 by the arrow keys.
void game::moveplayer1() { pushhead(men[1]->head(), playerspeed, arrowkeys); }

// Fighter 2 by W, A, S and D.
void game::moveplayer2() { pushhead(men[2]->head(), playerspeed, wasdkeys); }
