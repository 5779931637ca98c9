// sndstr.cpp: the audio player's string.
#include "sndstr.h"

#include <cstring>
#include <new>
#include <utility>

namespace snd {

namespace {

// Texts longer than a 16-bit length are cut to it.
constexpr uint32_t kLongest = 0xFFFF;

// Compares at full width before narrowing, so a length of 65536 becomes 65535 and cannot wrap to
// 0.
uint32_t Clamp(size_t length) { return length > kLongest ? kLongest : static_cast<uint32_t>(length); }

// Returns null when even one byte is refused; Set then falls back to gNoText.
char *EmptyBuffer() {
  char *buffer = new (std::nothrow) char[1];
  if (buffer != nullptr) buffer[0] = '\0';
  return buffer;
}

// The empty text for a string whose heap refused even one byte.
char gNoText[1] = {'\0'};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

CTovString::CTovString() : text_(nullptr), length_(0) { Set("", 0); }
CTovString::CTovString(char c) : text_(nullptr), length_(0) { Set(&c, 1); }
CTovString::CTovString(const char *text) : text_(nullptr), length_(0) {
  Set(text != nullptr ? text : "", text != nullptr ? Clamp(std::strlen(text)) : 0);
}
CTovString::CTovString(const CTovString &other) : text_(nullptr), length_(0) {
  Set(other.text_, other.length_);
}

// Writes the digits from the right end of the buffer towards the left. The longest result,
// "-32768", fills indexes 1 to 6 with its terminator at 7, so eight bytes are enough.
CTovString CTovString::FromNumber(int16_t value) {
  char digits[8];
  int at = 7;
  digits[at] = '\0';
  int32_t v = value;
  // The value was widened to 32 bits first, so -32768 can be negated to 32768, which a 16-bit
  // integer cannot hold.
  uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -v : v);
  // The test comes after the body so that 0 still yields one digit.
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (v < 0) digits[--at] = '-';
  return CTovString(digits + at);
}

CTovString::~CTovString() {
  // gNoText is static storage shared by strings, so it must not reach delete[].
  if (text_ != gNoText) delete[] text_;
}

// The first text has priority when both do not fit: with 65530 bytes of `a` and 10 of `b`, only 5
// of `b` are kept.
void CTovString::Set(const char *a, uint32_t length, const char *b, uint32_t bLength) {
  if (length + bLength > kLongest) bLength = length >= kLongest ? 0 : kLongest - length;
  if (length > kLongest) length = kLongest;
  char *buffer = new (std::nothrow) char[length + bLength + 1];
  // Both lengths go to 0 here, so the copies below move nothing into the one-byte buffer.
  if (buffer == nullptr) {
    buffer = EmptyBuffer();
    length = bLength = 0;
  }
  if (buffer == nullptr) buffer = gNoText;
  if (buffer != gNoText) {
    std::memcpy(buffer, a, length);
    if (bLength != 0) std::memcpy(buffer + length, b, bLength);
    buffer[length + bLength] = '\0';
  }
  // The old text is released only after the copying, because `a` may point into it, as it does in
  // operator+=.
  if (text_ != nullptr && text_ != gNoText) delete[] text_;
  text_ = buffer;
  length_ = static_cast<uint16_t>(length + bLength);
}

CTovString &CTovString::operator=(const CTovString &other) {
  if (this != &other) Set(other.text_, other.length_);
  return *this;
}

CTovString &CTovString::operator+=(char c) {
  Set(text_, length_, &c, 1);
  return *this;
}

CTovString &CTovString::operator+=(const CTovString &other) {
  CTovString copy(other);  // the other may be this string
  Set(text_, length_, copy.text_, copy.length_);
  return *this;
}

// With a length of 5, (8, 3) is swapped to (3, 8) and cut to (3, 5), two characters; (10, 12)
// becomes (5, 5), the empty string.
CTovString CTovString::Substring(uint16_t from, uint16_t to) const {
  if (to < from) std::swap(from, to);
  if (to > length_) to = length_;
  if (from > to) from = to;
  CTovString part;
  part.Set(text_ + from, static_cast<uint32_t>(to - from));
  return part;
}

bool CTovString::operator==(const char *text) const {
  return text != nullptr && std::strcmp(text_, text) == 0;
}

bool CTovString::Contains(const char *text) const {
  return text != nullptr && std::strstr(text_, text) != nullptr;
}

// Works on lower-cased copies, so neither text changes; null compares as the empty text.
int CTovString::CompareNoCase(const char *text) const {
  if (text == nullptr) text = "";
  CTovString mine(*this), theirs(text);
  mine.LowerCase();
  theirs.LowerCase();
  return std::strcmp(mine.text_, theirs.text_);
}

bool CTovString::IsNumber() const {
  if (length_ == 0) return false;
  // A lone sign is not skipped, so it fails the digit test below.
  uint16_t at = length_ > 1 && (text_[0] == '+' || text_[0] == '-') ? 1 : 0;
  for (; at < length_; ++at)
    if (text_[at] < '0' || text_[at] > '9') return false;
  return true;
}

// Stops at the first character that is not a digit: "12ab" gives 12, text without leading digits
// gives 0, and "40000" wraps to -25536.
int16_t CTovString::Value() const {
  uint16_t at = length_ > 0 && (text_[0] == '+' || text_[0] == '-') ? 1 : 0;
  uint16_t value = 0;
  for (; at < length_ && text_[at] >= '0' && text_[at] <= '9'; ++at)
    value = static_cast<uint16_t>(value * 10 + (text_[at] - '0'));
  if (length_ > 0 && text_[0] == '-') value = static_cast<uint16_t>(0 - value);
  return static_cast<int16_t>(value);
}

void CTovString::LowerCase() {
  for (uint16_t i = 0; i < length_; ++i) text_[i] = Lower(text_[i]);
}

CTovString operator+(const CTovString &a, const CTovString &b) {
  CTovString sum(a);
  sum += b;
  return sum;
}
CTovString operator+(const char *a, const CTovString &b) { return CTovString(a) + b; }
CTovString operator+(const CTovString &a, const char *b) { return a + CTovString(b); }

}  // namespace snd
