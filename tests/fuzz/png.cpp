// Fuzzes the PNG decoder with the input as it is, and again as the chunks of
// a PNG whose signature and CRCs are made right, so mutations reach past the
// checksums into the decoding. A decoded picture has width * height * 4
// bytes; a refused one is empty.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zlib.h>

#include "platform/decode.h"

namespace {

void check(const std::uint8_t* data, std::size_t size) {
  platform::image pic;
  if (platform::decodepng(data, size, pic)) {
    if (pic.width <= 0 || pic.height <= 0 || pic.width > platform::maxpictureside ||
        pic.height > platform::maxpictureside ||
        pic.rgba.size() != static_cast<std::size_t>(pic.width) * pic.height * 4) {
      std::abort();
    }
  } else if (pic.width != 0 || pic.height != 0 || !pic.rgba.empty()) {
    std::abort();
  }
}

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The signature, then the input with the CRC of every whole chunk rewritten.
std::vector<std::uint8_t> withchecksums(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.insert(png.end(), data, data + size);
  std::size_t pos = 8;
  while (png.size() - pos >= 12) {
    std::uint32_t length = be32(png.data() + pos);
    if (length > png.size() - pos - 12) break;
    uLong crc = crc32(0L, png.data() + pos + 4, static_cast<uInt>(length + 4));
    std::uint8_t* at = png.data() + pos + 8 + length;
    at[0] = std::uint8_t(crc >> 24);
    at[1] = std::uint8_t(crc >> 16);
    at[2] = std::uint8_t(crc >> 8);
    at[3] = std::uint8_t(crc);
    pos += 12 + length;
  }
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(data, size);
  std::vector<std::uint8_t> fixed = withchecksums(data, size);
  check(fixed.data(), fixed.size());
  return 0;
}
