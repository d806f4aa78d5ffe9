// Files: reading a small text file line by line, and saving one safely.
//
// A file opened for reading is read whole into memory (the game's files are
// a few hundred bytes; at most readcap bytes are taken). A file opened for
// writing is written into a new temporary file beside it; closing the
// stream flushes and syncs that file, gives it the old file's mode and
// owner, and renames it over the old one, so the old contents stay whole
// until the new ones are safely on disk. A save that fails, or is cut
// short, leaves the old file untouched.
//
// A save through a symlink goes to the file its chain of links names; the
// links stay as they are. Where no temporary file can be made beside the
// file (a folder the player may not write) but the file itself may be
// written, closing the stream writes the file in place. Temporary files that
// killed saves left behind are removed by the next save of the same file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/backend.h"

namespace platform {

namespace {

constexpr std::size_t readcap = 1 << 20;       // the most of a file ReadFile takes
constexpr std::size_t flushsize = 64 * 1024;  // written lines held before a write
constexpr int maxlinks = 40;                  // links followed before a chain counts as a loop
// Temporary files are named "." + the file's name + tempmark + the writer's
// process id + "-" + a counter: ".scores.txt.qfsave-4242-0".
constexpr const char* tempmark = ".qfsave-";
// Bytes left before writes fail (tests); -1 when writes never fail on purpose.
long writebudget = -1;
unsigned tempcounter = 0;
// Whether a save syncs its file and folder to disk (fuzzing turns it off).
bool syncing = true;

// Writes all of data; false when a write fails.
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

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Makes a rename in the folder durable; a folder that cannot be synced
// (some file systems) still has the rename.
void syncfolder(const std::string& folder) {
  if (!syncing) return;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The text a symlink holds; empty when it cannot be read.
std::string linktext(const std::string& path) {
  std::string text(256, '\0');
  for (;;) {
    ssize_t got = ::readlink(path.c_str(), text.data(), text.size());
    if (got < 0) return "";
    if (static_cast<std::size_t>(got) < text.size()) return text.substr(0, static_cast<std::size_t>(got));
    if (text.size() >= 65536) return "";
    text.resize(text.size() * 2);
  }
}

// The file a save of path writes: path itself or, where path is a symlink,
// the file its chain of links finally names, even one not there yet (the
// save makes it). Empty when the chain loops or cannot be read.
std::string savetarget(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop <= maxlinks; ++hop) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) return errno == ENOENT ? at : "";
    if (!S_ISLNK(st.st_mode)) return at;
    std::string text = linktext(at);
    if (text.empty()) return "";
    // a relative link is relative to the folder that holds it
    at = text[0] == '/' ? text : joined(folderof(at), text);
  }
  return "";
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

// Whether the name still names the file open on fd.
bool samefile(int fd, const std::string& path) {
  struct stat opened, named;
  if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes the temporary files that saves of this file left when they were
// killed before their rename: regular files with our temporary names for
// it whose lock no writer holds (a save in progress holds its lock until
// its rename). Nothing else in the folder is touched.
void removestale(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!istemporary(entry->d_name, name)) continue;
    std::string path = joined(folder, entry->d_name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && samefile(fd, path)) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

// Gives the file an owner and a group where the process may set them, or
// the group alone where only that is allowed (a group the user is in);
// false when the file stays the process's own.
bool giveowner(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group) == 0 || ::fchown(fd, static_cast<uid_t>(-1), group) == 0;
}

}  // namespace

struct filestream {
  bool writing = false;
  bool closed = false;
  // reading
  std::string data;
  std::size_t position = 0;
  // writing
  int fd = -1;
  std::string target;     // the file replaced: path, or the file its links name
  std::string temporary;  // empty for a save in place
  bool inplace = false;
  std::string pending;  // lines not yet written
  bool failed = false;
  // the old file's mode and owner, given to the new one
  bool keepmode = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;

  bool flush() {
    if (!failed && !pending.empty()) failed = !writeall(fd, pending.data(), pending.size());
    pending.clear();
    return !failed;
  }

  // The old file's owner where the process may set it, then its permission
  // bits; a file system that refuses either still takes the save.
  void takeoldmode() {
    if (!keepmode) return;
    giveowner(fd, owner, group);
    ::fchmod(fd, mode);
  }

  // Ends a save through the temporary file: it replaces the old file only
  // when every write and the sync succeeded; otherwise it goes. It is
  // renamed while its lock is held, so no other save takes it for stale.
  void replace() {
    bool ok = flush() && (!syncing || ::fsync(fd) == 0);
    if (ok) takeoldmode();
    if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) {
      syncfolder(folderof(target));
    } else {
      ::unlink(temporary.c_str());
    }
    ::close(fd);
    fd = -1;
  }

  // Ends a save in place: the new bytes over the old ones from the start,
  // the file cut to their length, then synced. Nothing was written before,
  // so until now the old file stood whole.
  void overwrite() {
    std::size_t length = pending.size();
    if (flush() && ::ftruncate(fd, static_cast<off_t>(length)) == 0 && syncing) ::fsync(fd);
    ::close(fd);
    fd = -1;
  }

  // A write stream dropped without CloseStream is abandoned, not saved:
  // its lines may be cut short (an exception ended the save, say).
  ~filestream() {
    if (writing && !closed) {
      ::close(fd);
      if (!inplace) ::unlink(temporary.c_str());
    }
  }
};

namespace {

// Makes a temporary file of our own beside the target, locked while it is
// written. A file that a cleaning save took between its making and the
// lock (it then removes it) is given up for another name.
bool opentemporary(filestream& s) {
  const std::string folder = folderof(s.target), name = nameof(s.target);
  // private until closing gives it the old file's mode
  mode_t mode = s.keepmode ? 0600 : 0644;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = joined(folder, temporaryname(name));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    // a file system without locks has no cleaning save that could take it
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (locked && samefile(fd, temporary)) {
      s.fd = fd;
      s.temporary = temporary;
      return true;
    }
    ::close(fd);
  }
  return false;
}

// Opens the target itself for a save in place; only a regular file.
bool openinplace(filestream& s) {
  int fd = ::open(s.target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  s.fd = fd;
  s.inplace = true;
  return true;
}

}  // namespace

namespace files {
void failwritesafter(long bytes) { writebudget = bytes < 0 ? -1 : bytes; }
void skipsync(bool on) { syncing = !on; }
}  // namespace files

stream ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto s = std::make_shared<filestream>();
  char chunk[16384];
  while (s->data.size() < readcap) {
    std::size_t want = std::min(sizeof chunk, readcap - s->data.size());
    ssize_t got = ::read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // a folder, or a file that cannot be read
      ::close(fd);
      return nullptr;
    }
    if (got == 0) break;
    s->data.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return s;
}

stream WriteFile(const std::string& path) {
  auto s = std::make_shared<filestream>();
  s->target = savetarget(path);
  const std::string name = nameof(s->target);
  if (name.empty() || name == "." || name == "..") return nullptr;
  // Only a regular file is replaced: not a folder, a device or a pipe a
  // link may name, nor a file that may not be written.
  struct stat existing;
  if (::lstat(s->target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) || ::faccessat(AT_FDCWD, s->target.c_str(), W_OK, AT_EACCESS) != 0) {
      return nullptr;
    }
    s->keepmode = true;
    s->mode = existing.st_mode & 0777;
    s->owner = existing.st_uid;
    s->group = existing.st_gid;
  }
  removestale(folderof(s->target), name);
  if (!opentemporary(*s) && !(s->keepmode && openinplace(*s))) return nullptr;
  s->writing = true;
  return s;
}

// An empty file in place of any file of that name.
bool CreateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
  if (!s || !s->writing || s->closed || s->failed) return;
  s->pending += text;
  s->pending += "\r\n";
  // a save in place holds every line until it is closed
  if (!s->inplace && s->pending.size() >= flushsize) s->flush();
}

bool Eof(const stream& s) {
  if (!s || s->writing || s->closed) return true;
  return s->position >= s->data.size();
}

void CloseStream(const stream& s) {
  if (!s || s->closed) return;
  s->closed = true;
  if (s->writing && s->inplace) {
    s->overwrite();
  } else if (s->writing) {
    s->replace();
  } else {
    s->data.clear();
    s->data.shrink_to_fit();
  }
}

}  // namespace platform
