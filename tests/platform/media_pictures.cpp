// Pictures: PNG and JPEG files written here with libpng and libjpeg, loaded
// back through LoadImage; the mask of pure black, the handle, and failed
// loads as pictures of size 0.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <png.h>
// jpeglib.h needs FILE declared before it
#include <jpeglib.h>

#include "platform/decode.h"
#include "platform/headless/headless.h"
#include "platform/mixer.h"
#include "platform/platform.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Writes small image files into a folder of the test's own, loads them through LoadImage and
// compares the resulting RGBA bytes. The two writers call libpng and libjpeg directly, so the
// expected pixels do not depend on the loader. For the failure cases, finished files are read back
// as bytes, cut or altered, and written out again. The fixture installs the headless backend
// before each test, and afterwards resets the auto flags, which outlive a single load, and removes
// the folder.
struct rgbapixel {
  std::uint8_t r, g, b, a;
};

// Writes a PNG of the given colour type, depth and interlacing. rows are
// already packed in that format; palette and transparency are optional.
void writepng(const std::string& path, int width, int height, int colour, int depth, bool interlaced,
              const std::vector<std::vector<std::uint8_t>>& rows,
              const std::vector<png_color>& palette = {}, const std::vector<png_byte>& alphas = {}) {
  // These point into rows without copying, so rows must stay unchanged until the image is written.
  // The cast is there because libpng takes pointers to non-const bytes.
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this helper only, not from the test that called it, and it
  // compiles only in a function returning void.
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, with setjmp then returning nonzero. The vector
  // of pointers is built before this point, so the jump skips no destructor and the writer and
  // file are released by hand.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    FAIL() << "libpng could not write " << path;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, depth, colour,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes the chunks that
  // come ahead of the pixels.
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // The alphas belong to the palette entries from the first on; entries beyond the list stay
  // opaque.
  if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  png_write_info(png, info);
  // Takes the whole image at once and makes the interlacing passes itself, so the rows are given
  // in plain order either way.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Writes an RGB (components 3) or grey (components 1) JPEG at quality 95.
void writejpeg(const std::string& path, int width, int height, int components,
               const std::vector<std::uint8_t>& pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // Set before jpeg_create_compress, because creating the compressor can already report an error
  // through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults are derived from in_color_space, so that must be set first; the quality follows
  // because the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The library advances next_scanline with each row written, which ends the loop. Rows are
    // packed without padding: 16 RGB pixels take 48 bytes, so row 2 starts at byte 96.
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Finishing writes out what is still buffered, so the file must stay open until after it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(f);
}

std::vector<std::uint8_t> readbytes(const std::string& path) {
  std::vector<std::uint8_t> data;
  // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT; a failed read
  // marks the test as failed and whatever data holds is returned.
  EXPECT_TRUE(readasset(path, data));
  return data;
}

void writebytes(const std::string& path, const std::vector<std::uint8_t>& data) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be loaded at once.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
}

rgbapixel pixel(const picture& pic, int x, int y) {
  // Rows run from the top, four bytes to a pixel: in a picture 3 wide, (2, 1) starts at byte (1 *
  // 3 + 2) * 4 = 20. Nothing is checked here, so x and y must lie inside the picture, and one of
  // size 0 has no pixel to read.
  const std::uint8_t* p = pic->rgba.data() + (static_cast<std::size_t>(y) * pic->width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Gives each test a fresh headless backend and an empty place for its files.
class pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    hb = &useheadless();
    // The process id and the test's name keep apart the files of tests that run at the same time.
    folder = fs::path(::testing::TempDir()) /
             ("media_pictures_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The auto flags are not tied to a picture, so a value set by one test would otherwise reach
    // the next.
    AutoImageFlags(0);
    fs::remove_all(folder);
  }
  std::string file(const std::string& name) const { return (folder / name).string(); }

  // A 3 by 2 RGB picture: pure black, near black (1, 0, 0), orange / white, grey, blue.
  std::string blackandnearblack(const std::string& name) {
    std::string path = file(name);
    writepng(path, 3, 2, PNG_COLOR_TYPE_RGB, 8, false,
             {{0, 0, 0, 1, 0, 0, 255, 128, 7}, {255, 255, 255, 90, 90, 90, 0, 0, 255}});
    return path;
  }

  headlessbackend* hb = nullptr;
  fs::path folder;
};

TEST_F(pictures, masked_turns_only_pure_black_transparent) {
  std::string path = blackandnearblack("pixels.png");

  picture plain = LoadImage(path, 0);
  ASSERT_EQ(ImageWidth(plain), 3);
  ASSERT_EQ(ImageHeight(plain), 2);
  ASSERT_EQ(plain->rgba.size(), 3u * 2 * 4);
  EXPECT_EQ(pixel(plain, 0, 0).a, 255);
  // Red is 1 here, so this pixel catches a mask that takes nearly black for black.
  EXPECT_EQ(pixel(plain, 1, 0).a, 255);
  EXPECT_EQ(pixel(plain, 1, 0).r, 1);
  EXPECT_EQ(pixel(plain, 2, 0).g, 128);
  EXPECT_EQ(pixel(plain, 2, 1).b, 255);

  picture masked = LoadImage(path, 1);
  EXPECT_EQ(masked->flags, 1);
  EXPECT_EQ(pixel(masked, 0, 0).a, 0);
  EXPECT_EQ(pixel(masked, 1, 0).a, 255);
  // The index counts the remaining pixels row by row: 2 is (2, 0) and 5 is (2, 1).
  for (int i = 2; i < 6; ++i) EXPECT_EQ(pixel(masked, i % 3, i / 3).a, 255) << i;
}

TEST_F(pictures, flags_minus_one_take_the_auto_flags) {
  std::string path = blackandnearblack("auto.png");
  AutoImageFlags(7);
  picture automatic = LoadImage(path, -1);
  // The picture keeps the flags that were really used, 7, and not the -1 it was asked for.
  EXPECT_EQ(automatic->flags, 7);
  EXPECT_EQ(pixel(automatic, 0, 0).a, 0);
  picture given = LoadImage(path, 2);
  EXPECT_EQ(given->flags, 2);
  // Flags 2 lack the lowest bit, which 1 and 7 have, so black stays opaque; explicit flags are not
  // mixed with the auto flags.
  EXPECT_EQ(pixel(given, 0, 0).a, 255);
}

// Every PNG colour type and depth arrives as the same 8-bit RGBA.
TEST_F(pictures, png_formats_decode_to_rgba) {
  // One picture of 2 by 1 pixels: how it is stored in the file, and the two pixels it must decode
  // to.
  struct formatcase {
    const char* name;
    int colour, depth;
    bool interlaced;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    rgbapixel first, second;
  };
  // 0x40 is 01 followed by zeros, and the highest bit is the left pixel, so the 1-bit case gives
  // black, then white. In 16 bits, 0x12FF / 257 is 18.9 and rounds to 19, where keeping the high
  // byte would give 18. The palette case draws entry 1 first; only entry 0 has an alpha, so entry
  // 1 comes out opaque.
  const std::vector<formatcase> cases = {
      {"rgba", PNG_COLOR_TYPE_RGBA, 8, false, {{10, 20, 30, 40, 50, 60, 70, 80}}, {}, {},
       {10, 20, 30, 40}, {50, 60, 70, 80}},
      {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, true, {{10, 20, 30, 50, 60, 70}}, {}, {},
       {10, 20, 30, 255}, {50, 60, 70, 255}},
      {"grey", PNG_COLOR_TYPE_GRAY, 8, false, {{0, 200}}, {}, {}, {0, 0, 0, 255}, {200, 200, 200, 255}},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{9, 100, 200, 0}}, {}, {},
       {9, 9, 9, 100}, {200, 200, 200, 0}},
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, {{0x40}}, {}, {}, {0, 0, 0, 255},
       {255, 255, 255, 255}},
      {"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16, false, {{0xFF, 0xFF, 0, 0, 0x12, 0xFF, 0, 0, 0, 0, 0x80, 0x00}},
       {}, {}, {255, 0, 19, 255}, {0, 0, 128, 255}},  // rounded to 8 bits, not cut
      {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, {{1, 0}},
       {{1, 2, 3}, {200, 100, 50}}, {128}, {200, 100, 50, 255}, {1, 2, 3, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites the same file, so a load must read the file again and not reuse an
    // earlier picture of that path.
    std::string path = file("format.png");
    writepng(path, 2, 1, c.colour, c.depth, c.interlaced, c.rows, c.palette, c.alphas);
    picture pic = LoadImage(path, 0);
    ASSERT_EQ(ImageWidth(pic), 2);
    ASSERT_EQ(ImageHeight(pic), 1);
    ASSERT_EQ(pic->rgba.size(), 8u);
    // Compares channel by channel, so a failure tells which one differs.
    auto expect = [](rgbapixel got, rgbapixel want) {
      EXPECT_EQ(got.r, want.r);
      EXPECT_EQ(got.g, want.g);
      EXPECT_EQ(got.b, want.b);
      EXPECT_EQ(got.a, want.a);
    };
    expect(pixel(pic, 0, 0), c.first);
    expect(pixel(pic, 1, 0), c.second);
  }
}

TEST_F(pictures, jpeg_decodes_to_opaque_rgba) {
  // left half red, right half blue, 16 by 8; grey 8 by 8 at 77
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint8_t red = x < 8 ? 250 : 0, blue = x < 8 ? 0 : 250;
      rgb.insert(rgb.end(), {red, 0, blue});
    }
  }
  writejpeg(file("colour.jpg"), 16, 8, 3, rgb);
  writejpeg(file("grey.jpg"), 8, 8, 1, std::vector<std::uint8_t>(64, 77));

  picture colour = LoadImage(file("colour.jpg"), 0);
  ASSERT_EQ(ImageWidth(colour), 16);
  ASSERT_EQ(ImageHeight(colour), 8);
  ASSERT_EQ(colour->rgba.size(), 16u * 8 * 4);
  // JPEG is lossy and blurs colour across the red and blue border at x = 8, so the samples are
  // taken well away from it and still get a tolerance.
  rgbapixel left = pixel(colour, 2, 4), right = pixel(colour, 13, 4);
  EXPECT_NEAR(left.r, 250, 12);
  EXPECT_NEAR(left.b, 0, 12);
  EXPECT_NEAR(right.r, 0, 12);
  EXPECT_NEAR(right.b, 250, 12);
  EXPECT_EQ(left.a, 255);

  picture grey = LoadImage(file("grey.jpg"), 0);
  ASSERT_EQ(ImageWidth(grey), 8);
  rgbapixel p = pixel(grey, 3, 3);
  // A flat grey picture loses almost nothing in compression, hence the tighter tolerance.
  EXPECT_NEAR(p.r, 77, 2);
  // The single grey value is copied to all three colours, so these must be equal exactly, whatever
  // the loss.
  EXPECT_EQ(p.r, p.g);
  EXPECT_EQ(p.g, p.b);
  EXPECT_EQ(p.a, 255);
}

// The decoder is chosen by the file's first bytes, not by its name.
TEST_F(pictures, format_follows_the_signature_not_the_name) {
  std::string png = blackandnearblack("real.png");
  fs::copy_file(png, file("named.jpg"));
  writejpeg(file("real.jpg"), 8, 8, 1, std::vector<std::uint8_t>(64, 77));
  fs::copy_file(file("real.jpg"), file("named.png"));
  // The widths tell the files apart: 3 can only come from the PNG and 8 only from the JPEG.
  EXPECT_EQ(ImageWidth(LoadImage(file("named.jpg"), 0)), 3);
  EXPECT_EQ(ImageWidth(LoadImage(file("named.png"), 0)), 8);
}

TEST_F(pictures, failed_loads_give_pictures_of_size_zero) {
  std::string png = blackandnearblack("good.png");
  writejpeg(file("good.jpg"), 16, 16, 1, std::vector<std::uint8_t>(256, 77));
  std::vector<std::uint8_t> pngbytes = readbytes(png), jpegbytes = readbytes(file("good.jpg"));

  writebytes(file("empty.png"), {});
  writebytes(file("garbage.png"), std::vector<std::uint8_t>(300, 0x5A));
  // The halves keep their signature, so a decoder is chosen and has to fail partway; it must not
  // hand back the part it has read.
  writebytes(file("halfpng.png"), {pngbytes.begin(), pngbytes.begin() + pngbytes.size() / 2});
  // Eight bytes are just the PNG signature, with no chunk after it.
  writebytes(file("headeronly.png"), {pngbytes.begin(), pngbytes.begin() + 8});
  writebytes(file("halfjpeg.jpg"), {jpegbytes.begin(), jpegbytes.begin() + jpegbytes.size() / 2});
  std::vector<std::uint8_t> badcrc = pngbytes;
  // The CRC follows 8 bytes of signature, 4 of length, 4 of type and 13 of data, so it starts at
  // byte 29. Flipping all bits of one byte makes sure that it no longer matches.
  badcrc[29] ^= 0xFF;  // the IHDR chunk's CRC
  writebytes(file("badcrc.png"), badcrc);
  // a valid file, but wider than any picture is allowed to be
  writepng(file("wide.png"), maxpictureside + 1, 1, PNG_COLOR_TYPE_GRAY, 8, false,
           {std::vector<std::uint8_t>(maxpictureside + 1, 9)});

  for (const char* name : {"missing.png", "empty.png", "garbage.png", "halfpng.png", "headeronly.png",
                           "halfjpeg.jpg", "badcrc.png", "wide.png"}) {
    SCOPED_TRACE(name);
    picture pic = LoadImage(file(name), 1);
    // A failed load still gives an object, never null, so callers tell it by its size of 0; the
    // path is kept as well.
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(ImageWidth(pic), 0);
    EXPECT_EQ(ImageHeight(pic), 0);
    EXPECT_TRUE(pic->rgba.empty());
    EXPECT_EQ(pic->path, file(name));
  }
}

TEST_F(pictures, size_and_handle) {
  std::string path = file("five.png");
  writepng(path, 5, 3, PNG_COLOR_TYPE_GRAY, 8, false,
           {std::vector<std::uint8_t>(5, 1), std::vector<std::uint8_t>(5, 2), std::vector<std::uint8_t>(5, 3)});
  picture pic = LoadImage(path, 0);
  EXPECT_EQ(pic->handlex, 0.0f);
  EXPECT_EQ(pic->handley, 0.0f);
  MidHandleImage(pic);
  // Half of 5 is kept as 2.5 and not cut to a whole pixel.
  EXPECT_EQ(pic->handlex, 2.5f);
  EXPECT_EQ(pic->handley, 1.5f);
  // A null picture reads as size 0, and setting its handle does nothing; the last call passes by
  // returning.
  EXPECT_EQ(ImageWidth(nullptr), 0);
  EXPECT_EQ(ImageHeight(nullptr), 0);
  MidHandleImage(nullptr);
}

// Every picture, loaded or not, is listed for the backend's atlas, and
// every load is reported to the backend.
TEST_F(pictures, loads_are_listed_and_reported) {
  std::string good = blackandnearblack("listed.png");
  std::string missing = file("missing.png");
  // The headless clock moves on by a path's cost when its load is reported, so 5 + 7 = 12 proves
  // that the missing file was reported too.
  hb->loadcost[good] = 5;
  hb->loadcost[missing] = 7;
  int clock = hb->clock;
  picture a = LoadImage(good, 0);
  picture b = LoadImage(missing, 0);
  EXPECT_EQ(hb->clock, clock + 12);

  auto listed = [](const picture& p) {
    for (const auto& weak : loadedimages()) {
      // The list holds weak pointers, so an entry whose picture is gone locks to null and matches
      // nothing; a and b are kept alive here so that theirs can be found.
      if (weak.lock() == p) return true;
    }
    return false;
  };
  EXPECT_TRUE(listed(a));
  EXPECT_TRUE(listed(b));
}

}  // namespace
