// fontspage.cpp: the Fonts page.
#include "fontspage.h"

#include "pagefont.h"

#include "dlgbase/shellprefs.h"
#include "optstore/prefapi.h"
#include "win16/dialog.h"
#include "win16/gdi.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/input.h"
#include "win16/paint.h"
#include "win16/ansi.h"
#include "win16/wsprintf.h"

#include <initializer_list>

namespace {

// Keeps one encoding's record in info_, with its two faces held apart as strings, and moves it
// between the shell and the controls. ReadPrefs finds the current encoding, OnInitDialog fills the
// size and encoding lists, and loadEncoding fetches the record and rebuilds both face lists;
// choosing another encoding runs loadEncoding again. The face lists are owner-drawn: measureFace
// and drawFace both get their font from faceFont, so an item is measured in the font it is painted
// with. OnApply puts the strings into a copy of the record and hands that to the shell.
constexpr INT16 kEncoding = 1040, kVariableFace = 1041, kVariableSize = 1042, kFixedFace = 1043, kFixedSize = 1044;
constexpr INT16 kFirstRadio = 1000;
constexpr const char *kDocumentFonts = "browser.use_document_fonts";
constexpr INT16 kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Windows calls the pitch bit TMPF_FIXED_PITCH, yet a set bit means variable pitch, which is how
// addFace reads it.
constexpr BYTE kSymbolSet = 2, kScalableBits = 0x0E, kVariablePitch = 0x01, kProofQuality = 2;

// Points at the screen's pixels per inch, rounded to the nearest pixel.
INT16 pointsToPixels(INT16 points, INT16 perInch) { return static_cast<INT16>((points * perInch * 2 + 72) / 144); }

// At most room - 1 bytes of the text, always ended.
void copyText(char *to, const char *from, size_t room) {
  size_t i = 0;
  for (; from != nullptr && from[i] != '\0' && i + 1 < room; i++) to[i] = from[i];
  to[i] = '\0';
}

LPARAM textParam(const char *text) { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(text)); }

// What the face-list walk needs: the two lists and whether both take all.
struct FaceWalk {
  HWND variable, fixed;
  bool all;
};

// A screen font is listed unless it is of the symbol set or raster only;
// by its pitch, or in both lists when all are shown.
INT16 addFace(const LOGFONT *font, const TEXTMETRIC *metrics, INT16, LPARAM data) {
  const auto *walk = reinterpret_cast<const FaceWalk *>(static_cast<uintptr_t>(data));
  // Any one of the kScalableBits is enough to pass. Returning 1 skips this font but keeps the
  // enumeration going; 0 would end it.
  if (font->lfCharSet == kSymbolSet || (metrics->tmPitchAndFamily & kScalableBits) == 0) return 1;
  bool variable = (metrics->tmPitchAndFamily & kVariablePitch) != 0;
  if (walk->all || variable) SendMessage(walk->variable, CB_ADDSTRING, 0, textParam(font->lfFaceName));
  if (walk->all || !variable) SendMessage(walk->fixed, CB_ADDSTRING, 0, textParam(font->lfFaceName));
  return 1;
}

class CFontsPage : public CPrefPage {
 public:
  CFontsPage() : CPrefPage(104, "veldrane:PREFERENCES_APPEARANCE_FONTS"), dbcs_(GetSystemMetrics(SM_DBCSENABLED)) {}

  // The shell's fonts are held while the page has an object.
  HRESULT SetObjects(ULONG count, IUnknown **objects) override {
    HRESULT result = CPrefPage::SetObjects(count, objects);
    // The old reference goes back even when the base call failed. As releaseFonts also clears the
    // pointer, fonts_ stays null if there is no new object to ask.
    releaseFonts();
    if (SUCCEEDED(result) && object_ != nullptr)
      object_->QueryInterface(IID_IFontPrefs, reinterpret_cast<void **>(&fonts_));
    return result;
  }
  void ReadPrefs() override {
    documentFonts_ = ReadIntPref(kDocumentFonts);
    if (fonts_ != nullptr) {
      fonts_->GetEncodingCount(&encodings_);
      DWORD current = 0;
      // If the shell gives no current encoding, current_ keeps its earlier value, 0 on a new page.
      if (fonts_->GetCurrentEncoding(&current) == 0) current_ = static_cast<INT16>(current);
    }
  }
  BOOL OnInitDialog() override {
    // This must come before loadEncoding: on a double-byte system faceFont returns the control's
    // own font, so the font set here also decides how the items are measured and drawn.
    if (dbcs_ != 0 && dialogFontIsPlain())
      for (INT16 id : {kVariableFace, kFixedFace})
        SendDlgItemMessage(window_, id, WM_SETFONT, static_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), 0);
    // Item -1 means the closed box's selection field. Its height is the starting value that
    // measureFace can only raise.
    tallest_ = static_cast<INT16>(SendDlgItemMessage(window_, kEncoding, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (INT16 size : kSizes) {
      char text[8];
      wsprintf(text, "%i", size);
      for (INT16 id : {kVariableSize, kFixedSize}) SendDlgItemMessage(window_, id, CB_ADDSTRING, 0, textParam(text));
    }
    // OnCommand takes a row's position as the shell's index, so names are added in ascending index
    // order. Without the shell's interface the list stays empty.
    for (DWORD i = 0; fonts_ != nullptr && i < encodings_; i++) {
      char *name = nullptr;
      if (fonts_->GetEncodingName(i, &name) == 0 && name != nullptr)
        SendDlgItemMessage(window_, kEncoding, CB_ADDSTRING, 0, textParam(name));
      DlgFree(name);
    }
    loadEncoding();
    if (PREF_PrefIsLocked(kDocumentFonts)) DisableRadioGroup(kFirstRadio);
    return CPrefPage::OnInitDialog();
  }
  BOOL DoDataExchange(BOOL save) override {
    exchangeSize(kVariableSize, &info_.variableSize, save);
    exchangeSize(kFixedSize, &info_.fixedSize, save);
    // A saving exchange puts the sizes straight into info_, but the faces only into their strings;
    // OnApply joins the two.
    ExchangeComboIndex(kEncoding, &current_, save);
    ExchangeComboString(kVariableFace, &variableFace_, save);
    ExchangeComboString(kFixedFace, &fixedFace_, save);
    ExchangeRadio(kFirstRadio, &documentFonts_, save);
    return TRUE;
  }
  // Another encoding shows what the shell holds for it.
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    if (id == static_cast<UINT>(kEncoding) && code == CBN_SELCHANGE) {
      auto index = static_cast<INT16>(SendDlgItemMessage(window_, kEncoding, CB_GETCURSEL, 0, 0));
      // CB_GETCURSEL gives a negative value when nothing is selected, and the current encoding
      // then stays.
      if (index >= 0) current_ = index;
      loadEncoding();
      // loadEncoding has emptied the face lists and with them their selections, so the controls
      // must be loaded again afterwards.
      DoDataExchange(FALSE);
      return TRUE;
    }
    return CPrefPage::OnCommand(id, control, code);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    auto id = static_cast<INT16>(wParam);
    if (message == WM_MEASUREITEM && isFaceList(id)) {
      // LPARAM is signed, so the cast through DWORD keeps a high address from being sign-extended
      // where uintptr_t is wider.
      auto *m = reinterpret_cast<MEASUREITEMSTRUCT *>(static_cast<uintptr_t>(static_cast<DWORD>(lParam)));
      // An itemID of -1 stands for the selection field. faceOf finds no text for it, so the height
      // comes from a font with an empty face name.
      m->itemHeight = static_cast<UINT>(measureFace(id, static_cast<INT16>(m->itemID)));
      return TRUE;
    }
    if (message == WM_DRAWITEM && isFaceList(id)) {
      drawFace(reinterpret_cast<const DRAWITEMSTRUCT *>(static_cast<uintptr_t>(static_cast<DWORD>(lParam))));
      return TRUE;
    }
    return CPrefPage::WindowProc(message, wParam, lParam);
  }
  BOOL OnApply() override {
    PREF_SetIntPref(kDocumentFonts, documentFonts_);
    IFontPrefs *fonts = nullptr;
    if (object_ != nullptr && object_->QueryInterface(IID_IFontPrefs, reinterpret_cast<void **>(&fonts)) == S_OK) {
      // Starting from the shell's own record sends back unchanged what the page does not edit,
      // such as showAllFonts.
      FontEncodingInfo info = info_;
      copyFace(info.variableFace, variableFace_);
      copyFace(info.fixedFace, fixedFace_);
      // Through WORD the index is widened without its sign: 40000 is held in current_ as -25536
      // and goes out as 40000 again.
      fonts->SetEncodingFonts(static_cast<DWORD>(static_cast<WORD>(current_)), &info);
      fonts->Release();
    }
    return TRUE;
  }
  void DeleteThis(UINT flags) override {
    releaseFonts();
    variableFace_.~CDlgString();
    fixedFace_.~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

 private:
  // Clearing the pointer makes a second call harmless; both SetObjects and DeleteThis come through
  // here.
  void releaseFonts() {
    if (fonts_ != nullptr) fonts_->Release();
    fonts_ = nullptr;
  }
  static bool isFaceList(INT16 id) { return id == kVariableFace || id == kFixedFace; }
  // Taking the array by reference makes sizeof give 32 and not a pointer's size, so a longer face
  // is cut to 31 characters and the end mark.
  static void copyFace(char (&to)[32], const CDlgString &face) {
    copyText(to, face.Text(), sizeof to);
  }
  bool dialogFontIsPlain() {
    LOGFONT font{};
    auto hfont = static_cast<HFONT>(SendMessage(window_, WM_GETFONT, 0, 0));
    // WM_GETFONT answers 0 when the window uses the system font, which counts as not plain here.
    if (hfont == 0 || GetObject(hfont, sizeof font, &font) == 0) return false;
    return lstrcmp(font.lfFaceName, "MS Sans Serif") == 0 || lstrcmp(font.lfFaceName, "Helv") == 0;
  }

  // The shell's fonts for the current encoding, and the face lists filled
  // again from the screen's fonts.
  void loadEncoding() {
    if (fonts_ != nullptr && fonts_->GetEncodingFonts(static_cast<DWORD>(static_cast<WORD>(current_)), &info_) == 0) {
      // The record's arrays are ended by force before they are read as strings, so a name that
      // fills its array cannot run on into the next field.
      info_.variableFace[sizeof info_.variableFace - 1] = '\0';
      info_.fixedFace[sizeof info_.fixedFace - 1] = '\0';
      variableFace_ = info_.variableFace;
      fixedFace_ = info_.fixedFace;
    }
    // Built only after the record is loaded, because showAllFonts comes from it and may differ
    // between encodings.
    FaceWalk walk{GetDlgItem(window_, kVariableFace), GetDlgItem(window_, kFixedFace), info_.showAllFonts != 0};
    for (HWND list : {walk.variable, walk.fixed}) SendMessage(list, CB_RESETCONTENT, 0, 0);
    HDC hdc = GetDC(window_);
    // With a null family the walk reports one font of each family. It finishes before the call
    // returns, so addFace may hold a pointer to the local walk.
    EnumFontFamilies(hdc, nullptr, addFace, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&walk)));
    ReleaseDC(window_, hdc);
    for (INT16 id : {kVariableFace, kFixedFace}) {
      auto n = static_cast<INT16>(SendDlgItemMessage(window_, id, CB_GETCOUNT, 0, 0));
      // The returned height is not needed here; the call is made for its effect on tallest_.
      for (INT16 i = 0; i < n; i++) measureFace(id, i);
    }
    // Set only after both lists are measured, so the two closed boxes get the same height, enough
    // for the tallest face in either.
    for (INT16 id : {kVariableFace, kFixedFace})
      SendDlgItemMessage(window_, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), MAKELONG(tallest_, 0));
  }

  // The face of a list's item, empty for none.
  CDlgString faceOf(INT16 id, INT16 item) {
    CDlgString face;
    // The length is CB_ERR, a negative number, for an item that does not exist. Names of
    // LF_FACESIZE characters or more are refused too, as they would not fit a LOGFONT.
    auto length = static_cast<INT16>(SendDlgItemMessage(window_, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0));
    if (length > 0 && length < LF_FACESIZE)
      if (char *buffer = face.GetBufferSetLength(length))
        SendDlgItemMessage(window_, id, CB_GETLBTEXT, static_cast<WPARAM>(item), textParam(buffer));
    return face;
  }
  // The 8-point font of a face, or the control's own on a double-byte
  // system (not to be deleted then: *own false).
  HFONT faceFont(INT16 id, const CDlgString &face, bool *own) {
    if (dbcs_ != 0) {
      *own = false;
      return static_cast<HFONT>(SendDlgItemMessage(window_, id, WM_GETFONT, 0, 0));
    }
    HDC screen = GetDC(0);
    LOGFONT font{};
    // A negative height asks for the character height without internal leading. At 96 pixels per
    // inch 8 points give (8 * 96 * 2 + 72) / 144 = 11 pixels, so lfHeight is -11.
    font.lfHeight = static_cast<INT16>(-pointsToPixels(8, GetDeviceCaps(screen, LOGPIXELSY)));
    ReleaseDC(0, screen);
    font.lfWeight = 400;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = kProofQuality;
    copyText(font.lfFaceName, face.Text(), LF_FACESIZE);
    *own = true;
    return CreateFontIndirect(&font);
  }
  // The item's height in its own face; raises the tallest.
  INT16 measureFace(INT16 id, INT16 item) {
    CDlgString face = faceOf(id, item);
    bool own = false;
    HFONT font = faceFont(id, face, &own);
    const TEXTMETRIC tm = PageFontMetrics(window_, font);
    // Deleted only after the metrics are read, and only if faceFont made it: the control still
    // uses its own font.
    if (own && font != 0) DeleteObject(font);
    if (tm.tmHeight > tallest_) tallest_ = tm.tmHeight;
    return tm.tmHeight;
  }
  void drawFace(const DRAWITEMSTRUCT *d) {
    // As a 16-bit value this is -1, sent when the box has no item to show.
    if (d->itemID == 0xFFFF) return;
    bool selected = (d->itemState & ODS_SELECTED) != 0;
    RECT r = d->rcItem;
    HBRUSH fill = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FillRect(d->hDC, &r, fill);
    DeleteObject(fill);
    CDlgString face = faceOf(static_cast<INT16>(d->CtlID), static_cast<INT16>(d->itemID));
    bool own = false;
    HFONT font = faceFont(static_cast<INT16>(d->CtlID), face, &own);
    // With no font the device context keeps its present one, and old stays 0 so that nothing is
    // put back later.
    HGDIOBJ old = font != 0 ? SelectObject(d->hDC, font) : 0;
    INT16 mode = SetBkMode(d->hDC, TRANSPARENT);
    COLORREF text = SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TEXTMETRIC tm{};
    // Read after the font is selected, since the centring below needs this face's height: in a
    // 20-pixel row a 14-pixel face starts 3 pixels down.
    GetTextMetrics(d->hDC, &tm);
    if (face.Text() != nullptr)
      TextOut(d->hDC, static_cast<INT16>(r.left + 2), static_cast<INT16>(r.top + (r.bottom - r.top - tm.tmHeight) / 2),
              face.Text(), face.Length());
    SetTextColor(d->hDC, text);
    SetBkMode(d->hDC, mode);
    // The context goes back as it came. The face's font must also be selected out before
    // DeleteObject, because GDI does not delete a font still in use.
    if (old != 0) SelectObject(d->hDC, old);
    if (own && font != 0) DeleteObject(font);
    if ((d->itemAction & ODA_FOCUS) != 0 || (d->itemState & ODS_FOCUS) != 0) DrawFocusRect(d->hDC, &r);
  }
  // A size list's text: loading selects the matching entry, saving reads
  // the chosen text as a decimal number.
  void exchangeSize(INT16 id, WORD *size, BOOL save) {
    // Eight bytes hold the longest INT16, "-32768", with its end mark.
    char text[8];
    if (!save) {
      wsprintf(text, "%i", static_cast<INT16>(*size));
      // The search starts at the top and matches by prefix. A size with no match, such as 13,
      // leaves the selection as it was.
      SendDlgItemMessage(window_, id, CB_SELECTSTRING, static_cast<WPARAM>(-1), textParam(text));
      return;
    }
    INT16 value = 0;
    ExchangeInt(id, &value, TRUE);
    *size = static_cast<WORD>(value);
  }

  // An owned reference, null without an object or when the object lacks the interface, so each use
  // tests it first.
  IFontPrefs *fonts_ = nullptr;
  INT16 dbcs_;
  // The faces as edited; those inside info_ stay as last loaded.
  CDlgString variableFace_, fixedFace_;
  FontEncodingInfo info_{};  // the shell's record of the current encoding, sizes kept here
  DWORD encodings_ = 0;
  INT16 current_ = 0;        // the encoding shown (the low 16 bits of the shell's index)
  INT16 documentFonts_ = 0;  // 0 mine, 1 the document's without Typeflux, 2 with
  INT16 tallest_ = 0;        // the tallest face-list item so far
};

}  // namespace

CPrefPage *NewFontsPage() { return new CFontsPage(); }
