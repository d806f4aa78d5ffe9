// Reading the generated asset files straight through libpng, libjpeg and
// vorbisfile (and WAV by hand), independently of the platform's loaders, so
// the tests check the files themselves as well as what the game gets.
#pragma once

#include <png.h>
#include <jpeglib.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace assetfiles {

// A file of the game folder by its name relative to it.
inline std::string gamepath(const std::string& name) { return std::string(QF_GAME_DIR) + "/" + name; }

// A test case's name from an asset's file: its name without folder and
// extension ("images/quad280.png" is quad280).
inline std::string casename(const std::string& file) {
  std::string name = file.substr(file.rfind('/') + 1);
  return name.substr(0, name.find('.'));
}

// A file that cannot be opened gives an empty vector, which the readers below treat as unreadable.
// Binary mode keeps every byte as stored.
inline std::vector<std::uint8_t> readbytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// RGBA pixels, row by row.
struct pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // There is no range check: x must lie in 0 to width - 1 and y in 0 to height - 1. In a picture
  // 10 wide, (2, 1) starts at byte (1 * 10 + 2) * 4 = 48.
  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  int alpha(int x, int y) const { return at(x, y)[3]; }
  // The plain mean of red, green and blue, from 0 to 255, without weights for the eye and without
  // regard to alpha.
  float luminance(int x, int y) const { return (at(x, y)[0] + at(x, y)[1] + at(x, y)[2]) / 3.0f; }
};

// A PNG as RGBA; empty when libpng cannot read it.
inline pixels readpng(const std::string& path) {
  pixels out;
  png_image img;
  // libpng's simplified reader needs the structure zeroed and its version set before the first
  // call.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
  // Set between the two calls: the header is known by now, and the format decides both the
  // conversion and the buffer size computed next.
  img.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
    png_image_free(&img);
    return out;
  }
  // The size is filled in only after a full decode, so a failed read leaves 0 by 0.
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.rgba = std::move(buf);
  return out;
}

namespace detail {
struct jpegfail {
  // Must stay the first member: libjpeg hands back a pointer to mgr, and the error handler casts
  // it to the whole structure to reach jump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// libjpeg's own handler ends the program, and a replacement must not return to the library; the
// jump leads back to the setjmp in readjpeg.
inline void jpegerror(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<jpegfail*>(cinfo->err)->jump, 1); }
}  // namespace detail

// A JPEG as RGBA (alpha 255); empty when libjpeg cannot read it.
inline pixels readjpeg(const std::string& path) {
  pixels out;
  std::vector<std::uint8_t> data = readbytes(path);
  if (data.empty()) return out;
  jpeg_decompress_struct cinfo;
  detail::jpegfail fail;
  // The error manager goes in before the decompressor is created, since creating it can already
  // report an error.
  cinfo.err = jpeg_std_error(&fail.mgr);
  fail.mgr.error_exit = detail::jpegerror;
  if (setjmp(fail.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return pixels{};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Reading the header chooses a default output colour space, so RGB is requested after it and
  // before decompression starts.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because reading a row advances output_scanline.
    int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
    for (int x = 0; x < w; ++x) {
      // Spreads three bytes per pixel to four: pixel 2 is read from row bytes 6 to 8 and written
      // from byte 8 of its row.
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = row[x * 3];
      p[1] = row[x * 3 + 1];
      p[2] = row[x * 3 + 2];
      p[3] = 255;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  out.width = w;
  out.height = h;
  out.rgba = std::move(rgba);
  return out;
}

// Decoded audio: interleaved 16-bit samples.
struct pcm {
  int rate = 0, channels = 0, bits = 0, format = 0;
  std::vector<std::int16_t> samples;
  // The samples of all channels are counted together: 88200 samples in 2 channels at 44100 Hz make
  // 1 second. A file that was not read has no rate and gives 0.
  double seconds() const { return channels && rate ? static_cast<double>(samples.size()) / channels / rate : 0.0; }
  int peak() const {
    int p = 0;
    // Widened to int first, as -32768 has no positive 16-bit counterpart; the peak can thus be
    // 32768.
    for (std::int16_t s : samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
  }
  double rms() const {
    double sum = 0;
    for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
  }
};

// Little-endian number of up to 4 bytes, built from the last byte down: 0x44, 0xAC gives 0xAC44 =
// 44100.
inline std::uint32_t le(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | p[k];
  return v;
}

// A RIFF WAV file: its format fields and, for 16-bit PCM, its samples.
inline pcm readwav(const std::string& path) {
  pcm out;
  std::vector<std::uint8_t> d = readbytes(path);
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) return out;
  // The chunks begin after the 12-byte RIFF header, each with a 4-byte name and a 4-byte size.
  std::size_t at = 12;
  while (at + 8 <= d.size()) {
    std::uint32_t size = le(&d[at + 4], 4);
    const std::uint8_t* body = &d[at + 8];
    // A chunk that claims more than the file holds ends the walk, keeping what was read so far.
    if (at + 8 + size > d.size()) break;
    if (std::memcmp(&d[at], "fmt ", 4) == 0 && size >= 16) {
      out.format = static_cast<int>(le(body, 2));
      out.channels = static_cast<int>(le(body + 2, 2));
      out.rate = static_cast<int>(le(body + 4, 4));
      out.bits = static_cast<int>(le(body + 14, 2));
    } else if (std::memcmp(&d[at], "data", 4) == 0 && out.bits == 16) {
      // Samples are taken only once a format chunk has given 16 bits, so that chunk has to come
      // first. An odd last byte is left out.
      for (std::uint32_t k = 0; k + 1 < size; k += 2)
        out.samples.push_back(static_cast<std::int16_t>(le(body + k, 2)));
    }
    // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return out;
}

// An Ogg Vorbis file decoded whole by vorbisfile.
inline pcm readogg(const std::string& path) {
  pcm out;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return out;
  vorbis_info* vi = ov_info(&vf, -1);
  out.rate = static_cast<int>(vi->rate);
  out.channels = vi->channels;
  out.bits = 16;
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  // The total counts samples per channel, hence the multiplication. It only saves reallocations;
  // the loop decides the real length.
  if (total > 0) out.samples.reserve(static_cast<std::size_t>(total) * static_cast<std::size_t>(vi->channels));
  char buf[16384];
  int section = 0;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples. The result is a byte count, 0 at the end and
    // negative on an error; both stop the loop and keep what has been decoded.
    long got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    if (got <= 0) break;
    std::size_t had = out.samples.size();
    // Bytes become samples: 4096 bytes add 2048 entries, left and right in turn for stereo.
    out.samples.resize(had + static_cast<std::size_t>(got) / 2);
    std::memcpy(&out.samples[had], buf, static_cast<std::size_t>(got / 2) * 2);
  }
  ov_clear(&vf);
  return out;
}

}  // namespace assetfiles
