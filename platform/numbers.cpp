// Text and numbers: integers to and from text, capitals, and maths in degrees.
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr double radiansperdegree = 3.14159265358979323846 / 180.0;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The value of a digit in the base, or -1 when it is none.
int digit(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// Text to integer in the width of U: white space skipped, an optional sign,
// then "$" hexadecimal, "%" base 2 or decimal digits, up to the first other
// character. The sum is kept unsigned, so an overflow wraps and never traps.
template <typename U>
U parse(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  }
  U value = 0;
  for (; i < text.size(); ++i) {
    int d = digit(text[i], base);
    if (d < 0) break;
    value = static_cast<U>(value * base + static_cast<U>(d));
  }
  return negative ? static_cast<U>(U{0} - value) : value;
}

}  // namespace

std::string String(std::int64_t value) { return std::to_string(value); }

std::int32_t ToInt(const std::string& text) { return static_cast<std::int32_t>(parse<std::uint32_t>(text)); }

std::int64_t ToLong(const std::string& text) { return static_cast<std::int64_t>(parse<std::uint64_t>(text)); }

std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

double Sin(double angle) { return std::sin(angle * radiansperdegree); }

double Cos(double angle) { return std::cos(angle * radiansperdegree); }

double Floor(double value) { return std::floor(value); }

double Ceil(double value) { return std::ceil(value); }

}  // namespace platform
