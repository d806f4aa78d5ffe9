// The keyboard: backends report raw key events here, and the game's queries
// read what they mean: keys held, presses counted since the last KeyHit of
// a key, and the queue of typed characters.
#include <array>

#include "platform/backend.h"

namespace platform {

namespace {

constexpr int keycount = 256;
// Typed characters waiting for GetChar; a player cannot type this many
// between two frames, so a full queue drops what comes after.
constexpr int queuesize = 1024;

struct keyboardstate {
  std::array<bool, keycount> held{};
  std::array<int, keycount> hits{};
  std::array<int, queuesize> typed{};
  int first = 0;  // the oldest typed character
  int count = 0;  // typed characters waiting
};

keyboardstate keys;

bool valid(int code) { return code >= 0 && code < keycount; }

void queue(int code) {
  if (keys.count == queuesize) return;
  keys.typed[static_cast<std::size_t>((keys.first + keys.count) % queuesize)] = code;
  ++keys.count;
}

}  // namespace

namespace keyboard {

// Backspace, Enter and Delete type their own codes too, for the name entry.
void press(int code) {
  if (!valid(code)) return;
  keys.held[static_cast<std::size_t>(code)] = true;
  ++keys.hits[static_cast<std::size_t>(code)];
  if (code == KEY_BACKSPACE || code == KEY_ENTER || code == KEY_DELETE) queue(code);
}

void release(int code) {
  if (!valid(code)) return;
  keys.held[static_cast<std::size_t>(code)] = false;
}

// A code of 0 would read as an empty queue, so it is not queued.
void type(int code) {
  if (code > 0) queue(code);
}

void releaseall() { keys.held.fill(false); }

void reset() { keys = keyboardstate{}; }

}  // namespace keyboard

int KeyDown(int code) {
  currentbackend().pump();
  return valid(code) && keys.held[static_cast<std::size_t>(code)] ? 1 : 0;
}

int KeyHit(int code) {
  currentbackend().pump();
  if (!valid(code)) return 0;
  int presses = keys.hits[static_cast<std::size_t>(code)];
  keys.hits[static_cast<std::size_t>(code)] = 0;
  return presses;
}

int GetChar() {
  currentbackend().pump();
  if (keys.count == 0) return 0;
  int code = keys.typed[static_cast<std::size_t>(keys.first)];
  keys.first = (keys.first + 1) % queuesize;
  --keys.count;
  return code;
}

void FlushKeys() {
  currentbackend().pump();
  keyboard::reset();
}

}  // namespace platform
