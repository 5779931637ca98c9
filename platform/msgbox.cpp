// msgbox.cpp: MessageBox through an installable answerer, with a record of
// the latest box; MessageBeep recorded.
#include "win16/msgbox.h"

#include <string>

namespace {

W16MessageBoxAnswerer g_answerer = nullptr;
void *g_closure = nullptr;

struct Latest {
  DWORD calls = 0;
  HWND owner = 0;
  std::string text;
  std::string caption;
  UINT style = 0;
  INT16 answer = 0;
};
Latest g_latest;
W16BeepRecord g_beeps{};

// The buttons of each box type, left to right; 0 ends a row.
constexpr INT16 kButtons[][4] = {
    {IDOK, 0},                      // MB_OK
    {IDOK, IDCANCEL, 0},            // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE, 0},  // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL, 0},     // MB_YESNOCANCEL
    {IDYES, IDNO, 0},               // MB_YESNO
    {IDRETRY, IDCANCEL, 0},         // MB_RETRYCANCEL
};

// The button pressed when nobody answers; 0 for a style without it (the
// rows' trailing zeros answer for a default beyond the last button).
INT16 defaultButton(UINT style) {
  UINT type = style & MB_TYPEMASK;
  UINT index = (style & MB_DEFMASK) >> 8;
  if (type >= sizeof kButtons / sizeof kButtons[0] || index > 2) return 0;
  return kButtons[type][index];
}

}  // namespace

INT16 w16_MessageBoxDefault(UINT style) { return defaultButton(style); }

BOOL w16_MessageBoxHasButton(UINT style, INT16 button) {
  const UINT type = style & MB_TYPEMASK;
  if (type >= sizeof kButtons / sizeof kButtons[0] || button == 0) return FALSE;
  for (INT16 b : kButtons[type])
    if (b == button) return TRUE;
  return FALSE;
}

INT16 MessageBox(HWND owner, const char *text, const char *caption, UINT style) {
  const char *shownText = text != nullptr ? text : "";
  const char *shownCaption = caption != nullptr ? caption : "";
  INT16 answer = g_answerer != nullptr
                     ? g_answerer(owner, shownText, shownCaption, style, g_closure)
                     : defaultButton(style);
  g_latest.calls++;
  g_latest.owner = owner;
  g_latest.text = shownText;
  g_latest.caption = shownCaption;
  g_latest.style = style;
  g_latest.answer = answer;
  return answer;
}

W16MessageBoxAnswerer w16_SetMessageBoxAnswerer(W16MessageBoxAnswerer answerer, void *closure) {
  W16MessageBoxAnswerer previous = g_answerer;
  g_answerer = answerer;
  g_closure = closure;
  return previous;
}

W16MessageBoxAnswerer w16_MessageBoxAnswerer(void **closure) {
  if (closure != nullptr) *closure = g_closure;
  return g_answerer;
}

W16MessageBoxRecord w16_MessageBoxRecord(void) {
  return {g_latest.calls, g_latest.owner, g_latest.text.c_str(), g_latest.caption.c_str(),
          g_latest.style, g_latest.answer};
}

void MessageBeep(UINT type) {
  g_beeps.calls++;
  g_beeps.lastType = type;
}

W16BeepRecord w16_BeepRecord(void) { return g_beeps; }
