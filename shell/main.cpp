// The program's entry: the folder that holds the program becomes the current
// folder, the SDL backend is chosen, and the one game object runs the game.
#include <memory>

#include "platform/backend.h"
#include "platform/sdl/sdlbackend.h"
#include "shell/game.h"

int main() {
  platform::enterprogramfolder();
  platform::usebackend(platform::makesdlbackend());
  auto g = std::make_unique<game>();
  g->allgame();
  return 0;
}
