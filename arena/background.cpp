// The arena background: the wall picture tiled round the arena, fixed in the
// world, and the depth grid of ten layers receding toward the screen centre.
#include "arena/background.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

constexpr int layers = 10;
// Layer i lies at depth 0.05^(i / 10).
constexpr double deepest = 0.05;
constexpr float gridspacing = 1000.0f;
constexpr float gridbrightness = 1.5f;
constexpr int gridrow = 3;
constexpr int walltint = 112;
constexpr int screenwidth = 1024;
constexpr int screenheight = 768;

// The grid lines of one axis: n + 1 lines 1000 apart centred on the
// arena's middle, from its low edge lo over its size, drawn where they fall
// inside the screen (strictly) and inside the arena's screen span [a, b].
template <typename drawfn>
void gridlines(float lo, float size, float (*zoomarize)(float, float, float), float camera,
               float z, int screen, int a, int b, drawfn drawline) {
  int n = static_cast<int>(Ceil(size / gridspacing)) + 1;
  for (int k = 0; k <= n; k++) {
    float world = lo - (static_cast<float>(n) * gridspacing - size) / 2.0f +
                  static_cast<float>(k) * gridspacing;
    int s = helpers::round(zoomarize(world, camera, z));
    if (0 < s && s < screen && a <= s && s <= b) drawline(s);
  }
}

}  // namespace

void mytile(const picture& image, float x, float y, float w, float h, float ox, float oy,
            float scale) {
  if (w <= 0.0f || h <= 0.0f) return;
  float tw = static_cast<float>(ImageWidth(image)) * scale;
  float th = static_cast<float>(ImageHeight(image)) * scale;
  // A picture that failed to load (size 0), or a scale of 0, has no tiles:
  // there is nothing to draw and the counts below would be unbounded.
  if (!(tw > 0.0f) || !(th > 0.0f)) return;
  float savedx, savedy;
  GetScale(savedx, savedy);
  SetScale(scale, scale);
  int nx = static_cast<int>(Ceil(w / tw));
  int ny = static_cast<int>(Ceil(h / th));
  // The last grid point at or before the rectangle's corner.
  float x0 = ox - static_cast<float>(Ceil((ox - x) / tw)) * tw;
  float y0 = oy - static_cast<float>(Ceil((oy - y) / th)) * th;
  int vx, vy, vw, vh;
  GetViewport(vx, vy, vw, vh);
  SetViewport(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
  for (int i = 0; i <= nx; i++) {
    for (int j = 0; j <= ny; j++) {
      DrawImage(image, x0 + static_cast<float>(i) * tw, y0 + static_cast<float>(j) * th, 0);
    }
  }
  SetViewport(vx, vy, vw, vh);
  SetScale(savedx, savedy);
}

void game::dobackground3() {
  Cls();
  SetBlend(MASKBLEND);

  // The arena on the screen, and its size in the world.
  int L = helpers::round(zoomarizex(minx, zoomx, zoom));
  int T = helpers::round(zoomarizey(miny, zoomy, zoom));
  int R = helpers::round(zoomarizex(maxx, zoomx, zoom));
  int B = helpers::round(zoomarizey(maxy, zoomy, zoom));
  float W = maxx - minx;
  float H = maxy - miny;

  // The wall round the arena, anchored on the world origin, at half the
  // camera's zoom: below, right of, above and left of the arena.
  SetColor(walltint, walltint, walltint);
  const picture& pic = walls[wall];
  float ox = zoomarizex(0.0f, zoomx, zoom);
  float oy = zoomarizey(0.0f, zoomy, zoom);
  float scale = zoom / 2.0f;
  float fl = static_cast<float>(L), ft = static_cast<float>(T);
  float fr = static_cast<float>(R), fb = static_cast<float>(B);
  mytile(pic, fl, fb, fr - fl, 384.0f, ox, oy, scale);
  mytile(pic, fr, 0.0f, 512.0f, 768.0f, ox, oy, scale);
  mytile(pic, fl, 0.0f, fr - fl, ft, ox, oy, scale);
  mytile(pic, 0.0f, 0.0f, fl, 768.0f, ox, oy, scale);

  // The depth grid, deepest layer first. Layer i has the scale
  // z = 1 / (1 / zoom + 1 / d), always below the fighters' zoom, and a
  // colour of the grid row times 1.5 z.
  for (int i = layers - 1; i >= 0; i--) {
    float d = static_cast<float>(std::pow(deepest, i / 10.0));
    float z = 1.0f / (1.0f / zoom + 1.0f / d);
    std::array<int, 4> rgb{};
    for (int c = 1; c <= 3; c++) {
      float value = static_cast<float>(colors[gridrow][c]) * gridbrightness * z;
      rgb[c] = static_cast<int>(std::min(value, 255.0f));
    }
    gridlines(minx, W, zoomarizex, zoomx, z, screenwidth, L, R, [&](int sx) {
      SetColor(rgb[1], rgb[2], rgb[3]);
      DrawLine(static_cast<float>(sx), static_cast<float>(T), static_cast<float>(sx),
               static_cast<float>(B));
    });
    gridlines(miny, H, zoomarizey, zoomy, z, screenheight, T, B, [&](int sy) {
      SetColor(rgb[1], rgb[2], rgb[3]);
      DrawLine(static_cast<float>(L), static_cast<float>(sy), static_cast<float>(R),
               static_cast<float>(sy));
    });
  }

  SetBlend(ALPHABLEND);
}
