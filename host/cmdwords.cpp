// cmdwords.cpp: splitting lists and reading numbers for the commands.
#include "cmdwords.h"

#include <cerrno>
#include <cstdlib>

std::vector<std::string> corvane_Split(const std::string &text, char separator) {
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    // At the last piece end is npos, and substr cuts the huge count at the text's end. "a,,b"
    // gives "a", "" and "b"; empty text gives one empty piece.
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

bool corvane_WholeNumber(const std::string &text, long long low, long long high, long long *value, bool hex) {
  const bool hexadecimal = hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hexadecimal ? text.substr(2) : text;
  // strtoll would take a sign after the prefix, so "0x-5" is refused here.
  if (digits.empty() || (hexadecimal && (digits[0] == '-' || digits[0] == '+'))) return false;
  char *end;
  errno = 0;
  const long long v = std::strtoll(digits.c_str(), &end, hexadecimal ? 16 : 10);
  // errno catches a value too large for long long, which strtoll would clamp to its limit.
  if (*end != '\0' || errno != 0 || v < low || v > high) return false;
  *value = v;
  return true;
}
