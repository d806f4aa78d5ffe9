// Drawing a fighter: its balls and joints back to front in the fixed draw
// order, through the camera, with the fade-in, the hit tint, the wristbands
// and the strong fighter's squares.
#include "fighters/man.h"
#include "shell/game.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

// The wristband joints, drawn in a colour that follows the energy.
constexpr int wristband1 = 18;
constexpr int wristband2 = 22;

// Ball and head pictures are 300 pixels across the ball's diameter; the bar
// picture is 280 by 70 pixels: a joint's length by its width.
constexpr float ballpicture = 300.0f;
constexpr float barlength = 280.0f;

// A strong fighter's head, fists and feet are squares.
constexpr bool squareball(int number) {
  return number == 16 || number == 20 || number == 24 || number == 25 || number == 26;
}

// The ball a square lies along: the neck for the head, the forearms for the
// fists, the ankles for the feet; 0 for a ball that has none.
constexpr int squarepartner(int number) {
  switch (number) {
    case 16: return 15;
    case 20: return 19;
    case 24: return 23;
    case 25: return 1;
    case 26: return 11;
    default: return 0;
  }
}

}  // namespace

// The fighter as alpha-faded balls and joints, walked from the back (entry
// 51 of draworder) to the front (entry 1). A fighter that is out shows its
// balls only.
void man::drawplayer(float alpha, float zoom) {
  const colour& band = strong != 0 ? strongwristbandcolor : wristbandcolor;
  // f goes from 0 at full energy to 1 at none; the wristbands move from the
  // body colour to the band colour with it.
  float f = 1.0f - energy / maxenergy;
  colour wrist{};
  for (int c = 1; c <= 3; c++) {
    float col = static_cast<float>(color[c]);
    wrist[c] = static_cast<int>(col - col * f + f * static_cast<float>(band[c]));
  }
  SetAlpha(alpha);
  for (int i = nballs + njoints; i >= 1; i--) {
    int v = draworder[i];
    if (v > 0) balls[v]->draw(zoom, color);
    if (dead == 0 && v <= 0) {
      int j = -v;
      Drawjoint(zoom, j, j == wristband1 || j == wristband2 ? wrist : color);
    }
  }
  SetAlpha(1.0f);
}

// One ball, tinted toward the hit colour by red / 60: the body part in
// integers, (col - col * red / 60), plus the real red * tint / 60.
void ball::draw(float zoom, const colour& col) {
  const std::array<float, 4>& tint = man->strong != 0 ? strongredtint : redtint;
  float sx = zoomarizex(x, game->zoomx, zoom);
  float sy = zoomarizey(y, game->zoomy, zoom);
  std::array<int, 4> rgb{};
  for (int c = 1; c <= 3; c++) {
    int body = col[c] - (col[c] * red) / 60;
    rgb[c] = static_cast<int>(static_cast<float>(body) + static_cast<float>(red) * tint[c] / 60.0f);
  }
  SetColor(rgb[1], rgb[2], rgb[3]);
  float scale = 2.0f * radius * zoom / ballpicture;
  if (man->strong != 0 && squareball(number)) {
    Drawsquare(zoom, col);
  } else if (number == headball) {
    // The head faces away from the neck: straight above it is rotation 0.
    const ball& neck = *man->balls[neckball];
    SetRotation(static_cast<float>(ATan2(y - neck.y, x - neck.x) + 90.0));
    SetScale(scale, scale);
    DrawImage(game->headimage, sx, sy, 0);
    SetScale(1.0f, 1.0f);
    SetRotation(0.0f);
  } else {
    SetScale(scale, scale);
    DrawImage(game->ballimage, sx, sy, 0);
    SetScale(1.0f, 1.0f);
  }
  SetColor(255, 255, 255);
}

// A square of about the ball's area (side 2 * 0.886 * radius, 0.886 being
// half the square root of pi), turned along the line from its partner ball.
// The bar picture is stretched to side * zoom pixels on both axes: its
// length over barlength, its height over the picture's own height. A
// picture that did not load has no height and draws nothing; it keeps the
// horizontal factor on both axes. The colour is the one draw already set.
void ball::Drawsquare(float zoom, const colour& col) {
  (void)col;
  int partner = squarepartner(number);
  const ball& p = partner != 0 ? *man->balls[partner] : *this;
  float side = 2.0f * 0.886f * radius;
  float dx = x - p.x;
  float dy = y - p.y;
  SetRotation(static_cast<float>(ATan2(dy, dx)));
  float scalex = side * zoom / barlength;
  int height = ImageHeight(game->quadimage);
  float scaley = height > 0 ? side * zoom / static_cast<float>(height) : scalex;
  SetScale(scalex, scaley);
  DrawImage(game->quadimage, zoomarizex(x, game->zoomx, zoom), zoomarizey(y, game->zoomy, zoom),
            0);
  SetScale(1.0f, 1.0f);
  SetRotation(0.0f);
}

// Joint j as the bar picture from ball centre to ball centre, jointwidth
// thick; the colour stays set afterwards.
void man::Drawjoint(float zoom, int j, const colour& col) {
  SetColor(col[1], col[2], col[3]);
  const ball& a = *balls[joints[j][0]];
  const ball& b = *balls[joints[j][1]];
  float dx = b.x - a.x;
  float dy = b.y - a.y;
  float length = static_cast<float>(Sqr(dx * dx + dy * dy));
  float ax = zoomarizex(a.x, game->zoomx, zoom);
  float ay = zoomarizey(a.y, game->zoomy, zoom);
  float bx = zoomarizex(b.x, game->zoomx, zoom);
  float by = zoomarizey(b.y, game->zoomy, zoom);
  SetRotation(static_cast<float>(ATan2(dy, dx)));
  SetScale(length * zoom * (1.0f / 280.0f), jointwidth * zoom * (1.0f / 70.0f));
  DrawImage(game->quadimage, (ax + bx) / 2.0f, (ay + by) / 2.0f, 0);
  SetScale(1.0f, 1.0f);
  SetRotation(0.0f);
}
