// webpages.cpp: the Veldro, Languages and Waymark pages and the "Add
// Languages" dialog.
#include "webpages.h"

#include "pagebrowse.h"
#include "pagefont.h"

#include "dlgbase/shellprefs.h"
#include "optstore/prefapi.h"
#include "win16/ansi.h"
#include "win16/commdlg.h"
#include "win16/dialog.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/input.h"
#include "win16/msgbox.h"
#include "win16/resource.h"
#include "win16/paint.h"
#include "win16/wsprintf.h"

#include <initializer_list>

namespace {

// Backs three preference pages and the dialog one of them opens. ReadPrefs fills a page's members,
// OnInitDialog greys what is locked, DoDataExchange copies between members and controls (save TRUE
// means from the controls), and OnApply stores the members, so an edit reaches OnApply through an
// exchange with save TRUE. The languages page differs in keeping its working copy in the list box,
// which it joins back into one text on saving. Control ids such as 1008 and 1032 recur from page
// to page and mean something only within their own window.
constexpr INT16 kFirstRadio = 1000, kLastRadio = 1002;

bool clicked(UINT code) { return code == BN_CLICKED; }

// ---- Veldro ----

constexpr INT16 kLocation = 1008, kExpire = 1009, kUseCurrent = 1032, kBrowse = 1033, kClearHistory = 1034,
                kClearLocationBar = 1035;
constexpr UINT kHistoryCaption = 114, kHistoryText = 115, kBrowseTitle = 119, kBrowseFilter = 121,
               kLocationBarText = 144, kLocationBarCaption = 145;
constexpr DWORD kBrowseFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON;

class CVeldroPage : public CPrefPage {
 public:
  CVeldroPage() : CPrefPage(103, "veldrane:PREFERENCES_VELDRO") {}

  // Besides the preferences this fetches the shell's current address, because OnInitDialog decides
  // from its length whether Use Current can be pressed.
  void ReadPrefs() override {
    startMode_ = ReadIntPref("browser.startup.page");
    ReadCharPref("browser.startup.homepage", homePage_);
    historyDays_ = ReadIntPref("browser.link_expiration");
    readCurrentPage();
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeRadio(kFirstRadio, &startMode_, save);
    ExchangeText(kLocation, &homePage_, save);
    ExchangeInt(kExpire, &historyDays_, save);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    // This comes before the lock test below, so that a locked home page ends with the button
    // disabled even when there is an address to offer.
    EnableDlgItem(kUseCurrent, currentPage_.Length() > 0);
    if (PREF_PrefIsLocked("browser.startup.page")) DisableRadioGroup(kFirstRadio);
    // Both buttons write into the location field by SetDlgItemText, which works on a disabled
    // field too; they have to go with it.
    if (DisableIfLocked("browser.startup.homepage", kLocation)) {
      EnableDlgItem(kUseCurrent, FALSE);
      EnableDlgItem(kBrowse, FALSE);
    }
    DisableIfLocked("browser.link_expiration", kExpire);
    return CPrefPage::OnInitDialog();
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    if (!clicked(code)) return CPrefPage::OnCommand(id, control, code);
    switch (id) {
      // Changes the field alone. homePage_ follows at the next exchange with save TRUE, so leaving
      // without that keeps the old address.
      case kUseCurrent: SetDlgItemText(window_, kLocation, currentPage_); return TRUE;
      case kBrowse: browse(); return TRUE;
      case kClearHistory: clearHistory(); return TRUE;
      case kClearLocationBar: clearLocationBar(); return TRUE;
      default: return CPrefPage::OnCommand(id, control, code);
    }
  }
  BOOL OnApply() override {
    PREF_SetIntPref("browser.startup.page", startMode_);
    PREF_SetCharPref("browser.startup.homepage", homePage_);
    PREF_SetIntPref("browser.link_expiration", historyDays_);
    return TRUE;
  }
  // Ends the two strings by explicit destructor calls before handing over to the base; the integer
  // members need nothing.
  void DeleteThis(UINT flags) override {
    homePage_.~CDlgString();
    currentPage_.~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

 private:
  // The address the shell shows, when the page's category offers it.
  void readCurrentPage() {
    IBrowserPrefs *browser = nullptr;
    // Without an object, or with one that does not know the interface, currentPage_ stays empty
    // and Use Current stays disabled.
    if (object_ == nullptr ||
        object_->QueryInterface(IID_IBrowserPrefs, reinterpret_cast<void **>(&browser)) != S_OK)
      return;
    char *address = nullptr;
    if (browser->GetCurrentPage(&address) == 0 && address != nullptr) currentPage_ = address;
    // The address is the caller's to free, after currentPage_ has been assigned from it. Release
    // then gives back the reference that QueryInterface took.
    DlgFree(address);
    browser->Release();
  }
  void browse() {
    CDlgString title, file;
    title.LoadString(module_, kBrowseTitle);
    if (PageBrowseForFile(module_, window_, kBrowseFilter, title, kBrowseFlags, &file)) SetDlgItemText(window_, kLocation, file);
  }
  // The box belongs to the page's parent window, not to the page itself. Whatever ends it other
  // than OK counts as a refusal.
  bool confirmed(UINT textId, UINT captionId) {
    CDlgString text, caption;
    text.LoadString(module_, textId);
    caption.LoadString(module_, captionId);
    return MessageBox(GetParent(window_), text, caption, MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
  }
  // The shell clears its history when the preference changes: set to 0
  // and back at once.
  void clearHistory() {
    if (!confirmed(kHistoryText, kHistoryCaption)) return;
    int32 days = 0;
    // Takes the stored number of days, not historyDays_, so an edit still in the field is not
    // committed here. With 9 stored and 20 typed, the preference goes 9, 0, 9, and the 20 waits
    // for OnApply.
    PREF_GetIntPref("browser.link_expiration", &days);
    PREF_SetIntPref("browser.link_expiration", 0);
    PREF_SetIntPref("browser.link_expiration", days);
  }
  void clearLocationBar() {
    if (!confirmed(kLocationBarText, kLocationBarCaption)) return;
    for (INT16 i = 1; i <= 15; i++) {
      // The longest name, ending in URL_15, takes 26 characters and the terminator, well within
      // 40.
      char name[40];
      wsprintf(name, "browser.url_history.URL_%d", i);
      PREF_SetCharPref(name, "");
    }
    int32 clear = 0;
    PREF_GetIntPref("browser.url_history.clear", &clear);
    // Flips the value, 0 to 1 and 1 to 0, so that each clearing really changes the preference;
    // writing a fixed value would change nothing the second time.
    PREF_SetIntPref("browser.url_history.clear", (clear + 1) % 2);
  }

  CDlgString homePage_;
  INT16 startMode_ = 0;
  INT16 historyDays_ = 0;
  // Serves the Use Current button and is not stored under any preference itself.
  CDlgString currentPage_;
};

// ---- Add Languages ----

constexpr INT16 kList = 1048, kOthers = 1008;
constexpr UINT kLanguageCount = 55;
constexpr UINT kAddLanguages = 110;

// Offers two ways to name a language, a list and a free text field. Typing disables the list, and
// Result prefers the typed text, so what looks active is also what counts. The strings are filled
// by the exchange with save TRUE, so the caller checks for IDOK before reading Result.
class CAddLanguagesDialog : public CBaseDialog {
 public:
  explicit CAddLanguagesDialog(HINSTANCE module) : CBaseDialog(module, kAddLanguages) {}

  BOOL OnInitDialog() override {
    // The string ids 1 to 55 are the languages themselves; an id without a string is left out and
    // does not make an empty row.
    for (UINT i = 1; i <= kLanguageCount; i++) {
      CDlgString name;
      if (name.LoadString(module_, i))
        SendDlgItemMessage(window_, kList, LB_ADDSTRING, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(name.Text())));
    }
    SendDlgItemMessage(window_, kOthers, EM_LIMITTEXT, 64, 0);
    return CBaseDialog::OnInitDialog();
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeText(kOthers, &typed_, save);
    ExchangeListString(kList, &selected_, save);
    return TRUE;
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    // A double click both chooses the row and ends the dialog as OK would.
    if (id == static_cast<UINT>(kList) && code == LBN_DBLCLK) {
      OnOK();
      return TRUE;
    }
    if (id == static_cast<UINT>(kOthers) && code == EN_CHANGE) {
      // Emptying the field brings the list back, since the test is on the present length and not
      // on the fact of typing.
      EnableDlgItem(kList, GetWindowTextLength(GetDlgItem(window_, kOthers)) == 0);
      return TRUE;
    }
    return CBaseDialog::OnCommand(id, control, code);
  }
  // The typed language, else the one chosen from the list; empty for none.
  const CDlgString &Result() const { return typed_.Length() > 0 ? typed_ : selected_; }

 private:
  CDlgString selected_, typed_;
};

// ---- Languages ----

constexpr INT16 kAdd = 1032, kDelete = 1033, kUp = 1034, kDown = 1035, kHeader = 1051;
constexpr UINT kUpBitmap = 112, kDownBitmap = 111;

// Keeps the order of preference as the order of rows in an owner-drawn list box. The numbers
// before the names come from the row index while drawing, so moving or deleting a row renumbers
// the rest without any stored number.
class CLanguagesPage : public CPrefPage {
 public:
  CLanguagesPage() : CPrefPage(109, "veldrane:PREFERENCES_VELDRO_LANGUAGES") {}

  void ReadPrefs() override {
    ReadCharPref("intl.accept_languages", accepted_);
  }
  BOOL OnInitDialog() override {
    up_ = LoadButtonBitmap(module_, kUpBitmap);
    down_ = LoadButtonBitmap(module_, kDownBitmap);
    // A memory device context compatible with the screen, shared by both arrow buttons when they
    // draw their bitmaps; releaseDrawing frees it with them.
    memory_ = CreateCompatibleDC(0);
    SizeButtonToBitmap(item(kUp), up_);
    SizeButtonToBitmap(item(kDown), down_);
    measureList();
    fillList();
    BOOL open = !PREF_PrefIsLocked("intl.accept_languages");
    // Filling the list selects nothing, so updateButtons turns Delete and both arrows off again
    // until a row is chosen. Under a lock the list itself is disabled, and the user cannot choose
    // one.
    for (INT16 id : {kList, kAdd, kDelete, kUp, kDown}) EnableDlgItem(id, open);
    return CPrefPage::OnInitDialog();
  }
  BOOL DoDataExchange(BOOL save) override {
    if (!save) {
      updateButtons();
      return TRUE;
    }
    // The reverse of fillList: rows "en" and "fr" become "en,fr", and an empty list becomes an
    // empty text.
    CDlgString joined;
    for (INT16 i = 0, n = count(); i < n; i++) {
      if (i > 0) joined += ',';
      joined += entry(i);
    }
    accepted_ = joined;
    return TRUE;
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    // Windows sends this for the user's choices but not for LB_SETCURSEL, which is why add, remove
    // and move call updateButtons themselves.
    if (id == static_cast<UINT>(kList) && code == LBN_SELCHANGE) {
      updateButtons();
      return TRUE;
    }
    if (id == static_cast<UINT>(kAdd) && clicked(code)) return add(), TRUE;
    if (id == static_cast<UINT>(kDelete) && clicked(code)) return remove(), TRUE;
    // The second of two quick presses on an owner-drawn button arrives as BN_DOUBLECLICKED.
    // Without that code every other press of a fast series would be lost.
    if ((id == static_cast<UINT>(kUp) || id == static_cast<UINT>(kDown)) && (clicked(code) || code == BN_DOUBLECLICKED))
      return move(id == static_cast<UINT>(kUp) ? -1 : 1), TRUE;
    return CPrefPage::OnCommand(id, control, code);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DRAWITEM) {
      const auto *record = reinterpret_cast<const DRAWITEMSTRUCT *>(static_cast<uintptr_t>(static_cast<DWORD>(lParam)));
      if (record->CtlID == static_cast<UINT>(kList)) return drawEntry(record), TRUE;
      if (record->CtlID == static_cast<UINT>(kUp) || record->CtlID == static_cast<UINT>(kDown)) {
        DrawBitmapButton(record, record->CtlID == static_cast<UINT>(kUp) ? up_ : down_, memory_);
        return TRUE;
      }
    }
    if (message == WM_DESTROY) releaseDrawing();
    return CPrefPage::WindowProc(message, wParam, lParam);
  }
  BOOL OnApply() override {
    PREF_SetCharPref("intl.accept_languages", accepted_);
    return TRUE;
  }
  void DeleteThis(UINT flags) override {
    accepted_.~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

 private:
  HWND item(INT16 id) const { return GetDlgItem(window_, id); }
  LRESULT list(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendDlgItemMessage(window_, kList, message, wParam, lParam);
  }
  INT16 count() const { return static_cast<INT16>(list(LB_GETCOUNT)); }
  INT16 selection() const { return static_cast<INT16>(list(LB_GETCURSEL)); }
  // A bad index gives LB_ERR, a negative length, and so an empty string with no buffer asked for.
  CDlgString entry(INT16 index) const {
    CDlgString text;
    auto length = static_cast<INT16>(list(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    if (char *buffer = length >= 0 ? text.GetBufferSetLength(length) : nullptr)
      list(LB_GETTEXT, static_cast<WPARAM>(index), static_cast<LPARAM>(reinterpret_cast<uintptr_t>(buffer)));
    return text;
  }
  LPARAM textParam(const char *text) const { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(text)); }

  // The rows are the list font's height; the number column starts two
  // average characters in, the text under the "Language" header.
  void measureList() {
    HWND listWindow = item(kList);
    TEXTMETRIC tm = PageControlFontMetrics(listWindow);
    list(LB_SETITEMHEIGHT, 0, MAKELONG(tm.tmHeight, 0));
    // With an average width of 7 the numbers start 14 pixels from the row's left edge.
    numberX_ = static_cast<INT16>(2 * tm.tmAveCharWidth);
    RECT header{};
    GetWindowRect(item(kHeader), &header);
    POINT corner{header.left, header.top};
    // Turns the header's screen position into the list's own coordinates: a header at 120 over a
    // list whose client area starts at 100 gives textX_ 20.
    ScreenToClient(listWindow, &corner);
    textX_ = static_cast<INT16>(corner.x);
  }
  // Every part between the commas, the last one too; nothing for no text.
  void fillList() {
    const char *text = accepted_.Text();
    if (text == nullptr || *text == '\0') return;
    for (const char *start = text;;) {
      const char *comma = start;
      while (*comma != '\0' && *comma != ',') comma = AnsiNext(comma);
      // For "en,fr" the first round takes 2 characters from 0 and the second 2 from 3. A text
      // ending in a comma yields one more, empty part.
      CDlgString part = accepted_.Mid(static_cast<INT16>(start - text), static_cast<INT16>(comma - start));
      list(LB_ADDSTRING, 0, textParam(part.Text() != nullptr ? part.Text() : ""));
      if (*comma == '\0') break;
      start = comma + 1;
    }
  }
  // The focus leaves a button that goes disabled: to the other arrow, or
  // to the list when both go.
  void enableArrow(INT16 id, BOOL enable, INT16 other) {
    // The focus must move before the button is disabled, as a disabled window that keeps it leaves
    // the keyboard dead. The other arrow has to be enabled by then.
    if (!enable && GetFocus() == item(id)) SendMessage(window_, WM_NEXTDLGCTL, static_cast<WPARAM>(item(other)), TRUE);
    EnableDlgItem(id, enable);
  }
  void updateButtons() {
    INT16 sel = selection(), n = count();
    EnableDlgItem(kDelete, sel != LB_ERR);
    if (n < 2 || sel == LB_ERR) {
      HWND focus = GetFocus();
      if (focus == item(kUp) || focus == item(kDown)) SendMessage(window_, WM_NEXTDLGCTL, static_cast<WPARAM>(item(kList)), TRUE);
      EnableDlgItem(kUp, FALSE);
      EnableDlgItem(kDown, FALSE);
      return;
    }
    BOOL up = sel != 0, down = sel != n - 1;
    // Whatever is to be enabled comes first, so that enableArrow can hand the focus to it. Moving
    // the second of two rows up makes sel 0: Down is enabled, then Up passes its focus to Down and
    // goes grey. With two rows or more, at least one arrow stays enabled.
    if (up) EnableDlgItem(kUp, TRUE);
    if (down) EnableDlgItem(kDown, TRUE);
    enableArrow(kUp, up, kDown);
    enableArrow(kDown, down, kUp);
  }
  void add() {
    CAddLanguagesDialog dialog(module_);
    if (dialog.DoModal(GetParent(window_)) != IDOK || dialog.Result().Length() == 0) return;
    // Searching from -1 covers the whole list, ignoring case. A language already there is selected
    // and not added twice.
    auto index = static_cast<INT16>(list(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), textParam(dialog.Result())));
    if (index == LB_ERR) index = static_cast<INT16>(list(LB_ADDSTRING, 0, textParam(dialog.Result())));
    list(LB_SETCURSEL, static_cast<WPARAM>(index));
    updateButtons();
  }
  void remove() {
    INT16 sel = selection();
    if (sel == LB_ERR) return;
    list(LB_DELETESTRING, static_cast<WPARAM>(sel));
    // Selects the row before the deleted one, or the new first row when the first was deleted. An
    // emptied list has no selection.
    if (count() > 0) list(LB_SETCURSEL, static_cast<WPARAM>(sel > 0 ? sel - 1 : 0));
    updateButtons();
  }
  void move(INT16 by) {
    INT16 sel = selection(), to = static_cast<INT16>(sel + by);
    if (sel == LB_ERR || to < 0 || to >= count()) return;
    // The text must be copied before its row is deleted.
    CDlgString text = entry(sel);
    list(LB_DELETESTRING, static_cast<WPARAM>(sel));
    // The target index holds because the row is already out: moving A down in A, B, C leaves B, C,
    // and inserting at 1 gives B, A, C.
    list(LB_INSERTSTRING, static_cast<WPARAM>(to), textParam(text.Text() != nullptr ? text.Text() : ""));
    list(LB_SETCURSEL, static_cast<WPARAM>(to));
    updateButtons();
  }
  void drawEntry(const DRAWITEMSTRUCT *d) {
    // Item 0xFFFF is what an empty list sends to have its focus drawn; there is no row to read.
    if ((d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0 || d->itemID == 0xFFFF) return;
    bool selected = (d->itemState & ODS_SELECTED) != 0, focused = GetFocus() == d->hwndItem;
    COLORREF text = GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    // A selected row is highlighted while the list has the focus and takes the button face colour
    // when it has not, with normal text.
    COLORREF back = GetSysColor(selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW);
    COLORREF oldText = SetTextColor(d->hDC, text), oldBack = SetBkColor(d->hDC, back);
    HBRUSH fill = CreateSolidBrush(back);
    RECT r = d->rcItem;
    FillRect(d->hDC, &r, fill);
    DeleteObject(fill);
    char number[8];
    INT16 n = static_cast<INT16>(wsprintf(number, "%i", static_cast<INT16>(d->itemID + 1)));
    TextOut(d->hDC, static_cast<INT16>(r.left + numberX_), r.top, number, n);
    CDlgString label = entry(static_cast<INT16>(d->itemID));
    if (label.Length() < 256 && label.Text() != nullptr)
      TextOut(d->hDC, static_cast<INT16>(r.left + textX_), r.top, label.Text(), label.Length());
    if ((d->itemState & ODS_FOCUS) != 0) DrawFocusRect(d->hDC, &r);
    // The device context is the list's, so its colours are put back after the last drawing.
    SetTextColor(d->hDC, oldText);
    SetBkColor(d->hDC, oldBack);
  }
  void releaseDrawing() {
    if (up_ != 0) DeleteObject(up_);
    if (down_ != 0) DeleteObject(down_);
    if (memory_ != 0) DeleteDC(memory_);
    // Cleared handles make a second call harmless.
    up_ = down_ = 0;
    memory_ = 0;
  }

  HBITMAP up_ = 0, down_ = 0;
  HDC memory_ = 0;
  INT16 numberX_ = 0, textX_ = 0;
  CDlgString accepted_;
};

// ---- Waymark ----

constexpr INT16 kTanglewise = 1024, kZinquary = 1025, kDomains = 1008;

// One check box governs the rest: while it is off, the three radio buttons and the domains field
// are disabled, at the start by OnInitDialog and later by OnCommand.
class CWaymarkPage : public CPrefPage {
 public:
  CWaymarkPage() : CPrefPage(143, "veldrane:PREFERENCES_VELDRO") {}

  void ReadPrefs() override {
    tanglewise_ = ReadBoolPref("browser.related.enabled");
    autoload_ = ReadIntPref("browser.related.autoload");
    ReadCharPref("browser.related.disabledForDomains", domains_);
    zinquary_ = ReadBoolPref("browser.goBrowsing.enabled");
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeCheck(kTanglewise, &tanglewise_, save);
    ExchangeCheck(kZinquary, &zinquary_, save);
    ExchangeRadio(kFirstRadio, &autoload_, save);
    ExchangeText(kDomains, &domains_, save);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    // DisableIfLocked stands first so that it runs whatever the box's value. A locked box counts
    // as off here, which disables its dependents as well.
    bool off = DisableIfLocked("browser.related.enabled", kTanglewise) || tanglewise_ == 0;
    if (off || PREF_PrefIsLocked("browser.related.autoload")) enableAutoload(FALSE);
    if (off || PREF_PrefIsLocked("browser.related.disabledForDomains")) EnableDlgItem(kDomains, FALSE);
    DisableIfLocked("browser.goBrowsing.enabled", kZinquary);
    return CPrefPage::OnInitDialog();
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    if (id == static_cast<UINT>(kTanglewise) && clicked(code)) {
      BOOL on = IsDlgItemChecked(kTanglewise);
      enableAutoload(on);
      EnableDlgItem(kDomains, on);
    }
    // The click on the check box still goes on to the base after the dependents are set.
    return CPrefPage::OnCommand(id, control, code);
  }
  BOOL OnApply() override {
    PREF_SetBoolPref("browser.related.enabled", tanglewise_);
    PREF_SetBoolPref("browser.goBrowsing.enabled", zinquary_);
    PREF_SetIntPref("browser.related.autoload", autoload_);
    PREF_SetCharPref("browser.related.disabledForDomains", domains_);
    return TRUE;
  }
  void DeleteThis(UINT flags) override {
    domains_.~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

 private:
  void enableAutoload(BOOL enable) {
    for (INT16 id = kFirstRadio; id <= kLastRadio; id++) EnableDlgItem(id, enable);
  }

  INT16 tanglewise_ = 0, autoload_ = 0, zinquary_ = 0;
  CDlgString domains_;
};

}  // namespace

CPrefPage *NewVeldroPage() { return new CVeldroPage(); }
CPrefPage *NewLanguagesPage() { return new CLanguagesPage(); }
CPrefPage *NewWaymarkPage() { return new CWaymarkPage(); }
