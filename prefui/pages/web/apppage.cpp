// apppage.cpp: the Applications page, its Edit Type and New Type dialogs,
// and the registration-database keys of file types and protocols they
// read and write.
#include "apppage.h"

#include "pagebrowse.h"
#include "pagefont.h"

#include "dlgbase/shellprefs.h"
#include "win16/ansi.h"
#include "win16/commdlg.h"
#include "win16/controls.h"
#include "win16/dialog.h"
#include "win16/gdidraw.h"
#include "win16/gdifont.h"
#include "win16/icon.h"
#include "win16/input.h"
#include "win16/module.h"
#include "win16/msgbox.h"
#include "win16/paint.h"
#include "win16/regdb.h"
#include "win16/resource.h"

#include <cstring>
#include <initializer_list>

namespace {

// ---- The registration database ----

// The value of `path` under HKEY_CLASSES_ROOT, read into at most `size`
// bytes; empty when the key is missing.
CDlgString regValue(const CDlgString &path, INT16 size) {
  CDlgString value;
  // The buffer is made `size` bytes long before the query; without one the answer is an empty
  // string, the same as for a missing key.
  char *buffer = value.GetBufferSetLength(size);
  if (buffer == nullptr) return value;
  // Goes in as the room in the buffer and comes back as the length of the value with its
  // terminator. For "text" it returns 5, so the zero lands on buffer[4]; a failed query sets it to
  // 0 and the zero lands on buffer[0].
  LONG got = size;
  if (RegQueryValue(HKEY_CLASSES_ROOT, path, buffer, &got) != ERROR_SUCCESS) got = 0;
  buffer[got > 0 ? got - 1 : 0] = '\0';
  // A new string is built from the buffer because `value` still has the full length asked for; the
  // copy ends at the terminator.
  return CDlgString(buffer);
}

// The file-type name an extension is registered under.
CDlgString GetExtensionFileType(const char *extension) { return regValue(CDlgString(".") + extension, 80); }

// False for a key that is missing as well as for one whose value is empty. The description is
// overwritten in both cases, so callers must supply their own text after a false.
bool ReadClassDescription(const char *type, CDlgString *description) {
  *description = regValue(CDlgString(type), 128);
  return description->Length() > 0;
}

// Only a type that has a key gets a description.
void WriteClassDescription(const char *type, const char *description) {
  HKEY key = 0;
  // RegOpenKey does not create a key, which keeps this from registering a type that did not exist.
  // WriteOpenCommand creates its key, so a caller that wants both written must call that one
  // first.
  if (RegOpenKey(HKEY_CLASSES_ROOT, type, &key) != ERROR_SUCCESS) return;
  RegSetValue(key, nullptr, REG_SZ, description, 0);
  RegCloseKey(key);
}

void WriteOpenCommand(const char *type, const char *command) {
  HKEY key = 0;
  // Creates each missing key on the path, the type's own included, and then sets the default value
  // of "command".
  if (RegCreateKey(HKEY_CLASSES_ROOT, CDlgString(type) + "\\shell\\open\\command", &key) != ERROR_SUCCESS) return;
  RegSetValue(key, nullptr, REG_SZ, command, 0);
  RegCloseKey(key);
}

CDlgString ReadOpenCommand(const char *type) {
  HKEY key = 0;
  if (RegOpenKey(HKEY_CLASSES_ROOT, CDlgString(type) + "\\shell\\open", &key) != ERROR_SUCCESS) return CDlgString();
  CDlgString command;
  // The limit is the size of the handler record's command field, so a command from the database is
  // never longer than one the shell can hand over.
  if (char *buffer = command.GetBufferSetLength(sizeof(FileTypeHandler::command))) {
    LONG got = sizeof(FileTypeHandler::command);
    if (RegQueryValue(key, "command", buffer, &got) != ERROR_SUCCESS) got = 0;
    buffer[got > 0 ? got - 1 : 0] = '\0';
    command = CDlgString(buffer);
  }
  RegCloseKey(key);
  return command;
}

// An icon of a module; what names no module of ours (ExtractIcon's 1 for a
// file that is not one) is no icon.
HICON moduleIcon(HINSTANCE instance, const char *file, UINT index) {
  HICON icon = ExtractIcon(instance, file, index);
  return icon > 1 ? icon : 0;
}

// The icon "DefaultIcon" names, "path,index" (index 0 without a comma).
HICON LoadTypeIcon(HINSTANCE instance, const char *type) {
  // With "C:\APP\VIEW.EXE,3" the text is cut at the first comma to the path, and the index is 3.
  // Reading stops at the first character that is no digit, so ",-5" gives index 0. The caller owns
  // the icon returned and must free it.
  CDlgString value = regValue(CDlgString(type) + "\\DefaultIcon", 260);
  if (value.Length() == 0) return 0;
  INT16 comma = value.Find(',');
  UINT index = 0;
  if (comma >= 0) {
    for (const char *p = value.Text() + comma + 1; *p >= '0' && *p <= '9'; ++p) index = index * 10 + static_cast<UINT>(*p - '0');
    value = value.Left(comma);
  }
  return moduleIcon(instance, value, index);
}

// The open dialog over programs, the chosen one put in a dialog's edit.
constexpr UINT kProgramsFilter = 138;
constexpr DWORD kBrowseFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON;

void BrowseForProgram(HINSTANCE module, HWND dialog, INT16 edit) {
  CDlgString program;
  // When no program was chosen, the edit keeps what it had.
  if (PageBrowseForFile(module, dialog, kProgramsFilter, nullptr, kBrowseFlags, &program)) SetDlgItemText(dialog, edit, program);
}

// ---- Commands and their programs ----

// The program of a command line: a quoted first word without its quotes,
// else the text up to the first blank; "%1" is no program.
CDlgString programOf(const char *command) {
  // `"C:\MY APPS\V.EXE" %1` gives C:\MY APPS\V.EXE, and `NOTEPAD.EXE %1` gives NOTEPAD.EXE. With
  // no closing quote or no blank, `end` stays null and the rest of the line is the program. A null
  // command gives an empty string.
  if (command == nullptr) return CDlgString();
  const char *start = command, *end = nullptr;
  if (*start == '"') {
    ++start;
    end = std::strchr(start, '"');
  } else {
    end = std::strchr(start, ' ');
  }
  CDlgString program(start);
  if (end != nullptr) program = program.Left(static_cast<INT16>(end - start));
  if (std::strcmp(program, "%1") == 0) program.Empty();
  return program;
}

// A program's file name without folder or extension, upper-cased.
CDlgString programName(const CDlgString &program) {
  const char *text = program.Text() != nullptr ? program.Text() : "";
  const char *base = text;
  // AnsiNext steps over whole characters, so the second byte of a double-byte character that
  // equals a backslash is not taken for a separator. C:\APPS\WRITE.EXE leaves base at WRITE.EXE
  // and the result is WRITE.
  for (const char *p = text; *p != '\0'; p = AnsiNext(p))
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  CDlgString name(base);
  // Only the last dot counts: A.B.EXE becomes A.B, and a name without a dot is kept whole.
  INT16 dot = name.ReverseFind('.');
  if (dot >= 0) name = name.Left(dot);
  name.MakeUpper();
  return name;
}

// The extensions joined by single blanks, upper-cased.
CDlgString joinedExtensions(const FileTypeInfo *type) {
  CDlgString joined;
  for (WORD i = 0; i < type->extensionCount; i++) {
    // The blank goes before every entry but the first, so "htm" and "html" give "HTM HTML". A null
    // entry adds no text but still has its blank.
    if (i > 0) joined += ' ';
    if (type->extensions[i] != nullptr) joined += type->extensions[i];
  }
  joined.MakeUpper();
  return joined;
}

// The MIME text shown: none for the shell's unknown content types.
CDlgString shownMimeType(const FileTypeInfo *type) {
  static const char kUnknown[] = "application/x-unknown-content-type-";
  const char *mime = type->mimeType != nullptr ? type->mimeType : "";
  // The comparison leaves out the terminator of kUnknown, so any type that begins with this prefix
  // is shown as empty, whatever follows it.
  return std::strncmp(mime, kUnknown, sizeof kUnknown - 1) == 0 ? CDlgString() : CDlgString(mime);
}

// These three codes share the application button and the display of the command's program. On
// saving, the Edit Type dialog keeps 200 apart from the other two.
bool isApplicationCode(WORD code) { return code == 200 || code == 600 || code == 700; }

// Copies at most size - 1 bytes and always ends the text; a null source gives an empty string.
// `size` must be at least 1, or the subtraction wraps round.
void lstrcpyn(char *to, const char *from, size_t size) {
  size_t n = from != nullptr ? strnlen(from, size - 1) : 0;
  if (n > 0) std::memcpy(to, from, n);
  to[n] = '\0';
}

LPARAM textParam(const char *text) { return static_cast<LPARAM>(reinterpret_cast<uintptr_t>(text != nullptr ? text : "")); }

// The handling codes and their radio buttons (-1 none).
constexpr INT16 kBrowserButton = 0, kSaveButton = 1, kApplicationButton = 2;

// Any other code, such as 400 for a plug-in or the 0 of a fresh dialog, gives -1 and no button is
// chosen.
INT16 buttonOf(WORD code) {
  if (code == 50) return kBrowserButton;
  if (code == 300) return kSaveButton;
  return isApplicationCode(code) ? kApplicationButton : -1;
}

// ---- Edit Type ----

constexpr INT16 kTypeIcon = 316, kDescriptionText = 1052, kExtensionsText = 309, kMimeEdit = 1008,
                kFirstHandler = 1000, kSaveHandler = 1001, kApplicationHandler = 1002, kApplicationEdit = 1009,
                kBrowse = 1032, kAsk = 1024;
constexpr UINT kEditTypeTemplate = 128, kNewTypeTemplate = 129;

// Its public members are both input and result: editType fills them before DoModal and reads them
// after IDOK. The dialog itself writes neither the database nor the shell's types.
class CEditTypeDialog : public CBaseDialog {
 public:
  explicit CEditTypeDialog(HINSTANCE module) : CBaseDialog(module, kEditTypeTemplate) {}

  BOOL OnInitDialog() override {
    SetDlgItemText(window_, kDescriptionText, description);
    SetDlgItemText(window_, kExtensionsText, extensions);
    // The icon is borrowed from the page, which goes on owning it; the dialog must not free it.
    SendDlgItemMessage(window_, kTypeIcon, STM_SETICON, icon, 0);
    // Only these types get the first handler button enabled. The loop never disables it, so for
    // other types the button keeps the state it has without this code.
    static const char *const kShownInside[] = {"text/html", "text/plain", "image/gif", "image/jpeg", "image/x-xbitmap"};
    for (const char *inside : kShownInside)
      if (std::strcmp(mime, inside) == 0) EnableDlgItem(kFirstHandler, TRUE);
    // A protocol has only an open command to edit, so the MIME type, saving to disk and the
    // question before opening are shut off.
    if (protocol != 0)
      for (INT16 id : {kMimeEdit, kSaveHandler, kAsk}) EnableDlgItem(id, FALSE);
    return CBaseDialog::OnInitDialog();
  }
  BOOL DoDataExchange(BOOL save) override {
    // On loading, the button follows from the code; on saving, the exchange replaces it with the
    // button chosen, and the branches below turn that back into a code.
    INT16 button = buttonOf(code);
    ExchangeRadio(kFirstHandler, &button, save);
    ExchangeText(kMimeEdit, &mime, save);
    ExchangeText(kApplicationEdit, &application, save);
    ExchangeCheck(kAsk, &ask, save);
    if (!save) {
      EnableDlgItem(kBrowse, button == kApplicationButton);
    } else if (button == kBrowserButton) {
      code = 50;
    } else if (button == kSaveButton) {
      code = 300;
    } else if (button == kApplicationButton && code != 200) {
      code = 600;
    }
    return TRUE;
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    if (code == BN_CLICKED && id == static_cast<UINT>(kBrowse)) return BrowseForProgram(module_, window_, kApplicationEdit), TRUE;
    if (code == BN_CLICKED && id >= static_cast<UINT>(kFirstHandler) && id <= static_cast<UINT>(kApplicationHandler)) {
      // Browse can be used only while the application button is chosen; each click on one of the
      // three buttons, 1000 to 1002, sets it anew.
      EnableDlgItem(kBrowse, IsDlgItemChecked(kApplicationHandler));
      return TRUE;
    }
    return CBaseDialog::OnCommand(id, control, code);
  }

  HICON icon = 0;
  CDlgString description, extensions, mime;
  WORD code = 0;
  // Stays 1 when the shell does not answer with a handler for the type, so the box then starts
  // checked.
  INT16 ask = 1;
  CDlgString application;
  INT16 protocol = 0;
};

// ---- New Type ----

constexpr INT16 kNewDescription = 1008, kNewExtension = 1009, kNewMime = 1010, kNewApplication = 1011;
constexpr UINT kNoExtension = 131, kFileTypes = 132, kNoMime = 134, kNoApplication = 135;

// "..txt" becomes "txt" and a text of dots alone becomes empty; dots further in, as in "tar.gz",
// stay.
CDlgString withoutLeadingDots(const CDlgString &text) {
  INT16 dots = 0;
  while (dots < text.Length() && text.GetAt(dots) == '.') dots++;
  return text.Mid(dots);
}

// Collects the four texts of a new type and checks them; newType passes them to the shell after
// IDOK.
class CNewTypeDialog : public CBaseDialog {
 public:
  explicit CNewTypeDialog(HINSTANCE module) : CBaseDialog(module, kNewTypeTemplate) {}

  BOOL DoDataExchange(BOOL save) override {
    ExchangeText(kNewDescription, &description, save);
    ExchangeText(kNewExtension, &extension, save);
    ExchangeText(kNewMime, &mime, save);
    ExchangeText(kNewApplication, &application, save);
    if (!save) return TRUE;
    // The dots are dropped before the length is tested, so "." counts as no extension, and the
    // edit shows the text that will be used. The first missing field in the order extension, MIME
    // type, application is reported. An empty description is allowed, as newType makes one.
    extension = withoutLeadingDots(extension);
    SetDlgItemText(window_, kNewExtension, extension);
    if (extension.Length() == 0) return refuse(kNoExtension, kNewExtension);
    if (mime.Length() == 0) return refuse(kNoMime, kNewMime);
    if (application.Length() == 0) return refuse(kNoApplication, kNewApplication);
    return TRUE;
  }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    if (code == BN_CLICKED && id == static_cast<UINT>(kBrowse)) return BrowseForProgram(module_, window_, kNewApplication), TRUE;
    // The look-up runs when the focus leaves the extension's edit, when the extension has been
    // typed in full.
    if (code == EN_KILLFOCUS && id == static_cast<UINT>(kNewExtension)) {
      extensionLeft();
      return TRUE;
    }
    return CBaseDialog::OnCommand(id, control, code);
  }

  CDlgString description, extension, mime, application;

 private:
  BOOL refuse(UINT textId, INT16 focus) {
    CDlgString text, caption;
    text.LoadString(module_, textId);
    caption.LoadString(module_, kFileTypes);
    MessageBox(window_, text, caption, MB_ICONHAND | MB_OK);
    // The focus is set after the box has closed, so that it ends on the field to be filled in.
    SetFocus(GetDlgItem(window_, focus));
    return FALSE;
  }
  // A registered extension brings its type's command and description.
  void extensionLeft() {
    CDlgString typed;
    typed.GetWindowText(GetDlgItem(window_, kNewExtension));
    CDlgString bare = withoutLeadingDots(typed);
    // The edit is written only when dots were dropped.
    if (bare.Length() != typed.Length()) SetDlgItemText(window_, kNewExtension, bare);
    if (bare.Length() == 0) return;
    CDlgString type = GetExtensionFileType(bare);
    if (type.Length() == 0) return;
    // The application's edit is replaced even by an empty command, while the description below is
    // filled in only if the user has left it blank.
    SetDlgItemText(window_, kNewApplication, ReadOpenCommand(type));
    CDlgString described, current;
    current.GetWindowText(GetDlgItem(window_, kNewDescription));
    if (current.Length() == 0 && ReadClassDescription(type, &described))
      SetDlgItemText(window_, kNewDescription, described);
  }
};

// ---- The page ----

constexpr INT16 kList = 1048, kNewType = 1032, kEdit = 1033, kRemove = 1034, kMimeText = 1254, kHandlerText = 1256,
                kHandlerIcon = 317;
// Strings and icons are numbered separately in a module, so kInternal and kServerIcon can both be
// 129.
constexpr UINT kTelnetName = 127, kTn3270Name = 128, kInternal = 129, kPlugin = 130, kRemoveQuestion = 133,
               kFileWord = 136, kSaveToDisk = 139, kServerIcon = 129;

// Each list entry carries a FileTypeInfo pointer as its item data, either one of the shell's or
// one of the two protocol records held here. A shellType of 0 marks the protocols, whose commands
// go to the registration database; the other types are read and changed through browser_.
class CApplicationsPage : public CPrefPage {
 public:
  CApplicationsPage() : CPrefPage(126, "veldrane:PREFERENCES_VELDRO_APPLICATIONS") {}

  HRESULT SetObjects(ULONG count, IUnknown **objects) override {
    HRESULT r = CPrefPage::SetObjects(count, objects);
    if (FAILED(r)) return r;
    // Only the first object is asked, and only while no interface is held, so a repeated call does
    // not take a second reference. The reference is given back when the count is 0, or in
    // DeleteThis.
    if (count > 0 && browser_ == nullptr && objects != nullptr && objects[0] != nullptr) {
      if (objects[0]->QueryInterface(IID_IBrowserPrefs, reinterpret_cast<void **>(&browser_)) != S_OK) browser_ = nullptr;
    } else if (count == 0 && browser_ != nullptr) {
      browser_->Release();
      browser_ = nullptr;
    }
    return r;
  }
  BOOL OnInitDialog() override {
    measureList();
    if (browser_ != nullptr) addShellTypes();
    // The protocols are added with or without a shell object, because their data comes from the
    // registration database.
    addProtocol(&telnet_, "telnet", &telnetDescription_, kTelnetName);
    addProtocol(&tn3270_, "tn3270", &tn3270Description_, kTn3270Name);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the details must be shown by a call of their own,
    // here and wherever else the page moves the selection.
    list(LB_SETCURSEL, 0);
    showDetails();
    return CPrefPage::OnInitDialog();
  }
  // Neither the exchange nor OnApply has work to do: new, edited and removed types take effect as
  // soon as their dialog or question is answered, so cancelling the frame does not undo them.
  BOOL DoDataExchange(BOOL) override { return TRUE; }
  BOOL OnApply() override { return TRUE; }
  BOOL OnCommand(UINT id, HWND control, UINT code) override {
    if (id == static_cast<UINT>(kList) && code == LBN_SELCHANGE) return showDetails(), TRUE;
    if (code == BN_CLICKED && id == static_cast<UINT>(kNewType)) return newType(), TRUE;
    if (code == BN_CLICKED && id == static_cast<UINT>(kEdit)) return editType(), TRUE;
    if (code == BN_CLICKED && id == static_cast<UINT>(kRemove)) return removeType(), TRUE;
    return CPrefPage::OnCommand(id, control, code);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DRAWITEM) {
      // The message carries the record's address in 32 bits; going through DWORD first keeps a set
      // top bit from being extended into a wider pointer.
      const auto *record = reinterpret_cast<const DRAWITEMSTRUCT *>(static_cast<uintptr_t>(static_cast<DWORD>(lParam)));
      if (record->CtlID == static_cast<UINT>(kList)) return drawEntry(record), TRUE;
    }
    // Frees both icons while the window still exists and sets the members to 0, so a later showing
    // does not free them again.
    if (message == WM_DESTROY) setIcons(0, 0);
    return CPrefPage::WindowProc(message, wParam, lParam);
  }
  // Gives back the shell's interface and destroys the two strings by hand before the base ends the
  // object. The list's protocol entries point into these strings, so nothing may draw or read them
  // after this.
  void DeleteThis(UINT flags) override {
    if (browser_ != nullptr) browser_->Release();
    browser_ = nullptr;
    telnetDescription_.~CDlgString();
    tn3270Description_.~CDlgString();
    CPrefPage::DeleteThis(flags);
  }

 private:
  LRESULT list(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendDlgItemMessage(window_, kList, message, wParam, lParam);
  }
  INT16 selection() const { return static_cast<INT16>(list(LB_GETCURSEL)); }
  // Null when nothing is selected or the entry has no data; the callers return on null.
  FileTypeInfo *selected() const {
    INT16 sel = selection();
    if (sel < 0) return nullptr;
    LRESULT data = list(LB_GETITEMDATA, static_cast<WPARAM>(sel));
    return data == LB_ERR ? nullptr : reinterpret_cast<FileTypeInfo *>(static_cast<uintptr_t>(static_cast<DWORD>(data)));
  }
  CDlgString loaded(UINT id) const {
    CDlgString text;
    text.LoadString(module_, id);
    return text;
  }

  // Rows three pixels taller than the list font.
  void measureList() {
    TEXTMETRIC tm = PageControlFontMetrics(GetDlgItem(window_, kList));
    // The list draws its own rows, so their height is set here: a font 13 pixels high gives rows
    // of 16. drawEntry puts the text one pixel below the top of the row.
    list(LB_SETITEMHEIGHT, 0, MAKELONG(tm.tmHeight + 3, 0));
  }
  INT16 addEntry(FileTypeInfo *type) {
    auto index = static_cast<INT16>(list(LB_ADDSTRING, 0, textParam(type->description)));
    // The data is set at the index the list answers, since the list decides where the entry goes.
    // Only the pointer is kept, so the record must live as long as its entry. A negative index
    // means that nothing was added.
    if (index >= 0) list(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(reinterpret_cast<uintptr_t>(type)));
    return index;
  }
  void addShellTypes() {
    IFileTypeEnum *types = nullptr;
    if (browser_->EnumFileTypes(&types) != 0 || types == nullptr) return;
    // `type` is reset to null before each call, so an answer of success without a record ends the
    // loop too.
    for (FileTypeInfo *type = nullptr; types->Next(&type) == 0 && type != nullptr; type = nullptr) addEntry(type);
    types->Release();
  }
  void addProtocol(FileTypeInfo *record, const char *name, CDlgString *description, UINT fallback) {
    // Zeroing sets shellType and extensionCount to 0, which is how showDetails and editType
    // recognise a protocol. The record is built anew each time the dialog is set up.
    std::memset(record, 0, sizeof *record);
    if (!ReadClassDescription(name, description)) description->LoadString(module_, fallback);
    // For a protocol, mimeType holds the name of its key, such as "telnet", and is used for the
    // database and not shown as a MIME type. The description points into the page's string, which
    // must not change while the entry is in the list.
    record->mimeType = const_cast<char *>(name);
    record->description = const_cast<char *>(description->Text());
    addEntry(record);
  }

  // The handler's text and icon for a handling code and command; whether
  // a plug-in handles the type.
  bool describeHandler(const FileTypeHandler &handler, CDlgString *text, HICON *icon) {
    switch (handler.code) {
      case 50: {
        *text = loaded(kInternal);
        char program[260];
        // A module handle of 0 names the running program, so types handled internally show the
        // first icon of that program.
        if (GetModuleFileName(0, program, sizeof program) > 0) *icon = moduleIcon(module_, program, 0);
        return false;
      }
      case 300: *text = loaded(kSaveToDisk); return false;
      // True makes showDetails disable Edit and Remove, as the handler is a plug-in.
      case 400: *text = loaded(kPlugin); return true;
      default:
        if (isApplicationCode(handler.code)) describeProgram(handler.command, text, icon);
        return false;
    }
  }
  void describeProgram(const char *command, CDlgString *text, HICON *icon) {
    CDlgString program = programOf(command);
    // An empty command or one of "%1" alone leaves the text and icon as the caller set them, empty
    // and 0.
    if (program.Length() == 0) return;
    *text = programName(program);
    *icon = moduleIcon(module_, program, 0);
  }
  void showDetails() {
    FileTypeInfo *type = selected();
    if (type == nullptr) return;
    CDlgString mime, handlerText;
    HICON typeIcon = 0, handlerIcon = 0;
    bool plugin = false;
    if (type->shellType != 0) {
      mime = shownMimeType(type);
      FileTypeHandler handler{};
      if (browser_ != nullptr && browser_->GetFileTypeHandler(type, &handler) == 0) {
        // The command is a fixed array filled by the shell, so it is ended here before being read
        // as a string.
        handler.command[sizeof handler.command - 1] = '\0';
        plugin = describeHandler(handler, &handlerText, &handlerIcon);
      }
    } else {
      typeIcon = LoadTypeIcon(module_, type->mimeType);
      describeProgram(ReadOpenCommand(type->mimeType), &handlerText, &handlerIcon);
    }
    // Only the first extension decides the icon. One found earlier is freed before it is replaced.
    // An extension without a registered type gets kServerIcon, while a registered type without a
    // DefaultIcon gets none.
    if (type->extensionCount > 0 && type->extensions != nullptr) {
      CDlgString fileType = GetExtensionFileType(type->extensions[0] != nullptr ? type->extensions[0] : "");
      if (typeIcon != 0) DestroyIcon(typeIcon);
      typeIcon = fileType.Length() > 0 ? LoadTypeIcon(module_, fileType) : LoadIcon(module_, MAKEINTRESOURCE(kServerIcon));
    }
    SetDlgItemText(window_, kMimeText, mime);
    SetDlgItemText(window_, kExtensionsText, joinedExtensions(type));
    SetDlgItemText(window_, kHandlerText, handlerText);
    // Both icons pass to the page here, so showDetails must not free them afterwards.
    setIcons(typeIcon, handlerIcon);
    EnableDlgItem(kEdit, !plugin);
    EnableDlgItem(kRemove, !plugin);
  }
  // The statics show the page's icons; the ones they showed are freed.
  void setIcons(HICON type, HICON handler) {
    // The statics are given the new icons before the old ones are destroyed, so they never hold a
    // handle that has been freed.
    SendDlgItemMessage(window_, kTypeIcon, STM_SETICON, type, 0);
    SendDlgItemMessage(window_, kHandlerIcon, STM_SETICON, handler, 0);
    if (typeIcon_ != 0) DestroyIcon(typeIcon_);
    if (handlerIcon_ != 0) DestroyIcon(handlerIcon_);
    typeIcon_ = type;
    handlerIcon_ = handler;
  }

  void editType() {
    FileTypeInfo *type = selected();
    if (type == nullptr) return;
    CEditTypeDialog dialog(module_);
    if (type->shellType != 0) {
      if (browser_ != nullptr) {
        FileTypeHandler handler{};
        if (browser_->GetFileTypeHandler(type, &handler) == 0) {
          handler.command[sizeof handler.command - 1] = '\0';
          dialog.code = handler.code;
          dialog.application = handler.command;
          dialog.ask = static_cast<INT16>(handler.askBeforeOpening);
        }
      }
      dialog.mime = shownMimeType(type);
    } else {
      dialog.protocol = 1;
      // 600 selects the application button, the only kind of handler a protocol has.
      dialog.code = 600;
      dialog.application = ReadOpenCommand(type->mimeType);
    }
    dialog.icon = typeIcon_;
    dialog.description = type->description;
    dialog.extensions = joinedExtensions(type);
    // Without OK nothing is written, neither to the database nor to the shell.
    if (dialog.DoModal(GetParent(window_)) != IDOK) return;
    if (type->shellType == 0) {
      // This must come before the description: it creates the protocol's key, and
      // WriteClassDescription does nothing without one. A description already in the database is
      // left alone.
      WriteOpenCommand(type->mimeType, dialog.application);
      CDlgString described;
      if (!ReadClassDescription(type->mimeType, &described)) WriteClassDescription(type->mimeType, type->description);
      showDetails();
      return;
    }
    if (browser_ == nullptr) return;
    FileTypeHandler handler{};
    handler.code = dialog.code;
    lstrcpyn(handler.command, dialog.application, sizeof handler.command);
    handler.askBeforeOpening = static_cast<WORD>(dialog.ask);
    // The pointer leads into the local dialog's string and is valid only for the call below. A
    // type whose MIME text shownMimeType hid is passed with an empty one unless the user typed
    // another.
    handler.mimeType = const_cast<char *>(dialog.mime.Text() != nullptr ? dialog.mime.Text() : "");
    if (browser_->SetFileTypeHandler(type, &handler) == 0) showDetails();
  }

  void newType() {
    CNewTypeDialog dialog(module_);
    if (dialog.DoModal(GetParent(window_)) != IDOK) return;
    // Without a description, "xyz" is named "XYZ" followed by a blank and the word loaded from
    // kFileWord.
    if (dialog.description.Length() == 0) {
      CDlgString upper = dialog.extension;
      upper.MakeUpper();
      dialog.description = upper + " " + loaded(kFileWord);
    }
    if (browser_ == nullptr) return;
    FileTypeInfo *type = nullptr;
    if (browser_->NewFileType(dialog.description, dialog.extension, dialog.mime, dialog.application, &type) != 0 ||
        type == nullptr)
      return;
    // The record belongs to the shell and the list keeps its pointer, as with the types added by
    // addShellTypes.
    INT16 index = addEntry(type);
    if (index < 0) return;
    list(LB_SETCURSEL, static_cast<WPARAM>(index));
    showDetails();
  }

  void removeType() {
    FileTypeInfo *type = selected();
    if (type == nullptr) return;
    if (MessageBox(GetParent(window_), loaded(kRemoveQuestion), loaded(kFileTypes), MB_ICONQUESTION | MB_YESNO) != IDYES)
      return;
    // The entry leaves the list only after the shell has agreed to remove the type; on any other
    // answer the list stays as it is.
    if (browser_ == nullptr || browser_->RemoveFileType(type) != 0) return;
    INT16 sel = selection();
    list(LB_DELETESTRING, static_cast<WPARAM>(sel));
    if (list(LB_GETCOUNT) <= 0) return;
    // The entry before the removed one is chosen: after removing 3, entry 2. After removing 0 it
    // is 0 again, the entry that moved up.
    list(LB_SETCURSEL, static_cast<WPARAM>(sel > 0 ? sel - 1 : 0));
    showDetails();
  }

  // An entry: the description on a rectangle as wide as its text and 7
  // pixels more, in the selection's colours.
  void drawEntry(const DRAWITEMSTRUCT *d) {
    // An itemID of 0xFFFF is the request drawn for an empty list, which has no text to fetch.
    if ((d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS)) == 0 || d->itemID == 0xFFFF) return;
    CDlgString label;
    // The length is asked for first so that the buffer fits the text; a negative answer leaves the
    // label empty.
    auto length = static_cast<INT16>(list(LB_GETTEXTLEN, d->itemID));
    if (char *buffer = length >= 0 ? label.GetBufferSetLength(length) : nullptr) {
      list(LB_GETTEXT, d->itemID, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(buffer)));
      label = CDlgString(buffer);
    }
    // A selected entry has highlight colours only while the list has the focus; otherwise it is
    // drawn in the window's text colour on the button face.
    bool chosen = (d->itemState & ODS_SELECTED) != 0, focused = GetFocus() == d->hwndItem;
    COLORREF text = GetSysColor(chosen && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF back = GetSysColor(chosen ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW);
    COLORREF oldText = SetTextColor(d->hDC, text), oldBack = SetBkColor(d->hDC, back);
    SIZE extent{};
    GetTextExtentPoint(d->hDC, label.Text() != nullptr ? label.Text() : "", label.Length(), &extent);
    RECT r = d->rcItem;
    // A text 50 pixels wide gives a rectangle of 57: the text starts 2 pixels in, which leaves 5
    // after it.
    r.right = static_cast<INT16>(r.left + extent.cx + 7);
    HBRUSH fill = CreateSolidBrush(back);
    FillRect(d->hDC, &r, fill);
    DeleteObject(fill);
    if (label.Text() != nullptr)
      TextOut(d->hDC, static_cast<INT16>(r.left + 2), static_cast<INT16>(r.top + 1), label.Text(), label.Length());
    // DrawFocusRect inverts pixels, so it must come after the fill, which has wiped any rectangle
    // drawn before.
    if ((d->itemState & ODS_FOCUS) != 0) DrawFocusRect(d->hDC, &r);
    // The device context belongs to the list, so its colours are put back as they were found.
    SetTextColor(d->hDC, oldText);
    SetBkColor(d->hDC, oldBack);
  }

  IBrowserPrefs *browser_ = nullptr;  // the shell's, while the page has an object
  FileTypeInfo telnet_{}, tn3270_{};  // the page's own records of the two protocols
  CDlgString telnetDescription_, tn3270Description_;
  HICON typeIcon_ = 0, handlerIcon_ = 0;  // shown in 316 and 317, freed when replaced
};

}  // namespace

CPrefPage *NewApplicationsPage() { return new CApplicationsPage(); }
