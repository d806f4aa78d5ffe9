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
#include <benchmark/benchmark.h>

#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/scene.h"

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

}  // namespace

BENCHMARK(simulationframe)->Unit(benchmark::kMicrosecond);
BENCHMARK(simulationframe)->Name("simulationframe/fixed")->Iterations(fixedframes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
