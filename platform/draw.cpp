// The drawing front end: one drawing state and the current font, kept here
// and handed to the backend with every draw.
#include <algorithm>

#include "platform/backend.h"

namespace platform {

namespace {
drawstate state;
imagefont currentfont;
}  // namespace

const drawstate& currentdrawing() { return state; }

void resetdrawing() {
  state = drawstate{};
  currentfont.reset();
}

void Cls() { currentbackend().clear(); }

void SetColor(int r, int g, int b) {
  state.r = r;
  state.g = g;
  state.b = b;
}

// Held to 0..1; a NaN counts as 0.
void SetAlpha(float alpha) { state.alpha = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f; }

void SetBlend(int mode) { state.blend = mode; }

void SetScale(float x, float y) {
  state.scalex = x;
  state.scaley = y;
}

void GetScale(float& x, float& y) {
  x = state.scalex;
  y = state.scaley;
}

void SetRotation(float degrees) { state.rotation = degrees; }

void SetViewport(int x, int y, int width, int height) {
  state.viewx = x;
  state.viewy = y;
  state.vieww = width;
  state.viewh = height;
}

void GetViewport(int& x, int& y, int& width, int& height) {
  x = state.viewx;
  y = state.viewy;
  width = state.vieww;
  height = state.viewh;
}

// A picture that failed to load has size 0: it is left out here, once, so
// no backend ever sees it.
void DrawImage(const picture& pic, float x, float y, int frame) {
  (void)frame;
  if (!pic || pic->width <= 0 || pic->height <= 0) return;
  currentbackend().drawimage(state, *pic, x, y);
}

void DrawLine(float x1, float y1, float x2, float y2) {
  currentbackend().drawline(state, x1, y1, x2, y2);
}

void DrawRect(float x, float y, float width, float height) {
  currentbackend().drawrect(state, x, y, width, height);
}

// Without a font there is nothing to draw text with.
void DrawText(const std::string& text, float x, float y) {
  if (!currentfont) return;
  currentbackend().drawtext(state, *currentfont, text, x, y);
}

void SetImageFont(const imagefont& f) { currentfont = f; }

// The sum of the advances of the font's glyphs; a byte the font lacks, or
// any byte of 128 and up, adds nothing, so no name read from a file can fail.
int TextWidth(const std::string& text) {
  if (!currentfont) return 0;
  int width = 0;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 128 && currentfont->present[c]) width += currentfont->glyphs[c].advance;
  }
  return width;
}

int TextHeight(const std::string& text) {
  (void)text;
  return currentfont ? currentfont->lineheight : 0;
}

}  // namespace platform
