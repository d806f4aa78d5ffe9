// The built program played as a player plays it: a copy of its folder in a
// fresh temporary folder, the program started there in the X server of
// DISPLAY, keys sent with xdotool, the window read back with XGetImage and
// closed with the window manager's close request (WM_DELETE_WINDOW).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace playtest {

namespace fs = std::filesystem;
using color = std::array<int, 3>;

// A screen rectangle: left, top, right, bottom, the last two exclusive.
struct box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// The game's 1024 by 768 picture as the window shows it, RGB, top row first.
struct shot {
  static constexpr int width = 1024, height = 768;
  std::vector<std::uint8_t> rgb;

  bool empty() const { return rgb.empty(); }
  color at(int x, int y) const;
  // Brighter than the black of a cleared picture in any channel.
  bool lit(int x, int y) const;
  int count(box b, const std::function<bool(color)>& test) const;
  int litcount(box b) const;
  // Pixels of exactly the grey (level, level, level) of unselected menu items.
  int greycount(box b, int level = 100) const;
  // The smallest box holding every pixel of the box that passes the test.
  box bounds(box b, const std::function<bool(color)>& test) const;
  // The game's text is one flat colour inside its glyphs: the commonest
  // exact colour of the box (black and near black left out), how many
  // pixels have it and where they lie.
  struct flat {
    color value{};
    int pixels = 0;
    box where;
  };
  flat text(box b) const;
  // Pixels of the box that differ from the other picture by more than a
  // rounding step in some channel.
  int changed(const shot& other, box b) const;
  bool savepng(const fs::path& path) const;
};

constexpr box wholescreen{0, 0, shot::width, shot::height};

// Whether the play-tests can run here: an X display, xdotool, the program.
// Empty when they can, else the reason.
std::string missing();

// Folder of the PNGs kept for people to look at: build/screenshots.
fs::path screenshotfolder();

using steady = std::chrono::steady_clock;
int msince(steady::time_point t);

// Deadlines of the waits, generous for a cold disk and a loaded machine; a
// wait ends as soon as its state comes, so a pass takes no longer for them.
constexpr int windowms = 60000;  // the window, and the first screen in it
constexpr int statems = 30000;   // every later screen, file and the end

// One run of the program in a folder of its own.
class session {
 public:
  // Copies the program and its asset folders into a new temporary folder.
  explicit session(std::string name);
  ~session();
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  // The copy of the program's folder, where it reads and writes its files.
  const fs::path& folder() const { return game; }
  // A path beside that folder, for what the program is told to write
  // elsewhere (the disk audio driver's file).
  fs::path besidefolder(const std::string& file) const { return root / file; }
  // A file of the program's folder, read whole ("" when missing).
  std::string readfile(const std::string& name) const;
  void writefile(const std::string& name, const std::string& bytes) const;

  // Added to the environment the program starts with.
  void environment(const std::string& name, const std::string& value);
  // Starts the program and waits until its window is shown and focused;
  // fails the test and gives false when it is not. With QF_TEST_PRELOAD
  // set in the tests' own environment, the program (and only the program)
  // starts with it as LD_PRELOAD, unless the test gives one itself.
  bool start();
  bool running();
  // The program's exit status once it has ended, a negative signal number
  // when a signal ended it. Fails the test, naming `what`, when it still
  // runs at the deadline.
  std::optional<int> waitexit(const char* what, int ms = statems);
  // What the program wrote to its standard output and error.
  std::string output() const;

  // The window's picture now (empty when the window is gone).
  shot screenshot();
  // Screenshots until one passes the test or the time runs out; the last
  // one taken is kept in `last`. Fails the test, naming `what`, on timeout
  // or when the program ends first.
  bool waitfor(const char* what, const std::function<bool(const shot&)>& test, int ms = statems);
  // The same for a state outside the picture (a file, say), polled while
  // the program runs.
  bool waituntil(const char* what, const std::function<bool()>& test, int ms = statems);
  // Fails the test: `what` did not come within ms. The window's picture now
  // (or the last one taken) is kept and the message says where.
  void notreached(const char* what, int ms);
  const shot& last() const { return latest; }
  // Keeps the last screenshot as build/screenshots/<session>-<name>.png;
  // the path, empty when there is no picture to keep.
  fs::path keep(const std::string& name);

  // Keys by their X names (Return, Escape, space, Up, Left, 7, w, ...).
  void keydown(std::initializer_list<const char*> keys);
  void keyup(std::initializer_list<const char*> keys);
  // Down, held a few frames, up, then a short gap before the next key.
  void press(const char* key, int holdms = 80);
  // Keys held until a screenshot passes the test, then released.
  bool holduntil(std::initializer_list<const char*> keys, const char* what,
                 const std::function<bool(const shot&)>& test, int ms = statems);
  // Each character as a press of its key (lower-case letters, digits, blank).
  void type(const std::string& text);
  // The window manager's close request, as the close button sends it.
  void closewindow();

 private:
  void xdotool(const char* action, std::initializer_list<const char*> keys);
  unsigned long findwindow(int ms);
  // Fails the test when the program has ended while waiting for `what`.
  bool ended(const char* what);
  // Where the last picture was kept for a failure about `what`.
  std::string kept(const char* what);
  // What the program wrote, for failure messages.
  std::string wrote() const;

  std::string name;
  fs::path root;  // the temporary folder: game/ and the program's output
  fs::path game;
  std::vector<std::pair<std::string, std::string>> extraenv;
  // keys down in the X server, let go when the session ends however it ends
  std::set<std::string> held;
  int pid = -1;
  std::optional<int> status;
  void* display = nullptr;  // Display*
  unsigned long window = 0;
  shot latest;
};

// Skips the test when the play-tests cannot run here.
#define QF_NEED_PLAY()                       \
  do {                                       \
    std::string why = ::playtest::missing(); \
    if (!why.empty()) GTEST_SKIP() << why;   \
  } while (false)

}  // namespace playtest
