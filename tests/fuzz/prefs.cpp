// Fuzzes the preferences reader: any bytes as "prefs.qfp". It never fails,
// and every option with a range ends inside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "options/prefs.h"
#include "platform/backend.h"
#include "shell/game.h"

namespace {

// A scratch folder for the file, made once and removed at exit.
const std::string& scratchfolder() {
  // kept on the heap, so it outlives the exit handler that removes it
  static const std::string* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillfray-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

// Each input is read with the scratch folder as the current folder, which
// then goes back: libFuzzer writes its corpus relative to where it started.
class inscratch {
 public:
  inscratch() : previous(std::filesystem::current_path()) { std::filesystem::current_path(scratchfolder()); }
  ~inscratch() { std::filesystem::current_path(previous); }

 private:
  std::filesystem::path previous;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // every input saves the file; a sync to disk each time would cap the rate
  platform::files::skipsync(true);
  inscratch scratch;
  {
    std::ofstream out("prefs.qfp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  game g;
  g.initprefs();
  g.readprefs();
  for (const prefline& line : preflines) {
    if (!line.ranged) continue;
    int value = g.*line.field;
    if (value < line.low || value > line.high) std::abort();
  }
  // what is written reads back the same
  g.writeprefs();
  game h;
  h.initprefs();
  h.readprefs();
  for (const prefline& line : preflines) {
    if (g.*line.field != h.*line.field) std::abort();
  }
  return 0;
}
