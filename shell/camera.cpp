// The camera that frames every fighter, and the drifting colour table.
#include <array>

#include "fighters/man.h"
#include "shell/game.h"

using namespace platform;

namespace {

// The margin round the framed points, in world units, in the screen's 4:3.
constexpr float marginx = 444.0f;
constexpr float marginy = 333.0f;

struct point {
  float x = 0.0f;
  float y = 0.0f;
};

// The mean position of a fighter's balls.
point centre(const man& m) {
  point sum;
  for (int b = 1; b <= m.nballs; ++b) {
    sum.x += m.balls[b]->x;
    sum.y += m.balls[b]->y;
  }
  return {sum.x / m.nballs, sum.y / m.nballs};
}

}  // namespace

// A fighter that is out fades out of the framing over about 100 frames.
void man::deadupdate() {
  if (dead != 1) return;
  camweight -= 0.01f;
  if (camweight < 0.0f) camweight = 0.0f;
}

// The view centres on the box round the framed points and zooms so the box
// plus its margin fills the screen in the tighter direction. A fighter's
// framed point slides from its own centre to fighter 1's as its weight falls.
void game::makezoom() {
  for (int i = 1; i <= mancount; ++i) men[i]->deadupdate();
  std::array<point, maxfighters + 1> centres{};
  for (int i = 1; i <= mancount; ++i) centres[i] = centre(*men[i]);
  float boxminx = 100000.0f, boxmaxx = -1000000.0f;
  float boxminy = 1000000.0f, boxmaxy = -100000.0f;
  for (int i = 1; i <= mancount; ++i) {
    float w = men[i]->camweight;
    float px = centres[i].x * w + centres[1].x * (1.0f - w);
    float py = centres[i].y * w + centres[1].y * (1.0f - w);
    if (px > boxmaxx) boxmaxx = px;
    if (px < boxminx) boxminx = px;
    if (py > boxmaxy) boxmaxy = py;
    if (py < boxminy) boxminy = py;
  }
  zoomx = (boxmaxx + boxminx) / 2.0f;
  zoomy = (boxmaxy + boxminy) / 2.0f;
  float byheight = 768.0f / ((boxmaxy - boxminy) + marginy);
  float bywidth = 1024.0f / ((boxmaxx - boxminx) + marginx);
  zoom = byheight < bywidth ? byheight : bywidth;
}

// One step of the colour walk: each channel of rows 1 to colorcount turns
// with a chance of 1 in 100, turns down above 253 and up below 2, then
// moves by its step of 2.
void game::varycolor() {
  for (int r = 1; r <= colorcount; ++r) {
    for (int c = 1; c <= colourchannels; ++c) {
      if (Rnd(0, 1000) > 990) colorstep[r][c] = -colorstep[r][c];
      if (colors[r][c] > 253) colorstep[r][c] = -2.0f;
      if (colors[r][c] < 2) colorstep[r][c] = 2.0f;
      colors[r][c] = static_cast<int>(colors[r][c] + colorstep[r][c]);
    }
  }
}
