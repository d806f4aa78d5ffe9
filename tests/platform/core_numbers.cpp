// Integers to and from text, capitals, and the maths in degrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/platform.h"

using namespace platform;

namespace {

// Feeds the text, integer and angle functions tables of inputs beside the results they must give.
// No fixture or backend is set up, so each test stands alone and needs no order. Parsing is
// checked at 32 and 64 bits, and the writing test sends its text back through ToLong. Integers and
// text must match exactly, while most angle results get a small tolerance because they pass
// through radians.
struct intcase {
  const char* text;
  std::int32_t expected;
};

TEST(texttointeger, ToIntReadsSignBaseAndDigitsUpToTheFirstOtherCharacter) {
  // Blanks count only before the sign, and the base mark follows the sign, so "-$10" is -16.
  // "%102" stops at the 2, which is no binary digit, and leaves binary 10, which is 2. The last
  // row is 10^20 - 1, whose low 32 bits are 1661992959: too many digits wrap and do not saturate.
  const intcase cases[] = {
      {" 42", 42},
      {"\t\r\n 9", 9},
      {"-7", -7},
      {"+5", 5},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"- 5", 0},  // no blank after the sign
      {"12abc", 12},
      {"3.9", 3},
      {"1 2", 1},
      {"$A", 10},
      {"$ff", 255},
      {"$FF", 255},
      {"$fG", 15},
      {"-$10", -16},
      {"$", 0},
      {"$g", 0},
      {"%101", 5},
      {"%102", 2},
      {"-%11", -3},
      {"%", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      // overflow wraps in 32 bits
      {"2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"4294967297", 1},
      {"$ffffffff", -1},
      {"99999999999999999999", 1661992959},
  };
  for (const intcase& c : cases) EXPECT_EQ(ToInt(c.text), c.expected) << '"' << c.text << '"';
}

struct longcase {
  const char* text;
  std::int64_t expected;
};

TEST(texttointeger, ToLongReadsSixtyFourBitsAndWraps) {
  // 18446744073709551617 is 2^64 + 1, so it wraps to 1. "0x10" gives 0 because the x ends the
  // digits after the first 0.
  const longcase cases[] = {
      {"5000000000", 5000000000LL},
      {"-5000000000", -5000000000LL},
      {" +123456789012", 123456789012LL},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"18446744073709551617", 1},
      {"99999999999999999999", 7766279631452241919LL},
      {"$7fffffffffffffff", std::numeric_limits<std::int64_t>::max()},
      {"$100000000", 4294967296LL},
      {"%11111111111111111111111111111111111111111111111111111111111111111", -1},
      {"0x10", 0},
      {"junk", 0},
  };
  for (const longcase& c : cases) EXPECT_EQ(ToLong(c.text), c.expected) << '"' << c.text << '"';
}

TEST(integertotext, StringWritesDecimalWithAMinusBeforeNegatives) {
  // The lowest value has no positive counterpart in 64 bits, so it catches a writer that simply
  // negates.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {1000000, "1000000"},
      {123456789012345LL, "123456789012345"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(String(c.first), c.second);
    EXPECT_EQ(ToLong(String(c.first)), c.first) << "text and back";
  }
}

TEST(upper, UpperTurnsOnlyAsciiLettersIntoCapitals) {
  EXPECT_EQ(Upper("nobody"), "NOBODY");
  EXPECT_EQ(Upper("Mi x-9!"), "MI X-9!");
  // These characters are the direct neighbours of a, z, A and Z in ASCII, so a range check that is
  // off by one shows here.
  EXPECT_EQ(Upper("`az{@AZ["), "`AZ{@AZ[");
  EXPECT_EQ(Upper("\xe9\xff\x80"), "\xe9\xff\x80");
  // The explicit length keeps the zero byte inside the string; a plain literal would end before
  // it.
  EXPECT_EQ(Upper(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(Upper(""), "");
}

TEST(degrees, SinAndCosTakeDegrees) {
  EXPECT_DOUBLE_EQ(Sin(90), 1.0);
  EXPECT_DOUBLE_EQ(Cos(180), -1.0);
  EXPECT_NEAR(Sin(30), 0.5, 1e-15);
  EXPECT_NEAR(Cos(60), 0.5, 1e-15);
  EXPECT_NEAR(Sin(-90), -1.0, 1e-15);
  EXPECT_NEAR(Cos(360), 1.0, 1e-15);
}

TEST(degrees, ATan2GivesDegreesFromMinus180To180) {
  const struct {
    float y, x, expected;
  } cases[] = {
      {0, 1, 0}, {1, 1, 45}, {1, 0, 90}, {0, -1, 180}, {-0.0f, -1, -180}, {-1, 0, -90}, {-1, -1, -135},
  };
  for (const auto& c : cases) EXPECT_EQ(ATan2(c.y, c.x), c.expected) << c.y << ", " << c.x;
  // all round the circle it stays in range and undoes Sin and Cos
  for (double a = -720; a <= 720; a += 7.25) {
    double angle = ATan2(static_cast<float>(Sin(a)), static_cast<float>(Cos(a)));
    EXPECT_GE(angle, -180.0);
    EXPECT_LE(angle, 180.0);
    double wrapped = std::remainder(a, 360.0);
    EXPECT_NEAR(std::cos((angle - wrapped) * 3.14159265358979323846 / 180), 1.0, 1e-12) << a;
  }
}

// Floats in the order of the numbers they stand for, one step per float,
// so that the distance of two of them is in units in the last place.
std::int64_t ordered(float f) {
  std::int32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits < 0 ? -static_cast<std::int64_t>(bits & 0x7fffffff) : bits;
}

// The angle in double precision, rounded to float.
float doubleangle(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) /
                            (3.14159265358979323846 / 180.0));
}

TEST(degrees, ATan2InSinglePrecisionIsWithinAUnitInTheLastPlaceAllRoundTheCircle) {
  std::int64_t worst = 0;
  auto check = [&worst](float y, float x) {
    const float angle = ATan2(y, x);
    ASSERT_FALSE(std::isnan(angle)) << y << ", " << x;
    ASSERT_GE(angle, -180.0f) << y << ", " << x;
    ASSERT_LE(angle, 180.0f) << y << ", " << x;
    const std::int64_t error = std::llabs(ordered(angle) - ordered(doubleangle(y, x)));
    ASSERT_LE(error, 1) << y << ", " << x << ": " << angle << " against " << doubleangle(y, x);
    worst = std::max(worst, error);
  };
  // the whole circle at radii from the smallest normal float to the largest
  constexpr int steps = 1 << 15;
  for (float radius : {1.2e-38f, 1e-3f, 1.0f, 7.0f, 1e4f, 3e38f}) {
    for (int i = 0; i < steps; ++i) {
      const double a = 2.0 * 3.14159265358979323846 * i / steps;
      check(static_cast<float>(radius * std::sin(a)), static_cast<float>(radius * std::cos(a)));
    }
  }
  // small angles next to every axis and the diagonals, 64 ratios a binade,
  // down to a subnormal side
  for (int e = -140; e <= 0; ++e) {
    for (int m = 0; m < 64; ++m) {
      const float t = std::ldexp(1.0f + m / 64.0f, e) / 2.0f;
      for (float sy : {1.0f, -1.0f}) {
        for (float sx : {1.0f, -1.0f}) {
          check(sy * t, sx * 1.0f);
          check(sy * 1.0f, sx * t);
          check(sy * (1.0f - t / 2.0f), sx * 1.0f);
        }
      }
    }
  }
  // the axes exactly, the largest and the smallest floats included
  for (float r : {std::numeric_limits<float>::denorm_min(), 1.0f, std::numeric_limits<float>::max()}) {
    EXPECT_EQ(ATan2(0.0f, r), 0.0f);
    EXPECT_EQ(ATan2(r, 0.0f), 90.0f);
    EXPECT_EQ(ATan2(0.0f, -r), 180.0f);
    EXPECT_EQ(ATan2(-0.0f, -r), -180.0f);
    EXPECT_EQ(ATan2(-r, 0.0f), -90.0f);
    EXPECT_EQ(ATan2(r, -0.0f), 90.0f);
    check(r, std::numeric_limits<float>::max());
    check(std::numeric_limits<float>::max(), -r);
  }
  // signed zeros: the sign of y is kept, and a negative x gives 180 or -180
  EXPECT_TRUE(ATan2(0.0f, 0.0f) == 0.0f && !std::signbit(ATan2(0.0f, 0.0f)));
  EXPECT_TRUE(ATan2(-0.0f, 0.0f) == 0.0f && std::signbit(ATan2(-0.0f, 0.0f)));
  EXPECT_TRUE(ATan2(-0.0f, 1.0f) == 0.0f && std::signbit(ATan2(-0.0f, 1.0f)));
  EXPECT_EQ(ATan2(0.0f, -0.0f), 180.0f);
  EXPECT_EQ(ATan2(-0.0f, -0.0f), -180.0f);
  // infinite sides give the angles of their directions, as the library's
  // atan2 does
  const float inf = std::numeric_limits<float>::infinity();
  for (float y : {inf, -inf, 1.0f, -1.0f, 0.0f, -0.0f}) {
    for (float x : {inf, -inf, 1.0f, -1.0f, 0.0f, -0.0f}) {
      if (std::isinf(x) || std::isinf(y)) {
        EXPECT_EQ(ATan2(y, x), doubleangle(y, x)) << y << ", " << x;
      }
    }
  }
  // a side that is not a number makes the angle not a number, whatever the
  // other side is
  const float nan = std::nanf("");
  for (float other : {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(ATan2(nan, other))) << "NaN, " << other;
    EXPECT_TRUE(std::isnan(ATan2(other, nan))) << other << ", NaN";
  }
  ::testing::Test::RecordProperty("largestulperror", static_cast<int>(worst));
}

TEST(degrees, SqrFloorAndCeilOfDoubles) {
  EXPECT_DOUBLE_EQ(Sqr(16), 4.0);
  EXPECT_DOUBLE_EQ(Sqr(2), std::sqrt(2.0));
  // Floor goes down and Ceil goes up for negatives too; cutting towards zero would make both -2.
  EXPECT_DOUBLE_EQ(Floor(-2.5), -3.0);
  EXPECT_DOUBLE_EQ(Ceil(-2.5), -2.0);
  EXPECT_DOUBLE_EQ(Floor(2.9999999999), 2.0);
  EXPECT_DOUBLE_EQ(Ceil(2.0000000001), 3.0);
  EXPECT_DOUBLE_EQ(Floor(7), 7.0);
}

}  // namespace
