// A scratch folder for the data-file fuzzers: each input is written there
// and read back with it as the current folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzscratch {

// A scratch folder for the file, made once and removed at exit.
inline const std::string& scratchfolder() {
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

}  // namespace fuzzscratch
