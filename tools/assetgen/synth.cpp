// The synthesiser's voices, drums and effects.
#include "synth.h"

#include <algorithm>
#include <cmath>

#include "common.h"

namespace assetgen {

// Note 69 gives 440 Hz and each 12 notes double it, so 81 gives 880. Fractions of a note work too.
float miditohz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

// Works out the coefficients that run uses. The cutoff is held between 20 Hz and 0.45 of the
// sample rate because tan grows without bound towards half the rate. q is a divisor and must not
// be zero. The state in ic1 and ic2 is left alone, so a sounding filter can be retuned without a
// restart.
void svf::set(float cutoff, float q) {
  cutoff = std::min(std::max(cutoff, 20.0f), rate * 0.45f);
  g = std::tan(pi * cutoff / rate);
  k = 1.0f / q;
  a1 = 1.0f / (1.0f + g * (g + k));
  a2 = g * a1;
  a3 = g * a2;
}

// Advances the filter by one sample and leaves the low, band and high outputs in lp, bp and hp,
// where they stay until the next call. ic1 and ic2 carry the memory between samples, so each
// signal needs its own svf.
void svf::run(float in) {
  float v3 = in - ic2;
  float v1 = a1 * ic1 + a2 * v3;
  float v2 = ic2 + a2 * ic1 + a3 * v3;
  ic1 = 2.0f * v1 - ic1;
  ic2 = 2.0f * v2 - ic2;
  lp = v2;
  bp = v1;
  hp = in - k * v1 - v2;
}

mixbus::mixbus(double seconds) {
  // The extra frame makes up for the fraction lost in the cast. All six lines get the same length,
  // which lets the mixing loops use one index for them all.
  auto n = static_cast<std::size_t>(seconds * rate) + 1;
  for (auto* v : {&l, &r, &revl, &revr, &dell, &delr}) v->assign(n, 0.0f);
}

namespace {
// Constant-power pan: -1 left, 0 centre, 1 right.
void pangains(float pan, float& gl, float& gr) {
  // The pan maps to an angle from 0 to a quarter turn. The factor of root two makes the centre
  // gain 1 on both sides, while hard left gives 1.414 and 0; the squares of the gains add up to 2
  // at any pan.
  float angle = (std::min(1.0f, std::max(-1.0f, pan)) + 1.0f) * pi * 0.25f;
  gl = std::cos(angle) * 1.41421356f;
  gr = std::sin(angle) * 1.41421356f;
}
}  // namespace

void mixbus::add(const std::vector<float>& mono, int start, float pan, float reverb, float delay) {
  float gl, gr;
  pangains(pan, gl, gr);
  // n and i count samples of the clip, not of the bus. A negative start skips the beginning: with
  // start -100 the loop begins at i = 100, which lands on frame 0. A clip that runs past the end
  // is cut, and one that starts beyond it adds nothing.
  int n = std::min(static_cast<int>(mono.size()), frames() - start);
  for (int i = std::max(0, -start); i < n; ++i) {
    float v = mono[i];
    std::size_t j = static_cast<std::size_t>(start + i);
    l[j] += v * gl;
    r[j] += v * gr;
    revl[j] += v * gl * reverb;
    revr[j] += v * gr * reverb;
    dell[j] += v * gl * delay;
    delr[j] += v * gr * delay;
  }
}

void mixbus::addstereo(const std::vector<float>& left, const std::vector<float>& right, int start, float reverb,
                       float delay) {
  // The length comes from left alone, so right must be at least as long.
  int n = std::min(static_cast<int>(left.size()), frames() - start);
  for (int i = std::max(0, -start); i < n; ++i) {
    std::size_t j = static_cast<std::size_t>(start + i);
    l[j] += left[i];
    r[j] += right[i];
    revl[j] += left[i] * reverb;
    revr[j] += right[i] * reverb;
    dell[j] += left[i] * delay;
    delr[j] += right[i] * delay;
  }
}

// The sends are scaled along with the dry sound, so effects applied to this bus afterwards keep
// the other bus's wet and dry balance. Frames beyond the shorter bus are ignored.
void mixbus::mixin(const mixbus& other, float gain) {
  std::size_t n = std::min(l.size(), other.l.size());
  for (std::size_t i = 0; i < n; ++i) {
    l[i] += other.l[i] * gain;
    r[i] += other.r[i] * gain;
    revl[i] += other.revl[i] * gain;
    revr[i] += other.revr[i] * gain;
    dell[i] += other.dell[i] * gain;
    delr[i] += other.delr[i] * gain;
  }
}

namespace {

// PolyBLEP: the band-limited correction of a step at phase t, increment dt.
inline float blep(float t, float dt) {
  // Only the samples within one increment of the wrap are corrected. At t = 0 the result is -1,
  // which lifts the saw's -1 to 0; just before t = 1 it nears 1, which pulls the saw's 1 down to
  // 0, so the jump is rounded about its middle. dt must stay below 0.5 or the two zones overlap.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}
inline float sawwave(float t, float dt) { return 2.0f * t - 1.0f - blep(t, dt); }

// An envelope of attack, decay to sustain, and release after the note-off,
// advanced one sample at a time.
class envelope {
 public:
  // gate is the time of the note-off in seconds. After d seconds the distance to the sustain level
  // has shrunk to exp(-3), about 5%, and after r seconds of release the level is at exp(-4), about
  // 2%. The lower limits keep the divisors above zero.
  envelope(float a, float d, float s, float r, float gate)
      : attack(std::max(1, static_cast<int>(a * rate))),
        decay(std::exp(-3.0f / (std::max(d, 0.001f) * rate))),
        sustain(s),
        release(std::exp(-4.0f / (std::max(r, 0.001f) * rate))),
        off(static_cast<int>(gate * rate)) {}
  float next() {
    // The note-off is tested first, so a note shorter than its attack releases from whatever level
    // it had reached. A gate of 0 stays silent.
    if (n >= off) {
      level *= release;
    } else if (n < attack) {
      // Counting from n + 1 makes the last attack sample exactly 1: an attack of 4 samples gives
      // 0.25, 0.5, 0.75, 1.
      level = static_cast<float>(n + 1) / attack;
    } else {
      level = sustain + (level - sustain) * decay;
    }
    ++n;
    return level;
  }

 private:
  int attack;
  float decay, sustain, release;
  int off;
  int n = 0;
  float level = 0;
};

}  // namespace

void rendernote(const patch& p, float midi, float seconds, float velocity, std::uint32_t seed,
                std::vector<float>& left, std::vector<float>& right) {
  // The buffers hold the gate time plus the release, so the result is longer than seconds.
  const int frames = static_cast<int>((seconds + p.r) * rate) + 1;
  left.assign(frames, 0.0f);
  right.assign(frames, 0.0f);
  rng draw(seed);
  const int voices = std::max(1, p.unison);
  float phase[8], mphase[8], ratio[8], gl[8], gr[8];
  // The arrays hold eight voices, hence the second limit. Three voices get spreads of -1, 0 and 1,
  // which set both detuning, in cents, and pan. Random start phases keep the voices from starting
  // in step; a lone voice starts at phase 0, centred and in tune.
  for (int u = 0; u < voices && u < 8; ++u) {
    float spread = voices > 1 ? static_cast<float>(u) / (voices - 1) * 2.0f - 1.0f : 0.0f;
    ratio[u] = std::pow(2.0f, p.detune * spread / 1200.0f);
    phase[u] = voices > 1 ? static_cast<float>(draw.uniform()) : 0.0f;
    mphase[u] = 0.0f;
    pangains(spread * p.width, gl[u], gr[u]);
  }
  const int nv = std::min(voices, 8);
  // Voices with unrelated phases add in power, so dividing by the root of their number keeps the
  // loudness about even: four voices are scaled by 0.5.
  const float norm = 1.0f / std::sqrt(static_cast<float>(nv));
  const float base = miditohz(midi);
  envelope amp(p.a, p.d, p.s, p.r, seconds);
  envelope filt(p.fa, p.fd, p.fs, p.r, seconds);
  svf fl, fr;
  // The tracking factor is 1 at middle C. A keytrack of 1 doubles the cutoff with each octave, and
  // 0 keeps it fixed.
  const float track = std::pow(base / 261.63f, p.keytrack);
  const float velcut = 0.55f + 0.45f * velocity;
  float subphase = 0;
  const int fadeout = std::min(256, frames);
  for (int i = 0; i < frames; ++i) {
    float t = static_cast<float>(i) / rate;
    float fenv = filt.next();
    // Retuning costs a tan and powers, so it is done every 16th sample. The first falls on i = 0,
    // before either filter runs, while the envelope above still has to advance on every sample.
    // envamount counts in octaves.
    if ((i & 15) == 0) {
      float cutoff = p.cutoff * track * velcut * std::pow(2.0f, p.envamount * fenv);
      fl.set(cutoff, p.q);
      fr.set(cutoff, p.q);
    }
    float vib = 0;
    if (p.vibdepth > 0 && t > p.vibdelay) {
      // Vibrato grows to full depth over 0.4 s once its delay has passed; vibdepth is in
      // semitones.
      float ramp = std::min(1.0f, (t - p.vibdelay) / 0.4f);
      vib = p.vibdepth * ramp * std::sin(2.0f * pi * p.vibrate * t);
    }
    float hz = base * (vib != 0 ? std::pow(2.0f, vib / 12.0f) : 1.0f);
    float sl = 0, sr = 0;
    for (int u = 0; u < nv; ++u) {
      float dt = hz * ratio[u] / rate;
      float v;
      switch (p.wave) {
        case patch::saw: v = sawwave(phase[u], dt); break;
        case patch::square: {
          // Half the difference of two shifted saws is a pulse with both edges corrected and no
          // constant offset. A pulsewidth of 0.25 gives -0.25 for three quarters of the cycle and
          // 0.75 for the rest.
          float t2 = phase[u] + p.pulsewidth;
          if (t2 >= 1.0f) t2 -= 1.0f;
          v = 0.5f * (sawwave(phase[u], dt) - sawwave(t2, dt));
          break;
        }
        case patch::triangle: v = 4.0f * std::fabs(phase[u] - 0.5f) - 1.0f; break;
        case patch::sine: v = std::sin(2.0f * pi * phase[u]); break;
        case patch::fm:
        default: {
          // The modulation decays from its full depth to a quarter of it, so the tone starts
          // bright and mellows; a softer note is also duller.
          float index = p.fmindex * (0.25f + 0.75f * std::exp(-t / p.fmdecay)) * (0.5f + 0.5f * velocity);
          v = std::sin(2.0f * pi * phase[u] + index * std::sin(2.0f * pi * mphase[u]));
          mphase[u] += dt * p.fmratio;
          mphase[u] -= std::floor(mphase[u]);
          break;
        }
      }
      phase[u] += dt;
      if (phase[u] >= 1.0f) phase[u] -= 1.0f;
      sl += v * gl[u];
      sr += v * gr[u];
    }
    sl *= norm;
    sr *= norm;
    if (p.sub > 0) {
      float s = p.sub * std::sin(2.0f * pi * subphase);
      // The sub runs an octave below the note. It is added after the voice scaling, so its level
      // doesn't depend on the unison count, and before the filters, so they shape it too.
      subphase += hz * 0.5f / rate;
      subphase -= std::floor(subphase);
      sl += s;
      sr += s;
    }
    fl.run(sl);
    fr.run(sr);
    float a = amp.next() * p.gain * velocity;
    // a short fade at the very end keeps the cut silent
    if (i >= frames - fadeout) a *= static_cast<float>(frames - i) / fadeout;
    left[i] = fl.lp * a;
    right[i] = fr.lp * a;
  }
}

namespace {

// Six square waves at inharmonic ratios: the metal of cymbals and hats.
struct metal {
  float phase[6] = {0, 0.13f, 0.37f, 0.61f, 0.79f, 0.91f};
  // The phases persist between calls, so one metal must serve a whole hit. Dividing by six keeps
  // the sum within -1..1.
  float next(float basehz) {
    static const float ratios[6] = {1.0f, 1.4471f, 1.617f, 1.9265f, 2.5028f, 2.6637f};
    float v = 0;
    for (int k = 0; k < 6; ++k) {
      phase[k] += basehz * ratios[k] / rate;
      phase[k] -= std::floor(phase[k]);
      v += phase[k] < 0.5f ? 1.0f : -1.0f;
    }
    return v / 6.0f;
  }
};

void sized(std::vector<float>& l, std::vector<float>& r, float seconds) {
  auto n = static_cast<std::size_t>(seconds * rate);
  l.assign(n, 0.0f);
  r.assign(n, 0.0f);
}

}  // namespace

// Sizes both outputs for the chosen drum and overwrites them. Each drum but the crash writes the
// same signal to both sides. A value that matches no case leaves the vectors as they were.
void renderdrum(drumcode d, float velocity, std::uint32_t seed, std::vector<float>& left, std::vector<float>& right) {
  noisesource noise(seed * 2654435761u + 17u);
  svf f1, f2;
  switch (d) {
    case kick: {
      sized(left, right, 0.5f);
      float ph = 0;
      f1.set(2500, 0.7f);
      for (std::size_t i = 0; i < left.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float hz = 46.0f + 120.0f * std::exp(-t / 0.028f) + 20.0f * std::exp(-t / 0.15f);
        // Summing the phase step by step keeps the sine continuous while the pitch falls, here
        // from 186 Hz towards 46 Hz.
        ph += hz / rate;
        float body = std::sin(2.0f * pi * ph) * std::exp(-t / 0.32f) * std::min(1.0f, t / 0.001f);
        f1.run(noise.next());
        float click = f1.lp * std::exp(-t / 0.003f) * 0.6f;
        // Velocity is applied after the tanh, so it changes the loudness but not the amount of
        // distortion.
        float v = std::tanh(1.6f * (body + click)) * 0.85f * velocity;
        left[i] = right[i] = v;
      }
      break;
    }
    case snare: {
      sized(left, right, 0.38f);
      float p1 = 0, p2 = 0;
      f1.set(1800, 0.6f);
      f2.set(5200, 0.9f);
      for (std::size_t i = 0; i < left.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float drop = 1.0f + 0.25f * std::exp(-t / 0.01f);
        p1 += 182.0f * drop / rate;
        p2 += 324.0f * drop / rate;
        float tone = (std::sin(2 * pi * p1) + 0.6f * std::sin(2 * pi * p2)) * std::exp(-t / 0.055f);
        float w = noise.next();
        f1.run(w);
        f2.run(w);
        float rattle = (f1.hp * 0.6f + f2.bp * 0.8f) * std::exp(-t / 0.13f);
        float v = std::tanh(1.3f * (0.55f * tone + 0.9f * rattle)) * 0.8f * velocity;
        left[i] = right[i] = v;
      }
      break;
    }
    case clap: {
      sized(left, right, 0.4f);
      f1.set(1150, 1.6f);
      for (std::size_t i = 0; i < left.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float env = 0;
        // Four bursts start 10.5 ms apart, at 0, 10.5, 21 and 31.5 ms, and the last one decays
        // slowly as the tail. Taking the largest instead of the sum keeps the envelope at 1 or
        // below.
        for (int k = 0; k < 4; ++k) {
          float tk = t - 0.0105f * k;
          if (tk >= 0) env = std::max(env, std::exp(-tk / (k == 3 ? 0.11f : 0.0045f)));
        }
        f1.run(noise.next());
        float v = f1.bp * env * 1.6f * velocity;
        left[i] = right[i] = v;
      }
      break;
    }
    case closedhat:
    case openhat: {
      bool open = d == openhat;
      sized(left, right, open ? 0.7f : 0.14f);
      metal m;
      f1.set(7200, 0.7f);
      f2.set(10500, 1.2f);
      float decay = open ? 0.24f : 0.032f;
      for (std::size_t i = 0; i < left.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float src = 0.6f * m.next(410.0f) + 0.5f * noise.next();
        f1.run(src);
        // The second filter takes the first one's high-pass output, so its band adds sheen without
        // bringing back low noise.
        f2.run(f1.hp);
        float v = (0.7f * f1.hp + 0.6f * f2.bp) * std::exp(-t / decay) * 0.55f * velocity;
        left[i] = right[i] = v;
      }
      break;
    }
    case crash: {
      sized(left, right, 2.6f);
      metal m;
      // A second noise source makes the two sides differ, which gives width, while the metal part
      // is shared and stays in the centre.
      noisesource noise2(seed * 40503u + 99u);
      svf gl, gr;
      gl.set(3800, 0.7f);
      gr.set(3800, 0.7f);
      for (std::size_t i = 0; i < left.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        float env = (0.35f * std::exp(-t / 0.08f) + 0.65f * std::exp(-t / 0.85f)) * std::min(1.0f, t / 0.002f);
        float mt = m.next(540.0f) * 0.5f;
        gl.run(noise.next() + mt);
        gr.run(noise2.next() + mt);
        left[i] = gl.hp * env * 0.45f * velocity;
        right[i] = gr.hp * env * 0.45f * velocity;
      }
      break;
    }
    case lowtom:
    case midtom:
    case hightom: {
      float f0 = d == lowtom ? 88.0f : d == midtom ? 124.0f : 170.0f;
      sized(left, right, 0.6f);
      float ph = 0;
      f1.set(900, 0.8f);
      for (std::size_t i = 0; i < left.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        // The pitch starts 55% high and settles: the low tom falls from about 136 Hz to 88 Hz.
        ph += f0 * (1.0f + 0.55f * std::exp(-t / 0.05f)) / rate;
        f1.run(noise.next());
        float v = std::sin(2.0f * pi * ph) * std::exp(-t / 0.26f) + f1.bp * 0.4f * std::exp(-t / 0.02f);
        left[i] = right[i] = std::tanh(1.2f * v) * 0.8f * velocity;
      }
      break;
    }
    case rimshot: {
      sized(left, right, 0.09f);
      f1.set(1700, 2.0f);
      float ph = 0;
      for (std::size_t i = 0; i < left.size(); ++i) {
        float t = static_cast<float>(i) / rate;
        ph += 820.0f / rate;
        f1.run(noise.next());
        float v = (0.6f * std::sin(2 * pi * ph) + 1.2f * f1.bp) * std::exp(-t / 0.011f);
        left[i] = right[i] = v * 0.7f * velocity;
      }
      break;
    }
  }
}

namespace {

// Freeverb's building blocks: a damped feedback comb and an all-pass.
struct comb {
  std::vector<float> buf;
  std::size_t i = 0;
  float store = 0;
  explicit comb(int n) : buf(static_cast<std::size_t>(n), 0.0f) {}
  float run(float in, float feedback, float damp) {
    // Reading before writing makes the delay exactly the buffer's length. store is a low-pass
    // inside the loop, so high tones die sooner than low ones as the echo repeats.
    float out = buf[i];
    store = out * (1.0f - damp) + store * damp;
    buf[i] = in + store * feedback;
    if (++i == buf.size()) i = 0;
    return out;
  }
};
struct allpass {
  std::vector<float> buf;
  std::size_t i = 0;
  explicit allpass(int n) : buf(static_cast<std::size_t>(n), 0.0f) {}
  float run(float in) {
    float b = buf[i];
    buf[i] = in + b * 0.5f;
    if (++i == buf.size()) i = 0;
    return b - in;
  }
};

void reverb(const std::vector<float>& in, std::vector<float>& out, int spread, float room, float damp) {
  static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int passes[4] = {556, 441, 341, 225};
  std::vector<comb> cs;
  std::vector<allpass> as;
  for (int c : combs) cs.emplace_back(c + spread);
  for (int a : passes) as.emplace_back(a + spread);
  // A room from 0 to 1 gives a feedback of 0.7 to 0.98. It must stay below 1 or the tail would
  // never die away.
  const float feedback = 0.7f + 0.28f * room, d = damp * 0.4f;
  out.assign(in.size(), 0.0f);
  for (std::size_t n = 0; n < in.size(); ++n) {
    // The small input gain offsets the build-up in eight combs with high feedback. The combs run
    // side by side and are summed; the all-passes follow in series to thicken the echoes.
    float x = in[n] * 0.015f, y = 0;
    for (auto& c : cs) y += c.run(x, feedback, d);
    for (auto& a : as) y = a.run(y);
    out[n] = y;
  }
}

}  // namespace

// Call this once, after everything has been mixed in: the sends are not cleared, so a second call
// would add the effects again. The delay comes first because its echoes also feed the reverb.
void applyeffects(mixbus& bus, float roomsize, float damping, float wet, float delaytime, float feedback) {
  const std::size_t n = bus.l.size();
  // ping-pong delay: echoes alternate between the sides and darken as they repeat
  const auto len = static_cast<std::size_t>(delaytime * rate);
  if (len > 0) {
    std::vector<float> dl(len, 0.0f), dr(len, 0.0f);
    float lpl = 0, lpr = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
      float outl = dl[k], outr = dr[k];
      // The input enters the left line only, and each line feeds the other, so a sound is heard on
      // the left after one delay time, on the right after two, then on the left again. Its own pan
      // is lost in the echoes.
      float in = (bus.dell[i] + bus.delr[i]) * 0.5f;
      lpl += 0.45f * (outr * feedback - lpl);
      lpr += 0.45f * (outl * feedback - lpr);
      dl[k] = in + lpl;
      dr[k] = lpr;
      if (++k == len) k = 0;
      bus.l[i] += outl;
      bus.r[i] += outr;
      bus.revl[i] += outl * 0.3f;
      bus.revr[i] += outr * 0.3f;
    }
  }
  std::vector<float> wl, wr;
  reverb(bus.revl, wl, 0, roomsize, damping);
  // The right side's delays are 23 samples longer, so the two tails differ even when both sends
  // are the same.
  reverb(bus.revr, wr, 23, roomsize, damping);
  for (std::size_t i = 0; i < n; ++i) {
    bus.l[i] += wl[i] * wet;
    bus.r[i] += wr[i] * wet;
  }
}

}  // namespace assetgen
