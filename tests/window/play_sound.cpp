// What the program plays, through SDL's disk audio driver, which writes the
// mixed samples (16-bit stereo at 44100 Hz, as the game asks) to a file in
// real time. The menus are silent and a round plays music (about 6 s); in
// a bout of 2vs with the music off, fighters kept apart are silent and
// fighters pushed at each other play the blow or the block sound, found
// sample for sample in the file (about 10 s).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "play_harness.h"
#include "play_screens.h"

namespace {

using namespace playtest;

constexpr std::size_t bytespersecond = 44100 * 2 * 2;

void sleepms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::size_t filesize(const fs::path& file) {
  std::error_code ignored;
  auto n = fs::file_size(file, ignored);
  return ignored ? 0 : static_cast<std::size_t>(n);
}

// The samples of the file from byte `from` up to byte `to`.
std::vector<std::int16_t> samples(const fs::path& file, std::size_t from, std::size_t to) {
  std::ifstream in(file, std::ios::binary);
  from &= ~static_cast<std::size_t>(3);
  std::vector<std::int16_t> out((to > from ? to - from : 0) / 2);
  in.seekg(static_cast<std::streamoff>(from));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * 2));
  out.resize(static_cast<std::size_t>(in.gcount()) / 2);
  return out;
}

int peak(const std::vector<std::int16_t>& v, std::size_t from, std::size_t to) {
  int most = 0;
  for (std::size_t i = from; i < std::min(to, v.size()); ++i) {
    most = std::max(most, std::abs(int{v[i]}));
  }
  return most;
}

// The samples of a WAV file's data chunk (16-bit, as the game's sounds are).
std::vector<std::int16_t> wavsamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::uint32_t length = 0;
    std::memcpy(&length, &bytes[at + 4], 4);
    if (bytes.compare(at, 4, "data") == 0) {
      std::vector<std::int16_t> out(std::min<std::size_t>(length, bytes.size() - at - 8) / 2);
      std::memcpy(out.data(), &bytes[at + 8], out.size() * 2);
      return out;
    }
    at += 8 + length + (length & 1);
  }
  return {};
}

// Two stretches of 64 samples of a sound: from where it first grows loud,
// and round its loudest sample. Played at volume 1 while no other sound
// overlaps that stretch, the mixer writes them unchanged, so finding one of
// them in the file shows the sound was played.
std::vector<std::vector<std::int16_t>> signatures(const std::vector<std::int16_t>& sound) {
  std::size_t onset = 0, loudest = 0;
  while (onset < sound.size() && std::abs(int{sound[onset]}) < 200) ++onset;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    if (std::abs(int{sound[i]}) > std::abs(int{sound[loudest]})) loudest = i;
  }
  std::vector<std::vector<std::int16_t>> found;
  for (std::size_t from : {onset, loudest >= 32 ? loudest - 32 : 0}) {
    from &= ~std::size_t{1};  // a whole stereo frame
    if (from + 64 <= sound.size()) {
      found.emplace_back(sound.begin() + static_cast<long>(from),
                         sound.begin() + static_cast<long>(from + 64));
    }
  }
  return found;
}

bool contains(const std::vector<std::int16_t>& heard,
              const std::vector<std::vector<std::int16_t>>& parts) {
  for (const auto& part : parts) {
    if (std::search(heard.begin(), heard.end(), part.begin(), part.end()) != heard.end())
      return true;
  }
  return false;
}

// Waits until the file holds `size` bytes; fails naming `what` when it
// stops growing short of them.
bool waitforsize(session& s, const char* what, const fs::path& file, std::size_t size) {
  return s.waituntil(what, [&] { return filesize(file) >= size; });
}

class playsound : public ::testing::Test {
 protected:
  void SetUp() override {
    QF_NEED_PLAY();
    s = std::make_unique<session>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    audio = s->besidefolder("audio.raw");
    s->environment("SDL_AUDIODRIVER", "disk");
    s->environment("SDL_DISKAUDIOFILE", audio.string());
  }
  std::unique_ptr<session> s;
  fs::path audio;
};

TEST_F(playsound, themenusaresilentandaroundplaysmusic) {
  ASSERT_TRUE(tostartscreen(*s));
  ASSERT_TRUE(waitforsize(*s, "a second of samples from the disk audio driver", audio,
                          bytespersecond));
  std::size_t menus = filesize(audio);
  EXPECT_EQ(peak(samples(audio, 0, menus), 0, menus), 0) << "sound before any round";

  ASSERT_TRUE(choose(*s, 1));
  ASSERT_TRUE(choosetype(*s, 1));
  ASSERT_TRUE(s->waitfor("the level announcement", looks::announcement));
  std::size_t round = filesize(audio);
  ASSERT_TRUE(waitforsize(*s, "two seconds of samples of the round", audio,
                          round + 2 * bytespersecond));
  // two seconds of the round: music at 0.6 of full volume, in every tenth
  // of a second of it
  std::vector<std::int16_t> music = samples(audio, round, round + 2 * bytespersecond);
  const std::size_t tenth = 44100 * 2 / 10;
  int quiet = 0;
  for (std::size_t at = 0; at + tenth <= music.size(); at += tenth) {
    quiet += peak(music, at, at + tenth) < 200;
  }
  EXPECT_GT(peak(music, 0, music.size()), 1000);
  EXPECT_LE(quiet, 2) << "tenths of a second without music, of 20";
  s->closewindow();
  EXPECT_EQ(s->waitexit("the end of the program after the close request"), std::optional<int>(0))
      << s->output();
}

TEST_F(playsound, fighterspushedateachotherplayacontactssound) {
  // music volume 0, sounds volume 10, slow motion 0, and plasma effects 0,
  // so that every contact without a blow plays the block sound
  s->writefile("prefs.qfp",
               "1\r\n0\r\n4\r\n5\r\n1\r\n5\r\n0\r\n0\r\n0\r\n10\r\n0\r\n1\r\n1\r\n10\r\n");
  ASSERT_TRUE(tostartscreen(*s));
  ASSERT_TRUE(choose(*s, 1));
  ASSERT_TRUE(choosetype(*s, 2));
  ASSERT_TRUE(s->waitfor("the bout's count", looks::announcement));
  std::size_t round = filesize(audio);
  EXPECT_EQ(peak(samples(audio, 0, round), 0, round), 0) << "sound before the round";

  // The keys of both players that push the fighters at each other, or
  // apart: fighter 1 left of the middle of the screen stands left of
  // fighter 2.
  auto keys = [&](bool together) {
    bool leftofother = looks::player1(s->screenshot()).x < 512;
    return std::make_pair(leftofother == together ? "Right" : "Left",
                          leftofother == together ? "a" : "d");
  };

  // apart, each at its wall (the camera frames both fighters, so both
  // walls show), and kept there for one second of silence
  auto [one, two] = keys(false);
  s->keydown({one, two});
  ASSERT_TRUE(s->waitfor("the fighters apart, each at its wall", [](const shot& x) {
    return looks::wallat(x, looks::edge::left) && looks::wallat(x, looks::edge::right);
  })) << looks::describe(s->last());
  std::size_t apart = filesize(audio);
  ASSERT_TRUE(waitforsize(*s, "a second of samples with the fighters apart", audio,
                          apart + bytespersecond));
  s->keyup({one, two});
  std::vector<std::int16_t> quiet = samples(audio, apart, apart + bytespersecond);
  EXPECT_EQ(peak(quiet, 0, quiet.size()), 0) << "sound while the fighters stood apart";

  // together: the first hard contact plays the blow sound (a damaging ball
  // on a damageable one, after "FIGHT!") or the block sound, alone, out of
  // the silence
  std::size_t together = filesize(audio);
  auto blow = signatures(wavsamples(s->folder() / "sounds" / "blow.wav"));
  auto block = signatures(wavsamples(s->folder() / "sounds" / "block.wav"));
  ASSERT_EQ(blow.size(), 2u);
  ASSERT_EQ(block.size(), 2u);
  // pushed for 0.7 s at a time, then aimed again, as fighters pushed at
  // each other may pass
  EXPECT_TRUE(s->waituntil("the blow or the block sound of fighters pushed together", [&] {
    auto [right, left] = keys(true);
    s->keydown({right, left});
    sleepms(700);
    s->keyup({right, left});
    std::vector<std::int16_t> played = samples(audio, together, filesize(audio));
    return contains(played, blow) || contains(played, block);
  }));
  s->closewindow();
  EXPECT_EQ(s->waitexit("the end of the program after the close request"), std::optional<int>(0))
      << s->output();
}

}  // namespace
