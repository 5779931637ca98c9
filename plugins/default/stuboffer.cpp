// stuboffer.cpp: what the default plug-in offers: the record of types
// offered in the shell INI file, the dialog in its three layouts, the
// plug-in page, the finder command and the note page written into the
// finder's window.
#include "stubplay.h"

#include <cctype>
#include <cstring>

#include "win16/dialog.h"
#include "win16/msgbox.h"
#include "win16/profile.h"
#include "win16/resource.h"
#include "win16/wsprintf.h"

namespace {

// WIN.INI's entry naming the shell's INI file, and what that file records.
constexpr char kShellSection[] = "corvane";
constexpr char kShellIniKey[] = "ini";
constexpr char kShellIniDefault[] = "c:\\corvane\\corvane.ini";
constexpr INT16 kPathSize = 260;
constexpr char kOfferedSection[] = "Default Plugin";
constexpr char kIniError[] = "Error adding MIME type value to INI file";
constexpr char kIniErrorCaption[] = "Default Plugin";

// The finder: its page on the maker's server (WIN.INI's [corvane]
// "finderhost" names another host) and the window the page opens in.
constexpr char kFinderHostKey[] = "finderhost";
constexpr char kFinderHostDefault[] = "home.corvane.example";
constexpr char kFinderPath[] = "/products/quorvel/plugins/keepwise_plug-in_finder.html";
constexpr char kFinderCommand[] =
    "javascript:window.open(\"%s?mimetype=%s&extension=%s\",\"keepwise_plugin_finder\", "
    "\"toolbar=no,location=no,directories=no,status=yes,menubar=no,scrollbars=no,resizable=no,width=300,"
    "height=100\");";
constexpr char kFinderWindow[] = "keepwise_plugin_finder";
// The note page: string 314, or WIN.INI's [corvane] "findernote".
constexpr char kFinderNoteKey[] = "findernote";
constexpr char kNoteType[] = "text/html";
constexpr char kNoteTarget[] = "asd_plugin_finder";
constexpr INT16 kStringSize = 256;

std::string loadString(HINSTANCE module, UINT id) {
  char text[kStringSize] = "";
  LoadString(module, id, text, sizeof text);
  return text;
}

bool hasNoPluginPage(const NullPluginInstance *d) { return d->pluginPage == nullptr && d->pluginURL == nullptr; }

bool canUseFinder(const NullPluginInstance *d) {
  return d->online && d->javaAvailable && d->javascriptEnabled && d->autoInstallEnabled && hasNoPluginPage(d);
}

// A host name of letters, digits, dots and hyphens, with a port or not.
bool plainHost(const char *host) {
  const char *colon = std::strchr(host, ':');
  const size_t nameLength = colon != nullptr ? static_cast<size_t>(colon - host) : std::strlen(host);
  if (nameLength == 0) return false;
  for (size_t i = 0; i < nameLength; ++i)
    if (!std::isalnum(static_cast<unsigned char>(host[i])) && host[i] != '.' && host[i] != '-') return false;
  if (colon == nullptr) return true;
  const size_t digits = std::strlen(colon + 1);
  if (digits == 0 || digits > 5) return false;
  for (const char *p = colon + 1; *p != '\0'; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// ---- The dialog -------------------------------------------------------

// Moves a control up by `by` pixels in the dialog.
void moveUp(HWND dialog, INT16 id, int by) {
  HWND control = GetDlgItem(dialog, id);
  RECT r;
  GetWindowRect(control, &r);
  POINT p{r.left, r.top};
  ScreenToClient(dialog, &p);
  SetWindowPos(control, 0, p.x, static_cast<INT16>(p.y - by), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The layout without the note: the dialog loses the note's height and the
// question and the buttons move up by as much.
void dropNote(HWND dialog) {
  HWND note = GetDlgItem(dialog, kCtlNote);
  RECT noteRect, dialogRect;
  GetWindowRect(note, &noteRect);
  GetWindowRect(dialog, &dialogRect);
  const int height = noteRect.bottom - noteRect.top;
  ShowWindow(note, SW_HIDE);
  SetWindowPos(dialog, 0, 0, 0, static_cast<INT16>(dialogRect.right - dialogRect.left),
               static_cast<INT16>(dialogRect.bottom - dialogRect.top - height), SWP_NOMOVE | SWP_NOZORDER);
  for (INT16 id : {kCtlWhatToDo, kCtlGet, kCtlCancel}) moveUp(dialog, id, height);
}

void initGetPluginDialog(HWND dialog, const NullPluginInstance *d) {
  if (d == nullptr) return;
  const HINSTANCE m = d->module;
  SetWindowText(dialog, loadString(m, kStrCaption).c_str());
  SetDlgItemText(dialog, kCtlRequires, loadString(m, kStrRequires).c_str());
  SetDlgItemText(dialog, kCtlType, d->mimeType);
  SetDlgItemText(dialog, kCtlCanRetrieve, loadString(m, kStrCanRetrieve).c_str());
  SetDlgItemText(dialog, kCtlPage, d->pluginPage != nullptr ? d->pluginPage : loadString(m, kStrFinderName).c_str());
  SetDlgItemText(dialog, kCtlWhatToDo, loadString(m, kStrWhatToDo).c_str());
  SetDlgItemText(dialog, kCtlNote, "");
  if (!d->online) {
    EnableWindow(GetDlgItem(dialog, kCtlGet), FALSE);
    SetDlgItemText(dialog, kCtlNote, loadString(m, kStrOffline).c_str());
    SetDlgItemText(dialog, kCtlWhatToDo, "");
  } else if (d->javascriptEnabled && d->autoInstallEnabled) {
    dropNote(dialog);
  } else {
    SetDlgItemText(dialog, kCtlNote, loadString(m, kStrKeepwiseNote).c_str());
  }
}

BOOL getPluginDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: initGetPluginDialog(dialog, reinterpret_cast<const NullPluginInstance *>(lParam)); return TRUE;
    case WM_COMMAND:
      if (wParam == static_cast<WPARAM>(kCtlGet)) EndDialog(dialog, kCtlGet);
      else if (wParam == IDCANCEL || wParam == static_cast<WPARAM>(kCtlCancel)) EndDialog(dialog, IDCANCEL);
      else return FALSE;
      return TRUE;
    default: return FALSE;
  }
}

// ---- The links --------------------------------------------------------

// The plug-in URL as given, else the plug-in page (or the finder page)
// asked about the type; null when memory runs out.
void buildPluginPageURL(NullPluginInstance *d) {
  stub_Free(d->pageURL);
  d->pageURL = nullptr;
  if (d->pluginURL != nullptr) {
    d->pageURL = stub_CopyText(d->pluginURL);
    return;
  }
  const std::string finder = stub_FinderPage();
  const char *page = d->pluginPage != nullptr ? d->pluginPage : finder.c_str();
  const size_t pageLength = std::strlen(page), typeLength = std::strlen(d->mimeType);
  auto *url = static_cast<char *>(stub_Alloc(pageLength + 1 + typeLength + 1));
  if (url == nullptr) return;
  std::memcpy(url, page, pageLength);
  url[pageLength] = '?';
  std::memcpy(url + pageLength + 1, d->mimeType, typeLength + 1);
  d->pageURL = url;
}

void openPluginPage(NullPluginInstance *d) {
  buildPluginPageURL(d);
  if (d->pageURL != nullptr) QXH_GetURL(d->instance, d->pageURL, d->pluginURL != nullptr ? "_current" : "_blank");
}

// The finder in a small window of its own: the type and the extension go
// into the command percent-encoded, so that nothing of the page's can end
// the script's strings.  The command is cut as wsprintf cuts.
void openPluginFinder(NullPluginInstance *d) {
  const std::string type = stub_PercentEncoded(d->mimeType, true);
  const std::string extension = stub_PercentEncoded(d->extension != nullptr ? d->extension : "", false);
  char command[W16_WSPRINTF_MAX];
  wsprintf(command, kFinderCommand, stub_FinderPage().c_str(), type.c_str(), extension.c_str());
  QXH_GetURL(d->instance, command, kFinderWindow);
}

}  // namespace

std::string stub_PercentEncoded(const char *text, bool keepSlash) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char *p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (keepSlash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string stub_FinderPage() {
  char host[kPathSize] = "";
  GetProfileString(kShellSection, kFinderHostKey, "", host, sizeof host);
  return std::string("http://") + (plainHost(host) ? host : kFinderHostDefault) + kFinderPath;
}

bool stub_RecordMimeTypeOffered(const char *mimeType) {
  // A null key would name the whole section: no type, nothing recorded.
  if (mimeType == nullptr) return false;
  char path[kPathSize];
  GetProfileString(kShellSection, kShellIniKey, kShellIniDefault, path, sizeof path);
  char value[2];
  GetPrivateProfileString(kOfferedSection, mimeType, "", value, sizeof value, path);
  if (value[0] != '\0') return false;
  if (!WritePrivateProfileString(kOfferedSection, mimeType, "1", path)) MessageBox(0, kIniError, kIniErrorCaption, MB_OK);
  return true;
}

void stub_ShowGetPluginDialog(NullPluginInstance *d) {
  if (d->mimeType == nullptr) return;
  uint16_t offline = 0;
  QXH_GetValue(d->instance, QXHVisOfflineBool, &offline);
  QXH_GetValue(d->instance, QXHVjavascriptEnabledBool, &d->javascriptEnabled);
  QXH_GetValue(d->instance, QXHVasdEnabledBool, &d->autoInstallEnabled);
  d->online = offline ? 0 : 1;
  if (d->online && d->javascriptEnabled && d->autoInstallEnabled && hasNoPluginPage(d))
    d->javaAvailable = QXH_GetJavaEnv() != nullptr ? 1 : 0;
  const INT16 result = DialogBoxParam(d->module, MAKEINTRESOURCE(kStubDialog), d->child, getPluginDialogProc,
                                      reinterpret_cast<LPARAM>(d));
  if (result != kCtlGet) return;
  if (canUseFinder(d)) openPluginFinder(d);
  else openPluginPage(d);
}

void stub_WriteFinderNotePage(QXP *instance) {
  char text[kStringSize] = "";
  GetProfileString(kShellSection, kFinderNoteKey, "", text, sizeof text);
  if (text[0] == '\0') LoadString(stub_Module(), kStrFinderNote, text, sizeof text);
  QXStream *stream = nullptr;
  if (QXH_NewStream(instance, kNoteType, kNoteTarget, &stream) != QXERR_NO_ERROR || stream == nullptr) return;
  QXH_Write(instance, stream, static_cast<int32_t>(std::strlen(text)), text);
  QXH_DestroyStream(instance, stream, QXRES_DONE);
}
