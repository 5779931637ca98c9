/*
 * sndstr.h: the audio player's string: attribute values, group names, file
 * names and messages.
 *
 * A string owns a NUL-terminated copy of its text on the module's heap and
 * keeps its length in 16 bits; copying a string copies the text.  An empty
 * string holds a buffer of one byte, the terminator.  When the heap refuses
 * a copy the string is left empty rather than half made.
 */
#ifndef SNDPLAY_SNDSTR_H
#define SNDPLAY_SNDSTR_H

#include <cstdint>

namespace snd {

class CTovString {
 public:
  CTovString();
  explicit CTovString(char c);
  CTovString(const char *text);  // null gives the empty string
  CTovString(const CTovString &other);
  // The number in decimal, as "%d" prints a signed 16-bit value.
  static CTovString FromNumber(int16_t value);
  ~CTovString();

  CTovString &operator=(const CTovString &other);
  CTovString &operator+=(char c);
  CTovString &operator+=(const CTovString &other);

  // The characters from index `from` up to, not including, index `to`
  // (swapped when `to` is the smaller); indexes past the end stop there.
  CTovString Substring(uint16_t from, uint16_t to) const;

  uint16_t Length() const { return length_; }
  char At(uint16_t index) const { return index < length_ ? text_[index] : '\0'; }
  const char *Text() const { return text_; }

  // Exact comparisons, case included.
  bool operator==(const char *text) const;
  bool operator!=(const char *text) const { return !(*this == text); }
  bool Contains(const char *text) const;
  // 0 exactly when both texts are equal once A to Z are lower-cased.
  int CompareNoCase(const char *text) const;

  // Non-empty, an optional sign when longer than one character, then only
  // the digits 0 to 9.
  bool IsNumber() const;
  // The decimal value modulo 65536, as a signed 16-bit number.
  int16_t Value() const;
  void LowerCase();

 private:
  // Replaces the text with `length` bytes of `a` followed by `bLength` of `b`.
  void Set(const char *a, uint32_t length, const char *b = nullptr, uint32_t bLength = 0);

  char *text_;
  uint16_t length_;
};

CTovString operator+(const CTovString &a, const CTovString &b);
CTovString operator+(const char *a, const CTovString &b);
CTovString operator+(const CTovString &a, const char *b);

}  // namespace snd

#endif
