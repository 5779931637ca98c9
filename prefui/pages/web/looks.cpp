// looks.cpp: the Appearance and Colors pages.
#include "looks.h"

#include "optstore/prefapi.h"
#include "win16/commdlg.h"
#include "win16/dialog.h"
#include "win16/gdidraw.h"
#include "win16/paint.h"

namespace {

// Both pages follow the same path: ReadPrefs copies preferences into fields, DoDataExchange moves
// the fields to or from the controls, and OnApply writes them back, so edits must be saved into
// the fields before OnApply runs. OnInitDialog disables the controls of locked preferences. The
// Appearance page also keeps at least one start-up component on, and the Colors page paints its
// four colour buttons itself and changes their fields through the system colour dialog.
constexpr INT16 kFirstRadio = 1000;

// ---- Appearance ----

// The components that may start with the suite: check box and preference.
constexpr INT16 kBrowser = 1024, kDriftmere = 1028;
// The order is fixed by the check boxes: entry i belongs to control kBrowser + i, from 1024 for
// the browser to 1028 for Driftmere. The first and last entries are also used directly by index.
constexpr const char *kStartPrefs[] = {"general.startup.browser", "general.startup.mail", "general.startup.news",
                                       "general.startup.editor", "general.startup.driftmere"};
constexpr int kComponents = sizeof kStartPrefs / sizeof kStartPrefs[0];
constexpr const char *kButtonStyle = "browser.chrome.button_style";

class CAppearancePage : public CPrefPage {
 public:
  CAppearancePage() : CPrefPage(101, "veldrane:PREFERENCES_APPEARANCE") {}

  void ReadPrefs() override {
    for (int i = 0; i < kComponents; i++) starts_[i] = ReadBoolPref(kStartPrefs[i]);
    // Needs all the components loaded, since the rule looks at every other entry before touching
    // the browser's.
    keepBrowserOn();
    toolbarStyle_ = ReadIntPref(kButtonStyle);
  }
  // Only the browser's and Driftmere's boxes move; the others show what the
  // template says.
  BOOL DoDataExchange(BOOL save) override {
    ExchangeCheck(kBrowser, &starts_[0], save);
    ExchangeCheck(kDriftmere, &starts_[kComponents - 1], save);
    ExchangeRadio(kFirstRadio, &toolbarStyle_, save);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    BOOL result = CPrefPage::OnInitDialog();
    for (int i = 0; i < kComponents; i++) EnableDlgItem(static_cast<INT16>(kBrowser + i), !PREF_PrefIsLocked(kStartPrefs[i]));
    if (PREF_PrefIsLocked(kButtonStyle)) DisableRadioGroup(kFirstRadio);
    return result;
  }
  BOOL OnApply() override {
    // Applied again because the user may have cleared the browser's box since ReadPrefs. The box
    // itself is not updated here, only the value about to be stored.
    keepBrowserOn();
    // Just the first and last entries are written, as the exchange cannot change the three between
    // them.
    PREF_SetBoolPref(kStartPrefs[0], starts_[0]);
    PREF_SetBoolPref(kStartPrefs[kComponents - 1], starts_[kComponents - 1]);
    PREF_SetIntPref(kButtonStyle, toolbarStyle_);
    return TRUE;
  }

 private:
  // Something starts: with every other component off, the browser does.
  void keepBrowserOn() {
    bool other = false;
    for (int i = 1; i < kComponents; i++) other = other || starts_[i] != 0;
    // With all five at 0 the browser becomes 1; with mail at 1 a cleared browser stays 0.
    if (!other) starts_[0] = 1;
  }

  INT16 starts_[kComponents] = {};  // in the order of kStartPrefs
  INT16 toolbarStyle_ = 0;          // 0 pictures and text, 1 pictures, 2 text
};

// ---- Colors ----

constexpr INT16 kUseWindows = 1024, kUnderline = 1025, kAlwaysMine = 1026;
constexpr INT16 kText = 1032, kBackground = 1033, kUnvisited = 1034, kVisited = 1035;
constexpr const char *kTextPref = "browser.foreground_color", *kBackgroundPref = "browser.background_color",
                     *kUnvisitedPref = "browser.anchor_color", *kVisitedPref = "browser.visited_color";

COLORREF colorPref(const char *name) {
  // The starting 0 is black, the result if the call stores nothing.
  uint32 colour = 0;
  PREF_GetColorPrefDWord(name, &colour);
  return colour;
}

class CColorsPage : public CPrefPage {
 public:
  CColorsPage() : CPrefPage(105, "veldrane:PREFERENCES_APPEARANCE_COLORS") {}

  void ReadPrefs() override {
    underline_ = ReadBoolPref("browser.underline_anchors");
    unvisited_ = colorPref(kUnvisitedPref);
    visited_ = colorPref(kVisitedPref);
    useWindows_ = ReadBoolPref("browser.wfe.use_windows_colors");
    text_ = colorPref(kTextPref);
    background_ = colorPref(kBackgroundPref);
    // The box says the opposite of the preference: a stored 1 clears it and a stored 0 ticks it.
    // OnApply turns it round again.
    alwaysMine_ = ReadBoolPref("browser.use_document_colors") != 0 ? 0 : 1;
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeCheck(kUseWindows, &useWindows_, save);
    ExchangeCheck(kUnderline, &underline_, save);
    ExchangeCheck(kAlwaysMine, &alwaysMine_, save);
    // Must follow the exchange of kUseWindows, because updateButtons reads the check box and not
    // useWindows_.
    if (!save) updateButtons();
    return TRUE;
  }
  BOOL OnInitDialog() override {
    BOOL result = CPrefPage::OnInitDialog();
    // The text and background buttons are left out because their state depends on more than a
    // lock; updateButtons sets them.
    const struct {
      INT16 id;
      const char *pref;
    } guarded[] = {{kUnderline, "browser.underline_anchors"}, {kUnvisited, kUnvisitedPref}, {kVisited, kVisitedPref},
                   {kUseWindows, "browser.wfe.use_windows_colors"}, {kAlwaysMine, "browser.use_document_colors"}};
    for (const auto &g : guarded) EnableDlgItem(g.id, !PREF_PrefIsLocked(g.pref));
    updateButtons();
    return result;
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    // No return here: the click only refreshes the two buttons and still reaches the base class.
    if (code == BN_CLICKED && id == static_cast<UINT>(kUseWindows)) updateButtons();
    // colorOf serves as the test for a colour button, so choose is never called with an id that
    // has no colour.
    if (code == BN_CLICKED && colorOf(static_cast<INT16>(id)) != nullptr) return choose(static_cast<INT16>(id)), TRUE;
    return CPrefPage::OnCommand(id, control, code);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DRAWITEM) {
      const auto *record = reinterpret_cast<const DRAWITEMSTRUCT *>(static_cast<uintptr_t>(static_cast<DWORD>(lParam)));
      // Other owner-drawn controls have no colour here and go on to the base class.
      if (COLORREF *colour = colorOf(static_cast<INT16>(record->CtlID))) {
        HBRUSH brush = CreateSolidBrush(*colour);
        DrawColorButton(record, brush);
        // The brush is made anew for each drawing and must be deleted each time, or GDI objects
        // would pile up.
        DeleteObject(brush);
        return TRUE;
      }
    }
    return CPrefPage::WindowProc(message, wParam, lParam);
  }
  BOOL OnApply() override {
    PREF_SetBoolPref("browser.underline_anchors", underline_);
    PREF_SetColorPrefDWord(kUnvisitedPref, unvisited_);
    PREF_SetColorPrefDWord(kVisitedPref, visited_);
    PREF_SetBoolPref("browser.wfe.use_windows_colors", useWindows_);
    PREF_SetColorPrefDWord(kTextPref, text_);
    PREF_SetColorPrefDWord(kBackgroundPref, background_);
    PREF_SetBoolPref("browser.use_document_colors", alwaysMine_ == 0);
    return TRUE;
  }

 private:
  // The colour a button shows, null for any other control.
  COLORREF *colorOf(INT16 id) {
    switch (id) {
      case kText: return &text_;
      case kBackground: return &background_;
      case kUnvisited: return &unvisited_;
      case kVisited: return &visited_;
      default: return nullptr;
    }
  }
  // The text and background buttons follow "Use Windows colors" and
  // their locks.
  void updateButtons() {
    // Asks the control, so a click takes effect at once, before any exchange has saved it to
    // useWindows_.
    BOOL mine = !IsDlgItemChecked(kUseWindows);
    EnableDlgItem(kText, mine && !PREF_PrefIsLocked(kTextPref));
    EnableDlgItem(kBackground, mine && !PREF_PrefIsLocked(kBackgroundPref));
  }
  void choose(INT16 id) {
    // ChooseColor needs room for 16 custom colours. The array is local, so colours the user mixes
    // there are gone at the next call.
    COLORREF custom[16];
    for (COLORREF &c : custom) c = RGB(255, 255, 255);
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    // The page's parent is the owner, so it is the parent window that is disabled while the dialog
    // is open.
    cc.hwndOwner = GetParent(window_);
    cc.rgbResult = *colorOf(id);
    cc.lpCustColors = custom;
    // CC_RGBINIT makes the dialog open on the colour in rgbResult.
    cc.Flags = CC_RGBINIT;
    // Zero means cancelled or failed, and the field keeps its colour.
    if (!ChooseColor(&cc)) return;
    *colorOf(id) = cc.rgbResult;
    // The repaint brings a WM_DRAWITEM that reads the new field. The preference itself changes
    // only in OnApply.
    InvalidateRect(GetDlgItem(window_, id), nullptr, FALSE);
  }

  INT16 underline_ = 0, useWindows_ = 0, alwaysMine_ = 0;
  COLORREF unvisited_ = 0, visited_ = 0, text_ = 0, background_ = 0;  // red in the low byte
};

}  // namespace

CPrefPage *NewAppearancePage() { return new CAppearancePage(); }
CPrefPage *NewColorsPage() { return new CColorsPage(); }
