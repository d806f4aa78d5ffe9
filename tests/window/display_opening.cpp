// Opening the display: a display that cannot be opened ends the program
// with one line and status 1; full screen letterboxes the 1024 by 768
// picture into the desktop.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// What a run of the test program left: its exit status (-1 when a signal
// ended it, or when it was still running after a minute and was killed)
// and what it wrote on standard error.
struct childrun {
  int status = -1;
  std::string err;
};

// The test program run again with only the tests of the filter, the
// variables named taken out of its environment and the ones given added.
childrun runself(const std::string& tests, const std::vector<std::string>& removed,
                 const std::vector<std::string>& added) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool drop = false;
    for (const std::string& name : removed) {
      drop = drop || std::strncmp(*e, (name + "=").c_str(), name.size() + 1) == 0;
    }
    if (!drop) env.push_back(*e);
  }
  env.insert(env.end(), added.begin(), added.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + tests;
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, filter.data(), nullptr};

  childrun run;
  int pipes[2];
  if (pipe(pipes) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipes[0]);
  pid_t child = 0;
  int spawned = posix_spawn(&child, exe, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipes[1]);
  if (spawned != 0) {
    close(pipes[0]);
    return run;
  }
  // read until the child closes standard error, for at most a minute
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[256];
  bool killed = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{pipes[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
      kill(child, SIGKILL);
      killed = true;
      break;
    }
    ssize_t n = read(pipes[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipes[0]);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status) && !killed) {
    run.status = WEXITSTATUS(status);
  }
  return run;
}

void expectoneline(const childrun& run) {
  EXPECT_EQ(run.status, 1);
  const std::string start = "quillfray: cannot open the display: ";
  EXPECT_EQ(run.err.compare(0, start.size(), start), 0) << run.err;
  EXPECT_GT(run.err.size(), start.size() + 1) << "the reason is missing";
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

// A runtime folder of its own, empty, so the Wayland library finds no
// display in it and has nothing to complain of either.
struct emptyruntime {
  char folder[32] = "/tmp/qf-runtime-XXXXXX";
  bool made = mkdtemp(folder) != nullptr;
  ~emptyruntime() {
    if (made) rmdir(folder);
  }
  std::string variable() const { return std::string("XDG_RUNTIME_DIR=") + folder; }
};

const char* const nodisplay = "no display was found";

// Mesa's software OpenGL, told to offer version 2.1 without these extensions.
std::vector<std::string> mesawithout(const char* extensions) {
  return {"MESA_GL_VERSION_OVERRIDE=2.1", std::string("MESA_EXTENSION_OVERRIDE=") + extensions,
          "QF_DISPLAY_CHILD=1"};
}

// The test program runs itself with only the test below and an X display
// that does not exist, and reads what it wrote on standard error.
TEST(display, afailingdisplayendstheprogramwithonelineandstatusone) {
  childrun run = runself("display.childopensthedisplay", {"DISPLAY", "SDL_VIDEODRIVER"},
                         {"DISPLAY=:987", "SDL_VIDEODRIVER=x11", "QF_DISPLAY_CHILD=1"});
  expectoneline(run);
  EXPECT_NE(run.err.find("DISPLAY=:987"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(nodisplay), std::string::npos) << run.err;
}

// A display that is named but will not open gives its own reason, as it
// was said while SDL tried it, in the one line; "no display was found"
// would send the player looking for the wrong fault.
TEST(display, anameddisplaythatwillnotopensayswhy) {
  emptyruntime runtime;
  ASSERT_TRUE(runtime.made);
  const char* ours = std::getenv("DISPLAY");
  ASSERT_TRUE(ours && *ours) << "the window tests run with a display";
  struct namedcase {
    const char* name;
    std::vector<std::string> added;
    std::vector<std::string> said;  // what the line holds
  };
  const namedcase cases[] = {
      // SDL falls back on its offscreen driver, with nothing to say of it
      {"nothing at the display", {"DISPLAY=:987"}, {"no display answered at DISPLAY=:987"}},
      // the test's own X server, which wants a key this run does not have
      // (last: an X server that takes any client skips it)
      {"authorisation refused",
       {"XAUTHORITY=/nonexistent"},
       {"uthori", std::string("(at DISPLAY=") + ours + ")"}},
  };
  for (const namedcase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> added = c.added;
    added.push_back("QF_DISPLAY_CHILD=1");
    added.push_back(runtime.variable());
    // each variable given replaces the test's own
    std::vector<std::string> removed = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
    for (const std::string& a : c.added) removed.push_back(a.substr(0, a.find('=')));
    childrun run = runself("display.childopensthedisplay", removed, added);
    if (run.status == 3) GTEST_SKIP() << "the X server takes clients without a key";
    expectoneline(run);
    for (const std::string& part : c.said) {
      EXPECT_NE(run.err.find(part), std::string::npos) << part << " in " << run.err;
    }
    EXPECT_EQ(run.err.find(nodisplay), std::string::npos) << run.err;
  }
}

// No display at all: SDL would fall back on a driver that shows nothing
// and the game would play on unseen; it says why it cannot open instead.
TEST(display, withoutanydisplaytheprogramsaysso) {
  emptyruntime runtime;
  ASSERT_TRUE(runtime.made);
  childrun run = runself("display.childopensthedisplay",
                         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
                         {"QF_DISPLAY_CHILD=1", runtime.variable()});
  expectoneline(run);
  EXPECT_NE(run.err.find(nodisplay), std::string::npos) << run.err;
}

// Every frame is drawn into a framebuffer object: a driver with neither
// ARB_framebuffer_object nor EXT_framebuffer_object (nor OpenGL 3.0) is a
// display that cannot be opened.
TEST(display, withoutframebufferobjectsthedisplaydoesnotopen) {
  childrun run = runself("display.childopensthedisplay", {},
                         mesawithout("-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object"));
  if (run.status == 3) GTEST_SKIP() << "the driver is not Mesa's: it offers them all the same";
  expectoneline(run);
  EXPECT_NE(run.err.find("framebuffer"), std::string::npos) << run.err;
}

// A driver that offers framebuffer objects only as EXT_framebuffer_object
// draws every picture of the drawing tests as one with ARB_framebuffer_object.
TEST(display, extframebufferobjectsdrawthesamepictures) {
  childrun run = runself("buffer/drawing.*", {}, mesawithout("-GL_ARB_framebuffer_object"));
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(display, childopensthedisplay) {
  if (!std::getenv("QF_DISPLAY_CHILD")) GTEST_SKIP() << "run by the test above";
  usebackend(makesdlbackend());
  Graphics(1024, 768, 0, 60, 0);
  std::_Exit(3);  // Graphics came back
}

// Under Xvfb's 1280 by 1024 screen the picture is scaled by 1.25 to 1280 by
// 960, with 32 black rows above and below; the game still sees 1024 by 768.
// The bars are black on every present, even where the driver spoils the
// window's buffer after each swap (the stand-in fills it with magenta).
TEST(display, fullscreenletterboxesthepictureintothedesktop) {
  windowtest::forgetdisplay();
  usebackend(makesdlbackend());
  sdltest::keepnothing(true);
  Graphics(1024, 768, 32, 60, 0);
  sdltest::unpaced(true);
  Flip(1);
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
  sdltest::keepnothing(false);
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
