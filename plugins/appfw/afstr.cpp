// afstr.cpp: CString.
#include "appfw/afstr.h"

#include <cstring>

// Edits and compares text held in a std::string, with null taken as empty in assignment and
// Compare.
CString &CString::operator=(const char *text) {
  m_text = text != nullptr ? text : "";
  return *this;
}

CString &CString::operator+=(const CString &more) {
  m_text += more.m_text;
  return *this;
}

CString &CString::operator+=(char c) {
  m_text += c;
  return *this;
}

CString operator+(const CString &a, const CString &b) {
  CString joined = a;
  joined += b;
  return joined;
}

char *CString::GetBuffer(int minLength) {
  // Only grows; the length stays padded until ReleaseBuffer trims it.
  if (minLength > GetLength()) m_text.resize(size_t(minLength));
  return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means up to the first zero.
  if (newLength < 0) newLength = int(std::strlen(m_text.c_str()));
  m_text.resize(size_t(newLength));
}

int CString::Compare(const char *other) const {
  return std::strcmp(m_text.c_str(), other != nullptr ? other : "");
}
