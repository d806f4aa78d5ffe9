// The SDL backend: the window and its GL context, presenting and pacing,
// events to the keyboard and the quit request, the clock and the end.
#include "platform/sdl/sdlbackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <time.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/mixer.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/gl.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/renderer.h"

namespace platform {

namespace {

std::int64_t nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Sleeps to an absolute time of the monotonic clock.
void sleepuntil(std::int64_t deadline) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(deadline / 1000000000);
  until.tv_nsec = static_cast<long>(deadline % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// Runs SDL's search for a display with standard error held in a file and
// gives back what was written there: Xlib writes a display's refusal
// (authorisation, too many clients) on standard error, and SDL keeps none
// of it. Without a file to hold it, standard error is left as it is.
int initvideo(std::string& said) {
  std::fflush(stderr);
  FILE* held = std::tmpfile();
  int saved = held ? dup(2) : -1;
  if (saved < 0 || dup2(fileno(held), 2) < 0) {
    if (saved >= 0) close(saved);
    if (held) std::fclose(held);
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  int status = SDL_InitSubSystem(SDL_INIT_VIDEO);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(held);
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, held)) > 0;) said.append(buffer, n);
  std::fclose(held);
  return status;
}

// Lines of text as one: each trimmed, the empty ones left out, the rest
// joined by "; ".
std::string oneline(const std::string& text) {
  std::string joined;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = std::min(text.find('\n', from), text.size());
    std::string_view line(text.data() + from, to - from);
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    if (!line.empty()) joined.append(joined.empty() ? "" : "; ").append(line);
    from = to + 1;
  }
  return joined;
}

// The displays the environment names, as "DISPLAY=:0 and
// WAYLAND_DISPLAY=wayland-0"; empty where it names none.
std::string nameddisplays() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    named.append(named.empty() ? "" : " and ").append(variable).append("=").append(value);
  }
  return named;
}

class sdlbackend;
sdlbackend* live = nullptr;

class sdlbackend : public backend {
 public:
  sdlbackend() {
#if defined(__GLIBC__)
    // A software rasteriser allocates megabytes of bins for every frame and
    // frees them at its end; glibc would hand that memory back to the
    // kernel each time, and the next frame would fault it all in again
    // (a quarter of the drawing thread's time in a frame of 30,000 dots).
    // Freed memory stays in the heap instead.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS);
    start = SDL_GetTicks64();
    live = this;
  }

  ~sdlbackend() override {
    closedisplay();
    SDL_QuitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS);
    if (live == this) live = nullptr;
  }

  void open(int width, int height, int depth, int hertz, int flags) override;
  void title(const std::string& text) override;
  void hidemouse() override;
  void present(int sync) override;
  void pump() override;

  void clear() override {
    if (window) draw.clear();
  }
  void drawimage(const drawstate& state, image& pic, float x, float y) override {
    if (window) draw.drawimage(state, pic, x, y);
  }
  void drawline(const drawstate& state, float x1, float y1, float x2, float y2) override {
    if (window) draw.drawline(state, x1, y1, x2, y2);
  }
  void drawrect(const drawstate& state, float x, float y, float w, float h) override {
    if (window) draw.drawrect(state, x, y, w, h);
  }
  void drawtext(const drawstate& state, font& f, const std::string& text, float x,
                float y) override {
    if (window) draw.drawtext(state, f, text, x, y);
  }

  int millisecs() override { return static_cast<int>(SDL_GetTicks64() - start); }
  void delay(int ms) override {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  }

  [[noreturn]] void end() override {
    closedisplay();
    SDL_Quit();
    std::exit(0);
  }

  // ---- for the tests ----
  SDL_Window* window = nullptr;
  renderer draw;
  int lastdrawcalls = 0;
  bool largewaiting = false;  // large pictures to place after the first frame
  bool unpaced = false;
  // the window's back buffer spoilt after every swap, as some drivers leave it
  bool keepsnothing = false;
  // a window event came: the drawable's size is taken at the next present
  bool sizepending = false;

 private:
  [[noreturn]] void fail(const std::string& why);
  void closedisplay();
  void findvideo();
  void followdrawable();
  bool takesize();
  void handle(const SDL_Event& event);
  void pace();
  void swap(int sync);

  SDL_GLContext context = nullptr;
  audiodevice audio;
  std::string windowtitle;
  bool mousehidden = false;
  Uint64 start = 0;
  int framehertz = 60;
  int interval = -1;       // swap interval last set, -1 none
  bool vsync = false;      // the display paces presents
  int fastswaps = 0;       // presents in a row the display did not wait for
  std::int64_t deadline = 0;
  std::int64_t lastpresent = 0;
};

void sdlbackend::fail(const std::string& why) {
  std::fprintf(stderr, "quillfray: cannot open the display: %s\n", why.c_str());
  std::fflush(stderr);
  closedisplay();
  SDL_Quit();
  std::exit(1);
}

void sdlbackend::closedisplay() {
  audio.close();
  if (context) {
    draw.destroy();
    SDL_GL_DeleteContext(context);
    context = nullptr;
  }
  if (window) {
    SDL_DestroyWindow(window);
    window = nullptr;
    // what the window said as it went (hidden, focus lost) is not for the
    // next one, which may get the same id
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
  }
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  interval = -1;
}

// Depth 0 is a window; any other depth the desktop's own mode, full screen,
// with the picture letterboxed into it, so the monitor's mode never changes.
void sdlbackend::open(int width, int height, int depth, int hertz, int flags) {
  (void)flags;
  if (window) closedisplay();
  findvideo();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 windowflags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  int w = width > 0 ? width : 1024, h = height > 0 ? height : 768;
  if (depth != 0) {
    windowflags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // made at the desktop's size from the start: without a window manager
    // to grow it, a full-screen window keeps the size it was made with
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
      w = desktop.w;
      h = desktop.h;
    }
  }
  window = SDL_CreateWindow(windowtitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                            h, windowflags);
  if (!window) fail(SDL_GetError());
  context = SDL_GL_CreateContext(window);
  if (!context) fail(SDL_GetError());
  if (SDL_GL_MakeCurrent(window, context) != 0) fail(SDL_GetError());
  const char* missing = nullptr;
  if (!gl::load(missing)) fail(std::string("OpenGL 2.1 is missing ") + missing);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 ||
      major * 10 + minor < 21) {
    fail(std::string("OpenGL 2.1 is needed, the driver offers ") + (version ? version : "none"));
  }
  // framebuffer objects: in the core of OpenGL 3.0 and later, else one of
  // the two extensions
  bool arb = major >= 3 || gl::hasextension("GL_ARB_framebuffer_object");
  if (!arb && !gl::hasextension("GL_EXT_framebuffer_object")) {
    fail(std::string("OpenGL ") + version +
         " has no framebuffer objects (ARB_framebuffer_object or EXT_framebuffer_object)");
  }
  if (!gl::loadframebuffers(!arb, missing)) fail(std::string("OpenGL is missing ") + missing);
  std::string error;
  if (!draw.create(error)) fail(error);
  // the small pictures now; the large ones (walls) wait until the first
  // frame is up, so it shows as soon as it can
  draw.placeloaded(loadedimages(), false);
  largewaiting = true;
  followdrawable();
  draw.fitpicture();
  if (!draw.haspicture(error)) fail(error);
  draw.topicture();
  draw.clear();
  if (keepsnothing) {
    draw.towindow();
    draw.spoilwindow();
    draw.topicture();
  }

  SDL_ShowCursor(mousehidden ? SDL_DISABLE : SDL_ENABLE);
  SDL_StartTextInput();
  framehertz = hertz > 0 ? hertz : 60;
  deadline = 0;
  fastswaps = 0;
  audio.open();
}

// SDL's video with a display to show on. With no display to reach, SDL
// falls back on drivers that show nothing, and the game would run on
// unseen: it ends with the reason instead, what the display named said
// where one was named.
void sdlbackend::findvideo() {
  std::string said;
  int status = initvideo(said);
  const char* driver = status == 0 ? SDL_GetCurrentVideoDriver() : nullptr;
  bool blind =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (status == 0 && !blind) {
    // what was said on the way stays said
    std::fputs(said.c_str(), stderr);
    return;
  }
  std::string reason = oneline(said);
  if (reason.empty() && status != 0) reason = SDL_GetError();
  std::string named = nameddisplays();
  std::string unseen =
      blind ? std::string(" (SDL has only its \"") + driver + "\" driver, which shows nothing)"
            : "";
  if (named.empty() && (blind || reason.empty())) fail("no display was found" + unseen);
  if (named.empty()) fail(reason);
  if (reason.empty()) fail("no display answered at " + named + unseen);
  fail(reason + " (at " + named + ")");
}

void sdlbackend::title(const std::string& text) {
  windowtitle = text;
  if (window) SDL_SetWindowTitle(window, text.c_str());
}

void sdlbackend::hidemouse() {
  mousehidden = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

// ---- presenting ----

// Sleeps to the next frame's deadline at the display's hertz. The first
// frame has no frame before it to keep apart from, so it goes up at once
// and the count starts there. A frame that ran more than a frame late
// starts the count afresh rather than rushing the next ones to catch up.
void sdlbackend::pace() {
  std::int64_t period = 1000000000 / framehertz;
  std::int64_t now = nanoseconds();
  if (deadline == 0) {
    deadline = now;
    return;
  }
  deadline += period;
  if (now < deadline) {
    sleepuntil(deadline);
  } else if (now - deadline > period) {
    deadline = now;
  }
}

// Flip(1) waits for the display when it can. A display that accepts the
// swap interval but returns swaps at once (some remote and virtual ones)
// is found out by presents that keep coming faster than half a frame
// apart, and is paced by the clock from then on, as Flip(-1).
void sdlbackend::swap(int sync) {
  bool wantvsync = sync == 1 && !unpaced && fastswaps < 30;
  int wanted = wantvsync ? 1 : 0;
  if (interval != wanted) {
    bool accepted = SDL_GL_SetSwapInterval(wanted) == 0;
    interval = wanted;
    vsync = wantvsync && accepted;
  }
  if (!unpaced && !vsync) pace();
  SDL_GL_SwapWindow(window);
  std::int64_t now = nanoseconds();
  if (vsync) {
    fastswaps = now - lastpresent < 1000000000 / framehertz / 2 ? fastswaps + 1 : 0;
  }
  lastpresent = now;
}

// The frame goes from the offscreen picture to the window, so presenting
// again without drawing shows the same picture whatever the driver left
// in the window's buffers.
void sdlbackend::present(int sync) {
  if (window) {
    lastdrawcalls = draw.endframe();
    // a new drawable size is taken between frames: this frame goes up
    // scaled into it, and the next is drawn at it from this one
    bool resized = takesize();
    draw.towindow();
    swap(sync);
    if (keepsnothing) draw.spoilwindow();
    if (resized) draw.fitpicture();
    draw.topicture();
    if (largewaiting) draw.placeloaded(loadedimages(), true);
    largewaiting = false;
  }
  pump();
}

// ---- events ----

void sdlbackend::followdrawable() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  draw.resize(w, h);
}

bool sdlbackend::takesize() {
  if (!sizepending) return false;
  sizepending = false;
  followdrawable();
  return true;
}

void sdlbackend::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      requestquit();
      break;
    case SDL_WINDOWEVENT:
      // events left over from a window closed before this one mean nothing
      if (!window || event.window.windowID != SDL_GetWindowID(window)) break;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) requestquit();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keyboard::releaseall();
      // only noted: mid-frame (keys read), the frame drawn so far must keep
      sizepending = true;
      break;
    case SDL_KEYDOWN:
      // auto-repeat is no new press; the keys that type their own codes
      // (Backspace, Enter, Delete: a press queues them) repeat them as
      // typed text repeats
      if (int code = keycodeof(event.key.keysym.scancode); code && !event.key.repeat) {
        keyboard::press(code);
      } else if (code == KEY_BACKSPACE || code == KEY_ENTER || code == KEY_DELETE) {
        keyboard::type(code);
      }
      break;
    case SDL_KEYUP:
      if (int code = keycodeof(event.key.keysym.scancode)) keyboard::release(code);
      break;
    case SDL_TEXTINPUT:
      for (int code : typedcodes(event.text.text)) keyboard::type(code);
      break;
    default:
      break;
  }
}

void sdlbackend::pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
}

}  // namespace

std::unique_ptr<backend> makesdlbackend() { return std::make_unique<sdlbackend>(); }

int lastframedrawcalls() { return live ? live->lastdrawcalls : 0; }

namespace sdltest {

long texturebytes() { return live ? live->draw.texturebytes() : 0; }

void caplimits(int largest) {
  if (live) live->draw.limitcap = std::max(0, largest);
}

void sizes(int& drawablew, int& drawableh, int& picturew, int& pictureh) {
  drawablew = drawableh = picturew = pictureh = 0;
  if (live && live->window) live->draw.sizes(drawablew, drawableh, picturew, pictureh);
}

bool sizepending(int& width, int& height) {
  width = height = 0;
  if (!live || !live->window) return false;
  SDL_GL_GetDrawableSize(live->window, &width, &height);
  return live->sizepending;
}

unsigned long windowid() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!live || !live->window || !SDL_GetWindowWMInfo(live->window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
  return 0;
}

std::vector<std::uint8_t> readpicture() {
  if (!live || !live->window) return {};
  return live->draw.readpicture();
}

std::vector<std::uint8_t> readdrawable(int& width, int& height) {
  width = height = 0;
  if (!live || !live->window) return {};
  return live->draw.readdrawable(width, height);
}

void finish() {
  if (live && live->window) glFinish();
}

void usepoints(bool on) {
  if (!live) return;
  live->draw.flush();
  live->draw.usepoints = on;
}

void unpaced(bool on) {
  if (live) live->unpaced = on;
}

void useblit(bool on) {
  if (live) live->draw.useblit = on;
}

void keepnothing(bool on) {
  if (live) live->keepsnothing = on;
}

void pushkey(int scancode, bool down, bool repeat) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  if (live && live->window) event.key.windowID = SDL_GetWindowID(live->window);
  SDL_PushEvent(&event);
}

void pushtext(const std::string& utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8.c_str(), sizeof event.text.text - 1);
  if (live && live->window) event.text.windowID = SDL_GetWindowID(live->window);
  SDL_PushEvent(&event);
}

namespace {
void pushwindowevent(Uint8 which) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = which;
  if (live && live->window) event.window.windowID = SDL_GetWindowID(live->window);
  SDL_PushEvent(&event);
}
}  // namespace

void pushwindowclose() { pushwindowevent(SDL_WINDOWEVENT_CLOSE); }
void pushfocuslost() { pushwindowevent(SDL_WINDOWEVENT_FOCUS_LOST); }

}  // namespace sdltest

}  // namespace platform
