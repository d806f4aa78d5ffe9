// The computer opponent: a steering direction changed by a walk rule and a
// strike rule, and a push of the head along it every frame; and the choice
// of target in a two-player co-operative round.
#include "fighters/man.h"
#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

// Walk toward a target farther than 400, strike one nearer than 250.
constexpr double walkdistance2 = 400.0 * 400.0;
constexpr double strikedistance2 = 250.0 * 250.0;
// The spin sense is 0 while the target lies within 20 degrees of the hip
// as seen from the head.
constexpr float spinthreshold = 20.0f;
// Predictions 0, 3, ..., 18 frames ahead.
constexpr int predictions = 7;
constexpr int predictionstep = 3;

// The direction toward a target at angle a (degrees, counter-clockwise on
// the screen): eight open sectors of 45 degrees centred on multiples of 45.
// An angle on a sector bound keeps the direction it had.
int walkdirection(float a, int direction) {
  if (a > 337.5f || a < 22.5f) return right;
  if (a > 22.5f && a < 67.5f) return upright;
  if (a > 67.5f && a < 112.5f) return up;
  if (a > 112.5f && a < 157.5f) return upleft;
  if (a > 157.5f && a < 202.5f) return left;
  if (a > 202.5f && a < 247.5f) return downleft;
  if (a > 247.5f && a < 292.5f) return down;
  if (a > 292.5f && a < 337.5f) return downright;
  return direction;
}

// The quadrant of the chest about the body centre turned a quarter turn:
// counter-clockwise on the screen for spin -1, clockwise for +1. A chest on
// an axis keeps the direction.
int strikedirection(double dx, double dy, int spin, int direction) {
  if (dx > 0 && dy > 0) return spin < 0 ? upright : downleft;
  if (dx > 0 && dy < 0) return spin < 0 ? upleft : downright;
  if (dx < 0 && dy > 0) return spin < 0 ? downright : upleft;
  if (dx < 0 && dy < 0) return spin < 0 ? downleft : upright;
  return direction;
}

// The push of one axis: +1 or -1 pushes by the speed unless the component
// is already at twice the speed that way; 0 leaves it.
void pushaxis(float& v, int sense, int playerspeed) {
  int cap = 2 * playerspeed;
  double push = (3.0 * playerspeed) / 3.0;
  if (sense > 0 && v < cap) v = static_cast<float>(v + push);
  if (sense < 0 && v > -cap) v = static_cast<float>(v - push);
}

}  // namespace

void man::playerAI(int ailevel, int playerspeed, float tx, float ty, float tvx, float tvy) {
  // 1. Own hip, head and chest; the mean velocity and the body centre.
  const ball& hipb = *balls[hipball];
  const ball& headb = *balls[headball];
  const ball& chestb = *balls[chestball];
  float hx = hipb.x, hy = hipb.y;
  float ex = headb.x, ey = headb.y;
  float cx = chestb.x, cy = chestb.y;
  double sumvx = 0, sumvy = 0, sumx = 0, sumy = 0;
  for (int i = 1; i <= nballs; i++) {
    sumvx += balls[i]->vx;
    sumvy += balls[i]->vy;
    sumx += balls[i]->x;
    sumy += balls[i]->y;
  }
  float mvx = static_cast<float>(sumvx / nballs);
  float mvy = static_cast<float>(sumvy / nballs);
  float bx = static_cast<float>(sumx / nballs);
  float by = static_cast<float>(sumy / nballs);

  // 2. The direction from the own hip to the target's hip, 0 to 360, y up.
  double tdx = static_cast<double>(tx) - hx;
  double tdy = static_cast<double>(ty) - hy;
  float a = normalize(static_cast<float>(ATan2(-tdy, tdx)));

  // 3. Walk rule: now and then, aim at a target that is far away.
  int r1 = Rand(0, 100);
  if (r1 <= 10 && tdx * tdx + tdy * tdy > walkdistance2) direction = walkdirection(a, direction);

  // 4. Spin sense: the angle from head-to-target to head-to-hip.
  double tohip = ATan2(-(static_cast<double>(hy) - ey), static_cast<double>(hx) - ex);
  double totarget = ATan2(-(static_cast<double>(ty) - ey), static_cast<double>(tx) - ex);
  float s = normalize2(static_cast<float>(tohip - totarget));
  int spin = 0;
  if (s > spinthreshold) spin = 1;
  if (s < -spinthreshold) spin = -1;

  // 5. Near: the hips, each moved by its velocity, come within 250 of each
  // other now or at one of the predicted moments.
  bool near = false;
  for (int k = 0; k < predictions; k++) {
    double frames = predictionstep * k;
    float phx = static_cast<float>(hx + mvx * frames);
    float phy = static_cast<float>(hy + mvy * frames);
    float ptx = static_cast<float>(tx + tvx * frames);
    float pty = static_cast<float>(ty + tvy * frames);
    double ddx = static_cast<double>(phx) - ptx;
    double ddy = static_cast<double>(phy) - pty;
    if (ddx * ddx + ddy * ddy < strikedistance2) near = true;
  }

  // 6. Strike rule: with a chance of 2^ailevel in 1024, spin the body by
  // pushing at right angles to the line from the body centre to the chest.
  int r2 = Rand(1, intpower(2, 10));
  if (r2 <= intpower(2, ailevel) && near && spin != 0) {
    double dx = static_cast<double>(cx) - bx;
    double dy = static_cast<double>(cy) - by;
    direction = strikedirection(dx, dy, spin, direction);
  }

  // 7. Push the head along the direction, x first, each axis against its cap.
  int px = 0, py = 0;
  switch (direction) {
    case up: py = -1; break;
    case down: py = 1; break;
    case left: px = -1; break;
    case right: px = 1; break;
    case downright: px = 1; py = 1; break;
    case upleft: px = -1; py = -1; break;
    case upright: px = 1; py = -1; break;
    case downleft: px = -1; py = 1; break;
    default: break;
  }
  ball& h = *balls[headball];
  pushaxis(h.vx, px, playerspeed);
  pushaxis(h.vy, py, playerspeed);
}

// The human fighter a computer fighter aims at: the nearer hip (2 on a tie),
// never one that is out unless both are, then 1.
int game::closest(man& fighter) {
  const ball& own = fighter.hip();
  const ball& one = men[1]->hip();
  const ball& two = men[2]->hip();
  double dx1 = static_cast<double>(own.x) - one.x, dy1 = static_cast<double>(own.y) - one.y;
  double dx2 = static_cast<double>(own.x) - two.x, dy2 = static_cast<double>(own.y) - two.y;
  double d1 = dx1 * dx1 + dy1 * dy1;
  double d2 = dx2 * dx2 + dy2 * dy2;
  int result = d1 < d2 ? 1 : 2;
  if (men[1]->dead == 1) result = 2;
  if (men[2]->dead == 1) result = 1;
  return result;
}
