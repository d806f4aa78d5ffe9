// The two sound effects: a blow that lands (a heavy thump with a crack) and a
// contact without a blow (a lighter, higher wooden clack with a swish).
#include <algorithm>
#include <cmath>

#include "assets.h"
#include "common.h"
#include "synth.h"

namespace assetgen {
namespace {

// Scales both channels so the loudest sample sits at peak.
void normalise(std::vector<float>& l, std::vector<float>& r, float peak) {
  float top = 0;
  for (std::size_t i = 0; i < l.size(); ++i) top = std::max(top, std::max(std::fabs(l[i]), std::fabs(r[i])));
  if (top <= 0) return;
  for (std::size_t i = 0; i < l.size(); ++i) {
    l[i] *= peak / top;
    r[i] *= peak / top;
  }
}

std::vector<float> interleave(const std::vector<float>& l, const std::vector<float>& r) {
  std::vector<float> out(l.size() * 2);
  for (std::size_t i = 0; i < l.size(); ++i) {
    out[i * 2] = l[i];
    out[i * 2 + 1] = r[i];
  }
  return out;
}

void blow(std::vector<float>& l, std::vector<float>& r) {
  const auto n = static_cast<std::size_t>(0.38 * rate);
  l.assign(n, 0.0f);
  r.assign(n, 0.0f);
  noisesource noise(901), noise2(902);
  svf smack, crackl, crackr, tone;
  smack.set(950, 1.1f);
  crackl.set(3200, 0.7f);
  crackr.set(3200, 0.7f);
  tone.set(6000, 0.7f);
  float ph = 0, ph2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    // the thump: a sine falling from about 140 Hz to 50 Hz
    float hz = 50.0f + 92.0f * std::exp(-t / 0.04f);
    ph += hz / rate;
    float thump = std::sin(2.0f * pi * ph) * std::exp(-t / 0.11f) * std::min(1.0f, t / 0.0012f);
    // the smack of the body: mid noise, short
    float w = noise.next();
    smack.run(w);
    float body = smack.bp * std::exp(-t / 0.05f) * 1.6f;
    // the crack: bright noise and a snap of tone in the first few milliseconds
    crackl.run(w);
    crackr.run(noise2.next());
    ph2 += 2300.0f / rate;
    float snap = std::sin(2.0f * pi * ph2) * std::exp(-t / 0.005f) * 0.5f;
    float crackenv = std::exp(-t / 0.012f);
    float mono = 1.25f * thump + body;
    float left = std::tanh(1.8f * (mono + (crackl.hp * 1.3f + snap) * crackenv));
    float right = std::tanh(1.8f * (mono + (crackr.hp * 1.3f + snap) * crackenv));
    // fades the last 20 ms so the end is silent
    float tail = std::min(1.0f, (0.38f - t) / 0.02f);
    l[i] = left * tail;
    r[i] = right * tail;
  }
  normalise(l, r, 0.89f);
}

void block(std::vector<float>& l, std::vector<float>& r) {
  const auto n = static_cast<std::size_t>(0.26 * rate);
  l.assign(n, 0.0f);
  r.assign(n, 0.0f);
  noisesource noise(903), noise2(904);
  svf wood1, wood2, swishl, swishr;
  wood1.set(1900, 9.0f);
  wood2.set(3150, 7.0f);
  float ph = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    // the clack: a short tap rings two resonances, like two sticks meeting
    float tap = noise.next() * std::exp(-t / 0.0018f);
    wood1.run(tap);
    wood2.run(tap);
    ph += 1480.0f / rate;
    float knock = std::sin(2.0f * pi * ph) * std::exp(-t / 0.022f) * 0.35f;
    float clack = 2.2f * wood1.bp + 1.6f * wood2.bp + knock;
    // the swish: noise through a band falling from 5 kHz to 1.5 kHz
    if ((i & 15) == 0) {
      float centre = 1500.0f + 3500.0f * std::exp(-t / 0.07f);
      swishl.set(centre, 1.4f);
      swishr.set(centre * 1.08f, 1.4f);
    }
    swishl.run(noise.next());
    swishr.run(noise2.next());
    float swenv = std::min(1.0f, t / 0.015f) * std::exp(-t / 0.07f) * 0.55f;
    float tail = std::min(1.0f, (0.26f - t) / 0.02f);
    l[i] = std::tanh(1.4f * (clack + swishl.bp * swenv)) * tail;
    r[i] = std::tanh(1.4f * (clack + swishr.bp * swenv)) * tail;
  }
  normalise(l, r, 0.7f);
}

}  // namespace

void makesounds(const std::string& gamedir) {
  std::vector<float> l, r;
  blow(l, r);
  writewav(gamedir + "/sounds/blow.wav", interleave(l, r), rate);
  block(l, r);
  writewav(gamedir + "/sounds/block.wav", interleave(l, r), rate);
}

}  // namespace assetgen
