/*
 * afstr.h: the application framework's string, CString.
 *
 * A CString owns its characters (never null: an empty string is ""), copies
 * on assignment and compares byte for byte, case-sensitively.  GetBuffer
 * hands out room for a C call to fill; ReleaseBuffer takes the length back
 * (up to the first zero when none is given).
 */
#ifndef APPFW_AFSTR_H
#define APPFW_AFSTR_H

#include "win16/win16.h"

#include <string>

class CString {
 public:
  CString() = default;
  CString(const char *text) : m_text(text != nullptr ? text : "") {}
  CString(const char *text, int length) : m_text(text, size_t(length)) {}

  int GetLength() const { return int(m_text.size()); }
  BOOL IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  operator const char *() const { return m_text.c_str(); }
  char GetAt(int index) const { return m_text.at(size_t(index)); }

  CString &operator=(const char *text);
  CString &operator+=(const CString &more);
  CString &operator+=(char c);
  friend CString operator+(const CString &a, const CString &b);

  // Room for at least `minLength` characters and a zero.
  char *GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

  int Compare(const char *other) const;
  friend bool operator==(const CString &a, const CString &b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString &a, const char *b) { return a.Compare(b) == 0; }

 private:
  std::string m_text;
};

#endif
