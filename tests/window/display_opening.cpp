// Opening the display: a display that cannot be opened ends the program
// with one line and status 1; full screen letterboxes the 1024 by 768
// picture into the desktop.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mixer.h"
#include "platform/platform.h"
#include "window_support.h"

extern char** environ;

using namespace platform;

namespace {

// The test program runs itself with only the test below and an X display
// that does not exist, and reads what it wrote on standard error.
TEST(display, afailingdisplayendstheprogramwithonelineandstatusone) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0) {
      env.push_back(*e);
    }
  }
  env.push_back("DISPLAY=:987");
  env.push_back("SDL_VIDEODRIVER=x11");
  env.push_back("QF_DISPLAY_CHILD=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=display.childopensthedisplay";
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, filter.data(), nullptr};

  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipes[0]);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, exe, &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipes[1]);
  std::string err;
  char buffer[256];
  for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  close(pipes[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string start = "quillfray: cannot open the display: ";
  EXPECT_EQ(err.compare(0, start.size(), start), 0) << err;
  EXPECT_GT(err.size(), start.size() + 1) << "the reason is missing";
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

TEST(display, childopensthedisplay) {
  if (!std::getenv("QF_DISPLAY_CHILD")) GTEST_SKIP() << "run by the test above";
  usebackend(makesdlbackend());
  Graphics(1024, 768, 0, 60, 0);
  std::_Exit(3);  // Graphics came back
}

// Under Xvfb's 1280 by 1024 screen the picture is scaled by 1.25 to 1280 by
// 960, with 32 black rows above and below; the game still sees 1024 by 768.
TEST(display, fullscreenletterboxesthepictureintothedesktop) {
  windowtest::forgetdisplay();
  usebackend(makesdlbackend());
  Graphics(1024, 768, 32, 60, 0);
  sdltest::unpaced(true);
  resetdrawing();
  SetBlend(ALPHABLEND);
  Cls();
  DrawRect(0, 0, 1024, 768);
  SetColor(255, 0, 0);
  SetViewport(512, 384, 512, 384);
  DrawRect(0, 0, 1024, 768);
  int width = 0, height = 0;
  auto drawable = sdltest::readdrawable(width, height);
  ASSERT_EQ(width, 1280);
  ASSERT_EQ(height, 1024);
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &drawable[(static_cast<std::size_t>(y) * width + x) * 4];
    return windowtest::rgba{p[0], p[1], p[2], 0};
  };
  for (int x : {0, 639, 640, 1279}) {
    EXPECT_EQ(at(x, 31), (windowtest::rgba{0, 0, 0, 0})) << x;
    EXPECT_EQ(at(x, 992), (windowtest::rgba{0, 0, 0, 0})) << x;
  }
  EXPECT_EQ(at(0, 32), (windowtest::rgba{255, 255, 255, 0}));
  EXPECT_EQ(at(639, 511), (windowtest::rgba{255, 255, 255, 0}));
  EXPECT_EQ(at(640, 512), (windowtest::rgba{255, 0, 0, 0}));
  EXPECT_EQ(at(1279, 991), (windowtest::rgba{255, 0, 0, 0}));

  auto picture = windowtest::readframe();
  EXPECT_EQ(picture.at(0, 0), (windowtest::rgba{255, 255, 255, 255}));
  EXPECT_EQ(picture.at(511, 383), (windowtest::rgba{255, 255, 255, 255}));
  EXPECT_EQ(picture.at(512, 384)[1], 0);

  // dots scale with the picture too: a row of 8 by 8 squares (point
  // sprites once there are enough of them) covers 10 by 10 drawable pixels each
  Cls();
  SetViewport(0, 0, 1024, 768);
  SetColor(0, 255, 0);
  for (int i = 0; i < 40; ++i) DrawRect(16.0f * i, 400, 8, 8);
  drawable = sdltest::readdrawable(width, height);
  for (int i : {0, 20, 39}) {
    int left = 20 * i, top = 32 + 500;
    EXPECT_EQ(at(left, top), (windowtest::rgba{0, 255, 0, 0})) << i;
    EXPECT_EQ(at(left + 9, top + 9), (windowtest::rgba{0, 255, 0, 0})) << i;
    EXPECT_EQ(at(left + 10, top + 5), (windowtest::rgba{0, 0, 0, 0})) << i;
    EXPECT_EQ(at(left + 5, top + 10), (windowtest::rgba{0, 0, 0, 0})) << i;
    EXPECT_EQ(at(left + 5, top - 1), (windowtest::rgba{0, 0, 0, 0})) << i;
  }
  Flip(1);
  // the next window test opens a window again
  windowtest::forgetdisplay();
}

// The dummy driver plays nothing: the game runs silent, and its channels
// play out by the clock rather than through a device.
TEST(display, withthedummyaudiodriverthemixerhasnodevice) {
  windowtest::forgetdisplay();
  const char* before = std::getenv("SDL_AUDIODRIVER");
  std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  usebackend(makesdlbackend());
  Graphics(1024, 768, 0, 60, 0);
  EXPECT_FALSE(mixer::deviceattached());
  if (before) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  windowtest::forgetdisplay();
}

}  // namespace
