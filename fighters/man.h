// A fighter: a jointed figure of 26 balls, 25 joints and 25 tensions, its
// energy, colour, side and the steering direction of the computer opponent.
#pragma once

#include <array>
#include <memory>

#include "fighters/ball.h"
#include "fighters/skeleton.h"

class game;

// The corrections one joint gives its two balls.
struct jointshift {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
};

// The corrections one tension gives its three balls.
struct tensionshift {
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f, cx = 0.0f, cy = 0.0f;
};

class man {
 public:
  man();
  ~man();
  man(const man&) = delete;
  man& operator=(const man&) = delete;

  float power = 0.0f;
  int strong = 0;
  class game* game = nullptr;
  float camweight = 0.0f;
  int dead = 0;
  int side = 0;
  float maxenergy = 0.0f;
  int mass = 1;
  colour color{};
  float energy = 20.0f;
  int number = 0;
  float size = 2.0f;
  float jointwidth = 2.0f * 2.0f;
  float halflength = 4.0f * 2.0f;
  float ballradius = 4.0f * 2.0f;
  float headradius = 9.0f * 2.0f;
  int nballs = 26;
  std::array<std::array<int, 2>, 25> joints = jointtable;
  int njoints = 25;
  // every fighter's tensions are the skeleton's
  static constexpr const std::array<std::array<int, 3>, 25>& tensions = tensiontable;
  std::array<float, 25> tensionangles = tensionangletable;
  std::array<float, 25> tensionstrengths = tensionstrengthtable;
  int ntensions = 25;
  int direction = up;
  std::array<std::unique_ptr<ball>, 27> balls;

  // ---- methods, in their declared order ----
  void deadupdate();                                        // shell/camera.cpp
  void init(int nmen);                                      // fighters/man.cpp
  void drawplayer(float alpha, float zoom);                 // fighters/draw.cpp
  void move(float tf);                                      // fighters/motion.cpp
  void decreasered();                                       // combat/bleeding.cpp
  void applygravity(int g);                                 // fighters/motion.cpp
  void bordercollision(float tf, float zoom);               // fighters/motion.cpp
  void updatev(float tf);                                   // fighters/motion.cpp
  void updateold();                                         // fighters/motion.cpp
  jointshift partialshiftballs(const ball& a, const ball& b);  // fighters/solver.cpp
  void shiftballs(float tf);                                // fighters/solver.cpp
  tensionshift partialtensionballs(const ball& a, const ball& b, const ball& c,
                                   float angle, float strength, float tf,
                                   int flexibility);        // fighters/solver.cpp
  void tensionballs(float tf, int flexibility);             // fighters/solver.cpp
  void playerAI(int ailevel, int playerspeed, float x, float y, float vx,
                float vy);                                  // fighters/ai.cpp
  void shiftandtensions(float tf, int flexibility);         // fighters/solver.cpp
  void Drawjoint(float zoom, int j, const colour& col);     // fighters/draw.cpp

  ball& head() { return *balls[16]; }
  ball& hip() { return *balls[6]; }
};
