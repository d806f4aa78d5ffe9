// Sounds: WAV files built here byte by byte and Ogg Vorbis encoded here with
// libvorbisenc, decoded to 16-bit stereo at the mixer's rate; malformed files
// give empty sounds. Long Ogg files stay encoded and the mixer decodes them
// as they play, to the very samples of a whole decode; effects cued over a
// full pool of channels leave them playing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include "platform/decode.h"
#include "platform/headless/headless.h"
#include "platform/mixer.h"
#include "platform/platform.h"

namespace {

using namespace platform;
using bytes = std::vector<std::uint8_t>;

void put16(bytes& b, unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
void put32(bytes& b, std::uint32_t v) {
  b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
}
void puttag(bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

struct wavheader {
  unsigned tag = 1;  // 1 PCM, 3 float
  unsigned channels = 1;
  std::uint32_t rate = 44100;
  unsigned bits = 16;
  int blockalign = -1;  // -1: channels * bits / 8
};

bytes fmtchunk(const wavheader& s) {
  unsigned align = s.blockalign >= 0 ? unsigned(s.blockalign) : s.channels * s.bits / 8;
  bytes b;
  puttag(b, "fmt ");
  put32(b, 16);
  put16(b, s.tag);
  put16(b, s.channels);
  put32(b, s.rate);
  put32(b, s.rate * align);
  put16(b, align);
  put16(b, s.bits);
  return b;
}

bytes chunk(const char* tag, const bytes& body) {
  bytes b;
  puttag(b, tag);
  put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

bytes riff(const std::vector<bytes>& chunks) {
  bytes inside;
  puttag(inside, "WAVE");
  for (const auto& c : chunks) inside.insert(inside.end(), c.begin(), c.end());
  bytes b;
  puttag(b, "RIFF");
  put32(b, static_cast<std::uint32_t>(inside.size()));
  b.insert(b.end(), inside.begin(), inside.end());
  return b;
}

bytes wav(const wavheader& s, const bytes& pcm) { return riff({fmtchunk(s), chunk("data", pcm)}); }

// Encodes interleaved float samples as Ogg Vorbis in memory.
bytes encodeogg(int channels, int rate, const std::vector<float>& samples) {
  bytes out;
  vorbis_info info;
  vorbis_info_init(&info);
  EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.3f), 0);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  ogg_page page;
  auto putpage = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, commentheader, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentheader, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentheader);
  ogg_stream_packetin(&stream, &codebooks);
  while (ogg_stream_flush(&stream, &page)) putpage();
  auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) putpage();
      }
    }
  };
  long frames = static_cast<long>(samples.size()) / channels;
  for (long first = 0; first < frames; first += 1024) {
    int count = static_cast<int>(std::min(1024L, frames - first));
    float** buffer = vorbis_analysis_buffer(&dsp, count);
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(first + i) * channels + c];
    }
    vorbis_analysis_wrote(&dsp, count);
    drain();
  }
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) putpage();
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// A sine of the given frequency and amplitude, the same on every channel.
std::vector<float> sine(int channels, int rate, long frames, double hertz, double amplitude) {
  std::vector<float> s;
  for (long i = 0; i < frames; ++i) {
    float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hertz * i / rate));
    for (int c = 0; c < channels; ++c) s.push_back(v);
  }
  return s;
}

int peak(const sound& snd) {
  int most = 0;
  for (auto v : snd.samples) most = std::max(most, std::abs(int(v)));
  return most;
}

class sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    hb = &useheadless();
    folder = std::filesystem::path(::testing::TempDir()) /
             ("media_sounds_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string write(const std::string& name, const bytes& data) {
    std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
    return path;
  }
  headlessbackend* hb = nullptr;
  std::filesystem::path folder;
};

TEST_F(sounds, wav_16_bit_stereo_at_the_mixer_rate_is_kept_exactly) {
  bytes pcm;
  for (int i = 0; i < 100; ++i) {
    put16(pcm, static_cast<std::uint16_t>(i * 300 - 15000));
    put16(pcm, static_cast<std::uint16_t>(-i));
  }
  std::string path = write("stereo.wav", wav({1, 2, 44100, 16}, pcm));
  hb->loadcost[path] = 4;
  soundref snd = LoadSound(path, 0);
  EXPECT_EQ(hb->clock, 4);
  ASSERT_EQ(snd->frames(), 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(snd->samples[i * 2], i * 300 - 15000);
    EXPECT_EQ(snd->samples[i * 2 + 1], -i);
  }
}

// Each sample format becomes 16 bits; mono is copied to both sides.
TEST_F(sounds, wav_sample_formats) {
  struct formatcase {
    const char* name;
    wavheader header;
    bytes pcm;  // two mono frames
    std::int16_t first, second;
  };
  bytes float32, float64, extensible;
  for (float v : {0.5f, -2.0f}) {
    std::uint32_t raw;
    std::memcpy(&raw, &v, 4);
    put32(float32, raw);
  }
  for (double v : {-1.0, std::nan("")}) {
    std::uint64_t raw;
    std::memcpy(&raw, &v, 8);
    put32(float64, static_cast<std::uint32_t>(raw));
    put32(float64, static_cast<std::uint32_t>(raw >> 32));
  }
  const std::vector<formatcase> cases = {
      {"8-bit", {1, 1, 44100, 8}, {0, 200}, -32768, 72 * 256},
      {"16-bit", {1, 1, 44100, 16}, {0x34, 0x12, 0x00, 0x80}, 0x1234, -32768},
      {"24-bit", {1, 1, 44100, 24}, {0xFF, 0x34, 0x12, 0x00, 0x00, 0xFF}, 0x1234, -256},
      {"32-bit", {1, 1, 44100, 32}, {0, 0, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x7F}, 0x1234, 32767},
      {"float 32", {3, 1, 44100, 32}, float32, 16384, -32767},
      {"float 64", {3, 1, 44100, 64}, float64, -32767, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sound snd;
    bytes data = wav(c.header, c.pcm);
    ASSERT_TRUE(decodewav(data.data(), data.size(), snd));
    ASSERT_EQ(snd.frames(), 2);
    EXPECT_EQ(snd.samples[0], c.first);
    EXPECT_EQ(snd.samples[1], c.first);
    EXPECT_EQ(snd.samples[2], c.second);
    EXPECT_EQ(snd.samples[3], c.second);
  }

  // the extensible layout names PCM in its sub-format
  bytes ext;
  puttag(ext, "fmt ");
  put32(ext, 40);
  put16(ext, 0xFFFE);
  put16(ext, 1);
  put32(ext, 44100);
  put32(ext, 88200);
  put16(ext, 2);
  put16(ext, 16);
  put16(ext, 22);
  put16(ext, 16);
  put32(ext, 4);
  put16(ext, 1);  // sub-format: PCM
  ext.insert(ext.end(), 14, 0);
  bytes data = riff({ext, chunk("data", {0x10, 0x00, 0x20, 0x00})});
  sound snd;
  ASSERT_TRUE(decodewav(data.data(), data.size(), snd));
  ASSERT_EQ(snd.frames(), 2);
  EXPECT_EQ(snd.samples[2], 0x20);
}

// Other rates are resampled linearly: n frames become n * 44100 / rate.
TEST_F(sounds, wav_is_resampled_to_the_mixer_rate) {
  bytes half;
  for (int i = 0; i < 50; ++i) put16(half, static_cast<std::uint16_t>(i * 100));
  sound snd;
  bytes data = wav({1, 1, 22050, 16}, half);
  ASSERT_TRUE(decodewav(data.data(), data.size(), snd));
  ASSERT_EQ(snd.frames(), 100);
  // even frames are the source frames, odd ones halfway between, the last held
  EXPECT_EQ(snd.samples[10 * 2], 500);
  EXPECT_EQ(snd.samples[11 * 2], 550);
  EXPECT_EQ(snd.samples[98 * 2], 4900);
  EXPECT_EQ(snd.samples[99 * 2], 4900);

  bytes many;
  for (int i = 0; i < 4800; ++i) put16(many, 1000);
  data = wav({1, 1, 48000, 16}, many);
  ASSERT_TRUE(decodewav(data.data(), data.size(), snd));
  EXPECT_EQ(snd.frames(), 4410);
  for (auto v : snd.samples) ASSERT_EQ(v, 1000);

  data = wav({1, 2, 11025, 8}, bytes(2 * 1000, 128));
  ASSERT_TRUE(decodewav(data.data(), data.size(), snd));
  EXPECT_EQ(snd.frames(), 4000);
}

// Chunks other than fmt and data are skipped, odd sizes with their pad byte.
TEST_F(sounds, wav_skips_other_chunks) {
  bytes pcm = {1, 0, 2, 0, 3, 0};
  bytes data = riff({chunk("LIST", {'a', 'b', 'c'}), fmtchunk({1, 1, 44100, 16}), chunk("fact", {9, 9, 9, 9}),
                     chunk("data", pcm)});
  sound snd;
  ASSERT_TRUE(decodewav(data.data(), data.size(), snd));
  ASSERT_EQ(snd.frames(), 3);
  EXPECT_EQ(snd.samples[4], 3);
}

TEST_F(sounds, malformed_wavs_are_empty_sounds) {
  bytes pcm(400, 7);
  bytes good = wav({1, 2, 44100, 16}, pcm);
  bytes oversized = good;
  oversized[40] = 0xFF;  // the data chunk's size beyond the file
  bytes wrongfmt = good;
  std::memcpy(wrongfmt.data() + 8, "WAVX", 4);
  struct badcase {
    const char* name;
    bytes data;
  };
  const std::vector<badcase> cases = {
      {"empty", {}},
      {"not riff", bytes(64, 'x')},
      {"not wave", wrongfmt},
      {"data beyond the file", oversized},
      {"truncated", bytes(good.begin(), good.begin() + 30)},
      {"no data chunk", riff({fmtchunk({1, 2, 44100, 16})})},
      {"no fmt chunk", riff({chunk("data", pcm)})},
      {"compressed", wav({2, 1, 44100, 4}, pcm)},
      {"three channels", wav({1, 3, 44100, 16}, pcm)},
      {"12 bits", wav({1, 1, 44100, 12}, pcm)},
      {"rate 0", wav({1, 1, 0, 16}, pcm)},
      {"block align wrong", wav({1, 2, 44100, 16, 2}, pcm)},
      {"float 16", wav({3, 1, 44100, 16}, pcm)},
      {"short fmt", riff({chunk("fmt ", {1, 0, 1, 0}), chunk("data", pcm)})},
      {"no frames", wav({1, 2, 44100, 16}, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sound snd;
    EXPECT_FALSE(decodewav(c.data.data(), c.data.size(), snd));
    EXPECT_TRUE(snd.samples.empty());
    soundref loaded = LoadSound(write("bad.wav", c.data), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->frames(), 0);
  }
  soundref missing = LoadSound((folder / "missing.wav").string(), 0);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->frames(), 0);
}

TEST_F(sounds, ogg_decodes_to_its_length_at_the_mixer_rate) {
  // one second of stereo at 44100: exactly 44100 frames, the tone kept
  bytes stereo = encodeogg(2, 44100, sine(2, 44100, 44100, 440, 0.5));
  std::string path = write("tone.ogg", stereo);
  soundref snd = LoadSound(path, 0);
  ASSERT_EQ(snd->frames(), 44100);
  EXPECT_NEAR(peak(*snd), 16384, 2000);
  EXPECT_EQ(snd->samples[1000 * 2], snd->samples[1000 * 2 + 1]);

  // half a second of mono at 22050 becomes half a second at 44100
  bytes mono = encodeogg(1, 22050, sine(1, 22050, 11025, 300, 0.25));
  sound half;
  ASSERT_TRUE(decodeogg(mono.data(), mono.size(), half));
  EXPECT_EQ(half.frames(), 22050);
  EXPECT_NEAR(peak(half), 8192, 1500);
  EXPECT_EQ(half.samples[5000 * 2], half.samples[5000 * 2 + 1]);

  // the signature decides, not the name
  sound byname;
  EXPECT_TRUE(decodesound(stereo.data(), stereo.size(), byname));
  EXPECT_EQ(byname.frames(), 44100);
  EXPECT_EQ(LoadSound(write("tone.wav", stereo), 0)->frames(), 44100);
}

TEST_F(sounds, broken_oggs_never_read_outside_the_data) {
  bytes good = encodeogg(2, 44100, sine(2, 44100, 8000, 440, 0.5));
  bytes flipped = good;
  for (std::size_t i = 200; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
  for (const bytes& data : {bytes(good.begin(), good.begin() + 4), bytes(good.begin(), good.begin() + good.size() / 3),
                            bytes(good.begin(), good.end() - 10), flipped}) {
    sound snd;
    decodeogg(data.data(), data.size(), snd);
    EXPECT_EQ(snd.samples.size() % 2, 0u);
    EXPECT_LE(snd.frames(), 8000);
  }
  sound nothing;
  bytes headeronly(good.begin(), good.begin() + 4);
  EXPECT_FALSE(decodeogg(headeronly.data(), headeronly.size(), nothing));
  EXPECT_TRUE(nothing.samples.empty());
}

// ---- streamed sounds ----

// A tone with some roughness, so the decoded samples are not a plain sine.
std::vector<float> roughtone(int channels, int rate, long frames) {
  std::vector<float> tone = sine(channels, rate, frames, 523, 0.4);
  for (std::size_t i = 0; i < tone.size(); i += 7) tone[i] *= 0.5f;
  if (channels == 2) {
    for (std::size_t i = 1; i < tone.size(); i += 2) tone[i] *= -0.75f;  // the sides differ
  }
  return tone;
}

soundref kept(const bytes& ogg) {
  auto snd = std::make_shared<sound>();
  EXPECT_TRUE(keepogg(ogg.data(), ogg.size(), *snd));
  return snd;
}

class streaming : public sounds {
 protected:
  void TearDown() override {
    mixer::attachdevice(false);
    mixer::reset();
    sounds::TearDown();
  }

  // Plays snd at volume 1 through mix() in pieces of an odd size, with a
  // device attached, until its channel stops or limit frames were mixed.
  std::vector<std::int16_t> playthrough(const soundref& snd, std::int64_t limit) {
    mixer::attachdevice(true);
    channel ch = CueSound(snd);
    ResumeChannel(ch);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> piece(777 * 2);
    while (ChannelPlaying(ch) && static_cast<std::int64_t>(out.size() / 2) < limit) {
      mixer::mix(piece.data(), 777);
      out.insert(out.end(), piece.begin(), piece.end());
    }
    played = static_cast<std::int64_t>(out.size() / 2);
    stopped = !ChannelPlaying(ch);
    return out;
  }
  std::int64_t played = 0;
  bool stopped = false;
};

// The frames mixed from a streamed sound are those of decoding it whole,
// for each layout and rate, and the channel ends at its length; the rest of
// the last piece mixed is silence.
TEST_F(streaming, mixing_gives_the_samples_of_a_whole_decode) {
  struct layout {
    int channels, rate;
    long extra;  // frames beyond 3 s
  };
  // at 48000 the source ends just past an output frame that a whole decode
  // takes back at its end
  for (const layout& c : {layout{2, 44100, 123}, layout{1, 44100, 123}, layout{2, 22050, 123}, layout{1, 8000, 123},
                          layout{2, 48000, 37}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
    bytes ogg = encodeogg(c.channels, c.rate, roughtone(c.channels, c.rate, 3 * c.rate + c.extra));
    sound whole;
    ASSERT_TRUE(decodeogg(ogg.data(), ogg.size(), whole));
    soundref snd = kept(ogg);
    ASSERT_TRUE(snd->streamed());
    EXPECT_TRUE(snd->samples.empty());
    EXPECT_EQ(snd->frames(), whole.frames());
    EXPECT_EQ(snd->frames(), (3 * c.rate + c.extra) * 44100LL / c.rate);

    std::vector<std::int16_t> out = playthrough(snd, 2 * whole.frames());
    EXPECT_TRUE(stopped);
    ASSERT_EQ(played, (whole.frames() + 776) / 777 * 777);
    EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(whole.samples.size()), out.end(),
                            [](std::int16_t v) { return v == 0; }));
  }
}

// Music is kept encoded when it is longer than the threshold; shorter Oggs
// and every WAV decode whole.
TEST_F(streaming, only_long_oggs_are_streamed) {
  struct lengthcase {
    const char* name;
    bytes data;
    std::int64_t streamabove;
    bool streamed;
  };
  bytes longer = encodeogg(1, 8000, sine(1, 8000, 10 * 8000 + 1, 200, 0.3));
  bytes tenseconds = encodeogg(1, 8000, sine(1, 8000, 10 * 8000, 200, 0.3));
  bytes second = encodeogg(2, 44100, sine(2, 44100, 44100, 440, 0.5));
  bytes longwav = wav({1, 1, 8000, 8}, bytes(11 * 8000, 150));
  const std::vector<lengthcase> cases = {
      {"longer than ten seconds", longer, streamedsoundframes, true},
      {"ten seconds", tenseconds, streamedsoundframes, false},
      {"short, with no threshold", second, 0, true},
      {"long wav", longwav, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sound whole, snd;
    ASSERT_TRUE(decodesound(c.data.data(), c.data.size(), whole, 1LL << 40));
    ASSERT_TRUE(decodesound(c.data.data(), c.data.size(), snd, c.streamabove));
    EXPECT_EQ(snd.streamed(), c.streamed);
    EXPECT_EQ(snd.frames(), whole.frames());
    if (c.streamed) {
      EXPECT_TRUE(snd.encoded == c.data);
      EXPECT_TRUE(snd.samples.empty());
    } else {
      EXPECT_TRUE(snd.encoded.empty());
      EXPECT_TRUE(snd.samples == whole.samples);
    }
  }
  // the loader streams by the threshold; a reused sound forgets its last form
  soundref loaded = LoadSound(write("long.ogg", longer), 0);
  EXPECT_TRUE(loaded->streamed());
  EXPECT_EQ(loaded->frames(), (10 * 8000 + 1) * 44100LL / 8000);
  sound reused;
  ASSERT_TRUE(keepogg(longer.data(), longer.size(), reused));
  ASSERT_TRUE(decodeogg(second.data(), second.size(), reused));
  EXPECT_FALSE(reused.streamed());
  EXPECT_EQ(reused.frames(), 44100);
}

TEST_F(streaming, oggs_that_cannot_stream_are_refused) {
  bytes good = encodeogg(2, 44100, sine(2, 44100, 8000, 440, 0.5));
  bytes wrongcapture = good;
  wrongcapture[0] = 'X';
  for (const bytes& data : {bytes{}, bytes(good.begin(), good.begin() + 4), bytes(good.begin(), good.begin() + 100),
                            wrongcapture, wav({1, 2, 44100, 16}, bytes(400, 7))}) {
    sound snd;
    snd.samples.assign(10, 1);
    EXPECT_FALSE(keepogg(data.data(), data.size(), snd));
    EXPECT_FALSE(snd.streamed());
    EXPECT_EQ(snd.frames(), 0);
  }
}

// The file with the last page's position moved on by extra frames, its
// checksum made right: it claims a length longer than it decodes to.
bytes overstated(bytes ogg, long extra) {
  std::size_t last = 0;
  for (std::size_t pos = 0; pos + 27 <= ogg.size(); ++pos) {
    if (std::memcmp(ogg.data() + pos, "OggS", 4) == 0) last = pos;
  }
  std::uint64_t granule = 0;
  for (int i = 7; i >= 0; --i) granule = granule << 8 | ogg[last + 6 + i];
  granule += static_cast<std::uint64_t>(extra);
  for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
  std::size_t header = 27 + ogg[last + 26], body = 0;
  for (std::size_t i = 0; i < ogg[last + 26]; ++i) body += ogg[last + 27 + i];
  ogg_page page{ogg.data() + last, static_cast<long>(header), ogg.data() + last + header, static_cast<long>(body)};
  ogg_page_checksum_set(&page);
  return ogg;
}

// Broken data streams as it decodes whole: the same frames, never more than
// the sound's length, then nothing. A file that claims more than it holds
// ends where its frames end.
TEST_F(streaming, broken_data_streams_what_a_whole_decode_gives) {
  bytes good = encodeogg(2, 44100, roughtone(2, 44100, 3 * 44100));
  bytes holed = good;
  for (std::size_t i = good.size() / 3; i < good.size() / 2; i += 61) holed[i] ^= 0x5A;
  bytes cut(good.begin(), good.end() - good.size() / 4);
  bytes claimsmore = overstated(good, 20000);
  bytes monoclaimsmore = overstated(encodeogg(1, 11025, roughtone(1, 11025, 11025)), 5000);
  // its source ends just past an output frame that a whole decode takes back
  bytes downclaimsmore = overstated(encodeogg(2, 96000, roughtone(2, 96000, 96097)), 5000);
  bool endedearly = false;
  for (const bytes* data : {&holed, &cut, &claimsmore, &monoclaimsmore, &downclaimsmore}) {
    sound whole;
    decodeogg(data->data(), data->size(), whole);
    auto snd = std::make_shared<sound>();
    ASSERT_TRUE(keepogg(data->data(), data->size(), *snd));
    std::int64_t expected = std::min(whole.frames(), snd->frames());

    oggstream stream(snd);
    std::vector<std::int16_t> read(static_cast<std::size_t>(snd->frames() + 1000) * 2);
    std::int64_t got = 0;
    for (int n; (n = stream.read(read.data() + got * 2, 1000)) > 0;) got += n;
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + got * 2, whole.samples.begin()));
    EXPECT_EQ(stream.read(read.data(), 1000), 0);
    EXPECT_EQ(stream.read(read.data(), -5), 0);

    std::vector<std::int16_t> out = playthrough(snd, snd->frames() + 10000);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(played, (expected + 776) / 777 * 777);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + expected * 2, whole.samples.begin()));
    endedearly = endedearly || expected < snd->frames();
    mixer::reset();
  }
  EXPECT_TRUE(endedearly) << "no case ended before its length";
}

// Without a device a streamed sound plays out by the clock over its length,
// silent: nothing is decoded. A sound cued before the device came stays
// silent too, and still ends at its length.
TEST_F(streaming, without_a_device_nothing_is_decoded) {
  soundref snd = kept(encodeogg(2, 44100, roughtone(2, 44100, 44100)));
  channel ch = CueSound(snd);
  ResumeChannel(ch);
  EXPECT_EQ(snd.use_count(), 2);  // the voice alone: no decoder holds it
  hb->clock += 999;
  EXPECT_TRUE(ChannelPlaying(ch));
  hb->clock += 1;
  EXPECT_FALSE(ChannelPlaying(ch));

  ch = CueSound(snd);
  ResumeChannel(ch);
  mixer::attachdevice(true);
  std::vector<std::int16_t> out(44100 * 2, 1);
  mixer::mix(out.data(), 44099);
  EXPECT_TRUE(ChannelPlaying(ch));
  mixer::mix(out.data() + 44099 * 2, 1);
  EXPECT_FALSE(ChannelPlaying(ch));
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t v) { return v == 0; }));
}

// A voice's decoder holds the sound; the hold is gone once the voice is
// stopped, has played out, is taken for another sound, is reset or loses
// its device.
TEST_F(streaming, decoders_are_freed_with_their_voices) {
  soundref snd = kept(encodeogg(1, 22050, roughtone(1, 22050, 22050)));
  soundref other = std::make_shared<sound>();
  other->samples.assign(20, 0);
  mixer::attachdevice(true);
  const long alone = snd.use_count();

  channel ch = CueSound(snd);
  EXPECT_EQ(snd.use_count(), alone + 2);  // the voice and its decoder
  StopChannel(ch);
  EXPECT_EQ(snd.use_count(), alone + 1);

  ch = CueSound(snd);
  ResumeChannel(ch);
  std::vector<std::int16_t> out(44100 * 2);
  mixer::mix(out.data(), 44100);
  EXPECT_FALSE(ChannelPlaying(ch));
  EXPECT_EQ(snd.use_count(), alone + 1);

  ch = CueSound(snd);
  // every other slot busy, so the next streamed sound takes this one
  for (int i = 1; i < 64; ++i) CueSound(other);
  CueSound(kept(encodeogg(1, 22050, roughtone(1, 22050, 22050))));
  EXPECT_FALSE(ChannelPlaying(ch));
  EXPECT_EQ(snd.use_count(), alone);

  CueSound(snd);
  EXPECT_EQ(snd.use_count(), alone + 2);
  mixer::reset();
  EXPECT_EQ(snd.use_count(), alone);

  ch = CueSound(snd);
  ResumeChannel(ch);
  mixer::attachdevice(false);
  EXPECT_EQ(snd.use_count(), alone + 1);
  EXPECT_TRUE(ChannelPlaying(ch));
}

// Effects cued over a full pool never cut the music: each takes the effect
// cued longest ago, and the music plays on sample for sample.
TEST_F(streaming, effects_never_cut_the_music) {
  bytes ogg = encodeogg(1, 8000, roughtone(1, 8000, 11 * 8000));
  soundref music = LoadSound(write("music.ogg", ogg), 0);
  ASSERT_TRUE(music->streamed());
  sound whole;
  ASSERT_TRUE(decodeogg(ogg.data(), ogg.size(), whole));
  auto silence = std::make_shared<sound>();
  silence->samples.assign(2 * 44100 * 2, 0);

  mixer::attachdevice(true);
  channel song = CueSound(music);
  ResumeChannel(song);
  std::vector<std::int16_t> out(4000 * 2);
  mixer::mix(out.data(), 1000);
  std::vector<channel> effects;
  for (int i = 0; i < 64; ++i) {
    effects.push_back(CueSound(silence));
    ResumeChannel(effects.back());
  }
  EXPECT_TRUE(ChannelPlaying(song));
  EXPECT_FALSE(ChannelPlaying(effects[0]));
  for (int i = 1; i < 64; ++i) EXPECT_TRUE(ChannelPlaying(effects[i])) << i;
  // the next goes to the next oldest effect
  channel another = CueSound(silence);
  EXPECT_TRUE(ChannelPlaying(another));
  EXPECT_FALSE(ChannelPlaying(effects[1]));
  EXPECT_TRUE(ChannelPlaying(song));

  mixer::mix(out.data() + 1000 * 2, 3000);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.samples.begin()));
}

// Which busy channel a cue takes from a full pool of music (m) and effects
// (e), cued in the order written: an effect takes the oldest effect, or the
// oldest music where there is no effect; music takes the oldest channel.
TEST_F(streaming, a_full_pool_spares_the_music_for_effects) {
  soundref music = kept(encodeogg(1, 8000, roughtone(1, 8000, 3 * 8000)));
  auto effect = std::make_shared<sound>();
  effect->samples.assign(44100 * 2, 0);
  struct poolcase {
    const char* name;
    std::string pool;  // 64 channels, oldest first
    bool cuemusic;
    std::size_t taken;
  };
  const std::string effects63(63, 'e'), music63(63, 'm');
  const std::vector<poolcase> cases = {
      {"effect over music and effects", "m" + effects63, false, 1},
      {"effect over older music", std::string(20, 'm') + std::string(44, 'e'), false, 20},
      {"effect, the oldest effect the newest channel", music63 + "e", false, 63},
      {"effect over music alone", "m" + music63, false, 0},
      {"music over music and effects", "m" + effects63, true, 0},
      {"music, the oldest an effect", "e" + music63, true, 0},
  };
  mixer::attachdevice(true);
  for (const poolcase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.pool.size(), 64u);
    mixer::reset();
    std::vector<channel> chans;
    for (char kind : c.pool) {
      chans.push_back(CueSound(kind == 'm' ? music : effect));
      ResumeChannel(chans.back());
    }
    channel fresh = CueSound(c.cuemusic ? music : effect);
    EXPECT_TRUE(ChannelPlaying(fresh));
    for (std::size_t i = 0; i < chans.size(); ++i) EXPECT_EQ(ChannelPlaying(chans[i]), i != c.taken) << i;
  }
}

}  // namespace
