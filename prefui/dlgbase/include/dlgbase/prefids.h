/*
 * prefids.h: the identifiers of the preference dialogs' classes and
 * interfaces (prefids.tbl), as constants of every library that includes
 * this, and the table of their rows.
 */
#ifndef DLGBASE_PREFIDS_H
#define DLGBASE_PREFIDS_H

#include "win16/compobj.h"

#include <cstddef>

namespace prefids {

constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw "an identifier's text holds a character that is no hexadecimal digit";
}

// The value of `count` hexadecimal digits of the text from `at`.
constexpr DWORD hexAt(const char *text, int at, int count) {
  DWORD value = 0;
  for (int i = 0; i < count; i++) value = value << 4 | static_cast<DWORD>(hexDigit(text[at + i]));
  return value;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as its 16 bytes.
template <size_t N>
constexpr GUID guidOf(const char (&text)[N]) {
  static_assert(N == 39, "an identifier's text is 38 characters");
  if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
      text[37] != '}')
    throw "an identifier's text is braced groups of 8, 4, 4, 4 and 12 digits";
  GUID id{hexAt(text, 1, 8), static_cast<WORD>(hexAt(text, 10, 4)), static_cast<WORD>(hexAt(text, 15, 4)), {}};
  const int bytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; i++) id.Data4[i] = static_cast<BYTE>(hexAt(text, bytes[i], 2));
  return id;
}

struct Row {
  int row;
  const char *name;
  const char *text;
  const IID *id;
};

}  // namespace prefids

#define PREF_ID(row, name, text) inline constexpr IID name = prefids::guidOf(text);
#include "dlgbase/prefids.tbl"
#undef PREF_ID

/* The rows of the table, in order. */
inline constexpr prefids::Row kPrefIdRows[] = {
#define PREF_ID(row, name, text) {row, #name, text, &name},
#include "dlgbase/prefids.tbl"
#undef PREF_ID
};

#endif
