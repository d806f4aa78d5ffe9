// The program from its start: the files of a first start, start-up, the
// splash screen's timing on the virtual clock, and the ways it ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

const char* const splashline = "QUILLFRAY 1.0";

// The number of the first frame that shows the start screen's title.
int firststartframe(const headlessbackend& b) {
  for (const auto& f : b.frames()) {
    if (harness::findtext(f, "QUILLFRAY")) return f.frame;
  }
  return -1;
}

TEST(firststart, WritesTheDefaultPreferencesAndScores) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  harness::skipsplash(b);
  b.tap(4, KEY_ESCAPE);
  auto g = std::make_unique<game>();
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  EXPECT_EQ(folder.read("prefs.qfp"), "1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n1\r\n3\r\n0\r\n6\r\n6\r\n1\r\n1\r\n10\r\n");
  std::string scores;
  for (int i = 0; i < 20; ++i) scores += "NOBODY\r\n0\r\n";
  EXPECT_EQ(folder.read("scores.txt"), scores);
}

TEST(startup, LoadsInOrderAndOpensTheDisplayByTheFullscreenOption) {
  for (int full : {0, 1}) {
    harness::gamefolder folder;
    folder.write("prefs.qfp", "1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n1\r\n3\r\n" + std::to_string(full) + "\r\n");
    headlessbackend& b = harness::fresh();
    game g;
    g.startup();
    EXPECT_EQ(b.windowtitle, "Quillfray");
    EXPECT_TRUE(b.opened);
    EXPECT_EQ(b.depth, full == 1 ? 32 : 0);
    EXPECT_EQ(b.mousehidden, full == 1);
    for (const auto& row : g.colorstep) {
      for (float step : row) EXPECT_EQ(step, 2.0f);
    }
    EXPECT_EQ(g.highscores.size(), 20u);
    EXPECT_GE(g.track, 1);
    EXPECT_LE(g.track, 3);
    // nothing is presented before the splash
    EXPECT_EQ(b.frame(), 0);
  }
}

TEST(splash, LastsPast2000MsFromItsFirstFrame) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  b.record(0, 200);
  b.quit(140);
  auto g = std::make_unique<game>();
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  // frame 0 ends at 16 ms; pass k reads the clock at 16 k before its Flip
  // and the splash ends on the first reading more than 2000 ms on
  EXPECT_EQ(firststartframe(b), 128);
  const framerecord* first = b.findframe(0);
  ASSERT_NE(first, nullptr);
  // the first frame draws on the freshly opened display without clearing it
  ASSERT_EQ(first->draws.size(), 2u);
  EXPECT_EQ(first->draws[0].kind, drawrecord::picture);
  EXPECT_EQ(first->draws[0].path, "images/205275.png");
  EXPECT_EQ(first->draws[0].x, 409);
  EXPECT_EQ(first->draws[0].y, 196);
  EXPECT_EQ(first->draws[0].state.scalex, 1.0f);
  EXPECT_EQ(first->sync, -1);
  const drawrecord& line = first->draws[1];
  EXPECT_EQ(line.string, splashline);
  EXPECT_EQ(line.y, 500);
  EXPECT_EQ(line.state.scalex, 0.1875f);
  EXPECT_EQ(line.state.r, 255);
  EXPECT_EQ(line.x, (1024 - TextWidth(splashline) * 2.5f * 0.075f) / 2);
  const framerecord* pass = b.findframe(127);
  ASSERT_NE(pass, nullptr);
  ASSERT_EQ(pass->draws.size(), 3u);
  EXPECT_EQ(pass->draws[0].kind, drawrecord::clear);
  EXPECT_EQ(pass->draws[1].state.scalex, 1.0f);
  EXPECT_EQ(pass->draws[2].string, splashline);
}

TEST(splash, MusicLoadingPast2000MsGivesExactlyOneMorePass) {
  harness::gamefolder folder;
  headlessbackend& b = harness::fresh();
  b.loadcost["music/tt2.ogg"] = 2500;
  b.record(0, 5);
  b.quit(4);
  auto g = std::make_unique<game>();
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  EXPECT_EQ(firststartframe(b), 2);
  EXPECT_NE(harness::findtext(*b.findframe(1), splashline), nullptr);
}

TEST(splash, SpaceEnterOrEscapeHeldFromTheStartGivesOnePass) {
  for (int key : {KEY_SPACE, KEY_ENTER, KEY_ESCAPE}) {
    harness::gamefolder folder;
    headlessbackend& b = harness::fresh();
    b.hold(0, 30, key);
    b.record(0, 20);
    b.quit(20);
    auto g = std::make_unique<game>();
    // Escape held over the splash does not end the program: the start screen
    // drops the press and a held key is no press
    EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
    EXPECT_EQ(b.frame(), 20) << key;
    EXPECT_EQ(firststartframe(b), 2) << key;
  }
}

TEST(ending, QuitOnTheStartScreenReturnsAndTheQuitRequestEnds) {
  {
    harness::gamefolder folder;
    headlessbackend& b = harness::fresh();
    harness::skipsplash(b);
    b.tap(3, KEY_UP);
    b.tap(4, KEY_ENTER);
    auto g = std::make_unique<game>();
    EXPECT_EQ(harness::runallgame(*g), harness::ending::returned);
    EXPECT_EQ(b.frame(), 4);
  }
  {
    harness::gamefolder folder;
    headlessbackend& b = harness::fresh();
    b.quit(1);
    auto g = std::make_unique<game>();
    EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
    // ended after the splash's first frame was presented
    EXPECT_EQ(b.frame(), 1);
  }
}

}  // namespace
