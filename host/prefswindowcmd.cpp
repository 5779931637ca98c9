// prefswindowcmd.cpp: `corvane prefs-window`: the store, the page servers,
// the shell's objects round their categories, OPTSHEET's window, and the
// script that acts in it.
//
// The script runs as steps of the dialog driver: one line per step, each
// when the window waits.  The frame always has one step waiting (it runs
// only while no modal dialog does); a modal dialog gets one when it is
// shown and after each of its lines, so a line always acts on the
// innermost dialog.
#include "prefswindowcmd.h"
#include "prefscmd.h"
#include "prefshellobj.h"
#include "usage.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "dlgbase/prefids.h"    // layers: the identifiers the shell and the servers share
#include "optsheet/cvtree.h"    // layers: the window's tree, driven as a user clicks it
#include "optsheet/optframe.h"  // layers: OPTSHEET, loaded by name
#include "optstore/prefapi.h"
#include "win16/commdlg.h"
#include "win16/controls.h"
#include "win16/coserver.h"
#include "win16/dialog.h"
#include "win16/harness.h"
#include "win16/input.h"
#include "win16/keyboard.h"
#include "win16/module.h"
#include "win16/msgbox.h"

namespace {

constexpr const char *kCommand = "prefs-window";

// Gives back 1, the command's failing status, so a caller can return the call itself; the
// functions that answer a bool put false after it with a comma.
__attribute__((format(printf, 1, 2))) int report(const char *format, ...) {
  va_list args;
  va_start(args, format);
  corvane_ReportV(kCommand, 1, format, args);
  va_end(args);
  return 1;
}

// Built on PrefsFiles so that one object takes the store's file options as well. The texts are the
// arguments themselves, not copies, and null means the option was not given.
struct Options : PrefsFiles {
  const char *shell = nullptr, *script = nullptr, *png = nullptr, *log = nullptr;
};

// ---- The page servers ----

struct Server {
  const char *module;
  const CLSID *classes[3];
};
const Server kServers[] = {
    {"WEBOPTS", {&CLSID_AppearanceCategory, &CLSID_VeldroCategory, &CLSID_AdvancedCategory}},
    {"MAILOPTS", {&CLSID_IdentityCategory, &CLSID_OfflineCategory, nullptr}},
};

// The categories of every server, each inside a shell object: the server
// registers its classes, and COMPOBJ finds each class's factory through
// the registration; false after the report of what failed.
bool loadCategories(PrefShell *shell, std::vector<HINSTANCE> *modules, std::vector<IPreferenceCategory *> *out) {
  for (const Server &s : kServers) {
    HINSTANCE module = LoadLibrary(s.module);
    // Win16's LoadLibrary answers an error with a value below 32 in place of a module. A good
    // module is listed at once, so that runWindow frees it even when a later step here fails.
    if (module < 32) return report("%s cannot be loaded", s.module), false;
    modules->push_back(module);
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, "DLLREGISTERSERVER"));
    if (reg == nullptr) return report("%s is no page server", s.module), false;
    // Registering has to come before the loop, because CoGetClassObject finds the class through
    // what the server enters here.
    if (HRESULT r = reg(); FAILED(r)) return report("%s does not register: 0x%08lX", s.module, static_cast<unsigned long>(r)), false;
    for (const CLSID *id : s.classes) {
      if (id == nullptr) continue;
      IClassFactory *factory = nullptr;
      HRESULT r = CoGetClassObject(*id, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void **>(&factory));
      IPreferenceCategory *category = nullptr;
      if (SUCCEEDED(r)) {
        r = shell->Aggregate(factory, &category);
        // The factory's reference is given back whether or not a category came of it. The
        // category's one reference goes to the list, and runWindow releases it.
        factory->Release();
      }
      if (FAILED(r)) return report("%s gives no category: 0x%08lX", s.module, static_cast<unsigned long>(r)), false;
      out->push_back(category);
    }
  }
  return true;
}

// ---- The script ----

struct Line {
  int number;
  std::string verb, rest;
};

bool readScript(const char *path, std::vector<Line> *lines) {
  std::ifstream in(path);
  if (!in) return report("script %s cannot be read", path), false;
  std::string text;
  // The count takes in blank and comment lines, so messages name the line as an editor shows it.
  // The line "  set 1001 a  b" gives the verb set and the rest "1001 a  b", inner spaces kept.
  for (int n = 1; std::getline(in, text); n++) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text[start] == '#') continue;
    text = text.substr(start);
    size_t space = text.find(' ');
    lines->push_back({n, text.substr(0, space), space == std::string::npos ? "" : text.substr(space + 1)});
  }
  return true;
}

bool wholeNumber(const std::string &text, long low, long high, long *value) {
  // Nine digits at most stay inside a 32-bit long, so no overflow can pass for a value. Signs and
  // blanks are refused, and pick relies on a refusal to take its entry as text.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

std::string className(HWND w) {
  char name[32] = "";
  GetClassName(w, name, sizeof name);
  return name;
}

// The control of that id in the shown page (a dialog inside the dialog),
// else in the dialog itself: a page's ids may repeat the frame's own, and
// a page once shown and hidden again is not acted in.
HWND findControl(HWND dialog, INT16 id) {
  for (HWND w = GetWindow(dialog, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT))
    if (className(w) == WC_DIALOG && IsWindowVisible(w))
      if (HWND c = findControl(w, id)) return c;
  return GetDlgItem(dialog, id);
}

// These keys exist twice on the keyboard, and the flag tells the separate cluster from the number
// pad. VK_PRIOR to VK_DOWN takes in the page keys, End, Home and the four arrows.
bool isGreyKey(UINT vk) { return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE; }

void pressKey(UINT vk, const std::vector<UINT> &modifiers) {
  for (UINT m : modifiers) w16_InjectKey(m, FALSE, TRUE);
  w16_InjectKey(vk, isGreyKey(vk), TRUE);
  w16_InjectKey(vk, isGreyKey(vk), FALSE);
  for (UINT m : modifiers) w16_InjectKey(m, FALSE, FALSE);
}

// A key's name, a letter or digit, or its number.
bool keyOf(std::string name, UINT *vk) {
  static const struct {
    const char *name;
    UINT vk;
  } kKeys[] = {{"TAB", VK_TAB},     {"ENTER", VK_RETURN}, {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE},
               {"SPACE", VK_SPACE}, {"UP", VK_UP},        {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT},
               {"RIGHT", VK_RIGHT}, {"HOME", VK_HOME},    {"END", VK_END},       {"DELETE", VK_DELETE},
               {"BACK", VK_BACK},   {"F1", VK_F1}};
  for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto &k : kKeys)
    if (name == k.name) return *vk = k.vk, true;
  // A single digit is the key with that digit, not a key code: 5 gives 0x35, the code of the 5
  // key, while 05 gives code 5. The name is in capitals by now, and for letters and digits the key
  // code is the capital's ASCII value.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return *vk = static_cast<UINT>(name[0]), true;
  long v = 0;
  if (!wholeNumber(name, 1, 254, &v)) return false;
  *vk = static_cast<UINT>(v);
  return true;
}

bool answerOf(std::string name, INT16 *answer) {
  static const struct {
    const char *name;
    INT16 id;
  } kAnswers[] = {{"ok", IDOK},     {"cancel", IDCANCEL}, {"yes", IDYES},     {"no", IDNO},
                  {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"abort", IDABORT}};
  for (const auto &a : kAnswers)
    if (name == a.name) return *answer = a.id, true;
  return false;
}

// The run of one script against the window.
class ScriptRun {
 public:
  ScriptRun(std::vector<Line> lines, const char *pngFolder) : lines_(std::move(lines)), png_(pngFolder) {}

  bool failed() const { return failed_; }
  bool accepted() const { return accepted_; }

  // The driver: the frame and every modal dialog over it get their step.
  void Shown(const W16DialogReport *report) {
    // A page is a child dialog and may share the frame's template number.
    bool child = (GetWindowLong(report->dialog, GWL_STYLE) & WS_CHILD) != 0;
    // The first dialog that matches is the frame for the whole run. Modal dialogs go on the stack
    // in the order shown, so the innermost is last.
    if (!report->modal && !child && report->templateId == OPTSHEET_FRAME_TEMPLATE && frame_ == 0) {
      frame_ = report->dialog;
      queue(frame_);
    } else if (report->modal) {
      modals_.push_back(report->dialog);
      queue(report->dialog);
    }
  }

  // A message box: the queued answer, else its default button.  A beep
  // since the last box is shown before it.
  INT16 Box(const char *text, const char *caption, UINT style) {
    // Standard output is flushed before anything goes to standard error, so earlier show lines
    // come out ahead of the box where both streams end in one place.
    std::fflush(stdout);
    W16BeepRecord beeps = w16_BeepRecord();
    if (beeps.calls != beepsSeen_) std::fprintf(stderr, "beep 0x%04X\n", beeps.lastType);
    beepsSeen_ = beeps.calls;
    std::fprintf(stderr, "box [%s] %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    // An answer queued by a box line is used once, in the order given, so a box line must stand
    // before the step that raises its box.
    INT16 answer = w16_MessageBoxDefault(style);
    if (!boxes_.empty()) {
      answer = boxes_.front();
      boxes_.pop_front();
    }
    return answer;
  }

 private:
  static void step(HWND dialog, void *self) { static_cast<ScriptRun *>(self)->Step(dialog); }

  void queue(HWND dialog) { w16h_DialogCall(dialog, step, this); }

  // Takes closed dialogs off the top of the stack first, so after a nested dialog ends the lines
  // go to the one beneath it, and to the frame when none is left.
  HWND target() {
    while (!modals_.empty() && !IsWindow(modals_.back())) modals_.pop_back();
    return modals_.empty() ? frame_ : modals_.back();
  }

  void Step(HWND dialog) {
    // A step that comes for a dialog with another over it, or after the end, is dropped without
    // using up a line.
    if (done_ || dialog != target()) return;
    if (next_ >= lines_.size()) {
      fail(lines_.empty() ? 0 : lines_.back().number,
           lines_.empty() ? "no script steps: the window is cancelled" : "the script ends with the window open");
      return;
    }
    // The place moves on before the line runs: a message it sends may open a modal dialog, whose
    // own steps come in here and must start at the next line. The reference stays good because
    // lines_ does not change during the run.
    const Line &line = lines_[next_++];
    std::string why;
    if (!run(dialog, line, &why)) {
      fail(line.number, why);
      return;
    }
    if (!done_) queue(dialog);
  }

  void fail(int number, const std::string &why) {
    if (number > 0) report("script line %d: %s", number, why.c_str());
    else report("%s", why.c_str());
    // The end is marked before the dialogs close, so steps still waiting do nothing. The dialogs
    // end from the innermost outwards, and the frame's cancel is posted, not sent, so a message
    // loop handles it after this step has returned.
    failed_ = true;
    done_ = true;
    for (auto it = modals_.rbegin(); it != modals_.rend(); ++it)
      if (IsWindow(*it)) EndDialog(*it, IDCANCEL);
    PostMessage(frame_, WM_COMMAND, IDCANCEL, 0);
  }

  // Presses a button as the keyboard does: the focus to it, the space bar.
  bool press(HWND control, std::string *why) {
    if (!IsWindowVisible(control) || !IsWindowEnabled(control))
      return *why = "control " + std::to_string(GetDlgCtrlID(control)) + " is hidden or disabled", false;
    // With TRUE the first parameter is the control itself. The dialog manager then moves the
    // focus, which keeps the default button up to date and tells the control that loses it. The
    // message goes to the control's own parent, which for a page's control is the page.
    SendMessage(GetParent(control), WM_NEXTDLGCTL, static_cast<WPARAM>(control), TRUE);
    pressKey(VK_SPACE, {});
    return true;
  }

  HWND control(HWND dialog, const std::string &idText, std::string *why) {
    long id = 0;
    if (!wholeNumber(idText, 0, 0xFFFF, &id)) return *why = "no control id " + idText, HWND(0);
    HWND c = findControl(dialog, static_cast<INT16>(id));
    if (c == 0) *why = "no control " + idText;
    return c;
  }

  // A control's state on standard output, "disabled" added for one that
  // takes no input.
  bool show(HWND dialog, const std::string &idText, std::string *why) {
    HWND c = control(dialog, idText, why);
    if (c == 0) return false;
    char state[512] = "";
    w16h_ControlState(c, state, sizeof state);
    std::printf("show %s %s%s\n", idText.c_str(), state, IsWindowEnabled(c) ? "" : " disabled");
    std::fflush(stdout);
    return true;
  }

  // Cuts at the first space alone: "1001 two words" gives "1001" and "two words". Without a space
  // the second part is empty, which set takes as clearing the edit.
  static void split(const std::string &rest, std::string *first, std::string *second) {
    size_t space = rest.find(' ');
    *first = rest.substr(0, space);
    *second = space == std::string::npos ? "" : rest.substr(space + 1);
  }

  bool run(HWND dialog, const Line &l, std::string *why) {
    std::string a, b;
    split(l.rest, &a, &b);
    if (l.verb == "ok" || l.verb == "cancel") {
      INT16 id = l.verb == "ok" ? IDOK : IDCANCEL;
      // In the frame this is the script's last step, marked before the button is pressed so that
      // no step follows; lines after it are not run. In a modal dialog the script goes on
      // afterwards.
      if (dialog == frame_) {
        done_ = true;
        accepted_ = id == IDOK;
      }
      HWND button = GetDlgItem(dialog, id);
      if (button == 0) return SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0), true;
      return press(button, why);
    }
    if (l.verb == "select") return select(dialog, l.rest, why);
    if (l.verb == "set") return set(dialog, a, b, why);
    if (l.verb == "check") return check(dialog, a, b, why);
    if (l.verb == "pick") return pick(dialog, a, b, why);
    if (l.verb == "click") {
      HWND c = control(dialog, a, why);
      return c != 0 && press(c, why);
    }
    if (l.verb == "key") return key(l.rest, why);
    if (l.verb == "box") {
      INT16 answer = 0;
      if (!answerOf(l.rest, &answer)) return *why = "no button " + l.rest, false;
      boxes_.push_back(answer);
      return true;
    }
    if (l.verb == "file") {
      w16h_AnswerFileDialog(l.rest == "cancel" ? nullptr : l.rest.c_str());
      return true;
    }
    if (l.verb == "color") return color(l.rest, why);
    if (l.verb == "png") return png(dialog, l.rest, why);
    if (l.verb == "show") return show(dialog, a, why);
    return *why = "unknown step " + l.verb, false;
  }

  bool select(HWND dialog, const std::string &path, std::string *why) {
    HWND tree = GetDlgItem(dialog, OPTSHEET_TREE_ID);
    if (dialog != frame_ || tree == 0) return *why = "select acts in the preference window", false;
    // The path has one or two levels. Mail/Identity looks for Mail among the roots and for
    // Identity among its children; a further slash would belong to the child's label.
    size_t slash = path.find('/');
    HTREEITEM item = find(tree, static_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)),
                          path.substr(0, slash));
    if (item != 0 && slash != std::string::npos) {
      SendMessage(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(item));
      item = find(tree, static_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, static_cast<LPARAM>(item))),
                  path.substr(slash + 1));
    }
    if (item == 0) return *why = "no page " + path, false;
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item));
    return true;
  }

  // The item of that label among the item and its siblings after it.
  static HTREEITEM find(HWND tree, HTREEITEM item, const std::string &title) {
    // Labels are compared whole and with case, and the first match wins. An item of 0, as for a
    // branch without children, gives 0 at once.
    for (; item != 0; item = static_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, static_cast<LPARAM>(item)))) {
      char text[256] = "";
      TV_ITEM info{};
      info.mask = TVIF_TEXT;
      info.hItem = item;
      info.pszText = text;
      info.cchTextMax = sizeof text;
      SendMessage(tree, TVM_GETITEM, 0, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&info)));
      if (title == text) return item;
    }
    return 0;
  }

  // The text as the user's typing leaves it: the edit's text, and its
  // change told to its dialog.
  bool set(HWND dialog, const std::string &id, const std::string &text, std::string *why) {
    HWND c = control(dialog, id, why);
    if (c == 0) return false;
    if (className(c) != "EDIT") return *why = "control " + id + " is no edit", false;
    if (!IsWindowEnabled(c)) return *why = "control " + id + " is disabled", false;
    SendMessage(GetParent(c), WM_NEXTDLGCTL, static_cast<WPARAM>(c), TRUE);
    SetWindowText(c, text.c_str());
    SendMessage(GetParent(c), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(c)), w16_PackCommand(c, EN_CHANGE));
    return true;
  }

  bool check(HWND dialog, const std::string &id, const std::string &value, std::string *why) {
    HWND c = control(dialog, id, why);
    if (c == 0) return false;
    if (value != "0" && value != "1") return *why = "check takes 0 or 1", false;
    // The low four bits of a button's style hold its kind. They mean something else in other
    // classes, so the class is tested before the result counts.
    DWORD type = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)) & 0x0F;
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
    if (className(c) != "BUTTON" || (!radio && !box)) return *why = "control " + id + " is no check box", false;
    bool now = SendMessage(c, BM_GETCHECK, 0, 0) != 0;
    // Pressing flips an automatic check box, so one that already stands as asked must be left
    // alone: a second "check 1001 1" would otherwise clear it.
    if (now == (value == "1")) return true;
    if (radio && value == "0") return *why = "a radio button is cleared by checking another", false;
    return press(c, why);
  }

  bool pick(HWND dialog, const std::string &id, const std::string &entry, std::string *why) {
    HWND c = control(dialog, id, why);
    if (c == 0) return false;
    bool list = className(c) == "LISTBOX";
    if (!list && className(c) != "COMBOBOX") return *why = "control " + id + " is no list", false;
    if (!IsWindowEnabled(c)) return *why = "control " + id + " is disabled", false;
    auto count = static_cast<INT16>(SendMessage(c, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
    long index = -1;
    // A number up to 32767 is an index from 0, so 12 picks the thirteenth entry even when some
    // entry reads 12. Other texts are compared with the entries, and the first equal one is taken.
    if (!wholeNumber(entry, 0, 0x7FFF, &index)) {
      for (INT16 i = 0; i < count && index < 0; i++) {
        char text[256] = "";
        auto length = static_cast<INT16>(SendMessage(c, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, i, 0));
        // A negative length is the list's error answer. 255 characters are the most that fit with
        // the NUL, and a longer entry is passed over because reading it would run past the buffer.
        if (length < 0 || length >= static_cast<INT16>(sizeof text)) continue;
        SendMessage(c, list ? LB_GETTEXT : CB_GETLBTEXT, i, static_cast<LPARAM>(reinterpret_cast<uintptr_t>(text)));
        if (entry == text) index = i;
      }
    }
    if (index < 0 || index >= count) return *why = "control " + id + " has no entry " + entry, false;
    SendMessage(GetParent(c), WM_NEXTDLGCTL, static_cast<WPARAM>(c), TRUE);
    // Setting the selection by message sends no notice, so the next statement tells the dialog by
    // hand. It comes second so that a handler asking the list finds the new entry.
    SendMessage(c, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(GetParent(c), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(c)),
                w16_PackCommand(c, list ? LBN_SELCHANGE : CBN_SELCHANGE));
    return true;
  }

  bool key(std::string text, std::string *why) {
    std::vector<UINT> modifiers;
    static const struct {
      const char *prefix;
      UINT vk;
    } kModifiers[] = {{"shift+", VK_SHIFT}, {"ctrl+", VK_CONTROL}, {"alt+", VK_MENU}};
    // Takes prefixes off until none fits, so they may come in any order: ctrl+shift+tab leaves
    // tab, with control and shift to be held in that order.
    for (bool more = true; more;) {
      more = false;
      for (const auto &m : kModifiers)
        if (text.rfind(m.prefix, 0) == 0) {
          modifiers.push_back(m.vk);
          text = text.substr(std::strlen(m.prefix));
          more = true;
        }
    }
    UINT vk = 0;
    if (!keyOf(text, &vk)) return *why = "no key " + text, false;
    pressKey(vk, modifiers);
    return true;
  }

  bool color(const std::string &text, std::string *why) {
    if (text == "cancel") {
      w16h_AnswerColorDialog(FALSE, 0);
      return true;
    }
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return *why = "color takes RRGGBB or cancel", false;
    unsigned long rgb = std::strtoul(text.c_str(), nullptr, 16);
    // The text has red first, while RGB puts red in the lowest byte, so the value is taken apart:
    // FF8000 gives red 255, green 128 and blue 0.
    w16h_AnswerColorDialog(TRUE, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    return true;
  }

  bool png(HWND dialog, const std::string &name, std::string *why) {
    if (png_ == nullptr) return *why = "png needs --png DIR", false;
    // Separators and a leading dot are refused, which keeps the picture directly in the folder
    // given with --png.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.')
      return *why = "png takes a plain NAME", false;
    std::string path = std::string(png_) + "/" + name + ".png";
    if (!w16h_SaveWindowPNG(dialog, path.c_str())) return *why = "cannot write " + path, false;
    return true;
  }

  std::vector<Line> lines_;
  const char *png_;
  size_t next_ = 0;
  HWND frame_ = 0;
  std::vector<HWND> modals_;
  std::deque<INT16> boxes_;
  DWORD beepsSeen_ = w16_BeepRecord().calls;  // the beeps before the last box shown
  bool done_ = false, failed_ = false, accepted_ = false;
};

// The help callback is a plain function pointer without a data argument, so it reaches the shell
// through here. Set just around the call that runs the frame, and null otherwise.
PrefShell *g_shell = nullptr;

// The shell's main window, owner of the preference window.
LRESULT shellProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int parseOptions(int argc, char **argv, Options *o) {
  // Options come in pairs, a name and its value, hence the step of two. The -1 at the end means go
  // on; 0 or more is a status that ends the command.
  for (int i = 1; i < argc; i += 2) {
    if (corvane_IsHelp(argv[i])) return corvane_Help(kCommand);
    int taken = corvane_PrefsFileOption(argc, argv, i, o);
    if (taken < 0) return 2;
    if (taken > 0) continue;
    const std::string option = argv[i];
    const char **slot = option == "--shell"    ? &o->shell
                        : option == "--script" ? &o->script
                        : option == "--png"    ? &o->png
                        : option == "--log"    ? &o->log
                                               : nullptr;
    if (slot == nullptr) return corvane_BadUsage(kCommand, 2, "unknown argument %s", argv[i]);
    if (i + 1 >= argc) return corvane_BadUsage(kCommand, 2, "%s needs a value", argv[i]);
    *slot = argv[i + 1];
  }
  return -1;
}

bool writeLog(const char *path, const PrefShell &shell) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string &line : shell.Log()) out << line << '\n';
  // The flush forces the last bytes out, so a failed write, or a file that did not open, shows in
  // the stream's state before the answer.
  return static_cast<bool>(out.flush()) || (report("cannot write %s", path), false);
}

// The window over the categories with the script; its status.
int runWindow(const Options &o, std::vector<Line> lines, PrefShell *shell) {
  std::vector<HINSTANCE> modules;
  std::vector<IPreferenceCategory *> categories;
  HINSTANCE optsheet = LoadLibrary("OPTSHEET");
  auto create = optsheet >= 32 ? reinterpret_cast<CV_CREATEPROPERTYFRAMEPROC>(
                                     GetProcAddress(optsheet, MAKEINTRESOURCE(OPTSHEET_ORD_CREATEPROPERTYFRAME)))
                               : nullptr;
  int status = 0;
  if (create == nullptr) {
    status = report("OPTSHEET cannot be loaded");
  } else if (!loadCategories(shell, &modules, &categories)) {
    status = 1;
  } else {
    ScriptRun run(std::move(lines), o.png);
    // The driver and answerer in force are kept and put back below, because the new ones hold the
    // address of run, which ends with this block.
    void *driverClosure = nullptr, *boxClosure = nullptr;
    W16DialogDriver driver = w16h_DialogDriver(&driverClosure);
    W16MessageBoxAnswerer answerer = w16_MessageBoxAnswerer(&boxClosure);
    w16h_SetDialogDriver([](const W16DialogReport *r, void *self) { static_cast<ScriptRun *>(self)->Shown(r); }, &run);
    w16_SetMessageBoxAnswerer(
        [](HWND, const char *text, const char *caption, UINT style, void *self) {
          return static_cast<ScriptRun *>(self)->Box(text, caption, style);
        },
        &run);
    WNDCLASS wc{};
    wc.lpfnWndProc = shellProc;
    wc.lpszClassName = "CorvanePrefsShell";
    RegisterClass(&wc);
    HWND owner = CreateWindow("CorvanePrefsShell", "Corvane", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
    g_shell = shell;
    // The script runs inside this call, so what run tells is read after it.
    HRESULT r = create(owner, 0, 0, "Preferences", static_cast<DWORD>(categories.size()), categories.data(), 0,
                       [](const char *topic) { g_shell->Help(topic); });
    g_shell = nullptr;
    DestroyWindow(owner);
    UnregisterClass("CorvanePrefsShell", 0);
    w16_SetMessageBoxAnswerer(answerer, boxClosure);
    w16h_SetDialogDriver(driver, driverClosure);
    // A window that did not open or a script that failed rules out saving. Preferences are written
    // when the frame was accepted and a user file was given.
    if (FAILED(r)) status = report("the preference window cannot open: 0x%08lX", static_cast<unsigned long>(r));
    else if (run.failed()) status = 1;
    else if (run.accepted() && o.user != nullptr) status = corvane_SavePrefs(o.user);
  }
  // The categories' code lies in the servers, so their references go before the modules are freed.
  for (IPreferenceCategory *c : categories) c->Release();
  CoFreeUnusedLibraries();
  for (HINSTANCE m : modules) FreeLibrary(m);
  if (optsheet >= 32) FreeLibrary(optsheet);
  return status;
}

}  // namespace

int corvane_PrefsWindowCommand(int argc, char **argv) {
  Options o;
  if (int status = parseOptions(argc, argv, &o); status >= 0) return status;
  std::vector<Line> lines;
  // Without a script the lines stay empty, and the frame's first step cancels the window and fails
  // the command.
  if (o.script != nullptr && !readScript(o.script, &lines)) return 1;
  PrefShell shell;
  std::string error;
  if (o.shell != nullptr && !shell.Read(o.shell, &error)) return report("shell file %s: %s", o.shell, error.c_str());
  // Below 0 the command ends at once; above 0 the window is left out, but the store is still
  // cleaned up and the log written.
  int status = corvane_StartPrefStore(kCommand, &o);
  if (status < 0) return 1;
  // A store that did not start whole opens no window and saves nothing.
  if (status == 0) {
    // Watching starts after the store has, so the changes made in the window are logged and the
    // loading before it is not.
    shell.WatchPrefs();
    status = runWindow(o, std::move(lines), &shell);
  }
  // Comes before shell leaves scope, as the store's callbacks hold its address.
  PREF_Cleanup();
  if (o.log != nullptr && !writeLog(o.log, shell)) status = 1;
  std::fflush(stdout);
  return status;
}
