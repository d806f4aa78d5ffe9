// The soak: the whole program under the headless backend for a number of
// round frames (100,000 unless told otherwise), the options of the fight at
// their extremes, the player's fighter on random keys against computer
// fighters, game after game. Every ball is drawn wholly inside the arena;
// after every round frame every ball, burst dot and energy is a finite
// number; resident memory stays flat from the end of the first round on.
//
// A ball is judged where it is drawn, just after the borders of its frame:
// the contacts that follow may push a ball over an edge, and the next
// frame's borders put it back before it is drawn again. How far past an
// edge the contacts pushed a centre is reported.
//
//   soak [round frames]
//
// Prints what it saw and ends with status 0 when every check held.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "combat/dotburst.h"
#include "fighters/man.h"
#include "platform/mixer.h"
#include "shell/helpers.h"
#include "soak/autoplay.h"
#include "support/harness.h"
#include "support/scene.h"

#if defined(__SANITIZE_ADDRESS__)
#define QF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_ASAN 1
#endif
#endif

namespace {

// Growth of resident memory allowed after the first round: the allocator
// may keep a few pages more as rounds free and make their fighters.
constexpr long flatkib = 1024;

long residentkib() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The headless backend, with every picture of a ball or a head checked as
// it is drawn: the ball's disc, of the radius its scale gives, lies inside
// the arena as the camera maps it to the screen.
class watchedbackend : public platform::headlessbackend {
 public:
  void drawimage(const platform::drawstate& state, platform::image& pic, float x, float y) override {
    headlessbackend::drawimage(state, pic, x, y);
    if (g == nullptr || (&pic != g->ballimage.get() && &pic != g->headimage.get())) return;
    ++ballsdrawn;
    // the picture is 300 pixels across the ball's diameter
    const float r = state.scalex * 150.0f;
    const float left = zoomarizex(g->minx, g->zoomx, g->zoom), right = zoomarizex(g->maxx, g->zoomx, g->zoom);
    const float top = zoomarizey(g->miny, g->zoomy, g->zoom), bottom = zoomarizey(g->maxy, g->zoomy, g->zoom);
    constexpr float rounding = 0.05f;  // screen pixels
    if (x - r < left - rounding || x + r > right + rounding || y - r < top - rounding ||
        y + r > bottom + rounding) {
      ++outside;
      if (outside <= 20) {
        std::printf("frame %d: a ball of radius %.2f drawn at (%.2f, %.2f), the arena is x %.2f to %.2f, "
                    "y %.2f to %.2f on the screen\n",
                    frame(), r, x, y, left, right, top, bottom);
      }
    }
  }

  const game* g = nullptr;
  long ballsdrawn = 0;
  long outside = 0;
};

// A fresh headless backend of that kind, installed as useheadless() installs
// its own: keyboard, quit request, drawing state and mixer at their start.
watchedbackend& freshwatched() {
  auto fresh = std::make_unique<watchedbackend>();
  watchedbackend& b = *fresh;
  platform::usebackend(std::move(fresh));
  platform::keyboard::reset();
  platform::resetquit();
  platform::resetdrawing();
  platform::mixer::reset();
  b.pump();
  return b;
}

// The checks after a round frame.
class inspector {
 public:
  explicit inspector(const game& g) : g(g) {}

  void check(long frame) {
    if (!std::isfinite(g.zoom) || !(g.zoom > 0.0f)) fail(frame, "the camera's zoom is " + std::to_string(g.zoom));
    mostfighters = std::max(mostfighters, g.mancount);
    for (int f = 1; f <= g.mancount; ++f) {
      const man& m = *g.men[f];
      if (!std::isfinite(m.energy) || m.energy < 0.0f) fail(frame, "fighter " + std::to_string(f) + " energy");
      for (int i = 1; i <= m.nballs; ++i) {
        const ball& b = *m.balls[i];
        for (float v : {b.x, b.y, b.oldx, b.oldy, b.vx, b.vy}) {
          if (!std::isfinite(v)) {
            fail(frame, "fighter " + std::to_string(f) + " ball " + std::to_string(i) + " holds " +
                            std::to_string(v));
          }
        }
        float beyond = std::max({g.minx - b.x, b.x - g.maxx, g.miny - b.y, b.y - g.maxy});
        overshoot = std::max(overshoot, beyond);
      }
    }
    for (int i = 1; i <= burstcount; ++i) {
      const dotburst* d = g.bursts[i].get();
      if (d == nullptr || d->active != 1) continue;
      for (int k = 1; k <= d->count; ++k) {
        for (float v : {d->x[k], d->y[k], d->vx[k], d->vy[k]}) {
          if (!std::isfinite(v)) fail(frame, "burst " + std::to_string(i) + " dot " + std::to_string(k));
        }
      }
    }
  }

  void fail(long frame, const std::string& what) {
    if (++failures <= 20) std::printf("round frame %ld: %s\n", frame, what.c_str());
  }

  long failures = 0;
  int mostfighters = 0;
  float overshoot = 0.0f;  // the farthest a centre lay past an edge after the contacts

 private:
  const game& g;
};

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 100000;
  if (frames <= 0) {
    std::fprintf(stderr, "usage: soak [round frames]\n");
    return 2;
  }
  harness::gamefolder folder(harness::assets::all);
  folder.write("prefs.qfp", autoplay::extremeprefs());
  watchedbackend& screen = freshwatched();
  auto g = std::make_unique<game>();
  screen.g = g.get();
  autoplay::player player(*g, 20240601);
  player.winafter = 1500;
  inspector look(*g);
  int highestlevel = 0;
  long baseline = 0, highest = 0;
  int lastround = 0;
  screen.onpresent = [&](int) {
    if (!player.step()) return;
    look.check(player.roundframes);
    highestlevel = std::max(highestlevel, g->level);
    // memory from the start of the second round on, and every 1000 frames
    if (player.rounds != lastround || player.roundframes % 1000 == 0) {
      lastround = player.rounds;
      if (player.rounds >= 2) {
        long now = residentkib();
        if (baseline == 0) baseline = now;
        highest = std::max(highest, now);
      }
    }
    if (player.roundframes >= frames) platform::requestquit();
  };
  harness::ending end = harness::runallgame(*g);

  bool ok = look.failures == 0 && screen.outside == 0 && end == harness::ending::ended &&
            player.roundframes >= frames;
  std::printf("soak: %ld round frames in %d rounds, %d games to their game over, up to level %d with %d "
              "fighters; options: speed %d, flexibility %d, blow power %d, gravity %d, AI level %d, blood %d\n",
              player.roundframes, player.rounds, player.gameovers, highestlevel, look.mostfighters, g->playerspeed,
              g->flexibility, g->blowpower, g->gravity, g->ailevel, g->blood);
  std::printf("soak: %ld values not finite; %ld of %ld balls drawn not wholly inside the arena\n", look.failures,
              screen.outside, screen.ballsdrawn);
  std::printf("soak: after the contacts of a frame a centre lay at most %.2f world units past an edge\n",
              std::max(0.0f, look.overshoot));
  if (player.rounds < 2) {
    std::printf("soak: one round only, resident memory not compared\n");
  } else {
    std::printf("soak: resident memory %ld KiB at the start of round 2, at most %ld KiB after (+%ld KiB, "
                "allowed %ld)\n",
                baseline, highest, highest - baseline, flatkib);
#ifdef QF_ASAN
    // the sanitizer holds freed memory in quarantine, so resident memory grows
    std::printf("soak: under AddressSanitizer resident memory is reported, not judged\n");
#else
    if (highest - baseline > flatkib) ok = false;
#endif
  }
  std::printf("soak: %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}
