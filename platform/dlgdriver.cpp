// dlgdriver.cpp: the harness's dialog driver: reports of the dialogs shown,
// the steps that answer them, and the record of every dialog shown
// (harness.h).
#include "w16ctl.h"
#include "w16dlg.h"
#include "w16queue.h"

#include "win16/harness.h"

#include <cstdio>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace {

enum class Kind { SetText, Press, Click, Key, End, SavePng, Call };

struct Step {
  Kind kind;
  INT16 id = 0;         // the control, or End's result
  UINT key = 0;         // Key's virtual key
  UINT modifiers = 0;   // Key's W16H_ flags
  std::string text;     // SetText's text, SavePng's path
  W16DialogCallback call = nullptr;  // Call's function and its closure
  void *closure = nullptr;
};

// The steps waiting for one dialog.
struct Queue {
  HWND dialog;
  std::deque<Step> steps;
};
// A queue that has run empty stays until gone removes it, so its dialog keeps its place in the
// order.
std::list<Queue> g_queues;  // in the order their first step was queued

W16DialogDriver g_driver = nullptr;
void *g_closure = nullptr;

// A button press prepared before its dialog exists. The first showing of that template uses it up.
struct Answer {
  WORD templateId;
  INT16 control;
};
std::deque<Answer> g_answers;

struct Shown {
  HWND dialog;
  WORD templateId;
  std::string templateName;
  std::string caption;
  bool modal;
  bool ended = false;
  INT16 result = 0;
};
// Entries stay after their windows are gone, hence the copied strings. The text pointers handed
// out by w16h_DialogRecord and w16h_ShownDialog point into them and may go stale when a later
// showing makes the vector grow.
std::vector<Shown> g_shown;

// True while run is at work; w16dlg_RunIdleStep then returns false, so steps do not nest.
bool g_stepping = false;

BOOL boolOf(bool b) { return b ? TRUE : FALSE; }  // a step runs: the waits it makes run none

Queue *queueOf(HWND dialog) {
  for (Queue &q : g_queues)
    if (q.dialog == dialog) return &q;
  return nullptr;
}

// Appends a step to run later, in order, from w16dlg_RunIdleStep. A window without a dialog record
// gets FALSE.
BOOL queue(HWND dialog, Step step) {
  if (w16dlg::find(dialog) == nullptr) return FALSE;
  Queue *q = queueOf(dialog);
  if (q == nullptr) q = &g_queues.emplace_back(Queue{dialog, {}});
  q->steps.push_back(std::move(step));
  return TRUE;
}

std::string label(HWND dialog) {
  const w16dlg::Dialog *d = w16dlg::find(dialog);
  if (d == nullptr) return "?";
  if (d->templateId != 0) return std::to_string(d->templateId);
  return d->templateName.empty() ? "from memory" : d->templateName;
}

// A step that cannot be done is reported on stderr and dropped; the steps after it still run.
void leftOut(HWND dialog, const std::string &why) {
  std::fprintf(stderr, "dialog driver: dialog %s: %s\n", label(dialog).c_str(), why.c_str());
}

// Keys of the grey block, which the keyboard sends with the extended bit.
bool extendedKey(UINT vk) { return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE; }

// Modifiers go down before the key and come up after it, so W16H_CONTROL with a key gives control
// down, key down, key up, control up.
void pressKey(UINT vk, UINT modifiers) {
  constexpr struct {
    UINT flag, vk;
  } kModifiers[] = {{W16H_SHIFT, VK_SHIFT}, {W16H_CONTROL, VK_CONTROL}, {W16H_ALT, VK_MENU}};
  for (const auto &m : kModifiers)
    if ((modifiers & m.flag) != 0) w16_InjectKey(m.vk, FALSE, TRUE);
  w16_InjectKey(vk, extendedKey(vk), TRUE);
  w16_InjectKey(vk, extendedKey(vk), FALSE);
  for (const auto &m : kModifiers)
    if ((modifiers & m.flag) != 0) w16_InjectKey(m.vk, FALSE, FALSE);
}

void clickControl(HWND dialog, INT16 id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == 0) return leftOut(dialog, "no control " + std::to_string(id) + " to click");
  RECT r;
  GetWindowRect(control, &r);
  // The click goes to the middle of the control in screen coordinates: edges 100 to 180 and 40 to
  // 60 give the point 140, 50.
  w16h_Click(static_cast<INT16>((r.left + r.right) / 2), static_cast<INT16>((r.top + r.bottom) / 2), W16_BUTTON_LEFT);
}

void run(HWND dialog, const Step &s) {
  switch (s.kind) {
    case Kind::SetText:
      // Controls are looked up when the step runs, not when it is queued, since earlier steps may
      // have changed the dialog.
      if (GetDlgItem(dialog, s.id) == 0) return leftOut(dialog, "no control " + std::to_string(s.id) + " to set");
      SetDlgItemText(dialog, s.id, s.text.c_str());
      return;
    case Kind::Press:
      if (!w16dlg::pressControl(dialog, s.id))
        leftOut(dialog, "control " + std::to_string(s.id) + " is hidden, disabled or no button: not pressed");
      return;
    case Kind::Click: clickControl(dialog, s.id); return;
    case Kind::Key: pressKey(s.key, s.modifiers); return;
    case Kind::End: EndDialog(dialog, s.id); return;
    case Kind::SavePng:
      if (!w16h_SaveWindowPNG(dialog, s.text.c_str())) leftOut(dialog, "cannot write " + s.text);
      return;
    case Kind::Call: s.call(dialog, s.closure); return;
  }
}

// The report of a dialog shown: its children in order.
struct Report {
  // The controls and the report hold bare pointers into these strings and vectors, so a Report
  // must stay alive, and where it is, while the driver reads it.
  std::vector<std::string> classes, texts;
  std::vector<W16DialogControl> controls;
  W16DialogReport report{};
};

void describe(const w16dlg::Dialog &d, const std::string &caption, Report *out) {
  // All strings are collected in a first pass. If their pointers were taken while the vectors
  // still grew, a reallocation could leave them dangling.
  for (HWND c = GetWindow(d.hwnd, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = "";
    GetClassName(c, cls, sizeof cls);
    out->classes.emplace_back(cls);
    out->texts.push_back(w16ctl::windowText(c));
  }
  size_t i = 0;
  for (HWND c = GetWindow(d.hwnd, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT), ++i) {
    DWORD style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
    RECT r;
    GetWindowRect(c, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // Control rectangles are reported relative to the dialog's client area; the dialog's own stays
    // in screen coordinates.
    MapWindowPoints(0, d.hwnd, corners, 2);
    // Enabled and visible come from the control's own style bits, so a control can count as
    // visible in a hidden dialog.
    out->controls.push_back({GetDlgCtrlID(c), out->classes[i].c_str(), out->texts[i].c_str(), style,
                             boolOf((style & WS_DISABLED) == 0), boolOf((style & WS_VISIBLE) != 0),
                             {corners[0].x, corners[0].y, corners[1].x, corners[1].y}});
  }
  W16DialogReport &rep = out->report;
  rep.dialog = d.hwnd;
  rep.templateId = d.templateId;
  rep.templateName = d.templateName.c_str();
  rep.caption = caption.c_str();
  rep.modal = boolOf(d.modal);
  GetWindowRect(d.hwnd, &rep.rect);
  rep.controlCount = static_cast<UINT>(out->controls.size());
  rep.controls = out->controls.data();
}

}  // namespace

// ---- Shared with the dialog manager ----

void w16dlg::shown(const Dialog &d) {
  std::string caption = w16ctl::windowText(d.hwnd);
  // Recorded before the driver is called, so the driver already finds this dialog as the latest
  // one.
  g_shown.push_back({d.hwnd, d.templateId, d.templateName, caption, d.modal});
  if (g_driver != nullptr) {
    Report r;
    describe(d, caption, &r);
    g_driver(&r.report, g_closure);
  }
  if (d.templateId == 0 || find(d.hwnd) == nullptr) return;
  for (auto it = g_answers.begin(); it != g_answers.end(); ++it)
    if (it->templateId == d.templateId) {
      // The prepared press is queued behind any steps the driver has just added. One showing uses
      // one answer, so two answers for the same template serve two showings.
      w16h_DialogPress(d.hwnd, it->control);
      g_answers.erase(it);
      return;
    }
}

void w16dlg::ended(HWND hwnd, INT16 result) {
  // Searched from the newest entry, skipping ended ones, because a window handle can be used again
  // and an older dialog's result must stay.
  for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it)
    if (it->dialog == hwnd && !it->ended) {
      it->ended = true;
      it->result = result;
      return;
    }
}

void w16dlg::gone(HWND hwnd) {
  // Steps left over must not pass to a later window with the same handle.
  g_queues.remove_if([hwnd](const Queue &q) { return q.dialog == hwnd; });
}

bool w16dlg::hasSteps(HWND hwnd) {
  const Queue *q = queueOf(hwnd);
  return q != nullptr && !q->steps.empty();
}

bool w16dlg::pressControl(HWND dialog, INT16 id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == 0) {
    // A command id without a control, such as IDCANCEL in a dialog with no such button, is sent
    // straight to the dialog and counts as pressed.
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), w16_PackCommand(0, BN_CLICKED));
    return true;
  }
  if (!IsWindowVisible(control) || !IsWindowEnabled(control) || (dialogCode(control, nullptr) & DLGC_BUTTON) == 0)
    return false;
  focusControl(dialog, control);
  // The press is a space key sent to the focused button, so the button's own keyboard handling
  // does the rest.
  pressKey(VK_SPACE, 0);
  return true;
}

bool w16dlg_RunIdleStep(void) {
  if (g_stepping) return false;
  HWND modal = w16dlg::innermostModal();
  Queue *q = nullptr;
  for (Queue &each : g_queues) {
    const w16dlg::Dialog *d = w16dlg::find(each.dialog);
    // While a modal dialog runs, only the innermost one's steps are eligible. Otherwise the first
    // modeless dialog with a step waiting is served.
    if (d != nullptr && !each.steps.empty() && (modal != 0 ? each.dialog == modal : !d->modal)) {
      q = &each;
      break;
    }
  }
  if (q == nullptr) return false;
  HWND dialog = q->dialog;
  // The step and the handle are taken out before running, because the step may destroy the dialog,
  // and gone then removes the queue q points to.
  Step step = std::move(q->steps.front());
  q->steps.pop_front();
  g_stepping = true;
  run(dialog, step);
  g_stepping = false;
  return true;
}

// ---- The harness's calls ----

W16DialogDriver w16h_SetDialogDriver(W16DialogDriver driver, void *closure) {
  // Only the old function is returned. A caller that wants to restore its closure too must get it
  // from w16h_DialogDriver beforehand.
  W16DialogDriver previous = g_driver;
  g_driver = driver;
  g_closure = closure;
  return previous;
}

W16DialogDriver w16h_DialogDriver(void **closure) {
  if (closure != nullptr) *closure = g_closure;
  return g_driver;
}

BOOL w16h_DialogSetText(HWND dialog, INT16 id, const char *text) {
  return queue(dialog, {Kind::SetText, id, 0, 0, text != nullptr ? text : ""});
}

BOOL w16h_DialogPress(HWND dialog, INT16 id) { return queue(dialog, {Kind::Press, id}); }

BOOL w16h_DialogClick(HWND dialog, INT16 id) { return queue(dialog, {Kind::Click, id}); }

BOOL w16h_DialogKey(HWND dialog, UINT vk, UINT modifiers) { return queue(dialog, {Kind::Key, 0, vk, modifiers}); }

BOOL w16h_DialogEnd(HWND dialog, INT16 result) { return queue(dialog, {Kind::End, result}); }

BOOL w16h_DialogCall(HWND dialog, W16DialogCallback call, void *closure) {
  if (call == nullptr) return FALSE;
  Step step{Kind::Call};
  step.call = call;
  // Only the pointer is kept, so what it points to must last until the step has run.
  step.closure = closure;
  return queue(dialog, std::move(step));
}

BOOL w16h_DialogSavePNG(HWND dialog, const char *path) {
  if (path == nullptr) return FALSE;
  return queue(dialog, {Kind::SavePng, 0, 0, 0, path});
}

// Needs no open dialog, unlike the calls above. Answers are matched by nonzero template id, so
// dialogs known by name or made from memory are not served.
void w16h_AnswerDialog(WORD templateId, INT16 control) { g_answers.push_back({templateId, control}); }

W16DialogRecord w16h_DialogRecord(void) {
  if (g_shown.empty()) return {0, 0, 0, "", ""};
  const Shown &s = g_shown.back();
  // The first field is the number of showings so far, which tells a caller whether another dialog
  // has appeared since it last asked.
  return {static_cast<DWORD>(g_shown.size()), s.dialog, s.templateId, s.templateName.c_str(), s.caption.c_str()};
}

BOOL w16h_ShownDialog(DWORD index, W16ShownDialog *shown) {
  // Index 0 is the earliest showing; an index past the end gives FALSE and leaves the output
  // untouched.
  if (index >= g_shown.size() || shown == nullptr) return FALSE;
  const Shown &s = g_shown[index];
  *shown = {s.dialog, s.templateId, s.templateName.c_str(), s.caption.c_str(), boolOf(s.modal), boolOf(s.ended),
            s.result};
  return TRUE;
}
