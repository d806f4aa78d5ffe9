// Drawing a fight frame on the SDL backend (run it under Xvfb with Mesa's
// software OpenGL): the wall in four strips under the mask blend, the grid
// lines, 300 turned and scaled sprites of 20 to 40 pixels, 10 texts, and
// dots of 6 pixels, half blood (alpha blend) and half sparks (additive), as
// bursts of 300: a typical fight of 3,000 dots and the worst case of 30,000.
//
// Counters: median_ms, the median time of a whole frame from the first draw
// until GL has finished presenting it (glFinish); submit_ms, the median CPU
// time of the draws alone; drawcalls, GL draw calls of the frame. Targets:
// at most 16 draw calls, 3,000 dots in 8 ms and 30,000 in 40 ms. The third
// argument draws the dots as quads rather than point sprites, to compare.
// A cleared frame presented alone shows what a present costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdlbackend.h"

using namespace platform;

namespace {

const char* fontpath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A picture painted in memory, flags as loaded by the game (masked,
// filtered, mip-mapped).
template <typename F>
picture paint(int width, int height, F colour) {
  auto pic = std::make_shared<image>();
  pic->width = width;
  pic->height = height;
  pic->flags = 7;
  pic->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) colour(x, y, &pic->rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
  }
  return pic;
}

// A disc of the given colour on transparent black, smooth at its edge.
picture disc(int side, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return paint(side, side, [=](int x, int y, std::uint8_t* p) {
    float dx = x + 0.5f - side / 2.0f, dy = y + 0.5f - side / 2.0f;
    float edge = std::clamp(side / 2.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = static_cast<std::uint8_t>(edge * 255);
  });
}

struct scene {
  picture wall, ball, bar, head, spark, blood;
  imagefont font;
  // dot positions, made once so a frame computes nothing but its draws
  std::vector<float> dotx, doty;
  std::vector<float> spritex, spritey;
};

scene& thescene() {
  static std::unique_ptr<scene> s;
  if (s) return *s;
  s = std::make_unique<scene>();
  usebackend(makesdlbackend());
  s->wall = paint(640, 480, [](int x, int y, std::uint8_t* p) {
    bool brick = (x / 40 + y / 20) % 7 != 0;
    p[0] = static_cast<std::uint8_t>(90 + x % 60);
    p[1] = static_cast<std::uint8_t>(60 + y % 50);
    p[2] = 50;
    p[3] = brick ? 255 : 0;
  });
  s->ball = disc(64, 230, 230, 230);
  s->head = disc(64, 255, 220, 180);
  s->bar = paint(64, 16, [](int, int y, std::uint8_t* p) {
    p[0] = p[1] = p[2] = 200;
    p[3] = y == 0 || y == 15 ? 0 : 255;
  });
  s->spark = disc(6, 255, 255, 160);
  s->blood = disc(8, 200, 0, 0);
  MidHandleImage(s->ball);
  MidHandleImage(s->head);
  MidHandleImage(s->bar);
  MidHandleImage(s->blood);
  Graphics(1024, 768, 0, 60, 0);
  sdltest::unpaced(true);
  s->font = LoadImageFont(fontpath, 200, 4);
  SetImageFont(s->font);
  // bursts of 300 dots thrown out from 100 points in the arena
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int burst = 0; burst < 100; ++burst) {
    float cx = 100 + next() * 824, cy = 100 + next() * 568;
    for (int i = 0; i < 300; ++i) {
      float angle = next() * 6.2831853f, reach = next() * 90;
      s->dotx.push_back(cx + std::cos(angle) * reach);
      s->doty.push_back(cy + std::sin(angle) * reach);
    }
  }
  for (int i = 0; i < 300; ++i) {
    s->spritex.push_back(80 + next() * 864);
    s->spritey.push_back(80 + next() * 608);
  }
  return *s;
}

// The tiles of one strip of the wall, cut by the viewport as the arena does.
void wallstrip(const scene& s, int x, int y, int w, int h) {
  SetViewport(x, y, w, h);
  SetScale(0.5f, 0.5f);
  for (int i = 0; i < 10; ++i) DrawImage(s.wall, x + (i % 4) * 320.0f, y + (i / 4) * 240.0f);
  SetViewport(0, 0, 1024, 768);
}

void drawframe(const scene& s, int dots) {
  Cls();
  SetBlend(MASKBLEND);
  SetColor(112, 112, 112);
  wallstrip(s, 0, 600, 1024, 168);
  wallstrip(s, 900, 0, 124, 768);
  wallstrip(s, 0, 0, 1024, 40);
  wallstrip(s, 0, 0, 60, 768);
  SetScale(1, 1);
  for (int i = 0; i < 40; ++i) {
    SetColor(30 + i * 4, 60, 90);
    if (i < 20) {
      DrawLine(60, 40 + i * 28.0f, 900, 40 + i * 28.0f);
    } else {
      DrawLine(60 + (i - 20) * 42.0f, 40, 60 + (i - 20) * 42.0f, 600);
    }
  }
  // the fighters: bar, ball, bar, ball ... and a head now and then
  SetBlend(ALPHABLEND);
  SetColor(255, 255, 255);
  for (int i = 0; i < 300; ++i) {
    float size = 20.0f + static_cast<float>(i % 21);
    SetRotation(static_cast<float>(i * 37 % 360));
    const picture& pic = i % 12 == 11 ? s.head : i % 2 ? s.ball : s.bar;
    SetScale(size / 64.0f, i % 2 ? size / 64.0f : size / 160.0f);
    DrawImage(pic, s.spritex[i], s.spritey[i]);
  }
  SetRotation(0);
  for (int i = 0; i < 10; ++i) {
    SetColor(255, 200 - i * 10, 80);
    float scale = 0.1f + 0.02f * i;
    SetScale(scale, scale);
    DrawText("COMBO 12", 120, 60.0f + i * 60.0f);
  }
  // blood bursts first, sparks on top, each burst setting its own blend
  int bursts = dots / 300;
  for (int burst = 0; burst < bursts; ++burst) {
    bool sparks = burst >= bursts / 2;
    SetBlend(sparks ? ADDITIVEBLEND : ALPHABLEND);
    SetColor(sparks ? 255 : 200, sparks ? 220 : 0, sparks ? 120 : 0);
    SetAlpha(0.4f + 0.05f * (burst % 10));
    SetScale(sparks ? 1.0f : 0.75f, sparks ? 1.0f : 0.75f);
    const picture& dot = sparks ? s.spark : s.blood;
    for (int i = burst * 300; i < burst * 300 + 300; ++i) DrawImage(dot, s.dotx[i], s.doty[i]);
    SetAlpha(1);
    SetBlend(ALPHABLEND);
  }
  SetScale(1, 1);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void renderframe(benchmark::State& state) {
  scene& s = thescene();
  int dots = static_cast<int>(state.range(0));
  sdltest::usepoints(state.range(1) != 0);
  // a frame first, so the pictures and the font are in their textures
  drawframe(s, dots);
  Flip(1);
  sdltest::finish();
  std::vector<double> frames, submits;
  int calls = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto start = clock::now();
    drawframe(s, dots);
    auto submitted = clock::now();
    Flip(1);
    sdltest::finish();
    auto done = clock::now();
    frames.push_back(std::chrono::duration<double, std::milli>(done - start).count());
    submits.push_back(std::chrono::duration<double, std::milli>(submitted - start).count());
    calls = std::max(calls, lastframedrawcalls());
  }
  sdltest::usepoints(true);
  state.counters["median_ms"] = median(frames);
  state.counters["submit_ms"] = median(submits);
  state.counters["drawcalls"] = calls;
  state.counters["dots"] = dots;
  state.SetLabel(state.range(1) ? "point sprites" : "dots as quads");
}

// A cleared frame presented: what putting a picture on the window costs
// beside the swap itself (counter median_ms).
void clearedframe(benchmark::State& state) {
  thescene();
  Cls();
  Flip(1);
  sdltest::finish();
  std::vector<double> frames;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto start = clock::now();
    Cls();
    Flip(1);
    sdltest::finish();
    frames.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
  }
  state.counters["median_ms"] = median(frames);
}

BENCHMARK(clearedframe)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

BENCHMARK(renderframe)
    ->ArgNames({"dots", "points"})
    ->Args({3000, 1})
    ->Args({30000, 1})
    ->Args({30000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
