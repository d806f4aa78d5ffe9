// One entry of the high-score table: a name and a 64-bit score.
#pragma once

#include <cstdint>
#include <string>

class highscore {
 public:
  std::int64_t score = 0;
  std::string name;

  // 1 when this entry scores strictly more than the other, -1 otherwise;
  // 0 when there is no other entry.
  int Compare(const highscore* other) const;
};
