// Files: reading a small text file line by line, and saving one safely.
//
// A file opened for reading is read whole into memory (the game's files are
// a few hundred bytes; at most readcap bytes are taken). A file opened for
// writing is written into a new temporary file beside it; closing the
// stream flushes and syncs that file and renames it over the old one, so the
// old contents stay whole until the new ones are safely on disk. A save that
// fails, or is cut short, leaves the old file untouched.
#include <fcntl.h>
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

// Makes a rename in the folder durable; a folder that cannot be synced
// (some file systems) still has the rename.
void syncfolder(const std::string& folder) {
  if (!syncing) return;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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
  std::string target;
  std::string temporary;
  std::string pending;  // lines not yet written
  bool failed = false;

  bool flush() {
    if (!failed && !pending.empty()) failed = !writeall(fd, pending.data(), pending.size());
    pending.clear();
    return !failed;
  }

  // Ends a write: the new file replaces the old one only when every write,
  // the sync and the close succeeded; otherwise the temporary file goes.
  void finish() {
    bool ok = flush() && (!syncing || ::fsync(fd) == 0);
    if (::close(fd) != 0) ok = false;
    fd = -1;
    if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) {
      syncfolder(folderof(target));
    } else {
      ::unlink(temporary.c_str());
    }
  }

  // A write stream dropped without CloseStream is abandoned, not saved:
  // its lines may be cut short (an exception ended the save, say).
  ~filestream() {
    if (writing && !closed) {
      ::close(fd);
      ::unlink(temporary.c_str());
    }
  }
};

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
  // A folder, or a file that may not be written, is not replaced.
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode) || ::access(path.c_str(), W_OK) != 0) return nullptr;
  }
  auto s = std::make_shared<filestream>();
  s->writing = true;
  s->target = path;
  // A name of our own beside the target: the process id and a counter, and
  // O_EXCL so an existing file is never taken over.
  for (int attempt = 0; attempt < 100 && s->fd < 0; ++attempt) {
    s->temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(tempcounter++);
    s->fd = ::open(s->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (s->fd < 0 && errno != EEXIST) break;
  }
  if (s->fd < 0) {
    s->writing = false;
    return nullptr;
  }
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
  if (s->pending.size() >= flushsize) s->flush();
}

bool Eof(const stream& s) {
  if (!s || s->writing || s->closed) return true;
  return s->position >= s->data.size();
}

void CloseStream(const stream& s) {
  if (!s || s->closed) return;
  s->closed = true;
  if (s->writing) {
    s->finish();
  } else {
    s->data.clear();
    s->data.shrink_to_fit();
  }
}

}  // namespace platform
