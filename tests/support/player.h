// Runs a check as a user who may not write where root may: root writes into
// any folder, so a test of a folder closed to writing runs its case in a
// child process that gives up root for the user nobody. Run by another
// user, the case runs in the child as that user.
//
//   harness::player who = harness::unprivileged();
//   if (!who.found) GTEST_SKIP() << "no unprivileged user to run as";
//   EXPECT_EQ(harness::asplayer(who, [&] { return std::string(); }), "");
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace harness {

struct player {
  bool found = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// The user a check runs as: nobody when the tests run as root, else the
// tests' own user; found is false when root has no such user.
player unprivileged();

// Runs check in a child process as the player and gives its finding: empty
// when every check held, else what failed. The child is awaited with a
// deadline (and killed past it).
std::string asplayer(const player& who, const std::function<std::string()>& check);

// Makes the file the player's, with the mode, closes the folder to
// writing, runs save as the player and opens the folder again; gives the
// finding: empty when the save ran.
std::string saveinclosedfolder(const player& who, const std::string& folder, const std::string& file,
                               mode_t mode, const std::function<void()>& save);

// Waits for a child process with a deadline; one still running then is
// killed. True when it ended by itself, with its status.
bool awaitchild(pid_t pid, int& status, std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace harness
