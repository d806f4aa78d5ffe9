// The faults a player's machine brings, in whole-program runs under the
// headless backend: an asset folder left empty, no audio device, a folder
// the game may not write to. The game still starts, goes through its menus
// into a round and out again; a folder it cannot write loses the saving and
// nothing else. (A display that cannot be opened is the SDL backend's: see
// tests/window/display_opening.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fighters/man.h"
#include "platform/mixer.h"
#include "screens/highscore.h"
#include "soak/autoplay.h"
#include "support/harness.h"
#include "support/player.h"
#include "support/scene.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// ---- an asset folder empty in turn ----

struct assetcase {
  const char* name;
  std::set<std::string> empty;  // folders present but empty
};

void PrintTo(const assetcase& c, std::ostream* os) { *os << c.name; }

// A game folder with the build's asset folders linked, but those named
// left empty.
void layassets(const harness::gamefolder& folder, const std::set<std::string>& empty) {
  for (const char* sub : {"images", "sounds", "music"}) {
    fs::path at = fs::path(folder.path()) / sub;
    if (empty.count(sub)) {
      fs::create_directory(at);
    } else {
      fs::create_directory_symlink(fs::path(QF_GAME_DIR) / sub, at);
    }
  }
}

// What a run through the menus into a round and out showed.
struct roundtrip {
  harness::ending end = harness::ending::returned;
  long roundframes = 0;
  bool moved = false;        // the player's head left where the round put it
  bool finite = true;        // every ball of every fighter, every frame
  bool musicplayed = false;  // the round's music channel played
  long pictures = 0;         // pictures drawn in the recorded round frames
  long texts = 0;            // texts drawn in them
};

// Splash, PLAY, 1 PLAYER, 400 frames of a round on random keys, then Escape
// out of the round and Escape on the start screen.
roundtrip playandleave() {
  headlessbackend& b = harness::fresh();
  auto g = std::make_unique<game>();
  autoplay::player player(*g, 3);
  roundtrip run;
  float startx = 0.0f, starty = 0.0f;
  int leaving = 0;
  std::vector<int> recorded;
  b.onpresent = [&](int frame) {
    if (leaving > 0) {
      // Escape, pressed afresh every other frame, until the program ends
      if (++leaving % 2 == 0) {
        keyboard::press(KEY_ESCAPE);
      } else {
        keyboard::release(KEY_ESCAPE);
      }
      return;
    }
    if (!player.step()) return;
    const game& G = *g;
    const ball& head = *G.men[1]->balls[16];
    if (player.roundframes == 1) {
      startx = head.x;
      starty = head.y;
    }
    if (head.x != startx || head.y != starty) run.moved = true;
    for (int f = 1; f <= G.mancount; ++f) run.finite = run.finite && scene::finite(*G.men[f]);
    if (G.musicchannel != 0 && ChannelPlaying(G.musicchannel)) run.musicplayed = true;
    // a few frames of the fight, after the fade-in, are recorded
    if (player.roundframes == 200) {
      b.record(frame + 1, frame + 3);
      recorded = {frame + 1, frame + 2, frame + 3};
    }
    run.roundframes = player.roundframes;
    if (player.roundframes == 400) {
      keyboard::releaseall();
      leaving = 1;
    }
  };
  run.end = harness::runallgame(*g);
  for (int n : recorded) {
    const framerecord* f = b.findframe(n);
    if (!f) continue;
    for (const drawrecord& d : f->draws) {
      if (d.kind == drawrecord::picture) ++run.pictures;
      if (d.kind == drawrecord::text) ++run.texts;
    }
  }
  return run;
}

class missingassets : public ::testing::TestWithParam<assetcase> {};

TEST_P(missingassets, TheGameStartsPlaysARoundAndEnds) {
  const assetcase& c = GetParam();
  harness::gamefolder folder(harness::assets::none);
  layassets(folder, c.empty);
  const roundtrip run = playandleave();

  EXPECT_EQ(run.end, harness::ending::ended) << "Escape on the start screen ends the program";
  EXPECT_EQ(run.roundframes, 400);
  EXPECT_TRUE(run.moved) << "the fighters move";
  EXPECT_TRUE(run.finite);
  // without pictures (and the font, which lies beside them) nothing is
  // drawn, and the round goes on regardless
  const bool images = !c.empty.count("images");
  EXPECT_EQ(run.pictures > 0, images);
  EXPECT_EQ(run.texts > 0, images);
  // without a device the music plays out by the clock; without the
  // tracks it never plays
  EXPECT_FALSE(mixer::deviceattached());
  EXPECT_EQ(run.musicplayed, !c.empty.count("music"));
}

INSTANTIATE_TEST_SUITE_P(reliability, missingassets,
                         ::testing::Values(assetcase{"nothingmissingandnoaudiodevice", {}},
                                           assetcase{"noimages", {"images"}},
                                           assetcase{"nosounds", {"sounds"}},
                                           assetcase{"nomusic", {"music"}},
                                           assetcase{"noassetsatall", {"images", "sounds", "music"}}),
                         [](const ::testing::TestParamInfo<assetcase>& info) {
                           return std::string(info.param.name);
                         });

// ---- a folder the game cannot write ----

// The files a second start finds: options and a table of the game's own.
const char* const oldprefs = "1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n1\r\n3\r\n0\r\n6\r\n6\r\n1\r\n1\r\n10\r\n";
std::string oldscores() {
  std::string text;
  for (int i = 20; i >= 1; --i) text += "OLD " + std::to_string(i) + "\r\n" + std::to_string(i * 1000) + "\r\n";
  return text;
}

// What a session of the whole program did, as the game holds it.
struct session {
  harness::ending end = harness::ending::returned;
  int gravity = 0;     // raised by one in the options menu
  bool named = false;  // the name typed at game over is in the table
  int rounds = 0;
};

// Splash skipped; OPTIONS, Right (gravity up by one), Escape (the save);
// PLAY, 1 PLAYER; level 1 won with the key pair; level 2 lost (the player's
// energy emptied at its tick 120), a name typed, Enter (the save of the
// table), the table, Enter; Escape on the start screen.
session playsession() {
  headlessbackend& b = harness::fresh();
  harness::skipsplash(b);
  b.tap(4, KEY_DOWN);
  b.tap(6, KEY_ENTER);
  b.tap(10, KEY_RIGHT);
  b.tap(14, KEY_ESCAPE);
  auto g = std::make_unique<game>();
  autoplay::player player(*g, 5);
  player.winafter = 150;
  player.name = "KEEPER";
  session run;
  bool finished = false;
  b.onpresent = [&](int frame) {
    game& G = *g;
    if (frame < 20) return;
    // the game over's round has ended: Escape, pressed afresh every frame,
    // as the start screen forgets the presses made before it opens
    if (finished || (player.gameovers == 1 && G.state == "end")) {
      finished = true;
      keyboard::releaseall();
      keyboard::press(KEY_ESCAPE);
      return;
    }
    if (player.step() && G.level == 2 && G.state == "game" && G.ticks == 120) G.men[1]->energy = 0.0f;
  };
  run.end = harness::runallgame(*g);
  run.gravity = g->gravity;
  run.rounds = player.rounds;
  for (const auto& entry : g->highscores) run.named = run.named || entry->name == "KEEPER";
  return run;
}

// Every name in the game folder but the asset links.
std::set<std::string> filesin(const harness::gamefolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    std::string name = entry.path().filename().string();
    if (name != "images" && name != "sounds" && name != "music") names.insert(name);
  }
  return names;
}

void expectplayed(const session& run) {
  EXPECT_EQ(run.end, harness::ending::ended);
  EXPECT_EQ(run.rounds, 2);
  EXPECT_EQ(run.gravity, 2) << "the option changed for this run";
  EXPECT_TRUE(run.named) << "the score entered the table for this run";
}

// The session saves both files where it may: the control for the two
// tests after it.
TEST(unwritablefolder, AWritableFolderKeepsTheOptionAndTheName) {
  harness::gamefolder folder;
  folder.write("prefs.qfp", oldprefs);
  folder.write("scores.txt", oldscores());
  const session run = playsession();
  expectplayed(run);
  // the twelfth line, gravity, went from 1 to 2
  EXPECT_EQ(folder.read("prefs.qfp"), "1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n1\r\n3\r\n0\r\n6\r\n6\r\n2\r\n1\r\n10\r\n");
  EXPECT_EQ(folder.read("scores.txt").rfind("KEEPER\r\n", 0), 0u) << "the best score first";
}

// Writes that fail, as on a full disk: every save is lost whole, the old
// files stay as they were, no temporary file is left, and the game plays on
// with what it holds.
TEST(unwritablefolder, AFullDiskLosesOnlyTheSaving) {
  harness::gamefolder folder;
  folder.write("prefs.qfp", oldprefs);
  folder.write("scores.txt", oldscores());
  files::failwritesafter(0);
  const session run = playsession();
  files::failwritesafter(-1);
  expectplayed(run);
  EXPECT_EQ(folder.read("prefs.qfp"), oldprefs);
  EXPECT_EQ(folder.read("scores.txt"), oldscores());
  EXPECT_EQ(filesin(folder), (std::set<std::string>{"prefs.qfp", "scores.txt"}));
}

// A first start on a full disk: no file can be written, so the options and
// the table are the defaults, and the game plays.
TEST(unwritablefolder, AFirstStartOnAFullDiskPlaysWithTheDefaults) {
  harness::gamefolder folder;
  files::failwritesafter(0);
  const session run = playsession();
  files::failwritesafter(-1);
  EXPECT_EQ(run.end, harness::ending::ended);
  EXPECT_EQ(run.rounds, 2);
  EXPECT_EQ(run.gravity, 2) << "the default gravity 1, raised by one";
  EXPECT_TRUE(run.named);
  // an empty file may stand where none could be written; nothing else does
  for (const std::string& name : filesin(folder)) {
    EXPECT_TRUE(name == "prefs.qfp" || name == "scores.txt") << name;
    EXPECT_EQ(folder.read(name), "") << name;
  }
}

// A folder of the game, and its two files, that its user may not write: the
// session runs in a child process as an unprivileged user (root may write
// anywhere).
TEST(unwritablefolder, AReadOnlyFolderLosesOnlyTheSaving) {
  harness::player who = harness::unprivileged();
  if (!who.found) GTEST_SKIP() << "no unprivileged user to run as";
  harness::gamefolder folder;
  folder.write("prefs.qfp", oldprefs);
  folder.write("scores.txt", oldscores());
  for (const char* name : {"prefs.qfp", "scores.txt"}) {
    ASSERT_EQ(::chmod((folder.path() + "/" + name).c_str(), 0444), 0);
  }
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  std::string finding = harness::asplayer(who, [] {
    const session run = playsession();
    bool played = run.end == harness::ending::ended && run.rounds == 2 && run.gravity == 2 && run.named;
    return std::string(played ? "" : "the session did not play on");
  });
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(finding, "") << "two rounds, the option and the name held";
  EXPECT_EQ(folder.read("prefs.qfp"), oldprefs);
  EXPECT_EQ(folder.read("scores.txt"), oldscores());
  EXPECT_EQ(filesin(folder), (std::set<std::string>{"prefs.qfp", "scores.txt"}));
}

}  // namespace
