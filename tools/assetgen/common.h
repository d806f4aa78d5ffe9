// Small shared pieces of the asset generator: a seeded random generator of
// our own (the same numbers on every machine and every run), a float canvas
// for pictures, and a few shaping functions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

constexpr float pi = 3.14159265358979f;

// splitmix64: tiny, fast and fully defined, so every run draws the same numbers.
class rng {
 public:
  explicit rng(std::uint64_t seed) : state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double a, double b) { return a + (b - a) * uniform(); }
  // Uniform integer in [0, n).
  int below(int n) { return static_cast<int>(uniform() * n); }
  bool chance(double p) { return uniform() < p; }

 private:
  std::uint64_t state;
};

// A 32-bit hash of a few integers: the per-cell randomness of patterns,
// which must not depend on the order pixels are painted in.
inline std::uint32_t hash32(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
  std::uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ c * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}
// The same hash as a float in [0, 1).
inline float hashf(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
  return static_cast<float>(hash32(a, b, c) >> 8) * (1.0f / 16777216.0f);
}

inline float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
// Whole-number modulo that stays positive for negative values.
inline int wrap(int v, int n) {
  int m = v % n;
  return m < 0 ? m + n : m;
}

struct colour {
  float r = 0, g = 0, b = 0;
};
inline colour operator*(colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline colour operator+(colour a, colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline colour mixc(colour a, colour b, float t) {
  return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}
// A colour from 0..255 channels.
inline colour rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

// A picture being painted: four float channels 0..1 per pixel, not premultiplied.
struct canvas {
  int width = 0;
  int height = 0;
  std::vector<float> px;
  canvas(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h * 4, 0.0f) {}
  float* at(int x, int y) { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
  void set(int x, int y, colour c, float a) {
    float* p = at(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = a;
  }
  // Paints colour c with coverage a over the pixel (source over).
  void over(int x, int y, colour c, float a) {
    if (a <= 0.0f) return;
    float* p = at(x, y);
    float outa = a + p[3] * (1.0f - a);
    if (outa <= 0.0f) return;
    p[0] = (c.r * a + p[0] * p[3] * (1.0f - a)) / outa;
    p[1] = (c.g * a + p[1] * p[3] * (1.0f - a)) / outa;
    p[2] = (c.b * a + p[2] * p[3] * (1.0f - a)) / outa;
    p[3] = outa;
  }
};

// Files written by the generator (imageio.cpp).
void writepng(const std::string& path, const canvas& pic);
void writejpeg(const std::string& path, const canvas& pic, int quality);
// The smallest channel value of a JPEG file once decoded.
int jpegminimum(const std::string& path);
// 16-bit PCM stereo WAV from interleaved samples -1..1.
void writewav(const std::string& path, const std::vector<float>& interleaved, int rate);

}  // namespace assetgen
