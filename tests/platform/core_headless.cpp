// The headless backend: input scripted by frame, the virtual clock, the
// record of the frames asked for, and the display and End.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/mixer.h"
#include "platform/platform.h"

using namespace platform;

namespace {

TEST(headless, ScriptedEventsOfFrameNAreSeenDuringFrameN) {
  // The events are scripted out of frame order, with frame 0 last; each is still delivered in its
  // own frame.
  headlessbackend& h = useheadless();
  h.hold(2, 4, KEY_A);
  h.tap(6, KEY_ENTER);
  h.typechar(3, 'q');
  h.quit(7);
  h.keydown(0, KEY_UP);
  for (int frame = 0; frame < 9; ++frame) {
    EXPECT_EQ(h.frame(), frame);
    // hold includes its last frame: A is down in frames 2, 3 and 4 and up from frame 5. It counts
    // as one hit, in frame 2, however long it is held.
    EXPECT_EQ(KeyDown(KEY_A), frame >= 2 && frame <= 4 ? 1 : 0) << "frame " << frame;
    EXPECT_EQ(KeyHit(KEY_A), frame == 2 ? 1 : 0) << "frame " << frame;
    EXPECT_EQ(KeyDown(KEY_ENTER), frame == 6 ? 1 : 0) << "frame " << frame;
    EXPECT_EQ(KeyDown(KEY_UP), 1) << "frame 0's events come at the first query";
    // Enter queues its code when pressed, after the typed q of frame 3
    EXPECT_EQ(GetChar(), frame == 3 ? 'q' : frame == 6 ? KEY_ENTER : 0) << "frame " << frame;
    // The quit request stays set from frame 7 on; asking for it does not clear it.
    EXPECT_EQ(AppTerminate(), frame >= 7) << "frame " << frame;
    Flip(1);
  }
}

TEST(headless, EventsOfOneFrameArriveInTheOrderTheyWereScripted) {
  headlessbackend& h = useheadless();
  h.keyup(1, KEY_S);
  h.keydown(1, KEY_S);  // down after up: held
  h.keydown(1, KEY_D);
  h.keyup(1, KEY_D);  // a press and release within the frame
  // Moves on to frame 1, where all four events are due. D ends up released but its press still
  // counts as a hit, so a short tap is not lost.
  Flip(1);
  EXPECT_EQ(KeyDown(KEY_S), 1);
  EXPECT_EQ(KeyDown(KEY_D), 0);
  EXPECT_EQ(KeyHit(KEY_D), 1);
}

TEST(headless, EventsScriptedForAFrameAlreadyBegunArriveAtTheNextQuery) {
  headlessbackend& h = useheadless();
  Flip(1);
  Flip(1);
  // The current frame is already 2, so this event is late. It is delivered at the next query
  // instead of being dropped.
  h.keydown(1, KEY_P);
  EXPECT_EQ(KeyHit(KEY_P), 1);
}

TEST(headless, OnlyTheFramesAskedForAreRecorded) {
  headlessbackend& h = useheadless();
  h.record(2, 3);
  // A second call adds its range to the first and does not replace it.
  h.record(6, 6);
  for (int frame = 0; frame < 10; ++frame) {
    Cls();
    DrawRect(static_cast<float>(frame), 0, 1, 1);
    Flip(frame == 3 ? -1 : 1);
  }
  const auto& frames = h.frames();
  ASSERT_EQ(frames.size(), 3u);
  const int expected[] = {2, 3, 6};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i].frame, expected[i]);
    ASSERT_EQ(frames[i].draws.size(), 2u);
    EXPECT_EQ(frames[i].draws[0].kind, drawrecord::clear);
    EXPECT_EQ(frames[i].draws[1].x, static_cast<float>(expected[i]));
    // Each Flip adds 16 ms by default, and the clock is noted after that step: frame 2 has 3 * 16
    // = 48 and frame 6 has 112.
    EXPECT_EQ(frames[i].clock, (expected[i] + 1) * 16) << "the clock once the frame is shown";
  }
  EXPECT_EQ(frames[0].sync, 1);
  EXPECT_EQ(frames[1].sync, -1);
  // Looks up by frame number, not by position in the list: frame 6 is the third record. Frames
  // that were not recorded, or not reached, give null.
  EXPECT_EQ(h.findframe(6), &frames[2]);
  EXPECT_EQ(h.findframe(4), nullptr);
  EXPECT_EQ(h.findframe(10), nullptr);
}

TEST(headless, TheVirtualClockMovesOnlyByFlipDelayAndLoading) {
  headlessbackend& h = useheadless();
  EXPECT_EQ(MilliSecs(), 0);
  Delay(200);
  EXPECT_EQ(MilliSecs(), 200);
  Flip(-1);
  EXPECT_EQ(MilliSecs(), 216);
  h.flipms = 10;
  Flip(1);
  EXPECT_EQ(MilliSecs(), 226);
  Delay(0);
  Delay(-5);
  EXPECT_EQ(MilliSecs(), 226);
  // Loading costs time only for paths listed here: the music takes the clock from 226 to 526, and
  // the sound without an entry adds nothing.
  h.loadcost["music/tt1.ogg"] = 300;
  h.loaded("music/tt1.ogg");
  h.loaded("sounds/blow.wav");
  EXPECT_EQ(MilliSecs(), 526);
  EXPECT_EQ(h.clock, 526);
}

TEST(headless, OnpresentIsCalledWithTheFrameJustPresented) {
  headlessbackend& h = useheadless();
  std::vector<int> seen;
  h.onpresent = [&](int frame) { seen.push_back(frame); };
  Flip(1);
  Flip(1);
  Flip(1);
  // The number passed is that of the frame just shown, so the first Flip reports 0.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST(headless, TheDisplayOpensOrFailsAsScriptedAndEndThrows) {
  headlessbackend& h = useheadless();
  AppTitle("QUILLFRAY");
  HideMouse();
  Graphics(1024, 768, 32, 60, 0);
  EXPECT_TRUE(h.opened);
  EXPECT_EQ(h.depth, 32);
  EXPECT_EQ(h.windowtitle, "QUILLFRAY");
  EXPECT_TRUE(h.mousehidden);
  // Under this backend End throws instead of ending the process, so a test can catch it and carry
  // on.
  EXPECT_THROW(End(), end_program);

  headlessbackend& failing = useheadless();
  // Must be set before Graphics, which is the call that tries to open the display.
  failing.failopen = true;
  EXPECT_THROW(Graphics(1024, 768, 0, 60, 0), display_failed);
  EXPECT_FALSE(failing.opened);
}

TEST(headless, UseheadlessStartsFreshKeyboardQuitAndClock) {
  headlessbackend& first = useheadless();
  first.keydown(0, KEY_W);
  // This character and the hit on W are never read here, so they are still waiting when
  // useheadless is called again. The zeros below show that the waiting input is dropped too.
  first.typechar(0, 'w');
  first.quit(0);
  Delay(50);
  EXPECT_EQ(KeyDown(KEY_W), 1);
  EXPECT_TRUE(AppTerminate());

  headlessbackend& second = useheadless();
  EXPECT_EQ(second.frame(), 0);
  EXPECT_EQ(MilliSecs(), 0);
  EXPECT_EQ(KeyDown(KEY_W), 0);
  EXPECT_EQ(KeyHit(KEY_W), 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_FALSE(AppTerminate());
  EXPECT_TRUE(second.frames().empty());
}

}  // namespace
