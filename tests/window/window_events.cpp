// Events of the window: keys by physical place, typed characters, focus,
// closing the window; and the pacing of Flip.
#include <chrono>

#include "platform/platform.h"
#include "platform/sdl/keys.h"
#include "window_support.h"

using namespace platform;

namespace {

class events : public windowtest::fixture {};

// SDL scancodes are USB usage codes: A is 4, 1 is 30, 0 is 39, Return 40.
TEST(keymap, physicalkeysmaptothegamescodes) {
  const int cases[][2] = {
      {4, KEY_A},       {7, KEY_D},         {22, KEY_S},     {26, KEY_W},       {29, 90},
      {30, 49},         {38, 57},           {39, KEY_0},     {40, KEY_ENTER},   {88, KEY_ENTER},
      {41, KEY_ESCAPE}, {42, KEY_BACKSPACE}, {44, KEY_SPACE}, {76, KEY_DELETE},  {79, KEY_RIGHT},
      {80, KEY_LEFT},   {81, KEY_DOWN},     {82, KEY_UP},    {19, KEY_P},       {58, 0},
      {0, 0},           {225, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(keycodeof(c[0]), c[1]) << "scancode " << c[0];
}

TEST(keymap, typedtextgivesonecodeacharacter) {
  EXPECT_EQ(typedcodes("aZ ~"), (std::vector<int>{97, 90, 32, 126}));
  EXPECT_EQ(typedcodes("\xc3\xa9"), std::vector<int>{128});              // é
  EXPECT_EQ(typedcodes("\xe2\x82\xac!"), (std::vector<int>{128, 33}));   // € then !
  EXPECT_EQ(typedcodes("\xf0\x9f\x99\x82"), std::vector<int>{128});      // an emoji
  EXPECT_EQ(typedcodes("\x80q"), (std::vector<int>{128, 113}));          // a stray byte
  EXPECT_EQ(typedcodes("\xc3"), std::vector<int>{128});                  // cut short
  EXPECT_EQ(typedcodes("\t"), std::vector<int>{128});
}

TEST_F(events, keysareheldandpressedoncewhateverthekeyrepeats) {
  sdltest::pushkey(4, true);
  sdltest::pushkey(4, true, true);
  sdltest::pushkey(4, true, true);
  EXPECT_EQ(KeyDown(KEY_A), 1);
  EXPECT_EQ(KeyHit(KEY_A), 1);
  sdltest::pushkey(4, false);
  EXPECT_EQ(KeyDown(KEY_A), 0);
  EXPECT_EQ(KeyHit(KEY_A), 0);
  sdltest::pushkey(82, true);
  sdltest::pushkey(82, false);
  sdltest::pushkey(82, true);
  EXPECT_EQ(KeyHit(KEY_UP), 2);
}

TEST_F(events, typedtextandeditingkeysqueuecharacters) {
  sdltest::pushtext("Ab\xc3\xa9");
  sdltest::pushkey(42, true);        // Backspace types 8
  sdltest::pushkey(42, true, true);  // and again as it repeats
  sdltest::pushkey(42, false);
  const int want[] = {65, 98, 128, 8, 8, 0};
  for (int code : want) EXPECT_EQ(GetChar(), code);
}

TEST_F(events, losingfocusreleaseseverykey) {
  sdltest::pushkey(80, true);
  sdltest::pushkey(26, true);
  EXPECT_EQ(KeyDown(KEY_LEFT), 1);
  EXPECT_EQ(KeyDown(KEY_W), 1);
  sdltest::pushfocuslost();
  EXPECT_EQ(KeyDown(KEY_LEFT), 0);
  EXPECT_EQ(KeyDown(KEY_W), 0);
}

TEST_F(events, closingthewindowasksthegametoquit) {
  EXPECT_FALSE(AppTerminate());
  sdltest::pushwindowclose();
  Flip(1);
  EXPECT_TRUE(AppTerminate());
  resetquit();
}

// Paced presents keep to the hertz given to Graphics: ten of them at 60 Hz
// cannot pass in much under ten sixtieths of a second. A late frame lets the
// next ones catch up by up to a period, and a loaded machine makes frames
// late, so the bound leaves two periods of slack; unpaced presents take a
// few milliseconds.
TEST_F(events, pacedflipskeeptothedisplayshertz) {
  sdltest::unpaced(false);
  Flip(-1);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) Flip(-1);
  auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
  sdltest::unpaced(true);
  EXPECT_GE(elapsed.count(), 8 * 1000.0 / 60.0);
}

TEST_F(events, theclockcountsmillisecondsandsleeps) {
  int before = MilliSecs();
  Delay(30);
  EXPECT_GE(MilliSecs() - before, 29);
}

}  // namespace
