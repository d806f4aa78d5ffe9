// The constraint solver of a fighter: joints held at their rest length,
// tensions pulling the angle at their middle ball toward its rest angle.
// Each pass is a Jacobi pass: every correction is computed from the
// positions at the start of the pass, summed per ball, and applied at its end.
#include <algorithm>
#include <array>
#include <cmath>

#include "fighters/man.h"
#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

// Rounds of (tension pass, joint pass) per frame.
constexpr int solverrounds = 32;

// The sums of one pass, one x and one y per ball 1 to 26.
struct accumulator {
  std::array<float, 27> x{};
  std::array<float, 27> y{};
};

// The end of a pass: every ball moves by its sum.
void apply(man& m, const accumulator& sum) {
  for (int i = 1; i <= m.nballs; i++) {
    m.balls[i]->x += sum.x[i];
    m.balls[i]->y += sum.y[i];
  }
}

// ---- joints ----

// A joint longer than its rest length by e pulls both ends toward each
// other along the line between them, sharing half of e by mass:
// a moves e * mb / (ma + mb) / 2, b moves e * ma / (ma + mb) / 2, that is
// e / diva / 2 and e / divb / 2 with diva = 1 + ma / mb, divb = 1 + mb / ma.
jointshift jointcorrection(const ball& a, const ball& b, float diva, float divb) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  // the float root is the double root rounded to float, bit for bit
  float d = std::sqrt(dx * dx + dy * dy);
  float e = d - (a.halflength + b.halflength);
  // Balls on one point give no direction to push along.
  if (d == 0.0f) return {};
  float ux = dx / d;
  float uy = dy / d;
  jointshift s;
  s.ax = -e / diva * ux * 0.5f;
  s.ay = -e / diva * uy * 0.5f;
  s.bx = e / divb * ux * 0.5f;
  s.by = e / divb * uy * 0.5f;
  return s;
}

float divisor(const ball& end, const ball& other) { return 1.0f + end.mass / other.mass; }

// What stays the same through the joint passes of one frame: the masses,
// so the two divisors of every joint.
struct jointsetup {
  std::array<float, 25> diva, divb;
};

void preparejoints(const man& m, jointsetup& setup) {
  for (int j = 0; j < m.njoints; j++) {
    const ball& a = *m.balls[m.joints[j][0]];
    const ball& b = *m.balls[m.joints[j][1]];
    setup.diva[j] = divisor(a, b);
    setup.divb[j] = divisor(b, a);
  }
}

// One joint pass over joints 0 to njoints - 1.
void jointpass(man& m, const jointsetup& setup) {
  accumulator sum;
  for (int j = 0; j < m.njoints; j++) {
    int ia = m.joints[j][0];
    int ib = m.joints[j][1];
    jointshift s = jointcorrection(*m.balls[ia], *m.balls[ib], setup.diva[j], setup.divb[j]);
    sum.x[ia] += s.ax;
    sum.y[ia] += s.ay;
    sum.x[ib] += s.bx;
    sum.y[ib] += s.by;
  }
  apply(m, sum);
}

// ---- tensions ----

// The direction of a segment from p to q as the tensions measure it.
float segmentangle(const ball& p, const ball& q) { return ATan2(q.y - p.y, -(q.x - p.x)); }

// How hard a tension pulls: its strength over the flexibility, times 4,
// never above 0.7.
float stiffness(float strength, int flexibility) {
  return std::min(0.7f, (strength / static_cast<float>(flexibility)) * 4.0f);
}

// The angle at b between a-b and b-c (180 when straight) is pulled toward
// the rest angle: each end is pushed at right angles to its segment, by the
// segment times k, and b takes the opposite of both, so the three add to 0.
// k = err * tf * s / 400 with s the tension's stiffness; theta1 and theta2
// are the directions of a-b and b-c.
tensionshift tensioncorrection(const ball& a, const ball& b, const ball& c, float theta1,
                               float theta2, float angle, float s, float tf) {
  float dx1 = b.x - a.x;
  float dy1 = b.y - a.y;
  float dx2 = c.x - b.x;
  float dy2 = c.y - b.y;
  float atb = normalize(theta1 - theta2 + 180.0f);
  float err = normalize2(atb - angle);
  float k = (err / 8.0f / 100.0f) * 2.0f * tf * s;
  tensionshift t;
  t.ax = k * dy1;
  t.ay = k * -dx1;
  t.cx = k * dy2;
  t.cy = k * -dx2;
  t.bx = -k * dy1 - k * dy2;
  t.by = -k * -dx1 - k * -dx2;
  return t;
}

// The segments the skeleton's tensions measure. Most segments belong to
// two tensions (a-b of one is b-c of the next), so a pass measures each
// direction once: 26 directions in place of 50.
struct segmenttable {
  int count = 0;
  std::array<std::array<int, 2>, 50> ends{};  // from, to
  std::array<std::array<int, 2>, 25> of{};    // the two segments of each tension
};

constexpr int findsegment(segmenttable& t, int from, int to) {
  for (int i = 0; i < t.count; i++) {
    if (t.ends[i][0] == from && t.ends[i][1] == to) return i;
  }
  t.ends[t.count] = {from, to};
  return t.count++;
}

constexpr segmenttable makesegments() {
  segmenttable t;
  for (int j = 0; j < 25; j++) {
    t.of[j][0] = findsegment(t, tensiontable[j][0], tensiontable[j][1]);
    t.of[j][1] = findsegment(t, tensiontable[j][1], tensiontable[j][2]);
  }
  return t;
}

constexpr segmenttable segments = makesegments();

// What stays the same through the tension passes of one frame: every
// tension's stiffness.
struct tensionsetup {
  std::array<float, 25> s;
};

void preparetensions(const man& m, int flexibility, tensionsetup& setup) {
  for (int j = 0; j < m.ntensions; j++) setup.s[j] = stiffness(m.tensionstrengths[j], flexibility);
}

// One tension pass over tensions 0 to ntensions - 1, each segment's
// direction measured once: the same sums as partialtensionballs gives
// tension by tension.
void tensionpass(man& m, const tensionsetup& setup, float tf) {
  std::array<float, 50> theta;
  for (int i = 0; i < segments.count; i++) {
    theta[i] = segmentangle(*m.balls[segments.ends[i][0]], *m.balls[segments.ends[i][1]]);
  }
  accumulator sum;
  for (int j = 0; j < m.ntensions; j++) {
    int ia = m.tensions[j][0];
    int ib = m.tensions[j][1];
    int ic = m.tensions[j][2];
    tensionshift t = tensioncorrection(*m.balls[ia], *m.balls[ib], *m.balls[ic],
                                       theta[segments.of[j][0]], theta[segments.of[j][1]],
                                       m.tensionangles[j], setup.s[j], tf);
    sum.x[ia] += t.ax;
    sum.y[ia] += t.ay;
    sum.x[ib] += t.bx;
    sum.y[ib] += t.by;
    sum.x[ic] += t.cx;
    sum.y[ic] += t.cy;
  }
  apply(m, sum);
}

}  // namespace

jointshift man::partialshiftballs(const ball& a, const ball& b) {
  return jointcorrection(a, b, divisor(a, b), divisor(b, a));
}

void man::shiftballs(float tf) {
  (void)tf;
  jointsetup setup;
  preparejoints(*this, setup);
  jointpass(*this, setup);
}

tensionshift man::partialtensionballs(const ball& a, const ball& b, const ball& c,
                                      float angle, float strength, float tf,
                                      int flexibility) {
  return tensioncorrection(a, b, c, segmentangle(a, b), segmentangle(b, c), angle,
                           stiffness(strength, flexibility), tf);
}

void man::tensionballs(float tf, int flexibility) {
  tensionsetup setup;
  preparetensions(*this, flexibility, setup);
  tensionpass(*this, setup, tf);
}

// The solver of one frame: 32 rounds of a tension pass then a joint pass,
// each on the positions the pass before it left. Nothing while 2 and 9 are
// both held, nor for a fighter that is out: it falls as loose balls.
void man::shiftandtensions(float tf, int flexibility) {
  if (KeyDown(KEY_2) && KeyDown(KEY_9)) return;
  if (dead != 0) return;
  // each round is a tension pass (man::tensionballs) followed by a joint
  // pass (man::shiftballs), their set-ups made once for the frame
  tensionsetup tensions;
  preparetensions(*this, flexibility, tensions);
  jointsetup joints;
  preparejoints(*this, joints);
  for (int round = 0; round < solverrounds; round++) {
    tensionpass(*this, tensions, tf);
    jointpass(*this, joints);
  }
}
