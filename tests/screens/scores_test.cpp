// The high-score table: its comparison and exact sort, insertion, the
// worst score, the energy bonus, and the file "scores.txt".
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fighters/man.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "screens/highscore.h"
#include "shell/game.h"
#include "support/harness.h"
#include "support/player.h"

using namespace platform;

namespace {

using entries = std::vector<std::pair<std::string, int64>>;

// Each pair becomes a new entry object, so later changes to the table cannot reach the list passed
// in. The table takes the size of that list, which lets tests run with fewer or more than twenty
// entries.
void filltable(game& g, const entries& table) {
  g.highscores.clear();
  for (const auto& [name, score] : table) {
    auto e = std::make_shared<highscore>();
    e->name = name;
    e->score = score;
    g.highscores.push_back(e);
  }
}

// Copies the values out in table order without sorting, so a result taken earlier stays fixed
// while later calls reorder the table.
entries tableof(const game& g) {
  entries out;
  for (const auto& e : g.highscores) out.emplace_back(e->name, e->score);
  return out;
}

// Twenty entries, the given ones first and "NOBODY" with 0 after them.
entries padded(entries first) {
  while (first.size() < 20) first.emplace_back("NOBODY", 0);
  // A list that already holds twenty or more entries comes back at its own length.
  return first;
}

// An entry takes two lines, name then score, with no header or count in front: {"ABC", 1000} gives
// "ABC\r\n1000\r\n".
std::string filebytes(const entries& table) {
  std::string out;
  for (const auto& [name, score] : table) out += name + "\r\n" + std::to_string(score) + "\r\n";
  return out;
}

TEST(highscore, CompareIsStrictlyGreater) {
  highscore a, b;
  a.score = 5;
  b.score = 3;
  EXPECT_EQ(a.Compare(&b), 1);
  EXPECT_EQ(b.Compare(&a), -1);
  b.score = 5;
  EXPECT_EQ(a.Compare(&b), -1);
  EXPECT_EQ(b.Compare(&a), -1);
  EXPECT_EQ(a.Compare(nullptr), 0);
}

TEST(highscoresort, NeighbourExchangesMoveEqualScores) {
  game g;
  filltable(g, {{"top", 9}, {"A", 5}, {"B", 5}, {"C", 5}, {"low", 3}});
  g.sortscores();
  EXPECT_EQ(tableof(g), (entries{{"top", 9}, {"A", 5}, {"C", 5}, {"B", 5}, {"low", 3}}));
  g.sortscores();
  EXPECT_EQ(tableof(g), (entries{{"top", 9}, {"A", 5}, {"B", 5}, {"C", 5}, {"low", 3}}));
}

TEST(highscoresort, TwentyEqualEntriesAreReversedByEverySort) {
  game g;
  entries table;
  for (int i = 0; i < 20; ++i) table.emplace_back(std::to_string(i), 0);
  filltable(g, table);
  g.sortscores();
  entries reversed(table.rbegin(), table.rend());
  EXPECT_EQ(tableof(g), reversed);
  g.sortscores();
  EXPECT_EQ(tableof(g), table);
}

TEST(highscoresort, SortsByDescendingScore) {
  std::mt19937 random(17);
  for (int run = 0; run < 50; ++run) {
    game g;
    entries table;
    std::size_t size = random() % 25;
    for (std::size_t i = 0; i < size; ++i) table.emplace_back("x", static_cast<int64>(random() % 7) - 3);
    filltable(g, table);
    g.sortscores();
    entries sorted = tableof(g);
    ASSERT_EQ(sorted.size(), size);
    for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i - 1].second, sorted[i].second);
  }
}

TEST(highscoretable, UpdatescoresInsertsSortsAndDropsTheLast) {
  game g;
  g.initscores();
  g.updatescores("ABC", 1000);
  EXPECT_EQ(tableof(g), padded({{"ABC", 1000}}));
  // a score no better than the 20th is the one removed
  game h;
  h.initscores();
  h.updatescores("ZERO", 0);
  EXPECT_EQ(tableof(h), padded({}));
  // above 32 bits, kept whole
  g.updatescores("BIG", 5000000000LL);
  EXPECT_EQ(tableof(g).front(), (std::pair<std::string, int64>{"BIG", 5000000000LL}));
  EXPECT_EQ(g.highscores.size(), 20u);
}

TEST(highscoretable, WorstscoreIsTheTwentiethAfterASort) {
  game g;
  entries table;
  for (int i = 0; i < 20; ++i) table.emplace_back("n", i * 10);
  filltable(g, table);
  EXPECT_EQ(g.worstscore(), 0);
  EXPECT_EQ(tableof(g).front().second, 190);
  filltable(g, {{"a", 5}, {"b", 7}});
  EXPECT_EQ(g.worstscore(), 0);
}

TEST(energybonus, SquareOfTheEnergyShareTimes100000) {
  struct row {
    float energy, full;
    int64 bonus;
  };
  for (row r : std::vector<row>{{20, 20, 100000}, {10, 20, 25000}, {0, 20, 0}, {1, 3, 11111}, {101.25f, 202.5f, 25000}}) {
    game g;
    g.men[1] = std::make_unique<man>();
    g.men[1]->energy = r.energy;
    g.men[1]->maxenergy = r.full;
    EXPECT_EQ(g.energybonus(), r.bonus) << r.energy << "/" << r.full;
    g.totalscore = 3000000000LL;
    g.levelscore = 1234;
    g.updatetotalscore();
    EXPECT_EQ(g.totalscore, 3000000000LL + 1234 + r.bonus);
  }
}

class scorefile : public ::testing::Test {
 protected:
  harness::gamefolder folder{harness::assets::none};
  game g;
  void SetUp() override {
    harness::fresh();
    g.initscores();
  }
};

TEST_F(scorefile, AMissingFileIsWrittenWithTheDefaults) {
  g.readscores();
  EXPECT_EQ(folder.read("scores.txt"), filebytes(padded({})));
  EXPECT_EQ(tableof(g), padded({}));
}

TEST_F(scorefile, ReadsWhatTheFileHoldsAndKeepsTheRest) {
  struct row {
    std::string bytes;
    entries table;
  };
  const std::vector<row> rows = {
      // short: a name without its score keeps the 0
      {"ANNA\r\n500\r\nBERT\r\n", padded({{"ANNA", 500}, {"BERT", 0}})},
      // LF ends and no end on the last line
      {"A\n42\nB\n-7", padded({{"A", 42}, {"B", -7}})},
      // the text-to-integer rule: blanks, signs, "$", "%", words, the rest of a line
      {"a\r\n 42\r\nb\r\nabc\r\nc\r\n$ff\r\nd\r\n%101\r\ne\r\n+12xyz\r\nf\r\n\r\n",
       padded({{"a", 42}, {"b", 0}, {"c", 255}, {"d", 5}, {"e", 12}, {"f", 0}})},
      // names as they stand, any bytes, an empty one too
      {"low case\r\n1\r\n\r\n2\r\n\xff\x01\x80\r\n3\r\n",
       padded({{"low case", 1}, {"", 2}, {"\xff\x01\x80", 3}})},
      // 64-bit scores, and overflow wraps
      {"X\r\n9223372036854775807\r\nY\r\n9223372036854775808\r\n",
       padded({{"X", INT64_MAX}, {"Y", INT64_MIN}})},
      // a zero byte ends a line, and the next one starts after it
      {std::string("N\0junk\n77\n", 10), padded({{"N", 0}, {"77", 0}})},
      // unsorted stays in file order
      {"S\r\n1\r\nT\r\n900\r\n", padded({{"S", 1}, {"T", 900}})},
      {"", padded({})},
  };
  for (const row& r : rows) {
    folder.write("scores.txt", r.bytes);
    game h;
    h.initscores();
    h.readscores();
    EXPECT_EQ(tableof(h), r.table);
    // an existing file is not rewritten by reading it
    EXPECT_EQ(folder.read("scores.txt"), r.bytes);
  }
}

TEST_F(scorefile, LinesAfterTheFortiethAreNotReadAndTheNextWriteHasForty) {
  entries table;
  for (int i = 0; i < 25; ++i) table.emplace_back("P" + std::to_string(i), 1000 - i);
  folder.write("scores.txt", filebytes(table));
  g.readscores();
  entries first20(table.begin(), table.begin() + 20);
  EXPECT_EQ(tableof(g), first20);
  g.writescores();
  EXPECT_EQ(folder.read("scores.txt"), filebytes(first20));
}

TEST_F(scorefile, WritesTheTableInOrderWithCrLf) {
  filltable(g, padded({{"ABC", 5000000000LL}, {"NEG", -12}}));
  g.writescores();
  EXPECT_EQ(folder.read("scores.txt"), filebytes(padded({{"ABC", 5000000000LL}, {"NEG", -12}})));
}

TEST_F(scorefile, AFailedSaveLeavesTheOldFileWhole) {
  g.writescores();
  std::string old = folder.read("scores.txt");
  g.updatescores("NEW", 99);
  for (long budget : {0L, 1L, 10L, 100L, 200L}) {
    files::failwritesafter(budget);
    g.writescores();
    files::failwritesafter(-1);
    EXPECT_EQ(folder.read("scores.txt"), old) << budget;
  }
  // the table in memory is unchanged by it
  EXPECT_EQ(tableof(g).front().first, "NEW");
  g.writescores();
  EXPECT_EQ(folder.read("scores.txt"), filebytes(tableof(g)));
}

// In a folder the player may not write, a score file of theirs is saved in
// place; one they may not write either keeps the old table. Run as an
// unprivileged user, since root may write anywhere.
TEST_F(scorefile, AFolderThatCannotBeWrittenSavesInPlaceOrNotAtAll) {
  harness::player who = harness::unprivileged();
  if (!who.found) GTEST_SKIP() << "no unprivileged user to run as";
  g.writescores();
  const std::string old = folder.read("scores.txt");
  g.updatescores("NEW", 99);
  const std::string updated = filebytes(tableof(g));
  struct row {
    mode_t mode;
    std::string after;
  };
  for (const row& r : {row{0644, updated}, row{0444, old}}) {
    folder.write("scores.txt", old);
    std::string finding =
        harness::saveinclosedfolder(who, folder.path(), "scores.txt", r.mode, [this] { g.writescores(); });
    EXPECT_EQ(finding, "") << r.mode;
    EXPECT_EQ(folder.read("scores.txt"), r.after) << std::oct << r.mode;
  }
}

// A child process saves a new table and is killed at a random moment, many
// times: the file always reads back as the old or the new table.
TEST_F(scorefile, ASaveKilledAtAnyPointLeavesTheOldOrTheNewTable) {
  entries oldtable = padded({{"OLD", 1}});
  entries newtable;
  for (int i = 0; i < 20; ++i) newtable.emplace_back("NEW ENTRY NUMBER " + std::to_string(i), 1000000 - i);
  std::mt19937 random(4242);
  int sawold = 0, sawnew = 0;
  for (int run = 0; run < 200; ++run) {
    filltable(g, oldtable);
    g.writescores();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      filltable(g, newtable);
      for (;;) g.writescores();
    }
    ::usleep(static_cast<useconds_t>(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    game h;
    h.initscores();
    h.readscores();
    entries got = tableof(h);
    ASSERT_TRUE(got == oldtable || got == newtable) << "run " << run << ": " << folder.read("scores.txt");
    (got == oldtable ? sawold : sawnew)++;
  }
  EXPECT_GT(sawold + sawnew, 0);
}

// A link to a pipe or a device in place of scores.txt reads as a file that
// cannot be opened: the start goes on at once with the default table, and
// the link stays as it is. The start runs in a child process, so one that
// waits fails at the deadline.
TEST_F(scorefile, ALinkToAPipeOrADeviceNeitherHoldsTheStartNorIsReplaced) {
  const std::string file = folder.path() + "/scores.txt";
  ASSERT_EQ(mkfifo((folder.path() + "/pipe").c_str(), 0644), 0);
  for (const std::string text : {"pipe", "/dev/zero"}) {
    ::unlink(file.c_str());
    ASSERT_EQ(::symlink(text.c_str(), file.c_str()), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      game h;
      h.initscores();
      h.readscores();
      _exit(tableof(h) == padded({}) ? 0 : 1);
    }
    int status = 0;
    ASSERT_TRUE(harness::awaitchild(pid, status, std::chrono::seconds(30))) << text << ": the start waited";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text << ": not the default table";
    char held[64];
    ssize_t got = ::readlink(file.c_str(), held, sizeof held);
    EXPECT_EQ(std::string(held, got > 0 ? static_cast<std::size_t>(got) : 0), text) << "the link stays";
  }
  struct stat st;
  ASSERT_EQ(::lstat((folder.path() + "/pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(scorefile, NamesOfAnyBytesDrawWithoutFailing) {
  headlessbackend& b = harness::fresh();
  SetImageFont(LoadImageFont(std::string(QF_GAME_DIR) + "/images/font.ttf", 200, 4));
  std::string bytes;
  for (int c = 1; c < 256; ++c) {
    if (c != '\n' && c != '\r') bytes += static_cast<char>(c);
  }
  folder.write("scores.txt", bytes + "\r\n12\r\n");
  g.readscores();
  ASSERT_EQ(g.highscores.front()->name, bytes);
  b.record(0, 0);
  g.drawscoretable(10);
  Flip(1);
  const framerecord* f = b.findframe(0);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(harness::findtext(*f, "1 : " + bytes), nullptr);
  EXPECT_GE(TextWidth(bytes), 0);
}

}  // namespace
