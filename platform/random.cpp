// The one random generator of the whole program.
//
// xoshiro256** (Blackman and Vigna): 256 bits of state, each step
//   result = rotl(s1 * 5, 7) * 9
//   t = s1 << 17; s2 ^= s0; s3 ^= s1; s1 ^= s2; s0 ^= s3; s2 ^= t; s3 = rotl(s3, 45)
// SeedRnd fills the state with four outputs of splitmix64 started at the seed
//   x += 0x9e3779b97f4a7c15; z = x; z = (z ^ z >> 30) * 0xbf58476d1ce4e5b9;
//   z = (z ^ z >> 27) * 0x94d049bb133111eb; output z ^ z >> 31
// so every seed gives a state that is not all zero. Everything below is our
// own arithmetic on 64-bit unsigned integers: the same seed gives the same
// numbers on every machine and with every library.
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/platform.h"

namespace platform {

namespace {

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct generator {
  std::uint64_t s[4];

  explicit generator(std::uint64_t seed) { reseed(seed); }

  void reseed(std::uint64_t seed) {
    for (std::uint64_t& word : s) {
      seed += 0x9e3779b97f4a7c15ull;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      word = z ^ (z >> 31);
    }
  }

  std::uint64_t next() {
    std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
};

generator rng(0);

}  // namespace

// A negative seed counts by its two's complement bits.
void SeedRnd(int seed) { rng.reseed(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed))); }

// Uniform from a to b, both included, by rejection: outputs below 2^64 mod n
// are drawn again, so the n values left come equally often. One draw almost
// always; n is at most 2^32, so no step overflows.
int Rand(int a, int b) {
  if (a > b) std::swap(a, b);
  std::uint64_t n = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
  std::uint64_t least = (0 - n) % n;
  std::uint64_t x = rng.next();
  while (x < least) x = rng.next();
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(x % n));
}

// The top 53 bits as a real in [0, 1), then scaled to [a, b). Rounding can
// carry a + (b - a) u up to b itself; that one value is taken just below b.
double Rnd(double a, double b) {
  double u = static_cast<double>(rng.next() >> 11) * 0x1.0p-53;
  double value = a + (b - a) * u;
  if (a < b && value >= b) value = std::nextafter(b, a);
  return value;
}

// The top 24 bits as a float in [0, 1), exactly.
float RndFloat() { return static_cast<float>(rng.next() >> 40) * 0x1.0p-24f; }

}  // namespace platform
