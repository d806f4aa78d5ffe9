// A stand-in for a disk busy with writeback, preloaded into the program
// (LD_PRELOAD): every fsync and fdatasync waits QF_SLOWSYNC_MS
// milliseconds (3000 when unset) and then does its work. With
// QF_SLOWSYNC_LOG naming a file, each call first adds a line to it, so a
// test can tell the stand-in was in place.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*syncfunction)(int);

static syncfunction realfsync;
static syncfunction realfdatasync;

// Resolved once as the library loads, before the program runs a line.
__attribute__((constructor)) static void findreal(void) {
  realfsync = (syncfunction)dlsym(RTLD_NEXT, "fsync");
  realfdatasync = (syncfunction)dlsym(RTLD_NEXT, "fdatasync");
}

static void note(const char* call) {
  const char* log = getenv("QF_SLOWSYNC_LOG");
  if (!log || !*log) return;
  int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[32];
  size_t n = strlen(call);
  memcpy(line, call, n);
  line[n++] = '\n';
  if (write(fd, line, n) < 0) {
    // a log that cannot be written leaves the wait as it is
  }
  close(fd);
}

static void slow(const char* call) {
  int saved = errno;
  note(call);
  const char* text = getenv("QF_SLOWSYNC_MS");
  long ms = text && *text ? strtol(text, NULL, 10) : 3000;
  if (ms < 0) ms = 0;
  struct timespec left = {ms / 1000, ms % 1000 * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  errno = saved;
}

static int call(syncfunction real, int fd) {
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}

int fsync(int fd) {
  slow("fsync");
  return call(realfsync, fd);
}

int fdatasync(int fd) {
  slow("fdatasync");
  return call(realfdatasync, fd);
}
