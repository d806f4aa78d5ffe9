// Text placement shared by the screens and the options menu.
#pragma once

#include <string>

#include "platform/platform.h"
#include "shell/game.h"

// x of a text centred on the 1024-pixel screen at scale k; the menus keep
// the fraction.
inline float centredx(const std::string& text, float k) {
  return (1024.0f - platform::TextWidth(text) * k) / 2.0f;
}

// The same with the scaled width truncated to a whole number first: the
// level tally, the game-over screen and the high-score screens.
inline float centredxwhole(const std::string& text, float k) {
  return (1024.0f - static_cast<float>(static_cast<int>(platform::TextWidth(text) * k))) / 2.0f;
}

// Draws a text centred at scale k with its top at y; the scale stays set.
inline void drawcentred(const std::string& text, float k, float y) {
  platform::SetScale(k, k);
  platform::DrawText(text, centredx(text, k), y);
}

inline void drawcentredwhole(const std::string& text, float k, float y) {
  platform::SetScale(k, k);
  platform::DrawText(text, centredxwhole(text, k), y);
}

// Colour rows of the colour table.
constexpr int titlerow = 1;
constexpr int selectedrow = 2;
constexpr int itemgrey = 100;

// Sets the drawing colour to a row of the colour table.
inline void setrowcolour(const game& g, int row) {
  platform::SetColor(g.colors[row][1], g.colors[row][2], g.colors[row][3]);
}
