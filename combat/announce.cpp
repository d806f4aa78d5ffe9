// The current announcement: one line stretched across x 100 to 924, centred
// on the screen's middle height, fading out over its last 60 frames.
#include "shell/game.h"

using namespace platform;

namespace {

constexpr float announceleft = 100.0f;
constexpr float announcewidth = 824.0f;
constexpr float fadeframes = 60.0f;

}  // namespace

void game::doscritta() {
  if (scrittatime >= 0) --scrittatime;
  if (scrittatime >= 0) {
    float alpha = scrittatime / fadeframes;
    SetAlpha(alpha > 1.0f ? 1.0f : alpha);
    SetColor(colors[1][1], colors[1][2], colors[1][3]);
    int w = TextWidth(scritta);
    int h = TextHeight(scritta);
    // an empty text has no width to stretch
    if (w > 0) {
      float s = announcewidth / w;
      SetScale(s, s);
      DrawText(scritta, announceleft, static_cast<float>(static_cast<int>(384.0f - (h / 2.0f) * s)));
    }
  }
  SetScale(1, 1);
  SetAlpha(1.0f);
}
