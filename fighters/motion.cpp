// One frame of a fighter's motion outside the constraints: the old
// positions, gravity, movement, velocities from displacement and the arena
// borders.
#include "fighters/man.h"
#include "shell/game.h"

// ---- per ball ----

void ball::updateold() {
  oldx = x;
  oldy = y;
}

// Gravity adds the same speed every frame, whatever the time factor.
void ball::applygravity(int g) { vy = vy + 0.04f * static_cast<float>(g); }

void ball::move(float tf) {
  x = x + vx * tf;
  y = y + vy * tf;
}

// Velocity is the displacement of this frame over its time factor, so slow
// motion slows the motion and keeps the speeds.
void ball::updatev(float tf) {
  vx = (x - oldx) / tf;
  vy = (y - oldy) / tf;
}

// Right wall, left wall, floor, ceiling, in that order, each on what the
// tests before it left; strict, so a ball exactly touching stays put. The
// result is the code pointing away from the last border touched, 0 for none.
int ball::bordercollision(float tf, float zoom) {
  (void)tf;
  (void)zoom;
  int code = 0;
  if (x > game->maxx - radius) {
    x = game->maxx - radius;
    vx = -0.5f * vx;
    vy = 0.5f * vy;
    code = left;
  }
  if (x < game->minx + radius) {
    x = game->minx + radius;
    vx = -0.5f * vx;
    vy = 0.5f * vy;
    code = right;
  }
  if (y > game->maxy - radius) {
    y = game->maxy - radius;
    vy = -0.5f * vy;
    vx = 0.5f * vx;
    code = up;
  }
  if (y < game->miny + radius) {
    y = game->miny + radius;
    vy = -0.5f * vy;
    vx = 0.5f * vx;
    code = down;
  }
  return code;
}

// ---- per fighter: the same step on balls 1 to nballs ----

void man::updateold() {
  for (int i = 1; i <= nballs; i++) balls[i]->updateold();
}

void man::applygravity(int g) {
  for (int i = 1; i <= nballs; i++) balls[i]->applygravity(g);
}

void man::move(float tf) {
  for (int i = 1; i <= nballs; i++) balls[i]->move(tf);
}

void man::updatev(float tf) {
  for (int i = 1; i <= nballs; i++) balls[i]->updatev(tf);
}

// The highest-numbered ball that touched a border sets the direction; with
// no touch it keeps its value.
void man::bordercollision(float tf, float zoom) {
  for (int i = 1; i <= nballs; i++) {
    int code = balls[i]->bordercollision(tf, zoom);
    if (code > 0) direction = code;
  }
}
