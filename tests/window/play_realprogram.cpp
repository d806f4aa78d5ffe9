// The real program on machines that lack something or are slow at it: with
// no audio device at all it plays a round of 1 PLAYER and ends on Escape
// (about 8 s); on a first start over a disk that takes 3 s for every sync
// (a stand-in preloaded into the program) it writes both data files before
// its window opens, then plays on as ever (about 15 s).
#include <optional>
#include <string>

#include "play_harness.h"
#include "play_screens.h"

namespace {

using namespace playtest;

// Nothing printed, on standard output or error.
void expectsilent(session& s) { EXPECT_EQ(s.output(), "") << "the program wrote this"; }

TEST(realprogram, noaudiodevice) {
  QF_NEED_PLAY();
  session s("noaudio");
  // a name that names no driver: no audio device opens
  s.environment("SDL_AUDIODRIVER", "none");
  ASSERT_TRUE(tostartscreen(s));
  ASSERT_TRUE(choose(s, 1));
  ASSERT_TRUE(choosetype(s, 1));
  ASSERT_TRUE(s.waitfor("the level announcement", looks::announcement))
      << looks::describe(s.last());
  // the round plays on, silent: the announcement of its level runs out
  // after 80 frames, with fighter 1 in the arena
  ASSERT_TRUE(s.waitfor("the round under way, its announcement gone", [](const shot& x) {
    return looks::round(x) && !looks::announcement(x);
  })) << looks::describe(s.last());
  s.keep("round");
  ASSERT_TRUE(s.holduntil({"Escape"}, "the start screen after Escape in the round",
                          looks::startscreen));
  EXPECT_TRUE(endbyescape(s));
  expectsilent(s);
}

TEST(realprogram, afirststartonaslowdiskwritesitsfilesandplays) {
  QF_NEED_PLAY();
  session s("slowdisk");
  fs::path syncs = s.besidefolder("syncs.txt");
  s.environment("LD_PRELOAD", QF_SLOWSYNC_LIBRARY);
  s.environment("QF_SLOWSYNC_MS", "3000");
  s.environment("QF_SLOWSYNC_LOG", syncs.string());
  ASSERT_FALSE(fs::exists(s.folder() / "prefs.qfp"));
  ASSERT_FALSE(fs::exists(s.folder() / "scores.txt"));
  ASSERT_TRUE(tostartscreen(s));
  EXPECT_TRUE(fs::exists(syncs)) << "no sync went through the stand-in";
  EXPECT_FALSE(s.readfile("prefs.qfp").empty());
  EXPECT_FALSE(s.readfile("scores.txt").empty());
  ASSERT_TRUE(choose(s, 1));
  ASSERT_TRUE(choosetype(s, 1));
  ASSERT_TRUE(s.waitfor("the round", looks::round)) << looks::describe(s.last());
  ASSERT_TRUE(s.holduntil({"Escape"}, "the start screen after Escape in the round",
                          looks::startscreen));
  EXPECT_TRUE(endbyescape(s));
  expectsilent(s);
}

}  // namespace
