// Contacts between the balls of every pair of fighters: the three cool-down
// tables, the hard contact between living opponents (spark, blows, hit stop,
// sound, slow motion, push-apart, knock-back, blood) and the soft contact of
// every other overlap (push-apart and an exchange of velocity).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "combat/dotburst.h"
#include "fighters/man.h"
#include "fighters/skeleton.h"
#include "shell/game.h"

using namespace platform;

namespace {

// The line from ball a's centre to ball b's. The guards keep every division
// by d finite, also when the two centres coincide.
struct contactline {
  float dx, dy, d;
};

contactline between(const ball& a, const ball& b) {
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  if (dx == 0.0f) dx = 1e-8f;
  if (dy == 0.0f) dy = -1e-8f;
  // the float root is the double root rounded to float, bit for bit
  float d = std::sqrt(dx * dx + dy * dy);
  if (d == 0.0f) d = 1e-5f;
  return {dx, dy, d};
}

// Strictly closer than the sum of the radii: balls exactly touching do not.
bool overlap(const ball& a, const ball& b) {
  const float ex = a.x - b.x;
  const float ey = a.y - b.y;
  const float reach = a.radius + b.radius;
  return ex * ex + ey * ey < reach * reach;
}

// Moves each ball half the overlap along the line, so the centres end the
// sum of the radii plus 0.1 apart.
void pushapart(ball& a, ball& b, const contactline& l) {
  const float s = (a.radius + b.radius - l.d + 0.1f) * 0.5f;
  a.x -= s * l.dx / l.d;
  a.y -= s * l.dy / l.d;
  b.x += s * l.dx / l.d;
  b.y += s * l.dy / l.d;
}

// A cool-down entry runs down to -1 and rests there.
void countdown(int& entry) {
  if (entry >= 0) --entry;
}

// A blow freezes the whole frame loop for 200 ms while the slow-motion
// option is above 0 and its timer is at 0 or below; the timer is set only
// after the blows of a contact, so a double blow freezes it twice.
void hitstop(const game& g) {
  if (g.slowmotion > 0 && g.slowtime <= 0.0f) Delay(200);
}

// A blow landing on the victim ball: the striker's cool-down on that victim,
// the announcement, the hit stop and the glow of the struck ball.
void strike(game& g, int& cooldown, const char* text, ball& victim) {
  cooldown = 10;
  g.scrittatime = 60;
  g.scritta = text;
  hitstop(g);
  victim.red = 60;
}

// What a blow on the victim ball is called.
const char* blowtext(const ball& victim) {
  return victim.number == headball ? "HEAD BLOW!" : "BODY BLOW!";
}

// An effect sound on a channel of its own, never stopped, so sounds overlap.
void playeffect(const game& g, const soundref& effect) {
  const channel ch = CueSound(effect);
  SetChannelVolume(ch, static_cast<float>(g.soundvolume) / 10.0f);
  ResumeChannel(ch);
}

void hardcontact(game& g, ball& a, ball& b, const man& A, const man& B) {
  const int na = A.number;
  const int nb = B.number;

  // 1. the next hard contact of this pair comes two frames later at the earliest
  g.touchdelay[na][nb] = 2;

  // 2. the block sound needs the spark cool-down as it stood before the spark
  const bool sparkready = g.sparkdelay[na][nb] <= 0;

  // 3. a spark between the two centres
  if (g.plasma == 1 && g.sparkdelay[na][nb] <= 0) {
    g.sparkdelay[na][nb] = 10;
    g.startburst((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, 0.0f, 0.0f, 20, 1, 2.0f, 0, 0);
  }

  // 4. blows count from the frame after "FIGHT!" until the round is decided:
  // a damaging ball on a damageable one whose striker's cool-down has run
  // out; B's blows on A add 10 to the blow code, A's on B add 1
  int blowcode = 0;
  ball* hit = nullptr;
  if (g.ticks > 100 && g.result == 0) {
    if (isdamaging(b.number) && isdamageable(a.number) && g.hitdelay[nb][na] <= 0) {
      strike(g, g.hitdelay[nb][na], blowtext(a), a);
      blowcode += 10;
      hit = &a;
    }
    if (isdamaging(a.number) && isdamageable(b.number) && g.hitdelay[na][nb] <= 0) {
      strike(g, g.hitdelay[na][nb], blowtext(b), b);
      blowcode += 1;
      hit = &b;
    }
  }

  // 5. every hard contact starts slow motion
  if (g.slowmotion > 0) g.slowtime = 30.0f;

  // 6. the blow sound, or the block sound while sparks may fly
  if (g.soundvolume > 0) {
    if (blowcode > 0) {
      playeffect(g, g.blowsound);
    } else if (sparkready) {
      playeffect(g, g.blocksound);
    }
  }

  // 7. damage, combo and score
  if (blowcode > 0) g.updateenergy(a.mannumber, b.mannumber, blowcode);

  // 8. push-apart
  const contactline l = between(a, b);
  pushapart(a, b, l);

  // 9. knock-back along the line taken before the push; w is a's share of
  // the impulse, so the lighter ball takes the larger one
  const float k = 250.0f * static_cast<float>(g.blowpower) / 5.0f;
  const float w = 2.0f * b.mass / (a.mass + b.mass);
  a.vx -= k * w * l.dx / l.d;
  a.vy -= k * w * l.dy / l.d;
  b.vx += k * (2.0f - w) * l.dx / l.d;
  b.vy += k * (2.0f - w) * l.dy / l.d;

  // 10-11. blood from the struck ball; the ring moves on at every hard
  // contact, so a contact without a blow skips an entry
  if (blowcode > 0) {
    g.startburst(hit->x, hit->y, hit->vx / 35.0f, hit->vy / 35.0f, g.blood * 10, 0, 3.0f,
                 hit->man->strong, static_cast<int>(hit->halflength));
  } else {
    g.advanceburst();
  }
}

// Where a fighter's balls lie: the smallest and largest x and y of their
// centres and the largest radius by size. A ball whose position or radius
// is not a number is left out: it overlaps nothing.
struct extent {
  float minx = HUGE_VALF, maxx = -HUGE_VALF, miny = HUGE_VALF, maxy = -HUGE_VALF;
  float reach = 0.0f;
};

// Grows the extent to hold the ball's centre where it is now.
void include(extent& e, const ball& b) {
  e.minx = std::min(e.minx, b.x);
  e.maxx = std::max(e.maxx, b.x);
  e.miny = std::min(e.miny, b.y);
  e.maxy = std::max(e.maxy, b.y);
}

extent extentof(const man& m) {
  extent e;
  for (int i = 1; i <= m.nballs; ++i) {
    const ball& b = *m.balls[i];
    include(e, b);
    e.reach = std::max(e.reach, std::fabs(b.radius));
  }
  return e;
}

// The centres measured again where the balls have moved; the radii stay.
void remeasure(extent& e, const man& m) {
  extent moved;
  moved.reach = e.reach;
  for (int i = 1; i <= m.nballs; ++i) include(moved, *m.balls[i]);
  e = moved;
}

// Whether no ball of one side can overlap any ball of the other: their
// centres lie at least the two largest radii apart along x or along y.
// Float rounding never reverses an order, so then every distance test of
// overlap() fails as well, exactly as it would have.
bool apart(float lowmax, float highmin, float reach) { return highmin - lowmax >= reach; }

bool apart(const ball& a, const extent& e) {
  const float reach = std::fabs(a.radius) + e.reach;
  return apart(a.x, e.minx, reach) || apart(e.maxx, a.x, reach) || apart(a.y, e.miny, reach) ||
         apart(e.maxy, a.y, reach);
}

bool apart(const extent& a, const extent& b) {
  const float reach = a.reach + b.reach;
  return apart(a.maxx, b.minx, reach) || apart(b.maxx, a.minx, reach) ||
         apart(a.maxy, b.miny, reach) || apart(b.maxy, a.miny, reach);
}

// The balls of one fighter side by side, so that a ball of another fighter
// is tested against all of them in one loop the compiler can vectorise.
// The lanes past the last ball are not a number: they overlap nothing.
constexpr int lanes = 28;
static_assert(lanes % 4 == 0 && lanes >= 26, "a lane for every ball, in groups of four");

struct alignas(16) layout {
  std::array<float, lanes> x, y, radius;
};

void place(layout& l, int lane, const ball& b) {
  l.x[lane] = b.x;
  l.y[lane] = b.y;
  l.radius[lane] = b.radius;
}

// The lane follows its ball, which has moved.
void follow(layout& l, int lane, const ball& b) {
  l.x[lane] = b.x;
  l.y[lane] = b.y;
}

layout layoutof(const man& m) {
  layout l;
  l.x.fill(NAN);
  l.y.fill(NAN);
  l.radius.fill(0.0f);
  for (int q = 1; q <= m.nballs; ++q) place(l, q - 1, *m.balls[q]);
  return l;
}

// The bit of each lane.
constexpr std::array<std::uint32_t, lanes> lanebits = [] {
  std::array<std::uint32_t, lanes> bits{};
  for (int k = 0; k < lanes; ++k) bits[k] = std::uint32_t{1} << k;
  return bits;
}();

// The lanes whose balls ball a overlaps, by the test of overlap(), one bit
// a lane; from the group of four that holds lane "from" on.
std::uint32_t overlaps(const ball& a, const layout& l, int from) {
  const float ax = a.x;
  const float ay = a.y;
  const float ar = a.radius;
  std::uint32_t found = 0;
  for (int k = from / 4 * 4; k < lanes; ++k) {
    const float ex = ax - l.x[k];
    const float ey = ay - l.y[k];
    const float reach = ar + l.radius[k];
    const std::uint32_t overlapping = ex * ex + ey * ey < reach * reach;
    found |= lanebits[k] & (0u - overlapping);
  }
  return found;
}

// The lanes above lane k.
std::uint32_t after(int k) { return ~std::uint32_t{0} << k << 1; }

// What the contact pass keeps of a fighter: where its balls lie, measured
// again before the next use once a push-apart has moved them, and its
// lanes, laid out for the first pair in which it is the second fighter and
// kept up to date after: its balls move only in its own pairs, and it is
// the second fighter only in pairs before those it is the first of.
class fighterview {
 public:
  extent where;
  bool moved = false;

  const extent& current(const man& m) {
    if (moved) remeasure(where, m);
    moved = false;
    return where;
  }

  layout& laidout(const man& m) {
    if (!made) lanes = layoutof(m);
    made = true;
    return lanes;
  }

 private:
  bool made = false;
  layout lanes;
};

// Opponents, both living, whose touch cool-down has run out: an overlap of
// their balls is a hard contact.
bool hardready(const game& g, const man& A, const man& B) {
  return A.side != B.side && A.dead == 0 && B.dead == 0 && g.touchdelay[A.number][B.number] <= 0;
}

void softcontact(ball& a, ball& b);

// Two overlapping balls of A and B: a hard contact while hard holds (the
// pair is hardready()), or else a soft one. A hard contact sets the touch
// cool-down, so hard no longer holds for the pair, and the soft test that
// follows it needs only the distance, as the push-apart left the balls.
void touching(game& g, ball& a, ball& b, man& A, man& B, bool& hard) {
  if (hard) {
    hardcontact(g, a, b, A, B);
    hard = false;
    if (overlap(a, b)) softcontact(a, b);
  } else {
    softcontact(a, b);
  }
}

void softcontact(ball& a, ball& b) {
  const contactline l = between(a, b);
  pushapart(a, b, l);
  // the balls exchange the components of their velocities along n, whether
  // they approach or separate; w is a's share, as in the knock-back
  const float nx = l.dx / l.d;
  const float ny = l.dy / l.d;
  const float vn = (b.vx - a.vx) * nx + (b.vy - a.vy) * ny;
  const float w = 2.0f * b.mass / (a.mass + b.mass);
  a.vx += w * vn * nx;
  a.vy += w * vn * ny;
  b.vx -= (2.0f - w) * vn * nx;
  b.vy -= (2.0f - w) * vn * ny;
}

}  // namespace

void game::checkcoll() {
  // 1. the cool-downs of every pair count down first, so a 2 set in frame N
  // allows the next hard contact in frame N + 2
  for (int i = 1; i <= mancount; ++i) {
    for (int j = 1; j <= mancount; ++j) {
      countdown(hitdelay[i][j]);
      countdown(sparkdelay[i][j]);
      countdown(touchdelay[i][j]);
    }
  }
  // 2. every ball against every ball of every higher-numbered fighter; this
  // order breaks ties: the first overlapping pair gets the hard contact.
  // A call whose balls do not overlap changes nothing, so the pairs that
  // cannot overlap are passed over: two fighters far apart, or, until the
  // first push-apart of the pair moves balls, a ball far from the other
  // fighter.
  std::array<fighterview, maxfighters + 1> views;
  for (int i = 1; i <= mancount; ++i) views[i].where = extentof(*men[i]);
  for (int i = 1; i <= mancount; ++i) {
    man& A = *men[i];
    for (int j = i + 1; j <= mancount; ++j) {
      man& B = *men[j];
      const extent& there = views[j].current(B);
      if (apart(views[i].current(A), there)) continue;
      layout& l = views[j].laidout(B);
      bool touched = false;
      // only a hard contact of the pair changes it
      bool hard = hardready(*this, A, B);
      for (int p = 1; p <= A.nballs; ++p) {
        ball& a = *A.balls[p];
        if (!touched && apart(a, there)) continue;
        for (std::uint32_t found = overlaps(a, l, 0); found != 0;) {
          const int k = __builtin_ctz(found);
          ball& b = *B.balls[k + 1];
          touching(*this, a, b, A, B, hard);
          touched = true;
          // both balls moved: ball a is tested again against the balls after b
          follow(l, k, b);
          found = overlaps(a, l, k + 1) & after(k);
        }
      }
      if (touched) views[i].moved = views[j].moved = true;
    }
  }
}

// Hard when the balls overlap and hardready() holds, tested in the order
// sides, living, distance, cool-down; soft for every other overlap, seen
// as the hard contact left the balls.
void game::collision(ball& a, ball& b, man& A, man& B) {
  bool hard = hardready(*this, A, B);
  if (overlap(a, b)) touching(*this, a, b, A, B, hard);
}
