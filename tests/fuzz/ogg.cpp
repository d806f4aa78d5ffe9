// Fuzzes the Ogg Vorbis decoder with the input as it is, and again with the
// checksum of every whole page made right, so mutations reach the Vorbis
// packets. A decoded sound is whole stereo frames, no longer than the
// longest sound kept; a refused one is empty. The input is also kept as a
// streamed sound, whatever its length, and every frame pulled through its
// decoder: never more than its length, and the frames of the whole decode.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <ogg/ogg.h>

#include "platform/decode.h"

namespace {

// Pulls every frame of a streamed sound in pieces of changing sizes.
void stream(const std::uint8_t* data, std::size_t size, const platform::sound& whole) {
  auto snd = std::make_shared<platform::sound>();
  bool ok = platform::keepogg(data, size, *snd);
  if (ok != snd->streamed() || (ok && (snd->frames() <= 0 || snd->frames() > platform::maxsoundframes))) {
    std::abort();
  }
  if (!ok) return;
  platform::oggstream decoder(snd);
  std::int16_t piece[2 * 1500];
  std::int64_t given = 0;
  for (int count = 1;; count = count * 7 % 1499 + 1) {
    int got = decoder.read(piece, count);
    if (got < 0 || got > count || given + got > snd->frames()) std::abort();
    // a prefix of the whole decode
    std::size_t from = static_cast<std::size_t>(given) * 2, length = static_cast<std::size_t>(got) * 2;
    if (from + length > whole.samples.size() || !std::equal(piece, piece + length, whole.samples.begin() + from)) {
      std::abort();
    }
    given += got;
    if (got < count) break;
  }
  if (decoder.read(piece, 1500) != 0) std::abort();
}

void check(const std::uint8_t* data, std::size_t size) {
  platform::sound snd;
  bool ok = platform::decodeogg(data, size, snd);
  if (snd.samples.size() % 2 != 0 || snd.frames() > platform::maxsoundframes) std::abort();
  if (ok == snd.samples.empty()) std::abort();
  stream(data, size, snd);
}

// Rewrites the CRC of every page that lies whole in the data.
std::vector<std::uint8_t> withchecksums(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> ogg(data, data + size);
  std::size_t pos = 0;
  while (ogg.size() - pos >= 27 && ogg[pos] == 'O' && ogg[pos + 1] == 'g' && ogg[pos + 2] == 'g' &&
         ogg[pos + 3] == 'S') {
    std::size_t segments = ogg[pos + 26];
    std::size_t header = 27 + segments;
    if (ogg.size() - pos < header) break;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += ogg[pos + 27 + i];
    if (ogg.size() - pos - header < body) break;
    ogg_page page;
    page.header = ogg.data() + pos;
    page.header_len = static_cast<long>(header);
    page.body = ogg.data() + pos + header;
    page.body_len = static_cast<long>(body);
    ogg_page_checksum_set(&page);
    pos += header + body;
  }
  return ogg;
}

}  // namespace

// libvorbisfile 1.3.7 leaks its list of stream serial numbers (8 bytes) when
// ov_open_callbacks refuses a stream whose first headers it had read; the
// leak is inside the library, once per refused file, so it is not reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(data, size);
  std::vector<std::uint8_t> fixed = withchecksums(data, size);
  check(fixed.data(), fixed.size());
  return 0;
}
