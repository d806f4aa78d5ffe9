// Files: reading lines, writing lines, and saving so that the old file
// survives any save that fails or is cut short.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "support/player.h"

using namespace platform;

namespace {

// A fresh folder for each test, removed afterwards.
class filetest : public ::testing::Test {
 protected:
  std::string folder;

  void SetUp() override {
    char name[] = "/tmp/qf-files-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
    letwritesthrough();
  }

  void TearDown() override {
    letwritesthrough();
    // subfolders a test made read-only are opened again first
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) {
      if (e.is_directory() && !e.is_symlink()) chmod(e.path().c_str(), 0755);
    }
    std::filesystem::remove_all(folder, ignored);
  }

  static void letwritesthrough() {
    files::failwritesafter(-1);
    files::failtemporarywith(0);
    files::failrenamewith(0);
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

  // The names in the folder, or in one of its subfolders, sorted.
  std::vector<std::string> entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    DIR* dir = opendir(sub.empty() ? folder.c_str() : path(sub).c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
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

TEST_F(filetest, CreateFileMakesAnEmptyFileOnlyWhereNothingOfThatNameIs) {
  EXPECT_TRUE(CreateFile(path("f")));
  EXPECT_EQ(get("f"), "");
  stream s = ReadFile(path("f"));
  EXPECT_TRUE(Eof(s));
  // a file already there keeps its contents, and a link, dangling or not,
  // is left as it is
  put("f", "contents");
  EXPECT_FALSE(CreateFile(path("f")));
  EXPECT_EQ(get("f"), "contents");
  ASSERT_EQ(::symlink("f", path("link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", path("dangling").c_str()), 0);
  EXPECT_FALSE(CreateFile(path("link")));
  EXPECT_FALSE(CreateFile(path("dangling")));
  EXPECT_EQ(get("f"), "contents");
  EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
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


// ---- what a save keeps around the file ----

struct stat statof(const std::string& p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st;
}

std::string linkof(const std::string& p) {
  char text[4096];
  ssize_t got = readlink(p.c_str(), text, sizeof text);
  return got < 0 ? "" : std::string(text, static_cast<std::size_t>(got));
}

bool islink(const std::string& p) { return S_ISLNK(statof(p).st_mode); }

// Waits for a byte from a pipe with a deadline; false when none came.
bool awaitbyte(int fd) {
  pollfd p{fd, POLLIN, 0};
  char c = 0;
  return poll(&p, 1, 30000) == 1 && read(fd, &c, 1) == 1;
}

// A child that starts a save of the file, writes a line and is killed
// before it closes the stream; its process id is given back.
pid_t killedsave(const std::string& file) {
  pid_t pid = fork();
  if (pid == 0) {
    stream s = WriteFile(file);
    WriteLine(s, "half");
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  harness::awaitchild(pid, status);
  return pid;
}

// Whether entry is the name of a temporary file of a save of the file by
// the process: ".scores.txt.qfsave-4242-0" for process 4242's first.
bool temporaryof(const std::string& entry, const std::string& file, pid_t pid) {
  const std::string prefix = "." + file + ".qfsave-" + std::to_string(pid) + "-";
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
  return entry.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

TEST_F(filetest, ASaveThroughASymlinkWritesTheFileItNamesAndKeepsTheLink) {
  struct linkcase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
    std::string saved;                                       // the name saved
    std::string target;                                      // the file written
  };
  const std::string absolute = path("data/prefs.qfp");
  const linkcase cases[] = {
      {"relative link", {{"prefs.qfp", "data/prefs.qfp"}}, "prefs.qfp", "data/prefs.qfp"},
      {"absolute link", {{"prefs.qfp", absolute}}, "prefs.qfp", "data/prefs.qfp"},
      {"chain of links",
       {{"prefs.qfp", "data/next"}, {"data/next", "prefs.qfp"}},
       "prefs.qfp",
       "data/prefs.qfp"},
      {"relative to the link's own folder",
       {{"data/inner/scores.txt", "../scores.txt"}},
       "data/inner/scores.txt",
       "data/scores.txt"},
  };
  for (const linkcase& c : cases) {
    std::filesystem::remove_all(path("data"));
    std::filesystem::remove(path("prefs.qfp"));
    std::filesystem::create_directories(path("data/inner"));
    for (const auto& [link, text] : c.links) {
      ASSERT_EQ(symlink(text.c_str(), path(link).c_str()), 0) << c.name;
    }
    put(c.target, "old\r\n");
    std::vector<std::string> before = entries(), beforedata = entries("data");

    save(c.saved, {"new"});
    EXPECT_EQ(get(c.target), "new\r\n") << c.name;
    for (const auto& [link, text] : c.links) {
      EXPECT_TRUE(islink(path(link))) << c.name << ": " << link;
      EXPECT_EQ(linkof(path(link)), text) << c.name << ": " << link;
    }
    EXPECT_EQ(entries(), before) << c.name << ": no temporary file is left";
    EXPECT_EQ(entries("data"), beforedata) << c.name << ": no temporary file is left beside the target";
    EXPECT_EQ(readall(c.saved), lines{"new"}) << c.name;
  }
}

// A chain of links that names a missing file: the save makes the file the
// chain names, in its folder, and the links stay.
TEST_F(filetest, ASaveThroughADanglingLinkMakesTheFileItNames) {
  mkdir(path("data").c_str(), 0755);
  symlink("data/prefs.qfp", path("prefs.qfp").c_str());
  save("prefs.qfp", {"1", "2"});
  EXPECT_EQ(get("data/prefs.qfp"), "1\r\n2\r\n");
  EXPECT_EQ(linkof(path("prefs.qfp")), "data/prefs.qfp");
  EXPECT_EQ(entries("data"), lines{"prefs.qfp"});

  // a link into a folder that is not there makes nothing
  symlink("missing/scores.txt", path("scores.txt").c_str());
  EXPECT_FALSE(WriteFile(path("scores.txt")));
  EXPECT_EQ(linkof(path("scores.txt")), "missing/scores.txt");
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

// A chain that loops, or names a folder, a pipe or no file name, is not
// saved: no stream, and every link and file stays as it was.
TEST_F(filetest, ASaveThroughALinkThatLoopsOrNamesNoFileIsRefused) {
  mkdir(path("data").c_str(), 0755);
  mkfifo(path("pipe").c_str(), 0644);
  struct refusal {
    const char* name;
    std::string holds;
  };
  const refusal cases[] = {
      {"itself", "prefs.qfp"}, {"a loop of two", "other"},         {"a folder", "data"},
      {"a pipe", "pipe"},      {"a trailing slash", "data/x/"},    {"the folder above", ".."},
  };
  symlink("prefs.qfp", path("other").c_str());
  for (const refusal& c : cases) {
    unlink(path("prefs.qfp").c_str());
    ASSERT_EQ(symlink(c.holds.c_str(), path("prefs.qfp").c_str()), 0);
    std::vector<std::string> before = entries(), beforedata = entries("data");
    stream s = WriteFile(path("prefs.qfp"));
    EXPECT_FALSE(s) << c.name;
    WriteLine(s, "x");
    CloseStream(s);
    EXPECT_EQ(linkof(path("prefs.qfp")), c.holds) << c.name;
    EXPECT_EQ(entries(), before) << c.name;
    EXPECT_EQ(entries("data"), beforedata) << c.name;
    EXPECT_TRUE(S_ISFIFO(statof(path("pipe")).st_mode)) << c.name;
  }

  // a long chain that ends is followed, as far as the system follows one
  unlink(path("prefs.qfp").c_str());
  put("end", "old");
  std::string next = "end";
  for (int i = 0; i < 40; ++i) {
    std::string link = "chain" + std::to_string(i);
    symlink(next.c_str(), path(link).c_str());
    next = link;
  }
  save(next, {"new"});
  EXPECT_EQ(get("end"), "new\r\n");
}

TEST_F(filetest, ASavedFileKeepsTheOldFilesModeAndOwner) {
  for (mode_t mode : {0600, 0640, 0604, 0664, 0660, 0700, 0400 | 0200}) {
    put("prefs.qfp", "old\r\n");
    ASSERT_EQ(chmod(path("prefs.qfp").c_str(), mode), 0);
    save("prefs.qfp", {"new"});
    EXPECT_EQ(get("prefs.qfp"), "new\r\n");
    EXPECT_EQ(statof(path("prefs.qfp")).st_mode & 07777, mode) << std::oct << mode;
  }

  // through a link, the file it names keeps its mode and the link its own
  mkdir(path("data").c_str(), 0755);
  put("data/scores.txt", "old\r\n");
  chmod(path("data/scores.txt").c_str(), 0600);
  symlink("data/scores.txt", path("scores.txt").c_str());
  save("scores.txt", {"new"});
  EXPECT_EQ(statof(path("data/scores.txt")).st_mode & 07777, 0600u);
  EXPECT_TRUE(islink(path("scores.txt")));

  // a new file has the usual mode
  mode_t mask = umask(022);
  umask(mask);
  save("fresh", {"1"});
  EXPECT_EQ(statof(path("fresh")).st_mode & 07777, 0644u & ~mask);

  // the owner and the group stay where the process may set them (root may)
  const passwd* other = getpwnam("nobody");
  if (geteuid() == 0 && other) {
    put("owned", "old\r\n");
    ASSERT_EQ(chown(path("owned").c_str(), other->pw_uid, other->pw_gid), 0);
    chmod(path("owned").c_str(), 0640);
    save("owned", {"new"});
    struct stat st = statof(path("owned"));
    EXPECT_EQ(st.st_uid, other->pw_uid);
    EXPECT_EQ(st.st_gid, other->pw_gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

// The temporary files of saves killed before their rename go with the next
// save of that file; files of any other name, and a save in progress, stay.
TEST_F(filetest, TheNextSaveRemovesTheTemporaryFilesOfKilledSavesOnly) {
  put("scores.txt", "old\r\n");
  pid_t first = killedsave(path("scores.txt"));
  std::vector<std::string> left = entries();
  ASSERT_EQ(left.size(), 2u) << "the killed save left its temporary file";
  // the temporary name: a dot, the file's name, ".qfsave-", the process id, "-", a counter
  EXPECT_TRUE(temporaryof(left[0], "scores.txt", first)) << left[0];
  // the next save, killed too, removes it and leaves its own
  pid_t second = killedsave(path("scores.txt"));
  left = entries();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(temporaryof(left[0], "scores.txt", second)) << left[0];
  EXPECT_EQ(get("scores.txt"), "old\r\n");

  // names that are not ours for this file, with what they hold
  const std::vector<std::string> others = {
      ".prefs.qfp.qfsave-1-0",  "scores.txt.qfsave-1-0",  ".scores.txt.qfsave-1-0.bak",
      ".scores.txt.qfsave-1",   ".scores.txt.qfsave--0",  ".scores.txt.qfsave-x-0",
      ".scores.txt.qfsave-1-",  ".scores.txt.tmp",        "scores.txt~",
      "x.scores.txt.qfsave-1-0", ".scores.txt.qfsave-1-0x",
  };
  for (const std::string& name : others) put(name, name);
  // our form, but a folder, and a link to a file, which stay too
  mkdir(path(".scores.txt.qfsave-7-7").c_str(), 0755);
  put("victim", "kept");
  symlink("victim", path(".scores.txt.qfsave-8-8").c_str());

  save("scores.txt", {"new"});
  EXPECT_EQ(get("scores.txt"), "new\r\n");
  std::vector<std::string> expected = others;
  for (const char* name : {"scores.txt", ".scores.txt.qfsave-7-7", "victim", ".scores.txt.qfsave-8-8"}) {
    expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
  for (const std::string& name : others) EXPECT_EQ(get(name), name);
  EXPECT_EQ(get("victim"), "kept");
  EXPECT_EQ(linkof(path(".scores.txt.qfsave-8-8")), "victim");
}

// A save through a link leaves its temporary file beside the file the link
// names; the next save cleans there.
TEST_F(filetest, AStaleTemporaryBesideALinksTargetGoesWithTheNextSave) {
  mkdir(path("data").c_str(), 0755);
  put("data/prefs.qfp", "old\r\n");
  symlink("data/prefs.qfp", path("prefs.qfp").c_str());
  killedsave(path("prefs.qfp"));
  ASSERT_EQ(entries("data").size(), 2u);
  EXPECT_EQ(entries(), (lines{"data", "prefs.qfp"}));
  save("prefs.qfp", {"new"});
  EXPECT_EQ(entries("data"), lines{"prefs.qfp"});
  EXPECT_EQ(get("data/prefs.qfp"), "new\r\n");
}

TEST_F(filetest, ASaveInProgressKeepsItsTemporaryFileWhileAnotherSaveRuns) {
  // in this process: two streams of one file open at once
  put("scores.txt", "old\r\n");
  stream first = WriteFile(path("scores.txt"));
  WriteLine(first, "first");
  save("scores.txt", {"second"});
  CloseStream(first);
  EXPECT_EQ(get("scores.txt"), "first\r\n");
  EXPECT_EQ(entries(), lines{"scores.txt"});

  // in another process, paused between its first line and its close
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    stream s = WriteFile(path("scores.txt"));
    WriteLine(s, "child");
    char c = 'r';
    bool ok = write(ready[1], &c, 1) == 1 && awaitbyte(go[0]);
    CloseStream(s);
    _exit(ok ? 0 : 1);
  }
  ASSERT_TRUE(awaitbyte(ready[0])) << "the child began its save";
  save("scores.txt", {"parent"});
  EXPECT_EQ(get("scores.txt"), "parent\r\n");
  EXPECT_EQ(entries().size(), 2u) << "the child's temporary file is still there";
  char c = 'g';
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_TRUE(harness::awaitchild(pid, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(get("scores.txt"), "child\r\n") << "the child's save went through";
  EXPECT_EQ(entries(), lines{"scores.txt"});
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// ---- saving in a folder the player may not write ----
// Each case runs in a child process as an unprivileged user (root may
// write anywhere).

using harness::asplayer;
using harness::player;
using harness::unprivileged;

class lockedfolder : public filetest {
 protected:
  player who = unprivileged();
  std::string shared;  // the folder the player may not write

  void SetUp() override {
    filetest::SetUp();
    if (!who.found) GTEST_SKIP() << "no unprivileged user to run as";
    // the player passes through the scratch folder into "shared"
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    shared = path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  }

  // A file of the player's in "shared", which is then closed to writing.
  void playerfile(const std::string& name, const std::string& bytes, mode_t mode) {
    put("shared/" + name, bytes);
    ASSERT_EQ(chown(path("shared/" + name).c_str(), who.uid, who.gid), 0);
    ASSERT_EQ(chmod(path("shared/" + name).c_str(), mode), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0555), 0);
  }
};

// The finding of a failed check, or empty.
std::string unless(bool held, const std::string& finding) { return held ? "" : finding + "; "; }

std::string contentsof(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the player may make a file in the folder (then it tests nothing).
bool canmake(const std::string& folder) {
  int fd = open((folder + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  close(fd);
  unlink((folder + "/probe").c_str());
  return true;
}

TEST_F(lockedfolder, AWritableFileIsSavedInPlace) {
  const std::string old(300, 'o');
  playerfile("scores.txt", old, 0640);
  const std::string file = shared + "/scores.txt";
  struct stat before = statof(file);
  std::string finding = asplayer(who, [&] {
    std::string f = unless(!canmake(shared), "the player can write into the folder");
    // a dropped stream and a write failing at once leave the old file
    {
      stream s = WriteFile(file);
      WriteLine(s, "dropped");
    }
    f += unless(contentsof(file) == old, "a dropped save changed the file");
    files::failwritesafter(0);
    stream failing = WriteFile(file);
    WriteLine(failing, "failed");
    CloseStream(failing);
    files::failwritesafter(-1);
    f += unless(contentsof(file) == old, "a save failing before its first byte changed the file");
    // shorter, longer and empty contents, each cut to its own length
    for (const lines& content : {lines{"NEW", "99"}, lines(400, "longer line"), lines{}}) {
      const std::string previous = contentsof(file);
      stream s = WriteFile(file);
      if (!s) return f + "no stream for a writable file";
      std::string expected;
      for (const std::string& l : content) {
        WriteLine(s, l);
        expected += l + "\r\n";
      }
      f += unless(contentsof(file) == previous, "the file changed before the close");
      CloseStream(s);
      f += unless(contentsof(file) == expected, "saved " + std::to_string(content.size()) + " lines wrongly");
    }
    stream last = WriteFile(file);
    WriteLine(last, "final");
    CloseStream(last);
    return f;
  });
  EXPECT_EQ(finding, "");
  EXPECT_EQ(get("shared/scores.txt"), "final\r\n");
  struct stat after = statof(file);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, who.uid);
  EXPECT_EQ(entries("shared"), lines{"scores.txt"});
}

// Neither a temporary file nor the file itself can be written: the save is
// lost, no stream is given, and the old file stays whole.
TEST_F(lockedfolder, AFileThatCannotBeWrittenEitherIsNotSaved) {
  playerfile("scores.txt", "NOBODY\r\n0\r\n", 0444);
  const std::string file = shared + "/scores.txt";
  std::string finding = asplayer(who, [&] {
    std::string f = unless(!canmake(shared), "the player can write into the folder");
    stream s = WriteFile(file);
    f += unless(!s, "a stream for a file that cannot be written");
    WriteLine(s, "lost");
    CloseStream(s);
    f += unless(!WriteFile(shared + "/missing"), "a stream for a file that cannot be made");
    f += unless(!CreateFile(file), "CreateFile emptied a file that cannot be written");
    f += unless(contentsof(file) == "NOBODY\r\n0\r\n", "the old file changed");
    return f;
  });
  EXPECT_EQ(finding, "");
  EXPECT_EQ(get("shared/scores.txt"), "NOBODY\r\n0\r\n");
  EXPECT_EQ(entries("shared"), lines{"scores.txt"});
}

// ---- saves that cannot go through a temporary file ----

// Where the folder refuses a temporary file (EACCES, EPERM) or the rename
// cannot replace the file (EBUSY), the file is written in place, and only
// once room for all of it is reserved; a temporary file lost for want of
// space, or a rename that fails otherwise, loses the save. The file is
// always the whole old or the whole new one, and nothing is left beside it.
TEST_F(filetest, ASaveThatCannotReplaceTheFileIsWrittenInPlaceWholeOrNotAtAll) {
  const std::string old = "NOBODY\r\n0\r\n";
  const lines fresh(30, "A NEW NAME");
  std::string freshbytes;
  for (const std::string& l : fresh) freshbytes += l + "\r\n";
  const long oldlength = static_cast<long>(old.size()), newlength = static_cast<long>(freshbytes.size());
  struct inplacecase {
    const char* name;
    int temporary;  // the error with which making the temporary file fails
    int rename;     // the error with which the rename fails
    long budget;    // the bytes that may still be written, -1 any number
    bool opened;    // whether WriteFile gives a stream
    bool saved;     // the whole new file, else the whole old one
  };
  const inplacecase cases[] = {
      {"folder refuses the temporary", EACCES, 0, -1, true, true},
      {"folder refuses it (EPERM), no room", EPERM, 0, 0, true, false},
      {"folder refuses it, room for 5 bytes", EACCES, 0, 5, true, false},
      {"folder refuses it, room for the old length + 1", EACCES, 0, oldlength + 1, true, false},
      {"folder refuses it, room for the new length", EACCES, 0, newlength, true, true},
      {"disk full at the temporary", ENOSPC, 0, -1, false, false},
      {"quota full at the temporary", EDQUOT, 0, -1, false, false},
      {"read-only at the temporary", EROFS, 0, -1, false, false},
      {"rename refused (EBUSY)", 0, EBUSY, -1, true, true},
      {"rename refused, room for the temporary only", 0, EBUSY, newlength, true, false},
      {"rename fails otherwise", 0, EIO, -1, true, false},
  };
  for (const inplacecase& c : cases) {
    put("scores.txt", old);
    ASSERT_EQ(chmod(path("scores.txt").c_str(), 0640), 0);
    const ino_t inode = statof(path("scores.txt")).st_ino;
    files::failtemporarywith(c.temporary);
    files::failrenamewith(c.rename);
    files::failwritesafter(c.budget);
    stream s = WriteFile(path("scores.txt"));
    EXPECT_EQ(static_cast<bool>(s), c.opened) << c.name;
    for (const std::string& l : fresh) WriteLine(s, l);
    EXPECT_EQ(get("scores.txt"), old) << c.name << ": written before the close";
    CloseStream(s);
    letwritesthrough();
    EXPECT_EQ(get("scores.txt"), c.saved ? freshbytes : old) << c.name;
    struct stat st = statof(path("scores.txt"));
    EXPECT_EQ(st.st_ino, inode) << c.name << ": not the old file itself";
    EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
    EXPECT_EQ(entries(), lines{"scores.txt"}) << c.name << ": a temporary file is left";
  }
}

// A save in place waits for another writer's lock only so long; then it is
// lost and the file stays as it was.
TEST_F(filetest, ASaveInPlaceGivesUpOnALockHeldTooLong) {
  put("scores.txt", "old\r\n");
  int held = open(path("scores.txt").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    files::failtemporarywith(EACCES);
    stream s = WriteFile(path("scores.txt"));
    WriteLine(s, "new");
    CloseStream(s);
    _exit(s ? 0 : 1);
  }
  int status = 0;
  EXPECT_TRUE(harness::awaitchild(pid, status, std::chrono::seconds(30))) << "the save waited on";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(get("scores.txt"), "old\r\n");
  close(held);
  files::failtemporarywith(EACCES);
  save("scores.txt", {"new"});
  EXPECT_EQ(get("scores.txt"), "new\r\n") << "once the lock is let go the save goes through";
}

// The file's bytes, read under a shared lock, as a reader that waits for
// writers in place would see them.
std::string lockedread(const std::string& file) {
  int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return "";
  flock(fd, LOCK_SH);
  std::string bytes;
  char chunk[8192];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
  close(fd);
  return bytes;
}

// Games saving the same shared file in place at once take turns: the file
// always holds one writer's whole save, never a mix of two.
TEST_F(lockedfolder, SavesInPlaceAtOnceNeverInterleave) {
  playerfile("scores.txt", "old\r\n", 0644);
  const std::string file = shared + "/scores.txt";
  constexpr int writers = 8, saves = 100;
  std::vector<lines> contents;
  std::vector<std::string> wholes = {"old\r\n"};
  for (int w = 0; w < writers; ++w) {
    // of lengths far apart, so that a longer save torn by a shorter one shows
    contents.emplace_back(static_cast<std::size_t>(30 + 150 * w), "writer " + std::to_string(w));
    std::string bytes;
    for (const std::string& l : contents.back()) bytes += l + "\r\n";
    wholes.push_back(bytes);
  }
  std::string finding = asplayer(who, [&] {
    std::string f = unless(!canmake(shared), "the player can write into the folder");
    // the writers start together, when the start pipe is closed
    int start[2];
    if (pipe(start) != 0) return f + "no pipe";
    std::vector<pid_t> running;
    for (int w = 0; w < writers; ++w) {
      pid_t pid = fork();
      if (pid == 0) {
        close(start[1]);
        char c;
        if (read(start[0], &c, 1) != 0) _exit(1);
        for (int i = 0; i < saves; ++i) {
          stream s = WriteFile(file);
          for (const std::string& l : contents[static_cast<std::size_t>(w)]) WriteLine(s, l);
          CloseStream(s);
        }
        _exit(0);
      }
      if (pid > 0) running.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    int torn = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (!running.empty() && std::chrono::steady_clock::now() < deadline) {
      if (std::find(wholes.begin(), wholes.end(), lockedread(file)) == wholes.end()) ++torn;
      int status = 0;
      running.erase(std::remove_if(running.begin(), running.end(),
                                   [&](pid_t pid) { return waitpid(pid, &status, WNOHANG) == pid; }),
                    running.end());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (pid_t pid : running) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    f += unless(running.empty(), "writers still saving at the deadline");
    f += unless(torn == 0, std::to_string(torn) + " reads found a torn file");
    const std::string last = contentsof(file);
    f += unless(std::find(wholes.begin() + 1, wholes.end(), last) != wholes.end(), "the file ends as no one's save");
    return f;
  });
  EXPECT_EQ(finding, "");
  EXPECT_EQ(entries("shared"), lines{"scores.txt"});
}

// A file of another owner that the player may write through its group (a
// shared score file) is saved in place: a new file would be the player's,
// and its owner would lose it.
TEST_F(filetest, AFileOfAnotherOwnerIsSavedInPlaceAndKeepsItsOwner) {
  harness::player who = unprivileged();
  if (geteuid() != 0 || !who.found) GTEST_SKIP() << "needs root and the user nobody";
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  const std::string shared = path("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(chown(shared.c_str(), who.uid, who.gid), 0);
  put("shared/scores.txt", "old\r\n");
  const std::string file = shared + "/scores.txt";
  ASSERT_EQ(chown(file.c_str(), 0, who.gid), 0);
  ASSERT_EQ(chmod(file.c_str(), 0664), 0);
  const struct stat before = statof(file);
  std::string finding = asplayer(who, [&] {
    std::string f = unless(canmake(shared), "the player cannot make files in the folder");
    stream s = WriteFile(file);
    WriteLine(s, "new");
    CloseStream(s);
    return f + unless(static_cast<bool>(s), "no stream for a file the player may write");
  });
  EXPECT_EQ(finding, "");
  EXPECT_EQ(get("shared/scores.txt"), "new\r\n");
  const struct stat after = statof(file);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, who.gid);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(entries("shared"), lines{"scores.txt"});
}

// ---- what a save follows and what a read opens ----

// A chain of relative links through long folder names, which the system
// follows (it never holds more of the path than one link's text), is
// followed by a save to its end.
TEST_F(filetest, ALongChainOfRelativeLinksIsFollowedToItsEnd) {
  const int links = 40;  // the most the system follows
  auto hop = [](int i) { return "d" + std::to_string(i) + std::string(200, 'x'); };
  for (int i = 0; i <= links; ++i) ASSERT_EQ(mkdir(path(hop(i)).c_str(), 0755), 0);
  for (int i = 0; i < links; ++i) {
    std::string next = "../" + hop(i + 1) + (i + 1 < links ? "/l" : "/scores.txt");
    ASSERT_EQ(symlink(next.c_str(), path(hop(i) + "/l").c_str()), 0);
  }
  put(hop(links) + "/scores.txt", "old\r\n");
  const std::string first = path(hop(0) + "/l");
  int fd = open(first.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0) << "the system follows the chain";
  close(fd);
  save(hop(0) + "/l", {"new"});
  EXPECT_EQ(get(hop(links) + "/scores.txt"), "new\r\n");
  EXPECT_TRUE(islink(first));
  EXPECT_EQ(entries(hop(links)), lines{"scores.txt"});
}

// In a sticky folder that everyone may write, a save follows a link only
// when it is the process's own or the folder owner's: a link another user
// planted there does not turn a save of root's onto a file of root's.
TEST_F(filetest, ALinkPlantedInASharedStickyFolderIsNotFollowed) {
  const passwd* other = getpwnam("nobody");
  if (geteuid() != 0 || !other || other->pw_uid == 0) GTEST_SKIP() << "needs root and the user nobody";
  const uid_t root = 0, nobody = other->pw_uid;
  struct plantcase {
    const char* name;
    mode_t mode;  // of the folder that holds the link
    uid_t folderowner, linkowner;
    bool followed;
  };
  const plantcase cases[] = {
      {"another user's link in a sticky shared folder", 01777, root, nobody, false},
      {"the folder owner's link", 01777, nobody, nobody, true},
      {"the process's own link", 01777, root, root, true},
      {"a shared folder that is not sticky", 0777, root, nobody, true},
      {"a sticky folder that not everyone may write", 01755, root, nobody, true},
  };
  for (const plantcase& c : cases) {
    std::filesystem::remove_all(path("shared"));
    ASSERT_EQ(mkdir(path("shared").c_str(), 0755), 0);
    ASSERT_EQ(chown(path("shared").c_str(), c.folderowner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(path("shared").c_str(), c.mode), 0);
    put("secret", "root only\r\n");
    ASSERT_EQ(chmod(path("secret").c_str(), 0600), 0);
    ASSERT_EQ(symlink("../secret", path("shared/prefs.qfp").c_str()), 0);
    ASSERT_EQ(lchown(path("shared/prefs.qfp").c_str(), c.linkowner, static_cast<gid_t>(-1)), 0);
    stream s = WriteFile(path("shared/prefs.qfp"));
    EXPECT_EQ(static_cast<bool>(s), c.followed) << c.name;
    WriteLine(s, "written");
    CloseStream(s);
    EXPECT_EQ(get("secret"), c.followed ? "written\r\n" : "root only\r\n") << c.name;
    EXPECT_EQ(linkof(path("shared/prefs.qfp")), "../secret") << c.name;
    EXPECT_EQ(entries("shared"), lines{"prefs.qfp"}) << c.name;
  }
}

// A pipe or a device in place of a file, or a link to one, reads at once as
// a file that cannot be opened, and a save leaves it alone. The reads run
// in a child process, so one that waits fails at the deadline.
TEST_F(filetest, APipeOrADeviceReadsAtOnceAsAFileThatCannotBeOpened) {
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
  const std::vector<std::pair<std::string, std::string>> linked = {
      {"to-pipe", "pipe"}, {"to-zero", "/dev/zero"}, {"to-null", "/dev/null"}};
  for (const auto& [link, text] : linked) ASSERT_EQ(symlink(text.c_str(), path(link).c_str()), 0);
  const std::vector<std::string> names = {"pipe", "to-pipe", "to-zero", "to-null"};
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // one bit for each name that opened
    int opened = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (ReadFile(path(names[i])) || WriteFile(path(names[i]))) opened |= 1 << i;
    }
    _exit(opened);
  }
  int status = 0;
  ASSERT_TRUE(harness::awaitchild(pid, status, std::chrono::seconds(30))) << "a read waited";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "one bit for each name, in order, that opened";
  EXPECT_TRUE(S_ISFIFO(statof(path("pipe")).st_mode));
  for (const auto& [link, text] : linked) EXPECT_EQ(linkof(path(link)), text) << link;
}

}  // namespace
