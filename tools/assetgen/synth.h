// A small synthesiser: subtractive and FM voices with envelopes, synthesised
// drums, and a stereo mix with reverb and delay sends. Everything renders
// offline into float buffers at 44100 Hz.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

constexpr int rate = 44100;

// Fast white noise from a seed of its own (xorshift32), -1..1.
class noisesource {
 public:
  explicit noisesource(std::uint32_t seed) : state(seed ? seed : 0x1234567u) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) * (2.0f / 4294967296.0f) - 1.0f;
  }

 private:
  std::uint32_t state;
};

// State-variable filter (trapezoidal), stable under fast cutoff changes.
class svf {
 public:
  void set(float cutoff, float q);
  // Runs one sample; the three outputs are kept in lp, bp and hp.
  void run(float in);
  float lp = 0, bp = 0, hp = 0;

 private:
  float g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
  float ic1 = 0, ic2 = 0;
};

// A voice's settings.
struct patch {
  enum wavecode { saw, square, triangle, sine, fm };
  wavecode wave = saw;
  int unison = 1;          // oscillators per note
  float detune = 0;        // spread of the unison, cents
  float width = 0;         // stereo spread of the unison, 0..1
  float pulsewidth = 0.5f; // square only
  float sub = 0;           // sine an octave below
  float fmratio = 1, fmindex = 0, fmdecay = 0.5f;  // fm only: modulator ratio, index and its decay time
  float cutoff = 4000;     // Hz at velocity 1, before the envelope
  float envamount = 0;     // filter envelope depth in octaves
  float keytrack = 0;      // 1: the cutoff follows the pitch
  float q = 0.7f;
  float fa = 0.005f, fd = 0.2f, fs = 0;            // filter envelope: attack, decay, sustain
  float a = 0.005f, d = 0.2f, s = 0.7f, r = 0.1f;  // amplitude envelope
  float vibdepth = 0, vibrate = 5.5f, vibdelay = 0.3f;  // vibrato, semitones
  float gain = 0.3f;
};

// The stereo mix: dry signal and the reverb and delay sends.
struct mixbus {
  explicit mixbus(double seconds);
  std::vector<float> l, r;          // dry
  std::vector<float> revl, revr;    // sent to the reverb
  std::vector<float> dell, delr;    // sent to the delay
  int frames() const { return static_cast<int>(l.size()); }
  // Adds a mono signal at a start frame with pan -1..1 and sends.
  void add(const std::vector<float>& mono, int start, float pan, float reverb, float delay);
  void addstereo(const std::vector<float>& left, const std::vector<float>& right, int start, float reverb, float delay);
  // Adds another bus of the same length, times gain, sends included.
  void mixin(const mixbus& other, float gain);
};

// Renders one note of a patch: midi pitch (fractional allowed), length in
// seconds before the release, velocity 0..1. Returns left and right.
void rendernote(const patch& p, float midi, float seconds, float velocity, std::uint32_t seed,
                std::vector<float>& left, std::vector<float>& right);

// Drum sounds, mono unless said; velocity 0..1.
enum drumcode { kick, snare, clap, closedhat, openhat, crash, lowtom, midtom, hightom, rimshot };
void renderdrum(drumcode d, float velocity, std::uint32_t seed, std::vector<float>& left, std::vector<float>& right);

// Adds the reverb of the reverb send and the delay of the delay send to the
// dry signal. Delay time in seconds, feedback 0..1.
void applyeffects(mixbus& bus, float roomsize, float damping, float wet, float delaytime, float feedback);

float miditohz(float midi);

}  // namespace assetgen
