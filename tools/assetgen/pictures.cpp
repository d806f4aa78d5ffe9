// The fighter's pictures (ball, head, bar) and the burst pictures (spark,
// blood drop). All are white and greys: the game tints them with the
// fighter's colour, toward red on a hit, by multiplying, so they stay mostly
// light and keep their shading. Pixels outside a shape are transparent but
// keep the colour of its rim, so filtering and mip-maps show no dark fringe.
#include <cmath>

#include "assets.h"
#include "common.h"
#include "paint.h"

namespace assetgen {
namespace {

// The shading of the ball picture at normalised disc point (x, y), |(x, y)| <= 1.
float ballshade(float x, float y) {
  float r2 = std::min(1.0f, x * x + y * y);
  float nz = std::sqrt(1.0f - r2);
  float b = glossy(x, y, nz, 0.50f, 0.46f, 0.42f, 36.0f);
  // a darker rim separates overlapping balls at any size
  float r = std::sqrt(r2);
  b *= mix(1.0f, 0.58f, smoothstep(0.80f, 1.0f, r));
  // light bounced from below keeps the shadow side from going flat
  b += 0.07f * smoothstep(0.2f, 0.9f, y) * smoothstep(1.0f, 0.75f, r);
  return clamp01(b);
}

// Paints a disc that fills a square picture: every pixel gets its shade, and
// its coverage of the disc as alpha.
template <class shade>
void paintdisc(canvas& pic, float radius, shade s) {
  float c = pic.width * 0.5f;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      float px = x + 0.5f - c, py = y + 0.5f - c;
      float d = std::sqrt(px * px + py * py);
      float a = coverage(d - radius);
      // outside the disc the shade of the nearest rim point is used
      float k = d > radius - 1.0f ? (radius - 1.0f) / d : 1.0f;
      float v = s(px * k / radius, py * k / radius);
      pic.set(x, y, {v, v, v}, a);
    }
}

// The head: the ball's shading with a dark visor across its upper side, so a
// turned head shows where it faces (the top of the picture points away from
// the neck).
colour headshade(float x, float y) {
  float r2 = std::min(1.0f, x * x + y * y);
  float nz = std::sqrt(1.0f - r2);
  float shell = ballshade(x, y);
  // the visor is a band of latitude on a sphere tipped toward the viewer, so
  // it curves down in the middle like a visor seen from a little above
  const float tilt = -0.42f;
  float lat = y * std::cos(tilt) + nz * std::sin(tilt);
  const float top = -0.60f, bottom = -0.16f;
  float inband = smoothstep(top - 0.025f, top + 0.025f, lat) * (1.0f - smoothstep(bottom - 0.025f, bottom + 0.025f, lat));
  // dark glass with a sharp, bright reflection and a light streak along the band
  float glass = glossy(x, y, nz, 0.10f, 0.16f, 0.9f, 60.0f);
  float mid = (top + bottom) * 0.5f;
  glass += 0.25f * std::exp(-std::pow((lat - (mid - 0.09f)) / 0.035f, 2.0f)) * smoothstep(0.95f, 0.3f, std::fabs(x));
  float v = mix(shell, clamp01(glass), inband);
  // a thin bright trim at both borders of the band
  float trim = std::exp(-std::pow((lat - top) / 0.02f, 2.0f)) + std::exp(-std::pow((lat - bottom) / 0.02f, 2.0f));
  v = mix(v, std::min(1.0f, shell * 1.2f + 0.1f), clamp01(trim) * 0.85f);
  v = clamp01(v);
  return {v, v, v};
}

// The bar: a capsule 280 by 70 lying along x, shaded as a lit cylinder with
// round ends and a soft highlight along its length.
void paintbar(canvas& pic) {
  const float r = pic.height * 0.5f;
  const vec2 a{r, r}, b{pic.width - r, r};
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      vec2 p{x + 0.5f, y + 0.5f};
      float t;
      float d = sdcapsule(p, a, b, r, &t);
      vec2 q = a + (b - a) * t;
      vec2 o = (p - q) * (1.0f / r);
      float len = length(o);
      if (len > 0.985f) o = o * (0.985f / len);
      float nz = std::sqrt(std::max(0.0f, 1.0f - dot(o, o)));
      // light from straight above the bar and the front: the highlight runs along it
      float lambert = std::max(0.0f, -0.55f * o.y + 0.835f * nz);
      float hz = 0.835f + 1.0f, hy = -0.55f, hl = std::sqrt(hz * hz + hy * hy);
      float spec = std::pow(std::max(0.0f, (o.y * hy + nz * hz) / hl), 28.0f);
      float v = 0.52f + 0.42f * lambert + 0.35f * spec;
      v *= mix(1.0f, 0.6f, smoothstep(0.78f, 1.0f, length(o)));
      v = clamp01(v);
      pic.set(x, y, {v, v, v}, coverage(d));
    }
}

// The spark: a soft glowing dot, white; the game tints it and adds it.
void paintspark(canvas& pic) {
  float c = pic.width * 0.5f;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      float dx = x + 0.5f - c, dy = y + 0.5f - c;
      float r2 = dx * dx + dy * dy;
      // a bright core over a wider halo, fading to nothing at the border
      float a = 0.75f * std::exp(-r2 / (2 * 1.3f * 1.3f)) + 0.45f * std::exp(-r2 / (2 * 2.6f * 2.6f));
      a *= smoothstep(c, c - 1.5f, std::sqrt(r2));
      pic.set(x, y, {1, 1, 1}, clamp01(a));
    }
}

// The blood drop: a slightly uneven dome with a wet highlight.
void paintdrop(canvas& pic) {
  float c = pic.width * 0.5f;
  auto rim = [](float angle) {
    return 132.0f * (1.0f + 0.025f * std::sin(3 * angle + 0.7f) + 0.018f * std::sin(5 * angle + 2.1f) +
                     0.01f * std::sin(8 * angle + 4.0f));
  };
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      float dx = x + 0.5f - c, dy = y + 0.5f - c;
      float d = std::sqrt(dx * dx + dy * dy);
      float angle = std::atan2(dy, dx);
      float radius = rim(angle);
      float rho = std::min(0.985f, d / radius);
      float nx = rho * std::cos(angle), ny = rho * std::sin(angle);
      // a flattened dome: steep near the rim, flat on top
      float nz = std::sqrt(1.0f - rho * rho) * 0.8f;
      float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
      float v = glossy(nx / nl, ny / nl, nz / nl, 0.55f, 0.32f, 0.9f, 30.0f);
      v *= mix(1.0f, 0.55f, smoothstep(0.82f, 1.0f, rho));
      v = clamp01(v);
      pic.set(x, y, {v, v, v}, coverage(d - radius));
    }
}

}  // namespace

void makefighterpictures(const std::string& gamedir) {
  canvas ball(300, 300);
  paintdisc(ball, 150.0f, ballshade);
  writepng(gamedir + "/images/ballimage280.png", ball);

  canvas head(300, 300);
  paintdisc(head, 150.0f, [](float x, float y) { return headshade(x, y).r; });
  writepng(gamedir + "/images/headimage.png", head);

  canvas bar(280, 70);
  paintbar(bar);
  writepng(gamedir + "/images/quad280.png", bar);
}

void makeburstpictures(const std::string& gamedir) {
  canvas spark(12, 12);
  paintspark(spark);
  writepng(gamedir + "/images/spark.png", spark);

  canvas drop(300, 300);
  paintdrop(drop);
  writepng(gamedir + "/images/bloodimage.png", drop);
}

}  // namespace assetgen
