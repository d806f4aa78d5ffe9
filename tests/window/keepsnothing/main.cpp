// The program as players run it, on a stand-in for a driver that keeps
// nothing of the window's back buffer after a swap: the buffer is filled
// with magenta when the display opens and after every swap. The play-test
// of the splash and the pause runs it in place of the program.
#include <memory>

#include "platform/backend.h"
#include "platform/sdl/sdlbackend.h"
#include "shell/game.h"

int main() {
  platform::enterprogramfolder();
  platform::usebackend(platform::makesdlbackend());
  platform::sdltest::keepnothing(true);
  auto g = std::make_unique<game>();
  g->allgame();
  return 0;
}
