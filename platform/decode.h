// Decoders of the asset formats, from a buffer in memory: PNG and JPEG to
// RGBA pictures, WAV and Ogg Vorbis to 16-bit stereo sounds at the mixer's
// rate (a long Ogg file kept encoded and decoded as it plays), TrueType to a
// glyph atlas. Each returns false and leaves its output empty when the data
// is malformed, truncated or too large; none reads outside the buffer. The
// loaders read the file whole and call these; the fuzz targets call them
// directly. A decoder returns true when it gave a picture, a sound of at
// least one frame or a font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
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

// An Ogg Vorbis file longer than this, in frames at the mixer's rate, stays
// encoded in its sound and is decoded while it plays (music); a shorter one
// is decoded whole at load.
constexpr std::int64_t streamedsoundframes = 10 * 44100;

// WAV or Ogg Vorbis, chosen by the file's signature. An Ogg file that can
// stream and is longer than streamabove frames is kept as keepogg keeps it;
// any other sound is decoded whole into samples.
bool decodesound(const std::uint8_t* data, std::size_t size, sound& out,
                 std::int64_t streamabove = streamedsoundframes);
bool decodewav(const std::uint8_t* data, std::size_t size, sound& out);
bool decodeogg(const std::uint8_t* data, std::size_t size, sound& out);
// Keeps an Ogg Vorbis file as its bytes, whatever its length, when it opens
// as one stream of 1 or 2 channels at a rate in range and knows its length;
// frames() is then the length a whole decode of it gives.
bool keepogg(const std::uint8_t* data, std::size_t size, sound& out);

// The decoder of a streamed sound: the very frames a whole decode gives, in
// pieces as they are read. Everything it needs is made when it is made.
class oggstream {
 public:
  explicit oggstream(std::shared_ptr<const sound> snd);
  ~oggstream();
  oggstream(const oggstream&) = delete;
  oggstream& operator=(const oggstream&) = delete;

  // Up to count stereo frames into out; their number. Fewer only where the
  // sound ends (its frames(), or earlier where the data ends or breaks), and
  // 0 from then on. Allocates nothing but what vorbisfile allocates inside.
  int read(std::int16_t* out, int count);

 private:
  struct state;
  std::unique_ptr<state> s;
};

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
