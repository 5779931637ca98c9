// dlgstring.cpp: the counted string over the task allocator.
#include "dlgbase/dlgbase.h"

#include "win16/ansi.h"
#include "win16/input.h"
#include "win16/resource.h"

#include <cstring>

namespace {

// Keeps a counted text in a task allocator buffer, with Assign replacing the text and Append
// extending it for the constructors, operators and part-taking members. Ownership hangs on
// capacity_: at 0 the string points to this shared byte, which must be neither freed nor written,
// and above 0 it owns its buffer. Constructors therefore run Init before Assign, which reads
// capacity_ to decide whether to free.
char g_emptyText[1] = "";
constexpr INT16 kMaxLength = 0x7FFF;  // the longest text a 16-bit length counts
constexpr INT16 kLoadMax = 256;       // a string-table entry's buffer, its zero included

// Read once: whether texts hold double-byte characters.
bool doubleBytes() {
  static const bool dbcs = GetSystemMetrics(SM_DBCSENABLED) != 0;
  return dbcs;
}

INT16 lengthOf(const char *text) {
  size_t n = text != nullptr ? std::strlen(text) : 0;
  // A length of 32767 fits; 32768 gives -1, which Assign refuses and Append treats as nothing to
  // add.
  return n > static_cast<size_t>(kMaxLength) ? -1 : static_cast<INT16>(n);
}

INT16 clamp(INT16 v, INT16 low, INT16 high) { return v < low ? low : v > high ? high : v; }

}  // namespace

void CDlgString::Init() {
  text_ = g_emptyText;
  length_ = 0;
  capacity_ = 0;
}

CDlgString::CDlgString(const CDlgString &other) {
  Init();
  Assign(other.text_, other.length_);
}

CDlgString::CDlgString(const char *text) {
  Init();
  Assign(text, -1);
}

CDlgString::~CDlgString() {
  if (capacity_ > 0) DlgFree(text_);
}

void CDlgString::Empty() {
  if (capacity_ > 0) DlgFree(text_);
  Init();
}

// Takes n bytes of text (n < 0: its own length, a null text none).  A
// buffer too small is replaced by one of exactly n + 1 bytes; when that
// cannot be had the string keeps what it held.
bool CDlgString::Assign(const char *text, INT16 n) {
  if (n < 0) n = lengthOf(text);
  if (n < 0) return false;
  if (capacity_ < n) {
    auto *fresh = static_cast<char *>(DlgAlloc(static_cast<DWORD>(n) + 1));
    if (fresh == nullptr) return false;
    // Freeing before the copy is possible because a terminated text inside this buffer is never
    // longer than capacity_, and so does not come this way.
    if (capacity_ > 0) DlgFree(text_);
    text_ = fresh;
    capacity_ = n;
  }
  // The source may overlap the buffer: assigning "hello" its own text from index 2 moves "llo" to
  // the front. At n 0 the text may be null.
  if (n > 0) std::memmove(text_, text, static_cast<size_t>(n));
  length_ = n;
  if (capacity_ > 0) text_[n] = '\0';
  return true;
}

// Appends n bytes (n < 1 does nothing), growing the buffer to exactly the
// new length.
bool CDlgString::Append(const char *text, INT16 n) {
  if (n < 1) return true;
  // The total must fit an INT16: at length 32000 only 767 bytes remain, so 1000 more are refused.
  if (n > kMaxLength - length_) return false;
  INT16 total = static_cast<INT16>(length_ + n);
  if (capacity_ < total) {
    // Both parts are copied before the old buffer goes: the text appended
    // may lie in it (s += s).
    auto *grown = static_cast<char *>(DlgAlloc(static_cast<DWORD>(total) + 1));
    if (grown == nullptr) return false;
    std::memcpy(grown, text_, static_cast<size_t>(length_));
    std::memcpy(grown + length_, text, static_cast<size_t>(n));
    if (capacity_ > 0) DlgFree(text_);
    text_ = grown;
    capacity_ = total;
  } else {
    std::memmove(text_ + length_, text, static_cast<size_t>(n));
  }
  length_ = total;
  // Written last, because an appended text from this same buffer had its old terminator
  // overwritten by the copy.
  text_[length_] = '\0';
  return true;
}

CDlgString CDlgString::Concat(const char *a, INT16 an, const char *b, INT16 bn) {
  CDlgString out;
  // When a cannot be stored b is skipped, so b never passes for the whole result.
  if (out.Assign(a, an)) out.Append(b, bn);
  return out;
}

CDlgString &CDlgString::operator=(const CDlgString &other) {
  Assign(other.text_, other.length_);
  return *this;
}
CDlgString &CDlgString::operator=(char c) {
  // The length is given because a lone character has no terminator to measure by.
  Assign(&c, 1);
  return *this;
}
CDlgString &CDlgString::operator=(const char *text) {
  Assign(text, -1);
  return *this;
}
CDlgString &CDlgString::operator+=(const CDlgString &other) {
  Append(other.text_, other.length_);
  return *this;
}
CDlgString &CDlgString::operator+=(char c) {
  Append(&c, 1);
  return *this;
}
CDlgString &CDlgString::operator+=(const char *text) {
  Append(text, lengthOf(text));
  return *this;
}

CDlgString operator+(const CDlgString &a, const CDlgString &b) {
  return CDlgString::Concat(a.text_, a.length_, b.text_, b.length_);
}
CDlgString operator+(const CDlgString &a, char c) {
  return CDlgString::Concat(a.text_, a.length_, &c, 1);
}
CDlgString operator+(const CDlgString &a, const char *text) {
  return CDlgString::Concat(a.text_, a.length_, text, lengthOf(text));
}
CDlgString operator+(char c, const CDlgString &b) {
  return CDlgString::Concat(&c, 1, b.text_, b.length_);
}
CDlgString operator+(const char *text, const CDlgString &b) {
  return CDlgString::Concat(text, lengthOf(text), b.text_, b.length_);
}

INT16 CDlgString::Find(char c) const {
  if (c == '\0') return length_;
  for (const char *p = text_; p < text_ + length_;) {
    if (*p == c) return static_cast<INT16>(p - text_);
    p = doubleBytes() ? AnsiNext(p) : p + 1;
  }
  return -1;
}

INT16 CDlgString::ReverseFind(char c) const {
  if (c == '\0') return length_;
  // The scan runs forward and keeps the last match, since stepping backwards cannot reliably tell
  // a trail byte from a whole character.
  INT16 found = -1;
  for (const char *p = text_; p < text_ + length_;) {
    if (*p == c) found = static_cast<INT16>(p - text_);
    p = doubleBytes() ? AnsiNext(p) : p + 1;
  }
  return found;
}

CDlgString CDlgString::Mid(INT16 first) const {
  return Mid(first, static_cast<INT16>(length_ - clamp(first, 0, length_)));
}

CDlgString CDlgString::Mid(INT16 first, INT16 count) const {
  first = clamp(first, 0, length_);
  // Clamped after first, on which its limit depends: length 5, first 3 and count 10 leave 2.
  count = clamp(count, 0, static_cast<INT16>(length_ - first));
  CDlgString out;
  out.Assign(text_ + first, count);
  return out;
}

CDlgString CDlgString::Left(INT16 count) const { return Mid(0, count); }

CDlgString CDlgString::Right(INT16 count) const {
  count = clamp(count, 0, length_);
  // Right(3) of five characters is Mid(2, 3); Right(9) was cut to 5 and starts at 0.
  return Mid(static_cast<INT16>(length_ - count), count);
}

BOOL CDlgString::LoadString(HINSTANCE module, UINT id) {
  char buffer[kLoadMax];
  INT16 n = ::LoadString(module, id, buffer, kLoadMax);
  // An n of 0 must not reach Assign, which would empty the string.
  return n > 0 && Assign(buffer, n);
}

void CDlgString::GetWindowText(HWND window) {
  INT16 n = GetWindowTextLength(window);
  char *buffer = GetBufferSetLength(n < 0 ? 0 : n);
  // An empty window text and no buffer of its own leave the shared byte here, which must not be
  // handed out for writing.
  if (buffer == nullptr || capacity_ == 0) return;
  // The size counts the terminator, and capacity_ may exceed n when an earlier text was longer.
  INT16 copied = ::GetWindowText(window, buffer, static_cast<INT16>(capacity_ + 1));
  length_ = clamp(copied, 0, capacity_);
  text_[length_] = '\0';
}

char *CDlgString::GetBufferSetLength(INT16 length) {
  if (length < 0) length = 0;
  if (capacity_ < length) {
    auto *fresh = static_cast<char *>(DlgAlloc(static_cast<DWORD>(length) + 1));
    if (fresh == nullptr) return nullptr;
    if (capacity_ > 0) DlgFree(text_);
    // The old text is not carried over, unlike in Append: the caller must fill the new bytes.
    text_ = fresh;
    capacity_ = length;
  }
  length_ = length;
  if (capacity_ > 0) text_[length] = '\0';
  // For length 0 without a buffer this is the shared empty text, into which the caller must write
  // nothing.
  return text_;
}
