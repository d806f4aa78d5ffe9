// The skeleton every fighter shares: joints, tensions with their rest angles
// and strengths, the colour tables, the draw order, the ball sets and the
// steering direction codes.
#pragma once

#include <array>

// Ball numbers with names.
constexpr int hipball = 6;
constexpr int chestball = 14;
constexpr int neckball = 15;
constexpr int headball = 16;

// Direction codes of man.direction.
enum directioncode {
  up = 1,
  down = 2,
  left = 3,
  right = 4,
  downright = 5,
  upleft = 6,
  upright = 7,
  downleft = 8,
};

// Joints 0 to 24: ball pairs kept at their rest length.
constexpr std::array<std::array<int, 2>, 25> jointtable = {{
    {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6},             // first leg
    {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11},          // second leg
    {6, 12}, {12, 13}, {13, 14}, {14, 15}, {15, 16},    // spine, neck, head
    {14, 17}, {17, 18}, {18, 19}, {19, 20},             // first arm
    {14, 21}, {21, 22}, {22, 23}, {23, 24},             // second arm
    {1, 25}, {11, 26},                                  // feet
}};

// Tensions 0 to 24: ball triples whose angle at the middle ball is pulled
// toward its rest angle (180 is straight).
inline constexpr std::array<std::array<int, 3>, 25> tensiontable = {{
    {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}, {5, 6, 7},
    {6, 7, 8}, {7, 8, 9}, {8, 9, 10}, {9, 10, 11}, {5, 6, 12},
    {7, 6, 12}, {6, 12, 13}, {12, 13, 14}, {13, 14, 15}, {14, 15, 16},
    {13, 14, 17}, {14, 17, 18}, {17, 18, 19}, {18, 19, 20}, {13, 14, 21},
    {14, 21, 22}, {21, 22, 23}, {22, 23, 24}, {25, 1, 2}, {10, 11, 26},
}};

constexpr std::array<float, 25> tensionangletable = {
    180, 180, 180, 180, 180, 180, 180, 180, 180, 200,
    160, 180, 180, 180, 180, 90, 180, 180, 180, -90,
    180, 180, 180, 180, 180,
};

constexpr std::array<float, 25> tensionstrengthtable = {
    1.0f, 0.1f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.1f, 1.0f, 0.3f,
    0.3f, 0.4f, 0.4f, 0.4f, 0.1f, 0.1f, 1.0f, 0.05f, 1.0f, 0.1f,
    1.0f, 0.05f, 1.0f, 1.0f, 1.0f,
};

// A strong fighter's stiffer body.
constexpr std::array<float, 25> strongstrengthtable = {
    1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.2f,
    0.2f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f, 0.1f,
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
};

// Colours: element 0 empty, then red, green, blue.
constexpr std::array<int, 4> strongcolor = {0, 70, 70, 90};
constexpr std::array<int, 4> wristbandcolor = {0, 255, 0, 0};
constexpr std::array<int, 4> strongwristbandcolor = {0, 255, 255, 0};
constexpr std::array<float, 4> redtint = {0, 222, 0, 0};
constexpr std::array<float, 4> strongredtint = {0, 255, 255, 0};

// Back-to-front drawing, walked from element 51 down to 1: a positive entry
// is a ball, an entry of 0 or below the joint of its negated value.
constexpr std::array<int, 52> draworder = {
    0,   -23, 25,  1,   2,   0,   3,   -1,  4,   -2,  5,   -3,  -24,
    26,  11,  10,  -9,  9,   -8,  8,   -7,  7,   -6,  -22, 24,  23,
    22,  -21, 21,  -20, -18, 20,  19,  18,  -17, 17,  -16, 16,  15,
    -14, 14,  -13, 13,  -12, 12,  -11, 6,   -4,  -5,  -10, -15, -19,
};

// The balls that deal blows: lower legs, feet, elbows, forearms, fists, head.
constexpr bool isdamaging(int number) {
  switch (number) {
    case 1: case 2: case 3: case 9: case 10: case 11: case 16: case 18:
    case 19: case 20: case 22: case 23: case 24: case 25: case 26:
      return true;
    default:
      return false;
  }
}

// The balls that take blows: the body (every ball that deals none) and the head.
constexpr bool isdamageable(int number) { return !isdamaging(number) || number == headball; }
