// The option values, their defaults and ranges, and the file "prefs.qfp".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "options/prefs.h"
#include "platform/backend.h"
#include "shell/game.h"
#include "support/harness.h"
#include "support/player.h"

using namespace platform;

namespace {

using values = std::array<int, 14>;

const values defaults = {1, 0, 4, 5, 1, 5, 1, 3, 0, 6, 6, 1, 1, 10};

// Must list the fields in the same order as defaults, since tests compare the two arrays whole and
// change single entries by index.
values fieldsof(const game& g) {
  return {g.prefsflag, g.prefs2,     g.playerspeed, g.flexibility, g.prefs5,  g.blowpower, g.plasma,
          g.slowmotion, g.fullscreen, g.soundvolume, g.musicvolume, g.gravity, g.ailevel,   g.blood};
}

// Builds the exact bytes a save should leave: each number in decimal with CR LF after it, the last
// one included.
std::string filebytes(const values& v) {
  std::string out;
  for (int n : v) out += std::to_string(n) + "\r\n";
  return out;
}

class prefsfile : public ::testing::Test {
 protected:
  harness::gamefolder folder{harness::assets::none};
  void SetUp() override { harness::fresh(); }

  // Uses a new game for each call, so no value carries over from the case before. initprefs runs
  // before readprefs because lines that the file lacks keep the value already in the field.
  values readfrom(const std::string& bytes) {
    folder.write("prefs.qfp", bytes);
    game g;
    g.initprefs();
    g.readprefs();
    return fieldsof(g);
  }
};

TEST(prefs, InitprefsSetsEveryDefault) {
  game g;
  g.prefs2 = 55;
  g.initprefs();
  EXPECT_EQ(fieldsof(g), defaults);
}

TEST(prefs, ResetoptionsLeavesThePrefs2Alone) {
  game g;
  g.initprefs();
  g.prefs2 = -9;
  g.blood = 30;
  g.prefsflag = 7;
  g.resetoptions();
  values expected = defaults;
  expected[1] = -9;
  EXPECT_EQ(fieldsof(g), expected);
}

TEST_F(prefsfile, FirstStartWritesTheDefaults) {
  game g;
  g.initprefs();
  g.readprefs();
  EXPECT_EQ(folder.read("prefs.qfp"), "1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n1\r\n3\r\n0\r\n6\r\n6\r\n1\r\n1\r\n10\r\n");
  EXPECT_EQ(fieldsof(g), defaults);
}

TEST_F(prefsfile, ReadsEachLineHeldToItsRange) {
  struct row {
    std::string bytes;
    values expected;
  };
  auto with = [](std::initializer_list<std::pair<int, int>> changes) {
    values v = defaults;
    for (auto [line, value] : changes) v[static_cast<std::size_t>(line - 1)] = value;
    return v;
  };
  const std::vector<row> rows = {
      {"", defaults},
      // thirteen lines: blood keeps its default
      {"1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n1\r\n3\r\n0\r\n6\r\n6\r\n1\r\n2\r\n", with({{13, 2}})},
      // LF ends, and no end on the last line
      {"1\n0\n4\n5\n1\n5\n1\n3\n0\n6\n6\n1\n1\n7", with({{14, 7}})},
      // conversion: blanks, trailing letters, signs, "$", "%", words and empty lines
      {"  7\r\n12ab\r\n-3\r\n$A\r\n%101\r\nword\r\n\r\n", with({{1, 7}, {2, 12}, {3, 1}, {4, 10}, {5, 5}, {6, 1}, {7, 0}})},
      // every range, from below and from above
      {"0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-4\r\n0\r\n-1\r\n",
       {0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"99\r\n-99\r\n11\r\n21\r\n9\r\n11\r\n2\r\n11\r\n5\r\n11\r\n11\r\n11\r\n11\r\n99\r\n",
       {99, -99, 10, 20, 7, 10, 1, 10, 1, 10, 10, 10, 10, 30}},
      // overflow wraps in 32 bits
      {"4294967297\r\n-2147483648\r\n", with({{1, 1}, {2, INT32_MIN}})},
      // lines after the fourteenth are not read
      {filebytes(defaults) + "5\r\n6\r\n", defaults},
      // a zero byte ends a line, and the next one starts after it
      {std::string("7\0x\n3\n", 6), with({{1, 7}, {2, 0}, {3, 3}})},
  };
  for (const row& r : rows) EXPECT_EQ(readfrom(r.bytes), r.expected) << r.bytes;
}

TEST_F(prefsfile, AnEmptyFileStaysEmptyAndLongOnesGetFourteenLinesAtTheNextWrite) {
  readfrom("");
  EXPECT_EQ(folder.read("prefs.qfp"), "");
  folder.write("prefs.qfp", filebytes(defaults) + "1\r\n2\r\n");
  game g;
  g.initprefs();
  g.readprefs();
  g.writeprefs();
  EXPECT_EQ(folder.read("prefs.qfp"), filebytes(defaults));
}

TEST_F(prefsfile, ReservedLinesAreWrittenBackAsRead) {
  folder.write("prefs.qfp", "7\r\n-123456\r\n4\r\n5\r\n9\r\n");
  game g;
  g.initprefs();
  g.readprefs();
  g.writeprefs();
  values expected = defaults;
  expected[0] = 7;
  expected[1] = -123456;
  expected[4] = 7;
  EXPECT_EQ(folder.read("prefs.qfp"), filebytes(expected));
  g.resetoptions();
  g.writeprefs();
  expected = defaults;
  expected[1] = -123456;
  EXPECT_EQ(folder.read("prefs.qfp"), filebytes(expected));
}

TEST_F(prefsfile, AFailedSaveLeavesTheOldFileWhole) {
  game g;
  g.initprefs();
  g.writeprefs();
  std::string old = folder.read("prefs.qfp");
  g.blood = 20;
  for (long budget : {0L, 5L, 20L}) {
    files::failwritesafter(budget);
    g.writeprefs();
    files::failwritesafter(-1);
    EXPECT_EQ(folder.read("prefs.qfp"), old) << budget;
  }
  EXPECT_EQ(g.blood, 20);
}

// In a folder the player may not write, a file of theirs is saved in place;
// one they may not write either keeps its lines. Run as an unprivileged
// user, since root may write anywhere.
TEST_F(prefsfile, AFolderThatCannotBeWrittenSavesInPlaceOrNotAtAll) {
  harness::player who = harness::unprivileged();
  if (!who.found) GTEST_SKIP() << "no unprivileged user to run as";
  const std::string old = "1\r\n0\r\n9\r\n";
  values changed = readfrom(old);
  changed[2] = 2;
  struct row {
    mode_t mode;
    std::string after;
  };
  for (const row& r : {row{0644, filebytes(changed)}, row{0444, old}}) {
    folder.write("prefs.qfp", old);
    std::string finding = harness::saveinclosedfolder(who, folder.path(), "prefs.qfp", r.mode, [] {
      game g;
      g.initprefs();
      g.readprefs();
      g.playerspeed = 2;
      g.writeprefs();
    });
    EXPECT_EQ(finding, "") << r.mode;
    EXPECT_EQ(folder.read("prefs.qfp"), r.after) << std::oct << r.mode;
  }
}

// A pipe named prefs.qfp reads as a file that cannot be opened: the start
// goes on at once with the defaults, and the pipe stays a pipe. The start
// runs in a child process, so one that waits fails at the deadline.
TEST_F(prefsfile, APipeInPlaceOfTheFileNeitherHoldsTheStartNorIsReplaced) {
  const std::string file = folder.path() + "/prefs.qfp";
  ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    game g;
    g.initprefs();
    g.readprefs();
    _exit(fieldsof(g) == defaults ? 0 : 1);
  }
  int status = 0;
  ASSERT_TRUE(harness::awaitchild(pid, status, std::chrono::seconds(30))) << "the start waited on the pipe";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the start went on without the defaults";
  struct stat st;
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A file behind a link that the player may write but not read, whose save
// is lost (the disk is full), keeps its lines: the fallback of a save makes
// an empty file only where there is none. Run as an unprivileged user,
// since root may read anything.
TEST_F(prefsfile, AnUnreadableFileBehindALinkIsNotEmptiedByAFailedSave) {
  harness::player who = harness::unprivileged();
  if (!who.found) GTEST_SKIP() << "no unprivileged user to run as";
  const std::string old = "1\r\n0\r\n9\r\n";
  const std::string data = folder.path() + "/data";
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
  folder.write("data/prefs.qfp", old);
  ASSERT_EQ(chown((data + "/prefs.qfp").c_str(), who.uid, who.gid), 0);
  ASSERT_EQ(chmod((data + "/prefs.qfp").c_str(), 0200), 0);
  ASSERT_EQ(symlink("data/prefs.qfp", (folder.path() + "/prefs.qfp").c_str()), 0);
  std::string finding = harness::asplayer(who, [] {
    files::failtemporarywith(ENOSPC);
    game g;
    g.initprefs();
    g.readprefs();
    g.writeprefs();
    return fieldsof(g) == defaults ? std::string() : "the start went on without the defaults";
  });
  EXPECT_EQ(finding, "");
  EXPECT_EQ(folder.read("data/prefs.qfp"), old);
}

TEST(prefs, TheTableCoversEveryFieldOnceInFileOrder) {
  const std::vector<int game::*> order = {&game::prefsflag,  &game::prefs2,      &game::playerspeed,
                                          &game::flexibility, &game::prefs5,      &game::blowpower,
                                          &game::plasma,      &game::slowmotion,  &game::fullscreen,
                                          &game::soundvolume, &game::musicvolume, &game::gravity,
                                          &game::ailevel,     &game::blood};
  ASSERT_EQ(order.size(), preflines.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(preflines[i].field == order[i]) << i;
}

}  // namespace
