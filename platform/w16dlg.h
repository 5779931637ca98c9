/*
 * w16dlg.h: what the dialog manager's modules share (not exported).
 *
 * dlgtemplate.cpp reads templates into the records below; dialog.cpp owns
 * the dialog records, creation, DefDlgProc and the modal loop; dlgkeys.cpp
 * the keyboard, tab stops, groups and the dialog's way of moving the focus;
 * dlgitem.cpp the calls on controls by id; dlgdriver.cpp the harness's
 * driver, which dialog.cpp tells when a dialog is shown and ends.
 */
#ifndef WIN16_W16DLG_H
#define WIN16_W16DLG_H

#include "win16/dialog.h"
#include "win16/resource.h"

#include <string>
#include <vector>

namespace w16dlg {

// ---- dlgtemplate.cpp ----

// One control of a template, as the template gives it.
struct ControlTemplate {
  INT16 x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  WORD id = 0;
  DWORD style = 0;
  std::string className;  // a standard class's name for its byte code
  std::string text;
  std::vector<BYTE> data;  // the creation data (lpCreateParams), often none
};

struct Template {
  DWORD style = 0;
  INT16 x = 0, y = 0, cx = 0, cy = 0;  // the client area, dialog units
  std::string menu;       // "" for none; "#n" for the id n
  std::string className;  // "" for the dialog class
  std::string caption;
  WORD points = 0;        // with DS_SETFONT
  std::string face;
  std::vector<ControlTemplate> controls;
};

// Reads a template from `p`, never at or past `end` (null: a template in
// memory of unknown size, trusted); false for one that runs past its end or
// names a standard class by a byte code that has none.
bool readTemplate(const BYTE *p, const BYTE *end, Template *out);

// ---- dialog.cpp ----

// What the dialog manager keeps of a dialog it made.
struct Dialog {
  HWND hwnd = 0;
  WORD templateId = 0;       // the resource it came from: an id ...
  std::string templateName;  // ... or a name; neither for a template in memory
  HFONT font = 0;            // WM_GETFONT's answer
  HFONT ownFont = 0;         // the template's font, deleted with the dialog
  INT16 baseX = 0, baseY = 0;
  WORD defId = 0;            // the default id, 0 for none
  HWND savedFocus = 0;       // the control focused when it last went inactive
  std::vector<HGLOBAL> editBlocks;  // the text blocks of its EDIT controls
  bool modal = false;
  bool initialised = false;  // WM_INITDIALOG has been answered
  bool reported = false;     // the driver has been told (at the first showing)
  bool ended = false;
  INT16 result = 0;
};

// The dialog manager's record of a window; null for one it did not make.
Dialog *find(HWND hwnd);
// The innermost modal loop's dialog; 0 when no modal loop runs.
HWND innermostModal();
// Dialog units to pixels (halves away from zero, within 16 bits).
INT16 toPixels(int units, int base, int perBase);

// ---- dlgkeys.cpp ----

// WM_GETDLGCODE of a window for a message (null: none).
UINT dialogCode(HWND control, const MSG *msg);
// Moves the focus to a control the dialog's way (dialog.h).
void focusControl(HWND dialog, HWND control);
// The dialog's default id as DM_GETDEFID answers it, IDOK without one.
INT16 defaultId(HWND dialog);
// The siblings of a control's group (dialog.h), itself among them, in order.
std::vector<HWND> groupOf(HWND control);

// ---- dlgdriver.cpp ----

// A dialog has been shown for the first time: it is recorded and reported.
void shown(const Dialog &d);
// A dialog has ended (EndDialog, or the loop ended by WM_QUIT).
void ended(HWND hwnd, INT16 result);
// A dialog is going: its steps go with it.
void gone(HWND hwnd);
// Whether the driver has a step waiting for the dialog.
bool hasSteps(HWND hwnd);
// Presses the control of an id as the keyboard would (harness.h's
// w16h_DialogPress); false (nothing done) for a hidden or disabled control.
bool pressControl(HWND dialog, INT16 id);

}  // namespace w16dlg

#endif
