// Noise that repeats: every lattice wraps after a whole number of cells, so a
// picture sampled over exactly one period joins its opposite edges without
// a seam. Coordinates u, v run over 0..1 across one tile.
#pragma once

#include <cstdint>

namespace assetgen {

class tilednoise {
 public:
  explicit tilednoise(std::uint32_t seed) : seed(seed) {}

  // Gradient noise, about -1..1, on a lattice of cellsx by cellsy cells over the tile.
  float gradient(float u, float v, int cellsx, int cellsy) const;
  // Fractal sum of octaves, each with twice the cells and gain times the
  // amplitude; scaled back to about -1..1.
  float fbm(float u, float v, int cellsx, int cellsy, int octaves, float gain = 0.5f) const;
  // Sum of absolute octaves: creases and ridges (0..1).
  float turbulence(float u, float v, int cellsx, int cellsy, int octaves, float gain = 0.5f) const;

 private:
  float corner(int ix, int iy, float dx, float dy, int octave) const;
  std::uint32_t seed;
};

// Cellular noise: one feature point per cell of a cells by cells grid that wraps.
struct cellhit {
  float f1 = 0;  // distance to the nearest point, in cells
  float f2 = 0;  // distance to the second nearest
  int cellx = 0, celly = 0;  // the nearest point's cell (wrapped)
  float edge = 0;  // distance to the border between the two nearest cells, in cells
};
cellhit cellular(float u, float v, int cells, std::uint32_t seed, float jitter = 0.85f);

}  // namespace assetgen
