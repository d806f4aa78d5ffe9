// The drawing front end: the one drawing state every draw carries, the
// pictures it leaves out, and text measured with the current font.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

using namespace platform;

namespace {

// Each test gets its own headless backend and does its drawing in frame 0, the one frame recorded.
class drawingtest : public ::testing::Test {
 protected:
  headlessbackend* h = nullptr;
  void SetUp() override {
    h = &useheadless();
    // Has to come before the first draw, as only frames asked for are kept.
    h->record(0, 0);
  }
  // The draws of frame 0, once it has been presented.
  std::vector<drawrecord> draws() {
    // The Flip ends frame 0, so a test makes all its draws first and calls this once. Draws made
    // afterwards belong to frame 1 and would not appear in the result.
    Flip(1);
    const framerecord* f = h->findframe(0);
    return f ? f->draws : std::vector<drawrecord>{};
  }
};

// Makes an opaque white picture in memory without reading a file; path is only the name that the
// draw record will show. A width or height of 0 gives an empty pixel buffer.
picture makepicture(int width, int height, const char* path) {
  auto pic = std::make_shared<image>();
  pic->width = width;
  pic->height = height;
  pic->path = path;
  pic->rgba.assign(static_cast<std::size_t>(width * height * 4), 255);
  return pic;
}

TEST_F(drawingtest, EveryDrawStartsFromTheInitialState) {
  DrawRect(1, 2, 3, 4);
  auto d = draws();
  ASSERT_EQ(d.size(), 1u);
  const drawstate& s = d[0].state;
  EXPECT_EQ(s.r, 255);
  EXPECT_EQ(s.g, 255);
  EXPECT_EQ(s.b, 255);
  EXPECT_EQ(s.alpha, 1.0f);
  EXPECT_EQ(s.blend, MASKBLEND);
  EXPECT_EQ(s.scalex, 1.0f);
  EXPECT_EQ(s.scaley, 1.0f);
  EXPECT_EQ(s.rotation, 0.0f);
  EXPECT_EQ(s.viewx, 0);
  EXPECT_EQ(s.viewy, 0);
  EXPECT_EQ(s.vieww, 1024);
  EXPECT_EQ(s.viewh, 768);
}

TEST_F(drawingtest, TheStateSetBeforeADrawTravelsWithIt) {
  SetColor(10, 20, 30);
  SetAlpha(0.5f);
  SetBlend(ADDITIVEBLEND);
  SetScale(0.25f, 2.0f);
  SetRotation(-45.0f);
  SetViewport(5, 6, 70, 80);
  // The getters hand back the values just set, which shows that the state is stored as given and
  // not only passed on to draws.
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_EQ(sx, 0.25f);
  EXPECT_EQ(sy, 2.0f);
  int vx, vy, vw, vh;
  GetViewport(vx, vy, vw, vh);
  EXPECT_EQ(vx, 5);
  EXPECT_EQ(vy, 6);
  EXPECT_EQ(vw, 70);
  EXPECT_EQ(vh, 80);

  // This font has no glyphs at all, yet the text is still recorded below: what DrawText needs is
  // that a font is set.
  auto f = std::make_shared<font>();
  SetImageFont(f);
  Cls();
  DrawLine(1, 2, 3, 4);
  DrawRect(5, 6, 7, 8);
  DrawText("HI", 9, 10);
  DrawImage(makepicture(4, 2, "images/spark.png"), 11, 12);
  SetColor(1, 2, 3);  // after the draws: changes none of them

  auto d = draws();
  ASSERT_EQ(d.size(), 5u);
  // In the order of the calls above. Cls is a recorded draw too and carries the same state as the
  // others.
  const drawrecord::kindcode kinds[] = {drawrecord::clear, drawrecord::line, drawrecord::rect, drawrecord::text,
                                        drawrecord::picture};
  for (std::size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i].kind, kinds[i]);
    EXPECT_EQ(d[i].state.r, 10);
    EXPECT_EQ(d[i].state.g, 20);
    EXPECT_EQ(d[i].state.b, 30);
    EXPECT_EQ(d[i].state.alpha, 0.5f);
    EXPECT_EQ(d[i].state.blend, ADDITIVEBLEND);
    EXPECT_EQ(d[i].state.scalex, 0.25f);
    EXPECT_EQ(d[i].state.scaley, 2.0f);
    EXPECT_EQ(d[i].state.rotation, -45.0f);
    EXPECT_EQ(d[i].state.viewx, 5);
    EXPECT_EQ(d[i].state.vieww, 70);
  }
  EXPECT_EQ(d[1].x, 1);
  EXPECT_EQ(d[1].y2, 4);
  // For a rectangle x2 and y2 hold the width and height, 7 and 8, not the far corner; for the line
  // above they are its end point.
  EXPECT_EQ(d[2].x2, 7);
  EXPECT_EQ(d[2].y2, 8);
  EXPECT_EQ(d[3].string, "HI");
  EXPECT_EQ(d[3].x, 9);
  EXPECT_EQ(d[4].path, "images/spark.png");
  EXPECT_EQ(d[4].width, 4);
  EXPECT_EQ(d[4].height, 2);
  EXPECT_EQ(d[4].x, 11);
  EXPECT_EQ(d[4].y, 12);
}

TEST_F(drawingtest, SetAlphaIsHeldToZeroToOne) {
  // Infinity is held to 1 like any number that is too large. NaN compares false with everything,
  // so a clamp handles it only if its comparisons are arranged to end at 0.
  const std::pair<float, float> cases[] = {
      {-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {7.0f, 1.0f},
      {std::numeric_limits<float>::infinity(), 1.0f}, {std::nanf(""), 0.0f},
  };
  // Each draw keeps the alpha of its own moment, so a single frame can hold all the cases and d[i]
  // belongs to cases[i].
  for (const auto& c : cases) {
    SetAlpha(c.first);
    DrawRect(0, 0, 1, 1);
  }
  auto d = draws();
  ASSERT_EQ(d.size(), std::size(cases));
  for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i].state.alpha, cases[i].second) << cases[i].first;
}

TEST_F(drawingtest, APictureThatFailedToLoadDrawsNothing) {
  // Null, an image without contents and pictures with one side of 0 are all passed over without a
  // record, so callers need not check what they loaded. Only the fifth picture is drawn.
  DrawImage(nullptr, 1, 1);
  DrawImage(std::make_shared<image>(), 1, 1);
  DrawImage(makepicture(0, 5, "zero width"), 1, 1);
  DrawImage(makepicture(5, 0, "zero height"), 1, 1);
  auto handled = makepicture(8, 6, "images/headimage.png");
  // The handle is set on the picture, not on the drawing state, and has to arrive in the record
  // along with the position.
  handled->handlex = 4;
  handled->handley = 3;
  DrawImage(handled, 100, 200);
  auto d = draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].path, "images/headimage.png");
  EXPECT_EQ(d[0].handlex, 4);
  EXPECT_EQ(d[0].handley, 3);
}

// A font with A (10 pixels), B (7) and a glyph at byte 201 that text never uses.
imagefont makefont() {
  auto f = std::make_shared<font>();
  // TextHeight gives this line height for any text, the empty one included.
  f->lineheight = 231;
  f->present['A'] = true;
  f->glyphs['A'].advance = 10;
  f->present['B'] = true;
  f->glyphs['B'].advance = 7;
  // Byte 201 is 0xC9. If bytes from 128 up were looked up like the others, "A\xc9" would measure
  // 60 instead of 10.
  f->present[201] = true;
  f->glyphs[201].advance = 50;
  return f;
}

TEST_F(drawingtest, TextIsMeasuredByTheAdvancesOfTheGlyphsTheFontHas) {
  SetImageFont(makefont());
  // The width is the sum of the advances: "ABBA" is 10 + 7 + 7 + 10 = 34. Bytes without a glyph
  // add nothing, so "ACB" is as wide as "AB".
  const std::pair<std::string, int> cases[] = {
      {"", 0}, {"A", 10}, {"AB", 17}, {"ABBA", 34},
      {"ACB", 17},          // C is not in the font
      {"A\xc9", 10},        // nor is any byte of 128 and up
      {"\xff\x80\x01", 0},  // a name read from a file may hold anything
  };
  for (const auto& c : cases) EXPECT_EQ(TextWidth(c.first), c.second) << c.first;
  // The measured width stays in unscaled font pixels, so a caller that centres scaled text has to
  // multiply by the scale itself.
  SetScale(0.1f, 0.1f);
  EXPECT_EQ(TextWidth("AB"), 17) << "whatever the scale";
  EXPECT_EQ(TextHeight("AB"), 231);
  EXPECT_EQ(TextHeight(""), 231);
}

TEST_F(drawingtest, WithoutAFontTextMeasuresZeroAndDrawsNothing) {
  EXPECT_EQ(TextWidth("ABC"), 0);
  EXPECT_EQ(TextHeight("ABC"), 0);
  DrawText("ABC", 0, 0);
  SetImageFont(makefont());
  // Setting null takes the font away again, which brings back the state before any font was set.
  SetImageFont(nullptr);
  DrawText("ABC", 0, 0);
  EXPECT_TRUE(draws().empty());
}

TEST_F(drawingtest, UseheadlessPutsTheDrawingStateBackAndForgetsTheFont) {
  // Each value here differs from the initial one, so a setting that useheadless failed to put back
  // would be noticed.
  SetColor(1, 2, 3);
  SetAlpha(0.5f);
  SetBlend(ALPHABLEND);
  SetScale(3, 3);
  SetRotation(90);
  SetViewport(1, 1, 2, 2);
  SetImageFont(makefont());
  h = &useheadless();
  // SetUp asked the earlier backend to record; the new one begins again at frame 0 and has to be
  // asked itself.
  h->record(0, 0);
  EXPECT_EQ(TextWidth("A"), 0);
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_EQ(sx, 1.0f);
  DrawRect(0, 0, 1, 1);
  auto d = draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].state.r, 255);
  EXPECT_EQ(d[0].state.alpha, 1.0f);
  EXPECT_EQ(d[0].state.blend, MASKBLEND);
  EXPECT_EQ(d[0].state.rotation, 0.0f);
  EXPECT_EQ(d[0].state.vieww, 1024);
}

}  // namespace
