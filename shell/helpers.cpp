// Plain helpers shared by the subsystems: numbers and angles, the camera
// mapping, the typed-character helpers, the quit request and safe saving.
#include "shell/helpers.h"

#include <array>

#include "platform/platform.h"

using namespace platform;

int intpower(int base, int exponent) {
  int result = 1;
  for (int i = 1; i <= exponent; ++i) result *= base;
  return result;
}

namespace helpers {
// Halves go toward plus infinity, negative values too.
int round(float value) {
  double floor = Floor(value);
  double fraction = value - floor;
  return static_cast<int>(fraction >= 0.5 ? floor + 1.0 : floor);
}
}  // namespace helpers

float zoomarizex(float x, float camerax, float zoom) { return 512.0f + (x - camerax) * zoom; }

float zoomarizey(float y, float cameray, float zoom) { return 384.0f + (y - cameray) * zoom; }

namespace {

// The keys whose pending presses a new screen drops, in the order polled.
constexpr std::array<int, 8> clearedkeys = {KEY_P,    KEY_ENTER, KEY_ESCAPE, KEY_SPACE,
                                            KEY_LEFT, KEY_RIGHT, KEY_UP,     KEY_DOWN};

}  // namespace

void cleargetchar() {
  while (GetChar() != 0) {
  }
  for (int key : clearedkeys) {
    while (KeyHit(key) != 0) {
    }
  }
}

// Printable ASCII may go into a name, but for the double quote, the back
// quote and the tilde.
std::string converttochar(int code) {
  if (code < 32 || code > 126 || code == 34 || code == 96 || code == 126) return "nope";
  return std::string(1, static_cast<char>(code));
}

void Checkappleq() {
  if (AppTerminate()) End();
}

// The platform's save replaces the file whole when it is closed. When it
// cannot be opened, an empty file is made and the save tried once more;
// CreateFile makes one only where nothing of that name exists, so a file
// already there (one the game may not read, say) is never emptied.
stream opensave(const std::string& path) {
  stream s = WriteFile(path);
  if (s) return s;
  CreateFile(path);
  return WriteFile(path);
}
