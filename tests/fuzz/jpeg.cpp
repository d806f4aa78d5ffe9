// Fuzzes the JPEG decoder. A decoded picture has width * height * 4 bytes
// and is opaque; a refused one is empty.
#include <cstdint>
#include <cstdlib>

#include "platform/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::image pic;
  if (platform::decodejpeg(data, size, pic)) {
    if (pic.width <= 0 || pic.height <= 0 || pic.width > platform::maxpictureside ||
        pic.height > platform::maxpictureside ||
        pic.rgba.size() != static_cast<std::size_t>(pic.width) * pic.height * 4) {
      std::abort();
    }
    for (std::size_t i = 3; i < pic.rgba.size(); i += 4) {
      if (pic.rgba[i] != 255) std::abort();
    }
  } else if (pic.width != 0 || pic.height != 0 || !pic.rgba.empty()) {
    std::abort();
  }
  return 0;
}
