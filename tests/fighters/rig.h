// The fixture of the fighter tests: the headless backend, a game with the
// default options and fighters standing in their rest shape, recognisable
// pictures, and the keyboard and records at hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fighters/man.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/scene.h"

class rig : public ::testing::Test {
 protected:
  rig() : screen(platform::useheadless()) {
    scene::direct(g, 2);
    g.ballimage = picture("ball", 300, 300);
    g.headimage = picture("head", 300, 300);
    g.quadimage = picture("quad", 280, 70);
  }

  man& fighter(int n) { return *g.men[n]; }
  ball& ballof(int n, int number) { return *g.men[n]->balls[number]; }

  // The draws made by the code, recorded as one frame.
  std::vector<platform::drawrecord> drawn(const std::function<void()>& draw) {
    const int frame = screen.frame();
    screen.record(frame, frame);
    draw();
    platform::Flip(1);
    const platform::framerecord* f = screen.findframe(frame);
    return f ? f->draws : std::vector<platform::drawrecord>{};
  }

  static platform::picture picture(const std::string& path, int w, int h) {
    auto p = std::make_shared<platform::image>();
    p->path = path;
    p->width = w;
    p->height = h;
    p->handlex = w / 2.0f;
    p->handley = h / 2.0f;
    return p;
  }

  platform::headlessbackend& screen;
  game g;
};
