// Closing the window as a player does (the window manager's close request)
// in a menu, in a round and in a pause: the program ends with status 0,
// with no key pressed after the request, and writes nothing; the files
// start-up wrote stay as they were, byte for byte and in their times.
// About 5 s each.
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "play_harness.h"
#include "play_screens.h"

namespace {

using namespace playtest;

// Every file of the program's folder, its bytes and its time.
struct filestate {
  std::string bytes;
  fs::file_time_type time;
  bool operator==(const filestate& o) const { return bytes == o.bytes && time == o.time; }
};

std::map<std::string, filestate> files(const session& s) {
  std::map<std::string, filestate> found;
  for (const auto& entry : fs::directory_iterator(s.folder())) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    found[name] = {s.readfile(name), entry.last_write_time()};
  }
  return found;
}

struct place {
  const char* name;
  void (*reach)(session& s);
};

// The name of the place in test names and messages.
void PrintTo(const place& p, std::ostream* out) { *out << p.name; }

void inoptions(session& s) {
  ASSERT_TRUE(choose(s, 2));
  ASSERT_TRUE(
      s.waitfor("the options menu", [](const shot& x) { return looks::optionselected(x, 1); }));
  // a value changed in the menu is saved only when the menu is left
  s.press("Right");
}

void inround(session& s) {
  ASSERT_TRUE(choose(s, 1));
  ASSERT_TRUE(choosetype(s, 1));
  ASSERT_TRUE(s.waitfor("the round", looks::round));
}

void inpause(session& s) {
  inround(s);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(pauseround(s));
}

class playclosing : public ::testing::TestWithParam<place> {};

TEST_P(playclosing, thecloserequestendstheprogramatonceandwritesnothing) {
  QF_NEED_PLAY();
  session s(std::string("closing-") + GetParam().name);
  ASSERT_TRUE(tostartscreen(s));
  // start-up wrote both files; a write from now on would show in their
  // times, even on a coarse clock
  std::map<std::string, filestate> before = files(s);
  ASSERT_EQ(before.count("prefs.qfp"), 1u);
  ASSERT_EQ(before.count("scores.txt"), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  GetParam().reach(s);
  if (HasFatalFailure()) return;
  s.keep("closed");

  // no key follows: the request alone ends the program
  s.closewindow();
  std::optional<int> status = s.waitexit("the end of the program after the close request");
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << s.output();
  EXPECT_TRUE(files(s) == before) << "the program's folder changed after the close request";
}

INSTANTIATE_TEST_SUITE_P(menuroundpause, playclosing,
                         ::testing::Values(place{"optionsmenu", inoptions}, place{"round", inround},
                                           place{"pause", inpause}),
                         [](const ::testing::TestParamInfo<place>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
