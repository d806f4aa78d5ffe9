// The announcement: drawn once a frame while its timer lasts, stretched
// across x 100 to 924 and centred on y 384, fading over its last 60 frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

// The timer and the text live in the game, so a test sets them and then lets run call doscritta
// once per presented frame.
class announcement : public ::testing::Test {
 protected:
  harness::gamefolder folder{harness::assets::nomusic};
  headlessbackend* b = nullptr;
  game g;

  void SetUp() override {
    b = &harness::fresh();
    SetImageFont(LoadImageFont("images/font.ttf", 200, 4));
    // Three different values make a swapped colour channel show up. Index 0 is not a channel.
    g.colors[1] = {0, 10, 20, 30};
  }

  // The announcement draws of frames, one call of doscritta each.
  std::vector<drawrecord> run(int frames) {
    std::vector<drawrecord> out;
    for (int i = 0; i < frames; ++i) {
      b->record(b->frame(), b->frame());
      g.doscritta();
      Flip(1);
      const framerecord* f = b->findframe(b->frame() - 1);
      // Frames without a draw add nothing, so the size of the result is the number of frames on
      // which the text was visible.
      if (!f->draws.empty()) out.push_back(f->draws.back());
    }
    return out;
  }
};

TEST_F(announcement, SixtyFramesFadeFrom59SixtiethsToNothing) {
  g.scritta = "BODY BLOW!";
  g.scrittatime = 60;
  // The timer is lowered before the alpha is worked out, so 60 gives 59/60 first and a last draw
  // at alpha 0. The ten extra frames must add no draws.
  auto draws = run(70);
  ASSERT_EQ(draws.size(), 60u);
  for (int i = 0; i < 60; ++i) {
    EXPECT_FLOAT_EQ(draws[static_cast<std::size_t>(i)].state.alpha, (59 - i) / 60.0f) << i;
  }
  EXPECT_EQ(g.scrittatime, -1);
  EXPECT_EQ(g.scritta, "BODY BLOW!");
}

TEST_F(announcement, LongerTimersShowOpaqueFirst) {
  g.scritta = "FIGHT!";
  g.scrittatime = 80;
  auto draws = run(80);
  ASSERT_EQ(draws.size(), 80u);
  // The timer runs from 79 down to 60 over these 20 frames, and the alpha stays at 1 until it
  // drops below 60.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(draws[static_cast<std::size_t>(i)].state.alpha, 1.0f) << i;
  EXPECT_FLOAT_EQ(draws[20].state.alpha, 59 / 60.0f);
}

TEST_F(announcement, SpansX100To924CentredOnTheMiddle) {
  for (const std::string text : {"FIGHT!", "12 HIT COMBO!", "   LEVEL 7   "}) {
    g.scritta = text;
    g.scrittatime = 5;
    auto draws = run(1);
    ASSERT_EQ(draws.size(), 1u);
    const drawrecord& d = draws[0];
    EXPECT_EQ(d.string, text);
    int w = TextWidth(text);
    int h = TextHeight(text);
    // A text without width would make the scale below a division by zero.
    if (w == 0) continue;
    float s = 824.0f / w;
    EXPECT_EQ(d.x, 100);
    EXPECT_EQ(d.state.scalex, s);
    EXPECT_EQ(d.state.scaley, s);
    // Half the scaled height is taken off the middle, 384, and the result is cut to a whole
    // number.
    EXPECT_EQ(d.y, static_cast<int>(384 - (h / 2.0f) * s));
    EXPECT_EQ(d.state.r, 10);
    EXPECT_EQ(d.state.g, 20);
    EXPECT_EQ(d.state.b, 30);
  }
}

TEST_F(announcement, AnEmptyTextIsNotDrawnAndTheStateIsPutBack) {
  g.scritta = "";
  g.scrittatime = 10;
  EXPECT_TRUE(run(3).empty());
  // The timer goes down from 10 to 7 even though nothing is drawn.
  EXPECT_EQ(g.scrittatime, 7);
  // the start of a run: empty and 0, lowered to -1 without drawing
  game fresh;
  fresh.doscritta();
  EXPECT_EQ(fresh.scrittatime, -1);
  float x = 0, y = 0;
  GetScale(x, y);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(currentdrawing().alpha, 1.0f);
}

}  // namespace
