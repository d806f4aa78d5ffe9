// A point mass of a fighter: position, velocity, hit glow and the sizes its
// joints and contacts use.
#pragma once

#include <array>

class game;
class man;

using colour = std::array<int, 4>;  // elements 1, 2, 3: red, green, blue

class ball {
 public:
  class game* game = nullptr;
  int red = 0;
  int number = 0;
  int mannumber = 0;
  class man* man = nullptr;
  float x = 0.0f;
  float y = 0.0f;
  float oldx = 0.0f;
  float oldy = 0.0f;
  float vx = 0.0f;
  float vy = 0.0f;
  float halflength = 0.0f;
  float mass = 0.0f;
  float radius = 20.0f;

  void spillblood(double amount);                     // combat/bleeding.cpp
  void decreasered();                                 // combat/bleeding.cpp
  void updatev(float tf);                             // fighters/motion.cpp
  void updateold();                                   // fighters/motion.cpp
  void draw(float zoom, const colour& col);           // fighters/draw.cpp
  void Drawsquare(float zoom, const colour& col);     // fighters/draw.cpp
  void move(float tf);                                // fighters/motion.cpp
  void applygravity(int g);                           // fighters/motion.cpp
  int bordercollision(float tf, float zoom);          // fighters/motion.cpp
};
