// The shared keyboard: held keys, counted presses, the typed-character queue
// and FlushKeys, fed with raw events as a backend reports them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

using namespace platform;

namespace {

class keyboardtest : public ::testing::Test {
 protected:
  void SetUp() override { useheadless(); }
};

struct hitcase {
  const char* name;
  std::vector<int> events;  // +1 press, -1 release
  int down;                 // KeyDown afterwards
  int hits;                 // the first KeyHit afterwards
};

TEST_F(keyboardtest, KeyHitCountsPressesSinceTheLastKeyHitThenStartsAgain) {
  const hitcase cases[] = {
      {"nothing", {}, 0, 0},
      {"one tap", {+1, -1}, 0, 1},
      {"held", {+1}, 1, 1},
      {"three taps", {+1, -1, +1, -1, +1, -1}, 0, 3},
      {"two taps, still held", {+1, -1, +1}, 1, 2},
      {"a release alone", {-1}, 0, 0},
  };
  for (const hitcase& c : cases) {
    keyboard::reset();
    for (int e : c.events) e > 0 ? keyboard::press(KEY_A) : keyboard::release(KEY_A);
    EXPECT_EQ(KeyDown(KEY_A), c.down) << c.name;
    EXPECT_EQ(KeyHit(KEY_A), c.hits) << c.name;
    EXPECT_EQ(KeyHit(KEY_A), 0) << c.name << ": KeyHit starts again from 0";
    EXPECT_EQ(KeyDown(KEY_A), c.down) << c.name << ": KeyHit leaves the held state";
  }
}

TEST_F(keyboardtest, KeyDownConsumesNothingAndKeysCountApart) {
  keyboard::press(KEY_UP);
  keyboard::press(KEY_W);
  keyboard::release(KEY_W);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(KeyDown(KEY_UP), 1);
  EXPECT_EQ(KeyDown(KEY_W), 0);
  EXPECT_EQ(KeyHit(KEY_UP), 1);
  EXPECT_EQ(KeyHit(KEY_W), 1);
  EXPECT_EQ(KeyHit(KEY_DOWN), 0);
}

TEST_F(keyboardtest, FocusLossReleasesHeldKeysButKeepsPresses) {
  keyboard::press(KEY_LEFT);
  keyboard::press(KEY_SPACE);
  keyboard::type('x');
  keyboard::releaseall();
  EXPECT_EQ(KeyDown(KEY_LEFT), 0);
  EXPECT_EQ(KeyDown(KEY_SPACE), 0);
  EXPECT_EQ(KeyHit(KEY_LEFT), 1);
  EXPECT_EQ(GetChar(), 'x');
}

TEST_F(keyboardtest, FlushKeysForgetsPressesHeldKeysAndTypedCharacters) {
  keyboard::press(KEY_ENTER);
  keyboard::press(KEY_ESCAPE);
  keyboard::release(KEY_ESCAPE);
  keyboard::type('a');
  FlushKeys();
  EXPECT_EQ(KeyDown(KEY_ENTER), 0);
  EXPECT_EQ(KeyHit(KEY_ENTER), 0);
  EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);
  EXPECT_EQ(GetChar(), 0);
  // keys pressed after the flush count again
  keyboard::press(KEY_ENTER);
  EXPECT_EQ(KeyHit(KEY_ENTER), 1);
}

TEST_F(keyboardtest, TypedCharactersComeOutInOrderWithBackspaceEnterAndDeleteQueuedByTheirPress) {
  keyboard::type('h');
  keyboard::press(KEY_BACKSPACE);  // queues 8
  keyboard::press(KEY_A);          // a press of a letter queues nothing: its text comes typed
  keyboard::type('A');
  keyboard::press(KEY_DELETE);  // queues 127
  keyboard::type(200);          // a character beyond ASCII keeps its code
  keyboard::press(KEY_ENTER);   // queues 13
  keyboard::type(0);            // 0 would read as an empty queue: not queued
  const int expected[] = {'h', KEY_BACKSPACE, 'A', KEY_DELETE, 200, KEY_ENTER, 0, 0};
  for (int code : expected) EXPECT_EQ(GetChar(), code);
  // reading characters consumes no presses
  EXPECT_EQ(KeyHit(KEY_BACKSPACE), 1);
  EXPECT_EQ(KeyHit(KEY_ENTER), 1);
}

TEST_F(keyboardtest, AFullQueueKeepsTheOldestCharacters) {
  for (int i = 0; i < 5000; ++i) keyboard::type(32 + i % 90);
  int count = 0;
  for (int code = GetChar(); code != 0; code = GetChar()) {
    EXPECT_EQ(code, 32 + count % 90);
    ++count;
  }
  EXPECT_EQ(count, 1024);
  // the queue works on after it was full
  keyboard::type('z');
  EXPECT_EQ(GetChar(), 'z');
}

TEST_F(keyboardtest, CodesOutsideTheKeyboardAreHarmless) {
  for (int code : {-1, 256, 100000}) {
    keyboard::press(code);
    keyboard::release(code);
    EXPECT_EQ(KeyDown(code), 0);
    EXPECT_EQ(KeyHit(code), 0);
  }
  keyboard::press(255);
  EXPECT_EQ(KeyDown(255), 1);
  keyboard::press(0);
  EXPECT_EQ(KeyHit(0), 1);
}

}  // namespace
