// Hit glow and bleeding: a struck ball glows for 60 frames and bleeds small
// blood bursts during the first nine.
#include "combat/dotburst.h"
#include "fighters/man.h"
#include "shell/game.h"

using namespace platform;

// One blood burst at the ball, of blood x 10 x amount dots (the product in
// double precision), moving with a 35th of the ball's velocity.
void ball::spillblood(double amount) {
  const int dots = static_cast<int>(Floor(game->blood * 10 * amount));
  game->startburst(x, y, vx / 35.0f, vy / 35.0f, dots, 0, 3.0f, man->strong,
                   static_cast<int>(halflength));
}

// The glow counts down to 0; while it is above 50 the ball bleeds, 18, 16,
// ..., 2 dots with the blood option at 10.
void ball::decreasered() {
  if (red > 0) red -= 1;
  if (red > 50) spillblood((red - 50) / 50.0);
}

void man::decreasered() {
  for (int i = 1; i <= nballs; ++i) balls[i]->decreasered();
}
