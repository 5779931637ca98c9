// commdlg.cpp: the common dialogs answered by a driver or queued answers,
// every call recorded.  A file dialog checks what it was handed, then asks
// until it has a name it can take (each refusal a warning box, as the
// dialog's own), and writes the name's full DOS path back.
#include "win16/commdlg.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "win16/dosfile.h"
#include "win16/msgbox.h"

namespace commdlg {

// A caller's call with copies of what it passed, and its outcome.
struct Stored {
  // The text pointers in here stay null; w16h_CommonDialogCall sets them in its caller's copy,
  // from the strings below.
  W16CommonDialogCall call{};
  std::string filter, file, initialDir, title, defExt, chosen;
  // These tell a null pointer from an empty text, since both are kept as "".
  bool hasInitialDir = false, hasTitle = false, hasDefExt = false;
};

struct State {
  W16CommonDialogDriver driver = nullptr;
  void *closure = nullptr;
  std::deque<std::string> fileAnswers;  // "" cancels
  std::deque<std::pair<bool, COLORREF>> colorAnswers;
  // A deque, because adding at its end leaves references to older entries good: a dialog holds its
  // own entry while the driver or a warning box runs, and another dialog may be recorded
  // meanwhile.
  std::deque<Stored> calls;
  DWORD error = 0;  // the latest call's
};
State g;

// A user who never gives a name the dialog takes gives up after this many.
constexpr UINT kMostAsks = 32;
constexpr size_t kPathRoom = 260;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A character DOS's file names may hold (wildcards aside).
bool nameCharacter(unsigned char c) {
  // Refuses control characters and the space as well as the listed signs; bytes from 0x80 up pass,
  // which needs c to be unsigned.
  return c > ' ' && std::strchr("\"*+,/:;<=>?[\\]|", c) == nullptr && c != 0x7F;
}

// One name of a path: "." or "..", or letters, at most one dot and more
// letters (DOS keeps 8 and 3 of them, as it does of every name).
bool validName(const std::string &name, bool wildcards) {
  if (name == "." || name == "..") return true;
  // Split at the first dot, so a second one lands in ext and is refused: "A.B.C" gives "A" and
  // "B.C". "A." passes with an empty ext, while ".TXT" fails for its empty base.
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string::npos) return false;
  for (unsigned char c : base + ext)
    if (!nameCharacter(c) && !(wildcards && (c == '*' || c == '?'))) return false;
  return true;
}

// A DOS path of valid names, drive C: only; an empty text when `empty` may be.
bool validPath(const std::string &text, bool wildcards, bool empty) {
  if (text.empty()) return empty;
  size_t at = 0;
  if (text.size() >= 2 && text[1] == ':') {
    if (text[0] != 'C' && text[0] != 'c') return false;
    at = 2;
  }
  if (at < text.size() && isSeparator(text[at])) ++at;
  if (at == text.size()) return false;  // a drive or the root names no file
  // The test is <= so that a closing separator is caught: in "A\" the first name ends at 1, at
  // becomes 2, the text's size, and the empty name found there is refused. Doubled separators fail
  // the same way.
  while (at <= text.size()) {
    size_t end = at;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    if (!validName(text.substr(at, end - at), wildcards)) return false;
    at = end + 1;
  }
  return true;
}

bool absolute(const std::string &name) {
  // A drive alone does not make a path absolute: "C:A.TXT" is relative, "C:\A.TXT" and "\A.TXT"
  // are not.
  const size_t at = name.size() >= 2 && name[1] == ':' ? 2 : 0;
  return at < name.size() && isSeparator(name[at]);
}

// The text of a caller's buffer, read no further than its size.
std::string bounded(const char *text, DWORD size) {
  if (text == nullptr) return "";
  return std::string(text, strnlen(text, size));
}

std::string copied(const char *text, bool *present) {
  *present = text != nullptr;
  return text != nullptr ? text : "";
}

// The filter pairs through the empty description that ends them.
std::string filterPairs(const char *filter) {
  std::string pairs;
  if (filter == nullptr) return pairs;
  for (const char *p = filter; *p != 0;) {
    const size_t description = std::strlen(p) + 1;
    const size_t pattern = std::strlen(p + description) + 1;
    pairs.append(p, description + pattern);
    if (pattern == 1) return pairs;  // a description without its pattern ends the list
    p += description + pattern;
  }
  // Adds the zero of the empty description that stopped the loop. An empty filter thus gives one
  // zero byte and a null one gives nothing, which is how w16h_CommonDialogCall tells them apart.
  pairs.push_back('\0');
  return pairs;
}

DWORD filterCount(const std::string &pairs) {
  // A pair holds two zeros and the closing zero is lost in the division: "Text\0*.TXT\0\0" has 3,
  // which makes 1 pair.
  DWORD zeros = 0;
  for (char c : pairs) zeros += c == '\0';
  return zeros / 2;
}

Stored &record(UINT kind, HWND owner, DWORD size, DWORD flags) {
  // The entry is made before the caller's record is checked, so refused calls are listed too. Only
  // a call with a null record leaves no entry.
  Stored &s = g.calls.emplace_back();
  s.call.kind = kind;
  s.call.owner = owner;
  s.call.structSize = size;
  s.call.flags = flags;
  return s;
}

// Closes a call: its entry and CommDlgExtendedError get the same error. A cancelled dialog passes
// 0, so FALSE with error 0 means cancelled and FALSE with another value means refused or failed.
BOOL finish(Stored &s, BOOL result, DWORD error) {
  s.call.result = result;
  s.call.error = error;
  g.error = error;
  return result;
}

W16CommonDialogAnswer ask(const W16CommonDialogAsk &question) {
  // Starts zeroed, so an empty queue answers as a cancel.
  W16CommonDialogAnswer answer{};
  // A driver comes before the queues, which keep their answers untouched while one is set.
  if (g.driver != nullptr) {
    g.driver(&question, &answer, g.closure);
    // The driver may have filled the whole array, and the name is read as a C string afterwards.
    answer.name[sizeof answer.name - 1] = 0;
  } else if (question.kind == W16CD_COLOR) {
    if (!g.colorAnswers.empty()) {
      answer.chosen = g.colorAnswers.front().first;
      answer.color = g.colorAnswers.front().second;
      g.colorAnswers.pop_front();
    }
  } else if (!g.fileAnswers.empty()) {
    const std::string name = g.fileAnswers.front();
    g.fileAnswers.pop_front();
    answer.chosen = !name.empty();
    std::snprintf(answer.name, sizeof answer.name, "%s", name.c_str());
  }
  return answer;
}

// ---- File dialogs --------------------------------------------------------

const char *titleOf(const OPENFILENAME &ofn, UINT kind) {
  if (ofn.lpstrTitle != nullptr) return ofn.lpstrTitle;
  return kind == W16CD_SAVE ? "Save As" : "Open";
}

void warn(const OPENFILENAME &ofn, UINT kind, const std::string &text, UINT style) {
  MessageBox(ofn.hwndOwner, text.c_str(), titleOf(ofn, kind), style | MB_ICONEXCLAMATION);
}

// The last name of a path, and whether it has a dot.
size_t nameStart(const std::string &path) {
  // Gives the index just past the last separator or drive colon, 8 for "C:\DOCS\A.TXT", or 0 when
  // there is none.
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? 0 : slash + 1;
}

// The full path the user's name stands for, or "" with the warning shown
// when the dialog cannot take it.
std::string resolve(const OPENFILENAME &ofn, UINT kind, const std::string &typed) {
  const std::string invalid = typed + "\nThe above file name is invalid.";
  if (!validPath(typed, false, false)) return warn(ofn, kind, invalid, MB_OK), "";
  std::string name = typed;
  // Only a last name without a dot gets the default extension, cut to three characters: "LETTER"
  // with "TEXT" becomes "LETTER.TEX", while "LETTER." stays as typed.
  if (name.find('.', nameStart(name)) == std::string::npos && ofn.lpstrDefExt != nullptr &&
      ofn.lpstrDefExt[0] != 0)
    name += "." + std::string(ofn.lpstrDefExt, strnlen(ofn.lpstrDefExt, 3));
  // A relative name is taken from the initial directory, without its drive prefix: "C:A.TXT" under
  // "C:\DOCS" becomes "C:\DOCS\A.TXT".
  if (!absolute(name) && ofn.lpstrInitialDir != nullptr && ofn.lpstrInitialDir[0] != 0)
    name = std::string(ofn.lpstrInitialDir) + "\\" + name.substr(name.size() >= 2 && name[1] == ':' ? 2 : 0);
  char full[kPathRoom];
  // Checked a second time because the extension and the directory just added come from the caller
  // and have not been looked at yet.
  if (!validPath(name, false, false) || dos_fullpath(full, name.c_str(), sizeof full) == nullptr)
    return warn(ofn, kind, invalid, MB_OK), "";
  const std::string path = full;
  W16Stat st;
  const bool exists = dos_stat(path.c_str(), &st) == 0;
  if (exists && (st.mode & DOS_S_IFMT) == DOS_S_IFDIR) return warn(ofn, kind, invalid, MB_OK), "";
  const std::string folder = path.substr(0, nameStart(path));
  // A folder of at most three characters is a root such as "C:\" and counts as present. A longer
  // one loses its closing separator before the lookup, so "C:\DOCS\" is asked for as "C:\DOCS".
  // This reuses st, so the file's own mode has to be tested before it.
  const bool folderExists = folder.size() <= 3 || (dos_stat(folder.substr(0, folder.size() - 1).c_str(), &st) == 0 &&
                                                   (st.mode & DOS_S_IFMT) == DOS_S_IFDIR);
  const bool mustExist = kind == W16CD_OPEN && (ofn.Flags & OFN_FILEMUSTEXIST) != 0;
  // A file that must exist needs its folder too, and testing the folder first gives the user the
  // path message instead of "File not found".
  if (!folderExists && (ofn.Flags & OFN_PATHMUSTEXIST || mustExist)) {
    warn(ofn, kind, path + "\nPath does not exist.\nPlease verify the correct path was given.", MB_OK);
    return "";
  }
  if (!exists && mustExist) {
    warn(ofn, kind, path + "\nFile not found.\nPlease verify the correct file name was given.", MB_OK);
    return "";
  }
  if (exists && kind == W16CD_SAVE && (ofn.Flags & OFN_OVERWRITEPROMPT) != 0) {
    const INT16 answer = MessageBox(ofn.hwndOwner, (path + " already exists.\nDo you want to replace it?").c_str(),
                                    titleOf(ofn, kind), MB_YESNO | MB_ICONEXCLAMATION);
    // Any answer but Yes refuses the name, and fileDialog then asks again instead of cancelling.
    if (answer != IDYES) return "";
  }
  return path;
}

// Writes the chosen path and what goes with it into the caller's record.
DWORD deliver(OPENFILENAME &ofn, const std::string &path) {
  if (path.size() + 1 > ofn.nMaxFile) {
    // The first two bytes of the buffer receive the size needed, terminator included: 9 for
    // "C:\A.TXT". A buffer of one byte has no room for that and stays as it was.
    if (ofn.nMaxFile >= 2) {
      const WORD needed = static_cast<WORD>(path.size() + 1);
      std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
    }
    return FNERR_BUFFERTOOSMALL;
  }
  std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
  const size_t name = nameStart(path);
  // For "C:\DOCS\A.TXT" the name starts at 8 and the dot is at 9, so the extension offset is 10.
  // Without a dot that offset is the path's length, where the terminator stands.
  const size_t dot = path.find('.', name);
  ofn.nFileOffset = static_cast<UINT>(name);
  ofn.nFileExtension = static_cast<UINT>(dot == std::string::npos ? path.size() : dot + 1);
  if (ofn.lpstrDefExt != nullptr) {
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    // Compares without regard to case and with only three characters of the default, as many as
    // resolve adds: "text" matches ".TEX".
    const bool same = strncasecmp(ext.c_str(), ofn.lpstrDefExt, 3) == 0 && ext.size() == strnlen(ofn.lpstrDefExt, 3);
    // Written both ways, so a flag left from an earlier call does not survive a matching
    // extension.
    ofn.Flags = same ? ofn.Flags & ~OFN_EXTENSIONDIFFERENT : ofn.Flags | OFN_EXTENSIONDIFFERENT;
  }
  if (ofn.lpstrFileTitle != nullptr && ofn.nMaxFileTitle > 0) {
    // A title too long for its buffer is cut, one byte being kept for the terminator; this is no
    // error.
    const size_t fits = std::min<size_t>(path.size() - name, ofn.nMaxFileTitle - 1);
    std::memcpy(ofn.lpstrFileTitle, path.c_str() + name, fits);
    ofn.lpstrFileTitle[fits] = 0;
  }
  return 0;
}

// What keeps the dialog from opening at all.
DWORD fileRefusal(const OPENFILENAME *ofn) {
  if (ofn->lStructSize != sizeof(OPENFILENAME)) return CDERR_STRUCTSIZE;
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return CDERR_INITIALIZATION;
  if ((ofn->Flags & OFN_ENABLEHOOK) != 0 && ofn->lpfnHook == nullptr) return CDERR_NOHOOK;
  // When both the instance and the template name are missing, the missing instance is reported.
  if ((ofn->Flags & OFN_ENABLETEMPLATE) != 0 && (ofn->lpTemplateName == nullptr || ofn->hInstance == 0))
    return ofn->hInstance == 0 ? CDERR_NOHINSTANCE : CDERR_NOTEMPLATE;
  if ((ofn->Flags & OFN_ENABLETEMPLATEHANDLE) != 0 && ofn->hInstance == 0) return CDERR_NOTEMPLATE;
  return 0;
}

BOOL fileDialog(OPENFILENAME *ofn, UINT kind) {
  if (ofn == nullptr) {
    g.error = CDERR_INITIALIZATION;
    return FALSE;
  }
  Stored &s = record(kind, ofn->hwndOwner, ofn->lStructSize, ofn->Flags);
  // The size is tested before the filter and texts are copied, because a record of another size
  // need not have those fields where they are read.
  if (ofn->lStructSize != sizeof(OPENFILENAME)) return finish(s, FALSE, CDERR_STRUCTSIZE);
  s.filter = filterPairs(ofn->lpstrFilter);
  s.call.filterIndex = ofn->nFilterIndex;
  s.file = bounded(ofn->lpstrFile, ofn->nMaxFile);
  s.call.maxFile = ofn->nMaxFile;
  s.initialDir = copied(ofn->lpstrInitialDir, &s.hasInitialDir);
  s.title = copied(ofn->lpstrTitle, &s.hasTitle);
  s.defExt = copied(ofn->lpstrDefExt, &s.hasDefExt);
  if (const DWORD refusal = fileRefusal(ofn); refusal != 0) return finish(s, FALSE, refusal);
  // The proposal in the buffer may be empty or a pattern such as "*.TXT"; the answers, checked in
  // resolve, may be neither.
  if (!validPath(s.file, true, true)) return finish(s, FALSE, FNERR_INVALIDFILENAME);
  std::string proposed = s.file;
  for (UINT n = 0; n < kMostAsks; ++n) {
    // The first ask proposes the caller's text and each later one the name just refused, so a
    // driver can tell by n and the proposal that it is being asked again.
    const W16CommonDialogAsk question{kind, n, ofn, nullptr, proposed.c_str()};
    const W16CommonDialogAnswer answer = ask(question);
    s.call.asks = n + 1;
    if (!answer.chosen) return finish(s, FALSE, 0);
    proposed = answer.name;
    const std::string path = resolve(*ofn, kind, proposed);
    if (path.empty()) continue;
    // Filter indexes count from 1. An answer of 0, or one beyond the caller's pairs, leaves the
    // index as it was.
    if (answer.filterIndex != 0 && answer.filterIndex <= filterCount(s.filter)) ofn->nFilterIndex = answer.filterIndex;
    const DWORD error = deliver(*ofn, path);
    // A path that did not fit is not recorded as chosen, and the dialog ends with the error
    // instead of asking again.
    if (error == 0) s.chosen = path;
    return finish(s, error == 0, error);
  }
  std::fprintf(stderr, "COMMDLG: %s asked %u times for a name it could take; cancelled\n", titleOf(*ofn, kind),
               kMostAsks);
  // Giving up reports the same as a cancel: FALSE with error 0.
  return finish(s, FALSE, 0);
}

// ---- The colour dialog -----------------------------------------------------

DWORD colorRefusal(const CHOOSECOLOR *cc) {
  if (cc->lStructSize != sizeof(CHOOSECOLOR)) return CDERR_STRUCTSIZE;
  if (cc->lpCustColors == nullptr) return CDERR_INITIALIZATION;
  if ((cc->Flags & CC_ENABLEHOOK) != 0 && cc->lpfnHook == nullptr) return CDERR_NOHOOK;
  if ((cc->Flags & CC_ENABLETEMPLATE) != 0 && (cc->lpTemplateName == nullptr || cc->hInstance == 0))
    return cc->hInstance == 0 ? CDERR_NOHINSTANCE : CDERR_NOTEMPLATE;
  if ((cc->Flags & CC_ENABLETEMPLATEHANDLE) != 0 && cc->hInstance == 0) return CDERR_NOTEMPLATE;
  return 0;
}

BOOL colorDialog(CHOOSECOLOR *cc) {
  if (cc == nullptr) {
    g.error = CDERR_INITIALIZATION;
    return FALSE;
  }
  Stored &s = record(W16CD_COLOR, cc->hwndOwner, cc->lStructSize, cc->Flags);
  if (cc->lStructSize != sizeof(CHOOSECOLOR)) return finish(s, FALSE, CDERR_STRUCTSIZE);
  s.call.initialColor = cc->rgbResult;
  s.call.hasCustomColors = cc->lpCustColors != nullptr;
  // Copied before the refusal test, so a refused call shows its colours too; hence the null test
  // here. The caller's array must be as large as the entry's, since that size is read.
  if (cc->lpCustColors != nullptr) std::memcpy(s.call.customColors, cc->lpCustColors, sizeof s.call.customColors);
  if (const DWORD refusal = colorRefusal(cc); refusal != 0) return finish(s, FALSE, refusal);
  const W16CommonDialogAsk question{W16CD_COLOR, 0, nullptr, cc, nullptr};
  const W16CommonDialogAnswer answer = ask(question);
  s.call.asks = 1;
  if (!answer.chosen) return finish(s, FALSE, 0);
  // Keeps the three colour bytes and clears the top one: 0x02FF8000 becomes 0x00FF8000.
  cc->rgbResult = answer.color & 0x00FFFFFF;
  s.call.chosenColor = cc->rgbResult;
  return finish(s, TRUE, 0);
}

}  // namespace commdlg

using commdlg::g;

BOOL GetOpenFileName(OPENFILENAME *ofn) { return commdlg::fileDialog(ofn, W16CD_OPEN); }
BOOL GetSaveFileName(OPENFILENAME *ofn) { return commdlg::fileDialog(ofn, W16CD_SAVE); }
BOOL ChooseColor(CHOOSECOLOR *cc) { return commdlg::colorDialog(cc); }
DWORD CommDlgExtendedError(void) { return g.error; }

W16CommonDialogDriver w16_SetCommonDialogDriver(W16CommonDialogDriver driver, void *closure) {
  // Only the driver is returned and its closure is overwritten, so a caller who means to restore
  // both must first read them with w16_CommonDialogDriver.
  W16CommonDialogDriver previous = g.driver;
  g.driver = driver;
  g.closure = closure;
  return previous;
}

W16CommonDialogDriver w16_CommonDialogDriver(void **closure) {
  if (closure != nullptr) *closure = g.closure;
  return g.driver;
}

// Answers are used in the order queued, one for each ask, so a refused name uses up its answer and
// the next ask takes the following one. Null queues a cancel.
void w16h_AnswerFileDialog(const char *dosName) { g.fileAnswers.emplace_back(dosName != nullptr ? dosName : ""); }
void w16h_AnswerColorDialog(BOOL chosen, COLORREF color) { g.colorAnswers.emplace_back(chosen != 0, color); }

void w16h_ForgetCommonDialogAnswers(void) {
  g.fileAnswers.clear();
  g.colorAnswers.clear();
}

DWORD w16h_CommonDialogCalls(void) { return static_cast<DWORD>(g.calls.size()); }

BOOL w16h_CommonDialogCall(DWORD index, W16CommonDialogCall *call) {
  if (index >= g.calls.size() || call == nullptr) return FALSE;
  const commdlg::Stored &s = g.calls[index];
  *call = s.call;
  // The pointers lead into the stored entry and hold until w16h_ForgetCommonDialogCalls. The
  // filter has zeros inside it, so its length is given by filterBytes.
  call->filter = s.filter.empty() ? nullptr : s.filter.data();
  call->filterBytes = static_cast<DWORD>(s.filter.size());
  call->file = s.file.c_str();
  call->initialDir = s.hasInitialDir ? s.initialDir.c_str() : nullptr;
  call->title = s.hasTitle ? s.title.c_str() : nullptr;
  call->defExt = s.hasDefExt ? s.defExt.c_str() : nullptr;
  call->chosen = s.chosen.c_str();
  return TRUE;
}

void w16h_ForgetCommonDialogCalls(void) { g.calls.clear(); }
