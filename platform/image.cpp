// Pictures: PNG through libpng and JPEG through libjpeg, decoded from memory
// to 8-bit RGBA, the mask of pure black, the handle, and the list of every
// picture loaded so a backend can place them in one atlas.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>
// jpeglib.h needs FILE declared before it
#include <jpeglib.h>
#include <jerror.h>

#include "platform/decode.h"
#include "platform/mixer.h"

namespace platform {

namespace {

int autoflags = 0;

std::vector<std::weak_ptr<image>>& registry() {
  static std::vector<std::weak_ptr<image>> pictures;
  return pictures;
}

bool sizeallowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= maxpictureside && height <= maxpictureside;
}

// ---- PNG ----

struct pngsource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

void pngread(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<pngsource*>(png_get_io_ptr(png));
  if (length > source->size - source->pos) png_error(png, "truncated");
  std::memcpy(out, source->data + source->pos, length);
  source->pos += length;
}

[[noreturn]] void pngfail(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }

void pngwarn(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here, so this frame holds no
// object with a destructor: the pixels live in the caller's vector.
bool pngdecode(pngsource* source, std::vector<std::uint8_t>* rgba, int* width, int* height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngfail, pngwarn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, maxpictureside, maxpictureside);
  png_set_chunk_malloc_max(png, 16u << 20);
  png_set_read_fn(png, source, pngread);
  png_read_info(png, info);

  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
  if (!sizeallowed(w, h)) png_error(png, "size");
  // every colour type and depth becomes 8-bit RGBA, values untouched (no gamma)
  bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  std::size_t rowbytes = static_cast<std::size_t>(w) * 4;
  if (png_get_rowbytes(png, info) != rowbytes) png_error(png, "format");

  // a plain picture grows row by row, so a truncated file claiming a large
  // size fails before the whole size is allocated; interlaced passes need it all
  if (passes > 1) rgba->resize(rowbytes * h);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < h; ++y) {
      if (passes == 1) rgba->resize(rowbytes * (y + 1));
      png_read_row(png, rgba->data() + rowbytes * y, nullptr);
    }
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- JPEG ----

// Progressive files with more scans than this are refused (each scan costs a
// pass over the whole picture, so a hostile file could take minutes).
constexpr int maxjpegscans = 500;

struct jpegerror {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpegfail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<jpegerror*>(info->err)->jump, 1);
}

// Warnings are ignored except the end of the data before the end of the
// picture: a truncated file is a failure, not a picture padded with grey.
void jpegmessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpegfail(info);
}

void jpegprogress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > maxjpegscans) jpegfail(info);
}

// Like pngdecode, no object with a destructor lives in this frame.
bool jpegdecode(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* rgba,
                int* width, int* height) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  jpegerror error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegfail;
  error.manager.emit_message = jpegmessage;
  jpeg_progress_mgr progress;
  std::memset(&progress, 0, sizeof progress);
  progress.progress_monitor = jpegprogress;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  info.mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!sizeallowed(info.image_width, info.image_height)) jpegfail(reinterpret_cast<j_common_ptr>(&info));
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_components != 4 || !sizeallowed(info.output_width, info.output_height)) {
    jpegfail(reinterpret_cast<j_common_ptr>(&info));
  }
  // grown row by row, so a truncated file claiming a large size fails
  // before the whole size is allocated
  std::size_t rowbytes = static_cast<std::size_t>(info.output_width) * 4;
  while (info.output_scanline < info.output_height) {
    rgba->resize(rowbytes * (info.output_scanline + 1));
    JSAMPROW row = rgba->data() + rowbytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  return true;
}

bool finish(bool ok, std::vector<std::uint8_t>& rgba, int width, int height, image& out) {
  if (!ok) {
    out.width = out.height = 0;
    out.rgba.clear();
    return false;
  }
  out.width = width;
  out.height = height;
  out.rgba.swap(rgba);
  return true;
}

// The masked flag: pure black (0, 0, 0) becomes fully transparent.
void maskblack(image& pic) {
  for (std::size_t i = 0; i + 3 < pic.rgba.size(); i += 4) {
    if (pic.rgba[i] == 0 && pic.rgba[i + 1] == 0 && pic.rgba[i + 2] == 0) pic.rgba[i + 3] = 0;
  }
}

}  // namespace

bool decodepng(const std::uint8_t* data, std::size_t size, image& out) {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  bool ok = data && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
  if (ok) {
    pngsource source{data, size, 0};
    ok = pngdecode(&source, &rgba, &width, &height);
  }
  return finish(ok, rgba, width, height, out);
}

bool decodejpeg(const std::uint8_t* data, std::size_t size, image& out) {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  bool ok = data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
  ok = ok && jpegdecode(data, size, &rgba, &width, &height);
  return finish(ok, rgba, width, height, out);
}

bool decodeimage(const std::uint8_t* data, std::size_t size, image& out) {
  if (data && size >= 8 && png_sig_cmp(data, 0, 8) == 0) return decodepng(data, size, out);
  return decodejpeg(data, size, out);
}

void AutoImageFlags(int flags) { autoflags = flags; }

picture LoadImage(const std::string& path, int flags) {
  auto pic = std::make_shared<image>();
  pic->path = path;
  pic->flags = flags == -1 ? autoflags : flags;
  std::vector<std::uint8_t> data;
  if (readasset(path, data) && decodeimage(data.data(), data.size(), *pic) && (pic->flags & 1)) {
    maskblack(*pic);
  }
  auto& pictures = registry();
  pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                [](const std::weak_ptr<image>& p) { return p.expired(); }),
                 pictures.end());
  pictures.push_back(pic);
  currentbackend().loaded(path);
  return pic;
}

void MidHandleImage(const picture& pic) {
  if (!pic) return;
  pic->handlex = static_cast<float>(pic->width) / 2.0f;
  pic->handley = static_cast<float>(pic->height) / 2.0f;
}

int ImageWidth(const picture& pic) { return pic ? pic->width : 0; }
int ImageHeight(const picture& pic) { return pic ? pic->height : 0; }

const std::vector<std::weak_ptr<image>>& loadedimages() { return registry(); }

}  // namespace platform
