// The number and angle helpers, the camera mapping and the typed-character
// helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/helpers.h"

using namespace platform;

namespace {

TEST(helpers, IntpowerMultipliesInThirtyTwoBits) {
  struct row {
    int base, exponent, result;
  };
  // An exponent of zero or below gives 1 whatever the base, including 0^0 and 5^-3.
  for (row r : std::vector<row>{{2, 10, 1024}, {2, 0, 1}, {5, -3, 1}, {-3, 3, -27}, {0, 0, 1}, {7, 1, 7}}) {
    EXPECT_EQ(intpower(r.base, r.exponent), r.result) << r.base << "^" << r.exponent;
  }
}

TEST(helpers, NormalizeWrapsIntoZeroTo360) {
  struct row {
    float in, out;
  };
  // The range includes 0 but not 360, so full turns in either direction come out as 0. The inputs
  // are exact in a float, which allows a plain equality check.
  for (row r : std::vector<row>{
           {360, 0}, {720, 0}, {-360, 0}, {-1, 359}, {359.5f, 359.5f}, {0, 0}, {1080.5f, 0.5f}}) {
    EXPECT_EQ(normalize(r.in), r.out) << r.in;
  }
}

TEST(helpers, Normalize2WrapsIntoMinus180To180KeepingBothEnds) {
  struct row {
    float in, out;
  };
  // A half turn keeps its sign: 540 - 360 stays at 180 and -540 + 360 at -180. Just past the end
  // it flips, 181 becoming -179.
  for (row r : std::vector<row>{{180, 180},
                                {-180, -180},
                                {181, -179},
                                {540, 180},
                                {-540, -180},
                                {190, -170},
                                {-190, 170},
                                {0, 0}}) {
    EXPECT_EQ(normalize2(r.in), r.out) << r.in;
  }
}

TEST(helpers, RoundTakesHalvesTowardPlusInfinity) {
  struct row {
    float in;
    int out;
  };
  // Halves go up, not away from zero, so -2.5 gives -2 while -2.6 gives -3.
  for (row r : std::vector<row>{
           {2.5f, 3}, {2.49f, 2}, {-2.5f, -2}, {-2.6f, -3}, {-0.4f, 0}, {-0.5f, 0}, {7.0f, 7}, {-7.0f, -7}}) {
    // The qualified name keeps this apart from the C library's round, which would take -2.5 to -3.
    EXPECT_EQ(helpers::round(r.in), r.out) << r.in;
  }
}

TEST(helpers, ZoomarizeMapsAroundTheScreenCentre) {
  EXPECT_FLOAT_EQ(zoomarizex(0, 0, 1), 512);
  EXPECT_FLOAT_EQ(zoomarizey(0, 0, 1), 384);
  // The distance from the camera is scaled and then added to the middle of the screen: (110 - 10)
  // * 0.5 + 512 = 562, and below (-90 - 10) * 2 + 384 = 184.
  EXPECT_FLOAT_EQ(zoomarizex(110, 10, 0.5f), 562);
  EXPECT_FLOAT_EQ(zoomarizey(-90, 10, 2), 184);
}

TEST(helpers, ConverttocharTakesPrintableAsciiButQuotesAndTilde) {
  for (int code = -5; code < 300; ++code) {
    std::string got = converttochar(code);
    // The codes 34, 96 and 126 are the double quote, the backquote and the tilde. The apostrophe,
    // 39, is accepted.
    bool allowed = code >= 32 && code <= 126 && code != 34 && code != 96 && code != 126;
    if (allowed) {
      EXPECT_EQ(got, std::string(1, static_cast<char>(code))) << code;
    } else {
      EXPECT_EQ(got, "nope") << code;
    }
  }
  EXPECT_EQ(converttochar(65), "A");
  EXPECT_EQ(converttochar(97), "a");
  EXPECT_EQ(converttochar(32), " ");
  EXPECT_EQ(converttochar(39), "'");
}

TEST(helpers, CleargetcharDropsTypedCharactersAndTheMenuKeysOnly) {
  headlessbackend& b = useheadless();
  (void)b;
  const std::vector<int> cleared = {KEY_P, KEY_ENTER, KEY_ESCAPE, KEY_SPACE, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};
  // Each key is pressed twice, so a clear that took off just one hit would leave a count behind.
  for (int key : cleared) {
    keyboard::press(key);
    keyboard::press(key);
  }
  keyboard::press(KEY_W);
  keyboard::press(KEY_0 + 7);
  keyboard::type('x');
  keyboard::type('y');
  cleargetchar();
  EXPECT_EQ(GetChar(), 0);
  for (int key : cleared) EXPECT_EQ(KeyHit(key), 0) << key;
  EXPECT_EQ(KeyHit(KEY_W), 1);
  EXPECT_EQ(KeyHit(KEY_0 + 7), 1);
  // held keys stay held
  EXPECT_EQ(KeyDown(KEY_ENTER), 1);
  EXPECT_EQ(KeyDown(KEY_W), 1);
}

TEST(helpers, CheckappleqEndsOnlyOnTheQuitRequest) {
  useheadless();
  // The check must be silent before the request, as the throw of end_program is what unwinds the
  // program.
  EXPECT_NO_THROW(Checkappleq());
  requestquit();
  EXPECT_THROW(Checkappleq(), end_program);
}

}  // namespace
