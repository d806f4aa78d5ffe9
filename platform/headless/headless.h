// The backend tests run: a virtual clock, input scripted by frame, and a
// record of what each frame drew, for the frames a test asks for.
//
// Frames are counted by presents: frame 0 runs until the first Flip, frame N
// until the (N+1)th. Events scripted for frame N are delivered when frame N
// begins, that is at the Nth present (frame 0's at the first pump).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

struct drawrecord {
  enum kindcode { clear, picture, line, rect, text };
  kindcode kind = clear;
  drawstate state;
  std::string path;  // picture drawn (its file), empty for others
  int width = 0, height = 0;  // the picture's size
  float handlex = 0, handley = 0;
  float x = 0, y = 0;    // position (first end of a line)
  float x2 = 0, y2 = 0;  // second end of a line, or width and height of a rectangle
  std::string string;    // text drawn
};

struct framerecord {
  int frame = 0;
  int clock = 0;  // virtual milliseconds when the frame was presented
  int sync = 0;   // the argument of Flip
  std::vector<drawrecord> draws;
};

// Thrown by open() when failopen is set: the display could not be opened.
struct display_failed {};

struct inputevent {
  enum kindcode { down, up, typed, quit };
  int frame = 0;
  kindcode kind = down;
  int code = 0;
};

class headlessbackend : public backend {
 public:
  // ---- the script ----
  void keydown(int frame, int code);
  void keyup(int frame, int code);
  // Held from frame first until frame last (released when frame last + 1 begins).
  void hold(int first, int last, int code);
  // Pressed in one frame and released at the next.
  void tap(int frame, int code);
  void typechar(int frame, int code);
  void quit(int frame);
  // Records the draws of frames first to last.
  void record(int first, int last);

  // ---- settings ----
  int flipms = 16;                     // virtual milliseconds one Flip takes
  std::map<std::string, int> loadcost; // virtual milliseconds loading a file takes
  // Called after every present with the number of the frame just presented,
  // once the events of the next frame have been delivered.
  std::function<void(int frame)> onpresent;
  bool failopen = false;               // Graphics cannot open a display

  // ---- what happened ----
  int frame() const { return framecount; }
  const std::vector<framerecord>& frames() const { return recorded; }
  const framerecord* findframe(int frame) const;
  bool opened = false;
  int depth = -1;
  std::string windowtitle;
  bool mousehidden = false;
  int clock = 0;  // the virtual clock in milliseconds

  // ---- backend ----
  void open(int width, int height, int depth, int hertz, int flags) override;
  void title(const std::string& text) override;
  void hidemouse() override;
  void present(int sync) override;
  void pump() override;
  void clear() override;
  void drawimage(const drawstate& state, image& pic, float x, float y) override;
  void drawline(const drawstate& state, float x1, float y1, float x2, float y2) override;
  void drawrect(const drawstate& state, float x, float y, float w, float h) override;
  void drawtext(const drawstate& state, font& f, const std::string& text, float x, float y) override;
  void loaded(const std::string& path) override;
  int millisecs() override;
  void delay(int ms) override;
  [[noreturn]] void end() override;

 private:
  void deliver();
  bool recording() const;
  std::vector<inputevent> script;
  std::size_t nextevent = 0;
  std::vector<std::pair<int, int>> ranges;
  std::vector<framerecord> recorded;
  framerecord current;
  int framecount = 0;
};

// Installs a fresh headless backend (and a fresh keyboard, quit flag, draw
// state and mixer) and returns it.
headlessbackend& useheadless();

}  // namespace platform
