// A player at the keyboard for whole-program runs under the headless
// backend, shared by the soak and the determinism test: Enter through the
// menus into rounds of type 1, random arrow keys in a round, Enter through
// the result screens, a name typed on the game-over screen. Its keys come
// from a generator of its own, so the game's random numbers are drawn just
// as in a game played by hand.
//
//   autoplay::player p(*g, 7);
//   screen.onpresent = [&](int) { if (p.step()) check(*g); };
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "shell/game.h"

namespace autoplay {

// xorshift64*: a small generator of the driver's own.
class dice {
 public:
  explicit dice(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  }
  // True once in n throws.
  bool oneinn(unsigned n) { return next() % n == 0; }

 private:
  std::uint64_t state;
};

// "prefs.qfp" with every option of the fight at its extreme: players speed
// 10, flexibility 1, blow power 10, gravity 10, AI level 10, blood 30; the
// others at their defaults.
inline std::string extremeprefs() {
  // in the order of the file's lines: flag, reserved, speed, flexibility,
  // prefs5, blow power, plasma, slow motion, full screen, sound and music
  // volume, gravity, AI level, blood
  const int lines[14] = {1, 0, 10, 1, 1, 10, 1, 3, 0, 6, 6, 10, 10, 30};
  std::string text;
  for (int value : lines) text += std::to_string(value) + "\r\n";
  return text;
}

// Acts between two frames, from headlessbackend::onpresent: what it presses
// or releases holds in the next frame.
class player {
 public:
  player(game& g, std::uint64_t seed) : g(g), keys(seed), lastticks(g.ticks) {}

  // The name typed on the game-over screen.
  std::string name = "SOAK 1";

  // A round still undecided after this many of its frames is won with the
  // hidden key pair 7+3, so games climb to levels with more fighters; 0
  // never does.
  int winafter = 0;

  // Whether the frame just presented was a frame of a round.
  bool step() {
    for (int key : tapped) platform::keyboard::release(key);
    tapped.clear();
    ++pacing;
    bool inround = g.ticks != lastticks;
    if (inround && (!wasinround || g.ticks < lastticks)) {
      ++rounds;
      roundframe = 0;
      named = false;
    }
    lastticks = g.ticks;
    wasinround = inround;
    if (!inround) {
      menus();
      return false;
    }
    ++roundframes;
    ++roundframe;
    if (g.state == "game") {
      fight();
    } else {
      results();
    }
    return true;
  }

  long roundframes = 0;  // frames of rounds seen so far
  int rounds = 0;        // rounds begun
  int gameovers = 0;     // games that reached the game-over screen

 private:
  static constexpr int arrows[4] = {platform::KEY_LEFT, platform::KEY_UP, platform::KEY_RIGHT,
                                    platform::KEY_DOWN};
  static constexpr int key7 = platform::KEY_0 + 7;
  static constexpr int key3 = platform::KEY_0 + 3;

  // Each arrow key changes between held and free once in six frames.
  void fight() {
    for (int key : arrows) {
      if (!keys.oneinn(6)) continue;
      if (platform::KeyDown(key)) {
        platform::keyboard::release(key);
      } else {
        platform::keyboard::press(key);
      }
    }
    if (winafter > 0 && roundframe >= winafter && !platform::KeyDown(key7)) {
      platform::keyboard::press(key7);
      platform::keyboard::press(key3);
    }
  }

  // The result, the tally, game over and the table: Enter now and then,
  // and on game over a name typed first.
  void results() {
    letgo();
    // the game-over screen forgets what was typed in its first frames
    if (g.state == "game over" && !named) {
      if (g.ticks - g.statetime < 5) return;
      for (char c : name) platform::keyboard::type(c);
      named = true;
      ++gameovers;
      pacing = 0;
    }
    if (pacing >= 40) tap(platform::KEY_ENTER);
  }

  // Every menu's first item: the start screen's PLAY, then 1 PLAYER.
  void menus() {
    letgo();
    if (pacing >= 10) tap(platform::KEY_ENTER);
  }

  void letgo() {
    for (int key : arrows) platform::keyboard::release(key);
    platform::keyboard::release(key7);
    platform::keyboard::release(key3);
  }

  void tap(int key) {
    platform::keyboard::press(key);
    tapped.push_back(key);
    pacing = 0;
  }

  game& g;
  dice keys;
  int lastticks;
  bool wasinround = false;
  int roundframe = 0;
  bool named = false;
  int pacing = 0;  // frames since the last Enter
  std::vector<int> tapped;
};

}  // namespace autoplay
