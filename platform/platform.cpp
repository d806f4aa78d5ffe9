// The backend in use, and the display and clock operations, which pass
// straight through to it.
#include <memory>
#include <utility>

#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace platform {

namespace {
std::unique_ptr<backend> installed;
}  // namespace

void usebackend(std::unique_ptr<backend> b) { installed = std::move(b); }

// A program that installed no backend (a test of plain code that touches
// the keyboard, say) runs headless rather than on a null pointer.
backend& currentbackend() {
  if (!installed) installed = std::make_unique<headlessbackend>();
  return *installed;
}

// ---- display ----

void Graphics(int width, int height, int depth, int hertz, int flags) {
  currentbackend().open(width, height, depth, hertz, flags);
}

void Flip(int sync) { currentbackend().present(sync); }

void AppTitle(const std::string& title) { currentbackend().title(title); }

void HideMouse() { currentbackend().hidemouse(); }

// ---- clock ----

int MilliSecs() { return currentbackend().millisecs(); }

void Delay(int ms) { currentbackend().delay(ms); }

}  // namespace platform
