// Plain helpers shared by the subsystems: integer power, angle wrapping,
// rounding half up, the camera mapping, and the typed-character helpers.
#pragma once

#include <string>

#include "platform/platform.h"

// base to the power exponent in 32-bit arithmetic; 1 for an exponent below 1.
int intpower(int base, int exponent);
// The angle brought into [0, 360).
inline float normalize(float angle) {
  while (angle >= 360.0f) angle -= 360.0f;
  while (angle < 0.0f) angle += 360.0f;
  return angle;
}
// The angle brought into [-180, 180], both ends kept.
inline float normalize2(float angle) {
  while (angle > 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

namespace helpers {
// Rounds half up, toward plus infinity. (Kept in a namespace: the name
// clashes with std::round.)
int round(float value);
}  // namespace helpers

// World to screen around the screen centre (512, 384).
float zoomarizex(float x, float camerax, float zoom);
float zoomarizey(float y, float cameray, float zoom);

// Empties the typed-character queue and the pending presses of P, Enter,
// Escape, Space and the arrow keys.
void cleargetchar();
// The one-character text of a code that may go into a name, else "nope".
std::string converttochar(int code);
// Ends the program at once when the system has asked it to quit.
void Checkappleq();

// Opens a file for saving (closing the stream replaces the file whole); an
// empty file is created first only when none exists. Empty when it fails.
platform::stream opensave(const std::string& path);
