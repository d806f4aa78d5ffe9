// Padded atlas cells, the mipmap box filter and the shelf packer.
#include "platform/sdl/atlas.h"

#include <algorithm>

namespace platform {
namespace atlas {

int cellside(int n) { return (n + 2 * cellpad + cellalign - 1) / cellalign * cellalign; }

pixels makecell(const std::uint8_t* rgba, int width, int height, int channels, int stride) {
  pixels cell;
  cell.width = cellside(width);
  cell.height = cellside(height);
  cell.channels = channels;
  if (stride <= 0) stride = width;
  const std::size_t n = static_cast<std::size_t>(channels);
  cell.rgba.resize(static_cast<std::size_t>(cell.width) * cell.height * n);
  for (int y = 0; y < cell.height; ++y) {
    // the picture's row nearest to this one: its edge repeated outwards
    int sy = std::clamp(y - cellpad, 0, height - 1);
    const std::uint8_t* row = rgba + static_cast<std::size_t>(sy) * stride * n;
    std::uint8_t* out = cell.rgba.data() + static_cast<std::size_t>(y) * cell.width * n;
    std::uint8_t* left = out + cellpad * n;
    std::copy(row, row + width * n, left);
    for (int x = 0; x < cellpad; ++x) std::copy(row, row + n, out + x * n);
    const std::uint8_t* last = row + (width - 1) * n;
    for (int x = cellpad + width; x < cell.width; ++x) std::copy(last, last + n, out + x * n);
  }
  return cell;
}

namespace {

// One channel: the plain average of each 2 by 2 block.
pixels halvecoverage(const pixels& level) {
  pixels next;
  next.width = std::max(1, level.width / 2);
  next.height = std::max(1, level.height / 2);
  next.channels = 1;
  next.rgba.resize(static_cast<std::size_t>(next.width) * next.height);
  auto row = [&](int y) {
    y = std::min(y, level.height - 1);
    return level.rgba.data() + static_cast<std::size_t>(y) * level.width;
  };
  for (int y = 0; y < next.height; ++y) {
    const std::uint8_t* top = row(2 * y);
    const std::uint8_t* under = row(2 * y + 1);
    std::uint8_t* out = next.rgba.data() + static_cast<std::size_t>(y) * next.width;
    for (int x = 0; x < next.width; ++x) {
      int a = std::min(2 * x, level.width - 1), b = std::min(2 * x + 1, level.width - 1);
      out[x] = static_cast<std::uint8_t>((top[a] + top[b] + under[a] + under[b] + 2u) / 4u);
    }
  }
  return next;
}

}  // namespace

pixels halve(const pixels& level) {
  if (level.channels == 1) return halvecoverage(level);
  pixels next;
  next.width = std::max(1, level.width / 2);
  next.height = std::max(1, level.height / 2);
  next.rgba.resize(static_cast<std::size_t>(next.width) * next.height * 4);
  auto at = [&](int x, int y) {
    x = std::min(x, level.width - 1);
    y = std::min(y, level.height - 1);
    return level.rgba.data() + (static_cast<std::size_t>(y) * level.width + x) * 4;
  };
  for (int y = 0; y < next.height; ++y) {
    for (int x = 0; x < next.width; ++x) {
      const std::uint8_t* p[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                  at(2 * x + 1, 2 * y + 1)};
      unsigned alphasum = p[0][3] + p[1][3] + p[2][3] + p[3][3];
      std::uint8_t* out = next.rgba.data() + (static_cast<std::size_t>(y) * next.width + x) * 4;
      for (int c = 0; c < 3; ++c) {
        unsigned value;
        if (alphasum > 0) {
          unsigned weighted = 0;
          for (const std::uint8_t* q : p) weighted += static_cast<unsigned>(q[c]) * q[3];
          value = (weighted + alphasum / 2) / alphasum;
        } else {
          value = (p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2u) / 4u;
        }
        out[c] = static_cast<std::uint8_t>(value);
      }
      out[3] = static_cast<std::uint8_t>((alphasum + 2) / 4);
    }
  }
  return next;
}

std::vector<pixels> mipchain(pixels level0, int count) {
  std::vector<pixels> chain;
  chain.push_back(std::move(level0));
  while (static_cast<int>(chain.size()) < count &&
         (chain.back().width > 1 || chain.back().height > 1)) {
    chain.push_back(halve(chain.back()));
  }
  return chain;
}

int fulllevels(int width, int height) {
  int levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++levels;
  }
  return levels;
}

// First fit over the shelves made so far; a cell opens a new shelf at the
// bottom when none has room, and the page is full when the bottom would
// pass maxheight. A shelf takes cells up to its own height only, so a tall
// first cell is never followed by a lower shelf overlapping it.
bool shelfpacker::place(int w, int h, int& x, int& y) {
  if (w > width) return false;
  for (shelf& s : shelves) {
    if (h <= s.height && s.x + w <= width) {
      x = s.x;
      y = s.y;
      s.x += w;
      return true;
    }
  }
  if (bottom + h > maxheight) return false;
  shelves.push_back({bottom, h, w});
  x = 0;
  y = bottom;
  bottom += h;
  return true;
}

}  // namespace atlas
}  // namespace platform
