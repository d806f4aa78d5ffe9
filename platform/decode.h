// Decoders of the asset formats, from a buffer in memory: PNG and JPEG to
// RGBA pictures, WAV and Ogg Vorbis to 16-bit stereo sounds at the mixer's
// rate, TrueType to a glyph atlas. Each returns false and leaves its output
// empty when the data is malformed, truncated or too large; none reads
// outside the buffer. The loaders read the file whole and call these; the
// fuzz targets call them directly. A decoder returns true when it gave a
// picture, a sound of at least one frame or a font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

// Largest picture side, in pixels.
constexpr int maxpictureside = 8192;
// Longest sound kept: 10 minutes at the mixer's rate.
constexpr std::int64_t maxsoundframes = 10 * 60 * 44100;
// Largest asset file read whole.
constexpr long maxassetbytes = 256L << 20;

// PNG or JPEG, chosen by the file's signature. Fills width, height and rgba.
bool decodeimage(const std::uint8_t* data, std::size_t size, image& out);
bool decodepng(const std::uint8_t* data, std::size_t size, image& out);
bool decodejpeg(const std::uint8_t* data, std::size_t size, image& out);

// WAV or Ogg Vorbis, chosen by the file's signature. Fills samples.
bool decodesound(const std::uint8_t* data, std::size_t size, sound& out);
bool decodewav(const std::uint8_t* data, std::size_t size, sound& out);
// A long Ogg file decodes in parts on several threads: parts 0 chooses by
// its length and the machine's cores, 1 decodes it in one pass here.
bool decodeogg(const std::uint8_t* data, std::size_t size, sound& out, int parts = 0);

// Rasterises ASCII 32 to 126 of a TrueType (or other FreeType) font at a
// pixel size into the font's atlas, glyphs and metrics.
bool decodefont(const std::uint8_t* data, std::size_t size, int pixelsize, font& out);

// Reads a whole file; false when it cannot be read or is larger than maxassetbytes.
inline bool readasset(const std::string& path, std::vector<std::uint8_t>& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long length = ok ? std::ftell(f) : -1;
  ok = ok && length >= 0 && length <= maxassetbytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<std::size_t>(length));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

}  // namespace platform
