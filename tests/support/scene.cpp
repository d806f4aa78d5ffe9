// Rounds of fighters shared by the tests and the benchmarks.
#include "support/scene.h"

#include <array>
#include <cmath>
#include <memory>

#include "platform/platform.h"

namespace scene {

namespace {

// The rest shape as chains from the hip: each chain leaves its first ball's
// parent at one screen angle (degrees, 0 right, 90 down) and runs straight.
struct chain {
  int from;
  float angle;
  std::array<int, 6> balls;  // 0 ends a shorter chain
};

constexpr std::array<chain, 5> restshape = {{
    {hipball, 70.0f, {5, 4, 3, 2, 1, 25}},       // first leg, down and to the right
    {hipball, 110.0f, {7, 8, 9, 10, 11, 26}},    // second leg, down and to the left
    {hipball, 270.0f, {12, 13, 14, 15, 16, 0}},  // spine, neck and head, straight up
    {chestball, 180.0f, {17, 18, 19, 20, 0, 0}}, // first arm, to the left
    {chestball, 0.0f, {21, 22, 23, 24, 0, 0}},   // second arm, to the right
}};

// A leg is six rest lengths long at 20 degrees from the vertical.
float legheight(const man& m) {
  return 6.0f * 2.0f * m.halflength * static_cast<float>(platform::Cos(20.0));
}

}  // namespace

void defaults(game& g) { g.resetoptions(); }

void round(game& g, const std::string& mode, int level, int seed) {
  defaults(g);
  platform::SeedRnd(seed);
  g.mode = mode;
  g.level = level;
  g.initplay();
  g.zoom = 1.0f;
  g.zoomx = 0.0f;
  g.zoomy = 0.0f;
}

void direct(game& g, int n, float k) {
  defaults(g);
  g.mode = "1";
  g.level = 1;
  g.maxx = 1024 * k / 2;
  g.minx = -1024 * k / 2;
  g.miny = -768 * k / 2;
  g.maxy = 768 * k / 2;
  g.zoom = 1.0f;
  g.zoomx = 0.0f;
  g.zoomy = 0.0f;
  g.mancount = n;
  for (int i = 1; i <= n; i++) {
    g.men[i] = std::make_unique<man>();
    man& m = *g.men[i];
    m.number = i;
    m.game = &g;
    m.size = 2.0f;
    m.side = i == 1 ? 1 : 0;
    m.color = i == 1 ? colour{0, 175, 175, 175} : colour{0, 65, 65, 65};
    m.init(n);
    float x = (static_cast<float>(i) - (static_cast<float>(n) + 1.0f) / 2.0f) * 300.0f;
    stand(m, x, standingy(g, m));
  }
}

void stand(man& m, float x, float y) {
  float length = 2.0f * m.halflength;
  ball& hip = *m.balls[hipball];
  hip.x = x;
  hip.y = y;
  for (const chain& c : restshape) {
    float dx = length * static_cast<float>(platform::Cos(c.angle));
    float dy = length * static_cast<float>(platform::Sin(c.angle));
    const ball* parent = m.balls[c.from].get();
    for (int number : c.balls) {
      if (number == 0) break;
      ball& b = *m.balls[number];
      b.x = parent->x + dx;
      b.y = parent->y + dy;
      parent = &b;
    }
  }
  for (int i = 1; i <= m.nballs; i++) {
    ball& b = *m.balls[i];
    b.vx = 0.0f;
    b.vy = 0.0f;
    b.oldx = b.x;
    b.oldy = b.y;
  }
}

float standingy(const game& g, const man& m) {
  return g.maxy - m.ballradius - 1.0f - legheight(m);
}

namespace {

// The steps of a round frame that belong to the fighters, in their order.
void frame(game& g, bool drawn) {
  for (int i = 1; i <= g.mancount; i++) g.men[i]->updateold();
  if (drawn) {
    g.makezoom();
    g.dobackground3();
  }
  g.control();
  for (int i = 1; i <= g.mancount; i++) {
    man& m = *g.men[i];
    m.applygravity(g.gravity);
    m.move(g.timefactor);
    m.shiftandtensions(g.timefactor, g.flexibility);
    m.updatev(g.timefactor);
    m.bordercollision(g.timefactor, g.zoom);
    if (drawn) m.drawplayer(static_cast<float>(g.ticks) / 120.0f, g.zoom);
  }
}

}  // namespace

void simulate(game& g) { frame(g, false); }

void drawnframe(game& g) { frame(g, true); }

double worststretch(const man& m) {
  double worst = 0.0;
  for (int j = 0; j < m.njoints; j++) {
    const ball& a = *m.balls[m.joints[j][0]];
    const ball& b = *m.balls[m.joints[j][1]];
    double rest = static_cast<double>(a.halflength) + b.halflength;
    double length = std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
    worst = std::fmax(worst, std::fabs(length - rest) / rest);
  }
  return worst;
}

bool finite(const man& m) {
  for (int i = 1; i <= m.nballs; i++) {
    const ball& b = *m.balls[i];
    for (float v : {b.x, b.y, b.vx, b.vy}) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

bool inside(const game& g, const man& m) {
  for (int i = 1; i <= m.nballs; i++) {
    const ball& b = *m.balls[i];
    if (!(b.x >= g.minx && b.x <= g.maxx && b.y >= g.miny && b.y <= g.maxy)) return false;
  }
  return true;
}

}  // namespace scene
