// The image font: FreeType rasterises ASCII 32 to 126 once, smoothed, at a
// pixel size into one single-channel atlas of their coverage.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/decode.h"

namespace platform {

namespace {

constexpr int firstchar = 32;
constexpr int lastchar = 126;
constexpr int maxfontsize = 2048;   // pixels
constexpr int maxatlasside = 8192;
constexpr int padding = 2;          // blank texels around every glyph

// A 26.6 fixed-point length rounded to whole pixels, held to a sane range
// so hostile metrics cannot overflow later sums.
int pixels(FT_Pos value) {
  double rounded = std::floor(static_cast<double>(value) / 64.0 + 0.5);
  return static_cast<int>(std::clamp(rounded, -1048576.0, 1048576.0));
}

int held(int value) { return std::clamp(value, -1048576, 1048576); }

struct bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

// Copies a rendered glyph as 8-bit coverage, top row first.
// A bitmap wider or taller than maxside is refused.
bool copycoverage(const FT_Bitmap& source, int maxside, bitmap& out) {
  if (source.width > static_cast<unsigned>(maxside) || source.rows > static_cast<unsigned>(maxside)) return false;
  // a bitmap of no width or no rows is empty, 0 by 0 as a blank's is, so it
  // has no place in the atlas and no coverage to copy
  if (source.width == 0 || source.rows == 0) {
    out = bitmap{};
    return true;
  }
  out.width = static_cast<int>(source.width);
  out.height = static_cast<int>(source.rows);
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  if (out.width == 0 || out.height == 0) return true;
  if (source.pixel_mode != FT_PIXEL_MODE_GRAY && source.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  int pitch = source.pitch < 0 ? -source.pitch : source.pitch;
  for (int y = 0; y < out.height; ++y) {
    // a negative pitch means the rows are stored bottom row first
    int stored = source.pitch < 0 ? out.height - 1 - y : y;
    const unsigned char* row = source.buffer + static_cast<std::ptrdiff_t>(stored) * pitch;
    std::uint8_t* to = out.coverage.data() + static_cast<std::size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x) {
      if (source.pixel_mode == FT_PIXEL_MODE_GRAY) {
        to[x] = row[x];
      } else {
        to[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      }
    }
  }
  return true;
}

// Shelf packing: items left to right in rows, a new row when one is full.
// Returns the atlas height, or -1 when it would not fit.
int pack(int atlaswidth, const std::vector<bitmap>& items, std::vector<int>& xs, std::vector<int>& ys) {
  int x = padding, y = padding, shelf = 0;
  xs.assign(items.size(), 0);
  ys.assign(items.size(), 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bitmap& b = items[i];
    if (b.width == 0 || b.height == 0) continue;
    if (b.width + 2 * padding > atlaswidth) return -1;
    if (x + b.width + padding > atlaswidth) {
      x = padding;
      y += shelf + padding;
      shelf = 0;
    }
    xs[i] = x;
    ys[i] = y;
    x += b.width + padding;
    shelf = std::max(shelf, b.height);
    if (y + shelf + padding > maxatlasside) return -1;
  }
  return y + shelf + padding;
}

bool rasterise(FT_Face face, int pixelsize, font& out) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelsize)) != 0) return false;
  out.size = pixelsize;
  out.lineheight = pixels(face->size->metrics.height);
  out.ascent = pixels(face->size->metrics.ascender);
  if (out.lineheight <= 0) return false;

  // item c - firstchar is the glyph of c
  std::vector<bitmap> items(lastchar - firstchar + 1);
  // a glyph is at most a few times the pixel size; larger bitmaps come from a broken font
  int maxside = 4 * pixelsize + 16;
  std::int64_t area = 0;
  int widest = 0;
  for (int c = firstchar; c <= lastchar; ++c) {
    if (FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0) continue;
    if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    bitmap& b = items[c - firstchar];
    if (!copycoverage(slot->bitmap, maxside, b)) {
      b = bitmap{};
      continue;
    }
    glyph& g = out.glyphs[c];
    g.advance = pixels(slot->advance.x);
    g.left = held(slot->bitmap_left);
    g.top = out.ascent - held(slot->bitmap_top);
    g.width = b.width;
    g.height = b.height;
    out.present[c] = true;
    area += static_cast<std::int64_t>(b.width + padding) * (b.height + padding);
    widest = std::max(widest, b.width);
    if (area > static_cast<std::int64_t>(maxatlasside) * maxatlasside) return false;
  }

  // the narrowest power of two at least as wide as a square of the glyphs' area
  int width = 64;
  while (width < maxatlasside && (static_cast<std::int64_t>(width) * width < area || width < widest + 2 * padding)) {
    width *= 2;
  }
  std::vector<int> xs, ys;
  int height = pack(width, items, xs, ys);
  if (height < 0 || height > maxatlasside) return false;

  out.atlaswidth = width;
  out.atlasheight = height;
  out.atlas.assign(static_cast<std::size_t>(width) * height, 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bitmap& b = items[i];
    for (int y = 0; y < b.height; ++y) {
      std::memcpy(out.atlas.data() + static_cast<std::size_t>(ys[i] + y) * width + xs[i],
                  b.coverage.data() + static_cast<std::size_t>(y) * b.width, b.width);
    }
    glyph& g = out.glyphs[firstchar + i];
    g.atlasx = xs[i];
    g.atlasy = ys[i];
  }
  return true;
}

// FreeType's library and face, released in the reverse order of creation.
struct freetype {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~freetype() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace

bool decodefont(const std::uint8_t* data, std::size_t size, int pixelsize, font& out) {
  out = font{};
  if (!data || size == 0 || pixelsize < 1 || pixelsize > maxfontsize) return false;
  freetype ft;
  if (FT_Init_FreeType(&ft.library) != 0) return false;
  if (FT_New_Memory_Face(ft.library, data, static_cast<FT_Long>(size), 0, &ft.face) != 0) {
    ft.face = nullptr;
    return false;
  }
  bool ok = rasterise(ft.face, pixelsize, out);
  if (!ok) out = font{};
  return ok;
}

imagefont LoadImageFont(const std::string& path, int size, int style) {
  // every style is rasterised smoothed (anti-aliased coverage)
  (void)style;
  auto f = std::make_shared<font>();
  std::vector<std::uint8_t> data;
  if (readasset(path, data)) decodefont(data.data(), data.size(), size, *f);
  currentbackend().loaded(path);
  return f;
}

}  // namespace platform
