// Whole-program runs under the headless backend, shared by the scenario
// tests of every subsystem.
//
//   harness::gamefolder folder;                  // temp folder, now current
//   auto& screen = harness::fresh();             // a fresh headless backend
//   screen.tap(200, platform::KEY_ESCAPE);       // script the keys
//   auto g = std::make_unique<game>();
//   harness::runallgame(*g);                     // the program to its end
//
// Or a single round: harness::playround(*g, {"2vs", 1, prepare}) runs the
// start-up (no splash) and one game::play. Frames are counted by presents
// (platform/headless/headless.h); onpresent hooks can act between frames.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/game.h"

namespace harness {

// Which of the build's asset folders the game folder links to. Decoding the
// four music tracks is slow, so music is left out unless a test needs it.
enum class assets { all, nomusic, none };

// A fresh temporary folder holding links to the build's images/, sounds/
// and music/ (of QF_GAME_DIR), made the current folder while the object
// lives. The previous current folder comes back, and the folder and what
// the game wrote in it are removed, when it goes.
class gamefolder {
 public:
  explicit gamefolder(assets which = assets::nomusic);
  ~gamefolder();
  gamefolder(const gamefolder&) = delete;
  gamefolder& operator=(const gamefolder&) = delete;

  const std::string& path() const { return folder; }
  bool exists(const std::string& name) const;
  // The bytes of a file in the folder; empty when it is missing.
  std::string read(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string folder;
  std::string previous;
};

// Installs a fresh headless backend (keyboard, quit flag, drawing state and
// mixer reset too) and returns it.
platform::headlessbackend& fresh();

// Holds Space over the splash screen, so it ends after its first pass and
// the start screen's first frame is frame 2.
void skipsplash(platform::headlessbackend& b);

// How a run ended: game::allgame returned, or the program ended (End).
enum class ending { returned, ended };
ending runallgame(game& g);

// One round: start-up without the splash, then mode and level are set,
// prepare runs (options, fields, hooks), and game::play is called.
struct roundsetup {
  std::string mode = "1";
  int level = 1;
  std::function<void(game&)> prepare;
};
// What game::play returned, or endedround when the program ended.
constexpr int endedround = -1;
int playround(game& g, const roundsetup& setup);

// The texts drawn in a recorded frame, in drawing order.
std::vector<const platform::drawrecord*> texts(const platform::framerecord& frame);
// The first text draw of exactly this text in the frame, or null.
const platform::drawrecord* findtext(const platform::framerecord& frame, const std::string& text);

}  // namespace harness
