// What the window tests share: one SDL window for the program, pictures made
// in memory, and the back buffer read as the game's 1024 by 768 picture.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdlbackend.h"

namespace windowtest {

using rgba = std::array<int, 4>;

// Installs the SDL backend with a 1024 by 768 window, presenting without
// waiting, unless that is what runs already.
void opendisplay();
// Forgets the window, so the next opendisplay makes a new one.
void forgetdisplay();
// Resizes the program's window from another X client, as a window manager
// would (or as a new desktop size resizes a full-screen window); false
// when the X server cannot be reached.
bool resizewindow(int width, int height);

// A picture of one colour, flags as the loader's (1 masked, 2 filtered, 4 mip-mapped).
platform::picture solidpicture(int width, int height, rgba color, int flags = 0);
// A picture whose pixels come from a function of x and y.
template <typename F>
platform::picture paintedpicture(int width, int height, F paint, int flags = 0) {
  auto pic = solidpicture(width, height, {0, 0, 0, 0}, flags);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgba c = paint(x, y);
      for (int i = 0; i < 4; ++i) {
        pic->rgba[(static_cast<std::size_t>(y) * width + x) * 4 + i] = static_cast<std::uint8_t>(c[i]);
      }
    }
  }
  return pic;
}

// The picture drawn so far.
struct frame {
  std::vector<std::uint8_t> pixels;
  rgba at(int x, int y) const;
  // Whether the pixel differs from black by more than a rounding step.
  bool lit(int x, int y) const;
  // The smallest rectangle holding every lit pixel: left, top, right, bottom
  // (the last two exclusive); all 0 when nothing is lit.
  std::array<int, 4> litbox() const;
};
frame readframe();

// Every test starts from a cleared picture, the drawing state, keyboard
// and quit request at their start.
class fixture : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace windowtest
