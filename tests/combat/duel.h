// A game holding two fighters whose balls a test places by hand (every ball
// parked far from the other fighter until moved), the ring of 100 bursts of
// a round, synthetic effect sounds the mixer can tell apart, and the
// headless backend for the clock and the recorded frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "combat/dotburst.h"
#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "platform/mixer.h"
#include "shell/game.h"

// The levels of the two synthetic effect sounds at full volume.
constexpr int blowlevel = 1000;
constexpr int blocklevel = 300;

class duel : public ::testing::Test {
 protected:
  duel() : screen(platform::useheadless()) {
    platform::mixer::attachdevice(true);
    g.mode = "1";
    g.ticks = 200;
    g.result = 0;
    g.plasma = 1;
    g.slowmotion = 3;
    g.slowtime = -1.0f;
    g.soundvolume = 10;
    g.blowpower = 5;
    g.blood = 10;
    g.zoom = 1.0f;
    g.zoomx = 0.0f;
    g.zoomy = 0.0f;
    g.blowsound = tone(blowlevel);
    g.blocksound = tone(blocklevel);
    g.sparkimage = picture("spark", 32, 32);
    g.bloodimage = picture("blood", 16, 16);
    for (int i = 1; i <= burstcount; ++i) g.bursts[i] = std::make_unique<dotburst>();
    g.mancount = 0;
    addfighter(1, -5000.0f);
    addfighter(0, 5000.0f);
  }

  // A fighter of size 2.0: balls of mass 4 and radius 8, a head of radius 18.
  man& addfighter(int side, float parkx) {
    const int n = ++g.mancount;
    g.men[n] = std::make_unique<man>();
    man& m = *g.men[n];
    m.number = n;
    m.side = side;
    m.game = &g;
    m.power = 1.0f;
    m.energy = 20.0f;
    m.maxenergy = 20.0f;
    for (int i = 1; i <= m.nballs; ++i) {
      m.balls[i] = std::make_unique<ball>();
      ball& b = *m.balls[i];
      b.game = &g;
      b.man = &m;
      b.number = i;
      b.mannumber = n;
      b.x = parkx;
      b.y = 100.0f * static_cast<float>(i);
      b.halflength = 8.0f;
      b.mass = 4.0f;
      b.radius = i == headball ? 18.0f : 8.0f;
    }
    return m;
  }

  ball& ballof(int fighter, int number) { return *g.men[fighter]->balls[number]; }

  ball& place(int fighter, int number, float x, float y, float vx = 0.0f, float vy = 0.0f) {
    ball& b = ballof(fighter, number);
    b.x = x;
    b.y = y;
    b.vx = vx;
    b.vy = vy;
    return b;
  }

  void collide(int pa, int qb) { g.collision(ballof(1, pa), ballof(2, qb), *g.men[1], *g.men[2]); }

  // The level the mixer plays now (left channel), after which every channel
  // is forgotten, so each call hears only what was started since the last.
  int heard() {
    std::int16_t out[2] = {0, 0};
    platform::mixer::mix(out, 1);
    platform::mixer::reset();
    platform::mixer::attachdevice(true);
    return out[0];
  }

  static platform::soundref tone(int level) {
    auto s = std::make_shared<platform::sound>();
    s->path = "tone" + std::to_string(level);
    s->samples.assign(2 * platform::mixer::rate, static_cast<std::int16_t>(level));
    return s;
  }

  static platform::picture picture(const std::string& path, int w, int h) {
    auto p = std::make_shared<platform::image>();
    p->path = path;
    p->width = w;
    p->height = h;
    return p;
  }

  platform::headlessbackend& screen;
  game g;
};
