// Sounds and the mixer. WAV is read by our own reader and Ogg Vorbis through
// vorbisfile, both from memory and converted to interleaved 16-bit stereo at
// the mixer's rate: at load time, or, for a long Ogg file kept encoded, by a
// decoder of its own while it plays. The mixer is a fixed pool of channels
// mixed by one plain function; without a device the channels play out by
// the backend's clock and nothing is decoded.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <type_traits>

#include <vorbis/vorbisfile.h>

#include "platform/decode.h"
#include "platform/mixer.h"

namespace platform {

namespace {

constexpr int minrate = 1000;    // source frames per second
constexpr int maxrate = 384000;

// ---- conversion to the mixer's rate ----

// Linear interpolation from a source rate to the mixer's, fed stereo frames
// in pieces; each piece's output is appended to the vector handed with it,
// which may be the whole sound or a buffer the caller empties in between.
// Output frame i samples the source at i * rate / mixer::rate; a sound of n
// source frames becomes floor(n * mixer::rate / rate) frames.
class resampler {
 public:
  explicit resampler(int sourcerate)
      : rate(sourcerate), step((static_cast<std::uint64_t>(sourcerate) << 32) / mixer::rate) {}

  bool full() const { return made >= maxsoundframes; }

  // The most output frames one piece of count source frames can give.
  std::int64_t mostout(std::int64_t count) const { return count * mixer::rate / rate + 2; }

  void reserve(std::vector<std::int16_t>& out, std::int64_t sourceframes) const {
    sourceframes = std::min(sourceframes, maxsoundframes * maxrate / mixer::rate + 1);
    std::int64_t expected = std::min(sourceframes * mixer::rate / rate, maxsoundframes);
    out.reserve(static_cast<std::size_t>(expected) * 2);
  }

  void feed(const std::int16_t* in, std::int64_t count, std::vector<std::int16_t>& out) {
    if (count <= 0) return;
    std::int64_t base = fed;
    fed += count;
    if (rate == mixer::rate) {
      std::int64_t take = std::min(count, maxsoundframes - made);
      out.insert(out.end(), in, in + take * 2);
      made += take;
      return;
    }
    // each output needs the source frames j and j + 1; j may be the last of
    // the previous piece, kept in last
    while (!full()) {
      std::int64_t j = static_cast<std::int64_t>(position >> 32);
      if (j + 1 >= fed) break;
      const std::int16_t* a = j < base ? last : in + (j - base) * 2;
      const std::int16_t* b = in + (j + 1 - base) * 2;
      std::int64_t fraction = static_cast<std::int64_t>(position & 0xFFFFFFFFu);
      for (int c = 0; c < 2; ++c) {
        out.push_back(static_cast<std::int16_t>(a[c] + (((b[c] - a[c]) * fraction) >> 32)));
      }
      ++made;
      position += step;
    }
    last[0] = in[count * 2 - 2];
    last[1] = in[count * 2 - 1];
  }

  // The outputs that fall between the last source frame and the end hold it
  // (at most mixer::rate / rate + 1 of them); any beyond the end are taken
  // back from the last piece.
  void finish(std::vector<std::int16_t>& out) {
    if (rate == mixer::rate) return;
    std::int64_t total = std::min(fed * mixer::rate / rate, maxsoundframes);
    std::int64_t over = std::min<std::int64_t>(made - total, static_cast<std::int64_t>(out.size() / 2));
    if (over > 0) {
      out.resize(out.size() - static_cast<std::size_t>(over) * 2);
      made -= over;
    }
    for (; made < total; ++made) {
      out.push_back(last[0]);
      out.push_back(last[1]);
    }
  }

 private:
  int rate;
  std::uint64_t step;          // source frames per output frame, 32.32 fixed point
  std::uint64_t position = 0;  // source position of the next output, 32.32
  std::int64_t fed = 0;        // source frames fed so far
  std::int64_t made = 0;       // output frames given so far
  std::int16_t last[2] = {0, 0};
};

// ---- WAV ----

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct wavformat {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int blockalign = 0;
  bool isfloat = false;
};

// The fmt chunk: PCM of 8, 16, 24 or 32 bits or float of 32 or 64 bits
// (plain or in the extensible layout), one or two channels.
bool readformat(const std::uint8_t* p, std::uint32_t length, wavformat& f) {
  if (length < 16) return false;
  std::uint32_t tag = le16(p);
  if (tag == 0xFFFE) {
    if (length < 26) return false;
    tag = le16(p + 24);  // the first two bytes of the sub-format's GUID
  }
  f.channels = static_cast<int>(le16(p + 2));
  std::uint32_t rate = le32(p + 4);
  f.blockalign = static_cast<int>(le16(p + 12));
  f.bits = static_cast<int>(le16(p + 14));
  f.isfloat = tag == 3;
  if (tag != 1 && tag != 3) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (rate < minrate || rate > maxrate) return false;
  f.rate = static_cast<int>(rate);
  bool bitsok = f.isfloat ? (f.bits == 32 || f.bits == 64)
                          : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  return bitsok && f.blockalign == f.channels * f.bits / 8;
}

std::int16_t fromfloat(double v) {
  if (!(v == v)) return 0;  // NaN
  v = std::clamp(v, -1.0, 1.0);
  return static_cast<std::int16_t>(std::lrint(v * 32767.0));
}

// One sample as 16 bits: 8-bit is unsigned, wider PCM keeps its top 16 bits.
std::int16_t wavsample(const std::uint8_t* p, const wavformat& f) {
  if (f.isfloat) {
    if (f.bits == 32) {
      std::uint32_t raw = le32(p);
      float v;
      std::memcpy(&v, &raw, sizeof v);
      return fromfloat(v);
    }
    std::uint64_t raw = le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &raw, sizeof v);
    return fromfloat(v);
  }
  switch (f.bits) {
    case 8: return static_cast<std::int16_t>((p[0] - 128) * 256);
    case 16: return static_cast<std::int16_t>(le16(p));
    case 24: return static_cast<std::int16_t>(le16(p + 1));
    default: return static_cast<std::int16_t>(le16(p + 2));
  }
}

// ---- Ogg Vorbis from memory ----

struct oggsource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

std::size_t oggread(void* to, std::size_t each, std::size_t count, void* from) {
  auto* s = static_cast<oggsource*>(from);
  if (each == 0) return 0;
  std::size_t items = std::min(count, (s->size - s->pos) / each);
  if (items > 0) std::memcpy(to, s->data + s->pos, items * each);
  s->pos += items * each;
  return items;
}

int oggseek(void* from, ogg_int64_t offset, int whence) {
  auto* s = static_cast<oggsource*>(from);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->pos)
                   : whence == SEEK_END ? static_cast<ogg_int64_t>(s->size) : -1;
  if (base < 0) return -1;
  if (offset < -base || offset > static_cast<ogg_int64_t>(s->size) - base) return -1;
  s->pos = static_cast<std::size_t>(base + offset);
  return 0;
}

long oggtell(void* from) { return static_cast<long>(static_cast<oggsource*>(from)->pos); }

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr int nativebigendian = 1;
#else
constexpr int nativebigendian = 0;
#endif

constexpr int oggpiece = 4096;  // most frames decoded per call

// An Ogg Vorbis stream over memory, cleared with its owner.
struct oggfile {
  oggsource source;
  OggVorbis_File file;
  bool open = false;
  oggfile(const std::uint8_t* data, std::size_t size) : source{data, size, 0} {
    ov_callbacks callbacks{oggread, oggseek, nullptr, oggtell};
    open = data && size >= 4 && std::memcmp(data, "OggS", 4) == 0 &&
           ov_open_callbacks(&source, &file, nullptr, 0, callbacks) == 0;
  }
  ~oggfile() {
    if (open) ov_clear(&file);
  }
  oggfile(const oggfile&) = delete;
  oggfile& operator=(const oggfile&) = delete;
};

struct oggformat {
  int channels = 0;
  long rate = 0;  // 0: a stream we do not play
};

// The stream's channels and rate, or rate 0 when it did not open or has
// other than 1 or 2 channels or a rate out of range.
oggformat formatof(oggfile& ogg) {
  vorbis_info* info = ogg.open ? ov_info(&ogg.file, -1) : nullptr;
  if (!info || info->channels < 1 || info->channels > 2 || info->rate < minrate || info->rate > maxrate) return {};
  return {info->channels, info->rate};
}

// The length at the mixer's rate of a stream that can be decoded as it
// plays: a format we play, seekable, of a known positive length; 0 for any
// other. Where the data is sound it is the length a whole decode gives.
std::int64_t streamlength(oggfile& ogg) {
  oggformat format = formatof(ogg);
  if (format.rate == 0 || !ov_seekable(&ogg.file)) return 0;
  ogg_int64_t total = ov_pcm_total(&ogg.file, -1);
  if (total <= 0) return 0;
  // held where it could overflow; beyond it the length is capped anyway
  total = std::min<ogg_int64_t>(total, maxsoundframes * maxrate / mixer::rate + 1);
  return std::min<std::int64_t>(total * mixer::rate / format.rate, maxsoundframes);
}

// The next frames of the stream as stereo, at most maxframes (up to
// oggpiece): their count, 0 at the end, -1 when the data is broken or a
// chained stream changes its format. With skipholes a gap in the data is
// stepped over. Mono is decoded into the front of stereo and spread in place.
long nextframes(oggfile& ogg, oggformat format, std::int16_t* stereo, int maxframes, bool skipholes) {
  maxframes = std::min(maxframes, oggpiece);
  for (;;) {
    int link = 0;
    long bytes = ov_read(&ogg.file, reinterpret_cast<char*>(stereo), maxframes * 2 * format.channels,
                         nativebigendian, 2, 1, &link);
    if (bytes == OV_HOLE && skipholes) continue;
    if (bytes <= 0) return bytes == 0 ? 0 : -1;
    vorbis_info* now = ov_info(&ogg.file, link);
    if (!now || now->channels != format.channels || now->rate != format.rate) return -1;
    long frames = bytes / (2 * format.channels);
    if (format.channels == 1) {
      // from the last frame back, so no sample is overwritten before it is read
      for (long i = frames - 1; i >= 0; --i) stereo[i * 2 + 1] = stereo[i * 2] = stereo[i];
    }
    return frames;
  }
}

void empty(sound& out) {
  out.samples.clear();
  out.encoded.clear();
  out.streamedframes = 0;
}

void keep(const std::uint8_t* data, std::size_t size, std::int64_t length, sound& out) {
  out.encoded.assign(data, data + size);
  out.streamedframes = length;
}

}  // namespace

bool decodewav(const std::uint8_t* data, std::size_t size, sound& out) {
  empty(out);
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return false;
  }
  // walk the chunks; every chunk must lie inside the buffer (a missing pad
  // byte after the last one is tolerated)
  wavformat f;
  bool haveformat = false;
  const std::uint8_t* pcm = nullptr;
  std::size_t pcmbytes = 0;
  std::size_t pos = 12;
  while (size - pos >= 8 && !(haveformat && pcm)) {
    std::uint32_t length = le32(data + pos + 4);
    const std::uint8_t* body = data + pos + 8;
    if (length > size - pos - 8) return false;
    if (std::memcmp(data + pos, "fmt ", 4) == 0 && !haveformat) {
      if (!readformat(body, length, f)) return false;
      haveformat = true;
    } else if (std::memcmp(data + pos, "data", 4) == 0 && !pcm) {
      pcm = body;
      pcmbytes = length;
    }
    pos += 8 + static_cast<std::size_t>(length);
    if ((length & 1) && pos < size) ++pos;
  }
  if (!haveformat || !pcm) return false;

  std::int64_t frames = static_cast<std::int64_t>(pcmbytes / f.blockalign);
  int bytes = f.bits / 8;
  resampler r(f.rate);
  r.reserve(out.samples, frames);
  constexpr int piece = 4096;
  std::int16_t stereo[piece * 2];
  for (std::int64_t first = 0; first < frames && !r.full(); first += piece) {
    int count = static_cast<int>(std::min<std::int64_t>(piece, frames - first));
    const std::uint8_t* p = pcm + first * f.blockalign;
    for (int i = 0; i < count; ++i, p += f.blockalign) {
      stereo[i * 2] = wavsample(p, f);
      stereo[i * 2 + 1] = f.channels == 2 ? wavsample(p + bytes, f) : stereo[i * 2];
    }
    r.feed(stereo, count, out.samples);
  }
  r.finish(out.samples);
  return !out.samples.empty();
}

bool decodeogg(const std::uint8_t* data, std::size_t size, sound& out) {
  empty(out);
  oggfile ogg(data, size);
  oggformat format = formatof(ogg);
  if (format.rate == 0) return false;
  resampler r(static_cast<int>(format.rate));
  ogg_int64_t total = ov_pcm_total(&ogg.file, -1);
  if (total > 0) r.reserve(out.samples, total);
  std::int16_t stereo[oggpiece * 2];
  while (!r.full()) {
    long frames = nextframes(ogg, format, stereo, oggpiece, true);
    if (frames <= 0) break;
    r.feed(stereo, frames, out.samples);
  }
  r.finish(out.samples);
  return !out.samples.empty();
}

bool keepogg(const std::uint8_t* data, std::size_t size, sound& out) {
  empty(out);
  oggfile ogg(data, size);
  std::int64_t length = streamlength(ogg);
  if (length > 0) keep(data, size, length, out);
  return length > 0;
}

bool decodesound(const std::uint8_t* data, std::size_t size, sound& out, std::int64_t streamabove) {
  if (!data || size < 4 || std::memcmp(data, "OggS", 4) != 0) return decodewav(data, size, out);
  std::int64_t length = 0;
  {
    oggfile ogg(data, size);
    length = streamlength(ogg);
  }
  if (length <= streamabove) return decodeogg(data, size, out);
  empty(out);
  keep(data, size, length, out);
  return true;
}

// ---- decoding a streamed sound as it plays ----

// Decodes a piece of the source at a time and converts it into pending,
// which is read out before the next piece; a piece is small enough that its
// frames at the mixer's rate fit pending as it was made. The last converted
// frame is held back until the next piece comes, since at the end of the
// data the conversion may take it back (it falls past the source's end).
struct oggstream::state {
  std::shared_ptr<const sound> snd;  // keeps the bytes the decoder reads
  oggfile ogg;
  oggformat format;
  resampler convert;
  int piece;                          // source frames decoded at a time
  std::vector<std::int16_t> source;   // one piece, stereo
  std::vector<std::int16_t> pending;  // converted samples not yet read
  std::size_t next = 0;               // the first of them
  std::size_t ready = 0;              // the end of those that may be read
  std::int64_t given = 0;             // frames read so far
  bool ended;

  explicit state(std::shared_ptr<const sound> from)
      : snd(std::move(from)),
        ogg(snd->encoded.data(), snd->encoded.size()),
        format(formatof(ogg)),
        convert(format.rate ? static_cast<int>(format.rate) : mixer::rate),
        piece(static_cast<int>(std::clamp<long>(oggpiece * format.rate / mixer::rate, 1, oggpiece))),
        ended(format.rate == 0) {
    source.assign(static_cast<std::size_t>(piece) * 2, 0);
    // the frame held back and a piece's frames, or those added at the end
    std::int64_t most = 1 + convert.mostout(piece) + (format.rate ? mixer::rate / format.rate : 0) + 2;
    pending.reserve(static_cast<std::size_t>(most) * 2);
  }

  // The next piece into pending, after the frame held back; false once
  // nothing is left. As in a whole decode, the conversion ends where the
  // data ends or breaks.
  bool refill() {
    if (ended) return false;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(next));
    next = 0;
    if (!convert.full()) {
      long frames = nextframes(ogg, format, source.data(), piece, true);
      if (frames > 0) {
        convert.feed(source.data(), frames, pending);
        ready = pending.size() >= 2 ? pending.size() - 2 : 0;
        return true;
      }
    }
    convert.finish(pending);
    ended = true;
    ready = pending.size();
    return next < ready;
  }
};

oggstream::oggstream(std::shared_ptr<const sound> snd) : s(std::make_unique<state>(std::move(snd))) {}

oggstream::~oggstream() = default;

int oggstream::read(std::int16_t* out, int count) {
  state& st = *s;
  count = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(count, st.snd->frames() - st.given)));
  int got = 0;
  while (got < count && (st.next < st.ready || st.refill())) {
    std::size_t take = std::min(static_cast<std::size_t>(count - got) * 2, st.ready - st.next);
    std::memcpy(out + got * 2, st.pending.data() + st.next, take * sizeof(std::int16_t));
    st.next += take;
    got += static_cast<int>(take / 2);
  }
  st.given += got;
  return got;
}

// Every sound plays once; the flags are accepted and unused.
soundref LoadSound(const std::string& path, int flags) {
  (void)flags;
  auto snd = std::make_shared<sound>();
  snd->path = path;
  std::vector<std::uint8_t> data;
  if (readasset(path, data)) decodesound(data.data(), data.size(), *snd);
  currentbackend().loaded(path);
  return snd;
}

// ---- the mixer ----

namespace {

constexpr int channelcount = 64;
constexpr int blockframes = 512;  // frames mixed per pass of the accumulator
constexpr int slotbits = 7;       // a handle is generation << slotbits | slot + 1
constexpr int maxgeneration = (1 << 23) - 1;
constexpr int fullgain = 1 << 15;  // volume 1 in the mixer's fixed point

struct voice {
  enum statecode { idle, paused, playing, done };
  std::shared_ptr<const sound> snd;
  // a streamed sound's decoder, made when it is cued with a device attached;
  // a streamed sound cued before the device was attached plays silence
  std::unique_ptr<oggstream> stream;
  std::int64_t position = 0;  // frames played
  int gain = fullgain;        // volume * fullgain
  statecode state = idle;
  int generation = 0;
  std::uint64_t cued = 0;     // order of cueing, for taking the oldest
};

struct mixerstate {
  std::mutex lock;
  voice voices[channelcount];
  std::int32_t accumulator[blockframes * 2];
  std::int16_t decoded[blockframes * 2];  // a block of a streamed sound
  std::uint64_t cues = 0;
  std::atomic<bool> device{false};  // read without the lock by CueSound
  // the clock that plays channels out without a device
  bool clockknown = false;
  int lastms = 0;
  std::int64_t carry = 0;  // elapsed ms * rate not yet a whole frame, in thousandths
};

mixerstate& mixing() {
  static mixerstate state;
  return state;
}

// The voice a handle names, or null for 0, a handle out of range or a stale one.
voice* find(mixerstate& m, channel ch) {
  int slot = (ch & ((1 << slotbits) - 1)) - 1;
  int generation = ch >> slotbits;
  if (ch <= 0 || slot < 0 || slot >= channelcount) return nullptr;
  voice& v = m.voices[slot];
  return v.generation == generation && v.state != voice::idle ? &v : nullptr;
}

// The elapsed backend time since the last call, in whole frames
// (ms * rate / 1000, the remainder carried), added to every playing channel.
void playbyclock(mixerstate& m, int now) {
  if (m.device) return;
  if (!m.clockknown || now < m.lastms) {
    m.clockknown = true;
    m.lastms = now;
    m.carry = 0;
    return;
  }
  std::int64_t scaled = static_cast<std::int64_t>(now - m.lastms) * mixer::rate + m.carry;
  m.lastms = now;
  std::int64_t frames = scaled / 1000;
  m.carry = scaled % 1000;
  if (frames == 0) return;
  for (voice& v : m.voices) {
    if (v.state != voice::playing) continue;
    v.position = std::min(v.position + frames, v.snd->frames());
    if (v.position >= v.snd->frames()) v.state = voice::done;
  }
}

// Runs op on the voice of a handle under the lock, after playing out by the
// clock. A voice found done gives up its decoder, freed after the lock.
template <typename operation>
auto onchannel(channel ch, operation op) {
  int now = currentbackend().millisecs();
  mixerstate& m = mixing();
  std::unique_ptr<oggstream> finished;
  std::lock_guard<std::mutex> guard(m.lock);
  playbyclock(m, now);
  voice* v = find(m, ch);
  auto release = [&] {
    if (v && v->state == voice::done) finished = std::move(v->stream);
  };
  if constexpr (std::is_void_v<decltype(op(v))>) {
    op(v);
    release();
  } else {
    auto result = op(v);
    release();
    return result;
  }
}

// The slot a new cue takes: a free one, else a busy one. An effect never
// cuts the music: it takes the effect cued longest ago, and a streamed
// channel only when every channel is streamed. A streamed sound takes the
// channel cued longest ago, whatever it holds.
int slotfor(const mixerstate& m, bool streamed) {
  for (int i = 0; i < channelcount; ++i) {
    if (m.voices[i].state == voice::idle || m.voices[i].state == voice::done) return i;
  }
  int oldest = 0;
  int oldesteffect = -1;
  for (int i = 0; i < channelcount; ++i) {
    const voice& v = m.voices[i];
    if (v.cued < m.voices[oldest].cued) oldest = i;
    bool effect = !v.snd->streamed();
    if (effect && (oldesteffect < 0 || v.cued < m.voices[oldesteffect].cued)) oldesteffect = i;
  }
  return streamed || oldesteffect < 0 ? oldest : oldesteffect;
}

}  // namespace

channel CueSound(const soundref& snd) {
  if (!snd || snd->frames() == 0) return 0;
  mixerstate& m = mixing();
  // a streamed sound's decoder is opened here, outside the lock, and only
  // when a device will pull its frames
  std::unique_ptr<oggstream> stream;
  if (snd->streamed() && m.device) stream = std::make_unique<oggstream>(snd);
  int now = currentbackend().millisecs();
  // the slot's last sound and decoder, released after the lock
  std::shared_ptr<const sound> previous;
  std::unique_ptr<oggstream> previousstream;
  std::lock_guard<std::mutex> guard(m.lock);
  playbyclock(m, now);
  int slot = slotfor(m, snd->streamed());
  voice& v = m.voices[slot];
  previous = std::move(v.snd);
  previousstream = std::move(v.stream);
  v.snd = snd;
  v.stream = std::move(stream);
  v.position = 0;
  v.gain = fullgain;
  v.state = voice::paused;
  v.generation = v.generation % maxgeneration + 1;
  v.cued = ++m.cues;
  return (v.generation << slotbits) | (slot + 1);
}

void SetChannelVolume(channel ch, float volume) {
  // held to 0..1, NaN as 0
  float held = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
  onchannel(ch, [held](voice* v) {
    if (v) v->gain = static_cast<int>(std::lround(held * fullgain));
  });
}

void ResumeChannel(channel ch) {
  onchannel(ch, [](voice* v) {
    if (v && v->state == voice::paused) v->state = voice::playing;
  });
}

void StopChannel(channel ch) {
  onchannel(ch, [](voice* v) {
    if (v) v->state = voice::done;
  });
}

// A channel plays from CueSound until it has played to its end or was
// stopped: a cued channel still paused counts as playing, since it has not
// played out.
bool ChannelPlaying(channel ch) {
  return onchannel(ch, [](voice* v) {
    return v && (v->state == voice::paused || v->state == voice::playing);
  });
}

namespace mixer {

// A streamed sound's frames come from its decoder, a block at a time; that
// decoder allocates nothing itself, though vorbisfile may inside it.
void mix(std::int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  mixerstate& m = mixing();
  std::lock_guard<std::mutex> guard(m.lock);
  while (frames > 0) {
    int n = std::min(frames, blockframes);
    std::fill(m.accumulator, m.accumulator + n * 2, 0);
    for (voice& v : m.voices) {
      if (v.state != voice::playing) continue;
      int count = static_cast<int>(std::min<std::int64_t>(n, v.snd->frames() - v.position));
      const std::int16_t* from = nullptr;
      if (!v.snd->streamed()) {
        from = v.snd->samples.data() + v.position * 2;
      } else if (v.stream) {
        // a decoder that gives fewer frames has reached the end of its data
        int got = v.stream->read(m.decoded, count);
        if (got < count) v.state = voice::done;
        count = got;
        from = m.decoded;
      }
      // sample * volume in 1.15 fixed point
      if (from) {
        for (int i = 0; i < count * 2; ++i) m.accumulator[i] += (from[i] * v.gain) >> 15;
      }
      v.position += count;
      if (v.position >= v.snd->frames()) v.state = voice::done;
    }
    for (int i = 0; i < n * 2; ++i) {
      out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(m.accumulator[i], -32768, 32767));
    }
    out += n * 2;
    frames -= n;
  }
}

// Without a device the decoders are freed (after the lock): their voices
// play on by the clock.
void attachdevice(bool attached) {
  mixerstate& m = mixing();
  std::unique_ptr<oggstream> streams[channelcount];
  std::lock_guard<std::mutex> guard(m.lock);
  m.device = attached;
  m.clockknown = false;
  if (attached) return;
  for (int i = 0; i < channelcount; ++i) streams[i] = std::move(m.voices[i].stream);
}

bool deviceattached() {
  mixerstate& m = mixing();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.device;
}

// Generations survive, so a handle from before the reset stays stale.
void reset() {
  mixerstate& m = mixing();
  // released after the lock
  std::shared_ptr<const sound> previous[channelcount];
  std::unique_ptr<oggstream> streams[channelcount];
  std::lock_guard<std::mutex> guard(m.lock);
  for (int i = 0; i < channelcount; ++i) {
    voice& v = m.voices[i];
    previous[i] = std::move(v.snd);
    streams[i] = std::move(v.stream);
    v.position = 0;
    v.gain = fullgain;
    v.state = voice::idle;
    v.cued = 0;
  }
  m.cues = 0;
  m.clockknown = false;
  m.carry = 0;
}

}  // namespace mixer

}  // namespace platform
