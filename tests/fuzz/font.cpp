// Fuzzes the font rasteriser: the first byte chooses a pixel size, the rest
// is the font. A rasterised font has a line height, an atlas of its stated
// size and every glyph inside the atlas; a refused one is empty.
#include <cstdint>
#include <cstdlib>

#include "platform/decode.h"

namespace {

bool inside(const platform::font& f, int x, int y, int w, int h) {
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= f.atlaswidth && y + h <= f.atlasheight;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  int pixelsize = 4 + data[0] % 60;
  platform::font f;
  if (platform::decodefont(data + 1, size - 1, pixelsize, f)) {
    if (f.lineheight <= 0 || f.atlaswidth <= 0 || f.atlasheight <= 0 ||
        f.atlas.size() != static_cast<std::size_t>(f.atlaswidth) * f.atlasheight) {
      std::abort();
    }
    for (int c = 0; c < 256; ++c) {
      const platform::glyph& g = f.glyphs[c];
      if (f.present[c] && (c < 32 || c > 126)) std::abort();
      if (f.present[c] && !inside(f, g.atlasx, g.atlasy, g.width, g.height)) std::abort();
    }
  } else if (f.lineheight != 0 || !f.atlas.empty()) {
    std::abort();
  }
  return 0;
}
