// The four music tracks: a composer that writes each track from its style
// (tempo, key, chord progressions, patterns and voices) and a fixed seed,
// the synthesiser that plays it, a master stage that brings every track to
// the same loudness below full scale, and the Ogg Vorbis encoder.
//
// A track is built of sections (intro, A, B, breakdown, A again, outro); a
// section's melody is a two-bar motif stated, varied over the next chords,
// stated again and closed by a cadence, so it is heard as a tune.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "assets.h"
#include "common.h"
#include "synth.h"

namespace assetgen {
namespace {

// ---- the score ----

struct scale {
  int tonic;     // midi note of the tonic in the middle register
  int steps[7];  // semitones of the seven degrees
  // The midi note of a scale degree counted from the tonic (7 is the octave).
  int midi(int degree) const {
    int octave = static_cast<int>(std::floor(degree / 7.0));
    return tonic + octave * 12 + steps[degree - octave * 7];
  }
};

enum sectioncode { intro, verse, chorus, breakdown, outro };

struct section {
  sectioncode kind;
  int bars;
};

enum harmonycode { arp, stabs, power };

struct style {
  std::uint32_t seed;
  float bpm;
  scale key;
  float swing;  // delay of the odd sixteenths, in sixteenths
  std::vector<int> verseprog, chorusprog, breakprog;  // chord root degree of each bar
  std::vector<section> form;
  // drum patterns, 16 steps a bar: x loud, o medium, g ghost, . rest
  const char* kick;
  const char* snare;
  const char* hat;
  const char* openhat;
  const char* choruskick;
  const char* chorushat;
  bool clapwithsnare;
  bool tomfills;
  // bass, 16 steps: R root, O octave, F fifth, A approach to the next root,
  // - holds the note before, . rest
  const char* bass;
  const char* chorusbass;
  harmonycode harmony;
  const char* stabpattern;  // for stabs and power chords
  patch lead, lead2, harmonyvoice, padvoice, bassvoice;
  int melodylow, melodyhigh;  // degrees
  float density;              // 0..1: how busy the melody is
  float delaybeats;           // delay time in beats
  float room;
};

struct event {
  double time;   // seconds
  float length;  // seconds
  float midi;
  float velocity;
};

// Places of notes in sixteenths (fractional for swing) turned into seconds.
struct beatclock {
  double step;  // seconds per sixteenth
  float swing;
  double at(int bar, double sixteenth) const {
    double s = sixteenth;
    if (static_cast<int>(std::floor(s)) % 2 == 1) s += swing;
    return (bar * 16.0 + s) * step;
  }
};

// ---- melody ----

struct mnote {
  int onset;   // sixteenths from the start of the phrase unit
  int length;  // sixteenths
  int degree;  // scale degree
  float velocity;
};

// The chord tone (a degree of the triad on root, any octave) nearest to d
// within low..high; ties go toward d's side of prefer.
int nearestchordtone(int d, int root, int low = -100, int high = 100, int prefer = 0) {
  int best = std::max(low, std::min(high, d)), bestdist = 1000;
  for (int cand = std::max(low, d - 7); cand <= std::min(high, d + 7); ++cand) {
    int rel = wrap(cand - root, 7);
    if (rel != 0 && rel != 2 && rel != 4) continue;
    int dist = std::abs(cand - d) * 2 + ((cand - d) * (prefer - d) < 0 ? 1 : 0);
    if (dist < bestdist) {
      best = cand;
      bestdist = dist;
    }
  }
  return best;
}

// A two-bar rhythm: onsets and lengths in sixteenths, ending on a held note.
std::vector<std::pair<int, int>> makerhythm(rng& draw, float density) {
  struct cell {
    int n;
    int on[3];
    int len[3];
    float weight;
  };
  const cell cells[] = {
      {1, {0}, {4}, 1.0f},                        // quarter
      {2, {0, 2}, {2, 2}, 1.2f + density},        // two eighths
      {3, {0, 2, 3}, {2, 1, 1}, 0.3f + density},  // eighth, two sixteenths
      {3, {0, 1, 2}, {1, 1, 2}, 0.2f + density * 0.8f},
      {2, {0, 3}, {3, 1}, 0.7f},                  // dotted eighth, sixteenth
      {0, {}, {}, 0.35f - density * 0.2f},        // rest
      {1, {2}, {2}, 0.5f},                        // off-beat eighth
  };
  float total = 0;
  for (const cell& c : cells) total += c.weight;
  std::vector<std::pair<int, int>> out;
  // six beats of motion, then a held note over beats 7 and 8
  for (int beat = 0; beat < 6; ++beat) {
    float pick = static_cast<float>(draw.uniform()) * total;
    const cell* chosen = &cells[0];
    for (const cell& c : cells) {
      if (pick < c.weight) {
        chosen = &c;
        break;
      }
      pick -= c.weight;
    }
    // the motif always starts on its first beat
    if (beat == 0 && (chosen->n == 0 || chosen->on[0] != 0)) chosen = &cells[1];
    for (int k = 0; k < chosen->n; ++k) out.push_back({beat * 4 + chosen->on[k], chosen->len[k]});
  }
  if (draw.chance(0.5)) {
    out.push_back({24, 6});
  } else {
    out.push_back({24, 3});
    out.push_back({27, 5});
  }
  return out;
}

// One step of the melodic walk from degree p after the move last: mostly
// steps, a few leaps, each leap filled by a step back, no tritone leaps,
// drawn back toward the middle of the range.
int walk(rng& draw, const scale& key, int p, int last, int low, int high) {
  static const int moves[] = {-1, 1, -2, 2, 0, -3, 3, -4, 4};
  static const float weights[] = {3.0f, 3.0f, 1.3f, 1.3f, 0.5f, 0.35f, 0.35f, 0.15f, 0.2f};
  float centre = (low + high) * 0.5f;
  float w[9], total = 0;
  for (int k = 0; k < 9; ++k) {
    int m = moves[k];
    w[k] = weights[k];
    if (std::abs(last) >= 3 && !(m * last < 0 && std::abs(m) <= 2)) w[k] = 0;
    if ((centre - p) * m > 0) w[k] *= 1.0f + 0.2f * std::fabs(centre - p);
    if (std::abs(key.midi(p + m) - key.midi(p)) == 6) w[k] = 0;
    if (p + m < low || p + m > high) w[k] = 0;
    total += w[k];
  }
  if (total <= 0) return p;
  float pick = static_cast<float>(draw.uniform()) * total;
  for (int k = 0; k < 9; ++k) {
    if (pick < w[k]) return p + moves[k];
    pick -= w[k];
  }
  return p;
}

// Notes on beats 1 and 3 and long notes must be chord tones.
bool structural(const mnote& n) { return n.onset % 8 == 0 || n.length >= 6; }

// Fits the notes of a unit to its chords, each structural note to the chord
// tone nearest it within the range.
void fittochords(std::vector<mnote>& unit, int chord0, int chord1, int low, int high) {
  for (std::size_t k = 0; k < unit.size(); ++k) {
    mnote& n = unit[k];
    int chord = n.onset < 16 ? chord0 : chord1;
    n.degree = std::max(low, std::min(high, n.degree));
    int before = k > 0 ? unit[k - 1].degree : n.degree;
    if (structural(n)) n.degree = nearestchordtone(n.degree, chord, low, high, before);
  }
}

// The shift that moves a unit written over chord from onto chord to: the
// distance of the roots, by the octave that keeps most of it in range.
int shiftfor(const std::vector<mnote>& unit, int from, int to, int low, int high) {
  int base = wrap(to - from + 3, 7) - 3;
  int best = base, bestout = 1 << 20;
  for (int s : {base, base - 7, base + 7}) {
    int out = 0;
    for (const mnote& n : unit) out += std::max(0, n.degree + s - high) + std::max(0, low - n.degree - s);
    if (out < bestout || (out == bestout && std::abs(s) < std::abs(best))) {
      best = s;
      bestout = out;
    }
  }
  return best;
}

// A two-bar motif over two chords.
std::vector<mnote> makemotif(rng& draw, const style& st, int chord0, int chord1, int startdegree) {
  auto rhythm = makerhythm(draw, st.density);
  std::vector<mnote> unit;
  int p = nearestchordtone(startdegree, chord0, st.melodylow, st.melodyhigh);
  int last = 0;
  for (std::size_t k = 0; k < rhythm.size(); ++k) {
    mnote n{rhythm[k].first, rhythm[k].second, p, rhythm[k].first % 4 == 0 ? 0.95f : 0.78f};
    if (k > 0) {
      n.degree = walk(draw, st.key, p, last, st.melodylow, st.melodyhigh);
      if (structural(n)) n.degree = nearestchordtone(n.degree, n.onset < 16 ? chord0 : chord1, st.melodylow,
                                                      st.melodyhigh, p);
    }
    last = n.degree - p;
    p = n.degree;
    unit.push_back(n);
  }
  return unit;
}

// The motif moved onto other chords, its ending rewritten.
std::vector<mnote> vary(rng& draw, const std::vector<mnote>& motif, const style& st, int from, int chord0,
                        int chord1) {
  std::vector<mnote> unit = motif;
  int shift = shiftfor(unit, from, chord0, st.melodylow, st.melodyhigh);
  for (mnote& n : unit) n.degree += shift;
  // a new ending: the last two notes walk on from the one before
  if (unit.size() > 3) {
    for (std::size_t k = unit.size() - 2; k < unit.size(); ++k) {
      int last = unit[k - 1].degree - unit[k - 2].degree;
      unit[k].degree = walk(draw, st.key, unit[k - 1].degree, last, st.melodylow, st.melodyhigh);
    }
  }
  fittochords(unit, chord0, chord1, st.melodylow, st.melodyhigh);
  return unit;
}

// The motif stated again over other chords.
std::vector<mnote> restate(const std::vector<mnote>& motif, const style& st, int from, int chord0, int chord1) {
  std::vector<mnote> unit = motif;
  int shift = shiftfor(unit, from, chord0, st.melodylow, st.melodyhigh);
  for (mnote& n : unit) n.degree += shift;
  fittochords(unit, chord0, chord1, st.melodylow, st.melodyhigh);
  return unit;
}

// The closing unit: the motif's first bar, then three notes that step onto
// a long chord tone of the last chord.
std::vector<mnote> cadence(rng& draw, const std::vector<mnote>& motif, const style& st, int from, int chord0,
                           int chord1) {
  std::vector<mnote> unit;
  int shift = shiftfor(motif, from, chord0, st.melodylow, st.melodyhigh);
  for (const mnote& n : motif)
    if (n.onset < 16) unit.push_back({n.onset, std::min(n.length, 16 - n.onset), n.degree + shift, n.velocity});
  fittochords(unit, chord0, chord1, st.melodylow, st.melodyhigh);
  int p = unit.empty() ? st.melodylow + 4 : unit.back().degree;
  // the goal lies a little below where the bar ended, the tune settling down
  int goal = nearestchordtone(p - 2, chord1, st.melodylow + 1, st.melodyhigh - 1, p - 3);
  int dir = p >= goal ? 1 : -1;
  static const int evenon[3] = {16, 18, 20}, evenlen[3] = {2, 2, 2};
  static const int dottedon[3] = {16, 19, 20}, dottedlen[3] = {3, 1, 2};
  bool dotted = draw.chance(0.5);
  for (int k = 0; k < 3; ++k) {
    int d = std::max(st.melodylow, std::min(st.melodyhigh, goal + (3 - k) * dir));
    unit.push_back({dotted ? dottedon[k] : evenon[k], dotted ? dottedlen[k] : evenlen[k], d, 0.8f});
  }
  unit.push_back({22, 10, goal, 0.9f});
  return unit;
}

// An eight-bar (or four-bar) phrase over a progression: motif, variation,
// motif, cadence.
std::vector<mnote> makephrase(rng& draw, const style& st, const std::vector<int>& prog, int bars, int startdegree) {
  auto chord = [&](int bar) { return prog[static_cast<std::size_t>(bar) % prog.size()]; };
  std::vector<mnote> motif = makemotif(draw, st, chord(0), chord(1), startdegree);
  std::vector<mnote> phrase;
  auto append = [&](const std::vector<mnote>& unit, int unitindex) {
    for (mnote n : unit) {
      n.onset += unitindex * 32;
      phrase.push_back(n);
    }
  };
  int units = bars / 2;
  for (int u = 0; u < units; ++u) {
    int c0 = chord(u * 2), c1 = chord(u * 2 + 1);
    if (u == units - 1 && units > 1)
      append(cadence(draw, motif, st, chord(0), c0, c1), u);
    else if (u % 2 == 0)
      append(restate(motif, st, chord(0), c0, c1), u);
    else
      append(vary(draw, motif, st, chord(0), c0, c1), u);
  }
  return phrase;
}

// ---- the arrangement ----

struct score {
  std::vector<event> lead, lead2, harmony, padnotes, bass;
  struct hit {
    double time;
    drumcode drum;
    float velocity;
  };
  std::vector<hit> drums;
  double seconds = 0;
};

float patternvelocity(char c) {
  switch (c) {
    case 'x': return 1.0f;
    case 'o': return 0.72f;
    case 'g': return 0.38f;
    default: return 0.0f;
  }
}

// A triad (or seventh) on a degree, voiced near the previous voicing.
std::vector<int> voicechord(const scale& key, int root, bool seventh, const std::vector<int>& previous) {
  std::vector<int> tones = {root, root + 2, root + 4};
  if (seventh) tones.push_back(root + 6);
  std::vector<int> best;
  int bestcost = 1 << 30;
  // every inversion in a window of octaves; the cheapest move wins
  for (int inv = 0; inv < static_cast<int>(tones.size()); ++inv)
    for (int oct = -2; oct <= 1; ++oct) {
      std::vector<int> v;
      for (std::size_t k = 0; k < tones.size(); ++k) {
        int d = tones[(inv + k) % tones.size()] + (static_cast<int>(k) + inv >= static_cast<int>(tones.size()) ? 7 : 0);
        v.push_back(key.midi(d + oct * 7) - 12);
      }
      if (v.front() < 50 || v.back() > 74) continue;
      int cost = 0;
      if (previous.empty()) {
        cost = std::abs(v.front() - 57);
      } else {
        for (std::size_t k = 0; k < v.size() && k < previous.size(); ++k) cost += std::abs(v[k] - previous[k]);
      }
      if (cost < bestcost) {
        bestcost = cost;
        best = v;
      }
    }
  if (best.empty())
    for (int d : tones) best.push_back(key.midi(d) - 12);
  return best;
}

int bassnote(const scale& key, int degree) {
  int m = key.midi(degree) - 24;
  while (m > key.tonic - 24 + 7) m -= 12;
  while (m < 28) m += 12;
  return m;
}

score compose(const style& st) {
  rng draw(st.seed);
  score sc;
  beatclock ck{60.0 / st.bpm / 4.0, st.swing};
  const double bar = ck.step * 16;

  // bars of the whole track with their section and chord
  struct barinfo {
    sectioncode kind;
    int chord;
    int index;  // bar within the section
    int count;  // bars of the section
    bool again; // the second statement of this kind of section
  };
  std::vector<barinfo> bars;
  int versecount = 0, choruscount = 0;
  for (const section& s : st.form) {
    const std::vector<int>& prog = s.kind == chorus ? st.chorusprog : s.kind == breakdown ? st.breakprog : st.verseprog;
    bool again = (s.kind == verse && versecount > 0) || (s.kind == chorus && choruscount > 0);
    if (s.kind == verse) ++versecount;
    if (s.kind == chorus) ++choruscount;
    for (int b = 0; b < s.bars; ++b) {
      int chord = s.kind == outro ? 0 : prog[static_cast<std::size_t>(b) % prog.size()];
      bars.push_back({s.kind, chord, b, s.bars, again});
    }
  }
  sc.seconds = bars.size() * bar + 3.0;

  // melodies: one phrase for the verses, one for the choruses, a register higher
  int versebars = 8, chorusbars = 8;
  std::vector<mnote> versephrase = makephrase(draw, st, st.verseprog, versebars, st.melodylow + 4);
  style high = st;
  high.melodylow += 2;
  high.melodyhigh += 2;
  high.density = std::min(1.0f, st.density + 0.15f);
  std::vector<mnote> chorusphrase = makephrase(draw, high, st.chorusprog, chorusbars, st.melodyhigh - 2);

  std::vector<int> voicing;
  for (std::size_t bi = 0; bi < bars.size(); ++bi) {
    const barinfo& b = bars[bi];
    int barno = static_cast<int>(bi);
    int nextchord = bi + 1 < bars.size() ? bars[bi + 1].chord : 0;
    bool lastbar = b.index == b.count - 1;
    bool fill = lastbar && b.kind != outro && bi + 1 < bars.size();
    double t0 = barno * bar;
    auto jitter = [&]() { return draw.range(-0.004, 0.004); };

    // ---- drums ----
    const char* kickp = b.kind == chorus ? st.choruskick : st.kick;
    const char* hatp = b.kind == chorus ? st.chorushat : st.hat;
    if (b.index == 0 && barno > 0 && b.kind != outro)
      sc.drums.push_back({t0, crash, b.kind == breakdown ? 0.6f : 0.9f});
    if (b.kind == outro) {
      if (b.index == 0) {
        sc.drums.push_back({t0, kick, 1.0f});
        sc.drums.push_back({t0, crash, 1.0f});
      }
    } else {
      for (int s = 0; s < 16; ++s) {
        bool infill = fill && s >= 8;
        double t = ck.at(barno, s) + jitter();
        float vk = patternvelocity(kickp[s]);
        float vs = patternvelocity(st.snare[s]);
        float vh = patternvelocity(hatp[s]);
        float vo = patternvelocity(st.openhat[s]);
        if (b.kind == intro) {
          // the intro starts with hats alone and lets the kick in halfway
          vs = b.index == b.count - 1 ? vs : 0.0f;
          if (b.index < b.count / 2) vk = 0;
          vo = 0;
        }
        if (b.kind == breakdown) {
          vk = (s % 8 == 0) ? 0.9f : 0.0f;
          vs = s == 12 ? 0.6f : 0.0f;
          vo = 0;
          vh *= 0.7f;
        }
        if (infill) {
          // the last half-bar of a section rolls into the next
          vs = 0;
          vh = 0;
          vo = 0;
          float rise = 0.45f + 0.55f * (s - 8) / 7.0f;
          if (st.tomfills) {
            static const drumcode toms[8] = {hightom, hightom, midtom, midtom, midtom, lowtom, lowtom, lowtom};
            if (s % 2 == 0 || s >= 12) sc.drums.push_back({t, toms[s - 8], rise});
          } else {
            sc.drums.push_back({t, snare, rise * (s % 2 == 0 ? 1.0f : 0.7f)});
          }
          if (s == 8 || s == 14) vk = 0.9f;
        }
        if (vk > 0) sc.drums.push_back({t, kick, vk});
        if (vs > 0) {
          sc.drums.push_back({t, snare, vs});
          if (st.clapwithsnare && vs > 0.9f && b.kind == chorus) sc.drums.push_back({t + 0.008, clap, 0.7f});
        }
        if (vo > 0 && (b.kind == chorus || b.again)) {
          sc.drums.push_back({t, openhat, vo * 0.8f});
        } else if (vh > 0) {
          sc.drums.push_back({t, closedhat, vh * (0.85f + 0.15f * static_cast<float>(draw.uniform()))});
        }
      }
    }

    // ---- bass ----
    const char* bassp = b.kind == chorus ? st.chorusbass : st.bass;
    bool bassplays = !(b.kind == intro && b.index < b.count / 2);
    if (b.kind == outro) {
      if (b.index == 0) sc.bass.push_back({t0, static_cast<float>(bar * 1.5), static_cast<float>(bassnote(st.key, 0)), 0.9f});
    } else if (b.kind == breakdown) {
      sc.bass.push_back({t0, static_cast<float>(bar * 0.95), static_cast<float>(bassnote(st.key, b.chord)), 0.75f});
    } else if (bassplays) {
      for (int s = 0; s < 16; ++s) {
        char c = bassp[s];
        if (c == '.' || c == '-') continue;
        int len = 1;
        while (s + len < 16 && bassp[s + len] == '-') ++len;
        int root = bassnote(st.key, b.chord);
        int m = root;
        if (c == 'O') m = root + 12;
        if (c == 'F') m = bassnote(st.key, b.chord + 4);
        if (c == 'F' && m < root) m += 12;
        if (c == 'A') {
          // a scale step above or below the next root leads into it
          int next = bassnote(st.key, nextchord);
          int up = bassnote(st.key, nextchord + 1), down = bassnote(st.key, nextchord - 1);
          if (up < next) up += 12;
          if (down > next) down -= 12;
          m = std::abs(up - root) < std::abs(down - root) ? up : down;
        }
        float v = s % 4 == 0 ? 0.95f : 0.8f;
        double t = ck.at(barno, s) + jitter();
        sc.bass.push_back({t, static_cast<float>(len * ck.step * 0.9), static_cast<float>(m), v});
      }
    }

    // ---- harmony ----
    bool seventh = st.harmony == stabs;
    voicing = voicechord(st.key, b.chord, seventh, voicing);
    if (b.kind == outro) {
      if (b.index == 0) {
        voicing = voicechord(st.key, 0, false, voicing);
        for (int m : voicing) sc.padnotes.push_back({t0, static_cast<float>(bar * 1.6), static_cast<float>(m), 0.8f});
      }
      continue;
    }
    // the pad holds every chord
    for (int m : voicing) sc.padnotes.push_back({t0, static_cast<float>(bar), static_cast<float>(m), 0.7f});
    bool harmonyplays = b.kind != intro || b.index >= b.count / 2 || st.harmony == arp;
    if (harmonyplays) {
      if (st.harmony == arp) {
        // sixteenths up and down through the chord over two octaves
        std::vector<int> tones = voicing;
        for (int m : voicing) tones.push_back(m + 12);
        static const int order[16] = {0, 1, 2, 3, 4, 5, 4, 3, 1, 2, 3, 4, 5, 3, 2, 1};
        for (int s = 0; s < 16; ++s) {
          int m = tones[static_cast<std::size_t>(order[s]) % tones.size()];
          float v = (s % 4 == 0 ? 0.9f : 0.65f) * (b.kind == breakdown ? 0.8f : 1.0f);
          sc.harmony.push_back({ck.at(barno, s), static_cast<float>(ck.step * 1.4), static_cast<float>(m), v});
        }
      } else {
        for (int s = 0; s < 16; ++s) {
          char c = st.stabpattern[s];
          if (c == '.' || c == '-') continue;
          int len = 1;
          while (s + len < 16 && st.stabpattern[s + len] == '-') ++len;
          float v = c == 'x' ? 0.9f : 0.65f;
          std::vector<int> notes = voicing;
          if (st.harmony == power) {
            int r = bassnote(st.key, b.chord) + 12;
            notes = {r, r + 7, r + 12};
          }
          for (int m : notes)
            sc.harmony.push_back({ck.at(barno, s), static_cast<float>(len * ck.step * 0.85), static_cast<float>(m), v});
        }
      }
    }

    // ---- melody: phrases start at the first bar of verses and choruses ----
    if ((b.kind == verse || b.kind == chorus) && b.index % 8 == 0) {
      const std::vector<mnote>& phrase = b.kind == chorus ? chorusphrase : versephrase;
      int phrasebars = b.kind == chorus ? chorusbars : versebars;
      int available = std::min(phrasebars, b.count - b.index);
      for (const mnote& n : phrase) {
        if (n.onset >= available * 16) continue;
        int barin = n.onset / 16;
        double t = ck.at(barno + barin, n.onset % 16) + jitter();
        // notes run legato up to the next onset, which the rhythm already spaced
        float len = static_cast<float>(n.length * ck.step * 0.92);
        int m = st.key.midi(n.degree);
        float v = n.velocity * (0.9f + 0.1f * static_cast<float>(draw.uniform()));
        sc.lead.push_back({t, len, static_cast<float>(m), v});
        // the second statement doubles the tune a third below on a second voice
        if (b.again) sc.lead2.push_back({t, len, static_cast<float>(st.key.midi(n.degree - 2)), v * 0.8f});
      }
    }
  }
  return sc;
}


// ---- playing the score ----

// Plays a line of notes on a patch; alternate notes swing between pan - spread and pan + spread.
void play(mixbus& bus, const std::vector<event>& line, const patch& p, float pan, float spread, float reverb,
          float delay, std::uint32_t seed) {
  std::vector<float> l, r;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const event& e = line[i];
    rendernote(p, e.midi, e.length, e.velocity, seed + static_cast<std::uint32_t>(i) * 7919u, l, r);
    float where = pan + (i % 2 ? spread : -spread);
    // balance: the far side falls off, the near side keeps its level
    float gl = std::min(1.0f, 1.0f - where), gr = std::min(1.0f, 1.0f + where);
    for (std::size_t k = 0; k < l.size(); ++k) {
      l[k] *= gl;
      r[k] *= gr;
    }
    bus.addstereo(l, r, static_cast<int>(std::lround(e.time * rate)), reverb, delay);
  }
}

void playdrums(mixbus& bus, const std::vector<score::hit>& hits, std::uint32_t seed) {
  struct setting {
    float gain, pan, reverb;
  };
  // kick, snare, clap, closed hat, open hat, crash, low, mid and high tom, rimshot
  static const setting settings[] = {{0.95f, 0.0f, 0.04f},  {0.62f, 0.02f, 0.22f}, {0.5f, -0.1f, 0.3f},
                                     {0.30f, 0.28f, 0.05f}, {0.26f, 0.28f, 0.1f},  {0.34f, -0.25f, 0.15f},
                                     {0.62f, -0.35f, 0.2f}, {0.6f, 0.0f, 0.2f},    {0.58f, 0.35f, 0.2f},
                                     {0.4f, 0.15f, 0.15f}};
  // four takes of every drum, so repeated hits are not identical
  std::vector<float> cachel[10][4], cacher[10][4];
  for (int d = 0; d < 10; ++d)
    for (int take = 0; take < 4; ++take)
      renderdrum(static_cast<drumcode>(d), 1.0f, seed + static_cast<std::uint32_t>(d * 4 + take), cachel[d][take],
                 cacher[d][take]);
  std::vector<float> l, r;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const score::hit& h = hits[i];
    const setting& st = settings[h.drum];
    int take = static_cast<int>(hash32(static_cast<std::uint32_t>(i), seed) % 4);
    l = cachel[h.drum][take];
    r = cacher[h.drum][take];
    float gl = std::min(1.0f, 1.0f - st.pan) * st.gain * h.velocity;
    float gr = std::min(1.0f, 1.0f + st.pan) * st.gain * h.velocity;
    for (std::size_t k = 0; k < l.size(); ++k) {
      l[k] *= gl;
      r[k] *= gr;
    }
    bus.addstereo(l, r, static_cast<int>(std::lround(h.time * rate)), st.reverb, 0.0f);
  }
}

// ---- the master stage ----

float rms(const std::vector<float>& l, const std::vector<float>& r) {
  double sum = 0;
  for (std::size_t i = 0; i < l.size(); ++i) sum += static_cast<double>(l[i]) * l[i] + static_cast<double>(r[i]) * r[i];
  return static_cast<float>(std::sqrt(sum / (2.0 * std::max<std::size_t>(1, l.size()))));
}

// The loudness of a part where it plays: the root mean square over the
// tenths of a second that are not silent.
float activerms(const std::vector<float>& l, const std::vector<float>& r) {
  const std::size_t block = rate / 10;
  double sum = 0;
  std::size_t counted = 0;
  for (std::size_t at = 0; at + block <= l.size(); at += block) {
    double b = 0;
    for (std::size_t i = at; i < at + block; ++i) b += static_cast<double>(l[i]) * l[i] + static_cast<double>(r[i]) * r[i];
    if (b / (2.0 * block) < 1e-7) continue;
    sum += b;
    counted += block;
  }
  return counted ? static_cast<float>(std::sqrt(sum / (2.0 * counted))) : 0.0f;
}

// A look-ahead peak limiter: the gain at every sample is at most what its
// loudest neighbour within the window allows, averaged over the window so
// it moves smoothly, then released slowly. No sample ends above the ceiling.
void limit(std::vector<float>& l, std::vector<float>& r, float ceiling) {
  const int w = 96;
  const int n = static_cast<int>(l.size());
  std::vector<float> need(n);
  for (int i = 0; i < n; ++i) {
    float peak = std::max(std::fabs(l[i]), std::fabs(r[i]));
    need[i] = peak > ceiling ? ceiling / peak : 1.0f;
  }
  // the smallest need over [i - w, i + w]
  std::vector<float> hold(n);
  std::deque<int> window;
  for (int i = 0, next = 0; i < n; ++i) {
    for (; next < n && next <= i + w; ++next) {
      while (!window.empty() && need[window.back()] >= need[next]) window.pop_back();
      window.push_back(next);
    }
    while (window.front() < i - w) window.pop_front();
    hold[i] = need[window.front()];
  }
  // averaged over [i - w, i + w]: every term of the average at a peak is at most its need
  std::vector<double> prefix(n + 1, 0.0);
  for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + hold[i];
  float gain = 1.0f;
  const float release = 1.0f / (0.08f * rate);
  for (int i = 0; i < n; ++i) {
    int a = std::max(0, i - w), b = std::min(n - 1, i + w);
    auto avg = static_cast<float>((prefix[b + 1] - prefix[a]) / (b - a + 1));
    gain = std::min(avg, gain + (1.0f - gain) * release);
    l[i] *= gain;
    r[i] *= gain;
  }
}

// Brings a track to the common loudness with its peaks under the ceiling.
void master(std::vector<float>& l, std::vector<float>& r) {
  // a high-pass at 20 Hz takes out any offset
  float xl = 0, yl = 0, xr = 0, yr = 0;
  const float c = 1.0f - 2.0f * pi * 20.0f / rate;
  for (std::size_t i = 0; i < l.size(); ++i) {
    float nl = l[i] - xl + c * yl, nr = r[i] - xr + c * yr;
    xl = l[i];
    xr = r[i];
    l[i] = yl = nl;
    r[i] = yr = nr;
  }
  const float target = 0.16f, ceiling = 0.84f;
  for (int pass = 0; pass < 3; ++pass) {
    float now = rms(l, r);
    if (now <= 0) return;
    float g = target / now;
    for (std::size_t i = 0; i < l.size(); ++i) {
      l[i] *= g;
      r[i] *= g;
    }
    limit(l, r, ceiling);
  }
  // the last half second fades to silence
  const std::size_t fade = rate / 2;
  for (std::size_t k = 0; k < fade && k < l.size(); ++k) {
    float g = static_cast<float>(k) / fade;
    l[l.size() - 1 - k] *= g;
    r[r.size() - 1 - k] *= g;
  }
}

// ---- encoding ----

void writepages(std::FILE* f, ogg_stream_state& os, bool flush) {
  ogg_page og;
  while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
    std::fwrite(og.header, 1, static_cast<std::size_t>(og.header_len), f);
    std::fwrite(og.body, 1, static_cast<std::size_t>(og.body_len), f);
  }
}

// Ogg Vorbis at a quality of the variable bit rate, with a fixed stream serial
// number so the same samples give the same file.
void encode(const std::string& path, const std::vector<float>& l, const std::vector<float>& r, float quality,
            int serial, const std::string& title) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
    std::fclose(f);
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbisenc refused the settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
  vorbis_comment_add_tag(&vc, "ARTIST", "Quillfray");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  writepages(f, os, true);

  auto drain = [&]() {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        writepages(f, os, false);
      }
    }
  };
  const std::size_t chunk = 4096;
  for (std::size_t at = 0; at < l.size(); at += chunk) {
    std::size_t n = std::min(chunk, l.size() - at);
    float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (std::size_t k = 0; k < n; ++k) {
      buf[0][k] = l[at + k];
      buf[1][k] = r[at + k];
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  writepages(f, os, true);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  bool failed = std::ferror(f) != 0;
  failed |= std::fclose(f) != 0;
  if (failed) throw std::runtime_error("error writing " + path);
}

// ---- the four styles ----

patch makepatch(patch::wavecode wave, float cutoff, float envamount, float a, float d, float s, float r, float gain) {
  patch p;
  p.wave = wave;
  p.cutoff = cutoff;
  p.envamount = envamount;
  p.a = a;
  p.d = d;
  p.s = s;
  p.r = r;
  p.fa = a;
  p.fd = d;
  p.fs = s * 0.5f;
  p.gain = gain;
  return p;
}

const scale aminor{69, {0, 2, 3, 5, 7, 8, 10}};
const scale ddorian{62, {0, 2, 3, 5, 7, 9, 10}};
const scale eminor{64, {0, 2, 3, 5, 7, 8, 10}};
const scale gmajor{67, {0, 2, 4, 5, 7, 9, 11}};

// Track 1: driving, A minor, 128 beats a minute, sixteenth arpeggios.
style drive() {
  style st;
  st.seed = 0x51A1u;
  st.bpm = 128;
  st.key = aminor;
  st.swing = 0;
  st.verseprog = {0, 5, 2, 6};
  st.chorusprog = {3, 5, 0, 6};
  st.breakprog = {5, 6, 0, 0};
  st.form = {{intro, 4}, {verse, 8}, {chorus, 8}, {breakdown, 4}, {verse, 8}, {outro, 2}};
  st.kick = "x...x...x...x...";
  st.snare = "....x.......x...";
  st.hat = "g.o.g.o.g.o.g.o.";
  st.openhat = "..x...x...x...x.";
  st.choruskick = "x...x...x...x..o";
  st.chorushat = "ogxgogxgogxgogxg";
  st.clapwithsnare = true;
  st.tomfills = false;
  st.bass = "R-R-O-R-R-R-O-A-";
  st.chorusbass = "R-RRO-RRR-RRO-A-";
  st.harmony = arp;
  st.stabpattern = "................";
  st.lead = makepatch(patch::saw, 2000, 1.4f, 0.01f, 0.3f, 0.7f, 0.15f, 0.2f);
  st.lead.unison = 3;
  st.lead.detune = 12;
  st.lead.width = 0.3f;
  st.lead.vibdepth = 0.15f;
  st.lead2 = makepatch(patch::square, 1600, 1.0f, 0.01f, 0.3f, 0.6f, 0.15f, 0.12f);
  st.harmonyvoice = makepatch(patch::saw, 700, 2.6f, 0.002f, 0.16f, 0.0f, 0.1f, 0.15f);
  st.harmonyvoice.keytrack = 0.5f;
  st.padvoice = makepatch(patch::saw, 1000, 0.4f, 0.45f, 1.0f, 0.8f, 0.6f, 0.07f);
  st.padvoice.unison = 4;
  st.padvoice.detune = 18;
  st.padvoice.width = 0.8f;
  st.bassvoice = makepatch(patch::saw, 330, 2.2f, 0.003f, 0.22f, 0.6f, 0.05f, 0.32f);
  st.bassvoice.sub = 0.6f;
  st.bassvoice.q = 1.1f;
  st.bassvoice.fs = 0;
  st.melodylow = -1;
  st.melodyhigh = 8;
  st.density = 0.55f;
  st.delaybeats = 0.75f;
  st.room = 0.6f;
  return st;
}

// Track 2: a swung groove in D dorian at 100, electric-piano chords.
style groove() {
  style st;
  st.seed = 0x7B22u;
  st.bpm = 100;
  st.key = ddorian;
  st.swing = 0.2f;
  st.verseprog = {0, 3, 0, 3};
  st.chorusprog = {2, 3, 4, 0};
  st.breakprog = {6, 3, 0, 0};
  st.form = {{intro, 2}, {verse, 8}, {chorus, 8}, {verse, 8}, {outro, 2}};
  st.kick = "x.....x...x.....";
  st.snare = "....x..g....x.g.";
  st.hat = "xgogxgogxgogxgog";
  st.openhat = "......x.......x.";
  st.choruskick = "x.....x.x.x...x.";
  st.chorushat = "xgoxxgogxgoxxgog";
  st.clapwithsnare = true;
  st.tomfills = false;
  st.bass = "R-.RO..R-.F.O.A.";
  st.chorusbass = "R-.RO.R.R-.FO.A.";
  st.harmony = stabs;
  st.stabpattern = "..x-..o...x-..o.";
  st.lead = makepatch(patch::square, 2400, 1.0f, 0.015f, 0.25f, 0.65f, 0.12f, 0.17f);
  st.lead.pulsewidth = 0.32f;
  st.lead.vibdepth = 0.2f;
  st.lead.vibdelay = 0.25f;
  st.lead2 = makepatch(patch::triangle, 3000, 0.0f, 0.02f, 0.3f, 0.7f, 0.2f, 0.16f);
  st.harmonyvoice = makepatch(patch::fm, 5000, 0.0f, 0.002f, 0.6f, 0.25f, 0.2f, 0.16f);
  st.harmonyvoice.fmratio = 1.0f;
  st.harmonyvoice.fmindex = 1.6f;
  st.harmonyvoice.fmdecay = 0.35f;
  st.padvoice = makepatch(patch::saw, 700, 0.3f, 0.6f, 1.2f, 0.8f, 0.7f, 0.05f);
  st.padvoice.unison = 3;
  st.padvoice.detune = 14;
  st.padvoice.width = 0.7f;
  st.bassvoice = makepatch(patch::square, 520, 2.6f, 0.002f, 0.16f, 0.4f, 0.04f, 0.3f);
  st.bassvoice.sub = 0.7f;
  st.bassvoice.q = 1.6f;
  st.bassvoice.fs = 0;
  st.melodylow = -2;
  st.melodyhigh = 7;
  st.density = 0.7f;
  st.delaybeats = 0.75f;
  st.room = 0.45f;
  return st;
}

// Track 3: fast and dark, E minor at 148, power chords and a galloping bass.
style storm() {
  style st;
  st.seed = 0x3C93u;
  st.bpm = 148;
  st.key = eminor;
  st.swing = 0;
  st.verseprog = {0, 6, 5, 6};
  st.chorusprog = {3, 5, 6, 0};
  st.breakprog = {0, 5, 0, 5};
  st.form = {{intro, 4}, {verse, 8}, {chorus, 8}, {breakdown, 4}, {verse, 8}, {chorus, 8}, {outro, 2}};
  st.kick = "x.x...x.x.x...x.";
  st.snare = "....x.......x...";
  st.hat = "x.o.x.o.x.o.x.o.";
  st.openhat = "..x...x...x...x.";
  st.choruskick = "x.xxx.x.x.xxx.x.";
  st.chorushat = "x.o.x.o.x.o.x.o.";
  st.clapwithsnare = false;
  st.tomfills = true;
  st.bass = "R-RRR-RRR-RRO-RA";
  st.chorusbass = "R-RRO-RRR-RRO-FA";
  st.harmony = power;
  st.stabpattern = "x-------x---o---";
  st.lead = makepatch(patch::square, 3000, 1.0f, 0.005f, 0.3f, 0.7f, 0.12f, 0.17f);
  st.lead.unison = 2;
  st.lead.detune = 7;
  st.lead.width = 0.25f;
  st.lead.vibdepth = 0.25f;
  st.lead.vibrate = 6.0f;
  st.lead.vibdelay = 0.2f;
  st.lead2 = makepatch(patch::saw, 1800, 1.0f, 0.01f, 0.3f, 0.6f, 0.12f, 0.12f);
  st.harmonyvoice = makepatch(patch::saw, 1400, 1.2f, 0.004f, 0.4f, 0.5f, 0.1f, 0.1f);
  st.harmonyvoice.unison = 2;
  st.harmonyvoice.detune = 10;
  st.harmonyvoice.width = 0.6f;
  st.padvoice = makepatch(patch::saw, 800, 0.3f, 0.5f, 1.0f, 0.8f, 0.6f, 0.05f);
  st.padvoice.unison = 3;
  st.padvoice.detune = 16;
  st.padvoice.width = 0.8f;
  st.bassvoice = makepatch(patch::saw, 420, 1.8f, 0.002f, 0.12f, 0.5f, 0.03f, 0.3f);
  st.bassvoice.sub = 0.5f;
  st.bassvoice.q = 1.2f;
  st.bassvoice.fs = 0;
  st.melodylow = -3;
  st.melodyhigh = 6;
  st.density = 0.6f;
  st.delaybeats = 0.5f;
  st.room = 0.5f;
  return st;
}

// Track 4: an anthem in G major at 114, bell arpeggios and a brass lead.
style anthem() {
  style st;
  st.seed = 0x9E44u;
  st.bpm = 114;
  st.key = gmajor;
  st.swing = 0;
  st.verseprog = {0, 4, 5, 3};
  st.chorusprog = {3, 4, 2, 5};
  st.breakprog = {5, 3, 0, 4};
  st.form = {{intro, 4}, {verse, 8}, {chorus, 8}, {breakdown, 4}, {verse, 8}, {outro, 2}};
  st.kick = "x......x..x.....";
  st.snare = "....x.......x...";
  st.hat = "x.o.x.o.x.o.x.o.";
  st.openhat = "..............x.";
  st.choruskick = "x.....x.x.x...x.";
  st.chorushat = "x.x.x.x.x.x.x.x.";
  st.clapwithsnare = true;
  st.tomfills = true;
  st.bass = "R-R-F-R-R-R-F-A-";
  st.chorusbass = "R-RRF-R-O-R-F-A-";
  st.harmony = arp;
  st.stabpattern = "................";
  st.lead = makepatch(patch::saw, 900, 2.2f, 0.04f, 0.3f, 0.8f, 0.2f, 0.2f);
  st.lead.fa = 0.06f;
  st.lead.fs = 0.5f;
  st.lead.unison = 3;
  st.lead.detune = 8;
  st.lead.width = 0.3f;
  st.lead.vibdepth = 0.18f;
  st.lead.vibdelay = 0.35f;
  st.lead2 = makepatch(patch::square, 1400, 1.0f, 0.03f, 0.3f, 0.7f, 0.2f, 0.11f);
  st.harmonyvoice = makepatch(patch::fm, 6000, 0.0f, 0.001f, 0.5f, 0.0f, 0.3f, 0.11f);
  st.harmonyvoice.fmratio = 3.5f;
  st.harmonyvoice.fmindex = 1.8f;
  st.harmonyvoice.fmdecay = 0.15f;
  st.padvoice = makepatch(patch::saw, 1200, 0.4f, 0.5f, 1.0f, 0.85f, 0.7f, 0.075f);
  st.padvoice.unison = 4;
  st.padvoice.detune = 16;
  st.padvoice.width = 0.9f;
  st.bassvoice = makepatch(patch::saw, 380, 2.0f, 0.003f, 0.25f, 0.6f, 0.05f, 0.3f);
  st.bassvoice.sub = 0.6f;
  st.bassvoice.fs = 0;
  st.melodylow = -1;
  st.melodyhigh = 8;
  st.density = 0.45f;
  st.delaybeats = 0.75f;
  st.room = 0.7f;
  return st;
}

}  // namespace

void maketrack(const std::string& gamedir, int n) {
  static const char* titles[5] = {"", "Drive", "Groove", "Storm", "Anthem"};
  style st = n == 1 ? drive() : n == 2 ? groove() : n == 3 ? storm() : anthem();
  score sc = compose(st);
  mixbus bus(sc.seconds);
  const float beat = 60.0f / st.bpm;
  // each part is played alone, brought to its level in the mix relative to
  // the drums (dB, measured where it sounds), and added to the track
  struct part {
    float level;
    std::function<void(mixbus&)> play;
  };
  const part parts[] = {
      {0.0f, [&](mixbus& b) { playdrums(b, sc.drums, st.seed + 6); }},
      {-3.0f, [&](mixbus& b) { play(b, sc.bass, st.bassvoice, 0.0f, 0.0f, 0.03f, 0.0f, st.seed + 3); }},
      {-5.0f, [&](mixbus& b) { play(b, sc.lead, st.lead, 0.05f, 0.0f, 0.3f, 0.22f, st.seed + 4); }},
      {-10.0f, [&](mixbus& b) { play(b, sc.lead2, st.lead2, -0.3f, 0.0f, 0.35f, 0.1f, st.seed + 5); }},
      {-9.0f, [&](mixbus& b) {
         play(b, sc.harmony, st.harmonyvoice, 0.0f, st.harmony == arp ? 0.3f : 0.15f, 0.3f, 0.15f, st.seed + 2);
       }},
      {-11.0f, [&](mixbus& b) { play(b, sc.padnotes, st.padvoice, 0.0f, 0.0f, 0.5f, 0.0f, st.seed + 1); }},
  };
  float reference = 0;
  for (const part& pt : parts) {
    mixbus alone(sc.seconds);
    pt.play(alone);
    float level = activerms(alone.l, alone.r);
    if (level <= 0) continue;
    if (reference == 0) reference = level;
    float g = reference * std::pow(10.0f, pt.level / 20.0f) / level;
    bus.mixin(alone, g);
  }
  applyeffects(bus, st.room, 0.5f, 1.0f, st.delaybeats * beat, 0.35f);
  master(bus.l, bus.r);
  encode(gamedir + "/music/tt" + std::to_string(n) + ".ogg", bus.l, bus.r, 0.25f, 0x5154 + n,
         std::string("Quillfray - ") + titles[n]);
}

}  // namespace assetgen
