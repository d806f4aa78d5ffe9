// The system's quit request, ending the program, and the program's folder.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/backend.h"

namespace platform {

namespace {
bool quitrequested = false;
}  // namespace

void requestquit() { quitrequested = true; }

void resetquit() { quitrequested = false; }

// The backend is pumped first, so a window closed since the last Flip counts.
bool AppTerminate() {
  currentbackend().pump();
  return quitrequested;
}

// Every backend's end() ends the program or throws; abort stands in case
// one ever returns.
void End() {
  currentbackend().end();
  std::abort();
}

// Assets and the two data files are named relative to the program, so its
// folder becomes the current one; when /proc cannot tell, nothing changes.
void enterprogramfolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // a path that fills the whole buffer may have been cut short
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return;
  std::string exe(path, static_cast<std::size_t>(length));
  std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return;
  std::string folder = slash == 0 ? "/" : exe.substr(0, slash);
  if (chdir(folder.c_str()) != 0) {
    // the current folder stays as it was
  }
}

}  // namespace platform
