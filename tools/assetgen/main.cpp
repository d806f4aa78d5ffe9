// The asset generator: makes every picture, sound and music track of the
// game into a game folder. Every file depends only on the generator's own
// code and fixed seeds, so each run writes the same bytes.
//
//   assetgen GAMEDIR FONT     FONT letters the splash logo
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: assetgen GAMEDIR FONT\n");
    return 2;
  }
  const std::string dir = argv[1], font = argv[2];
  try {
    for (const char* sub : {"images/walls", "sounds", "music"}) std::filesystem::create_directories(dir + "/" + sub);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }

  // the longest jobs first, so the threads finish together
  std::vector<std::function<void()>> jobs;
  for (int n = 1; n <= 4; ++n) jobs.push_back([&, n] { assetgen::maketrack(dir, n); });
  for (int n = 0; n <= 9; ++n) jobs.push_back([&, n] { assetgen::makewall(dir, n); });
  jobs.push_back([&] { assetgen::makesounds(dir); });
  jobs.push_back([&] { assetgen::makefighterpictures(dir); });
  jobs.push_back([&] { assetgen::makeburstpictures(dir); });
  jobs.push_back([&] { assetgen::makelogo(dir, font); });

  std::atomic<std::size_t> next{0};
  std::mutex lock;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (std::size_t k; (k = next++) < jobs.size();) {
      try {
        jobs[k]();
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> hold(lock);
        failures.push_back(e.what());
      }
    }
  };
  unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), static_cast<unsigned>(jobs.size())));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();

  for (const std::string& f : failures) std::fprintf(stderr, "assetgen: %s\n", f.c_str());
  return failures.empty() ? 0 : 1;
}
