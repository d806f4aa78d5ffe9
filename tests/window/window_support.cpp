// One SDL window for the test program, pictures in memory, reading back.
#include "window_support.h"

#include <algorithm>

#include "platform/platform.h"

#include <X11/Xlib.h>

namespace windowtest {

namespace {
// Shared by the whole program; clearing it closes nothing, it only lets opendisplay run its setup
// again.
bool open = false;
}  // namespace

void opendisplay() {
  if (open) return;
  platform::usebackend(platform::makesdlbackend());
  platform::Graphics(1024, 768, 0, 60, 0);
  // Reached only when a window is made, so a test that turns pacing on must turn it off again
  // itself.
  platform::sdltest::unpaced(true);
  open = true;
}

void forgetdisplay() { open = false; }

bool resizewindow(int width, int height) {
  unsigned long id = platform::sdltest::windowid();
  // An id of 0 skips the connection and also ends in false.
  Display* d = id ? XOpenDisplay(nullptr) : nullptr;
  if (!d) return false;
  XResizeWindow(d, id, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Waits until the server has handled the resize before the connection closes.
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

platform::picture solidpicture(int width, int height, rgba color, int flags) {
  auto pic = std::make_shared<platform::image>();
  pic->width = width;
  pic->height = height;
  pic->flags = flags;
  pic->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pic->rgba.size(); ++i) {
    // Byte 6 takes color[2], the blue of the second pixel.
    pic->rgba[i] = static_cast<std::uint8_t>(color[i % 4]);
  }
  return pic;
}

rgba frame::at(int x, int y) const {
  // Needs x in 0 to 1023 and y in 0 to 767: pixel (2, 1) starts at byte 4104.
  const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * 1024 + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

bool frame::lit(int x, int y) const {
  rgba c = at(x, y);
  // Alpha is ignored; a channel of 2 is still black, 3 is lit.
  return c[0] > 2 || c[1] > 2 || c[2] > 2;
}

std::array<int, 4> frame::litbox() const {
  // Starts inside out, so the first lit pixel sets all four sides: (5, 7) alone gives {5, 7, 6,
  // 8}.
  int left = 1024, top = 768, right = 0, bottom = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      if (!lit(x, y)) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right == 0) return {0, 0, 0, 0};
  return {left, top, right, bottom};
}

frame readframe() { return frame{platform::sdltest::readpicture()}; }

void fixture::SetUp() {
  opendisplay();
  platform::resetdrawing();
  platform::keyboard::reset();
  platform::resetquit();
  platform::Cls();
}

}  // namespace windowtest
