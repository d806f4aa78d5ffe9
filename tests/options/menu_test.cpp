// The options menu under the headless backend: keys scripted by frame, the
// values it leaves, the file it writes and what it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fighters/ball.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

// Frame f of the menu polls Left, Right, Up and Down scripted up to frame
// f; its leaving test sees the keys of frame f + 1.
class optionsmenu : public ::testing::Test {
 protected:
  harness::gamefolder folder;
  headlessbackend* b = nullptr;
  game g;

  void SetUp() override {
    b = &harness::fresh();
    g.startup();
  }

  // Runs the menu; false when the program ended inside it.
  bool run() {
    try {
      g.options();
    } catch (const end_program&) {
      return false;
    }
    return true;
  }

  std::string line(int n) {
    std::string bytes = folder.read("prefs.qfp");
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = bytes.find("\r\n", at) + 2;
    return bytes.substr(at, bytes.find("\r\n", at) - at);
  }
};

TEST_F(optionsmenu, LeftAndRightChangeTheSelectedRowByOneWithinItsRange) {
  struct row {
    std::vector<std::pair<int, int>> keys;  // frame, key pressed that frame
    int game::*field;
    int start;
    int expected;
  };
  const std::vector<row> rows = {
      {{{1, KEY_RIGHT}, {2, KEY_RIGHT}}, &game::gravity, 1, 3},
      {{{1, KEY_LEFT}, {2, KEY_LEFT}}, &game::gravity, 1, 0},
      // both in one frame cancel
      {{{1, KEY_LEFT}, {1, KEY_RIGHT}}, &game::gravity, 4, 4},
      // several presses in one frame are one step
      {{{1, KEY_RIGHT}, {1, KEY_RIGHT}, {1, KEY_RIGHT}}, &game::gravity, 4, 5},
      {{{1, KEY_RIGHT}}, &game::gravity, 10, 10},
      // PLAYERS SPEED stays at 1 under Left
      {{{1, KEY_DOWN}, {2, KEY_LEFT}}, &game::playerspeed, 1, 1},
      // BLOOD stays at 30 under Right
      {{{1, KEY_UP}, {2, KEY_UP}, {3, KEY_UP}, {4, KEY_UP}, {5, KEY_UP}, {6, KEY_UP}, {7, KEY_RIGHT}},
       &game::blood, 30, 30},
      {{{1, KEY_UP}, {2, KEY_UP}, {3, KEY_UP}, {4, KEY_UP}, {5, KEY_UP}, {6, KEY_UP}, {7, KEY_LEFT}},
       &game::blood, 30, 29},
      // PLASMA EFFECTS only 0 or 1
      {{{1, KEY_UP}, {2, KEY_UP}, {3, KEY_UP}, {4, KEY_UP}, {5, KEY_UP}, {6, KEY_RIGHT}, {7, KEY_RIGHT}},
       &game::plasma, 0, 1},
      // Right with Down in one frame changes the row the frame began on
      {{{1, KEY_RIGHT}, {1, KEY_DOWN}}, &game::gravity, 1, 2},
      {{{1, KEY_RIGHT}, {1, KEY_DOWN}}, &game::playerspeed, 4, 4},
  };
  for (const row& r : rows) {
    b = &harness::fresh();
    g.*r.field = r.start;
    int lastframe = 0;
    for (auto [frame, key] : r.keys) {
      b->keydown(frame, key);
      b->keyup(frame + 1, key);
      lastframe = std::max(lastframe, frame);
    }
    b->tap(lastframe + 2, KEY_ESCAPE);
    ASSERT_TRUE(run());
    EXPECT_EQ(g.*r.field, r.expected) << "from " << r.start;
  }
}

TEST_F(optionsmenu, LeavingWritesTheFileOnEnterSpaceOrEscape) {
  for (int key : {KEY_ENTER, KEY_SPACE, KEY_ESCAPE}) {
    b = &harness::fresh();
    g.gravity = 1;
    b->tap(1, KEY_RIGHT);
    b->tap(3, key);
    ASSERT_TRUE(run());
    EXPECT_EQ(b->frame(), 3) << key;
    EXPECT_EQ(line(12), "2") << key;
  }
}

TEST_F(optionsmenu, ThePressThatOpenedItDoesNotLeave) {
  keyboard::press(KEY_ENTER);
  b->tap(5, KEY_ESCAPE);
  ASSERT_TRUE(run());
  EXPECT_EQ(b->frame(), 5);
}

TEST_F(optionsmenu, ResetOptionsRestoresTheDefaultsKeepsPrefs2AndStaysOpen) {
  for (int key : {KEY_ENTER, KEY_SPACE}) {
    b = &harness::fresh();
    g.prefs2 = 77;
    g.prefsflag = 7;
    g.prefs5 = 5;
    g.fullscreen = 1;
    g.blood = 20;
    g.ailevel = 9;
    // Up from GRAVITY selects RESET OPTIONS
    b->tap(1, KEY_UP);
    b->hold(3, 5, key);
    b->tap(9, KEY_ESCAPE);
    ASSERT_TRUE(run());
    EXPECT_EQ(b->frame(), 9);
    EXPECT_EQ(g.prefs2, 77);
    EXPECT_EQ(g.prefsflag, 1);
    EXPECT_EQ(g.prefs5, 1);
    EXPECT_EQ(g.fullscreen, 0);
    EXPECT_EQ(g.blood, 10);
    EXPECT_EQ(g.ailevel, 1);
    EXPECT_EQ(folder.read("prefs.qfp"), "1\r\n77\r\n4\r\n5\r\n1\r\n5\r\n1\r\n3\r\n0\r\n6\r\n6\r\n1\r\n1\r\n10\r\n");
  }
}

TEST_F(optionsmenu, APendingLeftOnResetActsOnTheNextRowSelected) {
  g.gravity = 5;
  g.musicvolume = 5;
  b->tap(1, KEY_UP);     // RESET OPTIONS
  b->tap(3, KEY_LEFT);   // not polled there
  b->tap(5, KEY_DOWN);   // GRAVITY again
  b->tap(8, KEY_ESCAPE);
  ASSERT_TRUE(run());
  EXPECT_EQ(g.gravity, 4);
  EXPECT_EQ(g.musicvolume, 5);
}

TEST_F(optionsmenu, UpAndDownWrapOverTwelveRows) {
  g.musicvolume = 5;
  b->tap(1, KEY_UP);    // 12
  b->tap(2, KEY_DOWN);  // 1
  b->tap(3, KEY_UP);    // 12
  b->tap(4, KEY_UP);    // 11: MUSIC VOLUME
  b->tap(5, KEY_RIGHT);
  b->tap(7, KEY_ESCAPE);
  ASSERT_TRUE(run());
  EXPECT_EQ(g.musicvolume, 6);
}

TEST_F(optionsmenu, HoldsPrefs5InEveryFrame) {
  g.prefs5 = 12;
  b->tap(2, KEY_ESCAPE);
  ASSERT_TRUE(run());
  EXPECT_EQ(g.prefs5, 7);
}

TEST_F(optionsmenu, TheQuitRequestEndsWithoutWriting) {
  std::string before = folder.read("prefs.qfp");
  ASSERT_FALSE(before.empty());
  b->tap(1, KEY_RIGHT);
  b->quit(3);
  EXPECT_FALSE(run());
  EXPECT_EQ(g.gravity, 2);
  EXPECT_EQ(folder.read("prefs.qfp"), before);
}

TEST_F(optionsmenu, DrawsTheTitleAndTwelveCentredRows) {
  b->record(2, 2);
  colour selected{};
  b->onpresent = [&](int frame) {
    if (frame == 2) selected = {0, g.colors[2][1], g.colors[2][2], g.colors[2][3]};
  };
  b->tap(1, KEY_DOWN);
  b->tap(4, KEY_ESCAPE);
  ASSERT_TRUE(run());
  const framerecord* f = b->findframe(2);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->draws.front().kind, drawrecord::clear);
  auto texts = harness::texts(*f);
  const std::vector<std::string> expected = {
      "QUILLFRAY",        "GRAVITY  1",         "PLAYERS SPEED  4", "FLEXIBILITY  5",
      "BLOWPOWER  5",     "AI LEVEL  1",        "SLOW MOTION  3",   "BLOOD  10",
      "PLASMA EFFECTS  1", "FULLSCREEN  0  [AT RESTART]", "SOUNDS VOLUME  6", "MUSIC VOLUME  6",
      "RESET OPTIONS"};
  ASSERT_EQ(texts.size(), expected.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->string, expected[i]);
  const drawrecord& title = *texts[0];
  EXPECT_EQ(title.y, 20);
  EXPECT_EQ(title.state.scalex, 0.6075f);
  EXPECT_EQ(title.x, (1024 - TextWidth("QUILLFRAY") * 0.6075f) / 2);
  for (int r = 1; r <= 12; ++r) {
    const drawrecord& d = *texts[static_cast<std::size_t>(r)];
    EXPECT_EQ(d.y, 170 + 40 * r);
    EXPECT_EQ(d.state.scalex, 0.1875f);
    EXPECT_EQ(d.x, (1024 - TextWidth(d.string) * 0.1875f) / 2);
    // PLAYERS SPEED is selected in frame 2; the rest are grey
    if (r == 2) {
      EXPECT_EQ(d.state.r, selected[1]);
      EXPECT_EQ(d.state.g, selected[2]);
      EXPECT_EQ(d.state.b, selected[3]);
    } else {
      EXPECT_EQ(d.state.r, 100);
      EXPECT_EQ(d.state.g, 100);
      EXPECT_EQ(d.state.b, 100);
    }
  }
}

}  // namespace
