// Integers to and from text, capitals, and the maths in degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
  // The sign of a zero y picks the end of the range: with x = -1, 0 gives 180 and -0.0 gives -180.
  const struct {
    double y, x, expected;
  } cases[] = {
      {0, 1, 0}, {1, 1, 45}, {1, 0, 90}, {0, -1, 180}, {-0.0, -1, -180}, {-1, 0, -90}, {-1, -1, -135},
  };
  for (const auto& c : cases) EXPECT_NEAR(ATan2(c.y, c.x), c.expected, 1e-12) << c.y << ", " << c.x;
  // all round the circle it stays in range and undoes Sin and Cos
  for (double a = -720; a <= 720; a += 7.25) {
    double angle = ATan2(Sin(a), Cos(a));
    EXPECT_GE(angle, -180.0);
    EXPECT_LE(angle, 180.0);
    double wrapped = std::remainder(a, 360.0);
    // Compared through the cosine because -180 and 180 are the same direction: a difference of 360
    // still gives 1.
    EXPECT_NEAR(std::cos((angle - wrapped) * 3.14159265358979323846 / 180), 1.0, 1e-12) << a;
  }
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
