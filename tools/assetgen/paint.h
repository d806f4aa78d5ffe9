// Painting with signed distances: a shape is a function giving the distance
// of a point to its outline (negative inside), and its coverage of a pixel
// is that distance clamped over one pixel, which smooths every edge.
#pragma once

#include <cmath>

#include "common.h"

namespace assetgen {

struct vec2 {
  float x = 0, y = 0;
};
inline vec2 operator-(vec2 a, vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline vec2 operator+(vec2 a, vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline vec2 operator*(vec2 a, float k) { return {a.x * k, a.y * k}; }
inline float dot(vec2 a, vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(vec2 a) { return std::sqrt(dot(a, a)); }

// Distance to a disc of radius r about c.
inline float sdcircle(vec2 p, vec2 c, float r) { return length(p - c) - r; }

// Distance to a capsule of radius r around the segment a-b; t receives the
// place along the segment (0 at a, 1 at b) of the nearest point.
inline float sdcapsule(vec2 p, vec2 a, vec2 b, float r, float* t = nullptr) {
  vec2 pa = p - a, ba = b - a;
  float bb = dot(ba, ba);
  float h = bb > 0 ? clamp01(dot(pa, ba) / bb) : 0.0f;
  if (t) *t = h;
  return length(pa - ba * h) - r;
}

// Coverage of a pixel by a shape whose edge lies at distance d from its centre.
inline float coverage(float d) { return clamp01(0.5f - d); }

// Paints over every pixel of the box [x0, x1) by [y0, y1) whose centre the
// shape covers: dist(p) gives the signed distance, shade(p) the colour.
template <class dist, class shade>
void fill(canvas& pic, int x0, int y0, int x1, int y1, dist d, shade s, float opacity = 1.0f) {
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(pic.width, x1);
  y1 = std::min(pic.height, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      vec2 p{x + 0.5f, y + 0.5f};
      float a = coverage(d(p)) * opacity;
      if (a > 0) pic.over(x, y, s(p), a);
    }
}

// Brightness of a lit, glossy sphere point with normal (nx, ny, nz), light
// from the upper left and the front (y grows downwards).
inline float glossy(float nx, float ny, float nz, float ambient, float diffuse, float gloss, float power) {
  const float lx = -0.42f, ly = -0.62f, lz = 0.66f;
  float lambert = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  // Blinn half vector between the light and the viewer (0, 0, 1)
  float hx = lx, hy = ly, hz = lz + 1.0f;
  float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  float spec = std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl);
  return ambient + diffuse * lambert + gloss * std::pow(spec, power);
}

}  // namespace assetgen
