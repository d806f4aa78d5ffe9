// Checks run in a child process as an unprivileged user.
#include "support/player.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace harness {

namespace {

// Gives up root for the player, for good; true when it is given up.
bool becomeplayer(const player& who) {
  // Without root there is nothing to give up, and the current user serves as the player.
  if (geteuid() != 0) return true;
  // The user id goes last, because changing the groups needs root. For root, setuid replaces the
  // real, effective and saved ids together.
  if (setgroups(0, nullptr) != 0 || setgid(who.gid) != 0 || setuid(who.uid) != 0) return false;
  // a process that changed its user cannot otherwise be read by the sanitizers
  prctl(PR_SET_DUMPABLE, 1);
  // Succeeds only if the attempt to become root again fails.
  return setuid(0) != 0;
}

}  // namespace

// Polls, since waitpid has no time limit of its own. After the deadline the child is killed and
// still waited for, so no zombie remains.
bool awaitchild(pid_t pid, int& status, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

player unprivileged() {
  if (geteuid() != 0) return {true, geteuid(), getegid()};
  const passwd* pw = getpwnam("nobody");
  if (!pw || pw->pw_uid == 0) return {};
  return {true, pw->pw_uid, pw->pw_gid};
}

// An empty string means the check passed. The child sends its finding through a pipe, as its
// memory is separate from the parent's.
std::string asplayer(const player& who, const std::function<std::string()>& check) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid < 0) return "no child process";
  if (pid == 0) {
    close(out[0]);
    std::string finding = becomeplayer(who) ? check() : "cannot become the user " + std::to_string(who.uid);
    bool told = write(out[1], finding.data(), finding.size()) == static_cast<ssize_t>(finding.size());
    // _exit skips the exit handlers and static destructors inherited from the parent.
    _exit(finding.empty() && told ? 0 : 1);
  }
  // While the parent held this end open, the read loop below would never reach end of file.
  close(out[1]);
  int status = 0;
  bool ended = awaitchild(pid, status);
  std::string finding;
  char chunk[512];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) {
    finding.append(chunk, static_cast<std::size_t>(got));
  }
  close(out[0]);
  if (!ended) return "the child did not end within its deadline";
  if (!WIFEXITED(status)) return "the child died of signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0 && finding.empty()) return "the child failed without a finding";
  return finding;
}

std::string saveinclosedfolder(const player& who, const std::string& folder, const std::string& file,
                               mode_t mode, const std::function<void()>& save) {
  const std::string path = folder + "/" + file;
  if (chown(path.c_str(), who.uid, who.gid) != 0) return "cannot give " + file + " to the player";
  if (chmod(path.c_str(), mode) != 0) return "cannot set the mode of " + file;
  // Without write permission on the folder, the player can neither create, rename nor remove
  // entries in it; the file's own mode still decides whether it can be rewritten.
  if (chmod(folder.c_str(), 0555) != 0) return "cannot close the folder to writing";
  std::string finding = asplayer(who, [&] {
    save();
    return std::string();
  });
  // Restored whatever the finding was, so the folder can be written again.
  chmod(folder.c_str(), 0755);
  return finding;
}

}  // namespace harness
