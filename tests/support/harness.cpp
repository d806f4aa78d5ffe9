// The scenario harness: temporary game folders, fresh headless backends,
// and runs of the whole program or of one round.
#include "harness.h"


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/backend.h"

namespace harness {

namespace fs = std::filesystem;

// The current folder is state of the whole process, so objects of this kind that overlap must go
// in reverse order for each to bring back the right one.
gamefolder::gamefolder(assets which) {
  previous = fs::current_path().string();
  std::string pattern = (fs::temp_directory_path() / "quillfray-XXXXXX").string();
  // mkdtemp writes the unique name over the six X's in place, so pattern holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  folder = pattern;
  if (which != assets::none) {
    fs::path source = QF_GAME_DIR;
    fs::create_directory_symlink(source / "images", fs::path(folder) / "images");
    fs::create_directory_symlink(source / "sounds", fs::path(folder) / "sounds");
    if (which == assets::all) fs::create_directory_symlink(source / "music", fs::path(folder) / "music");
  }
  fs::current_path(folder);
}

// Links are removed, not followed: the build's assets stay.
gamefolder::~gamefolder() {
  std::error_code ignored;
  // Step out before the folder is deleted; the error codes keep both calls from throwing file
  // system errors out of a destructor.
  fs::current_path(previous, ignored);
  fs::remove_all(folder, ignored);
}

bool gamefolder::exists(const std::string& name) const { return fs::exists(fs::path(folder) / name); }

std::string gamefolder::read(const std::string& name) const {
  std::ifstream in(fs::path(folder) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void gamefolder::write(const std::string& name, const std::string& bytes) const {
  // Binary keeps line ends such as "\r\n" byte for byte, and trunc replaces an earlier file of
  // that name.
  std::ofstream out(fs::path(folder) / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

platform::headlessbackend& fresh() { return platform::useheadless(); }

void skipsplash(platform::headlessbackend& b) { b.hold(0, 2, platform::KEY_SPACE); }

ending runallgame(game& g) {
  try {
    // The program's end arrives as an exception that unwinds out of allgame; here it becomes a
    // plain result.
    g.allgame();
  } catch (const platform::end_program&) {
    return ending::ended;
  }
  return ending::returned;
}

int playround(game& g, const roundsetup& setup) {
  try {
    g.startup();
    g.mode = setup.mode;
    g.level = setup.level;
    // Runs last before play, so it can override mode and level too. An end_program thrown here or
    // in startup also yields endedround.
    if (setup.prepare) setup.prepare(g);
    return g.play();
  } catch (const platform::end_program&) {
    return endedround;
  }
}

std::vector<const platform::drawrecord*> texts(const platform::framerecord& frame) {
  std::vector<const platform::drawrecord*> found;
  for (const auto& d : frame.draws) {
    // The pointers refer into frame.draws, so they hold only while the frame lives and its draws
    // stay unchanged.
    if (d.kind == platform::drawrecord::text) found.push_back(&d);
  }
  return found;
}

const platform::drawrecord* findtext(const platform::framerecord& frame, const std::string& text) {
  for (const auto& d : frame.draws) {
    if (d.kind == platform::drawrecord::text && d.string == text) return &d;
  }
  return nullptr;
}

}  // namespace harness
