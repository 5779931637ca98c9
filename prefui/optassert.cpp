// optassert.cpp: OPTSHEET's own copy of the preference libraries' failed
// assertion (DLG_ASSERT), since DLGBASE exports it by no ordinal.
#include "dlgbase/dlgbase.h"

#include "win16/msgbox.h"
#include "win16/toolhelp.h"
#include "win16/wsprintf.h"

void DlgAssertFailed(const char *expression, const char *file, INT16 line) {
  char text[W16_WSPRINTF_MAX];
  wsprintf(text, "Expression %s, File %s, Line %d\n", expression, file, line);
  MessageBox(0, text, "ASSERTION FAILED", MB_TASKMODAL | MB_ICONHAND | MB_OK);
  TerminateApp(0, NO_UAE_BOX);
}
