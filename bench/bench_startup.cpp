// Start-up of the real program in an X server (run it under Xvfb with
// Mesa's software OpenGL). The bench runs itself as the program: a child
// process makes a game folder current, installs the SDL backend and calls
// game::allgame, exactly as the program's entry does, but the backend is
// wrapped so that each step of start-up sends the time it was reached down
// a pipe. The parent measures from just before it starts the child.
//
// Figures, each beside its target:
//   firstframe_ms  start to the first splash frame presented   <= 300
//   allloaded_ms   start to the last asset loaded (the music)  <= 1000
//   peakrss_MB     peak resident memory on the start screen    <= 150
//   cpu_percent    CPU of one core on the start screen, over
//                  5 s from 3 s after its first frame          <= 15
// and where the time goes: entry_ms (the child's entry reached), loads_ms
// (the pictures, sounds and files before the display), display_ms (the
// window, its GL context and the atlas of the pictures), font_ms (the font
// rasterised), firstdraw_ms (the splash's first frame drawn and presented:
// the font's texture and the first shaders), music_ms (loading the four
// tracks after the first frame: read, checked and kept encoded).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdlbackend.h"
#include "shell/game.h"
#include "support/relaybackend.h"

extern char** environ;

namespace {

constexpr double targetfirstframems = 300.0;
constexpr double targetallloadedms = 1000.0;
constexpr double targetpeakrssmb = 150.0;
constexpr double targetcpupercent = 15.0;

// The last asset start-up loads: the fourth music track, after the splash's
// first frame.
const char* const lastasset = "music/tt4.ogg";

std::int64_t nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double millis(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

// ---- the child: the program, its steps timed ----

// The SDL backend with every step of start-up reported as "name time" lines
// on a pipe: the display opening, every asset loaded, the first frame, and
// the first frame of the start screen (the first to draw the title alone).
class timedbackend : public relaybackend {
 public:
  timedbackend(std::unique_ptr<platform::backend> to, int fd) : relaybackend(std::move(to)), fd(fd) {}

  void open(int width, int height, int depth, int hertz, int flags) override {
    report("display-begin");
    relaybackend::open(width, height, depth, hertz, flags);
    report("display-end");
  }
  void present(int sync) override {
    relaybackend::present(sync);
    if (++presents == 1) report("firstframe");
    if (titledrawn && !startscreen) {
      startscreen = true;
      report("startscreen");
    }
  }
  void drawtext(const platform::drawstate& state, platform::font& f, const std::string& text, float x,
                float y) override {
    if (text == "QUILLFRAY") titledrawn = true;
    relaybackend::drawtext(state, f, text, x, y);
  }
  void loaded(const std::string& path) override {
    relaybackend::loaded(path);
    report("loaded:" + path);
  }

  void report(const std::string& what, std::int64_t when = nanoseconds()) {
    std::string line = what + " " + std::to_string(when) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) {
      // the bench has gone; the program carries on regardless
    }
  }

 private:
  int fd;
  int presents = 0;
  bool titledrawn = false;
  bool startscreen = false;
};

// The program's entry, in the game folder, timed.
int runprogram(int fd, const char* folder) {
  std::int64_t entry = nanoseconds();
  if (::chdir(folder) != 0) return 2;
  auto timed = std::make_unique<timedbackend>(platform::makesdlbackend(), fd);
  timed->report("entry", entry);
  timed->report("entry-done");
  platform::usebackend(std::move(timed));
  auto g = std::make_unique<game>();
  g->allgame();
  return 0;
}

// ---- the parent: runs of the program ----

// A game folder of its own, made once: links to the build's images/,
// sounds/ and music/; the data files are written there by the first run.
const std::string& gamefolder() {
  static const std::string* folder = [] {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "quillfray-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    for (const char* sub : {"images", "sounds", "music"}) {
      fs::create_directory_symlink(fs::path(QF_GAME_DIR) / sub, fs::path(pattern) / sub);
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

// One run of the program, from just before it starts until it has ended.
class programrun {
 public:
  programrun() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    readfd = fds[0];
    // the child's end is inherited under a fixed number
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childfd);
    std::string fdtext = std::to_string(childfd);
    std::string folder = gamefolder();
    char self[] = "/proc/self/exe";
    char mode[] = "--program";
    char* argv[] = {self, mode, fdtext.data(), folder.data(), nullptr};
    start = nanoseconds();
    if (posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
  }

  ~programrun() {
    if (pid > 0) stop();
    if (readfd >= 0) ::close(readfd);
  }

  // Reads the child's reports until one named what arrives; false when the
  // child ends or 20 s pass first.
  bool waitfor(const std::string& what) {
    std::int64_t deadline = nanoseconds() + 20'000'000'000;
    while (!events.count(what)) {
      int left = static_cast<int>((deadline - nanoseconds()) / 1000000);
      if (left <= 0) return false;
      pollfd p{readfd, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) return false;
      char chunk[4096];
      ssize_t got = ::read(readfd, chunk, sizeof chunk);
      if (got <= 0) return false;
      pending.append(chunk, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        std::string line = pending.substr(0, end);
        std::size_t space = line.rfind(' ');
        if (space == std::string::npos) continue;
        events.emplace(line.substr(0, space), std::stoll(line.substr(space + 1)));
      }
    }
    return true;
  }

  // Milliseconds from the start to the report, or -1 without it.
  double at(const std::string& what) const {
    auto found = events.find(what);
    return found == events.end() ? -1.0 : millis(found->second - start);
  }
  double between(const std::string& from, const std::string& to) const {
    if (!events.count(from) || !events.count(to)) return -1.0;
    return millis(events.at(to) - events.at(from));
  }

  // CPU time of every thread of the child so far, in milliseconds.
  double cputime() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // the fields after the name in parentheses; utime and stime are the
    // 14th and 15th of the line
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < stat.size()) {
      std::size_t next = stat.find(' ', at);
      if (next == std::string::npos) next = stat.size();
      fields.push_back(stat.substr(at, next - at));
      at = next + 1;
    }
    if (fields.size() < 13) return -1.0;
    double ticks = std::stod(fields[11]) + std::stod(fields[12]);
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

  // Ends the program as the window manager would ask it to (SDL turns
  // SIGTERM into the quit request), and reads its peak resident memory.
  void stop() {
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    std::int64_t deadline = nanoseconds() + 5'000'000'000;
    pid_t done = 0;
    while ((done = ::wait4(pid, &status, WNOHANG, &usage)) == 0 && nanoseconds() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
    }
    peakrssmb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    exited = done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid = -1;
  }

  double peakrssmb = 0.0;
  int exited = -1;

 private:
  static constexpr int childfd = 100;  // clear of the descriptors either side has open
  pid_t pid = -1;
  int readfd = -1;
  std::int64_t start = 0;
  std::string pending;
  std::map<std::string, std::int64_t> events;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The first run reads the binaries and assets from disk and writes the
// data files; the runs measured start as a player's second start does.
void warmup() {
  static bool done = false;
  if (done) return;
  done = true;
  programrun run;
  run.waitfor("loaded:" + std::string(lastasset));
}

// Start to the first splash frame and to the last asset loaded; the run
// ends once the music is loaded.
void BM_startup(benchmark::State& state) {
  warmup();
  std::map<std::string, std::vector<double>> figures;
  const std::string last = "loaded:" + std::string(lastasset);
  for (auto _ : state) {
    programrun run;
    if (!run.waitfor(last)) {
      state.SkipWithError("the program did not load its music");
      return;
    }
    run.stop();
    figures["firstframe_ms"].push_back(run.at("firstframe"));
    figures["allloaded_ms"].push_back(run.at(last));
    figures["entry_ms"].push_back(run.at("entry"));
    figures["loads_ms"].push_back(run.between("entry-done", "display-begin"));
    figures["display_ms"].push_back(run.between("display-begin", "display-end"));
    figures["font_ms"].push_back(run.between("display-end", "loaded:images/font.ttf"));
    figures["firstdraw_ms"].push_back(run.between("loaded:images/font.ttf", "firstframe"));
    figures["music_ms"].push_back(run.between("firstframe", last));
    state.SetIterationTime(run.at("firstframe") / 1000.0);
  }
  for (const auto& [name, values] : figures) state.counters[name] = median(values);
  state.counters["target_firstframe_ms"] = targetfirstframems;
  state.counters["target_allloaded_ms"] = targetallloadedms;
}

// The start screen left alone: its CPU use over 5 s from 3 s after its
// first frame, and the peak resident memory of the whole run.
void BM_startscreen(benchmark::State& state) {
  warmup();
  std::vector<double> cpu, rss;
  for (auto _ : state) {
    programrun run;
    if (!run.waitfor("startscreen")) {
      state.SkipWithError("the program did not reach the start screen");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    double cpu0 = run.cputime();
    std::int64_t wall0 = nanoseconds();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double cpu1 = run.cputime();
    double wall = millis(nanoseconds() - wall0);
    run.stop();
    cpu.push_back((cpu1 - cpu0) / wall * 100.0);
    rss.push_back(run.peakrssmb);
    state.SetIterationTime(wall / 1000.0);
  }
  state.counters["cpu_percent"] = median(cpu);
  state.counters["peakrss_MB"] = median(rss);
  state.counters["target_cpu_percent"] = targetcpupercent;
  state.counters["target_peakrss_MB"] = targetpeakrssmb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--program") == 0) return runprogram(std::atoi(argv[2]), argv[3]);
  benchmark::Initialize(&argc, argv);
  // the program needs a display; without one there is nothing to measure
  if (std::getenv("DISPLAY") != nullptr) {
    benchmark::RegisterBenchmark("BM_startup", BM_startup)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_startscreen", BM_startscreen)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  } else {
    std::fprintf(stderr, "bench_startup: no DISPLAY, nothing measured\n");
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
