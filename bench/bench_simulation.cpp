// The simulation of one round frame with six living fighters (level 8 of
// 2coop: two players and four computer fighters of size 2.0): old
// positions, the players' keys and the computer opponents, then gravity,
// movement, the solver, velocities and borders of every fighter. Nothing is
// drawn; the headless backend records nothing. Target: 3 % of the frame
// budget of 1000/63 ms, that is 480 microseconds.
//
// Median time per frame (one command line):
//   build-bench/bench/bench_simulation --benchmark_filter=simulationframe$
//     --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// Instructions per frame, under callgrind, counting only inside the frame
// over the fixed run (120 frames to settle, then 1000 measured ones), one
// command line:
//   valgrind --tool=callgrind --callgrind-out-file=sim.out
//     --toggle-collect='scene::simulate(game&)'
//     build-bench/bench/bench_simulation --benchmark_filter=simulationframe/fixed
//   callgrind_annotate sim.out | grep 'PROGRAM TOTALS'
// and divide the total by 1120.
//
// With the SDL backend built in and a display (under Xvfb with Mesa's
// software OpenGL), the same frame drawn as a round draws it: the arena
// background and the six fighters, no bursts, presented and finished by GL.
// Counters: median_ms (target 6) and drawcalls, the GL draw calls of the
// frame (target 16).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "support/scene.h"

#ifdef QF_WINDOW
#include "platform/sdl/sdlbackend.h"
#endif

namespace {

constexpr double targetmicroseconds = 1000.0 / 63.0 * 0.03 * 1000.0;
constexpr int fixedframes = 1000;

void simulationframe(benchmark::State& state) {
  platform::useheadless();
  game g;
  scene::round(g, "2coop", 8);
  // past the first frames, in which the fighters fall into shape
  for (int frame = 0; frame < 120; frame++) scene::simulate(g);
  for (auto _ : state) {
    scene::simulate(g);
    benchmark::ClobberMemory();
  }
  int living = 0;
  for (int f = 1; f <= g.mancount; f++) living += g.men[f]->dead == 0;
  state.counters["fighters"] = living;
  state.counters["target_us"] = targetmicroseconds;
}

#ifdef QF_WINDOW

constexpr double targetdrawnms = 6.0;
constexpr int targetdrawcalls = 16;

// The pictures a round draws, loaded as start-up loads them.
void loadpictures(game& g) {
  using namespace platform;
  const std::string images = std::string(QF_GAME_DIR) + "/images/";
  AutoImageFlags(7);
  g.quadimage = LoadImage(images + "quad280.png", -1);
  MidHandleImage(g.quadimage);
  g.ballimage = LoadImage(images + "ballimage280.png", -1);
  MidHandleImage(g.ballimage);
  g.headimage = LoadImage(images + "headimage.png", -1);
  MidHandleImage(g.headimage);
  for (int n = 0; n <= 9; n++) g.walls[n] = LoadImage(images + "walls/" + String(n) + ".jpg", -1);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void drawnframe(benchmark::State& state) {
  using namespace platform;
  usebackend(makesdlbackend());
  game g;
  loadpictures(g);
  Graphics(1024, 768, 0, 60, 0);
  sdltest::unpaced(true);
  SetBlend(ALPHABLEND);
  scene::round(g, "2coop", 8);
  for (int frame = 0; frame < 120; frame++) scene::simulate(g);
  g.ticks = 120;  // faded in
  // one frame first, so every picture is in its texture
  scene::drawnframe(g);
  Flip(1);
  sdltest::finish();
  std::vector<double> frames;
  int calls = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto start = clock::now();
    scene::drawnframe(g);
    Flip(1);
    sdltest::finish();
    frames.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
    calls = std::max(calls, lastframedrawcalls());
  }
  state.counters["median_ms"] = median(frames);
  state.counters["drawcalls"] = calls;
  state.counters["target_ms"] = targetdrawnms;
  state.counters["target_calls"] = targetdrawcalls;
}

#endif

}  // namespace

BENCHMARK(simulationframe)->Unit(benchmark::kMicrosecond);
BENCHMARK(simulationframe)->Name("simulationframe/fixed")->Iterations(fixedframes)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
#ifdef QF_WINDOW
  // the drawn frame needs a display; without one only the simulation runs
  if (std::getenv("DISPLAY") != nullptr) {
    benchmark::RegisterBenchmark("drawnframe", drawnframe)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
  }
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
