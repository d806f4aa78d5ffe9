// The program in a folder of its own, driven by xdotool, read back and
// closed through libX11.
#include "play_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <unordered_map>

// Runs the game as a separate process and gives tests a way to look at it and steer it. A session
// copies the program into a temporary folder, forks it in start(), and finds its window by process
// id. Input goes out through xdotool child processes, while pictures come back over the session's
// own X connection as shot values that the pixel-counting methods examine. The waits poll
// running(), which also collects the exit status and clears the window id, so later screenshots
// come back empty. Failed waits save the last good picture and name its path in the test failure.
extern char** environ;

namespace playtest {

namespace {

Display* xof(void* d) { return static_cast<Display*>(d); }

// A window that goes away while it is read gives an X error; the default
// handler would end the test program, this one lets the caller see an
// empty picture.
bool xfailed = false;
int notexerror(Display*, XErrorEvent*) {
  xfailed = true;
  return 0;
}

bool onpath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // Empty entries in PATH are skipped, so the current folder is not searched by way of them.
    if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

fs::path program() { return fs::path(QF_GAME_DIR) / "quillfray"; }

void sleepms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How long a connection to the X server is tried before the tests give up.
constexpr int displaywaitms = 5000;

// A loaded X server can refuse a connection for a moment (while it resets
// after its last client left, say): tries again until it opens or the
// time runs out. A connection the server drops while it is being made
// would end the test program with SIGPIPE at its next write; ignored, the
// write fails, the connection does not open and is tried again.
Display* opendisplay() {
  ::signal(SIGPIPE, SIG_IGN);
  // At least one attempt is made whatever the limit, since the clock is read only after a failed
  // open. Null is the result once 5000 ms have passed, and callers must check for it.
  auto began = steady::now();
  for (;;) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    if (msince(began) >= displaywaitms) return nullptr;
    sleepms(50);
  }
}

}  // namespace

int msince(steady::time_point t) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - t).count());
}

// ---- the picture ----

color shot::at(int x, int y) const {
  // Three bytes per pixel, rows without padding: (2, 1) starts at (1 * 1024 + 2) * 3 = 3078.
  // Nothing is checked here, so the picture must not be empty and x and y must lie inside it; the
  // methods that walk a box clip it first.
  const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

bool shot::lit(int x, int y) const {
  color c = at(x, y);
  return c[0] > 8 || c[1] > 8 || c[2] > 8;
}

namespace {
// Cuts a box to the picture: {1000, -5, 1100, 10} becomes {1000, 0, 1024, 10}. A box wholly
// outside ends up with right <= left or bottom <= top, so the loops over it do not run.
box clipped(box b) {
  return {std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, shot::width),
          std::min(b.bottom, shot::height)};
}
}  // namespace

int shot::count(box b, const std::function<bool(color)>& test) const {
  // An empty picture has no bytes for at() to read, so this must come before the loops. The result
  // 0 therefore does not tell "no picture" from "no pixel passed".
  if (empty()) return 0;
  b = clipped(b);
  int n = 0;
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) n += test(at(x, y)) ? 1 : 0;
  }
  return n;
}

int shot::litcount(box b) const {
  return count(b, [](color c) { return c[0] > 8 || c[1] > 8 || c[2] > 8; });
}

int shot::greycount(box b, int level) const {
  return count(b, [level](color c) { return c[0] == level && c[1] == level && c[2] == level; });
}

box shot::bounds(box b, const std::function<bool(color)>& test) const {
  // Starts inside out, so that the first hit sets all four sides: a single pixel at (10, 20) gives
  // {10, 20, 11, 21}. With no hit it stays inside out, counts as empty and is returned as a plain
  // zero box.
  box found{width, height, 0, 0};
  if (empty()) return {};
  b = clipped(b);
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      if (!test(at(x, y))) continue;
      found.left = std::min(found.left, x);
      found.top = std::min(found.top, y);
      found.right = std::max(found.right, x + 1);
      found.bottom = std::max(found.bottom, y + 1);
    }
  }
  return found.empty() ? box{} : found;
}

// Works in two passes: the first counts each exact colour to find the commonest, the second calls
// bounds() for that colour alone. An empty or all-dark box gives 0 pixels and an empty `where`.
shot::flat shot::text(box b) const {
  flat result;
  if (empty()) return result;
  b = clipped(b);
  std::unordered_map<std::uint32_t, int> seen;
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      color c = at(x, y);
      if (std::max({c[0], c[1], c[2]}) < 10) continue;
      // The three channels are packed into one key for the map: (100, 200, 50) becomes 100 * 65536
      // + 200 * 256 + 50 = 6604850, which is taken apart again below.
      ++seen[static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2])];
    }
  }
  std::uint32_t best = 0;
  for (const auto& [value, n] : seen) {
    // On a tie the colour met first wins, and the map's order is unspecified, so tests should not
    // depend on which of two equally common colours is reported.
    if (n > result.pixels) {
      result.pixels = n;
      best = value;
    }
  }
  if (result.pixels == 0) return result;
  result.value = {static_cast<int>(best >> 16), static_cast<int>(best >> 8 & 255),
                  static_cast<int>(best & 255)};
  color want = result.value;
  result.where = bounds(b, [want](color c) { return c == want; });
  return result;
}

int shot::changed(const shot& other, box b) const {
  if (empty() || other.empty()) return 0;
  b = clipped(b);
  int n = 0;
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      color p = at(x, y), q = other.at(x, y);
      for (int i = 0; i < 3; ++i) {
        // A difference of up to 2 in a channel counts as equal: 100 against 102 is the same, 100
        // against 103 is a change. The break keeps a pixel that differs in several channels from
        // being counted more than once.
        if (std::abs(p[i] - q[i]) > 2) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

bool shot::savepng(const fs::path& path) const {
  if (empty()) return false;
  // A folder that cannot be made is not reported here; the write below then fails and the method
  // returns false.
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// ---- what the play-tests need ----

std::string missing() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "no X display (DISPLAY is not set)";
  // the first connection stays open, unused, to the end of the test
  // program: the server keeps a client, so it does not reset between
  // this check, the session's connection and the program's
  static Display* held = opendisplay();
  if (!held) return std::string("cannot open the X display ") + name;
  if (!onpath("xdotool")) return "xdotool is not installed";
  if (::access(program().c_str(), X_OK) != 0)
    return "the program is not built: " + program().string();
  return "";
}

fs::path screenshotfolder() { return fs::path(QF_GAME_DIR).parent_path() / "screenshots"; }

// ---- one run of the program ----

session::session(std::string sessionname) : name(std::move(sessionname)) {
  std::string pattern =
      (fs::temp_directory_path() / ("quillfray-play-" + name + "-XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in the string itself, so the real folder name is in `pattern` only
  // after this call. On failure `root` stays empty, which keeps the destructor from removing
  // anything.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder";
    return;
  }
  root = pattern;
  game = root / "game";
  fs::create_directory(game);
  fs::copy_file(program(), game / "quillfray");
  for (const char* folder : {"images", "sounds", "music"}) {
    fs::copy(fs::path(QF_GAME_DIR) / folder, game / folder, fs::copy_options::recursive);
  }
  // The handler holds for the whole process, not for this connection alone, and stays in place
  // after the session ends.
  XSetErrorHandler(notexerror);
  display = opendisplay();
}

session::~session() {
  // Walks a copy, because keyup() erases from `held`; the copy also keeps the string behind the
  // passed pointer alive. Keys left down would otherwise stay down in the X server for the next
  // test.
  for (const std::string& key : std::set<std::string>(held)) keyup({key.c_str()});
  // Both conditions matter: kill() with -1 would signal every process the user may signal, and
  // once `status` is set the process has been collected and its number may belong to another.
  if (pid > 0 && !status) {
    ::kill(pid, SIGKILL);
    int ignored = 0;
    ::waitpid(pid, &ignored, 0);
  }
  if (display) XCloseDisplay(xof(display));
  std::error_code ignored;
  // Comes after the program has been ended and collected, so it can no longer write into the
  // folder being removed.
  if (!root.empty()) fs::remove_all(root, ignored);
}

std::string session::readfile(const std::string& file) const {
  std::ifstream in(game / file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void session::writefile(const std::string& file, const std::string& bytes) const {
  std::ofstream out(game / file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void session::environment(const std::string& variable, const std::string& value) {
  // Only stored here; start() builds the child's environment from it, so a call after start() has
  // no effect on the running program.
  extraenv.emplace_back(variable, value);
}

bool session::start() {
  if (!display) {
    ADD_FAILURE() << "no X display within " << displaywaitms << " ms";
    return false;
  }
  // everything the child needs is made before fork: it only opens,
  // redirects, changes folder and runs the program
  std::vector<std::pair<std::string, std::string>> added = extraenv;
  const char* preload = std::getenv("QF_TEST_PRELOAD");
  bool given = std::any_of(added.begin(), added.end(),
                           [](const auto& entry) { return entry.first == "LD_PRELOAD"; });
  if (preload && *preload && !given) added.emplace_back("LD_PRELOAD", preload);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [variable, value] : added) {
      // The "=" is part of the compared prefix, so that replacing HOME leaves an entry such as
      // HOMEPAGE=x alone.
      replaced = replaced || entry.rfind(variable + "=", 0) == 0;
    }
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [variable, value] : added) env.push_back(variable + "=" + value);
  std::vector<char*> envp;
  // envp points into the strings of `env`, so `env` must not be changed from here until the child
  // has called execve.
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = (game / "quillfray").string();
  std::string log = (root / "output.txt").string();
  std::string here = game.string();
  char* argv[] = {path.data(), nullptr};

  // the program starts with SIGPIPE as a player's would, not ignored
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  pid = ::fork();
  // The child sends both output streams to output.txt. If the folder change or execve fails it
  // leaves with 127 through _exit, which skips the exit handlers and buffered output inherited
  // from the tests; the parent then reports status 127.
  if (pid == 0) {
    ::sigaction(SIGPIPE, &usual, nullptr);
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    if (::chdir(here.c_str()) == 0) ::execve(path.c_str(), argv, envp.data());
    ::_exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  window = findwindow(windowms);
  if (window == 0) {
    if (running()) {
      ADD_FAILURE() << "no window of the program appeared within " << windowms << " ms; "
                    << wrote();
    } else {
      ADD_FAILURE() << "the program ended (status " << *status << ") before its window appeared; "
                    << wrote();
    }
    return false;
  }
  // xdotool is given no window, so its keys go to whichever window has the focus. The XSync after
  // this makes the server handle the request before start() returns and a test sends its first
  // key.
  XSetInputFocus(xof(display), window, RevertToPointerRoot, CurrentTime);
  XSync(xof(display), False);
  return true;
}

// The program's top-level window: the one whose _NET_WM_PID is ours, once
// it is shown.
unsigned long session::findwindow(int ms) {
  // Looks at the direct children of the root window every 20 ms. It gives 0 at the deadline, or
  // sooner when running() finds that the program has ended.
  Display* d = xof(display);
  Atom pidatom = XInternAtom(d, "_NET_WM_PID", False);
  auto began = steady::now();
  while (msince(began) < ms && running()) {
    Window rootwindow = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &rootwindow, &parent, &children, &n)) {
      for (unsigned int i = 0; i < n; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool ours = false;
        if (XGetWindowProperty(d, children[i], pidatom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
          // Xlib hands over format 32 properties as an array of long, even where a long has 64
          // bits, hence the cast to unsigned long.
          ours = items == 1 && format == 32 &&
                 static_cast<int>(*reinterpret_cast<unsigned long*>(data)) == pid;
          XFree(data);
        }
        XWindowAttributes attributes{};
        // The window can carry its process id before it is mapped; until it is viewable the search
        // goes on, as focus and picture need a shown window.
        if (ours && XGetWindowAttributes(d, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          Window found = children[i];
          XFree(children);
          return found;
        }
      }
      if (children) XFree(children);
    }
    sleepms(20);
  }
  return 0;
}

// Also collects the ended child, which can be done only once, so the result is kept in `status`
// and later calls answer from it. An exit with 3 is stored as 3, an end by SIGKILL as -9.
bool session::running() {
  if (pid <= 0 || status) return false;
  int raw = 0;
  if (::waitpid(pid, &raw, WNOHANG) == pid) {
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    window = 0;
    return false;
  }
  return true;
}

std::optional<int> session::waitexit(const char* what, int ms) {
  auto began = steady::now();
  while (running() && msince(began) < ms) sleepms(5);
  // Asked again after the loop, so a program that ended right at the deadline still passes. After
  // a timeout the returned status is empty.
  if (running()) notreached(what, ms);
  return status;
}

std::string session::output() const {
  std::ifstream in(root / "output.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string session::wrote() const {
  std::string text = output();
  return text.empty() ? "it wrote nothing" : "it wrote:\n" + text;
}

shot session::screenshot() {
  shot s;
  if (!window || !display) return s;
  Display* d = xof(display);
  // The flag is shared by the process and set by the error handler, so it has to be cleared before
  // the request. The XSync after XGetImage brings in outstanding errors before the flag is read.
  xfailed = false;
  XImage* image = XGetImage(d, window, 0, 0, shot::width, shot::height, AllPlanes, ZPixmap);
  XSync(d, False);
  if (!image || xfailed) {
    if (image) XDestroyImage(image);
    return s;
  }
  s.rgb.resize(static_cast<std::size_t>(shot::width) * shot::height * 3);
  // The common layout, a little-endian 32-bit pixel 0xRRGGBB, lies in memory as blue, green, red
  // and a spare byte, and can be copied without a call to XGetPixel for each pixel. Other layouts
  // take the slower path below.
  bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
               image->green_mask == 0xff00 && image->blue_mask == 0xff &&
               image->byte_order == LSBFirst;
  for (int y = 0; y < shot::height; ++y) {
    std::uint8_t* out = &s.rgb[static_cast<std::size_t>(y) * shot::width * 3];
    if (plain) {
      const auto* row =
          reinterpret_cast<const std::uint8_t*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < shot::width; ++x) {
        out[x * 3 + 0] = row[x * 4 + 2];
        out[x * 3 + 1] = row[x * 4 + 1];
        out[x * 3 + 2] = row[x * 4 + 0];
      }
      continue;
    }
    for (int x = 0; x < shot::width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      // Shifts the mask down to its lowest set bit, then scales the value to 0..255. For a 5-bit
      // red with mask 0xf800 the shift is 11 and the mask becomes 31, so 31 gives 255 and 16 gives
      // 131. A zero mask gives 0 without dividing by it.
      auto channel = [p](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
          mask >>= 1;
          ++shift;
        }
        return static_cast<std::uint8_t>(((p >> shift) & mask) * 255 / (mask ? mask : 1));
      };
      out[x * 3 + 0] = channel(image->red_mask);
      out[x * 3 + 1] = channel(image->green_mask);
      out[x * 3 + 2] = channel(image->blue_mask);
    }
  }
  XDestroyImage(image);
  return s;
}

bool session::waitfor(const char* what, const std::function<bool(const shot&)>& test, int ms) {
  auto began = steady::now();
  for (;;) {
    if (ended(what)) return false;
    shot s = screenshot();
    if (!s.empty()) {
      // Stored before the test runs, so that last() is the very picture that passed, or the newest
      // one that did not. Empty pictures never replace it.
      latest = std::move(s);
      if (test(latest)) return true;
    }
    if (msince(began) > ms) break;
    sleepms(25);
  }
  notreached(what, ms);
  return false;
}

bool session::waituntil(const char* what, const std::function<bool()>& test, int ms) {
  auto began = steady::now();
  for (;;) {
    // The state is tested before the program is checked, so a file written just before the program
    // ended still counts. waitfor() checks the other way round, since it needs a living window.
    if (test()) return true;
    if (ended(what)) return false;
    if (msince(began) > ms) break;
    sleepms(20);
  }
  notreached(what, ms);
  return false;
}

void session::notreached(const char* what, int ms) {
  // A fresh picture is preferred, but if none can be had `latest` keeps the earlier one, and
  // kept() saves that.
  shot now = screenshot();
  if (!now.empty()) latest = std::move(now);
  ADD_FAILURE() << "timed out after " << ms << " ms waiting for " << what << "; " << kept(what);
}

bool session::ended(const char* what) {
  if (running()) return false;
  ADD_FAILURE() << "the program ended (status " << (status ? *status : 0) << ") while waiting for "
                << what << "; " << kept(what) << "; " << wrote();
  return true;
}

std::string session::kept(const char* what) {
  fs::path file = keep(std::string("failed-") + what);
  if (file.empty()) return "no picture of the window was taken";
  return "the last picture of the window is kept in " + file.string();
}

fs::path session::keep(const std::string& picture) {
  std::string file;
  // Characters other than letters and digits become "-", so a wait's description can serve as a
  // file name: session "menus" with "failed-the start screen" gives
  // menus-failed-the-start-screen.png. The same name overwrites the earlier picture. The cast is
  // needed because isalnum is undefined for negative values.
  for (char c : name + "-" + picture) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  fs::path path = screenshotfolder() / (file + ".png");
  return latest.savepng(path) ? path : fs::path();
}

void session::xdotool(const char* action, std::initializer_list<const char*> keys) {
  std::vector<char*> argv;
  std::string tool = "xdotool", verb = action;
  // argv needs writable char pointers, so the words are copied first. `names` is complete before
  // pointers into it are taken and must not grow afterwards.
  std::vector<std::string> names(keys.begin(), keys.end());
  argv.push_back(tool.data());
  argv.push_back(verb.data());
  for (auto& key : names) argv.push_back(key.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t usual;
  sigemptyset(&usual);
  // The tests ignore SIGPIPE, and an ignored signal stays ignored across exec; this gives xdotool
  // the default behaviour back.
  sigaddset(&usual, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &usual);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, "xdotool", nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run xdotool";
    return;
  }
  // Waiting for xdotool to finish keeps successive key events in the order of the calls.
  int raw = 0;
  ::waitpid(child, &raw, 0);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "xdotool " << action << " failed";
}

void session::keydown(std::initializer_list<const char*> keys) {
  // Noted before the key is sent, so that the destructor releases it even if xdotool reports a
  // failure.
  held.insert(keys.begin(), keys.end());
  xdotool("keydown", keys);
}

void session::keyup(std::initializer_list<const char*> keys) {
  for (const char* key : keys) held.erase(key);
  xdotool("keyup", keys);
}

void session::press(const char* key, int holdms) {
  keydown({key});
  sleepms(holdms);
  keyup({key});
  sleepms(50);
}

bool session::holduntil(std::initializer_list<const char*> keys, const char* what,
                        const std::function<bool(const shot&)>& test, int ms) {
  keydown(keys);
  bool seen = waitfor(what, test, ms);
  // Runs whether or not the test passed, so a timeout leaves no key held.
  keyup(keys);
  return seen;
}

void session::type(const std::string& text) {
  for (char c : text) {
    std::string key = c == ' ' ? "space" : std::string(1, c);
    press(key.c_str(), 60);
  }
}

// Only sends the request and returns; the program ends in its own time, which waitexit() waits
// for. Without a window or display it does nothing.
void session::closewindow() {
  if (!window || !display) return;
  Display* d = xof(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With NoEventMask the event goes to the client that created the window. The flush is needed
  // because Xlib would otherwise hold the request in its buffer until a later call.
  XSendEvent(d, window, False, NoEventMask, &event);
  XFlush(d);
}

}  // namespace playtest
