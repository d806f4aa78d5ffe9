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

}  // namespace harness
