// Tiling gradient and cellular noise.
#include "noise.h"

#include <cmath>

#include "common.h"

namespace assetgen {

// The gradient at a lattice corner, from a hash of the wrapped corner.
float tilednoise::corner(int ix, int iy, float dx, float dy, int octave) const {
  std::uint32_t h = hash32(static_cast<std::uint32_t>(ix), static_cast<std::uint32_t>(iy),
                           seed * 31u + static_cast<std::uint32_t>(octave));
  float angle = static_cast<float>(h >> 8) * (2.0f * pi / 16777216.0f);
  return std::cos(angle) * dx + std::sin(angle) * dy;
}

float tilednoise::gradient(float u, float v, int cellsx, int cellsy) const {
  float x = u * cellsx, y = v * cellsy;
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float dx = x - fx, dy = y - fy;
  int x0 = wrap(ix, cellsx), x1 = wrap(ix + 1, cellsx);
  int y0 = wrap(iy, cellsy), y1 = wrap(iy + 1, cellsy);
  // the octave is folded into the seed by the cell counts, so octaves differ
  int oct = cellsx * 977 + cellsy;
  float n00 = corner(x0, y0, dx, dy, oct);
  float n10 = corner(x1, y0, dx - 1, dy, oct);
  float n01 = corner(x0, y1, dx, dy - 1, oct);
  float n11 = corner(x1, y1, dx - 1, dy - 1, oct);
  // quintic fade: smooth second derivative, so no creases at cell borders
  float sx = dx * dx * dx * (dx * (dx * 6 - 15) + 10);
  float sy = dy * dy * dy * (dy * (dy * 6 - 15) + 10);
  return 1.4f * mix(mix(n00, n10, sx), mix(n01, n11, sx), sy);
}

float tilednoise::fbm(float u, float v, int cellsx, int cellsy, int octaves, float gain) const {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * gradient(u, v, cellsx << o, cellsy << o);
    norm += amp;
    amp *= gain;
  }
  return sum / norm;
}

float tilednoise::turbulence(float u, float v, int cellsx, int cellsy, int octaves, float gain) const {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * std::fabs(gradient(u, v, cellsx << o, cellsy << o));
    norm += amp;
    amp *= gain;
  }
  return sum / norm;
}

cellhit cellular(float u, float v, int cells, std::uint32_t seed, float jitter) {
  float x = u * cells, y = v * cells;
  int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  struct point {
    float x, y;
    int cellx, celly;
  };
  point pts[25];
  int n = 0;
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i) {
      int wx = wrap(cx + i, cells), wy = wrap(cy + j, cells);
      float px = cx + i + 0.5f + (hashf(wx, wy, seed) - 0.5f) * jitter;
      float py = cy + j + 0.5f + (hashf(wx, wy, seed + 7777u) - 0.5f) * jitter;
      pts[n++] = {px, py, wx, wy};
    }
  int best = 0;
  float d1 = 1e9f, d2 = 1e9f;
  for (int k = 0; k < n; ++k) {
    float d = std::hypot(pts[k].x - x, pts[k].y - y);
    if (d < d1) {
      d2 = d1;
      d1 = d;
      best = k;
    } else if (d < d2) {
      d2 = d;
    }
  }
  cellhit hit;
  hit.f1 = d1;
  hit.f2 = d2;
  hit.cellx = pts[best].cellx;
  hit.celly = pts[best].celly;
  // distance to the bisector of the two nearest points, the true cell border
  // for the nearest pair; the smallest over all neighbours is the border distance
  float edge = 1e9f;
  for (int k = 0; k < n; ++k) {
    if (k == best) continue;
    float mx = (pts[best].x + pts[k].x) * 0.5f, my = (pts[best].y + pts[k].y) * 0.5f;
    float nx = pts[k].x - pts[best].x, ny = pts[k].y - pts[best].y;
    float len = std::hypot(nx, ny);
    if (len <= 0) continue;
    float d = ((mx - x) * nx + (my - y) * ny) / len;
    edge = std::fmin(edge, d);
  }
  hit.edge = edge;
  return hit;
}

}  // namespace assetgen
