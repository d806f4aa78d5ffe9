// Sounds: WAV files built here byte by byte and Ogg Vorbis encoded here with
// libvorbisenc, decoded to 16-bit stereo at the mixer's rate; malformed files
// give empty sounds.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// Decoding in parts on threads gives the very samples of one pass.
TEST_F(sounds, ogg_in_parts_equals_one_pass) {
  struct partcase {
    int channels, rate;
  };
  for (const partcase& c : {partcase{2, 44100}, partcase{1, 32000}}) {
    SCOPED_TRACE(c.rate);
    std::vector<float> tone = sine(c.channels, c.rate, 3 * c.rate, 523, 0.4);
    for (std::size_t i = 0; i < tone.size(); i += 7) tone[i] *= 0.5f;  // some roughness
    bytes ogg = encodeogg(c.channels, c.rate, tone);
    sound whole, parts, chosen;
    ASSERT_TRUE(decodeogg(ogg.data(), ogg.size(), whole, 1));
    ASSERT_TRUE(decodeogg(ogg.data(), ogg.size(), parts, 5));
    ASSERT_TRUE(decodeogg(ogg.data(), ogg.size(), chosen));
    EXPECT_EQ(whole.frames(), 3 * 44100);
    EXPECT_TRUE(parts.samples == whole.samples);
    EXPECT_TRUE(chosen.samples == whole.samples);
  }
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

}  // namespace
