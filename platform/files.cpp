// Files: reading a small text file line by line, and saving one safely.
//
// A file opened for reading is read whole into memory (the game's files are
// a few hundred bytes; at most readcap bytes are taken). Only a regular file
// is read: a pipe or a device in its place reads, at once, as a file that
// cannot be opened.
//
// A file opened for writing holds its lines until the stream is closed.
// Closing writes them into a new temporary file beside the old one, syncs
// it, gives it the old file's mode and owner, and renames it over the old
// one, so the old contents stay whole until the new ones are safely on disk.
// A save that fails, or is cut short, leaves the old file untouched.
//
// The old file itself is written (a save in place) only where the folder
// refuses a new file, where a new file could not have the old one's owner,
// or where the old file cannot be replaced by a rename (a file mounted on
// its own). Such a save locks the file, reserves room for the new bytes and
// writes nothing when either fails. A save lost for any other reason (a full
// disk) leaves the old file as it was.
//
// A save through a symlink goes to the file its chain of links names; the
// links stay as they are. The chain is followed hop by hop from the folder
// of each link, and only as the system would let this process follow it.
// Temporary files that killed saves left behind are removed by the next
// save of the same file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "platform/backend.h"

namespace platform {

namespace {

constexpr std::size_t readcap = 1 << 20;  // the most of a file ReadFile takes
constexpr int maxlinks = 40;              // links followed before a chain counts as a loop
// How long a save in place waits for another writer's lock before it is lost.
constexpr auto lockwait = std::chrono::seconds(3);
// Temporary files are named "." + the file's name + tempmark + the writer's
// process id + "-" + a counter: ".scores.txt.qfsave-4242-0".
constexpr const char* tempmark = ".qfsave-";
// Bytes left before writes fail (tests); -1 when writes never fail on purpose.
long writebudget = -1;
// The error with which making a temporary file, or the rename that ends a
// save, fails on purpose (tests); 0 when it does not.
int temporaryerror = 0;
int renameerror = 0;
unsigned tempcounter = 0;
// Whether a save syncs its file and folder to disk (fuzzing turns it off).
bool syncing = true;

// An open file descriptor, closed when it goes.
struct descriptor {
  int fd = -1;
  descriptor() = default;
  explicit descriptor(int opened) : fd(opened) {}
  descriptor(descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  descriptor& operator=(descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd = std::exchange(other.fd, -1);
    }
    return *this;
  }
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  explicit operator bool() const { return fd >= 0; }
};

// A name in an open folder: the file a save writes.
struct place {
  descriptor folder;
  std::string name;
};

// Writes all of data, as far as the write budget allows; false when a write
// fails.
bool writeall(int fd, const char* data, std::size_t length) {
  bool starved = false;
  if (writebudget >= 0 && length > static_cast<std::size_t>(writebudget)) {
    length = static_cast<std::size_t>(writebudget);
    starved = true;
  }
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
    if (writebudget >= 0) writebudget -= written;
  }
  return !starved;
}

std::string folderof(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameof(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens the folder that holds path, relative to the folder base; the system
// follows any links of the folder part itself, by its own rules.
descriptor openfolder(int base, const std::string& path) {
  return descriptor(::openat(base, folderof(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Makes a rename in the folder durable; a folder that cannot be synced
// (some file systems) still has the rename.
void syncfolder(const place& at) {
  if (!syncing) return;
  descriptor folder(::openat(at.folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.fd);
}

// The text a symlink holds; empty when it cannot be read.
std::string linktext(const place& at) {
  std::string text(256, '\0');
  for (;;) {
    ssize_t got = ::readlinkat(at.folder.fd, at.name.c_str(), text.data(), text.size());
    if (got < 0) return "";
    if (static_cast<std::size_t>(got) < text.size()) return text.substr(0, static_cast<std::size_t>(got));
    if (text.size() >= 65536) return "";
    text.resize(text.size() * 2);
  }
}

// Whether the system would let this process follow the link: in a sticky
// folder that everyone may write, only a link of the process's own user or
// of the folder's owner, so that a link another user planted there cannot
// send a save onto a file that user may not write.
bool mayfollow(const place& at, const struct stat& link) {
  struct stat folder;
  if (::fstat(at.folder.fd, &folder) != 0) return false;
  bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Finds the file a save of path writes: path itself or, where path is a
// symlink, the file its chain of links finally names, even one not there
// yet (the save makes it). False when the chain loops, names no file name,
// or holds a link the process may not follow. Each hop starts from the open
// folder of its link, so the path never grows however long the chain.
bool locate(const std::string& path, place& at) {
  at.folder = openfolder(AT_FDCWD, path);
  at.name = nameof(path);
  for (int hop = 0; hop <= maxlinks; ++hop) {
    if (!at.folder || at.name.empty() || at.name == "." || at.name == "..") return false;
    struct stat st;
    if (::fstatat(at.folder.fd, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    if (!mayfollow(at, st)) return false;
    std::string text = linktext(at);
    if (text.empty()) return false;
    // a relative link is relative to the folder that holds it
    at.folder = openfolder(at.folder.fd, text);
    at.name = nameof(text);
  }
  return false;
}

bool alldigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string temporaryname(const std::string& name) {
  return "." + name + tempmark + std::to_string(::getpid()) + "-" + std::to_string(tempcounter++);
}

// Whether entry has the form of our temporary names for the file name.
bool istemporary(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + tempmark;
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  std::size_t dash = entry.find('-', prefix.size());
  if (dash == std::string::npos) return false;
  return alldigits(entry.substr(prefix.size(), dash - prefix.size())) && alldigits(entry.substr(dash + 1));
}

// Whether the name in the folder still names the file open on fd.
bool samefile(int fd, const place& at, const std::string& name) {
  struct stat opened, named;
  if (::fstat(fd, &opened) != 0 || ::fstatat(at.folder.fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes the temporary files that saves of this file left when they were
// killed before their rename: regular files with our temporary names for
// it whose lock no writer holds (a save in progress holds its lock until
// its rename). Nothing else in the folder is touched.
void removestale(const place& at) {
  descriptor listing(::openat(at.folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) return;
  DIR* dir = ::fdopendir(listing.fd);
  if (!dir) return;
  listing.fd = -1;  // the listing now owns it
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!istemporary(name, at.name)) continue;
    struct stat st;
    if (::fstatat(at.folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    descriptor file(::openat(at.folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file && ::flock(file.fd, LOCK_EX | LOCK_NB) == 0 && samefile(file.fd, at, name)) {
      ::unlinkat(at.folder.fd, name.c_str(), 0);
    }
  }
  ::closedir(dir);
}

// Takes the file's exclusive lock, waiting at most lockwait for another
// writer to let it go; false when it stays taken. A file system without
// locks lets the save go on unlocked.
bool lockfile(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + lockwait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Whether the file system has room for the file to hold length bytes: what
// goes beyond the blocks the file has now must fit in the free ones.
bool hasroom(int fd, std::size_t length) {
  struct stat st;
  struct statvfs space;
  if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &space) != 0) return false;
  const std::uint64_t held = static_cast<std::uint64_t>(st.st_blocks) * 512;
  if (length <= held) return true;
  return length - held <= static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

// Reserves room on disk for the first length bytes of the file, so the
// writes that follow cannot run out of space halfway; the file's size
// stays as it is until they are done. A file system that cannot reserve is
// asked for its free space instead. The test write budget stands for the
// free space: all the bytes of the save must fit in it.
bool reserve(int fd, std::size_t length) {
  if (writebudget >= 0) {
    if (length > static_cast<std::size_t>(writebudget)) return false;
    writebudget -= static_cast<long>(length);
  }
  if (length == 0) return true;
  for (;;) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return hasroom(fd, length);
    return false;
  }
}

// Writes all of bytes from the start of the file, in room already reserved.
bool writefromstart(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

struct filestream {
  bool writing = false;
  bool closed = false;
  // reading
  std::string data;
  std::size_t position = 0;
  // writing: the lines, held until the stream is closed
  std::string pending;
  place target;           // the file saved: path, or the file its links name
  descriptor file;        // the temporary file, or the target for a save in place
  std::string temporary;  // its name in the target's folder; empty in place
  bool inplace = false;
  // the old file, where there is one: its mode and owner go to the new one
  bool keepmode = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;

  // Removes the temporary file, still locked, so no other save takes it
  // for stale in between.
  void droptemporary() {
    if (!temporary.empty()) ::unlinkat(target.folder.fd, temporary.c_str(), 0);
    temporary.clear();
    file.reset();
  }

  // A write stream dropped without CloseStream is abandoned, not saved:
  // its lines may be cut short (an exception ended the save, say).
  ~filestream() {
    if (writing && !closed) droptemporary();
  }
};

namespace {

// Makes a temporary file of our own beside the target, locked while it is
// written; 0, or the error that kept it from being made. A file that a
// cleaning save took between its making and the lock (it then removes it)
// is given up for another name.
int opentemporary(filestream& s) {
  // private until closing gives it the old file's mode
  const mode_t mode = s.keepmode ? 0600 : 0644;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (temporaryerror != 0) return temporaryerror;
    const std::string name = temporaryname(s.target.name);
    descriptor fd(::openat(s.target.folder.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd && errno == EEXIST) continue;
    if (!fd) return errno;
    // a file system without locks has no cleaning save that could take it
    bool locked = ::flock(fd.fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (locked && samefile(fd.fd, s.target, name)) {
      s.file = std::move(fd);
      s.temporary = name;
      return 0;
    }
  }
  return EEXIST;
}

// Gives the temporary file the old file's owner and group where the process
// may (root may; a user may give a group they are in); false when the new
// file would not have both, and would take the file from its owner.
bool ownerkept(filestream& s) {
  if (::fchown(s.file.fd, s.owner, s.group) != 0) ::fchown(s.file.fd, static_cast<uid_t>(-1), s.group);
  struct stat st;
  return ::fstat(s.file.fd, &st) == 0 && st.st_uid == s.owner && st.st_gid == s.group;
}

// Opens the target itself for a save in place; only a regular file.
bool openinplace(filestream& s) {
  descriptor fd(::openat(s.target.folder.fd, s.target.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (!fd || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  s.file = std::move(fd);
  s.inplace = true;
  return true;
}

// Ends a save in place. Under the file's lock, room for the new bytes is
// reserved, then they go over the old ones from the start, the file is cut
// to their length and synced. Until the reservation succeeded nothing was
// written, so a save lost there leaves the old file whole, and no other
// save writes between.
void saveinplace(filestream& s) {
  const int fd = s.file.fd;
  if (lockfile(fd) && reserve(fd, s.pending.size()) && writefromstart(fd, s.pending) &&
      ::ftruncate(fd, static_cast<off_t>(s.pending.size())) == 0 && syncing) {
    ::fsync(fd);
  }
  ::flock(fd, LOCK_UN);
  s.file.reset();
}

// Ends a save through the temporary file: it replaces the old file only
// when every write and the sync succeeded; otherwise it goes. It is
// renamed while its lock is held, so no other save takes it for stale. An
// old file that cannot be replaced by a rename (EBUSY: it is mounted on its
// own) is saved in place instead.
void savetemporary(filestream& s) {
  const int fd = s.file.fd;
  bool written = writeall(fd, s.pending.data(), s.pending.size());
  // a file system that refuses the old mode still takes the save
  if (written && s.keepmode) ::fchmod(fd, s.mode);
  written = written && (!syncing || ::fsync(fd) == 0);
  int failure = renameerror;
  if (written && failure == 0) {
    const int folder = s.target.folder.fd;
    if (::renameat(folder, s.temporary.c_str(), folder, s.target.name.c_str()) == 0) {
      syncfolder(s.target);
      s.temporary.clear();
      s.file.reset();
      return;
    }
    failure = errno;
  }
  s.droptemporary();
  if (written && failure == EBUSY && s.keepmode && openinplace(s)) saveinplace(s);
}

}  // namespace

namespace files {
void failwritesafter(long bytes) { writebudget = bytes < 0 ? -1 : bytes; }
void failtemporarywith(int error) { temporaryerror = error; }
void failrenamewith(int error) { renameerror = error; }
void skipsync(bool on) { syncing = !on; }
}  // namespace files

stream ReadFile(const std::string& path) {
  // Only a regular file is opened, and without waiting, so a pipe that
  // takes the file's place between the look and the open cannot hold the
  // game either.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  auto s = std::make_shared<filestream>();
  char chunk[16384];
  while (s->data.size() < readcap) {
    std::size_t want = std::min(sizeof chunk, readcap - s->data.size());
    ssize_t got = ::read(fd.fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return nullptr;  // a file that cannot be read
    if (got == 0) break;
    s->data.append(chunk, static_cast<std::size_t>(got));
  }
  return s;
}

stream WriteFile(const std::string& path) {
  auto s = std::make_shared<filestream>();
  if (!locate(path, s->target)) return nullptr;
  const place& at = s->target;
  // Only a regular file is replaced: not a folder, a device or a pipe a
  // link may name, nor a file that may not be written.
  struct stat existing;
  if (::fstatat(at.folder.fd, at.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(existing.st_mode) || ::faccessat(at.folder.fd, at.name.c_str(), W_OK, AT_EACCESS) != 0) {
      return nullptr;
    }
    s->keepmode = true;
    s->mode = existing.st_mode & 0777;
    s->owner = existing.st_uid;
    s->group = existing.st_gid;
  } else if (errno != ENOENT) {
    return nullptr;
  }
  removestale(at);
  // The old file is written in place only where the folder refuses a new
  // file, or where a new one would not be the old owner's; a temporary file
  // lost for want of space, or anything else, loses the save.
  int refused = opentemporary(*s);
  bool inplace = s->keepmode && (refused == EACCES || refused == EPERM || (refused == 0 && !ownerkept(*s)));
  if (inplace) {
    s->droptemporary();
    if (!openinplace(*s)) return nullptr;
  } else if (refused != 0) {
    return nullptr;
  }
  s->writing = true;
  return s;
}

// A new empty file, made only where nothing of that name exists (not even a
// link): a file already there, one the game may not read say, is never
// emptied.
bool CreateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

// The bytes up to LF; a zero byte or the end of the file also ends the line.
// CR bytes are dropped wherever they stand, so LF files read as CR LF ones.
std::string ReadLine(const stream& s) {
  std::string line;
  if (!s || s->writing || s->closed) return line;
  while (s->position < s->data.size()) {
    char c = s->data[s->position++];
    if (c == '\n' || c == '\0') break;
    if (c != '\r') line += c;
  }
  return line;
}

void WriteLine(const stream& s, const std::string& text) {
  if (!s || !s->writing || s->closed) return;
  s->pending += text;
  s->pending += "\r\n";
}

bool Eof(const stream& s) {
  if (!s || s->writing || s->closed) return true;
  return s->position >= s->data.size();
}

void CloseStream(const stream& s) {
  if (!s || s->closed) return;
  s->closed = true;
  if (s->writing && s->inplace) {
    saveinplace(*s);
  } else if (s->writing) {
    savetemporary(*s);
  }
  s->pending.clear();
  s->pending.shrink_to_fit();
  s->data.clear();
  s->data.shrink_to_fit();
}

}  // namespace platform
