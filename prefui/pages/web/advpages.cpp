// advpages.cpp: the Advanced, Cache and Proxies pages and the "Manual
// Proxy Configuration" dialog.
#include "advpages.h"

#include "optstore/prefapi.h"
#include "win16/dialog.h"
#include "win16/msgbox.h"

namespace {

// Number of the first radio button on all three pages and the digit limit of their number edits.
// Five digits are enough for 65535, the largest 16-bit unsigned value, so the cache sizes use the
// same limit as the proxy ports.
constexpr INT16 kFirstRadio = 1000, kPortDigits = 5;

bool clicked(UINT code) { return code == BN_CLICKED; }

// An integer preference as the page's 16-bit unsigned member.
UINT readUIntPref(const char *name) { return static_cast<UINT>(CPrefPage::ReadIntPref(name)); }

// ---- Advanced ----

// The page's check boxes: control and boolean preference.
struct Switch {
  INT16 id;
  const char *pref;
};
// One row drives everything a check box needs: reading, exchange, lock guard and writing all loop
// over this table. A new switch needs only its row here and a control with that number in the
// template.
constexpr Switch kSwitches[] = {
    {1024, "general.always_load_images"},  {1025, "security.enable_java"},
    {1026, "javascript.enabled"},          {1027, "browser.enable_style_sheets"},
    {1028, "autoupdate.enabled"},          {1029, "security.email_as_ftp_password"},
    {1030, "network.cookie.warnAboutCookies"},
};
constexpr int kSwitchCount = sizeof kSwitches / sizeof kSwitches[0];
constexpr const char *kCookieBehavior = "network.cookie.cookieBehavior";

// Holds the state of the page between showing and OK: ReadPrefs fills the members, DoDataExchange
// moves them to and from the controls, and OnApply writes them to the store.
class CAdvancedPage : public CPrefPage {
 public:
  CAdvancedPage() : CPrefPage(106, "veldrane:PREFERENCES_ADVANCED") {}

  void ReadPrefs() override {
    for (int i = 0; i < kSwitchCount; i++) on_[i] = ReadBoolPref(kSwitches[i].pref);
    cookies_ = ReadIntPref(kCookieBehavior);
  }
  BOOL DoDataExchange(BOOL save) override {
    for (int i = 0; i < kSwitchCount; i++) ExchangeCheck(kSwitches[i].id, &on_[i], save);
    // The radio group is exchanged as a position counted from its first button, so 1000 stands for
    // 0, 1001 for 1 and 1002 for 2, which are also the values stored.
    ExchangeRadio(kFirstRadio, &cookies_, save);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    for (const Switch &s : kSwitches) DisableIfLocked(s.pref, s.id);
    // One preference holds the whole choice, so its lock disables every button of the group and
    // not a single control.
    if (PREF_PrefIsLocked(kCookieBehavior)) DisableRadioGroup(kFirstRadio);
    return CPrefPage::OnInitDialog();
  }
  BOOL OnApply() override {
    for (int i = 0; i < kSwitchCount; i++) PREF_SetBoolPref(kSwitches[i].pref, on_[i]);
    PREF_SetIntPref(kCookieBehavior, cookies_);
    return TRUE;
  }

 private:
  INT16 on_[kSwitchCount] = {};  // each switch's state, in the table's order
  INT16 cookies_ = 0;            // 0 all, 1 only those sent back to their server, 2 none
};

// ---- Cache ----

constexpr INT16 kDiskSize = 1008, kMemorySize = 1009, kFolder = 1010, kClearDisk = 1032, kClearMemory = 1033;
constexpr UINT kDiskText = 122, kDiskCaption = 125, kMemoryText = 124, kMemoryCaption = 113;

class CCachePage : public CPrefPage {
 public:
  CCachePage() : CPrefPage(117, "veldrane:PREFERENCES_ADVANCED_CACHE") {}

  void ReadPrefs() override {
    diskSize_ = readUIntPref("browser.cache.disk_cache_size");
    memorySize_ = readUIntPref("browser.cache.memory_cache_size");
    // ReadCharPref leaves the string as it was when the preference is unset, so the folder then
    // stays the empty string the page was built with.
    ReadCharPref("browser.cache.directory", folder_);
    frequency_ = ReadIntPref("browser.cache.check_doc_frequency");
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeUInt(kDiskSize, &diskSize_, save);
    ExchangeUInt(kMemorySize, &memorySize_, save);
    ExchangeText(kFolder, &folder_, save);
    ExchangeRadio(kFirstRadio, &frequency_, save);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    SendDlgItemMessage(window_, kDiskSize, EM_LIMITTEXT, kPortDigits, 0);
    SendDlgItemMessage(window_, kMemorySize, EM_LIMITTEXT, kPortDigits, 0);
    DisableIfLocked("browser.cache.disk_cache_size", kDiskSize);
    DisableIfLocked("browser.cache.memory_cache_size", kMemorySize);
    DisableIfLocked("browser.cache.directory", kFolder);
    if (PREF_PrefIsLocked("browser.cache.check_doc_frequency")) DisableRadioGroup(kFirstRadio);
    return CPrefPage::OnInitDialog();
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    // clear() returns nothing; the comma expression runs it and then answers TRUE, so a handled
    // click does not reach the base class.
    if (clicked(code) && id == static_cast<UINT>(kClearDisk))
      return clear(kDiskText, kDiskCaption, "browser.cache.disk_cache_size"), TRUE;
    if (clicked(code) && id == static_cast<UINT>(kClearMemory))
      return clear(kMemoryText, kMemoryCaption, "browser.cache.memory_cache_size"), TRUE;
    return CPrefPage::OnCommand(id, control, code);
  }
  BOOL OnApply() override {
    PREF_SetIntPref("browser.cache.disk_cache_size", diskSize_);
    PREF_SetIntPref("browser.cache.memory_cache_size", memorySize_);
    PREF_SetCharPref("browser.cache.directory", folder_);
    PREF_SetIntPref("browser.cache.check_doc_frequency", frequency_);
    return TRUE;
  }
  // The string member is destroyed by hand, and before the base call, because the object may be
  // gone once CPrefPage::DeleteThis returns. A further CDlgString member of the page needs its own
  // line here.
  void DeleteThis(UINT flags) override {
    folder_.~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

 private:
  // The shell empties a cache when its size changes: set to 0 and back at
  // once, after the user agrees.
  void clear(UINT textId, UINT captionId, const char *pref) {
    CDlgString text, caption;
    text.LoadString(module_, textId);
    caption.LoadString(module_, captionId);
    // The box is owned by the page's parent, not by the page's own child window. Any answer but OK
    // leaves the preference untouched.
    if (MessageBox(GetParent(window_), text, caption, MB_ICONQUESTION | MB_OKCANCEL) != IDOK) return;
    int32 size = 0;
    // The size comes from the store and not from the edit, so a number typed but not yet applied
    // is not written by Clear. With 5000 stored, the store sees 0 and then 5000 again.
    PREF_GetIntPref(pref, &size);
    PREF_SetIntPref(pref, 0);
    PREF_SetIntPref(pref, size);
  }

  UINT diskSize_ = 0, memorySize_ = 0;  // kilobytes
  INT16 frequency_ = 0;                 // 0 once a session, 1 every time, 2 never
  CDlgString folder_;
};

// ---- Manual Proxy Configuration ----

constexpr UINT kManualProxy = 123;
constexpr INT16 kExceptions = 1020;

// A row of the dialog: host edit and preference, port edit and preference.
struct ProxyRow {
  INT16 hostId;
  const char *hostPref;
  INT16 portId;
  const char *portPref;
};
// hosts_ and ports_ are indexed by the position of the row here, so both arrays follow this table
// in length and order. The fourth row's preferences lie under "network.hosts", unlike the others.
constexpr ProxyRow kProxyRows[] = {
    {1008, "network.proxy.http", 1009, "network.proxy.http_port"},
    {1010, "network.proxy.ssl", 1011, "network.proxy.ssl_port"},
    {1012, "network.proxy.ftp", 1013, "network.proxy.ftp_port"},
    {1014, "network.hosts.socks_server", 1015, "network.hosts.socks_serverport"},
    {1016, "network.proxy.gopher", 1017, "network.proxy.gopher_port"},
    {1018, "network.proxy.wais", 1019, "network.proxy.wais_port"},
};
constexpr int kProxyRowCount = sizeof kProxyRows / sizeof kProxyRows[0];
constexpr const char *kNoProxies = "network.proxy.no_proxies_on";

// Built on the stack for each click on View and filled from the store by its constructor, so a
// second opening shows what the first one's OK wrote, even though the page itself has not been
// applied.
class CManualProxyDialog : public CBaseDialog {
 public:
  // The page reads its host strings through `page`'s ReadCharPref.
  CManualProxyDialog(HINSTANCE module, CPrefPage &page) : CBaseDialog(module, kManualProxy) {
    for (int i = 0; i < kProxyRowCount; i++) {
      page.ReadCharPref(kProxyRows[i].hostPref, hosts_[i]);
      ports_[i] = readUIntPref(kProxyRows[i].portPref);
    }
    page.ReadCharPref(kNoProxies, exceptions_);
  }

  BOOL OnInitDialog() override {
    for (const ProxyRow &row : kProxyRows) {
      SendDlgItemMessage(window_, row.portId, EM_LIMITTEXT, kPortDigits, 0);
      // Host and port are locked separately: a row may have a fixed host and still take a new
      // port.
      disableIfLocked(row.hostPref, row.hostId);
      disableIfLocked(row.portPref, row.portId);
    }
    disableIfLocked(kNoProxies, kExceptions);
    return CBaseDialog::OnInitDialog();
  }
  BOOL DoDataExchange(BOOL save) override {
    for (int i = 0; i < kProxyRowCount; i++) {
      ExchangeText(kProxyRows[i].hostId, &hosts_[i], save);
      ExchangeUInt(kProxyRows[i].portId, &ports_[i], save);
    }
    ExchangeText(kExceptions, &exceptions_, save);
    return TRUE;
  }
  // The dialog's own OK writes, whatever the frame does later.
  void OnOK() override {
    // The base call comes first so that the edits have been taken into hosts_, ports_ and
    // exceptions_ before the loop stores them; the other way round, the values read at opening
    // would be written back.
    CBaseDialog::OnOK();
    for (int i = 0; i < kProxyRowCount; i++) {
      PREF_SetCharPref(kProxyRows[i].hostPref, hosts_[i]);
      PREF_SetIntPref(kProxyRows[i].portPref, ports_[i]);
    }
    PREF_SetCharPref(kNoProxies, exceptions_);
  }

 private:
  void disableIfLocked(const char *pref, INT16 id) {
    if (PREF_PrefIsLocked(pref)) EnableDlgItem(id, FALSE);
  }

  CDlgString hosts_[kProxyRowCount];
  UINT ports_[kProxyRowCount] = {};
  CDlgString exceptions_;
};

// ---- Proxies ----

constexpr INT16 kView = 1032, kReload = 1033, kAddress = 1008;
// Positions of the radio buttons. Manual and automatic are also the stored values; direct is
// position 0 on the page but is written as another number, see OnApply.
constexpr INT16 kDirect = 0, kManual = 1, kAutomatic = 2;
constexpr const char *kProxyType = "network.proxy.type", *kAutoConfig = "network.proxy.autoconfig_url";

class CProxiesPage : public CPrefPage {
 public:
  CProxiesPage() : CPrefPage(108, "veldrane:PREFERENCES_ADVANCED_PROXIES") {}

  void ReadPrefs() override {
    INT16 type = ReadIntPref(kProxyType);
    // Any stored type other than 1 or 2 shows as direct: 3, which OnApply writes, becomes 0 here,
    // and so does a value the page has no button for.
    mode_ = type == kManual || type == kAutomatic ? type : kDirect;
    ReadCharPref(kAutoConfig, address_);
  }
  BOOL DoDataExchange(BOOL save) override {
    ExchangeRadio(kFirstRadio, &mode_, save);
    ExchangeText(kAddress, &address_, save);
    // This must follow the radio exchange, because updateControls reads the mode back from the
    // buttons and not from mode_.
    if (!save) updateControls();
    return TRUE;
  }
  BOOL OnInitDialog() override {
    if (PREF_PrefIsLocked(kProxyType)) {
      DisableRadioGroup(kFirstRadio);
      EnableDlgItem(kView, FALSE);
      EnableDlgItem(kAddress, FALSE);
    }
    return CPrefPage::OnInitDialog();
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    if (clicked(code) && id == static_cast<UINT>(kView)) {
      // The dialog reads and writes the store itself, so the page takes nothing back from it and
      // its result is not looked at.
      CManualProxyDialog dialog(module_, *this);
      dialog.DoModal(GetParent(window_));
      return TRUE;
    }
    // Unlike View, a click on Reload goes on to the base class after its work. Its number, 1033,
    // lies outside the radio range 1000 to 1002 tested next.
    if (clicked(code) && id == static_cast<UINT>(kReload)) reload();
    if (clicked(code) && id >= static_cast<UINT>(kFirstRadio) && id <= static_cast<UINT>(kFirstRadio + 2))
      updateControls();
    return CPrefPage::OnCommand(id, control, code);
  }
  // Direct is stored as 3.
  BOOL OnApply() override {
    // Position 0 becomes 3, while 1 and 2 are stored as they are; ReadPrefs turns the 3 back into
    // position 0.
    PREF_SetIntPref(kProxyType, mode_ == kManual || mode_ == kAutomatic ? mode_ : 3);
    PREF_SetCharPref(kAutoConfig, address_);
    return TRUE;
  }
  void DeleteThis(UINT flags) override {
    address_.~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

 private:
  // The mode the buttons show decides what may be used; a locked type
  // leaves View and the address disabled.
  void updateControls() {
    INT16 chosen = kDirect;
    // Reads the buttons into a local, so a click changes which controls are enabled but leaves
    // mode_ alone until the page's data is exchanged.
    ExchangeRadio(kFirstRadio, &chosen, TRUE);
    BOOL open = !PREF_PrefIsLocked(kProxyType);
    EnableDlgItem(kView, open && chosen == kManual);
    EnableDlgItem(kAddress, open && chosen == kAutomatic);
    // Reload depends on the mode alone; the lock on the type does not disable it.
    EnableDlgItem(kReload, chosen == kAutomatic);
  }
  // The shell loads the configuration again when its address changes.
  void reload() {
    // Works on the stored address, not the one in the edit, so an address typed but not applied is
    // not loaded. The empty value in between is what makes the second write a change.
    CDlgString address;
    ReadCharPref(kAutoConfig, address);
    PREF_SetCharPref(kAutoConfig, "");
    PREF_SetCharPref(kAutoConfig, address);
  }

  INT16 mode_ = kDirect;
  CDlgString address_;
};

}  // namespace

CPrefPage *NewAdvancedPage() { return new CAdvancedPage(); }
CPrefPage *NewCachePage() { return new CCachePage(); }
CPrefPage *NewProxiesPage() { return new CProxiesPage(); }
