// The headless backend: a virtual clock, input scripted by frame, and a
// record of the draws of the frames a test asks for. Nothing is rendered
// and nothing sleeps.
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/mixer.h"

namespace platform {

// ---- the script ----

namespace {
// Keeps the script in frame order; events of one frame keep the order they
// were added in. Events not yet delivered stay from `from` on.
void insert(std::vector<inputevent>& script, std::size_t from, inputevent e) {
  auto at = std::upper_bound(script.begin() + static_cast<std::ptrdiff_t>(from), script.end(), e,
                             [](const inputevent& a, const inputevent& b) { return a.frame < b.frame; });
  script.insert(at, e);
}
}  // namespace

void headlessbackend::keydown(int frame, int code) {
  insert(script, nextevent, {frame, inputevent::down, code});
}

void headlessbackend::keyup(int frame, int code) { insert(script, nextevent, {frame, inputevent::up, code}); }

void headlessbackend::hold(int first, int last, int code) {
  keydown(first, code);
  keyup(last + 1, code);
}

void headlessbackend::tap(int frame, int code) { hold(frame, frame, code); }

void headlessbackend::typechar(int frame, int code) {
  insert(script, nextevent, {frame, inputevent::typed, code});
}

void headlessbackend::quit(int frame) { insert(script, nextevent, {frame, inputevent::quit, 0}); }

void headlessbackend::record(int first, int last) { ranges.emplace_back(first, last); }

const framerecord* headlessbackend::findframe(int frame) const {
  for (const framerecord& f : recorded) {
    if (f.frame == frame) return &f;
  }
  return nullptr;
}

// Hands the keyboard every scripted event of the frames begun so far.
void headlessbackend::deliver() {
  while (nextevent < script.size() && script[nextevent].frame <= framecount) {
    const inputevent& e = script[nextevent++];
    switch (e.kind) {
      case inputevent::down: keyboard::press(e.code); break;
      case inputevent::up: keyboard::release(e.code); break;
      case inputevent::typed: keyboard::type(e.code); break;
      case inputevent::quit: requestquit(); break;
    }
  }
}

bool headlessbackend::recording() const {
  for (const auto& range : ranges) {
    if (framecount >= range.first && framecount <= range.second) return true;
  }
  return false;
}

// ---- display ----

void headlessbackend::open(int width, int height, int depthbits, int hertz, int flags) {
  (void)width;
  (void)height;
  (void)hertz;
  (void)flags;
  if (failopen) {
    std::fprintf(stderr, "quillfray: cannot open a display\n");
    throw display_failed{};
  }
  opened = true;
  depth = depthbits;
}

void headlessbackend::title(const std::string& text) { windowtitle = text; }

void headlessbackend::hidemouse() { mousehidden = true; }

// Ends frame framecount: the Flip takes flipms, the frame's record (if it
// was asked for) is kept, and the next frame begins with its events.
void headlessbackend::present(int sync) {
  clock += flipms;
  if (recording()) {
    current.frame = framecount;
    current.clock = clock;
    current.sync = sync;
    recorded.push_back(std::move(current));
  }
  current = framerecord{};
  ++framecount;
  deliver();
  if (onpresent) onpresent(framecount - 1);
}

void headlessbackend::pump() { deliver(); }

// ---- drawing: recorded, not rendered ----

void headlessbackend::clear() {
  if (!recording()) return;
  drawrecord d;
  d.kind = drawrecord::clear;
  d.state = currentdrawing();
  current.draws.push_back(d);
}

void headlessbackend::drawimage(const drawstate& state, image& pic, float x, float y) {
  if (!recording()) return;
  drawrecord d;
  d.kind = drawrecord::picture;
  d.state = state;
  d.path = pic.path;
  d.width = pic.width;
  d.height = pic.height;
  d.handlex = pic.handlex;
  d.handley = pic.handley;
  d.x = x;
  d.y = y;
  current.draws.push_back(std::move(d));
}

void headlessbackend::drawline(const drawstate& state, float x1, float y1, float x2, float y2) {
  if (!recording()) return;
  drawrecord d;
  d.kind = drawrecord::line;
  d.state = state;
  d.x = x1;
  d.y = y1;
  d.x2 = x2;
  d.y2 = y2;
  current.draws.push_back(d);
}

void headlessbackend::drawrect(const drawstate& state, float x, float y, float w, float h) {
  if (!recording()) return;
  drawrecord d;
  d.kind = drawrecord::rect;
  d.state = state;
  d.x = x;
  d.y = y;
  d.x2 = w;
  d.y2 = h;
  current.draws.push_back(d);
}

void headlessbackend::drawtext(const drawstate& state, font& f, const std::string& text, float x, float y) {
  (void)f;
  if (!recording()) return;
  drawrecord d;
  d.kind = drawrecord::text;
  d.state = state;
  d.x = x;
  d.y = y;
  d.string = text;
  current.draws.push_back(std::move(d));
}

void headlessbackend::loaded(const std::string& path) {
  auto cost = loadcost.find(path);
  if (cost != loadcost.end()) clock += cost->second;
}

// ---- clock ----

int headlessbackend::millisecs() { return clock; }

void headlessbackend::delay(int ms) {
  if (ms > 0) clock += ms;
}

void headlessbackend::end() { throw end_program{}; }

// ---- installing ----

headlessbackend& useheadless() {
  auto fresh = std::make_unique<headlessbackend>();
  headlessbackend& b = *fresh;
  usebackend(std::move(fresh));
  keyboard::reset();
  resetquit();
  resetdrawing();
  mixer::reset();
  b.pump();
  return b;
}

}  // namespace platform
