// The pixel work behind the textures, free of GL so tests can check it:
// padded atlas cells, the mipmap box filter and the shelf packer.
//
// An atlas cell holds one picture with `cellpad` pixels of its own edge
// repeated on every side, and is aligned to and sized in multiples of
// `cellalign`. A texel of mip level k <= `atlaslevels` - 1 then covers
// pixels of one cell only, and bilinear sampling at the picture's edge
// reaches into its own padding, so neighbours never bleed into each other.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {
namespace atlas {

constexpr int atlaslevels = 6;  // levels 0 to 5 in an atlas texture
constexpr int cellalign = 1 << (atlaslevels - 1);
constexpr int cellpad = cellalign;

// Pixels of a picture, top row first: RGBA, or one channel (a font's
// coverage) when channels is 1.
struct pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  int channels = 4;
};

// Side of the cell that holds a picture side of n pixels.
int cellside(int n);

// The cell of a picture: the picture at (cellpad, cellpad), its edge pixels
// repeated out to the cell's border. The source rows are stride pixels
// apart (0: the picture's width).
pixels makecell(const std::uint8_t* rgba, int width, int height, int channels = 4, int stride = 0);

// The next mip level: each texel the average of a 2 by 2 block (clamped at
// an odd edge); in RGBA colour is weighted by alpha so transparent black
// does not darken the edges of a picture.
pixels halve(const pixels& level);

// Levels 1 to count - 1 after level 0 (fewer if a side reaches 1 first).
std::vector<pixels> mipchain(pixels level0, int count);

// Number of levels of a full chain down to 1 by 1.
int fulllevels(int width, int height);

// Shelf packing of cells into a page of fixed width and at most maxheight.
class shelfpacker {
 public:
  shelfpacker(int width, int maxheight) : width(width), maxheight(maxheight) {}
  // Finds room for a w by h cell; false when the page is full.
  bool place(int w, int h, int& x, int& y);
  // Height used so far.
  int used() const { return bottom; }

 private:
  struct shelf {
    int y, height, x;
  };
  int width, maxheight;
  int bottom = 0;
  std::vector<shelf> shelves;
};

}  // namespace atlas
}  // namespace platform
