// The one random generator: its recorded sequence, the bounds of Rand and
// the ranges of Rnd and RndFloat.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/platform.h"

using namespace platform;

namespace {

// The first draws after SeedRnd(12345), recorded once: a change to the
// generator or to how a draw is made changes every start position of a
// round, so it must fail here first.
TEST(random, TheSameSeedGivesTheRecordedSequence) {
  SeedRnd(12345);
  std::vector<int> rands;
  for (int i = 0; i < 8; ++i) rands.push_back(Rand(1, 100));
  // Each draw moves the generator on, so an extra or missing call anywhere above shifts all the
  // values expected after it.
  EXPECT_EQ(rands, (std::vector<int>{84, 99, 57, 96, 45, 97, 10, 11}));
  EXPECT_EQ(RndFloat(), 0.385965705f);
  EXPECT_EQ(Rnd(0, 1000), 910.61307555070869);
  // This range has 2^32 values, a count that does not fit in an int.
  EXPECT_EQ(Rand(INT_MIN, INT_MAX), -1863015470);

  SeedRnd(-1);
  EXPECT_EQ(Rand(1, 1000000), 168393);
}

TEST(random, ReseedingRepeatsTheSequenceAndOtherSeedsDiffer) {
  auto draw = [](int seed) {
    SeedRnd(seed);
    std::vector<double> values;
    // Adding the three kinds of draw lets one list cover them all.
    for (int i = 0; i < 20; ++i) values.push_back(Rand(0, 1 << 30) + Rnd(0, 1) + RndFloat());
    return values;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
  EXPECT_NE(draw(0), draw(-1));
}

// The bounds in the order they are passed to Rand; a may be the larger.
struct boundscase {
  int a, b;
};

TEST(random, RandReachesBothBoundsAndNeverGoesBeyond) {
  const boundscase cases[] = {
      {1, 3}, {3, 1}, {-2, 2}, {0, 1}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MIN + 1}, {-1, 0},
  };
  SeedRnd(99);
  for (const boundscase& c : cases) {
    int low = c.a < c.b ? c.a : c.b, high = c.a < c.b ? c.b : c.a;
    std::set<int> seen;
    // No range here holds more than five values, so 2000 draws practically surely meet each one,
    // and the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 2000; ++i) {
      int v = Rand(c.a, c.b);
      ASSERT_GE(v, low) << c.a << ".." << c.b;
      ASSERT_LE(v, high) << c.a << ".." << c.b;
      seen.insert(v);
    }
    // As no value left the range, the number of distinct values equals its width only if each was
    // drawn: -2..2 needs 5.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(high - low + 1)) << c.a << ".." << c.b;
  }
  EXPECT_EQ(Rand(5, 5), 5);
  EXPECT_EQ(Rand(INT_MIN, INT_MIN), INT_MIN);
}

TEST(random, RandWithSwappedBoundsDrawsTheSameAsInOrder) {
  SeedRnd(3);
  std::vector<int> forward, backward;
  for (int i = 0; i < 50; ++i) forward.push_back(Rand(-10, 20));
  SeedRnd(3);
  for (int i = 0; i < 50; ++i) backward.push_back(Rand(20, -10));
  EXPECT_EQ(forward, backward);
}

TEST(random, RandOverTheWholeIntRangeSpreadsOverBothHalves) {
  SeedRnd(5);
  int negative = 0;
  for (int i = 0; i < 10000; ++i) negative += Rand(INT_MIN, INT_MAX) < 0;
  // About 5000 are expected with a standard deviation of 50, so the limits lie ten deviations
  // away.
  EXPECT_GT(negative, 4500);
  EXPECT_LT(negative, 5500);
}

TEST(random, RandIsEvenOverSmallRanges) {
  SeedRnd(11);
  int counts[6] = {};
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++counts[Rand(1, 6) - 1];
  for (int c : counts) {
    // Each face is expected 10000 times, so the limits are 9500 and 10500, more than five standard
    // deviations off.
    EXPECT_GT(c, draws / 6 * 95 / 100);
    EXPECT_LT(c, draws / 6 * 105 / 100);
  }
}

TEST(random, RndAndRndFloatStayInTheirHalfOpenRanges) {
  SeedRnd(17);
  // Each starts at the opposite end of the range, so the draws pull them apart.
  double lowest = 1, highest = 0;
  for (int i = 0; i < 100000; ++i) {
    float f = RndFloat();
    // The float is checked by itself because a double just below 1 can round up to 1.0f when
    // narrowed.
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    double r = Rnd(0, 1000);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1000.0);
    double s = Rnd(-3, -1);
    ASSERT_GE(s, -3.0);
    ASSERT_LT(s, -1.0);
    lowest = std::min(lowest, r / 1000);
    highest = std::max(highest, r / 1000);
  }
  EXPECT_LT(lowest, 0.001);
  EXPECT_GT(highest, 0.999);
  // An empty range gives its lower bound, the one exception to the excluded upper end.
  EXPECT_EQ(Rnd(2, 2), 2.0);
}

}  // namespace
