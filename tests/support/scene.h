// Rounds of fighters shared by the tests and the benchmarks: a real round
// made by the game's own set-up, or fighters built directly in a known
// standing shape; one frame of the simulation without drawing; and the
// measures of a fighter's shape.
#pragma once

#include <string>

#include "fighters/man.h"
#include "shell/game.h"

namespace scene {

// The option values a new player has (the options' defaults).
void defaults(game& g);

// A round of the game type ("1", "2coop", "2vs") and level made by the
// game's own round set-up, with the default options, the random generator
// seeded with seed first. Needs a backend (useheadless()).
void round(game& g, const std::string& mode, int level, int seed = 1);

// A round of type "1" with n fighters (1 to 6) built directly: the arena of
// scale k, fighter 1 on side 1 and the others on side 0, every fighter of
// size 2.0 set up by man::init and then standing still in its rest shape,
// feet just above the floor, 300 world units apart. The camera frames the
// origin at zoom 1. Needs a backend (useheadless()).
void direct(game& g, int n, float k = 3.4f);

// Puts the fighter's balls into its rest shape with the hip at (x, y), at
// rest: every joint at its rest length and every tension at its rest angle
// (legs spread 20 degrees each side of the vertical, spine, neck and head
// straight up, arms straight out to the sides).
void stand(man& m, float x, float y);

// The y of the hip that puts the feet of a standing fighter of this size
// just above the floor.
float standingy(const game& g, const man& m);

// One frame of the round's simulation: the old positions, the players' keys
// and the computer opponents, then gravity, movement, the solver,
// velocities and borders of every fighter in turn. No drawing, no contacts.
void simulate(game& g);

// The same frame drawn as a round draws it: the camera and the arena
// background after the old positions, and every fighter drawn after its
// borders. No bursts, no contacts, no announcements; not presented.
void drawnframe(game& g);

// The largest |length - rest length| / rest length over the fighter's joints.
double worststretch(const man& m);
// Every position and velocity of the fighter is a finite number.
bool finite(const man& m);
// The centre of every ball of the fighter lies inside the arena's edges.
bool inside(const game& g, const man& m);

}  // namespace scene
