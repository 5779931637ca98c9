// mailpages.cpp: the Identity, Offline and Download pages.
#include "mailpages.h"

#include "dlgbase/shellprefs.h"
#include "optstore/prefapi.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/wsprintf.h"

#include <initializer_list>

namespace {

// ---- Identity ----

constexpr INT16 kUserName = 215, kEmail = 220, kOrganization = 1383;

// An edit control added to this page needs an id, a line in DoDataExchange and, where its
// preference can be locked, a line in OnInitDialog.
class CIdentityPage : public CPrefPage {
 public:
  CIdentityPage() : CPrefPage(102, "veldrane:PREFERENCES_IDENTITY") {}

  void ReadPrefs() override {
    ReadCharPref("mail.identity.username", userName_);
    ReadCharPref("mail.identity.useremail", email_);
    ReadCharPref("mail.identity.reply_to", replyTo_);
    ReadCharPref("mail.identity.organization", organization_);
    ReadCharPref("mail.signature_file", signatureFile_);
    attachCard_ = ReadBoolPref("mail.attach_vcard");
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeText(kUserName, &userName_, save);
    ExchangeText(kEmail, &email_, save);
    ExchangeText(kOrganization, &organization_, save);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    DisableIfLocked("mail.identity.username", kUserName);
    DisableIfLocked("mail.identity.useremail", kEmail);
    DisableIfLocked("mail.identity.organization", kOrganization);
    return CPrefPage::OnInitDialog();
  }
  // The reply-to address, signature file and card flag are not shown:
  // they go back as they were read.
  BOOL OnApply() override {
    PREF_SetCharPref("mail.identity.username", userName_);
    PREF_SetCharPref("mail.identity.useremail", email_);
    PREF_SetCharPref("mail.identity.reply_to", replyTo_);
    PREF_SetCharPref("mail.identity.organization", organization_);
    // The use flag is not read in ReadPrefs but derived: an empty signature path writes FALSE and
    // a path of one character or more writes TRUE.
    PREF_SetBoolPref("mail.use_signature_file", signatureFile_.Length() > 0);
    PREF_SetCharPref("mail.signature_file", signatureFile_);
    PREF_SetBoolPref("mail.attach_vcard", attachCard_);
    return TRUE;
  }
  void DeleteThis(UINT flags) override {
    // Each string member is destroyed by name before the base call receives the flags, while the
    // page's block is still there. A CDlgString added to the class has to join this list.
    for (CDlgString *s : {&userName_, &email_, &replyTo_, &organization_, &signatureFile_}) s->~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

 private:
  CDlgString userName_, email_, replyTo_, organization_, signatureFile_;
  INT16 attachCard_ = 0;
};

// ---- Offline ----

constexpr INT16 kOnline = 1000;

class COfflinePage : public CPrefPage {
 public:
  COfflinePage() : CPrefPage(109, "veldrane:PREFERENCES_OFFLINE") {}

  void ReadPrefs() override {
    mode_ = ReadIntPref("offline.startup_mode");
  }
  BOOL DoDataExchange(BOOL save) override {
    // mode_ counts from the group's first button: 0 is control 1000 and 2 is control 1002, the
    // same three ids that OnInitDialog disables.
    ExchangeRadio(kOnline, &mode_, save);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    // One preference stands behind three buttons, so a lock has to disable them together;
    // DisableIfLocked is given a single control.
    if (PREF_PrefIsLocked("offline.startup_mode"))
      for (INT16 id = kOnline; id <= kOnline + 2; id++) EnableDlgItem(id, FALSE);
    return CPrefPage::OnInitDialog();
  }
  BOOL OnApply() override {
    PREF_SetIntPref("offline.startup_mode", mode_);
    return TRUE;
  }

 private:
  INT16 mode_ = 0;  // 0 online, 1 offline, 2 ask at start-up
};

// ---- Download ----

constexpr INT16 kByDate = 1003, kFromPeriod = 1004, kPeriods = 1006, kDays = 1007, kSelect = 1008,
                kUnreadOnly = 1010, kDaysAgo = 1022;
// These are string resource ids, not control ids: 11 to 16 name the six entries of the period
// list, and the last two are the message and caption that daysTyped shows.
constexpr UINT kFirstPeriod = 11, kLastPeriod = 16, kDigitsOnly = 18, kDownloadCaption = 36;
constexpr INT16 kDaysLimit = 5, kDaysTextRoom = 32;

// The by-date box enables the controls below it, and the radio group picks which of them counts,
// the period or the number of days. days_ is renewed at each valid edit as well as in
// DoDataExchange, which gives daysTyped a good number to put back.
class CDownloadPage : public CPrefPage {
 public:
  CDownloadPage() : CPrefPage(111, "veldrane:PREFERENCES_OFFLINE_GROUPS") {}

  void ReadPrefs() override {
    unreadOnly_ = ReadBoolPref("offline.news.download.unread_only");
    byDate_ = ReadBoolPref("offline.news.download.by_date");
    byDays_ = ReadBoolPref("offline.news.download.use_days");
    days_ = ReadIntPref("offline.news.download.days");
    period_ = ReadIntPref("offline.news.download.increments");
  }
  BOOL OnInitDialog() override {
    // The strings are added in id order because period_ stores an index: string 11 is meant to be
    // entry 0 and string 16 entry 5. Another order would change what a stored preference selects.
    for (UINT i = kFirstPeriod; i <= kLastPeriod; i++) {
      CDlgString name;
      name.LoadString(module_, i);
      // A string without text still adds an empty entry, so the entries after it keep their index.
      SendDlgItemMessage(window_, kPeriods, CB_ADDSTRING, 0,
                         static_cast<LPARAM>(reinterpret_cast<uintptr_t>(name.Text() != nullptr ? name.Text() : "")));
    }
    // This comes before the lock checks, because enabling the group after them would switch locked
    // controls on again.
    enableByDate(byDate_);
    SendDlgItemMessage(window_, kDays, EM_LIMITTEXT, kDaysLimit, 0);
    DisableIfLocked("offline.news.download.unread_only", kUnreadOnly);
    bool dateLocked = DisableIfLocked("offline.news.download.by_date", kByDate);
    // A lock on either switch disables ids 1004 to 1007 as a block: both radio buttons, the period
    // list and the day count.
    if (dateLocked || PREF_PrefIsLocked("offline.news.download.use_days"))
      for (INT16 id = kFromPeriod; id <= kDays; id++) EnableDlgItem(id, FALSE);
    DisableIfLocked("offline.news.download.days", kDays);
    DisableIfLocked("offline.news.download.increments", kPeriods);
    return CPrefPage::OnInitDialog();
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeCheck(kUnreadOnly, &unreadOnly_, save);
    ExchangeCheck(kByDate, &byDate_, save);
    ExchangeRadio(kFromPeriod, &byDays_, save);
    ExchangeComboIndex(kPeriods, &period_, save);
    ExchangeInt(kDays, &days_, save);
    return TRUE;
  }
  // The by-date switch follows its box whatever the locks say.
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    // A click on the box still goes on to the base class, while the two cases after it end here
    // with TRUE.
    if (id == static_cast<UINT>(kByDate) && code == BN_CLICKED) enableByDate(IsDlgItemChecked(kByDate));
    if (id == static_cast<UINT>(kDays) && code == EN_CHANGE) return daysTyped(), TRUE;
    if (id == static_cast<UINT>(kSelect) && code == BN_CLICKED) return selectMessages(), TRUE;
    return CPrefPage::OnCommand(id, control, code);
  }
  BOOL OnApply() override {
    PREF_SetBoolPref("offline.news.download.unread_only", unreadOnly_);
    PREF_SetBoolPref("offline.news.download.by_date", byDate_);
    // The radio index becomes a flag again: 0 writes FALSE and 1 writes TRUE, and ReadPrefs takes
    // the flag back as the index.
    PREF_SetBoolPref("offline.news.download.use_days", byDays_ != 0);
    PREF_SetIntPref("offline.news.download.increments", period_);
    PREF_SetIntPref("offline.news.download.days", days_);
    return TRUE;
  }

 private:
  void enableByDate(BOOL enable) {
    // kFromPeriod + 1 is an int, so the cast is needed to give the list one element type.
    for (INT16 id : {kFromPeriod, static_cast<INT16>(kFromPeriod + 1), kPeriods, kDays, kDaysAgo})
      EnableDlgItem(id, enable);
  }
  // Digits only (none is 0); anything else beeps, tells the user and puts
  // the last good number back with the caret a character back.
  void daysTyped() {
    char text[kDaysTextRoom] = "";
    GetDlgItemText(window_, kDays, text, kDaysTextRoom);
    INT16 value = 0;
    const char *p = text;
    // The loop stops at the first character that is no digit. "12" gives 1, then 12, and ends at
    // the zero; "1x" stops at the x, and days_ keeps its earlier value.
    for (; *p >= '0' && *p <= '9'; p++) value = static_cast<INT16>(value * 10 + (*p - '0'));
    if (*p == '\0') {
      days_ = value;
      return;
    }
    // The selection is read before the text is replaced, since setting the text moves the caret.
    auto selection = static_cast<DWORD>(SendDlgItemMessage(window_, kDays, EM_GETSEL, 0, 0));
    MessageBeep(MB_ICONHAND);
    CDlgString message, caption;
    message.LoadString(module_, kDigitsOnly);
    caption.LoadString(module_, kDownloadCaption);
    MessageBox(GetParent(window_), message, caption, MB_OK | MB_ICONHAND);
    wsprintf(text, "%i", days_);
    // Setting the text sends EN_CHANGE, so daysTyped runs again inside this call. A days_ of 0 or
    // more prints as digits only, so the inner run stores the same value and returns.
    SetDlgItemText(window_, kDays, text);
    // With an x typed after "12" the caret stands at 3 and goes back to 2; a caret at 0 stays
    // there.
    INT16 caret = static_cast<INT16>(LOWORD(selection));
    caret = caret > 0 ? static_cast<INT16>(caret - 1) : 0;
    SendDlgItemMessage(window_, kDays, EM_SETSEL, 0, MAKELONG(caret, caret));
  }
  void selectMessages() {
    // Without an object, or when it lacks this interface, the button does nothing. The reference
    // that the query gives is released after the call.
    IOfflinePrefs *offline = nullptr;
    if (object_ == nullptr ||
        object_->QueryInterface(IID_IOfflinePrefs, reinterpret_cast<void **>(&offline)) != S_OK)
      return;
    offline->SelectMessages(GetParent(window_));
    offline->Release();
  }

  INT16 byDays_ = 0;      // the radio group: 0 from a period, 1 since a number of days
  INT16 period_ = 0;      // index into the period list
  INT16 days_ = 0;
  INT16 unreadOnly_ = 0;
  INT16 byDate_ = 0;
};

}  // namespace

// The makers stand outside the unnamed namespace so that the category tables can name them while
// the page classes stay private here.
CPrefPage *NewIdentityPage() { return new CIdentityPage(); }
CPrefPage *NewOfflinePage() { return new COfflinePage(); }
CPrefPage *NewDownloadPage() { return new CDownloadPage(); }
