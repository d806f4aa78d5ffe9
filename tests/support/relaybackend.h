// A backend that hands every call on to another one, for tests and
// benchmarks that watch a real backend: derive, and override only the
// calls to watch, calling relaybackend's own version to pass them on.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend.h"

class relaybackend : public platform::backend {
 public:
  explicit relaybackend(std::unique_ptr<platform::backend> to) : inner(std::move(to)) {}

  void open(int width, int height, int depth, int hertz, int flags) override {
    inner->open(width, height, depth, hertz, flags);
  }
  void title(const std::string& text) override { inner->title(text); }
  void hidemouse() override { inner->hidemouse(); }
  void present(int sync) override { inner->present(sync); }
  void pump() override { inner->pump(); }
  void clear() override { inner->clear(); }
  void drawimage(const platform::drawstate& state, platform::image& pic, float x, float y) override {
    inner->drawimage(state, pic, x, y);
  }
  void drawline(const platform::drawstate& state, float x1, float y1, float x2, float y2) override {
    inner->drawline(state, x1, y1, x2, y2);
  }
  void drawrect(const platform::drawstate& state, float x, float y, float w, float h) override {
    inner->drawrect(state, x, y, w, h);
  }
  void drawtext(const platform::drawstate& state, platform::font& f, const std::string& text,
                float x, float y) override {
    inner->drawtext(state, f, text, x, y);
  }
  void loaded(const std::string& path) override { inner->loaded(path); }
  int millisecs() override { return inner->millisecs(); }
  void delay(int ms) override { inner->delay(ms); }
  // a backend's end never comes back
  [[noreturn]] void end() override {
    inner->end();
    std::abort();
  }

 protected:
  std::unique_ptr<platform::backend> inner;
};
