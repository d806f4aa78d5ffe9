// A burst of up to 300 dots, sparks or blood, that moves, falls and fades.
#pragma once

#include <array>

class game;

constexpr int maxdots = 300;

class dotburst {
 public:
  int strong = 0;
  class game* game = nullptr;
  int plasma = 1;
  std::array<int, 4> colorstep = {2, 2, 2, 2};
  float size = 0.0f;
  float life = 0.0f;
  int count = 0;
  std::array<float, maxdots + 1> x{};
  std::array<float, maxdots + 1> y{};
  std::array<float, maxdots + 1> vx{};
  std::array<float, maxdots + 1> vy{};
  std::array<int, 3> color{};
  int active = 0;

  void varycolor();
  void init(float x0, float y0, float vx0, float vy0, int dots, int plasmaflag,
            float spread, class game* owner, int strongflag, int radius);
  void draw(float zoom);
  void update();
};
