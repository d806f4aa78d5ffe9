// Files: reading lines, writing lines, and saving so that the old file
// survives any save that fails or is cut short.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

using namespace platform;

namespace {

// A fresh folder for each test, removed afterwards.
class filetest : public ::testing::Test {
 protected:
  std::string folder;

  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/qf-files-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    // The write limit is not part of the fixture object, so it is lifted here and again in
    // TearDown to keep one test from affecting the next.
    files::failwritesafter(-1);
  }

  void TearDown() override {
    files::failwritesafter(-1);
    // rmdir removes only an empty folder, so the files go first. unlink does not remove folders,
    // so a test that made a subfolder would leave both behind.
    for (const std::string& entry : entries()) unlink((folder + "/" + entry).c_str());
    rmdir(folder.c_str());
  }

  std::string path(const std::string& name) const { return folder + "/" + name; }

  // Writes through the standard library and not through the code under test, in binary so that
  // line ends and zero bytes reach the file as given.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
  }

  // A missing file also gives an empty string, so comparing with "" does not prove that the file
  // exists.
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // readdir promises no order, so the result may be compared directly only when at most one name
  // is expected. A folder that cannot be opened gives an empty list.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(dir);
    return names;
  }

  // Every line until Eof, as the game reads a file.
  std::vector<std::string> readall(const std::string& name) const {
    std::vector<std::string> lines;
    stream s = ReadFile(path(name));
    // ASSERT_TRUE cannot be used in a function that returns a value. Going on is harmless: Eof is
    // true for a null stream, so the loop ends at once.
    EXPECT_TRUE(s);
    while (!Eof(s)) lines.push_back(ReadLine(s));
    CloseStream(s);
    return lines;
  }

  void save(const std::string& name, const std::vector<std::string>& lines) const {
    stream s = WriteFile(path(name));
    ASSERT_TRUE(s);
    for (const std::string& line : lines) WriteLine(s, line);
    // The close is what puts the new contents in place of the file; until then the target is
    // untouched.
    CloseStream(s);
  }
};

using lines = std::vector<std::string>;

// The bytes are a std::string so that a case can contain a zero byte, given with its length.
struct linecase {
  const char* name;
  std::string bytes;
  lines expected;
};

TEST_F(filetest, ReadLineEndsAtLfZeroOrTheEndAndDropsEveryCr) {
  // A terminator at the very end of the file does not start another line: "x\0" is one line, while
  // "\n\r\n\n" is three empty ones. Since CR is dropped wherever it stands, "a\rb\r\r\n" reads as
  // "ab".
  const linecase cases[] = {
      {"LF", "NOBODY\n0\n", {"NOBODY", "0"}},
      {"CR LF", "NOBODY\r\n0\r\n", {"NOBODY", "0"}},
      {"a zero byte", std::string("ab\0cd\n", 6), {"ab", "cd"}},
      {"last line without an end", "1\n22", {"1", "22"}},
      {"empty file", "", {}},
      {"CR inside a line", "a\rb\r\r\n", {"ab"}},
      {"lone CR is no line end", "a\rb", {"ab"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"bytes above 127, one character each", "\xff\xe9z\n", {"\xff\xe9z"}},
      {"zero byte at the end", std::string("x\0", 2), {"x"}},
  };
  for (const linecase& c : cases) {
    put("f", c.bytes);
    EXPECT_EQ(readall("f"), c.expected) << c.name;
  }
}

TEST_F(filetest, EofIsTrueOnlyWhenThePositionReachesTheSize) {
  put("f", "a\nb");
  stream s = ReadFile(path("f"));
  ASSERT_TRUE(s);
  EXPECT_FALSE(Eof(s));
  EXPECT_EQ(ReadLine(s), "a");
  EXPECT_FALSE(Eof(s));
  EXPECT_EQ(ReadLine(s), "b");
  EXPECT_TRUE(Eof(s));
  EXPECT_EQ(ReadLine(s), "");  // reading on at the end gives empty lines
  EXPECT_TRUE(Eof(s));
  CloseStream(s);
}

TEST_F(filetest, WriteLineWritesTheBytesAndCrLfReplacingTheWholeFile) {
  // The old contents are far longer than the 18 bytes of the new ones, so any left behind after
  // the save would show.
  put("scores.txt", std::string(5000, 'x'));
  save("scores.txt", {"NOBODY", "", "-12", "\xe9"});
  EXPECT_EQ(get("scores.txt"), "NOBODY\r\n\r\n-12\r\n\xe9\r\n");
  EXPECT_EQ(entries(), lines{"scores.txt"}) << "no temporary file is left";
}

TEST_F(filetest, WriteFileCreatesAMissingFileAndTheOldOneStaysUntilClose) {
  save("new", {"1"});
  EXPECT_EQ(get("new"), "1\r\n");

  put("prefs.qfp", "old\r\n");
  stream s = WriteFile(path("prefs.qfp"));
  ASSERT_TRUE(s);
  WriteLine(s, "new");
  // Read while the stream is still open: the line already written must not be visible in the
  // target yet.
  EXPECT_EQ(get("prefs.qfp"), "old\r\n");
  CloseStream(s);
  EXPECT_EQ(get("prefs.qfp"), "new\r\n");
}

TEST_F(filetest, ALongSaveIsWrittenWhole) {
  lines many;
  // Comes to 228890 bytes, which is still below the one mebibyte that a read takes in, so readall
  // can compare every line.
  for (int i = 0; i < 20000; ++i) many.push_back("line " + std::to_string(i));
  save("f", many);
  EXPECT_EQ(readall("f"), many);
}

TEST_F(filetest, AFileIsReadUpToOneMebibyte) {
  // Of these 3145728 bytes the stream holds the first 1048576. They contain no line end, so one
  // ReadLine returns them all and Eof is then true, although the file on disk goes on.
  put("huge", std::string(3 << 20, 'a'));
  stream s = ReadFile(path("huge"));
  ASSERT_TRUE(s);
  EXPECT_EQ(ReadLine(s).size(), std::size_t{1} << 20);
  EXPECT_TRUE(Eof(s));
  CloseStream(s);
}

TEST_F(filetest, OpeningFailsWithNoStreamAndANullStreamIsHarmless) {
  EXPECT_FALSE(ReadFile(path("missing")));
  EXPECT_FALSE(ReadFile(folder)) << "a folder is no file";
  EXPECT_FALSE(WriteFile(path("no/such/folder")));
  EXPECT_FALSE(WriteFile(folder)) << "a folder is not replaced";
  EXPECT_FALSE(CreateFile(path("no/such/folder")));

  stream none;
  EXPECT_EQ(ReadLine(none), "");
  EXPECT_TRUE(Eof(none));
  WriteLine(none, "x");
  CloseStream(none);
  // The failed opens must not leave a temporary file in the folder either.
  EXPECT_TRUE(entries().empty());
}

TEST_F(filetest, StreamsClosedTwiceOrUsedTheWrongWayAreHarmless) {
  put("f", "a\n");
  stream r = ReadFile(path("f"));
  // A stream opened for reading ignores writes. After the close it counts as being at its end,
  // although its line "a" was never read.
  WriteLine(r, "x");
  CloseStream(r);
  CloseStream(r);
  EXPECT_TRUE(Eof(r));
  EXPECT_EQ(ReadLine(r), "");

  stream w = WriteFile(path("g"));
  EXPECT_EQ(ReadLine(w), "");
  WriteLine(w, "y");
  CloseStream(w);
  // The first close has already saved the file; this line and the second close must neither add to
  // it nor save it again.
  WriteLine(w, "after close");
  CloseStream(w);
  EXPECT_EQ(get("f"), "a\n");
  EXPECT_EQ(get("g"), "y\r\n");
}

TEST_F(filetest, CreateFileMakesAnEmptyFileInPlaceOfAnyOther) {
  EXPECT_TRUE(CreateFile(path("f")));
  EXPECT_EQ(get("f"), "");
  put("f", "contents");
  EXPECT_TRUE(CreateFile(path("f")));
  EXPECT_EQ(get("f"), "");
  stream s = ReadFile(path("f"));
  EXPECT_TRUE(Eof(s));
}

// A write that fails at any point (a full disk) leaves the old file whole.
TEST_F(filetest, ASaveThatFailsMidwayLeavesTheOldFile) {
  const std::string old = "NOBODY\r\n0\r\n";
  lines fresh;
  // Makes 118890 bytes. This has to stay above the largest budget below, 100000, or that save
  // would succeed and the test would fail.
  for (int i = 0; i < 10000; ++i) fresh.push_back("fresh " + std::to_string(i));
  for (long budget : {0L, 1L, 7L, 65535L, 65536L, 100000L}) {
    put("scores.txt", old);
    files::failwritesafter(budget);
    save("scores.txt", fresh);
    // Lifted after every round, so that the save after the loop can go through.
    files::failwritesafter(-1);
    EXPECT_EQ(get("scores.txt"), old) << "writes failing after " << budget << " bytes";
    EXPECT_EQ(entries(), lines{"scores.txt"}) << "the temporary file is removed";
  }
  // with writes allowed again the save goes through
  save("scores.txt", fresh);
  EXPECT_EQ(readall("scores.txt"), fresh);
}

TEST_F(filetest, AStreamDroppedWithoutCloseSavesNothing) {
  put("f", "old\r\n");
  {
    // The stream is destroyed at the end of this block without a CloseStream. That must discard
    // the line and remove the temporary file, not complete the save.
    stream s = WriteFile(path("f"));
    WriteLine(s, "half");
  }
  EXPECT_EQ(get("f"), "old\r\n");
  EXPECT_EQ(entries(), lines{"f"});
}

// A child saves a file again and again; it is killed at random moments.
// Whenever it dies, the file holds the whole old or the whole new contents.
TEST_F(filetest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  // The two sets have no line in common, so a file holding part of each, or only part of one,
  // equals neither.
  lines oldlines, newlines;
  for (int i = 0; i < 500; ++i) oldlines.push_back("old " + std::to_string(i));
  for (int i = 0; i < 8000; ++i) newlines.push_back("new line number " + std::to_string(i));
  std::string oldbytes, newbytes;
  for (const auto& l : oldlines) oldbytes += l + "\r\n";
  for (const auto& l : newlines) newbytes += l + "\r\n";
  const std::string target = path("scores.txt");

  // The child performs one save and leaves by _exit, which skips the exit handlers and does not
  // flush buffers copied from the parent, so it cannot repeat the parent's output or clean-up. A
  // failed fork returns -1, which the callers check.
  auto child = [&] {
    pid_t pid = fork();
    if (pid == 0) {
      stream s = WriteFile(target);
      for (const auto& l : newlines) WriteLine(s, l);
      CloseStream(s);
      _exit(0);
    }
    return pid;
  };

  // how long one whole save takes, to spread the kills over it
  put("scores.txt", oldbytes);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = child();
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(get("scores.txt"), newbytes);

  std::mt19937 pick(20240611);
  // Reaches a quarter past the measured time, so some kills come after the save is done: for 4000
  // microseconds the delay is between 0 and 5001. The seed is fixed but the range follows the
  // machine's speed.
  std::uniform_int_distribution<long> moment(0, took.count() * 5 / 4 + 1);
  int oldseen = 0, newseen = 0;
  for (int round = 0; round < 100; ++round) {
    // Puts the old contents back each round, so new contents seen afterwards can only come from
    // this round's child.
    put("scores.txt", oldbytes);
    pid = child();
    ASSERT_GT(pid, 0);
    usleep(static_cast<useconds_t>(moment(pick)));
    // The child may have finished already. Until waitpid collects it, its process number cannot be
    // given to another process, so the signal cannot hit a stranger.
    kill(pid, SIGKILL);
    // The file is read only once the child is gone, so nothing can change it during the check.
    waitpid(pid, &status, 0);
    std::string now = get("scores.txt");
    ASSERT_TRUE(now == oldbytes || now == newbytes) << "torn file after round " << round;
    (now == oldbytes ? oldseen : newseen)++;
    // the killed child may leave its temporary file; it is not the target
    for (const std::string& e : entries()) {
      if (e != "scores.txt") unlink(path(e).c_str());
    }
  }
  // the kills landed both before and after the rename
  EXPECT_GT(oldseen, 0);
  EXPECT_GT(newseen, 0);
}

}  // namespace
