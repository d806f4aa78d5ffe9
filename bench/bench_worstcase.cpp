// The worst case of a round frame: six fighters piled into one another, so
// that nearly every pair of balls of every pair of fighters touches, and
// 100 live bursts of 300 dots. The simulation alone runs on the headless
// backend; with a display (DISPLAY set) the same frame is also drawn
// through the SDL backend, with its GL draw calls counted.
//
// Median times (one command line):
//   build-bench/bench/bench_worstcase --benchmark_filter='simulation$|contactpass$'
//     --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// Instructions under callgrind, over the fixed runs of a new pile each
// (200 worst-case frames, each with the pile put back first; 1000 contact
// passes), one command line each:
//   valgrind --tool=callgrind --callgrind-out-file=worst.out
//     '--toggle-collect=*BM_worstcase_simulation*'
//     build-bench/bench/bench_worstcase --benchmark_filter=BM_worstcase_simulation/fixed
//   valgrind --tool=callgrind --callgrind-out-file=contacts.out
//     '--toggle-collect=game::checkcoll()'
//     build-bench/bench/bench_worstcase --benchmark_filter=BM_contactpass/fixed
//   callgrind_annotate FILE | grep 'PROGRAM TOTALS'
// and divide the totals by 200 and by 1000 (bench/summary.py does this).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "combat/dotburst.h"
#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdlbackend.h"
#include "shell/game.h"
#include "support/scene.h"

namespace {

struct ballstate {
  float x, y, oldx, oldy, vx, vy;
};

// A round of six fighters in contact with every burst of the ring alive;
// restore() puts the balls back where they started and revives the
// bursts, so every frame measured is the worst case again.
class worstcase {
 public:
  explicit worstcase(int livebursts) : live(livebursts) {
    scene::direct(g, maxfighters);
    g.ticks = 200;  // blows count
    g.result = 0;
    g.slowtime = 30.0f;  // slow motion running: contacts do not stop the frame loop
    g.blowsound = platform::LoadSound(QF_GAME_DIR "/sounds/blow.wav", 0);
    g.blocksound = platform::LoadSound(QF_GAME_DIR "/sounds/block.wav", 0);
    for (int i = 1; i <= g.mancount; ++i) {
      man& m = *g.men[i];
      scene::stand(m, (static_cast<float>(i) - 3.5f) * 4.0f, scene::standingy(g, m));
      for (int b = 1; b <= m.nballs; ++b) {
        const ball& p = *m.balls[b];
        start.push_back({p.x, p.y, p.oldx, p.oldy, p.vx, p.vy});
      }
    }
    // the bursts fly from the middle of the pile, where the contacts are
    const ball& chest = *g.men[3]->balls[chestball];
    for (int i = 1; i <= burstcount; ++i) {
      g.bursts[i] = std::make_unique<dotburst>();
      if (i <= live) {
        g.bursts[i]->init(chest.x, chest.y, 0.0f, -1.0f, maxdots, i % 2, 3.0f, &g, 0, 100);
      }
    }
  }

  void restore() {
    std::size_t k = 0;
    for (int i = 1; i <= g.mancount; ++i) {
      man& m = *g.men[i];
      m.energy = m.maxenergy;
      for (int b = 1; b <= m.nballs; ++b) {
        ball& p = *m.balls[b];
        const ballstate& s = start[k++];
        p.x = s.x;
        p.y = s.y;
        p.oldx = s.oldx;
        p.oldy = s.oldy;
        p.vx = s.vx;
        p.vy = s.vy;
      }
    }
    for (int i = 1; i <= live; ++i) {
      g.bursts[i]->active = 1;
      g.bursts[i]->life = 1.0f;
    }
  }

  // The combat share of a frame: hit glow and bleeding, the bursts' update
  // and the contacts.
  void combat() {
    for (int i = 1; i <= g.mancount; ++i) g.men[i]->decreasered();
    for (int i = 1; i <= burstcount; ++i) {
      if (g.bursts[i]->active == 1) g.bursts[i]->update();
    }
    g.checkcoll();
  }

  // A round frame's whole simulation: the fighters' motion and control,
  // then the combat share.
  void simulate() {
    scene::simulate(g);
    combat();
    g.varycolor();
  }

  // A round frame drawn as the round loop draws it.
  void drawframe() {
    g.makezoom();
    g.dobackground3();
    g.doscritta();
    scene::simulate(g);
    for (int i = 1; i <= g.mancount; ++i) {
      g.men[i]->drawplayer(1.0f, g.zoom);
      g.men[i]->decreasered();
    }
    g.handledotbursts(g.zoom);
    g.varycolor();
    g.checkcoll();
    g.countfps();
    platform::Flip(1);
  }

  game g;

 private:
  int live;
  std::vector<ballstate> start;
};

void settarget(benchmark::State& state, const char* ms) {
  state.SetLabel(std::string("target <= ") + ms + " ms");
}

void BM_worstcase_simulation(benchmark::State& state) {
  platform::useheadless();
  worstcase w(burstcount);
  for (auto _ : state) {
    w.restore();
    w.simulate();
    benchmark::ClobberMemory();
  }
  // 3 % of the frame budget of 1000/63 ms
  settarget(state, "0.48");
}
BENCHMARK(BM_worstcase_simulation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_worstcase_simulation)
    ->Name("BM_worstcase_simulation/fixed")
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void BM_worstcase_combat_only(benchmark::State& state) {
  platform::useheadless();
  worstcase w(burstcount);
  for (auto _ : state) {
    w.restore();
    w.combat();
    benchmark::ClobberMemory();
  }
  state.SetLabel("contacts, bursts, bleeding");
}
BENCHMARK(BM_worstcase_combat_only)->Unit(benchmark::kMillisecond);

// The contact pass alone (game.checkcoll) on the pile of six fighters.
void BM_contactpass(benchmark::State& state) {
  platform::useheadless();
  worstcase w(0);
  for (auto _ : state) {
    w.restore();
    w.g.checkcoll();
    benchmark::ClobberMemory();
  }
  state.SetLabel("six fighters in contact");
}
BENCHMARK(BM_contactpass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_contactpass)->Name("BM_contactpass/fixed")->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The game's pictures go into the atlas when the display opens, so they
// load first, as at start-up.
void openwindow(game& g) {
  platform::usebackend(platform::makesdlbackend());
  platform::AutoImageFlags(7);
  g.quadimage = platform::LoadImage(QF_GAME_DIR "/images/quad280.png", -1);
  platform::MidHandleImage(g.quadimage);
  g.ballimage = platform::LoadImage(QF_GAME_DIR "/images/ballimage280.png", -1);
  platform::MidHandleImage(g.ballimage);
  g.headimage = platform::LoadImage(QF_GAME_DIR "/images/headimage.png", -1);
  platform::MidHandleImage(g.headimage);
  g.sparkimage = platform::LoadImage(QF_GAME_DIR "/images/spark.png", -1);
  g.bloodimage = platform::LoadImage(QF_GAME_DIR "/images/bloodimage.png", -1);
  platform::MidHandleImage(g.bloodimage);
  g.walls[g.wall] = platform::LoadImage(QF_GAME_DIR "/images/walls/1.jpg", -1);
  platform::Graphics(1024, 768, 0, 60, 0);
  platform::SetImageFont(platform::LoadImageFont(QF_GAME_DIR "/images/font.ttf", 200, 4));
  platform::SetBlend(platform::ALPHABLEND);
  platform::sdltest::unpaced(true);
}

// Drawn through the SDL backend: live bursts of 300 dots each.
void BM_worstcase_drawn(benchmark::State& state) {
  const int live = static_cast<int>(state.range(0));
  platform::useheadless();
  worstcase w(live);
  w.g.wall = 1;
  openwindow(w.g);
  int calls = 0;
  for (auto _ : state) {
    w.restore();
    w.drawframe();
    platform::sdltest::finish();
    calls = platform::lastframedrawcalls();
  }
  state.counters["drawcalls"] = calls;
  state.counters["dots"] = live * maxdots;
  state.counters["zoom"] = w.g.zoom;
  settarget(state, live == burstcount ? "40" : "8");
  platform::useheadless();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") != nullptr) {
    // all 100 bursts alive (30,000 dots), and a fight frame of 3,000 dots
    benchmark::RegisterBenchmark("BM_worstcase_drawn", BM_worstcase_drawn)
        ->Arg(burstcount)
        ->Arg(10)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
