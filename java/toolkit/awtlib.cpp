// awtlib.cpp: the library's entry, exit procedure, static native table and
// shut-down (beanui16/awtlib.h).
#include "beanui16/awtlib.h"

#include <strings.h>

#include "awtdc.h"
#include "awtintl.h"
#include "awtobject.h"
#include "awttoolkit.h"
#include "beanui16/awtevent.h"
#include "beanui16/awtfont.h"
#include "win16/toolhelp.h"

// gen/awtnatives.tbl, written out by java/vm/gen/jvnatgen.py.
extern const PRStaticSymbol awtNativeTable[];
// Ties the library to its host: it keeps the instance handle from loading, hands out the native
// tables and takes the toolkit down. Unloading reaches shutdownDLL only when the current task's
// module is the shell, compared without regard to case.
extern const NativeTableRow awtNativeTable_rows[];

HINSTANCE g_libraryInstance = 0;
int16 AwtChoiceSelectionMargin = 0;

namespace {
constexpr char kShellModule[] = "CORVANE";
}  // namespace

int16 LibMain(HINSTANCE instance, WORD, WORD, char *) {
  g_libraryInstance = instance;
  return 1;
}

bool16 IsShellModuleName(const char *module) {
  return module != nullptr && strcasecmp(module, kShellModule) == 0 ? 1 : 0;
}

int16 WEP(int16) {
  TASKENTRY task = {};
  task.dwSize = sizeof task;
  if (TaskFindHandle(&task, GetCurrentTask()) && IsShellModuleName(task.szModule)) shutdownDLL();
  return 1;
}

const PRStaticSymbol *NODL_TABLE(void) { return awtNativeTable; }

const NativeTableRow *AwtNativeTableRows(void) { return awtNativeTable_rows; }

void shutdownDLL(void) {
  // Without a toolkit there is nothing to take down. Peers are destroyed before the font and brush
  // caches are emptied, because they hold pointers to those entries.
  if (AwtToolkit() == nullptr) return;
  StopToolkitDispatcher();
  DestroyAllNativeObjects();
  EmptyFontCache();
  ReleaseIntlResources();
  EmptyPenAndBrushCaches();
  ReleaseScreenPalette();
  ReleaseAllEvents();
  DisposeToolkit();
}
