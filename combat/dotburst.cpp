// One burst of up to 300 dots, sparks or blood, thrown out from a point: it
// moves, falls and fades out over 51 updates. Its arrays are fixed, so
// starting one again only overwrites fields.
#include "combat/dotburst.h"

#include <algorithm>

#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

// One step of the colour walk of each channel: a 1 % chance to turn back,
// and a bounce off both ends, so the colour stays within 0 to 255.
void dotburst::varycolor() {
  for (int c = 0; c <= 2; ++c) {
    if (Rnd(0, 1000) > 990) colorstep[c] = -colorstep[c];
    if (color[c] > 253) colorstep[c] = -2;
    if (color[c] < 2) colorstep[c] = 2;
    color[c] += colorstep[c];
  }
}

void dotburst::init(float x0, float y0, float vx0, float vy0, int dots, int plasmaflag,
                    float spread, class game* owner, int strongflag, int radius) {
  strong = strongflag;
  game = owner;
  plasma = plasmaflag;
  // the dot arrays hold 300; a larger count is held to that
  count = std::min(dots, maxdots);
  color[0] = Rand(0, 255);
  color[1] = Rand(0, 255);
  color[2] = Rand(0, 255);
  active = 1;
  life = 1.0f;
  size = 3.0f;
  for (int i = 1; i <= count; ++i) {
    const float a = RndFloat() * 360.0f;
    const float r = RndFloat();
    // one r sets both the distance from the centre and the speed along the
    // angle: dots in the outer half fly outwards, those in the inner half inwards
    const float s = r * spread * 2.0f - spread;
    const double cosine = Cos(a);
    const double sine = Sin(a);
    x[i] = static_cast<float>(x0 + cosine * radius * r);
    y[i] = static_cast<float>(y0 + sine * radius * r);
    vx[i] = static_cast<float>(s * cosine + vx0);
    vy[i] = static_cast<float>(s * sine + vy0);
  }
}

void dotburst::update() {
  varycolor();
  // single precision: 50 steps leave life a little above 0, the 51st ends it
  life -= 0.02f;
  for (int i = 1; i <= count; ++i) {
    x[i] += vx[i];
    y[i] += vy[i];
    // gravity acts from the next update on
    vy[i] += 0.04f;
  }
  if (!(life > 0.0f)) active = 0;
}

void dotburst::draw(float zoom) {
  if (plasma == 1) SetBlend(ADDITIVEBLEND);
  SetAlpha(life);
  SetColor(222, 0, 0);
  if (strong == 1) SetColor(255, 255, 0);
  if (plasma == 1) SetColor(color[0], color[1], color[2]);

  if (plasma == 0) {
    // blood: red drops centred on the dot, or a strong fighter's yellow
    // squares with their top-left corner at the dot
    const float side = size * 2.0f * zoom;
    for (int i = 1; i <= count; ++i) {
      const float sx = zoomarizex(x[i], game->zoomx, zoom);
      const float sy = zoomarizey(y[i], game->zoomy, zoom);
      if (strong == 0) {
        SetScale(side / 300.0f, side / 300.0f);
        DrawImage(game->bloodimage, sx, sy);
        SetScale(1.0f, 1.0f);
      } else {
        DrawRect(sx, sy, side, side);
      }
    }
  } else {
    // sparks: the picture's handle is its top-left corner, so half its size
    // in world units is taken off to centre it on the dot at scale zoom
    const float halfw = static_cast<float>(ImageWidth(game->sparkimage)) / 2.0f;
    const float halfh = static_cast<float>(ImageHeight(game->sparkimage)) / 2.0f;
    for (int i = 1; i <= count; ++i) {
      const float sx = zoomarizex(x[i] - halfw, game->zoomx, zoom);
      const float sy = zoomarizey(y[i] - halfh, game->zoomy, zoom);
      SetScale(zoom, zoom);
      DrawImage(game->sparkimage, sx, sy);
      SetScale(1.0f, 1.0f);
    }
  }

  // the colour stays as set; alpha and blend go back for whatever follows
  SetAlpha(1.0f);
  SetBlend(ALPHABLEND);
}
