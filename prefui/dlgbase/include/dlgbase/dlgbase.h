/*
 * dlgbase.h: DLGBASE, the dialog classes the preference page servers build
 * on: a counted string, a dialog that routes its messages to virtual
 * members and exchanges values with its controls, blocks of the COM task
 * allocator, and the libraries' assertion box.
 *
 * The library exports by ordinal only (dlgexports.tbl); a page server
 * reaches these members through those ordinals, so the records' layouts are
 * part of the interface: a CDlgString is 8 bytes (text, length, capacity),
 * a CBaseDialog begins with its table of virtual functions.
 *
 * A string's buffer comes from the task allocator and is exactly as long
 * as the longest text it held.  When the allocator has no room an
 * operation leaves the string as it was (a new string empty): no
 * operation ever writes through a buffer it did not get.
 */
#ifndef DLGBASE_DLGBASE_H
#define DLGBASE_DLGBASE_H

#include "win16/ansi.h"
#include "win16/controls.h"
#include "win16/gdi.h"
#include "win16/window.h"

/* A block of the task allocator, null when it cannot be had. */
extern "C" void *DlgAlloc(DWORD size);
extern "C" void DlgFree(void *block);

/* The preference libraries' failed assertion: the task-modal box
 * "ASSERTION FAILED" with "Expression %s, File %s, Line %d\n", then the
 * task ends through TerminateApp (NO_UAE_BOX). */
extern "C" void DlgAssertFailed(const char *expression, const char *file, INT16 line);
#define DLG_ASSERT(e) ((e) ? (void)0 : DlgAssertFailed(#e, __FILE__, (INT16)__LINE__))

/* Owner-drawn buttons, painted from their WM_DRAWITEM record: a raised
 * (or, selected, pressed) face with a rectangle of the brush's colour, or
 * with the bitmap (embossed when disabled), which the memory context is
 * lent to hold; the focus rectangle drawn when the button has the focus. */
extern "C" void DrawColorButton(const DRAWITEMSTRUCT *record, HBRUSH brush);
extern "C" void DrawBitmapButton(const DRAWITEMSTRUCT *record, HBITMAP bitmap, HDC memory);
/* Sizes the button to the bitmap and its frame (4 pixels more each way),
 * neither moving it nor changing its activation or Z order. */
extern "C" void SizeButtonToBitmap(HWND button, HBITMAP bitmap);
/* A 16-colour bitmap resource for the display, the colour of its
 * background (the second pixel of its bottom row) made the button face's;
 * null for a bitmap that is absent or not of 16 colours. */
extern "C" HBITMAP LoadButtonBitmap(HINSTANCE module, UINT id);

class CDlgString {
 public:
  CDlgString() { Init(); }
  CDlgString(const CDlgString &other);
  CDlgString(const char *text);
  ~CDlgString();

  /* Empty without freeing: the default constructor's body. */
  void Init();
  /* Frees the buffer and becomes empty. */
  void Empty();

  CDlgString &operator=(const CDlgString &other);
  CDlgString &operator=(char c);
  CDlgString &operator=(const char *text);
  CDlgString &operator+=(const CDlgString &other);
  CDlgString &operator+=(char c);
  CDlgString &operator+=(const char *text);

  friend CDlgString operator+(const CDlgString &a, const CDlgString &b);
  friend CDlgString operator+(const CDlgString &a, char c);
  friend CDlgString operator+(const CDlgString &a, const char *text);
  friend CDlgString operator+(char c, const CDlgString &b);
  friend CDlgString operator+(const char *text, const CDlgString &b);

  /* The index of the first (last) character whose first byte is c, -1
   * when none; on a double-byte system characters are walked whole, so a
   * trail byte is never found.  Finding 0 answers the length. */
  INT16 Find(char c) const;
  INT16 ReverseFind(char c) const;
  /* Parts; an index or count past the text is clamped to it. */
  CDlgString Mid(INT16 first) const;
  CDlgString Mid(INT16 first, INT16 count) const;
  CDlgString Left(INT16 count) const;
  CDlgString Right(INT16 count) const;

  /* The string-table entry, at most 255 characters; FALSE when it is
   * absent or empty (or no buffer can be had), the string then unchanged. */
  BOOL LoadString(HINSTANCE module, UINT id);
  /* The window's text; the string unchanged when no buffer can be had. */
  void GetWindowText(HWND window);
  /* Room for `length` characters, the length set and terminated; the
   * buffer for the caller to fill, or null (the string unchanged) when the
   * allocator has no room. */
  char *GetBufferSetLength(INT16 length);

  const char *Text() const { return text_; }
  INT16 Length() const { return length_; }
  operator const char *() const { return text_; }
  /* Members compiled into the page servers themselves. */
  BOOL IsEmpty() const { return length_ == 0; }
  char GetAt(INT16 index) const { return text_[index]; }
  /* The text in upper case, in place (AnsiUpper). */
  void MakeUpper() { AnsiUpper(text_); }

 private:
  bool Assign(const char *text, INT16 n);
  bool Append(const char *text, INT16 n);
  static CDlgString Concat(const char *a, INT16 an, const char *b, INT16 bn);

  char *text_;
  INT16 length_;
  INT16 capacity_;  // bytes owned less the terminator's; 0: the shared empty text
};
static_assert(sizeof(CDlgString) == 8, "a string is its text, length and capacity");

class CBaseDialog {
 public:
  CBaseDialog(HINSTANCE module, UINT templateId) { Init(module, templateId); }
  /* The constructor's body: the instance and template, no window yet. */
  void Init(HINSTANCE module, UINT templateId);
  virtual BOOL OnInitDialog();
  virtual BOOL OnCommand(UINT id, HWND control, UINT code);
  virtual void OnOK();
  virtual void OnCancel();
  /* Moves the members into the controls (save FALSE) or back; TRUE when
   * the values were accepted. */
  virtual BOOL DoDataExchange(BOOL save) = 0;
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  /* Modeless under the parent; TRUE when the window exists. */
  BOOL Create(HWND parent);
  /* Modal under the parent: the end code, the window field cleared. */
  INT16 DoModal(HWND parent);
  /* TRUE, the window field cleared, when the window went. */
  BOOL DestroyWindow();
  void EnableDlgItem(INT16 id, BOOL enable);
  BOOL IsDlgItemChecked(INT16 id);
  HWND Window() const { return window_; }

  /* Exchange between a control and a member, save TRUE into the member. */
  void ExchangeRadio(INT16 id, INT16 *index, BOOL save);
  void ExchangeCheck(INT16 id, INT16 *flag, BOOL save);
  void ExchangeInt(INT16 id, INT16 *value, BOOL save);
  void ExchangeUInt(INT16 id, UINT *value, BOOL save);
  void ExchangeText(INT16 id, CDlgString *text, BOOL save);
  void ExchangeListIndex(INT16 id, INT16 *index, BOOL save);
  void ExchangeComboIndex(INT16 id, INT16 *index, BOOL save);
  void ExchangeComboString(INT16 id, CDlgString *text, BOOL save);
  void ExchangeListString(INT16 id, CDlgString *text, BOOL save);

 protected:
  HINSTANCE module_;
  UINT templateId_;
  HWND window_;
  WNDPROC previous_;  // the dialog's procedure before this library's

 private:
  static BOOL DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

#endif
