// Writing the generated files: PNG through libpng, JPEG through libjpeg and
// WAV by hand. Nothing written depends on the clock, so the same pictures
// give the same bytes on every run.
#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

#include "common.h"

namespace assetgen {
namespace {

// Turns float canvases and samples into PNG, JPEG and WAV files. Each writer converts its input to
// bytes in memory, opens the output through a wrapper that owns the handle, and finishes with an
// explicit close so that late write errors become exceptions. Fatal libpng and libjpeg errors
// longjmp back into the calling function, which releases the library's state and throws. The JPEG
// reader uses the same jump scheme to find the darkest channel value of a finished file.
std::uint8_t tobyte(float v) { return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f); }

struct file {
  std::FILE* f;
  explicit file(const std::string& path) : f(std::fopen(path.c_str(), "wb")) {
    if (!f) throw std::runtime_error("cannot write " + path);
  }
  ~file() {
    // Only closes when close() has not run, as when an exception unwinds the writer.
    if (f) std::fclose(f);
  }
  // Closes the file and reports a failed write (a full disk shows here).
  void close(const std::string& path) {
    // The error flag must be read before fclose ends the stream. fclose flushes what is still
    // buffered, so its result counts too.
    int failed = std::ferror(f);
    failed |= std::fclose(f);
    f = nullptr;
    if (failed) throw std::runtime_error("error writing " + path);
  }
};

// libpng does not allow an error handler to return, so this jumps to the setjmp in writepng.
void pngerror(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }

}  // namespace

void writepng(const std::string& path, const canvas& pic) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pic.width) * pic.height * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = tobyte(pic.px[i]);
  std::vector<png_bytep> rows(pic.height);
  // The row pointers lead into bytes, which must keep its size until the image is written.
  for (int y = 0; y < pic.height; ++y) rows[y] = &bytes[static_cast<std::size_t>(y) * pic.width * 4];

  file out(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngerror, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng: out of memory");
  }
  // Returns 0 when first reached and 1 after pngerror jumps here. The vectors and the file are
  // built earlier, so the throw still destroys them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed on " + path);
  }
  png_init_io(png, out.f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, pic.width, pic.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  out.close(path);
}

namespace {
// mgr must stay the first member: libjpeg hands back only a pointer to it, which jpegerror casts
// to the whole struct to reach jump.
struct jpegfail {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
void jpegerror(j_common_ptr cinfo) {
  auto* fail = reinterpret_cast<jpegfail*>(cinfo->err);
  std::longjmp(fail->jump, 1);
}
}  // namespace

void writejpeg(const std::string& path, const canvas& pic, int quality) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pic.width) * pic.height * 3);
  // Alpha is dropped without blending: pixel 2 reads floats 8 to 10 and fills bytes 6 to 8.
  for (std::size_t i = 0, n = static_cast<std::size_t>(pic.width) * pic.height; i < n; ++i)
    for (int c = 0; c < 3; ++c) bytes[i * 3 + c] = tobyte(pic.px[i * 4 + c]);

  file out(path);
  jpeg_compress_struct cinfo;
  jpegfail fail;
  cinfo.err = jpeg_std_error(&fail.mgr);
  fail.mgr.error_exit = jpegerror;
  if (setjmp(fail.jump)) {
    jpeg_destroy_compress(&cinfo);
    throw std::runtime_error("libjpeg failed on " + path);
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out.f);
  cinfo.image_width = static_cast<JDIMENSION>(pic.width);
  cinfo.image_height = static_cast<JDIMENSION>(pic.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space set beforehand, and must come before the quality and sampling settings
  // because it overwrites them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // full-resolution colour: no chroma subsampling, so colours do not bleed
  // across edges and dark pixels stay clear of black
  for (int c = 0; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg advances next_scanline as it accepts rows, which both ends the loop and selects the
    // next row.
    JSAMPROW row = &bytes[static_cast<std::size_t>(cinfo.next_scanline) * pic.width * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  out.close(path);
}

int jpegminimum(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read " + path);
  jpeg_decompress_struct cinfo;
  jpegfail fail;
  cinfo.err = jpeg_std_error(&fail.mgr);
  fail.mgr.error_exit = jpegerror;
  if (setjmp(fail.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    throw std::runtime_error("libjpeg cannot decode " + path);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  // Set after the header is read, which picks a default, and before decompression starts, which
  // fixes the output format.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components);
  // Starts at the highest byte value, so the first smaller channel value replaces it.
  int least = 255;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&cinfo, &r, 1);
    for (std::uint8_t v : row) least = std::min(least, static_cast<int>(v));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return least;
}

namespace {
// Appends the low byte first, as WAV requires whatever the machine's own order; put32 builds on
// it, so 0x12345678 becomes 78 56 34 12.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so a shorter tag needs padding, as "fmt " has.
void puttag(std::vector<std::uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
}  // namespace

void writewav(const std::string& path, const std::vector<float>& interleaved, int rate) {
  const std::uint32_t channels = 2, bits = 16;
  // The vector's size already counts both channels, so two bytes per element suffice: 1000 stereo
  // frames are 2000 floats and 4000 bytes.
  const auto databytes = static_cast<std::uint32_t>(interleaved.size() * 2);
  std::vector<std::uint8_t> b;
  b.reserve(44 + databytes);
  puttag(b, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 gives 36.
  put32(b, 36 + databytes);
  puttag(b, "WAVE");
  puttag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, channels);
  put32(b, static_cast<std::uint32_t>(rate));
  put32(b, static_cast<std::uint32_t>(rate) * channels * bits / 8);
  put16(b, channels * bits / 8);
  put16(b, bits);
  puttag(b, "data");
  put32(b, databytes);
  for (float s : interleaved) {
    // Clamping first keeps the result within 16 bits; 1 becomes 32767 and -1 becomes -32767.
    float v = std::min(1.0f, std::max(-1.0f, s)) * 32767.0f;
    auto i = static_cast<std::int16_t>(std::lround(v));
    put16(b, static_cast<std::uint16_t>(i));
  }
  file out(path);
  if (std::fwrite(b.data(), 1, b.size(), out.f) != b.size()) throw std::runtime_error("error writing " + path);
  out.close(path);
}

}  // namespace assetgen
