// The contract between the shared platform code and a backend. The shared
// code keeps the drawing state, the keyboard, the files, the numbers and the
// mixer; a backend only opens the display, draws what it is handed, reports
// raw key events, keeps the clock and feeds the mixer to a device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// A decoded picture: RGBA pixels, its handle and its place in a backend
// texture (set by the backend when it uploads the picture).
struct image {
  int width = 0;
  int height = 0;
  float handlex = 0.0f;  // the point placed at the drawing position
  float handley = 0.0f;
  int flags = 0;         // 1 masked, 2 filtered, 4 mip-mapped
  std::string path;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  // backend data
  unsigned texture = 0;
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
  bool uploaded = false;
};

// One glyph of a rasterised font.
struct glyph {
  int advance = 0;  // whole pixels
  int left = 0;     // bitmap offset from the pen position
  int top = 0;      // bitmap offset from the top of the line box
  int width = 0;
  int height = 0;
  int atlasx = 0;   // place in the font's atlas
  int atlasy = 0;
};

// A font rasterised once into a single-channel atlas.
struct font {
  int size = 0;
  int lineheight = 0;
  int ascent = 0;
  glyph glyphs[256];
  bool present[256] = {};
  int atlaswidth = 0;
  int atlasheight = 0;
  std::vector<std::uint8_t> atlas;  // coverage, atlaswidth * atlasheight
  // backend data
  unsigned texture = 0;
  bool uploaded = false;
};

// Everything a draw call needs to know about the drawing state.
struct drawstate {
  int r = 255, g = 255, b = 255;
  float alpha = 1.0f;
  int blend = MASKBLEND;
  float scalex = 1.0f, scaley = 1.0f;
  float rotation = 0.0f;
  int viewx = 0, viewy = 0, vieww = 1024, viewh = 768;
};

// A sound decoded to 16-bit stereo samples at the mixer's rate, or a long
// Ogg Vorbis file kept encoded, which the mixer decodes while it plays.
struct sound {
  std::string path;
  std::vector<std::int16_t> samples;  // interleaved left, right
  std::vector<std::uint8_t> encoded;  // a streamed sound's whole file
  std::int64_t streamedframes = 0;    // a streamed sound's length at the mixer's rate
  bool streamed() const { return !encoded.empty(); }
  std::int64_t frames() const {
    return streamed() ? streamedframes : static_cast<std::int64_t>(samples.size() / 2);
  }
};

class backend {
 public:
  virtual ~backend() = default;

  // display
  virtual void open(int width, int height, int depth, int hertz, int flags) = 0;
  virtual void title(const std::string& text) = 0;
  virtual void hidemouse() = 0;
  // Presents the frame and pumps events (sync 1: vertical blank, -1: paced).
  virtual void present(int sync) = 0;
  // Delivers pending events to the keyboard and the quit flag.
  virtual void pump() = 0;

  // drawing, in 1024 by 768 screen coordinates
  virtual void clear() = 0;
  virtual void drawimage(const drawstate& state, image& pic, float x, float y) = 0;
  virtual void drawline(const drawstate& state, float x1, float y1, float x2, float y2) = 0;
  virtual void drawrect(const drawstate& state, float x, float y, float w, float h) = 0;
  virtual void drawtext(const drawstate& state, font& f, const std::string& text, float x, float y) = 0;

  // Called after every asset file has been loaded (tests charge virtual time).
  virtual void loaded(const std::string& path) { (void)path; }

  // clock
  virtual int millisecs() = 0;
  virtual void delay(int ms) = 0;

  // End: the SDL backend exits with status 0, the headless one throws.
  [[noreturn]] virtual void end() = 0;
};

// Thrown by the headless backend's End so a test can run the program to its end.
struct end_program {};

// The backend in use; the entry or the test harness sets it before anything runs.
void usebackend(std::unique_ptr<backend> b);
backend& currentbackend();

// The keyboard: both backends report raw events here; KeyHit, FlushKeys and
// the character queue are derived from them.
namespace keyboard {
void press(int code);    // a key went down (auto-repeat is not reported)
void release(int code);  // a key went up
void type(int code);     // a typed character, repeats included
void releaseall();       // focus lost: every held key is released
void reset();            // tests: forget everything
}  // namespace keyboard

// The quit request.
void requestquit();
void resetquit();

// The drawing state as it stands (a backend's clear may need the viewport).
const drawstate& currentdrawing();

// Tests: the drawing state back to its start (white, alpha 1, scale 1,
// rotation 0, mask blend, the whole screen) and no font.
void resetdrawing();

namespace files {
// Tests: after this many more bytes every file write fails, as a full disk
// would; a save in place, which first reserves room for all its bytes,
// then writes nothing. -1 lets writes through again.
void failwritesafter(long bytes);
// Tests: making a save's temporary file fails with this error (ENOSPC as on
// a full disk, EACCES as in a folder closed to writing); 0 lets it through.
void failtemporarywith(int error);
// Tests: the rename that ends a save fails with this error (EBUSY as for a
// file mounted on its own); 0 lets it through.
void failrenamewith(int error);
// Fuzzing: a save skips its syncs to disk, so thousands of saves a second
// fit; the new file still replaces the old one by a rename.
void skipsync(bool on);
}  // namespace files

// Makes the folder that holds the program the current folder.
void enterprogramfolder();

}  // namespace platform
