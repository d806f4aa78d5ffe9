// A fighter's construction and its set-up for a round: sizes, energy and 26
// new balls scattered round the fighter's start place.
#include "fighters/man.h"

#include "platform/platform.h"

using namespace platform;

// Every field takes its construction value from its initialiser in man.h,
// the skeleton tables included as the fighter's own copies.
man::man() = default;
man::~man() = default;

void man::init(int nmen) {
  float s = size;
  camweight = 1.0f;
  dead = 0;
  jointwidth = 2 * s;
  halflength = 4 * s;
  ballradius = 4 * s;
  headradius = 9 * s;
  mass = static_cast<int>(s * s);
  maxenergy = (5 * s) * s;
  energy = maxenergy;
  // fighter k starts round (k - nmen / 2) * 256; each ball draws its x, then its y
  float startx = ((static_cast<float>(number) - static_cast<float>(nmen) / 2.0f) * 1024.0f) / 4.0f;
  for (int i = 1; i <= nballs; ++i) {
    balls[i] = std::make_unique<ball>();
    ball& b = *balls[i];
    b.halflength = halflength;
    b.radius = ballradius;
    b.number = i;
    b.mannumber = number;
    b.x = (RndFloat() * 200.0f - 100.0f) + startx;
    b.y = static_cast<float>(Rand(0, 768));
    b.vx = 1.0f;
    b.vy = 1.0f;
    b.mass = static_cast<float>(mass);
    b.game = game;
    b.man = this;
  }
  balls[headball]->radius = headradius;
  power = 1.0f;
  if (strong != 0) {
    power = 2.0f;
    maxenergy = 2 * maxenergy;
    energy = maxenergy;
    tensionstrengths = strongstrengthtable;
    color = strongcolor;
  }
}
